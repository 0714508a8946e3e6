#!/usr/bin/env bash
# The terminal window closed while the program runs under an interactive
# shell, as in everyday use: the pane is killed (kill-pane), or the whole
# tmux server (kill-server). The program then gets the hang-up several
# times over (the shell passes one on, the kernel sends one when the shell
# is gone, and its terminal fails); it must end in order all the same and
# keep what was typed, whether the desktop, the settings dialog or the quit
# question is showing.
source "$(dirname "$0")/lib.bash"

tmux_start
build=${VELMO_BUILD_DIR:?}
main_socket=$TMUX_SOCKET
number=0
# A server of a case's own, for kill-server; ended with the scenario too.
case_socket=""
end_case_server() { [ -n "$case_socket" ] && command tmux -L "$case_socket" kill-server >/dev/null 2>&1; }
trap 'end_case_server; tmux_stop' EXIT

running() { [ -e "/proc/$1/stat" ] && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# Starts the program from an interactive bash in a new session (on a server
# of its own for kill-server) on a journal folder of its own, and types
# TEXT into today's entry; sets `dir` and `pid`.
start_case() {  # NAME HOW TEXT
  number=$((number + 1))
  dir="$TMUX_WORK_DIR/$1-$2"
  mkdir -p "$dir" && cp "$build/velmo" "$build/VELMO.DOC" "$build/VELMO2.HLP" "$dir/" || exit 1
  TMUX_TARGET="closed$number"
  local shell="cd '$dir' && export PS1='\$ ' HISTFILE=/dev/null && exec bash --norc --noprofile -i"
  if [ "$2" = kill-server ]; then
    case_socket="$main_socket-$number"
    TMUX_SOCKET=$case_socket
    tmux_cmd -f /dev/null start-server \; set -g default-terminal tmux-256color \; \
      set -g status off \; set -g escape-time 0 \; \
      new-session -d -s "$TMUX_TARGET" -x 80 -y 25 "$shell" || tmux_fail "no server"
  else
    tmux_cmd new-session -d -s "$TMUX_TARGET" -x 80 -y 25 "$shell" || tmux_fail "no session"
  fi
  tmux_wait_for_regex '^\$'
  tmux_type_line "./velmo"
  pid=$(tmux_program_pid)
  tmux_wait_for_text "Letzte Bearbeitung"
  tmux_send_text "$3"
  tmux_wait_for_text "$3"
}

# Closes the window the way HOW says and waits (at most 10 s) for the
# program to end.
close_window() {  # HOW
  if [ "$1" = kill-server ]; then
    tmux_cmd kill-server
    TMUX_SOCKET=$main_socket
    case_socket=""
  else
    tmux_cmd kill-pane -t "$TMUX_TARGET"
  fi
  local deadline=$((SECONDS + 10))
  while running "$pid"; do
    [ "$SECONDS" -ge "$deadline" ] && { kill -KILL "$pid"; echo "FAILED: still running 10 s after $1" >&2; exit 1; }
    tmux_pause 0.1
  done
}

expect_saved() {  # NAME TEXT
  local exported
  exported=$("$dir/velmo" export) || { echo "FAILED: $1: export failed" >&2; exit 1; }
  [[ $exported == *"\"text\": \"$2\""* ]] || { echo "FAILED: $1: '$2' not saved; export: $exported" >&2; exit 1; }
  [ -f "$dir/VELMO.INI" ] || { echo "FAILED: $1: no settings file written" >&2; exit 1; }
  echo "$1: saved"
}

for how in kill-pane kill-server; do
  start_case desktop "$how" "Schreibtisch"
  close_window "$how"
  expect_saved "desktop, $how" "Schreibtisch"

  start_case dialog "$how" "Einstellung"
  tmux_send_keys F8
  tmux_wait_for_text "Tagebuch-Einstellungen"
  close_window "$how"
  expect_saved "settings dialog, $how" "Einstellung"

  start_case question "$how" "Frage"
  tmux_send_keys M-x
  tmux_wait_for_text "Die Änderungen dieses"
  close_window "$how"
  expect_saved "quit question, $how" "Frage"
done

echo "terminal_closed_with_shell: passed"
