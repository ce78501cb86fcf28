#!/usr/bin/env bash
# Makes the example signals cut from the real recordings of examples/recordings/
# with tealwave-cut, each followed by a line on what it is there to show:
#   tools/make_example_recordings.sh [BUILD_DIR [DATA_DIR]]
# DATA_DIR defaults to examples/data; the signal files keep the recordings'
# names in their text, wherever they are written.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
cut=$build/bin/tealwave-cut
recordings=$top/examples/recordings
data=${2:-$top/examples/data}
mkdir -p "$data"
uln=$recordings/IU_ULN_00_LH1_2015-07-18T02.mseed
cdv=$recordings/seism.sac

# signal NAME NOTE ARGS...: cuts data/NAME and appends the note as its last text line.
signal() {
  local name=$1 note=$2
  shift 2
  "$cut" "$@" -o "$data/$name" --replace
  printf '%s\n' "$note" >> "$data/$name"
}

# The P wave of the distant earthquake, arriving at about 02:39:28 (sample 88)
# on the microseism; its reference is the same window without the microseism.
signal uln_p.sig "P at sample 88 on the microseism (periods of 5 to 8 s): uln_p.ref is without it" \
  "$uln" --start 2015-07-18T02:38:00
signal uln_p.ref "the same window low-passed at 0.08 Hz: the microseism is gone" \
  "$uln" --start 2015-07-18T02:38:00 --lowpass 0.08
# S and the surface waves: half an hour every 8 s, longer periods arriving first.
signal uln_surface.sig "S near sample 18 then the surface waves from sample 75: long periods first" \
  "$uln" --start 2015-07-18T02:47:00 --step 8
# The local earthquake at CDV at full rate and thinned to show it whole.
signal cdv_onset.sig "P onset at sample 40: a zero-phase low-pass smears it back in time" \
  "$cdv" --start 0.6
signal cdv_local.sig "a local earthquake: P near sample 17 then S and the coda" \
  "$cdv" --start 0.5 --step 3
