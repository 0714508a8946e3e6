#!/usr/bin/env bash
# The terminal is given back as the shell had it on every way out of a
# program on the ncursesw backend: SIGTERM, SIGHUP and Ctrl-C (the program
# ends in order), exit() with the terminal still open, a crash; and Ctrl-Z
# hands it back until the program is continued, which then redraws.
source "$(dirname "$0")/lib.bash"

tmux_test_program terminal_echo
title="Tastencodes: Grüße"

tmux_start 80 25

# Signals that ask the program to end: reported as an interrupt, the
# program ends normally (exit code 3) and says so after the restore.
for signal in TERM HUP; do
  tmux_run "$program"
  tmux_wait_for_text "$title"
  kill -s "$signal" "$(tmux_program_pid)"
  tmux_expect_exit 3
  tmux_expect_text "terminal_echo: done after 1 inputs"
  tmux_assert_terminal_restored
  tmux_type_line "clear"
  tmux_wait_gone "terminal_echo: done"
done

# A program that does not look at its input for a long time: the first
# SIGTERM waits for it, a second one ends it at once, terminal restored.
tmux_run "$program"
tmux_wait_for_text "$title"
tmux_send_keys C-b
tmux_wait_for_regex "^BUSY"
pid=$(tmux_program_pid)
# Two signals sent at once may merge into one: repeat until it is gone.
tmux_poll '! kill -s TERM "$pid" 2>/dev/null' || tmux_fail "SIGTERM did not end the busy program"
tmux_expect_exit 143
tmux_assert_terminal_restored

# Ctrl-C stays SIGINT.
tmux_run "$program"
tmux_wait_for_text "$title"
tmux_send_keys C-c
tmux_expect_exit 3
tmux_assert_terminal_restored

# exit() while the terminal is open, as on a fatal error.
tmux_run "$program"
tmux_wait_for_text "$title"
tmux_send_keys C-e
tmux_expect_exit 4
tmux_assert_terminal_restored

# A real memory fault: the process dies of it (under the address sanitizer
# it reports it and exits with 1), but the terminal is restored first.
tmux_run "$program 2>/dev/null"
tmux_wait_for_text "$title"
tmux_send_keys C-k
code=$(tmux_wait_exit) || exit 1
[ "$code" != 0 ] && [ "$code" != 3 ] || tmux_fail "a crash ended with exit code $code"
tmux_assert_terminal_restored

# An abort sent from outside.
tmux_run "$program"
tmux_wait_for_text "$title"
kill -s ABRT "$(tmux_program_pid)"
tmux_expect_exit 134
tmux_assert_terminal_restored

# Ctrl-Z: the shell gets the terminal back; fg brings the program back with
# its modes and a full redraw (reported as a resize).
tmux_type_line "clear"
tmux_type_line "$program"
tmux_wait_for_text "$title"
tmux_send_keys C-z
tmux_wait_for_text "Stopped"
tmux_assert_terminal_restored
tmux_run "fg"
tmux_wait_for_text "0001 RESIZE 80x25"
tmux_expect_text "$title"
tmux_expect_format '#{alternate_on}' 1
tmux_expect_format '#{keypad_flag}' 1
tmux_expect_format '#{mouse_sgr_flag}' 1
tmux_send_keys F10
tmux_wait_for_text "0002 KEY 4400/00"
tmux_send_keys C-q
tmux_expect_exit 0
tmux_assert_terminal_restored
echo "terminal_restore: passed"
