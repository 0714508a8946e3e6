#!/usr/bin/env bash
# The real program finds a typed term with F7, shows the day in the
# "Suchergebnis" list, opens it from there with Enter, and prints the day to
# the printer: a stand-in spooler "lp" on PATH receives the bytes.
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
journal=$(tmux_install_velmo) || exit 1
spooler="$TMUX_WORK_DIR/spooler"
mkdir "$spooler"
printf '#!/bin/sh\n/bin/cat > "%s/spooled"\n' "$spooler" > "$spooler/lp"
chmod 700 "$spooler/lp"

today=$(date +%d.%m.%Y)
tmux_run "PATH='$spooler':\$PATH '$journal/velmo'"
tmux_wait_for_text "Eintrag für"
tmux_send_text "Heute blühte der Flieder im Mai"

# The search saves the open window first, so the typed text is found.
tmux_send_keys F7
tmux_wait_for_text "Finde Begriff"
tmux_send_keys Tab
tmux_send_text "MAI"
tmux_send_keys Enter Enter
tmux_wait_for_text "Suchergebnis"
tmux_expect_text "$today ("
# Enter on the line brings the day's window forward; the list stays.
tmux_send_keys Enter
tmux_wait_until "sed -n 3p | grep -qF '╔═[■]═══'" 10 "the entry window in front"
tmux_expect_text "Suchergebnis"

# Tagebuch, Drucken: today to today, no margin, to the printer.
tmux_send_keys M-b
tmux_wait_for_text "Drucken"
tmux_send_keys d
tmux_wait_for_text "Druck-Einstellungen"
tmux_send_text "$today"
tmux_send_keys Enter
tmux_send_text "$today"
tmux_send_keys Enter Enter Enter Enter
tmux_wait_gone "Druck-Einstellungen"
tmux_poll 'grep -q "Flieder" "$spooler/spooled" 2>/dev/null' ||
  tmux_fail "the spooler got: $(od -c "$spooler/spooled" 2>&1 | head)"
head -c 72 "$spooler/spooled" | grep -q "^=\{70\}"$'\r' || tmux_fail "no separator line first"

tmux_quit_velmo
