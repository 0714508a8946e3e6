#!/usr/bin/env bash
# Today's entry window in a real terminal: type lines with umlauts, raise
# the mood with the keypad plus, save with F2, step to the next day through
# the menu, type there, move the mood with Alt-+ and Alt-- (the keys for a
# keyboard without a keypad) and quit with Alt-X, answering the question
# with Yes.
# Then the year index and the month text file are checked byte for byte:
# the text in CP850 with CR LF, the mood and the last-edit day.
source "$(dirname "$0")/lib.bash"

tmux_start
dir=$(tmux_install_velmo) || exit 1

# Today as the program reads it at start-up, and the day after.
read -r day month year weekday <<<"$(date +'%-d %-m %Y %u')"
read -r next_day next_month next_year <<<"$(date -d "$year-$month-$day + 1 day" +'%-d %-m %Y')"
weekdays=(_ Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag)
title="${weekdays[$weekday]}, $day.$month.$year"
header() { printf 'Eintrag für       : %02d.%02d.%04d' "$1" "$2" "$3"; }

tmux_run "'$dir/velmo'"
tmux_wait_for_text "$title"
tmux_wait_for_text "$(header "$day" "$month" "$year")"
tmux_expect_text "Letzte Bearbeitung: --.--.----"

tmux_send_text "Grüße aus Köln"
tmux_send_keys Enter
tmux_send_text "Äpfel, Öl & Maß"
tmux_wait_for_text "Äpfel, Öl & Maß"
tmux_send_keys KP+ KP+
# The mood thumb moved two places right of the 0: screen row 4 (the window's
# row 2), column 4 + 58 + 2.
mood_thumb_at() {
  local line
  line=$(sed -n 5p)
  [ "${line:$((62 + $1)):1}" = "■" ]
}
tmux_wait_until "mood_thumb_at 2" 5 "the mood thumb at +2"
tmux_expect_text "Grüße aus Köln"

tmux_send_keys F2
tmux_poll '[ -f "$dir/VLM_$year.IDX" ]' || tmux_fail "F2 stored nothing"

# "Datum ändern" > "Nächster Tag".
tmux_send_keys M-d
tmux_wait_for_text "chster Tag"
tmux_send_keys n
tmux_wait_for_text "$(header "$next_day" "$next_month" "$next_year")"
tmux_send_text "Morgen"
tmux_wait_for_text "Morgen"
tmux_send_keys M-+ M-+ M-+
tmux_wait_until "mood_thumb_at 3" 5 "Alt-+ moving the mood thumb to +3"
tmux_send_keys M--
tmux_wait_until "mood_thumb_at 2" 5 "Alt-- moving the mood thumb back to +2"
tmux_expect_text "Morgen"

tmux_send_keys M-x
tmux_wait_for_text "Die Änderungen dieses"
tmux_send_keys M-y
tmux_expect_exit 0
tmux_assert_terminal_restored

# --- the files ---------------------------------------------------------------
cumulative=(0 0 31 59 90 120 151 181 212 243 273 304 334)
is_leap() { (( ($1 % 4 == 0 && $1 % 100 != 0) || $1 % 400 == 0 )); }
day_number() {  # d m y: days since 31.12.1977, every fourth year a leap year
  local d=$1 m=$2 y=$3 n i
  n=$(( (y - 1978) * 365 + d ))
  for ((i = 1980; i <= y; i += 4)); do n=$((n + 1)); done
  if (( y % 4 == 0 && m < 3 )); then n=$((n - 1)); fi
  echo $((n + cumulative[m]))
}
day_index() {  # d m y: the record number in the year index
  local index=$(( $1 + cumulative[$2] - 1 ))
  if is_leap "$3" && (( $2 > 2 )); then index=$((index + 1)); fi
  echo "$index"
}
# u8/u16/u32/i8 FILE OFFSET: little-endian fields.
u8() { od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' '; }
i8() { od -An -td1 -j "$2" -N 1 "$1" | tr -d ' '; }
u16() { od -An -tu2 --endian=little -j "$2" -N 2 "$1" | tr -d ' '; }
u32() { od -An -tu4 --endian=little -j "$2" -N 4 "$1" | tr -d ' '; }
expect_equal() {  # what actual expected
  [ "$2" = "$3" ] || { echo "FAILED: $1 is '$2', expected '$3'" >&2; exit 1; }
}

today_number=$(day_number "$day" "$month" "$year")
check_record() {  # d m y text-bytes mood
  local d=$1 m=$2 y=$3 text=$4 mood=$5
  local index_file
  index_file="$dir/VLM_$y.IDX"
  local text_file
  text_file=$(printf '%s/%02d_%04d.TXT' "$dir" "$m" "$y")
  local at=$(( $(day_index "$d" "$m" "$y") * 32 ))
  expect_equal "size of $(basename "$index_file")" "$(stat -c %s "$index_file")" 11712
  expect_equal "enciphered flag of $d.$m.$y" "$(u8 "$index_file" "$at")" 0
  expect_equal "compressed flag of $d.$m.$y" "$(u8 "$index_file" $((at + 1)))" 0
  expect_equal "day field of $d.$m.$y" "$(u16 "$index_file" $((at + 2)))" "$(day_number "$d" "$m" "$y")"
  expect_equal "last edit of $d.$m.$y" "$(u16 "$index_file" $((at + 4)))" "$today_number"
  expect_equal "mood of $d.$m.$y" "$(i8 "$index_file" $((at + 6)))" "$mood"
  local offset length
  offset=$(u32 "$index_file" $((at + 7)))
  length=$(u16 "$index_file" $((at + 11)))
  expect_equal "length of $d.$m.$y" "$length" "${#text}"
  printf '%s' "$text" >"$TMUX_WORK_DIR/expected"
  dd if="$text_file" of="$TMUX_WORK_DIR/stored" bs=1 skip="$offset" count="$length" status=none
  cmp "$TMUX_WORK_DIR/expected" "$TMUX_WORK_DIR/stored" ||
    { echo "FAILED: the text of $d.$m.$y differs from what was typed" >&2; exit 1; }
}

# CP850: ü 0x81, ß 0xE1, ö 0x94, Ä 0x8E, Ö 0x99.
LC_ALL=C
today_text=$'Gr\x81\xE1e aus K\x94ln\r\n\x8Epfel, \x99l & Ma\xE1'
check_record "$day" "$month" "$year" "$today_text" 2
check_record "$next_day" "$next_month" "$next_year" "Morgen" 2
echo "windows_entry: passed"
