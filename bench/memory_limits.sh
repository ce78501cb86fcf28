#!/usr/bin/env bash
# The peak memory of zephran-check on inputs made to make it grow: elements
# nested 2 and 10 million deep, a start tag with a 50 MB attribute, a 30 MB
# comment, and 30 inventories of 53 MB (made by bench/make_inventory.py) read
# with one job per core, whose reports are held for the input order. Each is
# run once; the maximum resident set (/usr/bin/time) and the exit status are
# written to $OUT/memory_limits.md.
#
#   bench/memory_limits.sh BIN_DIR OUT_DIR
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=$1 OUT=$2
PY=/usr/bin/python3
WORK="$OUT/memory_limits"
CHECK="$BIN/zephran-check"
mkdir -p "$WORK"

$PY - "$WORK" << 'EOF'
import os, sys
work = sys.argv[1]
head = ('<?xml version="1.0"?>\n<FDSNStationXML xmlns="http://www.fdsn.org/xml/station/1" '
        'schemaVersion="1.1"><Source>x</Source>')
def make(name, body):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write(head + body + "</FDSNStationXML>\n")
make("deep2m.xml", "<a>" * 2000000 + "</a>" * 2000000)
make("deep10m.xml", "<a>" * 10000000 + "</a>" * 10000000)
make("attribute50mb.xml", '<Network code="' + "x" * 50000000 + '"/>')
make("comment30mb.xml", "<!--" + "x" * 30000000 + "-->")
EOF
[ -d "$WORK/inventories" ] ||
  $PY "$ROOT/bench/make_inventory.py" "$ROOT/tests/data/real/stationxml" "$WORK/inventories" \
    1590 --files 30

{
  echo "| input | exit status | peak memory |"
  echo "|---|---|---|"
  for input in deep2m.xml deep10m.xml attribute50mb.xml comment30mb.xml inventories; do
    /usr/bin/time -f "%M" -o "$WORK/time.txt" "$CHECK" --csv "$WORK/$input" > /dev/null \
      2> "$WORK/stderr.txt"
    status=$?
    kb=$(tail -1 "$WORK/time.txt")
    echo "| $input | $status | $(awk "BEGIN {printf \"%.1f MB\", $kb / 1024}") |"
  done
} | tee "$OUT/memory_limits.md"
