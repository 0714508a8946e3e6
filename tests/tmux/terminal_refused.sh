#!/usr/bin/env bash
# A terminal that cannot show the desktop is refused like none at all: with
# TERM=dumb (no cursor addressing) or an unknown type, the program prints
# the no-terminal message, ends with exit code 4 and leaves its folder
# exactly as it was (no lock file, no password file, no settings).
source "$(dirname "$0")/lib.bash"

tmux_start
dir=$(tmux_install_velmo) || exit 1
folder_state() { ls -la --time-style=full-iso "$dir"; md5sum "$dir"/*; }
before=$(folder_state)

for type in dumb no-such-terminal; do
  tmux_type_line "clear"
  tmux_run "TERM=$type '$dir/velmo'"
  tmux_expect_exit 4
  tmux_expect_text "velmo: VELMO braucht ein Terminal für Ein- und Ausgabe."
  [ "$(folder_state)" = "$before" ] || tmux_fail "TERM=$type changed the folder: $(ls "$dir")"
done
tmux_assert_terminal_restored
echo "terminal_refused: passed"
