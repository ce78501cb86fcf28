# Helpers of the real-window tests, sourced by each test script.
#
# A test runs the real programs on an X server of its own (Xvfb started by
# xvfb-run, no window manager), drives them with xdotool, and checks what they
# show and write against the scripted twin, the `session` tool, run on the
# same steps. With no window manager a window stays where the program put it;
# it opens as large as the screen allows and is resized to the canvas size,
# where the canvas is shown 1:1, so the window's pixels can be compared with
# the picture `session --png` draws.
#
# CTest passes (see CMakeLists.txt beside this file):
#   E2E_BIN        folder of tealwave, zephran and session
#   E2E_WM_CLOSE   the wm_close helper
#   E2E_EXAMPLES   the examples folder (a working directory to copy)
#   E2E_RESP_DIR   folder of real RESP files (tests/data/real/resp)
#   E2E_OUT        folder for the artefacts (screenshots) and working copies
#
# Exit status of a test: 0 passed, 1 failed (a real RESP file missing
# included), 77 skipped (a tool is missing).

set -euo pipefail

# The screen of the test's X server; a test may set another before sourcing.
readonly E2E_SCREEN_W=${E2E_SCREEN_W:-1366}
readonly E2E_SCREEN_H=${E2E_SCREEN_H:-768}
readonly E2E_SKIP=77
readonly E2E_DISPLAY_LOST=75 # the test's X server went away: run it again
# Height of the status line below the canvas at a device pixel ratio of 1
# (status_line_height in platform/qt/canvas_widget.h); the canvas is what lies
# above it.
readonly E2E_STATUS_H=24
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs the calling script again under a fresh X server of its own, and ends
# with its status. xvfb-run -a takes the first free display number from the
# one given: TZ_E2E_DISPLAY when it is set (the user's choice on a shared
# machine), else a random one from 200 to 899, away from the numbers other
# users of the machine start from. Should the server not start, or go away
# under the test (another one took its number at the same moment), the test
# is run again.
e2e_enter_display() {
  if [[ -n ${E2E_IN_XVFB:-} ]]; then
    return
  fi
  if [[ -n ${TZ_E2E_DISPLAY:-} && ! ${TZ_E2E_DISPLAY} =~ ^[0-9]+$ ]]; then
    echo "FAIL: TZ_E2E_DISPLAY is \"$TZ_E2E_DISPLAY\", not a display number such as 300"
    exit 1
  fi
  local tool attempt status errors server_log first
  for tool in xvfb-run xauth Xvfb xdotool import compare identify; do
    if ! command -v "$tool" > /dev/null; then
      echo "SKIP: $tool is not installed"
      exit "$E2E_SKIP"
    fi
  done
  export E2E_IN_XVFB=1
  errors=$(mktemp)
  server_log=$(mktemp)
  for attempt in 1 2 3; do
    status=0
    first=${TZ_E2E_DISPLAY:-$((200 + RANDOM % 700))}
    xvfb-run -a -n "$first" -e "$server_log" \
      -s "-screen 0 ${E2E_SCREEN_W}x${E2E_SCREEN_H}x24 -nolisten tcp" \
      bash "$0" "$@" 2> "$errors" || status=$?
    cat "$errors" >&2
    if ((status == E2E_DISPLAY_LOST)) || grep -q 'Xvfb failed to start' "$errors"; then
      echo "the X server failed (attempt $attempt)"
      status=1
      sleep "0.$((RANDOM % 9 + 1))"
      continue
    fi
    break
  done
  if ((status != 0 && status != E2E_SKIP)) && [[ -s $server_log ]]; then
    echo "--- the X server said:"
    tail -20 "$server_log"
  fi
  rm -f "$errors" "$server_log"
  exit "$status"
}

# e2e_begin NAME: the test's working area, artefacts and clean-up.
e2e_begin() {
  E2E_NAME=$1
  : "${E2E_BIN:?}" "${E2E_EXAMPLES:?}" "${E2E_OUT:?}"
  E2E_ARTIFACTS=$E2E_OUT/artifacts
  E2E_WORK=$E2E_OUT/work/$E2E_NAME
  mkdir -p "$E2E_ARTIFACTS"
  rm -rf "$E2E_WORK"
  mkdir -p "$E2E_WORK"
  rm -f "$E2E_ARTIFACTS/$E2E_NAME".png "$E2E_ARTIFACTS/$E2E_NAME"-*.png
  export XDG_RUNTIME_DIR=$E2E_WORK/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  E2E_PIDS=()
  E2E_STEP=0
  E2E_STARTED=$EPOCHREALTIME
  trap e2e_cleanup EXIT
}

# Ends every program the test started, by its id.
e2e_cleanup() {
  local status=$?
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    if kill -0 "$pid" 2> /dev/null; then
      kill "$pid" 2> /dev/null || true
      wait "$pid" 2> /dev/null || true
    fi
  done
  exit "$status"
}

log() { echo "[$(elapsed_ms "$E2E_STARTED") ms] $*"; }

# Milliseconds from an EPOCHREALTIME value until now.
elapsed_ms() {
  local from=$1 now=$EPOCHREALTIME
  awk -v a="$from" -v b="$now" 'BEGIN { printf "%d", (b - a) * 1000 }'
}

# shot FILE: a screenshot of the whole screen.
shot() { import -window root "$1"; }

fail() {
  echo "FAIL: $*"
  shot "$E2E_ARTIFACTS/$E2E_NAME-failed.png" 2> /dev/null || true
  if [[ -n ${E2E_LOG:-} ]]; then
    echo "--- output of the program ($E2E_LOG):"
    tail -20 "$E2E_LOG"
  fi
  exit 1
}

# A copy of the examples' committed files as a working directory: DIR.
make_working_dir() {
  local dir=$1
  rm -rf "$dir"
  "$E2E_HERE/../../tools/copy_examples.sh" "$E2E_EXAMPLES" "$dir"
}

# choose_resp_file DIR: the RESP file of a Zephran test, a real sensor whose
# answers are known, copied into DIR/RESPfiles; sets RESP_NAME. Fails when the
# real file is missing.
choose_resp_file() {
  local dir=$1 preferred=RESP.XX.NS306..SHZ.GS13.1.2180
  mkdir -p "$dir/RESPfiles"
  [[ -f ${E2E_RESP_DIR:-}/$preferred ]] || fail "the real RESP file is missing: ${E2E_RESP_DIR:-}/$preferred"
  cp "$E2E_RESP_DIR/$preferred" "$dir/RESPfiles/"
  RESP_NAME=$preferred
}

# resp_channel NAME: the channel a RESP file's name gives (RESP.NET.STA.LOC.CHA,
# what follows left out), as Zephran's title shows it; other names as they are.
resp_channel() {
  if [[ $1 == RESP.* ]]; then
    cut -d. -f1-5 <<< "$1"
  else
    echo "$1"
  fi
}

# --- The scripted twin -------------------------------------------------------
#
# The real program and every `session` run use one working directory, made
# afresh from the test's starting directory before each run: both print
# absolute paths, and those must agree for the pictures to agree.

# set_start_dir DIR: the starting directory of the runs; sets E2E_DIR, the
# working directory every run uses.
set_start_dir() {
  E2E_START=$1
  E2E_DIR=$E2E_WORK/dir
}

reset_working_dir() {
  rm -rf "$E2E_DIR"
  mkdir -p "$E2E_DIR"
  cp -r "$E2E_START"/. "$E2E_DIR"/
}

# session_run PROGRAM SCRIPT_FILE [PNG [SCALE]]: runs `session` in a fresh
# working directory; its transcript goes beside the script. The picture is
# painted at SCALE (1 by default).
session_run() {
  local program=$1 script=$2 png=${3:-} scale=${4:-}
  local args=("$program" "$script" --dir "$E2E_DIR" --screen "${E2E_SCREEN_W}x${E2E_SCREEN_H}")
  if [[ -n $png ]]; then
    args+=(--png "$png")
  fi
  if [[ -n $scale ]]; then
    args+=(--png-scale "$scale")
  fi
  reset_working_dir
  if ! QT_QPA_PLATFORM=offscreen "$E2E_BIN/session" "${args[@]}" > "$script.transcript" 2> "$script.err"; then
    cat "$script.err"
    tail -3 "$script.transcript"
    fail "session $program $script failed"
  fi
}

# twin_run PROGRAM LINE...: the scripted run of the whole test; its working
# directory is kept as $E2E_WORK/twin, its transcript as TWIN_TRANSCRIPT.
twin_run() {
  local program=$1
  shift
  printf '%s\n' "$@" > "$E2E_WORK/twin.script"
  session_run "$program" "$E2E_WORK/twin.script"
  rm -rf "$E2E_WORK/twin"
  mv "$E2E_DIR" "$E2E_WORK/twin"
  TWIN_TRANSCRIPT=$E2E_WORK/twin.script.transcript
}

# expect_canvas PROGRAM OUT_PNG LINE...: the canvas `session` shows after the
# script LINE...
expect_canvas() {
  local program=$1 png=$2
  shift 2
  printf '%s\n' "$@" > "$png.script"
  session_run "$program" "$png.script" "$png"
}

# The real run left the same files as the scripted one: nothing else, no
# temporary file beside an output.
same_files_as_twin() {
  local real twin
  real=$(cd "$E2E_DIR" && find . -type f | sort)
  twin=$(cd "$E2E_WORK/twin" && find . -type f | sort)
  [[ $real == "$twin" ]] ||
    fail "the working directory holds other files than the scripted run's:" \
      "$(diff <(echo "$twin") <(echo "$real") | grep '^[<>]' | tr '\n' ' ')"
}

# zephran_answers LINE...: the scripted run of LINE... followed by as many
# empty answers as Zephran asks for until it ends; sets ANSWERS, their count.
zephran_answers() {
  local lines=("$@") n
  for ((n = 1; n <= 12; ++n)); do
    lines+=("type")
    twin_run zephran "${lines[@]}"
    if [[ $(tail -1 "$TWIN_TRANSCRIPT") == end_program ]]; then
      ANSWERS=$n
      return
    fi
  done
  fail "Zephran did not end after 12 empty answers: $(tail -1 "$TWIN_TRANSCRIPT")"
}

# zephran_session_steps START: a Zephran session in the starting directory
# START: a RESP file chosen (no response.lst yet), then every question
# answered with Enter; sets steps, ANSWERS and RESP_NAME.
zephran_session_steps() {
  local start=$1 n
  choose_resp_file "$start"
  rm -f "$start/response.lst"
  set_start_dir "$start"
  zephran_answers "file RESPfiles/$RESP_NAME"
  steps=("file RESPfiles/$RESP_NAME")
  for ((n = 0; n < ANSWERS; ++n)); do
    steps+=("type")
  done
}

# The canvas size `session` opens the window with: "W H".
session_window_size() {
  awk '$1 == "open_window" { print $2, $3; exit }' "$1"
}

# --- Windows ---------------------------------------------------------------

# LSAN_OPTIONS for the real programs in a sanitizer build: the suppressions
# given, and those of the desktop libraries the window brings (lsan-desktop.supp).
program_lsan_options() {
  local options=${LSAN_OPTIONS:-} given= merged=$E2E_WORK/lsan.supp
  if [[ $options =~ (^|:)suppressions=([^:]*) ]]; then
    given=${BASH_REMATCH[2]}
  fi
  {
    if [[ -n $given && -f $given ]]; then
      cat "$given"
    fi
    cat "$E2E_HERE/lsan-desktop.supp"
  } > "$merged"
  options=$(sed -E 's/(^|:)suppressions=[^:]*//' <<< "$options")
  echo "${options:+$options:}suppressions=$merged"
}

# start_program PROGRAM: starts the real program in a fresh working
# directory; sets PROG_PID.
start_program() {
  local program=$1 dir=$E2E_DIR
  reset_working_dir
  E2E_LOG=$E2E_WORK/$program.log
  # Its own settings folder: Qt's file dialog remembers the last folder there.
  local lsan
  lsan=$(program_lsan_options)
  # With E2E_STATUS_LOG set, the status line's changes are written there.
  (cd "$dir" && XDG_CONFIG_HOME=$E2E_WORK/config QT_QPA_PLATFORM=xcb LSAN_OPTIONS=$lsan \
    TZ_STATUS_LOG=${E2E_STATUS_LOG:-} exec "$E2E_BIN/$program") > "$E2E_LOG" 2>&1 &
  PROG_PID=$!
  E2E_PIDS+=("$PROG_PID")
  log "started $program as $PROG_PID"
}

# fail_ended WHAT: the program ended unexpectedly; says how.
fail_ended() {
  local status=0 how
  wait "$PROG_PID" 2> /dev/null || status=$?
  how="with status $status"
  ((status <= 128)) || how="by signal $((status - 128)) ($(kill -l $((status - 128))))"
  if grep -q 'could not connect to display' "$E2E_LOG" 2> /dev/null; then
    echo "the program ended $how $*: it could not reach the X server"
    tail -3 "$E2E_LOG"
    exit "$E2E_DISPLAY_LOST"
  fi
  fail "the program ended $how $*"
}

# Visible windows of the program, one id a line.
program_windows() {
  xdotool search --all --onlyvisible --pid "$PROG_PID" --name '.' 2> /dev/null || true
}

# Sets WIN_X WIN_Y WIN_W WIN_H of window $1; false when it is gone.
window_geometry() {
  local id=$1 line X= Y= WIDTH= HEIGHT=
  line=$(xdotool getwindowgeometry --shell "$id" 2> /dev/null) || return 1
  eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$' <<< "$line")"
  [[ -n $X && -n $WIDTH ]] || return 1
  WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# wait_main_window W H [SECONDS]: waits for the program's main window, which
# opens as large as the screen allows, and resizes it to the canvas size W by
# H and the status line below, where the canvas is shown 1:1; sets MAIN_WIN
# and the geometry of its canvas MAIN_X MAIN_Y MAIN_W MAIN_H.
wait_main_window() {
  local want_w=$1 want_h=$2 limit=${3:-20}
  local deadline=$((SECONDS + limit)) id resized=0 canvas_h
  while ((SECONDS < deadline)); do
    running "$PROG_PID" || fail_ended "before its window appeared"
    for id in $(program_windows); do
      window_geometry "$id" || continue
      if ((WIN_W == want_w && WIN_H == want_h + E2E_STATUS_H)); then
        MAIN_WIN=$id MAIN_X=$WIN_X MAIN_Y=$WIN_Y MAIN_W=$WIN_W MAIN_H=$want_h
        log "window $MAIN_WIN at $MAIN_X,$MAIN_Y size ${WIN_W}x$WIN_H"
        return
      fi
      # The main window's canvas has the canvas's shape (within a pixel of
      # rounding).
      canvas_h=$((WIN_H - E2E_STATUS_H))
      # The request is sent again after a second: a program that fits its
      # window anew once it is shown (a slow sanitizer build, say) may have
      # undone the first one.
      if ((SECONDS >= resized)) &&
        (((WIN_W * want_h - canvas_h * want_w) ** 2 <= (want_w + want_h) ** 2)); then
        log "window $id opened at ${WIN_W}x$WIN_H: resized to the canvas"
        xdotool windowsize "$id" "$want_w" "$((want_h + E2E_STATUS_H))" 2> /dev/null || true
        resized=$((SECONDS + 1))
      fi
    done
    sleep 0.05
  done
  fail "no window of ${want_w}x$want_h appeared within $limit s"
}

# wait_dialog [SECONDS]: waits for a second visible window of the program (a
# dialog); sets DIALOG_WIN and its geometry DIALOG_X, DIALOG_Y, DIALOG_W, DIALOG_H.
wait_dialog() {
  local limit=${1:-10}
  local deadline=$((SECONDS + limit)) id
  while ((SECONDS < deadline)); do
    running "$PROG_PID" || fail_ended "while a dialog was awaited"
    for id in $(program_windows); do
      if [[ $id != "$MAIN_WIN" ]] && window_geometry "$id"; then
        DIALOG_WIN=$id DIALOG_X=$WIN_X DIALOG_Y=$WIN_Y DIALOG_W=$WIN_W DIALOG_H=$WIN_H
        log "dialog $DIALOG_WIN at $DIALOG_X,$DIALOG_Y size ${DIALOG_W}x$DIALOG_H"
        return
      fi
    done
    sleep 0.05
  done
  fail "no dialog appeared within $limit s"
}

# wait_window_gone ID [SECONDS]
wait_window_gone() {
  local id=$1 limit=${2:-10}
  local deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    if ! program_windows | grep -qx "$id"; then
      return
    fi
    sleep 0.05
  done
  fail "window $id still shown after $limit s"
}

# window_crop OUT_PNG: what the main window's canvas shows now, as seen on the
# screen.
window_crop() {
  import -window root -crop "${MAIN_W}x${MAIN_H}+${MAIN_X}+${MAIN_Y}" +repage "$1"
}

# status_crop OUT_PNG: the main window's status line now, as seen on the
# screen.
status_crop() {
  import -window root -crop "${MAIN_W}x${E2E_STATUS_H}+${MAIN_X}+$((MAIN_Y + MAIN_H))" +repage "$1"
}

# Number of pixels in which two pictures of one size differ (by more than
# E2E_FUZZ, a percentage of the colour range, when it is set).
pixels_differing() {
  local out
  out=$(compare ${E2E_FUZZ:+-fuzz "$E2E_FUZZ"} -metric AE "$1" "$2" null: 2>&1) || true
  awk -v v="$out" 'BEGIN { if (v ~ /^[0-9.e+]+$/) printf "%d", v + 0; else print "error: " v }'
}

# wait_window_shows PNG [TOLERANCE] [SECONDS]: waits until the window shows
# the picture PNG, allowing TOLERANCE differing pixels (a text caret). Keeps
# the last view as an artefact of the step.
wait_window_shows() {
  local want=$1 tolerance=${2:-0} limit=${3:-15}
  local deadline=$((SECONDS + limit)) seen=$E2E_WORK/seen.png differing=unknown
  E2E_STEP=$((E2E_STEP + 1))
  while ((SECONDS < deadline)); do
    running "$PROG_PID" || break
    window_crop "$seen"
    differing=$(pixels_differing "$want" "$seen")
    if [[ $differing =~ ^[0-9]+$ ]] && ((differing <= tolerance)); then
      log "step $E2E_STEP: the window shows $(basename "$want") ($differing pixels differ)"
      return
    fi
    sleep 0.05
  done
  cp "$seen" "$E2E_ARTIFACTS/$E2E_NAME-step$E2E_STEP-seen.png" 2> /dev/null || true
  cp "$want" "$E2E_ARTIFACTS/$E2E_NAME-step$E2E_STEP-wanted.png"
  compare "$want" "$seen" "$E2E_ARTIFACTS/$E2E_NAME-step$E2E_STEP-diff.png" 2> /dev/null || true
  running "$PROG_PID" || fail_ended "before its window showed $(basename "$want")"
  fail "step $E2E_STEP: the window did not show $(basename "$want") within $limit s" \
    "($differing pixels differ; pictures in $E2E_ARTIFACTS)"
}

# --- Input -------------------------------------------------------------------

# click X Y [BUTTON]: a click at canvas pixel X Y (1 left, 3 right).
click() {
  local x=$1 y=$2 button=${3:-1}
  # The server takes the move and the click in order; no --sync, which waits
  # for a movement that never comes when the pointer is there already.
  xdotool mousemove $((MAIN_X + x)) $((MAIN_Y + y)) click "$button"
}

# type_line TEXT: types TEXT into the window that has the focus, then Return.
type_line() {
  if [[ -n $1 ]]; then
    xdotool type --delay 15 -- "$1"
  fi
  xdotool key Return
}

# nap SECONDS: a short sleep without starting a process (a read that times
# out on a pipe nobody writes to), so that a polling loop measures finely.
nap() {
  if [[ -z ${E2E_NAP_FD:-} ]]; then
    local fifo=$E2E_WORK/nap.fifo
    mkfifo "$fifo"
    exec {E2E_NAP_FD}<> "$fifo"
  fi
  read -r -t "$1" -u "$E2E_NAP_FD" _ || true
}

# True while process $1 runs (not ended; a zombie has ended).
running() {
  local stat
  read -r stat 2> /dev/null < "/proc/$1/stat" || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# wait_exit [SECONDS]: waits for the program to end, at most SECONDS (then the
# test fails); sets PROG_STATUS, and PROG_ENDED (EPOCHREALTIME at most 2 ms
# after the program ended).
wait_exit() {
  local limit=${1:-10}
  local deadline=$((SECONDS + limit))
  while running "$PROG_PID"; do
    ((SECONDS < deadline)) || fail "the program did not end within $limit s"
    nap 0.002
  done
  PROG_ENDED=$EPOCHREALTIME
  PROG_STATUS=0
  wait "$PROG_PID" || PROG_STATUS=$?
  log "the program ended with status $PROG_STATUS"
}

# --- Whole sessions ----------------------------------------------------------

# drive PROGRAM STEP...: starts the real program and makes the steps of a
# `session` script (click, press, mouse, release, drag, answer, file, type;
# the left and right buttons) through its window. Before each step, and after the last, it
# waits for what `session` shows there: the window's picture (a caret allowed
# where a line is typed), or a dialog where the program waits for a file or a
# message box answer. A `file` step types the file's name into the dialog.
#   E2E_ENDS=1          the program ends after the last step: nothing to wait for
#   E2E_SHOT_BEFORE=N   the test's screenshot, before step N (from 0; default:
#                       the last wait)
#   E2E_HOOK_BEFORE=N   run the command E2E_HOOK before step N, with the
#   E2E_HOOK=COMMAND    expected picture and the caret's allowance as arguments
#   E2E_HOOK_EACH=CMD   run CMD before every step (and after the last), with
#                       the step's number (from 0) as argument
drive() {
  local program=$1
  shift
  local steps=("$@") count=$# last=$# i verb rest waiting tolerance canvas_w canvas_h
  local pictures=$E2E_WORK/pictures shot_at waits=()
  [[ ${E2E_ENDS:-0} != 1 ]] || last=$((count - 1))
  shot_at=${E2E_SHOT_BEFORE:-$last}

  # The pictures first: each `session` run makes the working directory afresh.
  mkdir -p "$pictures"
  expect_canvas "$program" "$pictures/opened.png"
  read -r canvas_w canvas_h <<< "$(session_window_size "$pictures/opened.png.script.transcript")"
  for ((i = 0; i <= last; ++i)); do
    expect_canvas "$program" "$pictures/before-$i.png" "${steps[@]:0:i}"
    read -r verb waiting rest <<< "$(tail -1 "$pictures/before-$i.png.script.transcript")"
    [[ $verb == script_ended && $waiting == waiting_for ]] ||
      fail "session does not wait before step $i (${steps[i]:-the end}): $verb $waiting $rest"
    waits[i]=$rest
  done

  start_program "$program"
  wait_main_window "$canvas_w" "$canvas_h"
  for ((i = 0; i <= last; ++i)); do
    tolerance=0
    case ${waits[i]} in
      file | answer) wait_dialog ;;
      type)
        tolerance=64 # the caret, which the picture lacks
        wait_window_shows "$pictures/before-$i.png" "$tolerance"
        ;;
      *) wait_window_shows "$pictures/before-$i.png" ;;
    esac
    ((i != shot_at)) || shot "$E2E_ARTIFACTS/$E2E_NAME.png"
    if ((i == ${E2E_HOOK_BEFORE:--1})); then
      "$E2E_HOOK" "$pictures/before-$i.png" "$tolerance"
    fi
    if [[ -n ${E2E_HOOK_EACH:-} ]]; then
      "$E2E_HOOK_EACH" "$i"
    fi
    ((i < count)) || break
    make_step "${steps[i]}"
  done
}

# X button numbers of the script's button names.
x_button() {
  case ${1:-left} in
    left | 1) echo 1 ;;
    right | 2) echo 3 ;;
    *) fail "no such button in a step: $1" ;;
  esac
}

# make_step LINE: one line of a `session` script, through the window.
# E2E_HELD is the X button held down by the steps so far (0: none).
make_step() {
  local verb rest x y x2 y2 n buttons k
  read -r verb rest <<< "$1"
  case $verb in
    click)
      read -r x y buttons <<< "$rest"
      click "$x" "$y" "$(x_button "$buttons")"
      ;;
    press)
      read -r x y buttons <<< "$rest"
      E2E_HELD=$(x_button "$buttons")
      xdotool mousemove $((MAIN_X + x)) $((MAIN_Y + y)) mousedown "$E2E_HELD"
      ;;
    mouse)
      read -r x y buttons <<< "$rest"
      xdotool mousemove $((MAIN_X + x)) $((MAIN_Y + y))
      if [[ $buttons == 0 || $buttons == none ]]; then
        if ((${E2E_HELD:-0} != 0)); then
          xdotool mouseup "$E2E_HELD"
        fi
        E2E_HELD=0
      elif ((${E2E_HELD:-0} == 0)); then
        E2E_HELD=$(x_button "$buttons")
        xdotool mousedown "$E2E_HELD"
      fi
      ;;
    release)
      read -r x y <<< "$rest"
      if [[ -n $x ]]; then
        xdotool mousemove $((MAIN_X + x)) $((MAIN_Y + y))
      fi
      xdotool mouseup "${E2E_HELD:-1}"
      E2E_HELD=0
      ;;
    drag)
      # Pressed at the start, moved in n steps, released at the end; each move
      # waits a little so that the program's loop sees it on its own.
      read -r x y x2 y2 n buttons <<< "$rest"
      buttons=$(x_button "$buttons")
      # The pointer moves by whole pixels: so must each step of `session`.
      (((x2 - x) % n == 0 && (y2 - y) % n == 0)) ||
        fail "a drag through the window needs whole-pixel steps: $1"
      xdotool mousemove $((MAIN_X + x)) $((MAIN_Y + y)) mousedown "$buttons"
      for ((k = 1; k <= n; ++k)); do
        nap 0.03
        xdotool mousemove $((MAIN_X + x + (x2 - x) * k / n)) $((MAIN_Y + y + (y2 - y) * k / n))
      done
      nap 0.03
      xdotool mouseup "$buttons"
      ;;
    file)
      xdotool windowfocus --sync "$DIALOG_WIN"
      type_line "$(basename "$rest")"
      wait_window_gone "$DIALOG_WIN"
      ;;
    answer)
      # The box's buttons in the order of its text, the first one focused:
      # Tab moves on, Space presses.
      xdotool windowfocus --sync "$DIALOG_WIN"
      for ((k = 1; k < rest; ++k)); do
        xdotool key Tab
      done
      xdotool key space
      wait_window_gone "$DIALOG_WIN"
      ;;
    type) type_line "$rest" ;;
    *) fail "cannot make the step through the window: $1" ;;
  esac
}
