#!/usr/bin/env bash
# A start on a full disk: the journal lives on a small tmpfs that is then
# filled to the last byte. A start with a VELMO.INI already in its written
# form does not touch it (inode and modification time stay until the end)
# and shows the saved entry. A start with a VELMO.INI whose form changes
# shows the failed write once, then the saved entry. The end writes the
# settings as always, which on the full disk fails with exit code 2.
#
# Mounting needs root; without it the scenario runs itself again as root of
# a user and mount namespace of its own (the tmux server then lives there
# too, and sees the same mount).
if [ "$(id -u)" != 0 ] && [ -z "${VELMO_IN_NAMESPACE:-}" ]; then
  VELMO_IN_NAMESPACE=1 exec unshare --user --map-root-user --mount bash "$0" "$@"
fi
source "$(dirname "$0")/lib.bash"

tmux_start 80 25
program=$(tmux_install_velmo) || exit 1
disk="$TMUX_WORK_DIR/disk"
mkdir -p "$disk"
mount -t tmpfs -o size=512k,mode=0700 velmo-full "$disk" || tmux_fail "cannot mount a tmpfs"
trap 'umount "$disk" 2>/dev/null; tmux_stop' EXIT
velmo="'$program/velmo' --journal='$disk/'"

identity() { stat -c '%i %Y.%y' "$disk/VELMO.INI"; }
fill_disk() {
  dd if=/dev/zero of="$disk/FILL" bs=4096 status=none 2>/dev/null
  dd if=/dev/zero of="$disk/FILL2" bs=1 status=none 2>/dev/null
  [ "$(df --output=avail "$disk" | tail -n 1 | tr -d ' ')" = 0 ] || tmux_fail "the disk is not full"
}
free_disk() { rm -f "$disk/FILL" "$disk/FILL2"; }

# Today's entry saved while there was room; the end writes VELMO.INI.
tmux_run "$velmo"
tmux_wait_for_text "Letzte Bearbeitung"
tmux_send_text "Vor dem vollen Datenträger gespeichert"
tmux_wait_for_text "Vor dem vollen Datenträger gespeichert"
tmux_send_keys F2
tmux_quit_velmo
[ -f "$disk/VELMO.INI" ] || tmux_fail "no VELMO.INI"

# 1. VELMO.INI as the program writes it: not written at the start.
fill_disk
before=$(identity)
tmux_type_line "clear"
tmux_run "$velmo"
tmux_wait_for_text "Vor dem vollen Datenträger gespeichert"
tmux_expect_text "Letzte Bearbeitung"
if tmux_capture | grep -qF "Error"; then tmux_fail "an error box at the start"; fi
[ "$(identity)" = "$before" ] || tmux_fail "VELMO.INI was written at the start"
tmux_send_keys M-x
tmux_expect_exit 2
tmux_wait_for_text "VELMO.INI.NEW: No space left on device"
[ "$(identity)" = "$before" ] || tmux_fail "a failed end changed VELMO.INI"

# 2. VELMO.INI whose form changes (no line end at its end): the failed
# rewrite is shown once, and the journal opens.
free_disk
printf '[VELMO]\r\nAutoSave=NO' >"$disk/VELMO.INI"
fill_disk
tmux_type_line "clear"
tmux_run "$velmo"
tmux_wait_for_text "Die Einstellungsdatei konnte nicht geschrieben werden."
tmux_expect_text "VELMO.INI.NEW: No space left on device"
tmux_send_keys Enter
tmux_wait_gone "Die Einstellungsdatei konnte nicht geschrieben werden."
tmux_wait_for_text "Vor dem vollen Datenträger gespeichert"
tmux_send_keys M-x
tmux_expect_exit 2
[ "$(cat "$disk/VELMO.INI")" = $'[VELMO]\r\nAutoSave=NO' ] || tmux_fail "VELMO.INI changed"

# With room again the start rewrites it once, and the end as always.
free_disk
tmux_type_line "clear"
tmux_run "$velmo"
tmux_wait_for_text "Vor dem vollen Datenträger gespeichert"
tmux_quit_velmo
[ "$(cat "$disk/VELMO.INI")" = $'[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\nDruckzeilen=66\r' ] ||
  tmux_fail "VELMO.INI after a start with room: $(od -c "$disk/VELMO.INI")"
