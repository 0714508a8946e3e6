#!/usr/bin/env bash
# The ncursesw backend in a real terminal: keys as tmux sends them decode to
# the PC key codes, umlauts arrive as CP850 and are drawn back as Unicode,
# colours reach the terminal, a resize is reported, and the terminal is
# given back after a normal end.
source "$(dirname "$0")/lib.bash"

tmux_test_program terminal_echo

tmux_start 80 25
tmux_run "$program"
tmux_wait_for_text "Tastencodes: Grüße, ÄÖÜ äöü ß"
tmux_expect_text "╔══╗┌──┐░▒▓█ Farben: 16"
tmux_expect_format '#{alternate_on}' 1
tmux_row 24 | grep -q "┘$" || tmux_fail "bottom right corner not drawn"
tmux_row 0 | grep -q "^ Tastencodes" || tmux_fail "screen scrolled"
tmux_expect_format '#{keypad_flag}' 1
tmux_expect_format '#{mouse_sgr_flag}' 1
tmux_expect_format '#{mouse_button_flag}' 1

# White on blue (PC 0x1F) and yellow on red (0x4E) in the terminal's colours.
tmux_capture_colours | head -n 1 | grep -qE $'\e\\[(97;44|97m\e\\[44)m Tastencodes' \
  || tmux_fail "title row is not bright white on blue"
tmux_capture_colours | sed -n 2p | grep -qE $'\e\\[(93;41|93m\e\\[41)m╔' \
  || tmux_fail "frame row is not yellow on red"

# Each input gets a numbered line; send one key at a time and wait for its line.
number=0
expect_input() {
  local expected=$1
  shift
  number=$((number + 1))
  "$@"
  tmux_wait_for_text "$(printf '%04d' "$number") $expected"
}

expect_input "KEY 4400/00" tmux_send_keys F10
expect_input "KEY 5400/03" tmux_send_keys S-F1
expect_input "KEY 6200/04" tmux_send_keys C-F5
expect_input "KEY 6A00/08" tmux_send_keys M-F3
expect_input "KEY 2D00/08" tmux_send_keys M-x
expect_input "KEY 7A00/08" tmux_send_keys M-3
expect_input "KEY 4E2B/00 '+'" tmux_send_keys KP+
expect_input "KEY 0D2B/00 '+'" tmux_send_keys +
expect_input "KEY 4A2D/00 '-'" tmux_send_keys KP-
expect_input "KEY 0C2D/00 '-'" tmux_send_keys -
expect_input "KEY 011B/00" tmux_send_keys Escape
expect_input "KEY 4800/03" tmux_send_keys S-Up
expect_input "KEY 7300/04" tmux_send_keys C-Left
expect_input "KEY 4700/00" tmux_send_keys Home
expect_input "KEY 7500/04" tmux_send_keys C-End
expect_input "KEY 0500/03" tmux_send_keys S-IC
expect_input "KEY 0F00/03" tmux_send_keys BTab
expect_input "KEY 0F09/00" tmux_send_keys Tab
expect_input "KEY 1C0D/00" tmux_send_keys Enter
expect_input "KEY 0E08/00" tmux_send_keys BSpace
expect_input "KEY 1E01/04" tmux_send_keys C-a
expect_input "KEY 0084/00 'ä'" tmux_send_text "ä"
expect_input "KEY 00E1/00 'ß'" tmux_send_text "ß"
# The euro sign has the byte of code page 858; an emoji has none and is
# reported as refused, not dropped unseen.
expect_input "KEY 00D5/00 '€'" tmux_send_text "€"
expect_input "REFUSED U+1F600" tmux_send_text "😀"
expect_input "KEY 009A/00 'Ü'" tmux_send_text "Ü"
tmux_expect_text "Text: ++--äß€Ü"
expect_input "MOUSE press 4,2 B1/00" tmux_click 4 2
number=$((number + 1))
tmux_wait_for_text "$(printf '%04d' "$number") MOUSE release 4,2 B1/00"
expect_input "MOUSE press 7,3 B2/00" tmux_click 7 3 2
number=$((number + 1))
expect_input "MOUSE move 8,3 B1/00" tmux_send_text $'\e[<32;9;4M'
expect_input "MOUSE wheeldown 9,9 B0/00" tmux_send_text $'\e[<65;10;10M'

expect_input "RESIZE 100x30" tmux_resize 100 30
tmux_row 29 | grep -q "^ Ctrl-Q Ende.*┘$" || tmux_fail "status row not redrawn at the new bottom"
expect_input "RESIZE 80x25" tmux_resize 80 25

tmux_send_keys C-q
tmux_expect_exit 0
tmux_expect_text "terminal_echo: done after"
tmux_assert_terminal_restored
echo "terminal_keys: passed"
