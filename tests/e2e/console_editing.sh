#!/bin/bash
# Editing a typed line in Tealwave's real window: keys that move the caret,
# delete in the middle of the line and recall earlier lines with Up must give
# the lines the scripted twin types plainly, and the window must show what it
# shows for them.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin console_editing

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

at_panels=("click 489 300" "file data/quake.sig" "click 489 400")
filter=("click 729 160" "type lp1" "type 20") # the input spectrum: a recursive filter
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
expect_canvas tealwave "$pictures/once.png" "${at_panels[@]}" "${filter[@]}"
expect_canvas tealwave "$pictures/twice.png" "${at_panels[@]}" "${filter[@]}" "${filter[@]}"

drive tealwave "${at_panels[@]}" "click 729 160"
# "lq1": back over the "1", delete the "q", type "p", then End.
xdotool type --delay 15 lq1
xdotool key --delay 15 Left BackSpace p End Return
nap 0.3
# "2x0": Home, Right past the "2", Delete the "x".
xdotool type --delay 15 2x0
xdotool key --delay 15 Home Right Delete Return
wait_window_shows "$pictures/once.png"

click 729 160
nap 0.3
# The filter type: Up twice (the newest line was "20"); the period: Up twice.
xdotool key --delay 15 Up Up Return
nap 0.3
xdotool key --delay 15 Up Up Return
wait_window_shows "$pictures/twice.png"
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
click 729 600 # panel 6: the end
wait_exit 10
((PROG_STATUS == 0)) || fail "tealwave ended with status $PROG_STATUS"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
