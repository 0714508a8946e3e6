#!/usr/bin/env bash
# A click on the mood bar is one step, however long a real mouse click
# lasts: press, 120 ms, release on the right arrow moves the mood from 0 to
# +1, a second to +2, a click left of the thumb back to +1; holding the
# button longer than the hold delay moves it on by itself. The saved record
# has the mood that the bar shows.
source "$(dirname "$0")/lib.bash"

tmux_start
dir=$(tmux_install_velmo) || exit 1
read -r day month year <<<"$(date +'%-d %-m %Y')"
iso=$(printf '%04d-%02d-%02d' "$year" "$month" "$day")

# The mood bar of today's window: screen row 4, the arrows at columns 51 and
# 73, the thumb of mood m at column 62 + m.
row=4
left_arrow=51
right_arrow=73
mouse() {  # press|release X
  local action=M
  [ "$1" = release ] && action=m
  tmux_send_text $'\e'"[<0;$(($2 + 1));$((row + 1))$action"
}
# A click as a hand makes it: the button stays down for SECONDS.
click_held() {  # X SECONDS
  mouse press "$1"
  sleep "$2"
  mouse release "$1"
}
thumb_mood() {
  local line x
  line=$(tmux_row "$row")
  for ((x = left_arrow + 1; x < right_arrow; x++)); do
    if [ "${line:$x:1}" = "■" ]; then
      echo $((x - 62))
      return
    fi
  done
  echo none
}
typed=""
# Everything sent before a typed letter has been handled once the letter
# shows: then the mood is read.
expect_mood_after() {  # LETTER MOOD DESCRIPTION
  typed+=$1
  tmux_send_text "$1"
  tmux_wait_for_text "$typed"
  local mood
  mood=$(thumb_mood)
  [ "$mood" = "$2" ] || tmux_fail "$3: the mood is $mood, expected $2"
}

tmux_run "'$dir/velmo'"
tmux_wait_for_text "Letzte Bearbeitung"
[ "$(thumb_mood)" = 0 ] || tmux_fail "the mood does not start at 0"

click_held "$right_arrow" 0.12
expect_mood_after a 1 "one click on the right arrow"
click_held "$right_arrow" 0.12
expect_mood_after b 2 "a second click"
click_held $((left_arrow + 2)) 0.12
expect_mood_after c 1 "a click left of the thumb"
click_held "$right_arrow" 0
expect_mood_after d 2 "a click without a hold"

# Held for a second: the first step at once, then repeats after the delay.
click_held "$right_arrow" 1
typed+=e
tmux_send_text e
tmux_wait_for_text "$typed"
held=$(thumb_mood)
[ "$held" != none ] && [ "$held" -ge 4 ] || tmux_fail "holding the arrow moved the mood to $held only"

tmux_send_keys F2
tmux_poll '[ -f "$dir/VLM_$year.IDX" ]' 10 || tmux_fail "F2 stored nothing"
tmux_quit_velmo

line=$("$dir/velmo" export | grep "\"date\": \"$iso\"")
echo "$line" | grep -q "\"mood\": $held," || tmux_fail "the saved record: $line (mood $held on the screen)"
echo "$line" | grep -q "\"text\": \"$typed\"" || tmux_fail "the saved text: $line"
echo "windows_mood_clicks: passed"
