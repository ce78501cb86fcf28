#!/bin/bash
# The status line below the canvas in a real window, through a whole session:
# what the program waits for at each wait, the pointer's position in the
# units of the plot under it at chosen points (computed here from the layout
# the drawing uses), nothing over labels and the frame, and the notices of a
# refused number and of a file written. The canvas shows what `session` draws
# at every step, as in the other sessions. The status line's changes are read
# from the log the window writes when TZ_STATUS_LOG names a file; that the
# line is painted is seen in the screenshot of its strip.
#   status_line.sh tealwave|zephran
program=${1:?tealwave or zephran}
# Zephran's canvas is 760 pixels high: a taller screen keeps its status line
# on the screen at a scale of 1.
[[ $program != zephran ]] || E2E_SCREEN_H=800
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin "status_line_$program"

make_working_dir "$E2E_WORK/start"
E2E_STATUS_LOG=$E2E_WORK/status.log
: > "$E2E_STATUS_LOG"

# status_now: the status line as last logged ("HINT<tab>RIGHT").
status_now() { tail -1 "$E2E_STATUS_LOG"; }

# expect_status HINT RIGHT [SECONDS]: waits until the status line says HINT
# on the left and RIGHT on the right ("*" at the end of RIGHT: any rest).
expect_status() {
  local hint=$1 right=$2 limit=${3:-10} deadline now
  deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    now=$(status_now)
    if [[ ${now%%$'\t'*} == "$hint" ]]; then
      # shellcheck disable=SC2053 # RIGHT may end in a pattern
      if [[ ${now#*$'\t'} == $right ]]; then
        return
      fi
    fi
    nap 0.02
  done
  fail "the status line says \"$(status_now | tr '\t' '|')\", not \"$hint|$right\""
}

# point_at X Y HINT RIGHT: the pointer to canvas pixel X Y; the status line
# must then read RIGHT.
point_at() {
  xdotool mousemove $((MAIN_X + $1)) $((MAIN_Y + $2))
  expect_status "$3" "$4"
  log "at $1,$2: $4"
}

# The status strip is painted: text in it, as dark pixels.
status_painted() {
  local strip=$E2E_WORK/status-$1.png dark
  status_crop "$strip"
  dark=$(convert "$strip" -colorspace gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  ((dark >= 20)) || fail "the status line shows no text at step $1 ($dark dark pixels)"
}

if [[ $program == tealwave ]]; then
  set_start_dir "$E2E_WORK/start"
  steps=(
    "click 489 300"           # the start screen
    "file data/quake.sig"     # the file dialog
    "click 489 400"           # continue
    "click 729 160"           # panel 2: a recursive filter
    "type lp1"
    "type abc"                # refused: not a number
    "type 20"
    "click 729 380"           # panel 4: draw the filter's amplitude spectrum
    "drag 540 300 900 444 24" # from high at zero frequency down to nothing
    "answer 2"                # "YES, Zero Phase"
    "click 249 600"           # panel 5: the zoom view
    "click 249 600 right"     # store the output
    "click 729 600"           # panel 6: the end
  )
  hints=(
    "Click to continue"
    "Choose in the dialogue"
    "Click to continue"
    "Click a panel"
    "Type a filter name and press Enter"
    "Type a number and press Enter"
    "Type a number and press Enter"
    "Click a panel"
    "Press and draw from left to right; release to finish"
    "Choose in the dialogue"
    "Click a panel"
    "Left click to continue; right click stores the output as quake.OUT"
    "Click a panel"
  )
  # The layout on a screen 768 pixels high: scale k 3, frame left L 9.
  k=3 L=9
  time_origin=$((L + 16 * k)) freq_origin=$((L + 176 * k)) zoom_left=$((L + 45 * k))
  input_top=$((L + 20 * k)) input_bottom=$((L + 80 * k))
  filter_top=$((L + 95 * k)) filter_bottom=$((L + 155 * k))
  check_step() {
    local i=$1
    case $i in
      3)
        expect_status "${hints[i]}" "*"
        local middle=$(((input_top + input_bottom) / 2))
        # sample 38 at time_origin + 38 k / 2: quake.sig's sample 38, at any height
        for y in $((middle - 30)) $((input_top + 2)); do
          point_at $((time_origin + 57)) "$y" "${hints[i]}" "sample 38 (of 256), value 0.0482"
        done
        # the tick of line 32 of the spectrum: the input's amplitude there
        point_at $((freq_origin + 32 * k)) $((input_bottom - 4 * k - 75)) "${hints[i]}" \
          "frequency 0.125 cycles/sample (period 8 samples), amplitude 6.421"
        point_at $((L + 20 * k)) $((input_bottom + 3 * k)) "${hints[i]}" "" # a label
        point_at "$L" $((middle)) "${hints[i]}" ""                            # the frame
        ;;
      6) expect_status "${hints[i]}" "not a number: abc" ;;
      10)
        expect_status "${hints[i]}" "*"
        # the filter spectrum's line 64, at the base line: the drawn amplitude there
        point_at $((freq_origin + 64 * k)) $((filter_bottom - 4 * k)) "${hints[i]}" \
          "frequency 0.25 cycles/sample (period 4 samples), amplitude *"
        ;;
      11)
        expect_status "${hints[i]}" "*"
        # over the output band (base line (filter_top + filter_bottom) / 2 - 8 k), sample
        # 20 at zoom_left + 20 k: the value of each band's curve there
        point_at $((zoom_left + 20 * k)) $(((filter_top + filter_bottom) / 2 - 8 * k - 15 * k)) \
          "${hints[i]}" "sample 20 (of 256): input *, output *, reference *"
        ;;
      12) expect_status "${hints[i]}" "stored quake.OUT" ;;
      *) expect_status "${hints[i]}" "*" ;;
    esac
    ((i == 1 || i == 9)) || status_painted "$i" # a dialogue covers the window there
    log "step $i: the status line asks \"${hints[i]}\""
  }
else
  zephran_session_steps "$E2E_WORK/start"
  graph=$((ANSWERS - 1)) # the wait under the graph
  check_step() {
    local i=$1
    if ((i == 0)); then
      expect_status "Choose in the dialogue" "*"
    elif ((i == graph)); then
      local hint="Type n and press Enter for the next file; Enter alone ends"
      expect_status "$hint" "*"
      # The grid line of log f = 0 (x 520), and a decade lower: the response there,
      # at any height.
      point_at 520 355 "$hint" "f = 1 Hz (period 1 s), gain * phase * π"
      point_at 420 55 "$hint" "f = 0.1 Hz (period 10 s), gain * phase * π"
      point_at 100 355 "$hint" "" # the level labels left of the plot
      point_at 520 700 "$hint" "" # the units below it
    elif ((i == ANSWERS)); then
      expect_status "Type and press Enter" "stored response.lst"
    else
      expect_status "Type and press Enter" "*"
    fi
    ((i == 0)) || status_painted "$i"
    log "step $i: $(status_now | tr '\t' '|')"
  }
fi

twin_run "$program" "${steps[@]}"
E2E_ENDS=1 E2E_HOOK_EACH=check_step drive "$program" "${steps[@]}"
wait_exit 10
((PROG_STATUS == 0)) || fail "$program ended with status $PROG_STATUS"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
