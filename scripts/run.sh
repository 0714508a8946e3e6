#!/usr/bin/env bash
# Installs what is missing, builds VELMO and starts it in its journal folder.
#   scripts/run.sh [journal folder]     (default: ~/velmo)
# The journal folder holds the program, its manual and help file and every
# data file of the journal; a rebuild or git clean never touches it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run

journal=${1:-$HOME/velmo}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target velmo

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
cd "$journal"
exec ./velmo
