#!/bin/bash
# A file chosen with a double-click in Tealwave's file dialog: the dialog
# closes on the second press, and the release of that press arrives at the
# main window. It must not count as the click that "continue? (click)" under
# the file's text lines waits for: the view stays until the user clicks again,
# and that click is the one that goes on to the panels.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin dialog_double_click

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

# quake.sig in the dialog's list, which holds the *.sig files by name (dialog
# pixels: the first row at 70, one row every 18; the dialog's size and font
# are Qt's own, the same on every run).
row=$(find "$E2E_WORK/start/data" -maxdepth 1 -name '*.sig' -printf '%f\n' | LC_ALL=C sort -f |
  grep -nx quake.sig | cut -d: -f1)
[[ -n $row ]] || fail "no data/quake.sig in the examples"
row_x=155
row_y=$((70 + 18 * (row - 1)))

pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
expect_canvas tealwave "$pictures/continue.png" "click 489 300" "file data/quake.sig"
expect_canvas tealwave "$pictures/panels.png" "click 489 300" "file data/quake.sig" "click 489 400"

drive tealwave "click 489 300" # the dialog is open
xdotool mousemove $((DIALOG_X + row_x)) $((DIALOG_Y + row_y)) click 1
nap 0.1
# The second press of the double-click, still held when the dialog closes.
xdotool mousedown 1
wait_window_gone "$DIALOG_WIN"
wait_window_shows "$pictures/continue.png"
xdotool mouseup 1
nap 1
window_crop "$E2E_WORK/after-release.png"
differing=$(pixels_differing "$pictures/continue.png" "$E2E_WORK/after-release.png")
if [[ $differing != 0 ]]; then
  cp "$E2E_WORK/after-release.png" "$E2E_ARTIFACTS/$E2E_NAME-after-release.png"
  fail "the release of the dialog's double-click went on from \"continue? (click)\"" \
    "($differing pixels differ from it)"
fi
log "the release of the double-click left \"continue? (click)\" as it was"

# The user's own click goes on.
click 489 400
wait_window_shows "$pictures/panels.png"
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
click 729 600 # panel 6: the end
wait_exit 10
((PROG_STATUS == 0)) || fail "tealwave ended with status $PROG_STATUS"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
