#!/usr/bin/env bash
# On an 80x24 terminal the list windows ("Jahresliste", "Gesamtliste",
# "Suchergebnis") are as high as the desktop, so their bottom frame shows;
# growing the terminal to 25 rows gives them their full 23 rows again.
source "$(dirname "$0")/lib.bash"

tmux_start 80 24
dir=$(tmux_install_velmo) || exit 1

tmux_run "'$dir/velmo'"
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Ein Tag im Mai"
tmux_send_keys F2
tmux_poll 'ls "$dir"/VLM_*.IDX >/dev/null 2>&1' || tmux_fail "F2 stored nothing"

# The list window's bottom frame in screen row $1 (from 0), columns 0 to 27,
# with the status line below the desktop.
list_frame_in_row() {
  local screen line
  screen=$(cat)
  line=$(sed -n "$(($1 + 1))p" <<<"$screen")
  [ "${line:0:1}" = "╚" ] && [ "${line:27:1}" = "╝" ] &&
    sed -n "$(($1 + 2))p" <<<"$screen" | grep -q "Alt-X Ende"
}

# "Suchen" > "Jahresliste", the year chosen in "Jahre".
tmux_send_keys M-s
tmux_wait_for_text "Gesamtliste"
tmux_send_keys j
tmux_wait_for_text "Jahre"
tmux_send_keys Enter
tmux_wait_for_regex "═ Jahresliste ═"
tmux_wait_until "list_frame_in_row 22" 10 "the year list's bottom frame in row 22"
tmux_send_keys M-F3
tmux_wait_gone "═ Jahresliste ═"

# "Suchen" > "Gesamtliste".
tmux_send_keys M-s
tmux_wait_for_text "Gesamtliste"
tmux_send_keys g
tmux_wait_for_regex "═ Gesamtliste ═"
tmux_wait_until "list_frame_in_row 22" 10 "the total list's bottom frame in row 22"
tmux_send_keys M-F3
tmux_wait_gone "═ Gesamtliste ═"

# F7: the search result.
tmux_send_keys F7
tmux_wait_for_text "Finde Begriff"
tmux_send_keys Tab
tmux_send_text "MAI"
tmux_send_keys Enter Enter
tmux_wait_for_regex "═ Suchergebnis ═"
tmux_wait_until "list_frame_in_row 22" 10 "the search result's bottom frame in row 22"

# On 25 rows the open list has its full height again.
tmux_resize 80 25
tmux_wait_until "list_frame_in_row 23" 10 "the search result's bottom frame in row 23"

tmux_quit_velmo
