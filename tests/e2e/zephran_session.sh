#!/bin/bash
# Zephran in a real window: a RESP file chosen in the file dialog, every
# question answered with Enter (the pauses, "s" for the kind of sensitivity,
# the end under the graph, the last pause). Before each answer the window must
# show what `session` draws for the same answers, and response.lst must equal
# the file `session` writes.
source "$(dirname "$0")/lib.sh"
e2e_enter_display "$@"
e2e_begin zephran_session

resp=RESP.XX.NS306..SHZ.GS13.1.2180
make_working_dir "$E2E_WORK/start"
add_resp_file "$E2E_WORK/start" "$resp"
rm -f "$E2E_WORK/start/response.lst"
set_start_dir "$E2E_WORK/start"

steps=(
  "file RESPfiles/$resp"
  "type" # " ok?" after the poles and zeros
  "type" # " ok?" after the high-pass rule
  "type" # the kind of sensitivity: Enter is "s"
  "type" # " ok?" after the summary
  "type" # under the graph: Enter ends
  "type" # the last " ok?"
)

twin_run zephran "${steps[@]}"
tail -1 "$TWIN_TRANSCRIPT" | grep -qx end_program || fail "the scripted run did not end after the last answer"
grep -qx 'write_file "response.lst"' "$TWIN_TRANSCRIPT" || fail "the scripted run wrote no response.lst"

E2E_ENDS=1 E2E_SHOT_BEFORE=5 drive zephran "${steps[@]}" # the shot: the graph
wait_exit 10
((PROG_STATUS == 0)) || fail "zephran ended with status $PROG_STATUS"

[[ -f $E2E_DIR/response.lst ]] || fail "zephran wrote no response.lst"
cmp "$E2E_WORK/twin/response.lst" "$E2E_DIR/response.lst" ||
  fail "response.lst differs from the file session writes"
log "response.lst equals the scripted run's ($(wc -l < "$E2E_DIR/response.lst") lines)"
same_files_as_twin
echo "PASS $E2E_NAME in $(elapsed_ms "$E2E_STARTED") ms"
