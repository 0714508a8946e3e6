#!/usr/bin/env bash
# The command line of the built program: --help, --version and a wrong
# option; export with the password on standard input and, in a terminal,
# typed without echo; stats in 256 colours on a terminal that has them;
# --journal=DIR starting the interactive program with every journal file in
# DIR and none in the program's folder (the help still found there), the
# commands reading while it runs; and a password change cut short, refused
# by export and stats until one start of VELMO has finished it.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal_dir=$(tmux_install_velmo) || exit 1
velmo="$journal_dir/velmo"
seed="${VELMO_BUILD_DIR:?}/tests/cli_seed"
work="$TMUX_WORK_DIR"

# --help and -h: the usage on standard output, exit 0.
for option in --help -h; do
  "$velmo" "$option" >"$work/out" 2>"$work/err"; code=$?
  [ "$code" = 0 ] || tmux_fail "$option: exit $code"
  head -n 1 "$work/out" | grep -q '^Aufruf: velmo' || tmux_fail "$option: $(cat "$work/out")"
  [ -s "$work/err" ] && tmux_fail "$option wrote to standard error"
done
# --version: the project's version, the one the About box shows.
[ "$("$velmo" --version)" = "velmo 2.1" ] || tmux_fail "--version: $("$velmo" --version)"
# A wrong option: one line naming it and one pointing at --help on
# standard error, exit 64, no file made.
"$velmo" --bogus >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 64 ] || tmux_fail "--bogus: exit $code"
[ -s "$work/out" ] && tmux_fail "--bogus wrote to standard output"
[ "$(cat "$work/err")" = "velmo: Die Option --bogus gibt es nicht.
Mehr dazu: velmo --help" ] || tmux_fail "--bogus: $(cat "$work/err")"
"$velmo" --journal="$work/nowhere" check 2>"$work/err"; code=$?
[ "$code" = 2 ] || tmux_fail "a missing --journal folder: exit $code"
[ "$(ls "$journal_dir" | tr '\n' ' ')" = "VELMO.DOC VELMO2.HLP velmo " ] \
  || tmux_fail "the program's folder holds $(ls "$journal_dir")"

# A seeded journal with the password "Rose".
journal="$work/tagebuch"
mkdir -p "$journal" && "$seed" "$journal" || tmux_fail "seeding failed"
before=$(ls -l --time-style=full-iso "$journal"; md5sum "$journal"/*)

# The password as the first line of standard input, case ignored as at the gate.
printf 'rOSE\n' | "$velmo" --journal="$journal" export >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 0 ] || tmux_fail "export: exit $code: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = "{" ] || tmux_fail "export: $(cat "$work/out")"
first='"date": "1996-02-28", "weekday": "Mittwoch", "mood": -10, "last_edit": "1996-03-12", '
first+='"text": "Geheimer Eintrag mit Grüßen.\nZweite Zeile."'
grep -qF "$first" "$work/out" || tmux_fail "export: $(cat "$work/out")"
[ "$(grep -c '"date"' "$work/out")" = 3 ] || tmux_fail "export: not three days"
[ "$(tail -c 2 "$work/out" | od -An -c | tr -d ' ')" = '}\n' ] \
  || tmux_fail "export does not end in } and a line feed"
# A wrong password: exit 1, nothing written.
printf 'Tulpe\n' | "$velmo" --journal="$journal" export --output="$work/x.json" 2>"$work/err"
code=$?
[ "$code" = 1 ] || tmux_fail "wrong password: exit $code"
[ "$(cat "$work/err")" = "Das Passwort ist falsch." ] \
  || tmux_fail "wrong password: $(cat "$work/err")"
[ -e "$work/x.json" ] && tmux_fail "wrong password: the output file was written"
# --output: mode 0600.
printf 'Rose\n' | "$velmo" --journal="$journal" export --format=md --output="$work/t.md" \
  || tmux_fail "md"
[ "$(stat -c %a "$work/t.md")" = 600 ] || tmux_fail "the export file is not private"
grep -q '^## Freitag, 1. März 1996$' "$work/t.md" || tmux_fail "md: $(cat "$work/t.md")"
# check and stats need no password.
"$velmo" --journal="$journal" check </dev/null >"$work/out" || tmux_fail "check: $(cat "$work/out")"
grep -q "Keine Probleme gefunden." "$work/out" || tmux_fail "check: $(cat "$work/out")"
"$velmo" --journal="$journal" stats </dev/null >"$work/out" || tmux_fail "stats"
grep -q "^1996       3       0,0              3$" "$work/out" || tmux_fail "stats: $(cat "$work/out")"
"$velmo" --journal="$journal" stats 1996 >"$work/out" || tmux_fail "stats 1996"
grep -q "^Feb   ···························▁▄         2      -5,0$" "$work/out" \
  || tmux_fail "stats 1996: $(cat "$work/out")"
[ "$before" = "$(ls -l --time-style=full-iso "$journal"; md5sum "$journal"/*)" ] \
  || tmux_fail "a command changed the journal folder"

# In a terminal: the prompt, no echo of the password, then the export.
tmux_run "'$velmo' --journal='$journal' export --format=txt --to=28.2.1996"
tmux_wait_for_text "Passwort:"
tmux_send_text "Rose"
tmux_send_keys Enter
tmux_expect_exit 0
tmux_expect_text "Tagebuch-Eintrag für den 28. 2.1996 (Stand: 12. 3.1996), Stimmung: -10"
tmux_expect_text "Geheimer Eintrag mit Grüßen."
tmux_capture | grep -q "Rose" && tmux_fail "the password was echoed"
tmux_assert_terminal_restored

# Ended by a signal at the prompt: the echo comes back. The program runs
# under sh, which (unlike an interactive bash) does not put the terminal
# back itself, and records the terminal's settings after it.
tmux_type_line "clear"
tmux_run "sh -c \"'$velmo' --journal='$journal' export; stty -g > '$work/stty.after'\""
tmux_wait_for_text "Passwort:"
shell_pid=$(tmux_program_pid)
prompting=$(ps -o pid= --ppid "$shell_pid" | head -n 1 | tr -d ' ')
[ -n "$prompting" ] || tmux_fail "no program at the prompt"
kill -s TERM "$prompting"
tmux_expect_exit 0
cmp -s "$work/stty.after" "$work/stty.before" || tmux_fail "the echo stayed off after SIGTERM"

# stats on a 256-colour terminal: the days as coloured cells.
tmux_type_line "clear"
tmux_run "'$velmo' --journal='$journal' stats 1996"
tmux_expect_exit 0
tmux_capture_colours | grep -q $'38;5;27m▁' || tmux_fail "no low blue cell for -10"
tmux_capture_colours | grep -q $'38;5;202m▇' || tmux_fail "no high orange cell for +10"

# --journal for the interactive program: every journal file in the folder.
other="$work/anderswo"
mkdir -p "$other"
tmux_type_line "clear"
tmux_run "'$velmo' --journal='$other'"
tmux_wait_for_text "Datum ändern"
tmux_send_text "Ein Tag woanders"
tmux_wait_for_text "Ein Tag woanders"
tmux_send_keys F2
year=$(date +%Y)
# The commands work while the program runs on the same folder: the saved
# day shows in the export as soon as F2 has written it.
tmux_poll '"$velmo" --journal="$other" export </dev/null 2>/dev/null |
           grep -q "\"text\": \"Ein Tag woanders\""' ||
  tmux_fail "F2 wrote no day that export finds in $other"
"$velmo" --journal="$other" check </dev/null >"$work/out" \
  || tmux_fail "check while the program runs: $(cat "$work/out")"
grep -q "^Tage mit Text: 1 in 1 Jahr$" "$work/out" || tmux_fail "check: $(cat "$work/out")"
# The help file is still found in the program's folder.
tmux_help_opens_and_closes
tmux_quit_velmo
for file in VELMO.INI VELMO.BIN VELMO.LCK "VLM_$year.IDX" "$(date +%m)_$year.TXT"; do
  [ -f "$other/$file" ] || tmux_fail "$file is not in the journal folder: $(ls "$other")"
done
[ "$(ls "$journal_dir" | tr '\n' ' ')" = "VELMO.DOC VELMO2.HLP velmo " ] \
  || tmux_fail "the program's folder holds $(ls "$journal_dir")"
printf 'x\n' | "$velmo" --journal="$other" export | grep -q '"text": "Ein Tag woanders"' \
  || tmux_fail "the day typed is not in the export"
# A password change cut short: export and stats refuse until VELMO has been
# started once, check names it; after one start the new password opens it.
cut="${VELMO_BUILD_DIR:?}/tests/password_change_cut"
"$cut" "$journal/" Rose Tulpe || tmux_fail "cutting a password change failed"
printf 'Rose\n' | "$velmo" --journal="$journal" export >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 2 ] || tmux_fail "export of an unfinished change: exit $code"
[ -s "$work/out" ] && tmux_fail "export of an unfinished change wrote $(cat "$work/out")"
grep -q "VELMO muss einmal gestartet werden" "$work/err" || tmux_fail "export: $(cat "$work/err")"
"$velmo" --journal="$journal" stats >/dev/null 2>&1; code=$?
[ "$code" = 2 ] || tmux_fail "stats of an unfinished change: exit $code"
"$velmo" --journal="$journal" check >"$work/out"; code=$?
[ "$code" = 1 ] || tmux_fail "check of an unfinished change: exit $code"
grep -q "^VELMO.PWC: ein Durchgang" "$work/out" || tmux_fail "check: $(cat "$work/out")"
tmux_type_line "clear"
tmux_run "'$velmo' --journal='$journal'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "Rose"
tmux_send_keys Enter Enter
tmux_wait_for_text "Datum ändern"
tmux_wait_gone "Passwort-Eingabe"
tmux_send_keys M-x
tmux_expect_exit 0 20
[ -e "$journal/VELMO.PWC" ] && tmux_fail "the start did not finish the password change"
printf 'Tulpe\n' | "$velmo" --journal="$journal" export >"$work/out" 2>"$work/err" \
  || tmux_fail "export after the change: $(cat "$work/err")"
grep -qF '"text": "Frühling!"' "$work/out" || tmux_fail "export after the change: $(cat "$work/out")"

echo "cli_commands passed"
