#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a while:
#   scripts/fuzz.sh lz_decompress_fuzz [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh fuzz

target=${1:?name of a fuzz target, for example lz_decompress_fuzz}
seconds=${2:-60}
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_FUZZ=ON
cmake --build "$build" --target "$target"
work=$(mktemp -d)
cp -r "fuzz/corpus/$target/." "$work/"
"$build/fuzz/$target" -max_total_time="$seconds" "$work"
