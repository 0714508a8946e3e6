#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on and runs
# every test: unit and screen tests, corpus replays and the tmux scenarios.
# Before that it builds the program in Release with warnings as errors, so
# that a new warning fails the tests (and CI) instead of reaching a user.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test

strict=build-werror
cmake -S . -B "$strict" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-Werror
cmake --build "$strict" --target velmo

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_SANITIZE=ON \
  -DVELMO_BENCH=OFF
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
