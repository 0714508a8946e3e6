#!/usr/bin/env bash
# A password change cut off by a power loss is finished by the next start:
# today's entry is saved without a password, then the folder is left as a
# change to "Tulpe" leaves it right after its progress record. The next
# start (no gate yet: VELMO.BIN still holds no password) finishes the change
# before the window opens, which shows the entry; the month file no longer
# holds it plain, VELMO.PWC is gone, and the start after that asks for
# "Tulpe" and shows the entry again.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1
cut=${VELMO_BUILD_DIR:?}/tests/password_change_cut
[ -x "$cut" ] || tmux_fail "missing $cut"
read -r day month year <<<"$(date +'%-d %-m %Y')"
month_file=$(printf '%s/%02d_%04d.TXT' "$journal" "$month" "$year")

tmux_run "'$journal/velmo'"
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Rosengarten im Regen"
tmux_wait_for_text "Rosengarten im Regen"
tmux_send_keys F2
tmux_poll 'grep -q "Rosengarten" "$month_file" 2>/dev/null' || tmux_fail "F2 did not save"
tmux_send_keys M-x
tmux_expect_exit 0

"$cut" "$journal/" "" "Tulpe" || tmux_fail "could not cut the change"
[ -f "$journal/VELMO.PWC" ] || tmux_fail "no VELMO.PWC"

tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Rosengarten im Regen"
tmux_expect_text "Letzte Bearbeitung"
tmux_send_keys M-x
tmux_expect_exit 0
[ -f "$journal/VELMO.PWC" ] && tmux_fail "VELMO.PWC is still there"
grep -q "Rosengarten" "$month_file" && tmux_fail "the entry is still plain"

tmux_type_line "clear"
tmux_run "'$journal/velmo'"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "tulpe"
tmux_send_keys Enter Enter
tmux_wait_for_text "Rosengarten im Regen"
tmux_quit_velmo
