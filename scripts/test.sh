#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on and runs
# every test: unit and screen tests, corpus replays and the tmux scenarios.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_SANITIZE=ON
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
