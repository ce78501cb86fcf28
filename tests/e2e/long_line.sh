#!/bin/bash
# A line typed far beyond where Tealwave's filter row cuts its text: the window
# must show what the scripted twin shows, with nothing of the caret left over
# the clipped text, the frame or the margin beyond it, before and after Enter.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin long_line

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

long=$(printf 'a%.0s' $(seq 400))
at_prompt=("click 489 300" "file data/quake.sig" "click 489 400" "click 729 160")
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
# The line typed but not entered: the twin's picture of the prompt with the
# text echoed, which is the line as it stands once Enter is pressed, before
# the answer to it is drawn.
expect_canvas tealwave "$pictures/answered.png" "${at_prompt[@]}" "type $long"

drive tealwave "${at_prompt[@]}"
xdotool type --delay 2 "$long"
nap 0.3
xdotool key Return
# The caret's own pixels are allowed once (the program waits for a line).
wait_window_shows "$pictures/answered.png" 64
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
kill "$PROG_PID"
wait "$PROG_PID" 2> /dev/null || true
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
