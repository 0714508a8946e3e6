#!/usr/bin/env bash
# One program per journal folder, in real terminals: a second start on the
# folder is refused with its message and exit code 3 and touches no file,
# while the first keeps running and saves; after a SIGKILL of the first a
# new start works and finds what it saved. Without a terminal the program
# ends with exit code 4 before it creates or changes any file.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1

# Every file of the folder with its bytes and times, to compare.
folder_state() {
  (cd "$journal" && for file in $(ls -A | sort); do
    echo "$file $(stat -c '%s %Y %a' "$file") $(md5sum < "$file")"
  done)
}

# A second shell in a window of its own; TMUX_TARGET chooses the pane the
# helpers work on.
tmux_cmd new-window -d -t "main:" -n second \
  "cd '$TMUX_WORK_DIR' && export PS1='\$ ' HISTFILE=/dev/null && exec bash --norc --noprofile -i"
first="main:0"
second="main:second"

# Without a terminal, on a folder that has never seen the program.
TMUX_TARGET=$second
tmux_wait_for_regex '^\$'
before=$(folder_state)
tmux_run "'$journal/velmo' </dev/null >/dev/null"
tmux_expect_exit 4
tmux_expect_text "velmo: VELMO braucht ein Terminal"
[ "$(folder_state)" = "$before" ] || tmux_fail "a start without a terminal changed the folder"
[ ! -e "$journal/VELMO.BIN" ] && [ ! -e "$journal/VELMO.LCK" ] \
  || tmux_fail "a start without a terminal created files: $(ls "$journal")"
tmux_type_line "clear"

# The first program, with today's entry typed and saved.
TMUX_TARGET=$first
tmux_run "'$journal/velmo'"
first_run=$TMUX_RUN_NUMBER  # the runs in the other window count on
tmux_wait_for_text "Datum ändern"
tmux_wait_for_text "Stimmung:"
tmux_send_text "Vom ersten Programm"
tmux_send_keys F2
month_file() { ls "$journal"/[01][0-9]_[0-9][0-9][0-9][0-9].TXT 2>/dev/null | head -n 1; }
tmux_poll '[ -n "$(month_file)" ] && grep -q "Vom ersten Programm" "$(month_file)"' ||
  tmux_fail "the first program's save did not reach its file"
[ "$(stat -c %a "$journal/VELMO.LCK")" = 600 ] || tmux_fail "VELMO.LCK is not private"

# The second start is refused and touches nothing.
TMUX_TARGET=$second
before=$(folder_state)
tmux_run "'$journal/velmo'"
tmux_expect_exit 3
tmux_expect_text "VELMO läuft bereits in diesem Ordner."
[ "$(folder_state)" = "$before" ] || tmux_fail "the refused start changed the folder"
# Without a terminal the refusal comes first, and still nothing changes.
tmux_run "'$journal/velmo' </dev/null >/dev/null"
tmux_expect_exit 4
[ "$(folder_state)" = "$before" ] || tmux_fail "a start without a terminal changed the folder"

# The first keeps running and saves.
TMUX_TARGET=$first
tmux_expect_text "Datum ändern"
tmux_send_text ", noch mehr"
tmux_send_keys F2
tmux_poll 'grep -q "Vom ersten Programm, noch mehr" "$(month_file)"' ||
  tmux_fail "the first program's second save did not arrive"

# A SIGKILL leaves no lock behind.
kill -s KILL "$(tmux_program_pid)"
tmux_wait_for_regex "^EXIT$first_run=137"

TMUX_TARGET=$second
tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Datum ändern"
tmux_wait_for_text "Vom ersten Programm, noch mehr"
tmux_quit_velmo
