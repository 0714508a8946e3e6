#!/usr/bin/env bash
# Started in its journal folder, as run.sh does: typed typographic
# characters are stored in their plain forms and the euro sign as 0xD5 (and
# shown as € again); an emoji is refused with a note on the status line.
# Then a print into the year's index file is refused with a box that names
# it, and the index keeps every byte.
source "$(dirname "$0")/lib.bash"

tmux_start
dir=$(tmux_install_velmo) || exit 1

read -r day month year <<<"$(date +'%-d %-m %Y')"
tmux_run "cd '$dir' && ./velmo"
tmux_wait_for_text "Letzte Bearbeitung: --.--.----"

tmux_send_text "Preis 5 € „gut“ – fein…"
tmux_wait_for_text 'Preis 5 € "gut" - fein...'
tmux_send_text "😀"
tmux_wait_for_text "Zeichen U+1F600 ist im Zeichensatz nicht vorhanden"
tmux_send_keys F2
month_file=$(printf '%s/%02d_%04d.TXT' "$dir" "$month" "$year")
index_file="$dir/VLM_$year.IDX"
# The month file holds the text as typed (the store packs nothing unless
# the settings say so): the euro sign is the byte 0xD5.
stored_text=$(printf 'Preis 5 \xd5 "gut" - fein...')
tmux_poll '[ -f "$index_file" ] && LC_ALL=C grep -qaF "$stored_text" "$month_file"' ||
  tmux_fail "the month file holds: $(od -c "$month_file" 2>&1 | head)"

# Tagebuch, Drucken: today to today, into the year's index file.
index_before=$(od -An -tx1 "$index_file")
tmux_send_keys M-b
tmux_wait_for_text "Drucken"
tmux_send_keys d
tmux_wait_for_text "Druck-Einstellungen"
tmux_send_text "$day.$month.$year"
tmux_send_keys Enter
tmux_send_text "$day.$month.$year"
tmux_send_keys Enter Enter
tmux_send_text "VLM_$year.IDX"
tmux_send_keys Enter Enter
tmux_wait_for_text "Die Ausgabe nach VLM_$year.IDX wird verweigert:"
tmux_expect_text "die Datei gehört zum Tagebuch."
tmux_send_keys Enter
tmux_wait_gone "wird verweigert"
[ "$(od -An -tx1 "$index_file")" = "$index_before" ] || tmux_fail "the index changed"
tmux_expect_text 'Preis 5 € "gut" - fein...'

tmux_quit_velmo
echo "windows_typed_characters: passed"
