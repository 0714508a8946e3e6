# Shared helpers for the tmux scenarios (tests/tmux/*.sh). Source it:
#
#   source "$(dirname "$0")/lib.bash"
#   tmux_start                      # private server, 80x25 pane, bash at "$ "
#   tmux_run "$VELMO_BUILD_DIR/tests/terminal_echo"
#   tmux_wait_for_text "Tastencodes"
#   tmux_poll '[ -f "$dir/VELMO.INI" ]' || tmux_fail "no settings"
#   tmux_send_keys F10 S-F1 M-x     # tmux key names
#   tmux_send_text "Grüße"          # literal UTF-8 text
#   tmux_click 4 2                  # mouse click at column 4, row 2
#   code=$(tmux_wait_exit)          # the exit code of the tmux_run command
#   tmux_assert_terminal_restored   # modes off, stty as before, echo works
#
# The server runs on its own socket (tmux -L) with no user configuration,
# TERM=tmux-256color (in ncurses-base) and a UTF-8 locale; it is killed when
# the scenario's shell exits, whatever way it exits. Every wait polls with a
# timeout and prints the screen when it gives up. Deliberately no "set -e":
# a failed check calls tmux_fail, which says what was expected.
#
# Not named *.sh: every *.sh in this folder is run as a scenario.

TMUX_SOCKET="velmo-test-$$-$RANDOM"
TMUX_TARGET="main"
TMUX_RUN_NUMBER=0
TMUX_DEFAULT_TIMEOUT=${TMUX_DEFAULT_TIMEOUT:-10}
TMUX_WORK_DIR=""

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

# Runs tmux on the private server.
tmux_cmd() {
  command tmux -L "$TMUX_SOCKET" "$@"
}

# Prints the message and the screen, then ends the scenario with failure.
tmux_fail() {
  echo "FAILED: $*" >&2
  echo "---- screen ----" >&2
  tmux_capture >&2
  echo "----------------" >&2
  exit 1
}

tmux_stop() {
  tmux_cmd kill-server >/dev/null 2>&1
  if [ -n "$TMUX_WORK_DIR" ]; then
    rm -rf "$TMUX_WORK_DIR"
  fi
}

# tmux_start [COLUMNS ROWS]: a server with one pane running an interactive
# bash (no rc files) with the prompt "$ ", its stty settings saved for
# tmux_assert_terminal_restored.
tmux_start() {
  local columns=${1:-80} rows=${2:-25}
  unset TMUX  # the scenario may itself run inside tmux
  TMUX_WORK_DIR=$(mktemp -d)
  trap tmux_stop EXIT
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  tmux_cmd -f /dev/null start-server \; \
    set -g default-terminal tmux-256color \; \
    set -g status off \; \
    set -g escape-time 0 \; \
    new-session -d -s "$TMUX_TARGET" -x "$columns" -y "$rows" \
      "cd '$TMUX_WORK_DIR' && export PS1='\$ ' HISTFILE=/dev/null && exec bash --norc --noprofile -i" \
    || tmux_fail "tmux did not start"
  tmux_wait_for_regex '^\$' || return 1
  tmux_type_line "stty -g > '$TMUX_WORK_DIR/stty.before'; echo STTY_SAVED"
  tmux_wait_for_regex '^STTY_SAVED'
  tmux_type_line "clear"
  tmux_wait_gone "STTY_SAVED"
}

# Copies the built program with its manual and help file into a program
# directory of its own below the work folder (the program keeps its files
# beside itself) and prints that directory:  journal=$(tmux_install_velmo)
tmux_install_velmo() {
  local build=${VELMO_BUILD_DIR:?} dir="$TMUX_WORK_DIR/journal" file
  for file in velmo VELMO.DOC VELMO2.HLP; do
    [ -f "$build/$file" ] || { echo "missing $build/$file" >&2; return 1; }
  done
  mkdir -p "$dir" && cp "$build/velmo" "$build/VELMO.DOC" "$build/VELMO2.HLP" "$dir/" || return 1
  echo "$dir"
}

# The pane's screen as text (UTF-8, one line per row).
tmux_capture() {
  tmux_cmd capture-pane -p -t "$TMUX_TARGET"
}

# The pane's screen with the colour and attribute escape sequences.
tmux_capture_colours() {
  tmux_cmd capture-pane -e -p -t "$TMUX_TARGET"
}

# A tmux format of the pane, e.g. tmux_format '#{keypad_flag}'.
tmux_format() {
  tmux_cmd display-message -p -t "$TMUX_TARGET" "$1"
}

# tmux_send_keys KEY...: tmux key names (F10, S-F1, M-x, KP+, C-q, Escape, ...).
tmux_send_keys() {
  tmux_cmd send-keys -t "$TMUX_TARGET" "$@"
}

# tmux_send_text TEXT: the bytes of TEXT as typed, nothing interpreted.
tmux_send_text() {
  tmux_cmd send-keys -t "$TMUX_TARGET" -l "$1"
}

# tmux_type_line TEXT: TEXT and Enter, to the shell in the pane.
tmux_type_line() {
  tmux_send_text "$1"
  tmux_send_keys Enter
}

# tmux_row Y: row Y of the screen (counted from 0, as the toolkit does).
tmux_row() {
  tmux_capture | sed -n "$(($1 + 1))p"
}

# tmux_click X Y [BUTTON]: a mouse press and release at column X, row Y
# (from 0), sent as the xterm SGR report a terminal sends; BUTTON 0 left,
# 1 middle, 2 right.
tmux_click() {
  local x=$(($1 + 1)) y=$(($2 + 1)) button=${3:-0}
  tmux_send_text $'\e'"[<$button;$x;${y}M"
  tmux_send_text $'\e'"[<$button;$x;${y}m"
}

# tmux_resize COLUMNS ROWS: the pane (window) takes the new size; the
# program in it gets SIGWINCH.
tmux_resize() {
  tmux_cmd resize-window -t "$TMUX_TARGET" -x "$1" -y "$2"
}

# tmux_poll CHECK [TIMEOUT]: evaluates CHECK (a shell command, in this
# shell) until it succeeds, soon after the first try and then every 100 ms; returns 1 when TIMEOUT seconds
# (default TMUX_DEFAULT_TIMEOUT) passed without. The one polling loop of the
# scenarios: they wait for what they expect, never for a fixed time.
tmux_poll() {
  local check=$1 timeout=${2:-$TMUX_DEFAULT_TIMEOUT}
  local deadline=$((SECONDS + timeout)) pause=0.01
  until eval "$check"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    tmux_pause "$pause"
    case $pause in
      0.01) pause=0.02 ;;
      0.02) pause=0.05 ;;
      *) pause=0.1 ;;
    esac
  done
  return 0
}

# tmux_pause SECONDS: waits without a process of its own (each check of a
# poll starts a tmux client already, and many scenarios poll at once): a
# read that times out on a pipe that nothing writes to.
tmux_pause() {
  if [ -z "${TMUX_PAUSE_FD:-}" ]; then
    local fifo
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/velmo-pause.XXXXXX")
    mkfifo "$fifo" && exec {TMUX_PAUSE_FD}<>"$fifo"
    rm -f "$fifo"
  fi
  read -r -t "$1" -u "$TMUX_PAUSE_FD" _ || true
}

# tmux_wait_until CHECK TIMEOUT DESCRIPTION: polls CHECK (a command that
# reads the screen from stdin) until it succeeds.
tmux_wait_until() {
  local check=$1 timeout=$2 description=$3
  tmux_poll "tmux_capture | { $check; }" "$timeout" ||
    tmux_fail "timed out after ${timeout}s waiting for $description"
}

# The waits below read the screen into a variable and match it in the shell:
# a try costs one tmux client and no other process.

# tmux_screen_has TEXT: TEXT (fixed string) is on the screen now.
tmux_screen_has() {
  local screen
  screen=$(tmux_capture) || return 1
  [[ $screen == *"$1"* ]]
}

# tmux_screen_line REGEX: prints the last line of the screen that matches
# the extended REGEX (as grep -E matches a line); fails when none does.
tmux_screen_line() {
  local screen line found=""
  screen=$(tmux_capture) || return 1
  while IFS= read -r line; do
    [[ $line =~ $1 ]] && found=$line
  done <<<"$screen"
  [ -n "$found" ] && printf '%s\n' "$found"
}

# tmux_wait_for_text TEXT [TIMEOUT]: TEXT (fixed string) on the screen.
tmux_wait_for_text() {
  local text=$1 timeout=${2:-$TMUX_DEFAULT_TIMEOUT}
  tmux_poll "tmux_screen_has $(printf '%q' "$text")" "$timeout" ||
    tmux_fail "timed out after ${timeout}s waiting for text '$text'"
}

# tmux_wait_for_regex REGEX [TIMEOUT]: a line matching the extended REGEX.
tmux_wait_for_regex() {
  local regex=$1 timeout=${2:-$TMUX_DEFAULT_TIMEOUT}
  tmux_poll "tmux_screen_line $(printf '%q' "$regex") >/dev/null" "$timeout" ||
    tmux_fail "timed out after ${timeout}s waiting for a line matching '$regex'"
}

# tmux_wait_gone TEXT [TIMEOUT]: TEXT no longer on the screen.
tmux_wait_gone() {
  local text=$1 timeout=${2:-$TMUX_DEFAULT_TIMEOUT}
  tmux_poll "! tmux_screen_has $(printf '%q' "$text")" "$timeout" ||
    tmux_fail "timed out after ${timeout}s waiting for '$text' to go away"
}

# tmux_expect_text TEXT: TEXT is on the screen now.
tmux_expect_text() {
  tmux_screen_has "$1" || tmux_fail "expected '$1' on the screen"
}

# tmux_run COMMAND: runs COMMAND in the pane's shell; tmux_wait_exit then
# waits for it to end and prints its exit code.
tmux_run() {
  TMUX_RUN_NUMBER=$((TMUX_RUN_NUMBER + 1))
  tmux_type_line "$1; echo \"EXIT$TMUX_RUN_NUMBER=\$?\""
}

# tmux_wait_exit [TIMEOUT]: prints the exit code of the last tmux_run.
tmux_wait_exit() {
  local timeout=${1:-$TMUX_DEFAULT_TIMEOUT}
  local marker="EXIT$TMUX_RUN_NUMBER="
  tmux_wait_for_regex "^$marker[0-9]+" "$timeout" >&2
  local line
  line=$(tmux_screen_line "^$marker[0-9]+") || return 1
  line=${line#"$marker"}
  printf '%s\n' "${line%%[!0-9]*}"
}

# tmux_expect_exit CODE [TIMEOUT]: the last tmux_run ended with CODE.
tmux_expect_exit() {
  local expected=$1 code
  code=$(tmux_wait_exit "${2:-$TMUX_DEFAULT_TIMEOUT}") || exit 1
  [ "$code" = "$expected" ] || tmux_fail "exit code $code, expected $expected"
}

# tmux_program_pid: the process id of the command running in the pane's
# shell (waits until there is one).
tmux_program_pid() {
  local shell_pid pid=""
  shell_pid=$(tmux_format '#{pane_pid}')
  tmux_poll 'pid=$(ps -o pid= --ppid "$shell_pid" | head -n 1 | tr -d " "); [ -n "$pid" ]' ||
    tmux_fail "no program runs in the pane"
  echo "$pid"
}

# tmux_expect_format FORMAT VALUE: e.g. tmux_expect_format '#{keypad_flag}' 1.
tmux_expect_format() {
  local value
  value=$(tmux_format "$1")
  [ "$value" = "$2" ] || tmux_fail "$1 is '$value', expected '$2'"
}

# After a program ended: the terminal is back as the shell had it: normal
# screen, keypad and mouse modes off, the stty settings from tmux_start,
# and typed text is echoed and read by the shell.
tmux_assert_terminal_restored() {
  tmux_wait_for_regex '^\$ ?$'
  tmux_expect_format '#{alternate_on}' 0
  tmux_expect_format '#{keypad_flag}' 0
  tmux_expect_format '#{keypad_cursor_flag}' 0
  tmux_expect_format '#{mouse_any_flag}' 0
  tmux_expect_format '#{mouse_sgr_flag}' 0
  tmux_expect_format '#{cursor_flag}' 1
  local mark="SANE$TMUX_RUN_NUMBER$RANDOM"
  tmux_type_line "stty -g | cmp -s - '$TMUX_WORK_DIR/stty.before' && echo ${mark}_SAME || echo ${mark}_DIFFERENT"
  tmux_wait_for_regex "^${mark}_(SAME|DIFFERENT)"
  tmux_screen_line "^${mark}_SAME" >/dev/null || tmux_fail "the stty settings differ from the shell's"
  # The command line itself was echoed as typed.
  tmux_expect_text "stty -g | cmp -s -"
}

# tmux_quit_velmo: Alt-X ends the journal with exit code 0 and the terminal
# is given back to the shell as it was.
tmux_quit_velmo() {
  tmux_send_keys M-x
  tmux_expect_exit 0
  tmux_assert_terminal_restored
}

# tmux_help_opens_and_closes: F1 opens the help window, Esc closes it again.
tmux_help_opens_and_closes() {
  tmux_send_keys F1
  tmux_wait_for_text "═ Hilfe ═"
  tmux_send_keys Escape
  tmux_wait_gone "═ Hilfe ═"
}

# tmux_test_program NAME: sets `program` to the test program NAME of the
# build (tests/NAME) and ends the scenario when it was not built.
tmux_test_program() {
  program="$VELMO_BUILD_DIR/tests/$1"
  [ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
}
