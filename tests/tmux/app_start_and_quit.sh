#!/usr/bin/env bash
# The real program in its own program directory in an 80x25 pane: menu bar,
# status line and clock, a menu opened with F10, context help with F1, the
# end with Alt-X (exit code 0, VELMO.INI byte for byte, terminal restored),
# and an interrupt (SIGTERM) that ends it in order as well.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1

# Started from elsewhere: the program directory is where the program is.
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Datum ändern"
tmux_row 0 | grep -qE '^  ≡  Tag  Datum ändern  Suchen  Tagebuch  Dokumentation  Ende( |$)' \
  || tmux_fail "menu bar row: '$(tmux_row 0)'"
tmux_row 24 | grep -q "^ Alt-X Ende  F1 Hilfe  F2 Speichern  CTRL-F2 Alle speichern" \
  || tmux_fail "status line row: '$(tmux_row 24)'"
# The clock appears within its first ten idle cycles, at columns 73..78.
tmux_wait_until "sed -n 1p | grep -qE '^.{73} [0-2][0-9]:[0-5][0-9]'" 10 "the clock at column 73"

tmux_send_keys F10
tmux_wait_for_text "Speicherinformation"
tmux_expect_text "Taschenrechner"
tmux_send_keys Right
tmux_wait_for_text "Alle Tage speichen  CTRL-F2"
tmux_send_keys Escape
tmux_wait_gone "Alle Tage speichen"

tmux_help_opens_and_closes

tmux_quit_velmo
expected=$(printf '[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\nDruckzeilen=66\r\n')
[ "$(cat "$journal/VELMO.INI")" = "$expected" ] || tmux_fail "VELMO.INI: $(od -c "$journal/VELMO.INI")"
[ "$(wc -c < "$journal/VELMO.BIN")" = 226 ] || tmux_fail "VELMO.BIN is not the empty password"
[ "$(stat -c %a "$journal/VELMO.BIN")" = 600 ] || tmux_fail "VELMO.BIN is not private"

# SIGTERM: the program ends in order, writes its settings and gives the
# terminal back.
rm "$journal/VELMO.INI"
tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Datum ändern"
kill -s TERM "$(tmux_program_pid)"
tmux_expect_exit 0
tmux_assert_terminal_restored
[ "$(cat "$journal/VELMO.INI")" = "$expected" ] || tmux_fail "VELMO.INI after SIGTERM"
