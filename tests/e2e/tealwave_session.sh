#!/bin/bash
# Tealwave in a real window with a real mouse and keyboard: the start screen,
# the file dialog (quake.sig), the recursive low-pass "lp1" of corner period 20
# chosen on the input spectrum panel, the zoom view, the output stored with the
# right button, the end on panel 6. After each step the window must show what
# `session` draws for the same steps, and at the end quake.OUT must equal the
# file `session` stores.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin tealwave_session

start_dir=$E2E_WORK/start
make_working_dir "$start_dir"
run_dir=$E2E_WORK/run
make_working_dir "$run_dir"

# Canvas pixels of the clicks (the layout of a 768 pixel high screen).
continue_at=(489 400)
input_spectrum=(729 160)
output_time=(249 600)
output_spectrum=(729 600)

steps=(
  "click 489 300"
  "file data/quake.sig"
  "click ${continue_at[*]}"
  "click ${input_spectrum[*]}"
  "type lp1"
  "type 20"
  "click ${output_time[*]}"
  "click ${output_time[*]} right"
  "click ${output_spectrum[*]}"
)

# The scripted twin of the whole run, and its pictures after each step.
twin_dir=$E2E_WORK/twin
make_working_dir "$twin_dir"
printf '%s\n' "${steps[@]}" > "$E2E_WORK/twin.script"
session_run tealwave "$twin_dir" "$E2E_WORK/twin.script"
grep -qx 'write_file "quake.OUT"' "$E2E_WORK/twin.script.transcript" ||
  fail "the scripted run did not store quake.OUT"
tail -1 "$E2E_WORK/twin.script.transcript" | grep -qx end_program ||
  fail "the scripted run did not end on panel 6"
read -r canvas_w canvas_h <<< "$(session_window_size "$E2E_WORK/twin.script.transcript")"

pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
for n in 0 2 3 4 5 6 7 8; do
  expect_canvas tealwave "$start_dir" "$pictures/after-$n.png" "${steps[@]:0:n}"
done

start_program tealwave "$run_dir"
wait_main_window "$canvas_w" "$canvas_h"

wait_window_shows "$pictures/after-0.png" # the start screen
click 489 300

wait_dialog
xdotool windowfocus --sync "$DIALOG_WIN"
type_line quake.sig
wait_window_gone "$DIALOG_WIN"

wait_window_shows "$pictures/after-2.png" # the file's text lines, "continue? (click)"
click "${continue_at[@]}"

wait_window_shows "$pictures/after-3.png" # the six panels
click "${input_spectrum[@]}"

# The filter row turned console: the caret may differ from the picture.
caret=64
wait_window_shows "$pictures/after-4.png" "$caret" # " select filter type: ..."
type_line lp1
wait_window_shows "$pictures/after-5.png" "$caret" # "corner period (samples): "
type_line 20

wait_window_shows "$pictures/after-6.png" # the filter and the output drawn
click "${output_time[@]}"

wait_window_shows "$pictures/after-7.png" # the zoom view
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
click "${output_time[@]}" 3

wait_window_shows "$pictures/after-8.png" # back in the six panels
click "${output_spectrum[@]}"

wait_exit 10
((PROG_STATUS == 0)) || fail "tealwave ended with status $PROG_STATUS"

[[ -f $run_dir/quake.OUT ]] || fail "tealwave stored no quake.OUT"
cmp "$twin_dir/quake.OUT" "$run_dir/quake.OUT" ||
  fail "quake.OUT differs from the file session stores"
log "quake.OUT equals the scripted run's ($(wc -l < "$run_dir/quake.OUT") lines)"
leftovers=$(cd "$run_dir" && find . -newer "$E2E_WORK/twin.script" -type f ! -name quake.OUT)
[[ -z $leftovers ]] || fail "files left in the working directory: $leftovers"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
