#!/bin/bash
# ctrl_s.sh PROGRAM: Ctrl+S in the real window saves the canvas as
# PROGRAM-YYYYMMDD-HHMMSS.png in the working directory and says so in the
# title bar for a while. The picture must equal what the window shows (and
# what `session` draws there), and the program must go on as if nothing had
# happened: the rest of the session shows and writes what `session` does
# without the Ctrl+S.
#   tealwave   Ctrl+S in the main loop, after a recursive filter was applied;
#              then the zoom view, the output stored, the end
#   zephran    Ctrl+S while the question under the graph waits for a typed
#              line (an "s" typed there would ask for the next file); then the
#              end and response.lst
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
program=${1:?which program}
e2e_begin "ctrl_s_$program"

make_working_dir "$E2E_WORK/start"
case $program in
  tealwave)
    title="Tealwave — quake.sig — lp1 (period 20)" # what is loaded at the save
    output=quake.OUT
    steps=("click 489 300" "file data/quake.sig" "click 489 400" "click 729 160" "type lp1"
      "type 20" "click 249 600" "click 249 600 right" "click 729 600")
    save_before=6 # the main loop, the filter and output drawn
    ;;
  zephran)
    output=response.lst
    choose_resp_file "$E2E_WORK/start"
    title="Zephran — $(resp_channel "$RESP_NAME")"
    rm -f "$E2E_WORK/start/response.lst"
    ;;
  *) fail "unknown program $program" ;;
esac
set_start_dir "$E2E_WORK/start"

if [[ $program == zephran ]]; then
  zephran_answers "file RESPfiles/$RESP_NAME"
  steps=("file RESPfiles/$RESP_NAME")
  for ((n = 0; n < ANSWERS; ++n)); do
    steps+=("type")
  done
  save_before=$((ANSWERS - 1)) # the graph, and the question under it
fi
twin_run "$program" "${steps[@]}"
tail -1 "$TWIN_TRANSCRIPT" | grep -qx end_program || fail "the scripted run does not end"

# save_picture KEYS EXT: presses KEYS and waits for the picture $program-*.EXT
# in the working directory; sets saved, its path.
save_picture() {
  local keys=$1 extension=$2 deadline=$((SECONDS + 10))
  xdotool key "$keys"
  while :; do
    saved=$(find "$E2E_DIR" -maxdepth 1 -name "$program-*.$extension" -print -quit)
    [[ -z $saved ]] || return 0
    ((SECONDS < deadline)) || fail "$keys saved no $program-*.$extension in the working directory"
    nap 0.02
  done
}

# Ctrl+S, once the window shows the picture $1 (with $2 pixels of caret), then
# Ctrl+Shift+S.
save_with_ctrl_s() {
  local picture=$1 tolerance=$2 seen=$E2E_WORK/window-at-save.png saved name differing
  window_crop "$seen"
  save_picture ctrl+s png
  name=$(basename "$saved")
  log "Ctrl+S saved $name"
  mv "$saved" "$E2E_ARTIFACTS/$E2E_NAME-saved.png"
  saved=$E2E_ARTIFACTS/$E2E_NAME-saved.png
  [[ $name =~ ^$program-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "unexpected name of the picture: $name"

  [[ $(identify -format '%wx%h' "$saved") == "${MAIN_W}x$MAIN_H" ]] ||
    fail "the picture is $(identify -format '%wx%h' "$saved"), the window ${MAIN_W}x$MAIN_H"
  differing=$(pixels_differing "$picture" "$saved")
  [[ $differing == 0 ]] || fail "the picture differs from the canvas session draws in $differing pixels"
  differing=$(pixels_differing "$seen" "$saved")
  [[ $differing =~ ^[0-9]+$ ]] && ((differing <= tolerance)) ||
    fail "the picture differs from the window in $differing pixels"
  log "the picture equals the canvas ($differing pixels differ from the window, the caret allows $tolerance)"

  # The title bar names the file for a while, then shows the title again.
  deadline=$((SECONDS + 10))
  until [[ $(xdotool getwindowname "$MAIN_WIN") == *"$name"* ]]; do
    ((SECONDS < deadline)) || fail "the title never named the picture: $(xdotool getwindowname "$MAIN_WIN")"
    nap 0.02
  done
  log "title: $(xdotool getwindowname "$MAIN_WIN")"
  deadline=$((SECONDS + 10))
  until [[ $(xdotool getwindowname "$MAIN_WIN") == "$title" ]]; do
    ((SECONDS < deadline)) || fail "the title stayed: $(xdotool getwindowname "$MAIN_WIN")"
    nap 0.05
  done
  log "title again: $title"

  # Nothing drawn into the canvas meanwhile.
  wait_window_shows "$picture" "$tolerance" 2
  save_with_ctrl_shift_s "$picture" "$tolerance"
}

# Ctrl+Shift+S at the same wait: the picture as SVG, which a real renderer
# draws as the canvas is drawn smooth, and as the canvas (the PNG $1) within
# the smoothing of hard edges (see picture_match.cpp for the measures).
save_with_ctrl_shift_s() {
  local picture=$1 tolerance=$2 saved name drawn=$E2E_WORK/svg-drawn.png match
  if ! command -v rsvg-convert > /dev/null; then
    log "no rsvg-convert (librsvg2-bin): the SVG is not checked"
    return
  fi
  save_picture ctrl+shift+s svg
  name=$(basename "$saved")
  [[ $name =~ ^$program-[0-9]{8}-[0-9]{6}\.svg$ ]] || fail "unexpected name of the SVG: $name"
  nap 0.2 # the file is complete when renamed into place; let the title follow
  mv "$saved" "$E2E_ARTIFACTS/$E2E_NAME-saved.svg"
  saved=$E2E_ARTIFACTS/$E2E_NAME-saved.svg
  grep -q '<path' "$saved" || fail "the SVG holds no vector shapes"
  rsvg-convert --format png --output "$drawn" "$saved" || fail "rsvg-convert cannot draw $name"
  [[ $(identify -format '%wx%h' "$drawn") == "$(identify -format '%wx%h' "$picture")" ]] ||
    fail "the SVG is drawn at $(identify -format '%wx%h' "$drawn"), the canvas is $(identify -format '%wx%h' "$picture")"
  match=$("$E2E_PICTURE_MATCH" "$picture" "$drawn" "$E2E_WORK/fine.png") ||
    fail "picture_match cannot compare the SVG drawn with the canvas"
  cp "$drawn" "$E2E_ARTIFACTS/$E2E_NAME-svg-drawn.png"
  log "the SVG drawn against the canvas: $match"
  [[ $match == *" within smoothing" ]] || fail "the SVG drawn differs from the canvas: $match"
  log "Ctrl+Shift+S saved $name: drawn by rsvg-convert it equals the canvas within smoothing"
  wait_window_shows "$picture" "$tolerance" 2
}

# The canvas at the save painted 4 times as fine, for the SVG's check.
printf '%s\n' "${steps[@]:0:save_before}" > "$E2E_WORK/fine.script"
session_run "$program" "$E2E_WORK/fine.script" "$E2E_WORK/fine.png" 4

E2E_ENDS=1 E2E_SHOT_BEFORE=$save_before E2E_HOOK_BEFORE=$save_before E2E_HOOK=save_with_ctrl_s \
  drive "$program" "${steps[@]}"
wait_exit 10
((PROG_STATUS == 0)) || fail "$program ended with status $PROG_STATUS"
cmp "$E2E_WORK/twin/$output" "$E2E_DIR/$output" || fail "$output differs from the file session writes"
log "$output equals the scripted run's"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
