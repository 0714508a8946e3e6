#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the benchmarks
# need and this Debian machine does not have yet. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libncurses-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev liblz4-dev zlib1g-dev
  tmux
  clang libclang-rt-14-dev
)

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
