#!/usr/bin/env bash
# The recorded transcripts again, made by the session tool built for node: every
# drawing call, console text, dialogue and written file as on the desktop.
#   tests/web/transcripts.sh SESSION_BIN
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/tz-web-transcripts-XXXXXX")
trap 'rm -rf "$out"' EXIT
"$top/tools/record_transcripts.sh" "$1" "$out"
status=0
compared=0
for expected in "$top"/tests/data/transcripts/*.transcript; do
  name=$(basename "$expected")
  compared=$((compared + 1))
  if ! cmp -s "$expected" "$out/$name"; then
    echo "$name differs:"
    diff "$expected" "$out/$name" | head -20 || true
    status=1
  fi
done
echo "$compared transcripts compared"
[ "$compared" -gt 0 ] && exit "$status"
