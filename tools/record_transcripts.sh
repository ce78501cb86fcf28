#!/usr/bin/env bash
# Runs every script of tests/data/transcripts/ through the session tool and writes
# its full transcript beside it (or into OUT_DIR):
#   tools/record_transcripts.sh SESSION_BIN [OUT_DIR]
# A script's first lines name its program and screen ("# program: zephran",
# "# screen: 1366x768"). Each runs in a fresh copy of examples/ with two real RESP
# files of tests/data/real/resp added to RESPfiles/; the copy's path is written as
# @WORK@, so that a transcript does not depend on where it was made.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
session=$1
scripts=$top/tests/data/transcripts
out=${2:-$scripts}
real=${TZ_REAL_DATA:-$top/tests/data/real}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tz-transcripts-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"

for script in "$scripts"/*.script; do
  name=$(basename "$script" .script)
  program=$(sed -n 's/^# program: //p' "$script")
  screen=$(sed -n 's/^# screen: //p' "$script")
  work=$scratch/$name
  "$top/tools/copy_examples.sh" "$top/examples" "$work"
  for resp in RESP.XX.NS306..SHZ.GS13.1.2180 RESP.JM.NMIA0.00.HHN; do
    cp "$real/resp/$resp" "$work/RESPfiles/"
  done
  status=0
  QT_QPA_PLATFORM=offscreen "$session" "$program" "$script" --dir "$work" \
    --screen "${screen:-1280x1024}" > "$scratch/$name.out" 2> /dev/null || status=$?
  { sed "s|$work|@WORK@|g" "$scratch/$name.out"; echo "exit_status $status"; } > "$out/$name.transcript"
done
