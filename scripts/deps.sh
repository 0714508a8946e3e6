#!/usr/bin/env bash
# Installs, with apt-get, what one command needs and this Debian machine does
# not have yet. Safe to run again.
#   scripts/deps.sh run     building and running the program
#   scripts/deps.sh test    the above, GoogleTest, tmux, a CommonMark renderer, and
#                           clang with its sanitizer runtime for the tests
#   scripts/deps.sh bench   the above for the build, Google Benchmark, LZ4, zlib,
#                           strace (write counts) and GNU time (peak memory)
#   scripts/deps.sh fuzz    the build, clang and its fuzzing runtime
# The names carry no release number, so that they resolve on any Debian
# release that has them (libclang-rt-dev is the default clang's runtime).
set -euo pipefail

run=(g++ cmake ninja-build libncurses-dev libsodium-dev libyaml-dev)
packages=()
for set in "${@:-run}"; do
  case "$set" in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${run[@]}" libgtest-dev libgmock-dev tmux libcmark-dev clang libclang-rt-dev) ;;
    bench) packages+=("${run[@]}" libbenchmark-dev liblz4-dev zlib1g-dev strace time) ;;
    fuzz) packages+=("${run[@]}" clang libclang-rt-dev) ;;
    *)
      echo "usage: $0 run|test|bench|fuzz ..." >&2
      exit 64
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
