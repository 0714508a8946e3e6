#!/usr/bin/env bash
# A cron job's export started while the box "Das Passwort wurde geändert."
# waits for Enter: the change is done, so the export must not wait for the
# box. It returns with the entry, read with the new password, while the box
# is still on the screen; then the program goes on as usual.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1

tmux_run "'$journal/velmo'"
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Export trotz offener Box"
tmux_wait_for_text "Export trotz offener Box"
tmux_send_keys F2
# "Tagebuch", "Passwort ändern", both fields, "Ok".
tmux_send_keys M-b
tmux_send_text "p"
tmux_wait_for_text "Passwort-Eingabe"
tmux_send_text "Rose"
tmux_send_keys Enter
tmux_send_text "Rose"
tmux_send_keys Enter Enter
tmux_wait_for_text "Das Passwort wurde geändert."

# Without a wait of its own: were the pass lock still held, the export
# would hang until the timeout ends it (exit 124).
started=$(date +%s%N)
printf 'Rose\n' | timeout 20 "$journal/velmo" export >"$TMUX_WORK_DIR/export.json" \
  2>"$TMUX_WORK_DIR/export.err"
code=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "export returned after ${elapsed_ms} ms with the box on the screen"
[ "$code" = 0 ] || tmux_fail "export ended with $code: $(cat "$TMUX_WORK_DIR/export.err")"
grep -q "Export trotz offener Box" "$TMUX_WORK_DIR/export.json" ||
  tmux_fail "the export lacks the entry: $(cat "$TMUX_WORK_DIR/export.json")"
tmux_expect_text "Das Passwort wurde geändert."

tmux_send_keys Enter
tmux_wait_gone "Das Passwort wurde geändert."
tmux_quit_velmo
