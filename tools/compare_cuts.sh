#!/bin/sh
# Runs two tealwave-cut binaries over every real recording of the tree with a table of
# options and compares what each wrote (signal file, messages, exit status):
# a change of the reading must keep every window. Exit status 1 when any differs.
# usage: compare_cuts.sh OLD NEW [RECORDING...]
set -u
old=$(realpath "$1") new=$(realpath "$2"); shift 2
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here"/../examples/recordings/*.mseed "$here"/../examples/recordings/*.sac \
  "$here"/../tests/data/real/waveforms/*
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
# Record indexes go to a cache of this run's own, never the user's.
export XDG_CACHE_HOME="$work/cache"
differ=0 runs=0
while IFS= read -r opts; do
  for f in "$@"; do
    case $f in *.md|*.xml) continue;; esac
    for side in old new; do
      cd "$work"
      eval "bin=\$$side"
      # shellcheck disable=SC2086
      mkdir -p "$work/$side" && cd "$work/$side" &&
        "$bin" "$f" -o out.sig $opts >"$work/$side.out" 2>"$work/$side.err"
      echo "exit $?" >>"$work/$side.out"
      [ -f out.sig ] && cat out.sig >>"$work/$side.out"
      rm -f out.sig; cd "$work"
    done
    runs=$((runs + 1))
    if ! cmp -s "$work/old.out" "$work/new.out" || ! cmp -s "$work/old.err" "$work/new.err"; then
      differ=$((differ + 1)); echo "DIFFERS: $(basename "$f") $opts"
      diff "$work/old.err" "$work/new.err" | head -4
      diff "$work/old.out" "$work/new.out" | head -6
    fi
  done
done <<OPTIONS

--start 0
--start 5
--start 37.3
--start 300
--start 2000
--start 9000
--start 80000
--start 2015-07-18T02:38:00
--start 2008-01-01T00:00:03
--step 2
--step 3 --start 11
--step 8
--step 8 --start 600
--step 25 --start 100
--at-peak
--at-peak --step 3
--at-peak --step 8
--at-peak --lowpass 0.2
--lowpass 0.1
--lowpass 0.05 --start 1000
--lowpass 2 --step 4 --start 1
--lowpass 0.001 --start 50
--step 2 --start 9000
--step 3 --start 2015-07-18T03:30:00
--step 25 --start 40000
--step 10 --start 250
--lowpass 0.01 --step 2 --start 30000
--lowpass 0.3 --start 3000
--lowpass 0.02 --step 5 --start 2015-07-18T03:00:00
--lowpass 20 --step 3 --start 200
--at-peak --lowpass 0.01 --step 4
--channel XX.NONE..BHZ
OPTIONS
echo "$runs runs, $differ differ"
[ "$differ" -eq 0 ]
