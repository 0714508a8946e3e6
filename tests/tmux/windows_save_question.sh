#!/usr/bin/env bash
# The question about unsaved changes in a real terminal, on a step to the
# next day: Esc keeps the typed text (it is saved), n throws it away, the
# plain y answers the focused Yes; with "Automatisch speichern" no question
# comes and the text is saved. The saved days are read back with export.
source "$(dirname "$0")/lib.bash"

tmux_start
dir=$(tmux_install_velmo) || exit 1
question="Die Änderungen dieses"
day_after() { date -d "$1 + 1 day" +%F; }
header() { date -d "$1" +'Eintrag für       : %d.%m.%Y'; }
d1=$(date +%F)
d2=$(day_after "$d1")
d3=$(day_after "$d2")
d4=$(day_after "$d3")

# "Datum ändern" > "Nächster Tag", the question answered by KEY.
step_answering() {  # KEY NEXT-DAY
  tmux_send_keys M-d
  tmux_wait_for_text "chster Tag"
  tmux_send_keys n
  tmux_wait_for_text "$question"
  tmux_send_keys "$1"
  tmux_wait_for_text "$(header "$2")"
  tmux_wait_gone "$question"
}
exported_text() {  # ISO-DATE: the day's text, or nothing when it has none
  "$dir/velmo" export | grep "\"date\": \"$1\"" | sed -e 's/.*"text": "//' -e 's/"}.*$//'
}

tmux_run "'$dir/velmo'"
tmux_wait_for_text "$(header "$d1")"
tmux_send_text "Esc bewahrt"
tmux_wait_for_text "Esc bewahrt"
step_answering Escape "$d2"
tmux_send_text "Nein verwirft"
tmux_wait_for_text "Nein verwirft"
step_answering n "$d3"
tmux_send_text "Ja per Taste"
tmux_wait_for_text "Ja per Taste"
step_answering y "$d4"
tmux_quit_velmo

[ "$(exported_text "$d1")" = "Esc bewahrt" ] || tmux_fail "Esc: '$(exported_text "$d1")' saved"
[ -z "$("$dir/velmo" export | grep "\"date\": \"$d2\"")" ] || tmux_fail "No saved the text"
[ "$(exported_text "$d3")" = "Ja per Taste" ] || tmux_fail "y: '$(exported_text "$d3")' saved"

# Automatic saving: no question, the text is saved on the step.
sed -i 's/AutoSave=NO/AutoSave=YES/' "$dir/VELMO.INI"
grep -q "AutoSave=YES" "$dir/VELMO.INI" || tmux_fail "the settings file has no AutoSave line"
tmux_run "'$dir/velmo'"
tmux_wait_for_text "$(header "$d1")"
tmux_send_text "Auto "
tmux_wait_for_text "Auto Esc bewahrt"
tmux_send_keys M-d
tmux_wait_for_text "chster Tag"
tmux_send_keys n
tmux_wait_for_text "$(header "$d2")"
tmux_capture | grep -qF "$question" && tmux_fail "the question came with automatic saving"
tmux_quit_velmo
[ "$(exported_text "$d1")" = "Auto Esc bewahrt" ] || tmux_fail "auto-save: '$(exported_text "$d1")' saved"
echo "windows_save_question: passed"
