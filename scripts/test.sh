#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on and runs
# every test: unit and screen tests, corpus replays and the tmux scenarios.
# Before that it builds the program in Release with warnings as errors, so
# that a new warning fails the tests (and CI) instead of reaching a user;
# the sanitizer build treats warnings as errors too, in the program, the
# tests and everything else it builds.
#
# Each step prints its wall-clock time and the CPU seconds it used (user and
# system, children included): on a shared machine the CPU seconds say more
# than the wall clock.
set -euo pipefail
cd "$(dirname "$0")/.."

strict=build-werror
sanitized=build-sanitize
# As many compilers at a time as this process may use cores (nproc counts
# the cores of its affinity; ninja on its own would start two more than the
# machine has, and on two cores of eight ten at a time).
jobs=$(nproc)

# step NAME COMMAND...: runs COMMAND and reports how long it took.
step() {
  local name=$1
  shift
  local TIMEFORMAT="test.sh: $name: %1R s wall, %1U s user + %1S s system CPU"
  time "$@"
}

# The warning gate: the compiler and the flags the program is shipped with.
# The program only: the code of the tests gets its gate from the sanitizer
# build below (clang warns with -Wall -Wextra too), at no extra compile;
# gcc at -O2 would compile as much code again for them (the tests are as
# long as the program).
build_strict() {
  cmake -S . -B "$strict" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BENCH=OFF \
    -DVELMO_TESTS=OFF -DCMAKE_CXX_FLAGS=-Werror >/dev/null
  cmake --build "$strict" --target velmo -j "$jobs"
}

# Everything, with the address and undefined-behaviour sanitizers and with
# warnings as errors: clang at -O1 without debug information builds in a
# third of the CPU time of gcc at -O2 -g and its sanitizers find the same
# faults. The asserts stay on. Each
# library is compiled as one unit, all its files together (the test files
# eight at a time, see tests/CMakeLists.txt), in well under half the time:
# the warning gate above still compiles every file alone, so a file that
# lacks an include of its own is still caught.
build_sanitized() {
  cmake -S . -B "$sanitized" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE=-O1 \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
    -DVELMO_SANITIZE=ON -DVELMO_BENCH=OFF -DVELMO_TESTS=ON \
    -DCMAKE_CXX_FLAGS=-Werror >/dev/null
  cmake --build "$sanitized" -j "$jobs"
}

run_tests() {
  (cd "$sanitized" && ctest --output-on-failure --timeout 600 -j "$jobs")
}

all_steps() {
  step "packages" bash scripts/deps.sh test
  # The tests make and remove many small files and folders (each its own,
  # removed again): on a tmpfs where there is one. The folder's name is
  # short, since some screens the tests read show a file's full path.
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
  fi
  step "release build with -Werror" build_strict
  step "sanitizer build" build_sanitized
  step "tests" run_tests
}

# The whole run, also when a step fails: the wall clock and the CPU seconds
# (user and system) of this shell and of every process it ran and waited
# for, from the kernel's count for this shell (in clock ticks).
report_total() {
  local cpu
  cpu=$(awk -v hz="$(getconf CLK_TCK)" \
    '{ sub(/^.*\) /, ""); printf "%.0f", ($12 + $13 + $14 + $15) / hz }' "/proc/$$/stat")
  echo "test.sh: total: $SECONDS s wall, $cpu s CPU"
}
trap report_total EXIT

all_steps
