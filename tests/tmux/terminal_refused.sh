#!/usr/bin/env bash
# A terminal that cannot show the desktop is refused at the start: with
# TERM=dumb (no cursor addressing) or an unknown type, the program says
# that this terminal (named by its TERM) cannot show it, ends with exit
# code 4 and leaves its folder exactly as it was (no lock file, no password
# file, no settings).
source "$(dirname "$0")/lib.bash"

tmux_start
dir=$(tmux_install_velmo) || exit 1
folder_state() { ls -la --time-style=full-iso "$dir"; md5sum "$dir"/*; }
before=$(folder_state)

for type in dumb no-such-terminal; do
  tmux_type_line "clear"
  tmux_run "TERM=$type '$dir/velmo'"
  tmux_expect_exit 4
  # The line is longer than the pane is wide: read back joined.
  message="velmo: Das Terminal „$type“ (TERM) kann VELMOs Bildschirm nicht darstellen."
  [[ $(tmux_cmd capture-pane -p -J -t "$TMUX_TARGET") == *"$message"* ]] ||
    tmux_fail "expected '$message' on the screen"
  [ "$(folder_state)" = "$before" ] || tmux_fail "TERM=$type changed the folder: $(ls "$dir")"
done
tmux_assert_terminal_restored
echo "terminal_refused: passed"
