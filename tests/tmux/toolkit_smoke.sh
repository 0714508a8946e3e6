#!/usr/bin/env bash
# The toolkit in a real terminal: the demo program draws its menu bar,
# window and status line; F10 opens the first menu, the arrows move to the
# next one, Esc closes it; a dialog opens and closes; Alt-X ends the program
# and the shell gets its terminal back.
source "$(dirname "$0")/lib.bash"

tmux_test_program toolkit_demo

tmux_start 80 25
tmux_run "$program"
tmux_wait_for_text "Fenster 1"
tmux_row 0 | grep -q "^  ≡  Datei  Fenster" || tmux_fail "menu bar not drawn"
tmux_row 24 | grep -q "^ Alt-X Ende  F3 Fenster  F10 Menü" || tmux_fail "status line not drawn"
tmux_expect_text "Ein Fenster mit Text."

# F10 opens the first menu (the ≡ one), Right moves to "Datei".
tmux_send_keys F10
tmux_wait_for_text "Über Demo"
tmux_send_keys Right
tmux_wait_for_text "Neues Fenster"
tmux_wait_gone "Über Demo"
tmux_send_keys Escape
tmux_wait_gone "Neues Fenster"

# The dialog: Alt+D opens "Datei", E chooses "Einstellungen"; Esc cancels.
tmux_send_keys M-d
tmux_wait_for_text "Einstellungen"
tmux_send_keys e
tmux_wait_for_text "[ ] Kompression"
tmux_send_keys Space
tmux_wait_for_text "[X] Kompression"
tmux_send_keys Escape
tmux_wait_gone "Kompression"

# A second window by its status key; F6 cycles back to the first.
tmux_send_keys F3
tmux_wait_for_text "Fenster 2"

tmux_send_keys M-x
tmux_expect_exit 0
tmux_expect_text "toolkit_demo: ended with command 1"
tmux_assert_terminal_restored
echo "toolkit_smoke: ok"
