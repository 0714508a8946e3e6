#!/usr/bin/env bash
# Makes the program of a journal folder callable by its name, "velmo", in
# every new login shell: a symbolic link in a folder of the login shell's
# PATH (the program still finds its journal beside its real file).
#   scripts/link_velmo.sh JOURNAL_FOLDER
# Prints one line: the command that starts this journal's VELMO, "velmo"
# when the name works in a new login shell, else the full path.
#
# The folders tried, in this order, unless VELMO_LINK_FOLDERS (a
# colon-separated list) names others: ~/.local/bin, ~/bin, /usr/local/bin.
# The first one that a login shell has on its PATH and that can be written
# is taken. When there is none, ~/.local/bin is made and ~/.profile gets
# the lines that put it on the PATH. An existing "velmo" that is no link is
# never replaced.
set -uo pipefail

journal=$(cd "${1:?journal folder}" && pwd -P) || exit 1
program="$journal/velmo"
profile="$HOME/.profile"
marker="# VELMO (scripts/run.sh): programs in ~/.local/bin"

# PATH and the program found for "velmo" in a new login shell of this user.
login_shell() {
  env -i HOME="$HOME" USER="${USER:-$(id -un)}" LOGNAME="${LOGNAME:-$(id -un)}" \
    SHELL=/bin/bash bash -lc "$1" </dev/null 2>/dev/null
}

callable_by_name() {
  local found
  found=$(login_shell 'command -v velmo') || return 1
  [ -n "$found" ] && [ "$(readlink -f "$found")" = "$(readlink -f "$program")" ]
}

# Links FOLDER/velmo to the program; false when a file of another kind is
# in the way or the folder cannot be written.
link_into() {
  local folder=$1
  mkdir -p "$folder" 2>/dev/null || return 1
  [ -w "$folder" ] || return 1
  if [ -e "$folder/velmo" ] && [ ! -L "$folder/velmo" ]; then
    return 1
  fi
  ln -sfn "$program" "$folder/velmo" 2>/dev/null
}

if [ -n "${VELMO_LINK_FOLDERS:-}" ]; then
  IFS=: read -r -a folders <<<"$VELMO_LINK_FOLDERS"
else
  folders=("$HOME/.local/bin" "$HOME/bin" /usr/local/bin)
fi

# A profile puts ~/.local/bin on the PATH only when the folder exists.
mkdir -p "${folders[0]}" 2>/dev/null
login_path=$(login_shell 'printf "%s" "$PATH"')

for folder in "${folders[@]}"; do
  case ":$login_path:" in
    *":$folder:"*) ;;
    *) continue ;;
  esac
  if link_into "$folder" && callable_by_name; then
    echo velmo
    exit 0
  fi
done

# No folder of the PATH would do: the first folder goes on it.
first=${folders[0]}
if link_into "$first"; then
  if ! grep -qxF "$marker" "$profile" 2>/dev/null; then
    printf '\n%s\nif [ -d "%s" ]; then PATH="%s:$PATH"; fi\n' "$marker" "$first" "$first" >>"$profile"
  fi
  if callable_by_name; then
    echo velmo
    exit 0
  fi
fi
echo "$program"
