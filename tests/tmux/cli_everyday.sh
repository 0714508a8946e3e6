#!/usr/bin/env bash
# The command line as people use it: options with their value as the next
# word and ISO dates, help for one command, a typo'd command name, a folder
# without a journal and one that does not exist, an output that cannot be
# written, search with umlauts over enciphered entries with the hit
# highlighted in a terminal, on-this-day on a leap day, and the year in
# moods on an 80x24 terminal in 256 colours and with NO_COLOR.
source "$(dirname "$0")/lib.bash"

tmux_start 80 24
journal_dir=$(tmux_install_velmo) || exit 1
velmo="$journal_dir/velmo"
seed="${VELMO_BUILD_DIR:?}/tests/cli_seed"
work="$TMUX_WORK_DIR"
journal="$work/tagebuch"
mkdir -p "$journal" && "$seed" "$journal" everyday || tmux_fail "seeding failed"

# --from and --to with the value as the next word, in both date forms.
printf 'Rose\n' | "$velmo" --journal "$journal" export --from 1.1.2020 --to 2020-12-31 \
  >"$work/out" 2>"$work/err" || tmux_fail "export: $(cat "$work/err")"
[ "$(grep -c '"date": "2020-' "$work/out")" = 25 ] || tmux_fail "export 2020: $(cat "$work/out")"
grep -q '"date": "20\(19\|21\|24\)' "$work/out" && tmux_fail "export left its range"

# Help for one command: on standard output, exit 0.
"$velmo" stats --help >"$work/out" 2>"$work/err" || tmux_fail "stats --help: exit $?"
head -n 1 "$work/out" | grep -q '^Aufruf: velmo \[--journal ORDNER\] stats \[JAHR\]$' \
  || tmux_fail "stats --help: $(cat "$work/out")"
[ -s "$work/err" ] && tmux_fail "stats --help wrote to standard error"

# A command one letter off: one line with the guess, one pointing at --help.
"$velmo" --journal "$journal" exprot >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 64 ] || tmux_fail "exprot: exit $code"
[ "$(cat "$work/err")" = "velmo: Den Befehl exprot gibt es nicht. Meinten Sie export?
Mehr dazu: velmo --help" ] || tmux_fail "exprot: $(cat "$work/err")"

# check on an empty folder and on one that does not exist: exit 2, each
# with its own message.
mkdir -p "$work/leer"
"$velmo" --journal "$work/leer" check >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 2 ] || tmux_fail "check on an empty folder: exit $code"
[ "$(cat "$work/err")" = "velmo: Im Ordner $work/leer liegt kein Tagebuch." ] \
  || tmux_fail "check on an empty folder: $(cat "$work/err")"
[ -s "$work/out" ] && tmux_fail "check on an empty folder: $(cat "$work/out")"
"$velmo" --journal "$work/fehlt" check >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 2 ] || tmux_fail "check on a missing folder: exit $code"
[ "$(cat "$work/err")" = "velmo: Den Ordner $work/fehlt gibt es nicht." ] \
  || tmux_fail "check on a missing folder: $(cat "$work/err")"
[ -e "$work/fehlt" ] && tmux_fail "the missing folder was made"

# An output that cannot be written: exit 2 with the reason.
for command in check stats; do
  "$velmo" --journal "$journal" $command >/dev/full 2>"$work/err"; code=$?
  [ "$code" = 2 ] || tmux_fail "$command > /dev/full: exit $code"
  [ "$(cat "$work/err")" = "velmo: Standardausgabe: Kein Platz auf dem Gerät" ] \
    || tmux_fail "$command > /dev/full: $(cat "$work/err")"
done

# search: case and umlauts by the journal's rule, enciphered entries read
# with the password from standard input; ß finds only itself.
printf 'Rose\n' | "$velmo" --journal "$journal" search "über DEM" >"$work/out" \
  || tmux_fail "search: exit $?"
[ "$(cat "$work/out")" = "Do 28.02.2019  +1  Vor dem Schaltjahr, über dem Berg." ] \
  || tmux_fail "search über DEM: $(cat "$work/out")"
printf 'Rose\n' | "$velmo" --journal "$journal" search "GRÜßE AUS" >"$work/out" \
  || tmux_fail "search: exit $?"
[ "$(cat "$work/out")" = "Sa 29.02.2020  +4  Schalttag 2020: Grüße aus Köln. Zweite Zeile." ] \
  || tmux_fail "search GRÜßE: $(cat "$work/out")"
printf 'Rose\n' | "$velmo" --journal "$journal" search grüsse >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 1 ] || tmux_fail "search without a hit: exit $code (grep's 1 expected)"
[ -s "$work/out" ] && tmux_fail "grüsse found ß: $(cat "$work/out")"
grep -q "Der Suchbegriff konnte nicht gefunden werden." "$work/err" || tmux_fail "no 'not found'"
printf 'Rose\n' | "$velmo" --journal "$journal" search --json --from 2020-12-01 fluss \
  >"$work/out" || tmux_fail "search --json"
[ "$(grep -c '"date": "2020-12-' "$work/out")" = 2 ] || tmux_fail "search --json: $(cat "$work/out")"
head -c 1 "$work/out" | grep -q '{' || tmux_fail "search --json: $(cat "$work/out")"
# Without the password the enciphered days are named and left out: exit 5.
printf 'x\n' | "$velmo" --journal "$journal" search fluss >/dev/null 2>"$work/err"; code=$?
[ "$code" = 1 ] || tmux_fail "search with a wrong password: exit $code"

# In the terminal: the password typed without echo, the hit highlighted.
tmux_run "'$velmo' --journal '$journal' search köln"
tmux_wait_for_text "Passwort:"
tmux_send_text "Rose"
tmux_send_keys Enter
tmux_expect_exit 0
tmux_expect_text "Sa 29.02.2020  +4  Schalttag 2020: Grüße aus Köln. Zweite Zeile."
tmux_capture_colours | grep -q $'\e\\[7mKöln' || tmux_fail "the hit is not highlighted"
tmux_capture | grep -q "Rose" && tmux_fail "the password was echoed"
tmux_type_line "clear"
tmux_wait_gone "Köln"
tmux_run "printf 'Rose\\n' | NO_COLOR=1 '$velmo' --journal '$journal' search köln"
tmux_expect_exit 0
tmux_expect_text "Sa 29.02.2020  +4  Schalttag 2020: Grüße aus Köln. Zweite Zeile."
tmux_capture_colours | grep -q $'\e\\[7m' && tmux_fail "highlighted with NO_COLOR"

# on-this-day 29.2.: the leap years only, newest first.
printf 'Rose\n' | "$velmo" --journal "$journal" on-this-day 29.2. >"$work/out" \
  || tmux_fail "on-this-day: exit $?"
[ "$(grep -c '^[A-Z][a-z]*, ' "$work/out")" = 2 ] || tmux_fail "on-this-day: $(cat "$work/out")"
[ "$(head -n 1 "$work/out")" = "Donnerstag, 29. Februar 2024, Stimmung -3" ] \
  || tmux_fail "on-this-day: $(cat "$work/out")"
grep -q "^Samstag, 29. Februar 2020, Stimmung +4$" "$work/out" \
  || tmux_fail "on-this-day: $(cat "$work/out")"
grep -q "^Schalttag 2020: Grüße aus Köln.$" "$work/out" || tmux_fail "on-this-day: $(cat "$work/out")"

# The year in moods on 80x24: all of it on the screen, its title included;
# in 256 colours the heights stay, with NO_COLOR no colour at all.
tmux_type_line "clear"
tmux_wait_gone "EXIT"
tmux_run "'$velmo' --journal '$journal' stats 2020"
tmux_expect_exit 0
tmux_expect_text "Stimmungen 2020"
tmux_expect_text "Skala:"
tmux_expect_text "kein Eintrag"
tmux_capture | grep -q "^Jan   ▁" || tmux_fail "January does not start with its lowest mood"
tmux_capture | grep -q "^Dez   " || tmux_fail "December is not on the screen"
tmux_capture_colours | grep -q $'38;5;27m▁' || tmux_fail "no blue low cell"
tmux_capture_colours | grep -q $'38;5;202m▇' || tmux_fail "no orange high cell"
tmux_type_line "clear"
tmux_wait_gone "Stimmungen"
tmux_run "NO_COLOR=1 '$velmo' --journal '$journal' stats 2020"
tmux_expect_exit 0
tmux_expect_text "Stimmungen 2020"
tmux_expect_text "Skala: ▁ -10 bis -8"
tmux_capture_colours | grep -q $'38;5;' && tmux_fail "colours with NO_COLOR"

echo "cli_everyday passed"
