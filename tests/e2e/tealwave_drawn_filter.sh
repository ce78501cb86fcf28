#!/bin/bash
# Tealwave in a real window: a filter drawn with the mouse as an amplitude
# spectrum on panel 4, taken as zero phase in the message box, then an
# impulse response drawn on panel 3 and taken as minimum delay, the output
# stored from the zoom view. Each drag must be seen point by point as
# `session` sees it (the window shows the same curve at every step), and the
# stored output must equal the file `session` stores.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin tealwave_drawn_filter

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

steps=(
  "click 489 300"            # the start screen
  "file data/longwave.sig"   # a long-period wave in high-frequency noise
  "click 489 400"            # continue
  "click 729 380"            # panel 4: draw the filter's amplitude spectrum
  "drag 540 300 900 444 24"  # from high at zero frequency down to nothing
  "answer 2"                 # "YES, Zero Phase"
  "click 249 380"            # panel 3: draw the impulse response
  "drag 60 380 400 329 17"  # (whole-pixel steps: the pointer has no others)
  "answer 3"                 # "YES, Minimum Delay"
  "click 249 600"            # panel 5: the zoom view
  "click 249 600 right"      # store the output
  "click 729 600"            # panel 6: the end
)

twin_run tealwave "${steps[@]}"
tail -1 "$TWIN_TRANSCRIPT" | grep -qx end_program || fail "the scripted run does not end on panel 6"
[[ $(grep -c '^message_box' "$TWIN_TRANSCRIPT") == 2 ]] || fail "the scripted run did not ask twice"
grep -qx 'write_file "longwave.OUT"' "$TWIN_TRANSCRIPT" || fail "the scripted run did not store longwave.OUT"

E2E_ENDS=1 E2E_SHOT_BEFORE=9 drive tealwave "${steps[@]}" # the shot: both filters, before the zoom
wait_exit 10
((PROG_STATUS == 0)) || fail "tealwave ended with status $PROG_STATUS"
cmp "$E2E_WORK/twin/longwave.OUT" "$E2E_DIR/longwave.OUT" ||
  fail "longwave.OUT differs from the file session stores"
log "longwave.OUT equals the scripted run's"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
