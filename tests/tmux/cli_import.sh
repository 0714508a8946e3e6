#!/usr/bin/env bash
# The journal out and back in with the built program: a JSON export
# imported into a new folder exports byte for byte the same, and a
# second import changes nothing; a jrnl file and a folder of day files,
# refused while a character or a text does not fit, then --dry-run,
# --lossy and --replace; import refused while VELMO runs on the folder;
# the password typed in a terminal; --output refused wherever it could hit
# the journal or something that is no regular file, with the journal and
# the target untouched, and --output=- on standard output.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal_dir=$(tmux_install_velmo) || exit 1
velmo="$journal_dir/velmo"
seed="${VELMO_BUILD_DIR:?}/tests/cli_seed"
work="$TMUX_WORK_DIR"
state() { ls -l --time-style=full-iso "$1"; md5sum "$1"/* 2>/dev/null; }

journal="$work/tagebuch"
mkdir -p "$journal" && "$seed" "$journal" || tmux_fail "seeding failed"

# The round trip: export, import into a new folder, export again. The
# import makes the folder (owner only), but not the folders on its way.
printf 'Rose\n' | "$velmo" --journal="$journal" export --output="$work/eins.json" \
  || tmux_fail "export"
"$velmo" --journal="$work/fehlt/kopie" import "$work/eins.json" >/dev/null 2>"$work/err"; code=$?
[ "$code" = 2 ] || tmux_fail "import below a missing folder: exit $code"
grep -qF "velmo: Der Ordner $work/fehlt/kopie kann nicht angelegt werden: den Ordner $work/fehlt gibt es nicht." \
  "$work/err" || tmux_fail "import below a missing folder: $(cat "$work/err")"
[ -e "$work/fehlt" ] && tmux_fail "import made the folders on the way"
copy="$work/kopie"
"$velmo" --journal="$copy" import "$work/eins.json" >"$work/out" 2>"$work/err" \
  || tmux_fail "import: $(cat "$work/err")"
[ "$(stat -c %a "$copy")" = 700 ] || tmux_fail "the new journal folder: $(stat -c %a "$copy")"
[ "$(cat "$work/out")" = "3 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt." ] \
  || tmux_fail "import: $(cat "$work/out")"
"$velmo" --journal="$copy" export --output="$work/zwei.json" </dev/null || tmux_fail "export 2"
cmp "$work/eins.json" "$work/zwei.json" || tmux_fail "the round trip changed the export"
before=$(state "$copy")
"$velmo" --journal="$copy" import "$work/eins.json" >"$work/out" || tmux_fail "second import"
[ "$(cat "$work/out")" = "0 Tage importiert, 0 ersetzt, 3 übersprungen, 0 abgelehnt." ] \
  || tmux_fail "second import: $(cat "$work/out")"
[ "$before" = "$(state "$copy")" ] || tmux_fail "a second import changed the folder"

# A jrnl file with a character code page 850 lacks: refused, nothing written.
cat >"$work/jrnl.json" <<'JSON'
{"tags": {}, "entries": [
  {"date": "2020-05-02", "time": "20:00", "title": "Abends", "body": "Kosten: 5 € 😀"},
  {"date": "2020-05-02", "time": "08:00", "title": "Morgens", "body": "Kaffee.\n"},
  {"date": "1996-02-29", "time": "12:00", "title": "Schalttag", "body": "anders"}
]}
JSON
before=$(state "$copy")
"$velmo" --journal="$copy" import "$work/jrnl.json" >"$work/out" 2>"$work/err"; code=$?
[ "$code" = 1 ] || tmux_fail "a character that does not fit: exit $code"
grep -qF 'velmo: 2.5.2020: das Zeichen „😀“ (U+1F600) gibt es in Codepage 850 nicht' "$work/err" \
  || tmux_fail "refusal: $(cat "$work/err")"
[ -s "$work/out" ] && tmux_fail "a refused import printed $(cat "$work/out")"
[ "$before" = "$(state "$copy")" ] || tmux_fail "a refused import changed the folder"
# --dry-run says what --lossy would do and writes nothing.
"$velmo" --journal="$copy" import --lossy --dry-run "$work/jrnl.json" >"$work/out" 2>"$work/err" \
  || tmux_fail "dry run: $(cat "$work/err")"
[ "$(cat "$work/out")" = "Probelauf: 1 Tag würde importiert, 0 ersetzt, 0 übersprungen, 1 abgelehnt; nichts wurde geschrieben." ] \
  || tmux_fail "dry run: $(cat "$work/out")"
grep -q "29.2.1996 hat im Tagebuch schon Text" "$work/err" || tmux_fail "dry run: $(cat "$work/err")"
[ "$before" = "$(state "$copy")" ] || tmux_fail "a dry run changed the folder"
"$velmo" --journal="$copy" import --lossy "$work/jrnl.json" >"$work/out" 2>"$work/err" \
  || tmux_fail "lossy: $(cat "$work/err")"
grep -q "velmo: 2.5.2020 geändert: 1 Zeichen durch ? ersetzt" "$work/err" \
  || tmux_fail "lossy: $(cat "$work/err")"
"$velmo" --journal="$copy" import --lossy --replace "$work/jrnl.json" >"$work/out" 2>/dev/null \
  || tmux_fail "replace"
[ "$(cat "$work/out")" = "0 Tage importiert, 1 ersetzt, 1 übersprungen, 0 abgelehnt." ] \
  || tmux_fail "replace: $(cat "$work/out")"
"$velmo" --journal="$copy" export --from=1.5.2020 </dev/null >"$work/out"
grep -qF '"text": "08:00 Morgens\nKaffee.\n\n20:00 Abends\nKosten: 5 € ?"' "$work/out" \
  || tmux_fail "the jrnl day: $(cat "$work/out")"

# A folder of day files.
notes="$work/notizen"
mkdir -p "$notes"
printf '# Überschrift\n*wichtig*\n' >"$notes/2021-03-01.md"
printf 'Zweiter Tag\r\n' >"$notes/2021-03-02.txt"
"$velmo" --journal="$copy" import "$notes" >"$work/out" 2>"$work/err" \
  || tmux_fail "day files: $(cat "$work/err")"
[ "$(cat "$work/out")" = "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt." ] \
  || tmux_fail "day files: $(cat "$work/out")"
"$velmo" --journal="$copy" export --format=md --from=1.3.2021 </dev/null >"$work/out"
grep -qxF '\# Überschrift\' "$work/out" || tmux_fail "markdown: $(cat "$work/out")"
grep -qxF '\*wichtig\*' "$work/out" || tmux_fail "markdown: $(cat "$work/out")"

# While VELMO runs on the folder: exit 3, nothing written.
tmux_run "'$velmo' --journal='$copy'"
tmux_wait_for_text "Datum ändern"
before=$(state "$copy")
"$velmo" --journal="$copy" import --replace "$work/eins.json" >/dev/null 2>"$work/err"; code=$?
[ "$code" = 3 ] || tmux_fail "import while VELMO runs: exit $code"
grep -q "VELMO läuft in diesem Ordner" "$work/err" || tmux_fail "in use: $(cat "$work/err")"
[ "$before" = "$(state "$copy")" ] || tmux_fail "import changed a folder in use"
tmux_quit_velmo

# Into the enciphered journal, the password typed in the terminal.
tmux_type_line "clear"
tmux_run "'$velmo' --journal='$journal' import '$notes'"
tmux_wait_for_text "Passwort:"
tmux_send_text "Rose"
tmux_send_keys Enter
tmux_expect_exit 0
tmux_expect_text "2 Tage importiert, 0 ersetzt, 0 übersprungen, 0 abgelehnt."
tmux_capture | grep -q "Rose" && tmux_fail "the password was echoed"
printf 'Rose\n' | "$velmo" --journal="$journal" export --from=2.3.2021 | grep -qF '"text": "Zweiter Tag"' \
  || tmux_fail "the imported day is not in the journal"

# --output refused: the journal's own file, a path into it, a link, a fifo,
# a folder; each with exit 2, and the journal and the target untouched.
ln -s "$work/eins.json" "$work/link.json"
mkfifo "$work/fifo"
before=$(state "$journal")
# Beside the targets only the captured output changes.
around() { ls -l --time-style=full-iso "$work" | grep -vE ' (err|out)$'; }
around_before=$(around)
for target in "$journal/VLM_1996.IDX" "$work/kopie/../tagebuch/neu.json" "$work/link.json" \
    "$work/fifo" "$work/kopie"; do
  printf 'Rose\n' | "$velmo" --journal="$journal" export --output="$target" >/dev/null \
    2>"$work/err"; code=$?
  [ "$code" = 2 ] || tmux_fail "--output=$target: exit $code"
  grep -qF "velmo: Die Ausgabe nach $target wird verweigert:" "$work/err" \
    || tmux_fail "--output=$target: $(cat "$work/err")"
  [ "$before" = "$(state "$journal")" ] || tmux_fail "--output=$target changed the journal"
  [ "$around_before" = "$(around)" ] || tmux_fail "--output=$target changed $work"
done
[ -L "$work/link.json" ] || tmux_fail "the link was replaced"
printf 'Rose\n' | "$velmo" --journal="$journal" export --output=- | head -n 2 | tail -n 1 \
  | grep -qF '"format": "velmo",' || tmux_fail "--output=- is not standard output"

echo "cli_import passed"
