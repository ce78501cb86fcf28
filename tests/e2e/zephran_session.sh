#!/bin/bash
# Zephran in a real window: a RESP file chosen in the file dialog, every
# question answered with Enter (the pauses, "s" for the kind of sensitivity,
# the end under the graph, the last pause: six for the real GS-13 file). Before each answer the window must
# show what `session` draws for the same answers, and response.lst must equal
# the file `session` writes.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin zephran_session

make_working_dir "$E2E_WORK/start"
# The questions: " ok?" after the poles and zeros, " ok?" after the high-pass
# rule, the kind of sensitivity (Enter is "s"), " ok?" after the summary, the
# question under the graph (Enter ends), the last " ok?".
zephran_session_steps "$E2E_WORK/start"
log "$RESP_NAME: $ANSWERS answers"
grep -qx 'write_file "response.lst"' "$TWIN_TRANSCRIPT" || fail "the scripted run wrote no response.lst"

E2E_ENDS=1 E2E_SHOT_BEFORE=$((ANSWERS - 1)) drive zephran "${steps[@]}" # the shot: the graph
wait_exit 10
((PROG_STATUS == 0)) || fail "zephran ended with status $PROG_STATUS"

[[ -f $E2E_DIR/response.lst ]] || fail "zephran wrote no response.lst"
cmp "$E2E_WORK/twin/response.lst" "$E2E_DIR/response.lst" ||
  fail "response.lst differs from the file session writes"
log "response.lst equals the scripted run's ($(wc -l < "$E2E_DIR/response.lst") lines)"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
