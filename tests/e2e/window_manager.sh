#!/bin/bash
# A program in a real window under a window manager (openbox) on a 1366x768
# screen: the window, title bar included, opens inside the screen with the
# canvas's shape, and shows the whole canvas down to its last text line, as
# `session --png-scale` paints it at the window's scale. Tealwave: the start
# screen; Zephran: the listing of a long RESP file, which ends with " ok?" in
# the canvas's bottom line. With RATIO, at that device pixel ratio
# (QT_SCALE_FACTOR): the window, fitted once its frame is known, must still
# end above the screen's bottom, its status line included, though its size
# comes back from the window system rounded to whole device pixels.
#   window_manager.sh tealwave|zephran [RATIO]
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
program=${1:?tealwave or zephran}
ratio=${2:-1}
e2e_begin "window_manager_$program${2:+_$2}"
# The status line in device pixels.
status_h=$(awk -v s="$E2E_STATUS_H" -v r="$ratio" 'BEGIN { printf "%d", s * r + 0.5 }')
# Pixels count as the same within this much of the colour range.
E2E_FUZZ=25%

for tool in openbox xwininfo; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit "$E2E_SKIP"; }
done

# framed_geometry ID: sets WIN_X WIN_Y WIN_W WIN_H of a framed window, its
# position on the screen (xdotool counts the frame's offset twice).
framed_geometry() {
  local info
  info=$(xwininfo -id "$1" 2> /dev/null) || return 1
  WIN_X=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' <<< "$info")
  WIN_Y=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' <<< "$info")
  WIN_W=$(awk -F: '/^ *Width/ { print $2 + 0 }' <<< "$info")
  WIN_H=$(awk -F: '/^ *Height/ { print $2 + 0 }' <<< "$info")
  [[ -n $WIN_X && -n $WIN_W ]]
}
openbox > "$E2E_WORK/openbox.log" 2>&1 &
E2E_PIDS+=("$!")
# The window manager is up once it answers for the desktops.
deadline=$((SECONDS + 10))
until xdotool get_num_desktops > /dev/null 2>&1; do
  ((SECONDS < deadline)) || fail "openbox did not start: $(tail -3 "$E2E_WORK/openbox.log")"
  sleep 0.05
done
log "openbox runs"

make_working_dir "$E2E_WORK/start"
steps=()
if [[ $program == zephran ]]; then
  resp=RESP.XX.NS007..BHZ.CMG3T.120.1500
  [[ -f ${E2E_RESP_DIR:-}/$resp ]] || fail "the real RESP file is missing: ${E2E_RESP_DIR:-}/$resp"
  cp "$E2E_RESP_DIR/$resp" "$E2E_WORK/start/RESPfiles/"
  steps=("file RESPfiles/$resp")
fi
set_start_dir "$E2E_WORK/start"
twin_run "$program" "${steps[@]}"
read -r canvas_w canvas_h <<< "$(session_window_size "$TWIN_TRANSCRIPT")"

[[ $ratio == 1 ]] || export QT_SCALE_FACTOR=$ratio
start_program "$program"
unset QT_SCALE_FACTOR
deadline=$((SECONDS + 20))
MAIN_WIN=
while [[ -z $MAIN_WIN ]]; do
  ((SECONDS < deadline)) || fail "no window of the canvas's shape appeared"
  running "$PROG_PID" || fail_ended "before its window appeared"
  for id in $(program_windows); do
    if window_geometry "$id" &&
      (((WIN_W * canvas_h - (WIN_H - status_h) * canvas_w) ** 2 <= (canvas_w + canvas_h) ** 2)); then
      MAIN_WIN=$id
      break
    fi
  done
  sleep 0.05
done
# The window manager frames the window: wait until it sits below a title bar
# and the program has fitted it to the room left.
deadline=$((SECONDS + 10))
while :; do
  framed_geometry "$MAIN_WIN" || fail "the window went away"
  if ((WIN_Y > 0 && WIN_Y + WIN_H <= E2E_SCREEN_H)); then
    break
  fi
  ((SECONDS < deadline)) || fail "the window stays at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H"
  sleep 0.05
done
log "window $MAIN_WIN at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H for a canvas of ${canvas_w}x$canvas_h"
((WIN_X >= 0 && WIN_X + WIN_W <= E2E_SCREEN_W)) || fail "the window is wider than the screen"

if [[ $program == zephran ]]; then
  wait_dialog
  make_step "${steps[0]}"
  framed_geometry "$MAIN_WIN" || fail "the window went away"
fi

# What the window shows: the canvas at the window's scale, centred above the
# status line.
room_h=$((WIN_H - status_h))
scale=$(awk -v w="$WIN_W" -v h="$room_h" -v cw="$canvas_w" -v ch="$canvas_h" \
  'BEGIN { a = w / cw; b = h / ch; printf "%.17g", a < b ? a : b }')
want=$E2E_WORK/wanted.png
reset_working_dir
printf '%s\n' "${steps[@]}" > "$want.script"
QT_QPA_PLATFORM=offscreen "$E2E_BIN/session" "$program" "$want.script" --dir "$E2E_DIR" \
  --screen "${E2E_SCREEN_W}x${E2E_SCREEN_H}" --png "$want" --png-scale "$scale" > /dev/null 2>&1 ||
  fail "session failed"
read -r pic_w pic_h <<< "$(identify -format '%w %h' "$want")"
MAIN_X=$((WIN_X + (WIN_W - pic_w) / 2)) MAIN_Y=$((WIN_Y + (room_h - pic_h) / 2))
MAIN_W=$pic_w MAIN_H=$pic_h
((MAIN_Y + MAIN_H <= E2E_SCREEN_H)) || fail "the canvas's bottom lies below the screen"
log "the window shows the canvas at scale $scale (${pic_w}x$pic_h)"
# A caret where Zephran waits for typed input; shades at antialiased edges.
wait_window_shows "$want" $((pic_w * pic_h / 1000 + 100))
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
