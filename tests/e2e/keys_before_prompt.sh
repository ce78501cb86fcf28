#!/bin/bash
# Keys typed in Tealwave's window while no line is asked for (at the panels)
# are no input: a later click on the input spectrum panel asks for the filter
# type and waits for it, and the line typed then is the one that counts.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin keys_before_prompt

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

at_panels=("click 489 300" "file data/quake.sig" "click 489 400")
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
expect_canvas tealwave "$pictures/asked.png" "${at_panels[@]}" "click 729 160"
expect_canvas tealwave "$pictures/filtered.png" "${at_panels[@]}" "click 729 160" "type lp1" "type 20"
caret=64 # pixels of the caret, which the pictures lack

drive tealwave "${at_panels[@]}"
type_line dif # at the panels: nobody asks
nap 0.3
click 729 160 # the input spectrum: the filter type is asked for
wait_window_shows "$pictures/asked.png" "$caret"
nap 0.5
wait_window_shows "$pictures/asked.png" "$caret" # still asking
type_line lp1
type_line 20
wait_window_shows "$pictures/filtered.png"
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
click 729 600 # panel 6: the end
wait_exit 10
((PROG_STATUS == 0)) || fail "tealwave ended with status $PROG_STATUS"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
