#!/bin/bash
# F1 in a real window: a help window of its own opens beside the program's
# window, the canvas stays as it was, Escape closes the help, and the program
# goes on with the next click as if nothing had happened.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
program=${1:?which program}
e2e_begin "help_window_$program"

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"
# steps: up to the wait where F1 is pressed; next: the step after it.
case $program in
  tealwave) steps=() next="click 489 300" title='Tealwave — help' caret=0 ;;
  zephran)
    choose_resp_file "$E2E_WORK/start"
    steps=("file RESPfiles/$RESP_NAME") next= title='Zephran — help' # " ok?"
    caret=64 # pixels of the caret of the typed answer, which the pictures lack
    ;;
  *) fail "unknown program $program" ;;
esac

drive "$program" "${steps[@]}"
pictures=$E2E_WORK/pictures
at_wait=$pictures/before-${#steps[@]}.png
xdotool windowfocus --sync "$MAIN_WIN"
xdotool key F1
deadline=$((SECONDS + 10))
help=
while ((SECONDS < deadline)) && [[ -z $help ]]; do
  for id in $(program_windows); do
    if [[ $id != "$MAIN_WIN" && $(xdotool getwindowname "$id" 2> /dev/null) == "$title" ]]; then
      help=$id
    fi
  done
  sleep 0.05
done
[[ -n $help ]] || fail "F1 opened no window titled \"$title\""
window_geometry "$help" || fail "the help window has no geometry"
log "help window $help at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H"
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
# Beside the program's window: to its right or left, or at the screen's edge
# where neither side has room for it.
if ((WIN_X != MAIN_X + MAIN_W && WIN_X + WIN_W != MAIN_X && WIN_X + WIN_W != E2E_SCREEN_W)); then
  fail "the help window at x $WIN_X (width $WIN_W) is not beside the window at $MAIN_X (width $MAIN_W)"
fi
((WIN_Y == MAIN_Y)) || fail "the help window's top $WIN_Y is not the window's $MAIN_Y"
# The help covers part of the window here: what is left shows the canvas as before.
uncovered=$((WIN_X - MAIN_X))
if ((uncovered > 0 && uncovered < MAIN_W)); then
  convert "$at_wait" -crop "${uncovered}x$MAIN_H+0+0" +repage "$E2E_WORK/left.png"
  import -window root -crop "${uncovered}x$MAIN_H+$MAIN_X+$MAIN_Y" +repage "$E2E_WORK/seen-left.png"
  differing=$(pixels_differing "$E2E_WORK/left.png" "$E2E_WORK/seen-left.png")
  ((differing <= caret)) || fail "the window's canvas changed beside the help ($differing pixels)"
fi

xdotool windowfocus --sync "$help"
xdotool key Escape
wait_window_gone "$help"
wait_window_shows "$at_wait" "$caret"
if [[ -n $next ]]; then
  # The program goes on as it would have: the click opens the file dialog.
  make_step "$next"
  wait_dialog
fi
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
