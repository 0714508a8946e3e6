#!/usr/bin/env bash
# A store kept into the year 2100, whose records' day fields count 2100 as a
# leap year: the total list and the search show 1 March and 31 December 2100
# under their own dates, and the search reads each entry from its own month.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1

# The year's index written as the program writes it: every record carries
# its day number (1 January 2100 is day 44561), two of them point at a plain
# text at the start of their month's file.
index="$journal/VLM_2100.IDX"
# A little-endian 16-bit number as printf escapes, into the variable $1
# (no subshell: one process for the whole file instead of a few per record).
le16() { printf -v "$1" '\\%03o\\%03o' $(($2 & 255)) $(($2 >> 8)); }
printf -v padding '\\0%.0s' {1..19}
records=""
for ((record = 0; record < 366; ++record)); do
  day=$((44561 + record))
  length=0
  case $record in
    59) length=11 ;;   # 01.03.2100
    364) length=15 ;;  # 31.12.2100
  esac
  le16 day_bytes "$day"
  le16 edit_bytes $((length ? day : 0))
  le16 length_bytes "$length"
  # enciphered, compressed, day, last edit, mood, offset (0), length, then
  # zeros to the record's 32 bytes
  records+="\\0\\0$day_bytes$edit_bytes\\0\\0\\0\\0\\0$length_bytes$padding"
done
printf "$records" > "$index"
printf 'Maerzbeginn' > "$journal/03_2100.TXT"
printf 'Silvesterabend.' > "$journal/12_2100.TXT"

tmux_run "'$journal/velmo'"
tmux_wait_for_text "Eintrag für"

# Suchen, Gesamtliste.
tmux_send_keys M-s
tmux_wait_for_text "Gesamtliste"
tmux_send_keys g
tmux_wait_for_text "01.03.2100 (Montag)"
tmux_expect_text "31.12.2100 (Freitag)"
tmux_capture | grep -qF "29.02.2100" && tmux_fail "the list shows a day that does not exist"

# F7 in the year 2100 (typed "1" picks it: the years are matched from their
# second character on).
tmux_send_keys F7
tmux_wait_for_text "Finde Begriff"
tmux_send_text "1"
tmux_send_keys Tab
tmux_send_text "silvester"
tmux_send_keys Enter Enter
tmux_wait_for_text "Suchergebnis"
tmux_expect_text "31.12.2100 (Freitag)"

tmux_quit_velmo
