#!/usr/bin/env bash
# scripts/link_velmo.sh: after it, a new login shell finds "velmo" by its
# name and the README's command-line examples run as written on the journal
# beside the program; an unrelated "velmo" is never replaced. Each case has
# a home folder of its own and names the link folders to try, so that no
# folder outside it is touched.
set -u
source_dir=${VELMO_SOURCE_DIR:?}
build_dir=${VELMO_BUILD_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# A home folder with the journal installed as scripts/run.sh installs it.
new_home() {
  local home="$work/$1"
  mkdir -p "$home/velmo" && cp "$build_dir/velmo" "$home/velmo/velmo"
  echo "$home"
}
in_login_shell() {  # HOME COMMAND...
  local home=$1
  shift
  (cd "$home" && env -i HOME="$home" USER="$(id -un)" LOGNAME="$(id -un)" SHELL=/bin/bash \
     bash -lc "$*" </dev/null)
}
link() {  # HOME FOLDERS
  HOME=$1 VELMO_LINK_FOLDERS=$2 bash "$source_dir/scripts/link_velmo.sh" "$1/velmo"
}

# 1. A profile that puts ~/.local/bin on the PATH when the folder exists,
# as a new account's does: the link goes there.
home=$(new_home profile)
# The journal holds a day, as it does after the first start and a save.
mkdir -p "$work/days" && printf 'Ein Tag.\n' >"$work/days/2025-03-01.txt"
"$home/velmo/velmo" import "$work/days" >/dev/null || fail "profile: the journal could not be seeded"
printf 'if [ -d "$HOME/.local/bin" ]; then PATH="$HOME/.local/bin:$PATH"; fi\n' >"$home/.profile"
started=$(link "$home" "$home/.local/bin:$home/bin")
[ "$started" = velmo ] || fail "profile: printed '$started'"
[ "$(readlink "$home/.local/bin/velmo")" = "$home/velmo/velmo" ] || fail "profile: no link in ~/.local/bin"
PW=""
export PW
in_login_shell "$home" '
  set -e
  velmo --journal="$HOME/velmo" export --format=md --from=1.1.2025 --output=2025.md
  velmo export > tagebuch.json
  printf "%s\n" "$PW" | velmo export --format=txt | less
  velmo check
  velmo stats
  velmo stats 2025
' >"$work/examples.out" 2>&1 || fail "profile: the README examples failed: $(cat "$work/examples.out")"
[ -f "$home/2025.md" ] && [ -f "$home/tagebuch.json" ] || fail "profile: the exports are missing"
# The program found its journal beside its real file, not beside the link.
[ -z "$(ls "$home/.local/bin" | grep -v '^velmo$')" ] || fail "profile: files beside the link"

# 2. No profile at all: ~/.local/bin is put on the PATH by a new ~/.profile.
home=$(new_home bare)
started=$(link "$home" "$home/.local/bin")
[ "$started" = velmo ] || fail "bare: printed '$started'"
grep -q "VELMO" "$home/.profile" || fail "bare: ~/.profile not extended"
[ "$(in_login_shell "$home" 'velmo --version')" = "velmo 2.1" ] || fail "bare: velmo not found by its name"
# A second run adds nothing more.
link "$home" "$home/.local/bin" >/dev/null
[ "$(grep -c "VELMO" "$home/.profile")" = 1 ] || fail "bare: ~/.profile extended twice"

# 3. Someone else's velmo in the only folder: left alone, the full path is
# the way to start it.
home=$(new_home taken)
mkdir -p "$home/.local/bin" && printf '#!/bin/sh\necho other\n' >"$home/.local/bin/velmo"
chmod +x "$home/.local/bin/velmo"
started=$(link "$home" "$home/.local/bin")
[ "$started" = "$home/velmo/velmo" ] || fail "taken: printed '$started'"
[ ! -L "$home/.local/bin/velmo" ] && grep -q other "$home/.local/bin/velmo" || fail "taken: replaced"

exit $failed
