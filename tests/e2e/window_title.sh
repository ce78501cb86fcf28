#!/bin/bash
# window_title.sh PROGRAM: the title of the real window says what is loaded.
# Tealwave: the signal file, then the recursive filter of the dialogue's
# answers, then a drawn spectrum with the phase chosen for it. Zephran: the
# channel of the RESP file.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
program=${1:?which program}
e2e_begin "window_title_$program"

make_working_dir "$E2E_WORK/start"
set_start_dir "$E2E_WORK/start"

# expect_title TEXT: waits until the main window's title is TEXT.
expect_title() {
  local want=$1 deadline=$((SECONDS + 10)) seen=
  while ((SECONDS < deadline)); do
    seen=$(xdotool getwindowname "$MAIN_WIN" 2> /dev/null) || true
    if [[ $seen == "$want" ]]; then
      log "title: $seen"
      return
    fi
    sleep 0.05
  done
  fail "the title is \"$seen\", not \"$want\""
}

case $program in
  tealwave)
    loaded=("click 489 300" "file data/quake.sig" "click 489 400")
    recursive=("click 729 160" "type lp2" "type 20" "type 0.7071")
    drawn=("click 729 380" "drag 540 300 900 444 24" "answer 3")
    pictures=$E2E_WORK/pictures
    mkdir -p "$pictures"
    expect_canvas tealwave "$pictures/guide.png" "${loaded[@]}" "${recursive[@]}" "${drawn[0]}"
    expect_canvas tealwave "$pictures/drawn.png" "${loaded[@]}" "${recursive[@]}" "${drawn[@]}"

    drive tealwave "${loaded[@]}"
    expect_title "Tealwave — quake.sig"
    for step in "${recursive[@]}"; do
      make_step "$step"
      nap 0.3
    done
    expect_title "Tealwave — quake.sig — lp2 (period 20, damping 0.7071)"
    make_step "${drawn[0]}"
    wait_window_shows "$pictures/guide.png"
    make_step "${drawn[1]}"
    wait_dialog
    make_step "${drawn[2]}"
    wait_window_shows "$pictures/drawn.png"
    expect_title "Tealwave — quake.sig — drawn spectrum, minimum delay"
    ;;
  zephran)
    choose_resp_file "$E2E_WORK/start"
    drive zephran "file RESPfiles/$RESP_NAME"
    expect_title "Zephran — $(resp_channel "$RESP_NAME")"
    ;;
  *) fail "unknown program $program" ;;
esac
shot "$E2E_ARTIFACTS/$E2E_NAME.png"
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
