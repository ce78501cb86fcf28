#!/usr/bin/env bash
# Makes the pictures of the README with the project's own session tool:
#   tools/make_pictures.sh [BUILD_DIR]
# Each picture is the canvas at the end of a scripted session in a scratch
# copy of examples/ (the GS-13 graph reads its RESP file from tests/data/real/resp/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$top/docs/pictures
session=$build/bin/session
# A fixed scratch folder: Zephran prints the path of its file, so a picture
# depends on it.
scratch=${TMPDIR:-/tmp}/tealwave-zephran-pictures
rm -rf "$scratch"
work=$scratch/examples
trap 'rm -rf "$scratch"' EXIT
"$top/tools/copy_examples.sh" "$top/examples" "$work"
mkdir -p "$out"

picture() { # NAME PROGRAM SCRIPT
  printf '%s\n' "$3" | QT_QPA_PLATFORM=offscreen "$session" "$2" - --dir "$work" \
    --screen 1366x768 --png "$out/$1.png" > /dev/null 2>&1 || true
  [ -s "$out/$1.png" ] || { echo "no picture $1" >&2; exit 1; }
  echo "docs/pictures/$1.png"
}

start='click 500 300
file data/quake.sig
click 500 300'

picture tealwave-start tealwave 'click 500 300'
picture tealwave-input tealwave 'click 500 300
file data/quake.sig'
picture tealwave-recursive tealwave "$start
click 600 100
type lp2
type 12
type 0.7"
picture tealwave-zoom tealwave "$start
click 600 100
type lp2
type 12
type 0.7
click 100 600"

# A real recording: the P wave at Ulaanbaatar through a second-order low-pass,
# beside its zero-phase reference without the microseism.
picture tealwave-recording tealwave "click 500 300
file data/uln_p.sig
click 500 300
click 600 100
type lp2
type 16
type 0.7071
click 100 600"

# A low-pass drawn as an amplitude spectrum, then minimum delay.
stroke=$(for x in $(seq 540 6 600); do echo "mouse $x 300 1"; done
         for x in $(seq 606 6 660); do echo "mouse $x $((300 + (x - 600) * 160 / 60)) 1"; done
         for x in $(seq 666 12 930); do echo "mouse $x 470 1"; done
         echo "release")
picture tealwave-drawn tealwave "click 500 300
file data/twotones.sig
click 500 300
click 600 300
$stroke
answer 3"

resp=RESP.XX.STS2..BHZ
[ -f "$work/RESPfiles/$resp" ] || resp=$(ls "$work/RESPfiles" | head -1)
picture zephran-console zephran "file RESPfiles/$resp
type
type"
gs13=$top/tests/data/real/resp/RESP.XX.NS306..SHZ.GS13.1.2180
if [ -f "$gs13" ]; then
  cp "$gs13" "$work/RESPfiles/"
  picture zephran-graph zephran "file RESPfiles/$(basename "$gs13")
type
type
type
type"
fi
