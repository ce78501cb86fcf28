#!/bin/bash
# close_waits.sh WAIT: the window closed the way a window manager closes it
# (the WM_DELETE_WINDOW message) while the program waits. The program must
# end at once with status 0 and leave its working directory as it was: no new
# file, no temporary file, the output file of an earlier run intact. WAIT:
#   tealwave-click   Tealwave's main loop, waiting for a click on a panel
#   tealwave-typed   the recursive filter dialogue, waiting for a typed line
#   tealwave-zoom    the zoom view, waiting for the click that may store
#   tealwave-drag    a filter spectrum being drawn, the button held
#   tealwave-file-dialog   the file dialog open at start-up
#   tealwave-message-box   "Is this what you wanted?" after a filter was drawn
#   tealwave-dialog-closed the file dialog at start-up, its own window closed
#                          (a cancelled selection: Tealwave ends)
#   tealwave-file-not-found the file dialog at start-up showing its own
#                          warning "File not found" for a name typed into it
#   tealwave-destroyed     Tealwave's main loop, the window destroyed by
#                          another client (xdotool windowclose), not closed
#   tealwave-destroyed-in-dialog  the same while the file dialog is open
#   zephran-ok       Zephran's pause " ok?" after the poles and zeros
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
wait_point=${1:?which wait}
e2e_begin "close_$wait_point"
if [[ ! -x ${E2E_WM_CLOSE:-} ]]; then
  echo "SKIP: no wm_close helper (libX11 was missing at build time)"
  exit "$E2E_SKIP"
fi

# From the close message to the end of the process, at most (milliseconds).
close_limit_ms=1000

make_working_dir "$E2E_WORK/start"
case $wait_point in
  tealwave-*)
    program=tealwave
    output=quake.OUT
    steps=("click 489 300" "file data/quake.sig" "click 489 400")
    case $wait_point in
      tealwave-click | tealwave-destroyed) ;;
      tealwave-typed) steps+=("click 729 160") ;; # panel 2: " select filter type: ..."
      tealwave-zoom) steps+=("click 249 600") ;;  # panel 5
      tealwave-drag) steps+=("click 729 380" "press 540 300" "mouse 558 306 1" "mouse 576 312 1") ;;
      tealwave-file-dialog | tealwave-dialog-closed | tealwave-file-not-found | tealwave-destroyed-in-dialog)
        steps=("click 489 300")
        ;;
      tealwave-message-box) steps+=("click 729 380" "drag 540 300 900 420 20") ;; # panel 4
      *) fail "unknown wait $wait_point" ;;
    esac
    ;;
  zephran-ok)
    program=zephran
    output=response.lst
    choose_resp_file "$E2E_WORK/start"
    steps=("file RESPfiles/$RESP_NAME")
    ;;
  *) fail "unknown wait $wait_point" ;;
esac
printf 'the output of an earlier run\n' > "$E2E_WORK/start/$output"
set_start_dir "$E2E_WORK/start"

twin_run "$program" "${steps[@]}"
grep -q '^script_ended waiting_for' "$TWIN_TRANSCRIPT" || fail "the scripted run does not end waiting"
log "waiting for: $(tail -1 "$TWIN_TRANSCRIPT" | cut -d' ' -f3)"

drive "$program" "${steps[@]}"
shot "$E2E_ARTIFACTS/$E2E_NAME.png"

# wait_warning: waits for a window of the program other than the main window
# and the dialog (the dialog's own message box); sets WARNING_WIN.
wait_warning() {
  local deadline=$((SECONDS + 10)) id
  while ((SECONDS < deadline)); do
    running "$PROG_PID" || fail_ended "while the dialog's warning was awaited"
    for id in $(program_windows); do
      if [[ $id != "$MAIN_WIN" && $id != "$DIALOG_WIN" ]] && window_geometry "$id"; then
        WARNING_WIN=$id
        log "the dialog's warning is window $WARNING_WIN"
        return
      fi
    done
    sleep 0.05
  done
  fail "the file dialog showed no warning for a file that does not exist"
}

if [[ $wait_point == *-file-not-found ]]; then
  xdotool windowfocus --sync "$DIALOG_WIN"
  type_line nosuch.sig
  wait_warning
  shot "$E2E_ARTIFACTS/$E2E_NAME-warning.png"
fi

closed=$MAIN_WIN
[[ $wait_point != *-dialog-closed ]] || closed=$DIALOG_WIN
if [[ $wait_point == *-destroyed* ]]; then
  sent=$EPOCHREALTIME
  xdotool windowclose "$closed" || fail "xdotool could not destroy the window"
else
  sent=$("$E2E_WM_CLOSE" "$closed") || fail "wm_close could not send the close message"
fi
wait_exit 5
took_ms=$(awk -v a="$sent" -v b="$PROG_ENDED" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
log "closed: the program ended $took_ms ms after the close message"
echo "close-to-exit $wait_point: $took_ms ms"
((PROG_STATUS == 0)) || fail "$program ended with status $PROG_STATUS after the close"
awk -v t="$took_ms" -v limit="$close_limit_ms" 'BEGIN { exit !(t < limit) }' ||
  fail "$program took $took_ms ms to end (more than $close_limit_ms ms)"

cmp -s "$E2E_START/$output" "$E2E_DIR/$output" || fail "the earlier $output was changed"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
