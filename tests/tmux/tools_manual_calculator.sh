#!/usr/bin/env bash
# The manual and the calculator in a real terminal: the manual opens from
# its menu, Ctrl-F1 finds a text and makes its line the top one, Esc closes
# the window; the calculator opens from the first menu, shows its code page
# 437 labels, works typed keys and takes Esc as the delete key; the menu
# keys work while it has the focus.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
dir=$(tmux_install_velmo) || exit 1

tmux_run "'$dir/velmo'"
tmux_wait_for_text "Letzte Bearbeitung"

# "Dokumentation" > "Handbuch lesen".
tmux_send_keys M-o
tmux_wait_for_text "Handbuch lesen"
tmux_send_keys Enter
tmux_wait_for_text " VELMO.DOC "

tmux_send_keys C-F1
tmux_wait_for_text "Suchtext eingeben"
tmux_send_text "taschenrechner"
tmux_send_keys Enter Enter
tmux_wait_gone "Suchtext eingeben"
# The window's first text row is screen row 2.
top_row_has_it() { sed -n 3p | grep -qi "taschenrechner"; }
tmux_wait_until top_row_has_it 10 "the found line at the top"

tmux_send_keys Escape
tmux_wait_gone " VELMO.DOC "

# F10 opens the first menu; "r" chooses "Taschenrechner".
tmux_send_keys F10
tmux_wait_for_text "Taschenrechner"
tmux_send_keys r
tmux_wait_for_text "Kalvus' Taschenrechner"
tmux_expect_text "√X"
tmux_expect_text "π"
tmux_expect_text "X↔Y"

# The display: dialog at desktop (3,3), display at (47,2) in it, so screen
# row 6 from column 50, 24 columns.
display_shows() {
  local wanted=$1
  local line
  line=$(sed -n 7p)
  [ "${line:50:24}" = "$(printf '%23s ' "$wanted")" ]
}
tmux_wait_until "display_shows 0" 10 "the display at 0"
tmux_send_text "2+3*4="
tmux_wait_until "display_shows 20" 10 "2+3*4= showing 20"
tmux_send_text "123"
tmux_send_keys Escape
tmux_wait_until "display_shows 12" 10 "Esc deleting the last digit"
tmux_expect_text "Kalvus' Taschenrechner"

# The menu bar's keys work past the display too: Alt-B opens "Tagebuch",
# F8 the settings dialog; digits typed afterwards still reach the display.
tmux_send_keys M-b
tmux_wait_for_text "Einstellungen    F8"
tmux_send_keys Escape
tmux_wait_gone "Einstellungen    F8"
tmux_send_keys F8
tmux_wait_for_text "Tagebuch-Einstellungen"
tmux_send_keys Escape
tmux_wait_gone "Tagebuch-Einstellungen"
tmux_send_text "7"
tmux_wait_until "display_shows 127" 10 "a digit typed after the menus"

# The status line's keys work past the display.
tmux_send_keys M-x
tmux_expect_exit 0
