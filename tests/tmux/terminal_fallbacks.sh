#!/usr/bin/env bash
# The ncursesw backend on lesser terminals: 8 colours (bright foregrounds
# bold), no colours (reverse and bold, the toolkit is told 0 colours), no
# mouse reporting where the terminal has none, and a locale without UTF-8
# (glyphs it cannot show become "?", frames the terminal's line drawing).
source "$(dirname "$0")/lib.bash"

tmux_test_program terminal_echo
ESC=$'\e'

run_until_title() {
  tmux_run "$1"
  tmux_wait_for_text "Farben:"
}

end_and_check() {
  tmux_send_keys F10
  tmux_wait_for_text "0001 KEY 4400/00"
  tmux_send_keys C-q
  tmux_expect_exit 0
  tmux_assert_terminal_restored
  tmux_type_line "clear"
  tmux_wait_gone "terminal_echo: done"
}

tmux_start 80 25

run_until_title "TERM=xterm $program"
tmux_expect_text "Farben: 8"
tmux_capture_colours | head -n 1 | grep -qF "${ESC}[1m${ESC}[37m${ESC}[44m Tastencodes: Grüße" \
  || tmux_fail "8 colours: title is not bold white on blue"
tmux_expect_format '#{mouse_sgr_flag}' 1
end_and_check

run_until_title "TERM=vt100 $program"
tmux_expect_text "Farben: 0"
tmux_capture_colours | head -n 1 | grep -qF "${ESC}[1;7m Tastencodes: Grüße" \
  || tmux_fail "no colours: title is not bold reverse"
tmux_expect_format '#{mouse_sgr_flag}' 0
tmux_expect_format '#{keypad_flag}' 1
end_and_check

run_until_title "TERM=xterm LC_ALL=C $program"
tmux_expect_text "Tastencodes: Gr??e, ??? ??? ?"
# Shift Out switches to the line-drawing set: l q k are the corners and line.
tmux_capture_colours | sed -n 2p | grep -qF $'\x0elqqklqqk' \
  || tmux_fail "no UTF-8: frame not drawn with the line-drawing set"
end_and_check
echo "terminal_fallbacks: passed"
