#!/bin/bash
# Tealwave in a real window with a real mouse and keyboard: the start screen,
# the file dialog (quake.sig), the recursive low-pass "lp1" of corner period 20
# chosen on the input spectrum panel, the zoom view, the output stored with the
# right button, the end on panel 6. Before each step the window must show what
# `session` draws for the same steps, and at the end quake.OUT must equal the
# file `session` stores.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin tealwave_session

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

# Canvas pixels (the layout on a screen 768 pixels high).
steps=(
  "click 489 300"       # the start screen
  "file data/quake.sig" # the file dialog
  "click 489 400"       # "continue? (click)" under the file's text lines
  "click 729 160"       # panel 2, the input spectrum: a recursive filter
  "type lp1"
  "type 20"             # the corner period
  "click 249 600"       # panel 5, the output: the zoom view
  "click 249 600 right" # store the output
  "click 729 600"       # panel 6: the end
)

twin_run tealwave "${steps[@]}"
grep -qx 'write_file "quake.OUT"' "$TWIN_TRANSCRIPT" || fail "the scripted run did not store quake.OUT"
tail -1 "$TWIN_TRANSCRIPT" | grep -qx end_program || fail "the scripted run did not end on panel 6"

E2E_ENDS=1 E2E_SHOT_BEFORE=7 drive tealwave "${steps[@]}" # the shot: the zoom view
wait_exit 10
((PROG_STATUS == 0)) || fail "tealwave ended with status $PROG_STATUS"

[[ -f $E2E_DIR/quake.OUT ]] || fail "tealwave stored no quake.OUT"
cmp "$E2E_WORK/twin/quake.OUT" "$E2E_DIR/quake.OUT" ||
  fail "quake.OUT differs from the file session stores"
log "quake.OUT equals the scripted run's ($(wc -l < "$E2E_DIR/quake.OUT") lines)"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
