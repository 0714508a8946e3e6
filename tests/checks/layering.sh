#!/usr/bin/env bash
# The layers hold: the code page module (src/codepage) stands on nothing of
# the project, only the terminal backend includes curses, the toolkit knows
# nothing of the journal, the store knows nothing of the screen, and the
# command line (src/cli) uses only the store and the code page module, so
# that it links no curses code.
set -u
source_dir=${VELMO_SOURCE_DIR:?}
cd "$source_dir/src"
failed=0

below=$(grep -rnE '#\s*include\s*"' codepage | grep -vE '#\s*include\s*"codepage/' || true)
if [ -n "$below" ]; then
  echo "the code page module includes more than itself:"; echo "$below"; failed=1
fi

curses=$(grep -rlE '#\s*include\s*[<"](n?cursesw?/)?n?curses(w)?\.h[>"]|#\s*include\s*[<"]term\.h[>"]' . \
         | grep -v '^\./toolkit/terminal/' || true)
if [ -n "$curses" ]; then
  echo "curses included outside src/toolkit/terminal:"; echo "$curses"; failed=1
fi

journal=$(grep -rlE '#\s*include\s*"(store|app|windows|lists|tools)/' toolkit || true)
if [ -n "$journal" ]; then
  echo "the toolkit includes journal code:"; echo "$journal"; failed=1
fi
named=$(grep -rliE '\bvelmo\b' toolkit --include='*.h' --include='*.cpp' | grep -v '^toolkit/converters/' || true)
if [ -n "$named" ]; then
  echo "the toolkit speaks of the journal:"; echo "$named"; failed=1
fi

# The toolkit layers, lowest first: a folder may include only itself and the
# folders before it, and no toolkit file lies outside them.
toolkit_layers=(terminal core widgets editor help converters)
loose=$(find toolkit -maxdepth 1 -type f \( -name "*.h" -o -name "*.cpp" \) || true)
if [ -n "$loose" ]; then
  echo "toolkit files outside the layer folders:"; echo "$loose"; failed=1
fi
for ((low = 0; low < ${#toolkit_layers[@]}; ++low)); do
  [ -d "toolkit/${toolkit_layers[low]}" ] || continue
  for ((high = low + 1; high < ${#toolkit_layers[@]}; ++high)); do
    upward=$(grep -rlE "#\s*include\s*\"toolkit/${toolkit_layers[high]}/" \
             "toolkit/${toolkit_layers[low]}" || true)
    if [ -n "$upward" ]; then
      echo "toolkit/${toolkit_layers[low]} includes the higher layer ${toolkit_layers[high]}:"
      echo "$upward"; failed=1
    fi
  done
done

screen=$(grep -rlE '#\s*include\s*"(toolkit|app|windows|lists|tools|cli)/' store || true)
if [ -n "$screen" ]; then
  echo "the store includes screen code:"; echo "$screen"; failed=1
fi

if [ -d cli ]; then
  beyond=$(grep -rnE '#\s*include\s*"' cli \
           | grep -vE '#\s*include\s*"(store/|cli/|codepage/)' || true)
  if [ -n "$beyond" ]; then
    echo "the command line includes more than the store and the code page module:"
    echo "$beyond"; failed=1
  fi
  # What the libraries link, not only what the files include.
  linked=$(grep -hoE 'velmo_[a-z]+' cli/CMakeLists.txt store/CMakeLists.txt codepage/CMakeLists.txt \
           | grep -vxE 'velmo_(cli|store|codepage|library)' || true)
  if [ -n "$linked" ]; then
    echo "the command line, the store or the code page module link a screen library:"
    echo "$linked"; failed=1
  fi
fi
# The journal's screens: the entry windows, the lists and the tools stand
# side by side on src/shared, and none includes another (only the
# application above them puts them together); src/shared includes none of
# them.
screens=(windows lists tools)
for part in "${screens[@]}" shared; do
  [ -d "$part" ] || continue
  for other in "${screens[@]}" app; do
    [ "$other" = "$part" ] && continue
    sideways=$(grep -rlE "#\s*include\s*\"$other/" "$part" || true)
    if [ -n "$sideways" ]; then
      echo "src/$part includes src/$other:"; echo "$sideways"; failed=1
    fi
  done
done

front=$(grep -rlE '#\s*include\s*"cli/' toolkit app windows lists tools 2>/dev/null || true)
if [ -n "$front" ]; then
  echo "only main.cpp may include the command line:"; echo "$front"; failed=1
fi

# Files, locks, folders and the clock are reached through the environment
# (src/store/environment.h): only the POSIX environment (src/posix) calls the
# system for them. This reads the source; tests/checks/outside_calls.sh reads
# what the product libraries' object files call, which no spelling escapes. Besides it, the terminal backend talks to its terminal device and
# keeps its own time for key timeouts, the print spooler writes into the
# pipe of the child it starts, and the converters are build-time programs
# that are not part of velmo.
posix_allowed='^(posix/posix_(environment|file_system|console)\.cpp|toolkit/terminal/(curses_terminal|terminal_signals|terminal_type)\.cpp|lists/spooler_print_sink\.cpp|toolkit/converters/.*)$'
unambiguous='mkstemp|mkostemp|mkdtemp|tmpfile|fsync|fdatasync|ftruncate|pread|pwrite|fcntl|flock|lockf|opendir|readdir|closedir|getcwd|chdir|readlink|realpath|lstat|fstat|clock_gettime|gettimeofday|localtime_r|localtime|gmtime_r|gmtime|mkdir|rmdir|unlink'
qualified='open|openat|creat|close|read|write|rename|remove|stat|truncate|access|time|fopen'
raw=$(grep -rnE "(^|[^A-Za-z0-9_.>:])(::|std::)?($unambiguous)\s*\(|(^|[^A-Za-z0-9_])(::|std::)($qualified)\s*\(|#\s*include\s*<(fcntl\.h|dirent\.h|sys/file\.h|sys/stat\.h)>" \
        --include='*.cpp' --include='*.h' . \
      | sed 's|^\./||' | grep -vE '^[^:]+:[0-9]+:\s*//' || true)
raw=$(printf '%s\n' "$raw" | while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file=${hit%%:*}
        [[ $file =~ $posix_allowed ]] || printf '%s\n' "$hit"
      done)
if [ -n "$raw" ]; then
  echo "a file, lock, folder or clock call outside the POSIX environment:"; echo "$raw"; failed=1
fi
streams=$(grep -rnE '#\s*include\s*<(fstream|filesystem|dirent\.h|sys/file\.h)>' \
            --include='*.cpp' --include='*.h' . | sed 's|^\./||' \
          | grep -vE '^(posix/|toolkit/converters/)' || true)
if [ -n "$streams" ]; then
  echo "file streams or std::filesystem outside the POSIX environment:"; echo "$streams"; failed=1
fi
support=$(grep -rlE '#\s*include\s*"support/' . || true)
if [ -n "$support" ]; then
  echo "the program includes the tests' support library:"; echo "$support"; failed=1
fi

[ $failed -eq 0 ] && echo "layering holds"
exit $failed
