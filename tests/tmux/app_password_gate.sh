#!/usr/bin/env bash
# The password gate in a real terminal: a wrong password ends the program
# with exit code 1 and leaves VELMO.INI and VELMO.BIN as they were; the
# right one, in another case, lets the user in.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1

# The password file for "Geheim": the characters' codes in reverse order in
# front of the identity table (positions 32..255 hold themselves).
{
  printf 'mieheG'
  for code in $(seq 32 255); do printf "\\$(printf '%03o' "$code")"; done
  printf '\r\n'
} > "$journal/VELMO.BIN"
printf '[VELMO]\r\nAutoSave=YES\r\n' > "$journal/VELMO.INI"
before_bin=$(od -c "$journal/VELMO.BIN")

tmux_run "'$journal/velmo'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_expect_text "Tagebuch"
tmux_send_text "falsch"
tmux_wait_for_text "******"
tmux_send_keys Enter Enter
tmux_wait_for_text "Das Passwort ist falsch."
tmux_send_keys Enter
tmux_expect_exit 1
tmux_assert_terminal_restored
[ "$(od -c "$journal/VELMO.BIN")" = "$before_bin" ] || tmux_fail "VELMO.BIN changed"
[ "$(cat "$journal/VELMO.INI")" = "$(printf '[VELMO]\r\nAutoSave=YES\r\n')" ] \
  || tmux_fail "VELMO.INI: $(od -c "$journal/VELMO.INI")"

tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "GEHEIM"
tmux_send_keys Enter Enter
tmux_wait_gone "Passwort-Eingabe"
tmux_expect_text "Datum ändern"
tmux_quit_velmo
grep -q "AutoSave=YES" "$journal/VELMO.INI" || tmux_fail "VELMO.INI lost AutoSave"
