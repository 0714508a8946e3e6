#!/usr/bin/env bash
# outside_calls.sh catches every way of calling the system past the
# environment: each call below is planted in turn into a copy of
# src/store/calendar.cpp, which is compiled alone into a library of the
# store's name; the check must fail on each and name the call, and pass on
# the unchanged copy.
set -u
source_dir=${VELMO_SOURCE_DIR:?}
compiler=${VELMO_CXX:-c++}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmo_plants.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

plants=(
  'std::FILE* planted = std::fopen("/etc/passwd", "r"); (void)planted;'
  'std::ifstream planted("/etc/passwd"); (void)planted;'
  'const char* planted = std::getenv("HOME"); (void)planted;'
  'bool planted = std::filesystem::exists("/etc/passwd"); (void)planted;'
  'std::time_t planted = std::time(nullptr); (void)planted;'
  'auto planted = std::chrono::system_clock::now(); (void)planted;'
)
expected=(': fopen$' 'basic_ifstream|basic_filebuf' ': getenv$' 'std::filesystem::' ': time$' 'system_clock::now')

# Compiles calendar.cpp with `body` in a function of its own and runs the
# check on the library; prints the check's output, returns its status.
check_with() {
  local body=$1
  {
    echo '#include <chrono>'
    echo '#include <cstdio>'
    echo '#include <cstdlib>'
    echo '#include <ctime>'
    echo '#include <filesystem>'
    echo '#include <fstream>'
    cat "$source_dir/src/store/calendar.cpp"
    echo 'namespace velmo::store { void PlantedCall() {'
    echo "  $body"
    echo '} }'
  } > "$work/calendar.cpp"
  rm -f "$work/calendar.cpp.o" "$work/libvelmo_store.a"
  "$compiler" -std=c++20 -O1 -I "$source_dir/src" -c "$work/calendar.cpp" -o "$work/calendar.cpp.o" ||
    return 2
  ar rcs "$work/libvelmo_store.a" "$work/calendar.cpp.o"
  bash "$source_dir/tests/checks/outside_calls.sh" "$work/libvelmo_store.a"
}

if ! out=$(check_with ''); then
  echo "FAILED: the unchanged calendar.cpp does not pass:"; echo "$out"; failed=1
fi
for i in "${!plants[@]}"; do
  out=$(check_with "${plants[i]}")
  status=$?
  if [ $status -ne 1 ] || ! grep -qE "${expected[i]}" <<<"$out"; then
    echo "FAILED: not caught: ${plants[i]}"; echo "$out"; failed=1
  else
    echo "caught: ${plants[i]}"
  fi
done
exit $failed
