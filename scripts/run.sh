#!/usr/bin/env bash
# Installs what is missing, builds VELMO and starts it in its journal folder.
#   scripts/run.sh [journal folder]     (default: ~/velmo)
# The journal folder holds the program, its manual and help file and every
# data file of the journal; a rebuild or git clean never touches it. The
# program is linked by its name into a folder of the PATH, and the last line
# says where it is and how to start it again.
set -euo pipefail
# A relative folder is taken from where the command was given, before the
# script moves into the checkout: the journal never lands inside it.
journal=${1:-$HOME/velmo}
case $journal in
  /*) ;;
  *) journal=$PWD/$journal ;;
esac
cd "$(dirname "$0")/.."

bash scripts/deps.sh run

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target velmo -j "$(nproc)"

if [ ! -x build/velmo ]; then
  echo "VELMO is built as far as it goes, but the program itself is not there yet."
  exit 0
fi

mkdir -p "$journal"
chmod 700 "$journal"
install -m 0755 build/velmo "$journal/velmo"
for file in VELMO.DOC VELMO2.HLP; do
  if [ -f "build/$file" ]; then
    install -m 0644 "build/$file" "$journal/$file"
  fi
done
# "velmo" by its name in every new login shell (see scripts/link_velmo.sh),
# so that the command-line examples of the README work as written.
start=$(bash scripts/link_velmo.sh "$journal")
journal=$(cd "$journal" && pwd -P)
if [ "$start" = velmo ] && [ "$(readlink -f "$(command -v velmo 2>/dev/null)" 2>/dev/null)" != "$journal/velmo" ]; then
  start="velmo (in a new login shell; in this one: $journal/velmo)"
fi

cd "$journal"
status=0
./velmo || status=$?
echo "VELMO is installed as $journal/velmo; start it again with: $start"
exit "$status"
