#!/usr/bin/env bash
# When its terminal goes away, the program ends in order within seconds,
# whatever it shows: the desktop, the question about unsaved changes, an
# error box, a dialog, the password gate. The program runs in a session of
# its own (setsid), so that closing the terminal sends it no hang-up
# signal: it learns of the loss only from its reads and writes failing.
# Each time it saves what it can, writes its settings (not at the gate) and
# uses hardly any processor time while it ends.
source "$(dirname "$0")/lib.bash"
seed="${VELMO_BUILD_DIR:?}/tests/cli_seed"

tmux_start
build=${VELMO_BUILD_DIR:?}
today=$(date +%F)
number=0

# Starts the program on a journal folder of its own in a new tmux session,
# which the helpers of lib.bash then act on; sets `dir` and `pid`.
start_lost_case() {  # NAME [seed]
  number=$((number + 1))
  dir="$TMUX_WORK_DIR/$1"
  mkdir -p "$dir" && cp "$build/velmo" "$build/VELMO.DOC" "$build/VELMO2.HLP" "$dir/" || exit 1
  [ "${2:-}" = seed ] && { "$seed" "$dir" || tmux_fail "seeding failed"; }
  local pid_file="$TMUX_WORK_DIR/$1.pid"
  TMUX_TARGET="lost$number"
  tmux_cmd new-session -d -s "$TMUX_TARGET" -x 80 -y 25 \
    "setsid -w sh -c 'echo \$\$ > \"$pid_file\"; exec \"$dir/velmo\"'" || tmux_fail "no session"
  tmux_poll '[ -s "$pid_file" ]' 10 || tmux_fail "$1: the program did not start"
  pid=$(cat "$pid_file")
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
# Running, or ended but not yet reaped by whoever inherited it (a zombie
# has ended).
running() { [ -e "/proc/$1/stat" ] && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# Closes the terminal and waits (at most 5 s) for the program to end; the
# processor time it used meanwhile must stay far below the time passed.
lose_terminal() {  # NAME
  local before last ticks deadline=$((SECONDS + 5))
  before=$(cpu_ticks "$pid")
  last=$before
  local start_ms
  start_ms=$(date +%s%3N)
  tmux_cmd kill-session -t "$TMUX_TARGET"
  while running "$pid"; do
    ticks=$(cpu_ticks "$pid") && [ -n "$ticks" ] && last=$ticks
    [ "$SECONDS" -ge "$deadline" ] && {
      kill -KILL "$pid"
      echo "FAILED: $1: still running 5 s after its terminal was gone ($((last - before)) ticks of CPU)" >&2
      exit 1
    }
    sleep 0.1
  done
  echo "$1: ended $(($(date +%s%3N) - start_ms)) ms after its terminal was gone," \
    "$((last - before)) ticks of CPU meanwhile"
  # Ticks are 1/100 s: an end in order takes a few.
  [ $((last - before)) -le 50 ] || { echo "FAILED: $1: $((last - before)) ticks of CPU" >&2; exit 1; }
}
today_text() { "$dir/velmo" export | grep "\"date\": \"$today\"" | sed -e 's/.*"text": "//' -e 's/"}.*$//'; }
expect_saved() {  # NAME TEXT
  [ "$(today_text)" = "$2" ] || { echo "FAILED: $1: '$(today_text)' saved, expected '$2'" >&2; exit 1; }
  [ -f "$dir/VELMO.INI" ] || { echo "FAILED: $1: no settings file written" >&2; exit 1; }
}

start_lost_case desktop
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Schreibtisch"
tmux_wait_for_text "Schreibtisch"
lose_terminal desktop
expect_saved desktop "Schreibtisch"

start_lost_case question
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Frage"
tmux_wait_for_text "Frage"
tmux_send_keys M-x
tmux_wait_for_text "Die Änderungen dieses"
lose_terminal question
expect_saved question "Frage"

start_lost_case dialog
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Dialog"
tmux_wait_for_text "Dialog"
tmux_send_keys F8
tmux_wait_for_text "Tagebuch-Einstellungen"
lose_terminal dialog
expect_saved dialog "Dialog"

# The month file cannot be opened (a folder is in its place): the save
# fails with an error box.
start_lost_case error
mkdir "$dir/$(date +%m_%Y).TXT"
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Fehler"
tmux_wait_for_text "Fehler"
tmux_send_keys F2
tmux_wait_for_text "konnte nicht gespeichert"
lose_terminal error
[ -f "$dir/VELMO.INI" ] || { echo "FAILED: error: no settings file written" >&2; exit 1; }

# The gate of a journal with a password: nothing is written.
start_lost_case gate seed
tmux_wait_for_text "Passwort-Eingabe"
lose_terminal gate
[ ! -e "$dir/VELMO.INI" ] || { echo "FAILED: gate: a settings file was written" >&2; exit 1; }

echo "terminal_lost: passed"
