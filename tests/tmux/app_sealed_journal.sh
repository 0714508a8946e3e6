#!/usr/bin/env bash
# A sealed journal in a real terminal: `velmo seal` from a pipe (a new
# password twice), then the gate asks with the same dialog; a wrong password
# ends the program with the same message and touches no file (so does the
# right one in another case: a sealed journal's password counts exactly as
# typed), the right one opens the day; a saved text never reaches the disk in the
# clear, and the export reads it back with the password.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1
printf '[VELMO]\r\nAutoSave=YES\r\n' > "$journal/VELMO.INI"

printf 'Geheim\nGeheim\n' | "$journal/velmo" seal > "$journal.out" 2> "$journal.err" \
  || tmux_fail "seal: $(cat "$journal.err")"
grep -q "Das Tagebuch ist versiegelt." "$journal.out" || tmux_fail "seal said: $(cat "$journal.out")"
grep -q "vergessenes Passwort kann nicht wiederhergestellt" "$journal.err" \
  || tmux_fail "no warning: $(cat "$journal.err")"
[ "$(stat -c %a "$journal/VELMO.KEY")" = 600 ] || tmux_fail "VELMO.KEY mode"
before=$(cat "$journal"/VELMO.* | od -c)

tmux_run "'$journal/velmo'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "falsch"
tmux_send_keys Enter Enter
tmux_wait_for_text "Das Passwort ist falsch."
tmux_send_keys Enter
tmux_expect_exit 1
tmux_assert_terminal_restored
[ "$(cat "$journal"/VELMO.* | od -c)" = "$before" ] || tmux_fail "a file changed"

tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "GEHEIM"
tmux_send_keys Enter Enter
tmux_wait_for_text "Das Passwort ist falsch."
tmux_send_keys Enter
tmux_expect_exit 1
tmux_assert_terminal_restored

tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "Geheim"
tmux_send_keys Enter Enter
tmux_wait_gone "Passwort-Eingabe"
tmux_expect_text "Datum ändern"
read -r day month year <<<"$(date +'%-d %-m %Y')"
month_file=$(printf '%s/%02d_%04d.TXT' "$journal" "$month" "$year")
tmux_send_text "Streng vertraulicher Eintrag"
tmux_wait_for_text "Streng vertraulicher Eintrag"
tmux_send_keys F2
deadline=$((SECONDS + 10))
until [ -s "$month_file" ]; do
  [ "$SECONDS" -lt "$deadline" ] || tmux_fail "F2 did not save"
  sleep 0.05
done
tmux_quit_velmo
if grep -rqa "Streng vertraulich" "$journal"; then tmux_fail "text in the clear on disk"; fi
printf 'Geheim\n' | "$journal/velmo" export --format=txt > "$journal.out" \
  || tmux_fail "export failed"
grep -q "Streng vertraulicher Eintrag" "$journal.out" || tmux_fail "export: $(cat "$journal.out")"
