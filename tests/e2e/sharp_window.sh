#!/bin/bash
# Tealwave's start screen on a screen of WxH at each device pixel ratio given
# (1.5 through QT_SCREEN_SCALE_FACTORS, the others through QT_SCALE_FACTOR):
# - the program lays out its canvas for the screen's device pixels, so the
#   frame of the plots fills the same share of the window at every ratio, as
#   the window opens and after it is resized;
# - in a window of the screen's size (ratio 1), or of the ratio times the
#   canvas where that fits the screen (else of three quarters of the window's
#   size), the window shows the canvas painted at its device resolution: the
#   picture `session --png-scale` paints at that scale, which differs from
#   the canvas scaled (text and lines sharp, not blurred).
#   sharp_window.sh WxH RATIO...
screen_arg=${1:?WxH}
E2E_SCREEN_W=${screen_arg%x*}
E2E_SCREEN_H=${screen_arg#*x}
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
shift
e2e_begin "sharp_window_$E2E_SCREEN_W"
# Pixels count as the same within this much of the colour range.
E2E_FUZZ=25%

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

# twin_picture SCREEN SCALE OUT: the start screen as `session` paints it for a
# screen of SCREEN (logical pixels) at SCALE; sets CANVAS_W CANVAS_H.
twin_picture() {
  local screen=$1 scale=$2 out=$3
  reset_working_dir
  QT_QPA_PLATFORM=offscreen "$E2E_BIN/session" tealwave - --dir "$E2E_DIR" --screen "$screen" \
    --png "$out" --png-scale "$scale" < /dev/null > "$out.transcript" 2> "$out.err" ||
    fail "session failed: $(cat "$out.err")"
  read -r CANVAS_W CANVAS_H <<< "$(session_window_size "$out.transcript")"
}

# dark_box PNG: the bounding box of the dark pixels of PNG as "W H X Y".
dark_box() {
  convert "$1" -colorspace gray -threshold 50% -format '%@' info: 2> /dev/null |
    tr 'x+' '  '
}

# first_window: waits for the program's first visible window; sets WIN_ID and
# its geometry.
first_window() {
  local deadline=$((SECONDS + 20)) id
  while ((SECONDS < deadline)); do
    running "$PROG_PID" || fail_ended "before its window appeared"
    for id in $(program_windows); do
      if window_geometry "$id"; then
        WIN_ID=$id
        return
      fi
    done
    sleep 0.05
  done
  fail "no window appeared within 20 s"
}

# fit_scale W H: the scale at which a canvas of CANVAS_W by CANVAS_H fits W by
# H device pixels.
fit_scale() {
  awk -v w="$1" -v h="$2" -v cw="$CANVAS_W" -v ch="$CANVAS_H" \
    'BEGIN { a = w / cw; b = h / ch; printf "%.17g", a < b ? a : b }'
}

# show_at SCREEN SCALE NAME: waits until the window shows the start screen
# painted at SCALE (centred in it); sets PICTURE.
show_at() {
  local screen=$1 scale=$2 pic_w pic_h
  PICTURE=$E2E_WORK/$3.png
  twin_picture "$screen" "$scale" "$PICTURE"
  read -r pic_w pic_h <<< "$(identify -format '%w %h' "$PICTURE")"
  MAIN_X=$((WIN_X + (WIN_W - pic_w) / 2)) MAIN_Y=$((WIN_Y + (WIN_H - STATUS_DEV - pic_h) / 2))
  MAIN_W=$pic_w MAIN_H=$pic_h
  log "$3: ${WIN_W}x$WIN_H shows the canvas at scale $scale (${pic_w}x$pic_h)"
  # Antialiased edges may differ by a shade here and there (large text is
  # drawn through another path of the font engine on the screen).
  TOLERANCE=$((pic_w * pic_h / 1000))
  wait_window_shows "$PICTURE" "$TOLERANCE"
}

# share PNG W H: the frame's width and height in PNG over W and H, as "w h".
share() {
  local w h x y
  read -r w h x y <<< "$(dark_box "$1")"
  awk -v w="$w" -v h="$h" -v a="$2" -v b="$3" 'BEGIN { printf "%.4f %.4f", w / a, h / b }'
}

# resize_window W H: resizes the window to W by H device pixels and waits.
resize_window() {
  local want_w=$1 want_h=$2 deadline=$((SECONDS + 10))
  xdotool windowsize "$WIN_ID" "$want_w" "$want_h"
  while ((SECONDS < deadline)); do
    if window_geometry "$WIN_ID" && ((WIN_W == want_w && WIN_H == want_h)); then
      return
    fi
    sleep 0.05
  done
  fail "the window did not take the size ${want_w}x$want_h"
}

# frame_share NAME: the frame's share of the window showing PICTURE, over its
# share of the canvas PLAIN: how much of the window the canvas fills.
frame_share() {
  local in_window in_canvas
  in_window=$(share "$PICTURE" "$WIN_W" "$((WIN_H - STATUS_DEV))")
  in_canvas=$(share "$PLAIN" "$CANVAS_W" "$CANVAS_H")
  shares+=("$(awk -v a="$in_window" -v b="$in_canvas" 'BEGIN {
    split(a, x, " "); split(b, y, " "); printf "%.4f %.4f", x[1] / y[1], x[2] / y[2] }')")
  log "$1: the frame fills $in_window of the window, $in_canvas of the canvas"
}

# fills_one_way NAME: after a resize to a size of another shape, the canvas
# still fills the window in one direction as it did when the window opened
# (and no more in the other).
fills_one_way() {
  local in_window in_canvas
  in_window=$(share "$PICTURE" "$WIN_W" "$((WIN_H - STATUS_DEV))")
  in_canvas=$(share "$PLAIN" "$CANVAS_W" "$CANVAS_H")
  log "$1: the frame fills $in_window of the window, $in_canvas of the canvas"
  awk -v a="$in_window" -v b="$in_canvas" 'BEGIN {
    split(a, x, " "); split(b, y, " "); w = x[1] / y[1]; h = x[2] / y[2]
    full = (w > 0.995 && w < 1.005) || (h > 0.995 && h < 1.005)
    exit !(full && w < 1.005 && h < 1.005) }' ||
    fail "$1: the canvas does not fill the resized window: $in_window against $in_canvas"
}

shares=()
# check_ratio NAME RATIO VARIABLE=VALUE...: one run of Tealwave.
check_ratio() {
  local name=$1 ratio=$2 screen=${E2E_SCREEN_W}x$E2E_SCREEN_H scale sharp
  PLAIN=$E2E_WORK/$1-plain.png
  shift 2
  # The status line below the canvas, in device pixels at this ratio.
  STATUS_DEV=$(awk -v s="$E2E_STATUS_H" -v r="$ratio" 'BEGIN { printf "%d", s * r + 0.5 }')
  twin_picture "$screen" 1 "$PLAIN"

  local setting
  for setting in "$@"; do export "${setting?}"; done
  start_program tealwave
  for setting in "$@"; do unset "${setting%%=*}"; done
  first_window
  log "$name: the window opened at ${WIN_W}x$WIN_H for a canvas of ${CANVAS_W}x$CANVAS_H"
  show_at "$screen" "$(fit_scale "$WIN_W" "$((WIN_H - STATUS_DEV))")" "$name-opened"
  frame_share "$name as it opened"

  # The window at a size of its own, and the picture painted at its scale.
  # Other than 1, a ratio gets three quarters of the window's size, in device
  # pixels that are whole multiples of 30 so that they are whole logical
  # pixels at 1.25, 1.5 and 2 too (the window's scale is then exact).
  local want_w want_h
  if [[ $ratio == 1 ]]; then
    want_w=$E2E_SCREEN_W want_h=$((E2E_SCREEN_H - STATUS_DEV))
    scale=$(fit_scale "$want_w" "$want_h")
    resize_window "$want_w" "$((want_h + STATUS_DEV))"
    show_at "$screen" "$scale" "$name-sharp"
  else
    scale=$(fit_scale "$WIN_W" "$((WIN_H - STATUS_DEV))")
    want_w=$(awk -v c="$CANVAS_W" -v s="$scale" 'BEGIN { printf "%d", 30 * int(c * s * 0.75 / 30 + 0.5) }')
    want_h=$(awk -v c="$CANVAS_H" -v s="$scale" -v b="$STATUS_DEV" \
      'BEGIN { printf "%d", 30 * int((c * s * 0.75 + b) / 30 + 0.5) - b }')
    scale=$(fit_scale "$want_w" "$want_h")
    resize_window "$want_w" "$((want_h + STATUS_DEV))"
    show_at "$screen" "$scale" "$name-sharp"
    fills_one_way "$name resized"
  fi
  sharp=$PICTURE
  local pic_w=$MAIN_W pic_h=$MAIN_H tolerance=$TOLERANCE

  # The canvas painted at the window's logical size and scaled up by the
  # ratio is another picture: blurred text, soft lines.
  local scaled=$E2E_WORK/$name-scaled.png differing logical
  logical=$(awk -v w="$pic_w" -v h="$pic_h" -v r="$ratio" 'BEGIN { printf "%dx%d", w / r + 0.5, h / r + 0.5 }')
  convert "$PLAIN" -resize "$logical!" -resize "${pic_w}x${pic_h}!" "$scaled"
  differing=$(pixels_differing "$sharp" "$scaled")
  [[ $differing =~ ^[0-9]+$ ]] || fail "compare: $differing"
  log "$name: the canvas scaled differs in $differing pixels"
  ((differing > 3 * tolerance)) || fail "$name: the sharp picture is hardly other than the canvas scaled"
  kill "$PROG_PID"
  wait "$PROG_PID" 2> /dev/null || true
}

for ratio in "$@"; do
  if [[ $ratio == 1 ]]; then
    check_ratio ratio-1 1
  elif [[ $ratio == 1.5 ]]; then
    check_ratio ratio-1.5 1.5 QT_SCREEN_SCALE_FACTORS=1.5
  else
    check_ratio "ratio-$ratio" "$ratio" "QT_SCALE_FACTOR=$ratio"
  fi
done

# The same share of the window at every ratio, within half a percent, and all
# of it in one direction.
printf '%s\n' "${shares[@]}" | awk '
  function off(a, b) { return a - b > 0.005 || b - a > 0.005 }
  { w[NR] = $1; h[NR] = $2 }
  END {
    for (i = 1; i <= NR; ++i) {
      if (off(w[i], w[1]) || off(h[i], h[1])) exit 1
      if (off(w[i], 1) && off(h[i], 1)) exit 1
    }
  }' || fail "the canvas fills other shares of the window at other ratios: ${shares[*]}"
log "the canvas fills the window alike at every ratio: ${shares[*]}"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
