#!/usr/bin/env bash
# tealwave-cut on generated recordings of 5, 80 and 320 MB (one channel,
# 100 Hz, Steim-2 in records of 4096 bytes, made by make_bench_recording with
# libmseed), the window at the start, in the middle and at the end, each beside
# two floors of libmseed's record reader over the same file:
# mseed_window_reference reads the headers only up to the window, then decodes
# what the window needs; mseed_headers_reference reads every header of the
# file (what any tool pays that must know them all before it cuts). They run
# alternately with the tool; the best of the repetitions is kept, and the peak
# resident memory of one more run of each. Writes $OUT/recording_cut.md and .txt.
#
#   bench/recording_cut.sh BIN_DIR OUT_DIR [repetitions] [DATA_DIR]
set -uo pipefail

BIN=$1 OUT=$2 REPS=${3:-5}
DATA=${4:-$OUT/../bench-recordings}
mkdir -p "$DATA"
epoch=$(date -u -d 2020-01-01T00:00:00 +%s)
export XDG_CACHE_HOME=$(realpath -m "$OUT")/cut-cache # absolute, or the tool ignores it
rm -rf "$XDG_CACHE_HOME"

# wall command...: the wall time of one run in seconds (the clock read just
# around it, microseconds resolution).
wall() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" > /dev/null 2> "$OUT/stderr.txt" || echo "failed: $* ($(cat "$OUT/stderr.txt"))" >&2
  t1=$(date +%s%N)
  awk "BEGIN {printf \"%.4f\", ($t1 - $t0) / 1e9}"
}

# best of the times given: the smallest.
best() { printf '%s\n' "$@" | sort -n | head -1; }

# peak command...: the peak resident size of one run in kB.
peak() {
  /usr/bin/time -f "%M" -o "$OUT/time.txt" "$@" > /dev/null 2>&1
  tail -1 "$OUT/time.txt"
}

iso() { date -u -d "@$((epoch + $1))" +%Y-%m-%dT%H:%M:%S; }

{
  echo "| file | window | first run | writing the index | with the index |" \
    "floor: headers to the window | floor: every header | ratio to the window floor" \
    "(first / writing / with) | first run / every header |" \
    "peak memory (first / writing / with / window floor / every header) |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
} > "$OUT/recording_cut.md"
for mb in 5 80 320; do
  file="$DATA/bench_${mb}mb.mseed"
  if [ ! -s "$file" ] || [ ! -s "$file.samples" ]; then
    "$BIN/make_bench_recording" "$file" "$mb" | awk '{print $3}' > "$file.samples" || exit 1
    sleep 1.1 # a file written within the last second is not indexed
  fi
  seconds=$(($(cat "$file.samples") / 100))
  for place in start middle end; do
    case $place in
      start) at=10 ;;
      middle) at=$((seconds / 2)) ;;
      end) at=$((seconds - 10)) ;;
    esac
    start=$(iso "$at")
    args=("$file" --start "$start" -o "$OUT/cut.sig" --replace)
    index="$XDG_CACHE_HOME/tealwave-cut"
    first=() writing=() with=() ref=() all=()
    for _ in $(seq "$REPS"); do # alternating, each run of the tool followed by one of the floor
      first+=("$(wall "$BIN/tealwave-cut" "${args[@]}" --no-index)")
      ref+=("$(wall "$BIN/mseed_window_reference" "$file" "$start")")
      rm -rf "$index"
      writing+=("$(wall "$BIN/tealwave-cut" "${args[@]}")")
      ref+=("$(wall "$BIN/mseed_window_reference" "$file" "$start")")
      with+=("$(wall "$BIN/tealwave-cut" "${args[@]}")")
      ref+=("$(wall "$BIN/mseed_window_reference" "$file" "$start")")
      all+=("$(wall "$BIN/mseed_headers_reference" "$file")")
    done
    f=$(best "${first[@]}") w=$(best "${writing[@]}") i=$(best "${with[@]}") r=$(best "${ref[@]}")
    a=$(best "${all[@]}")
    fkb=$(peak "$BIN/tealwave-cut" "${args[@]}" --no-index)
    rm -rf "$index"
    wkb=$(peak "$BIN/tealwave-cut" "${args[@]}")
    ikb=$(peak "$BIN/tealwave-cut" "${args[@]}")
    rkb=$(peak "$BIN/mseed_window_reference" "$file" "$start")
    akb=$(peak "$BIN/mseed_headers_reference" "$file")
    kept=$(cat "$index"/*.idx 2> /dev/null | wc -c)
    echo "$mb MB $place ($start): first $f s ${fkb} kB, writing $w s ${wkb} kB," \
      "with the index $i s ${ikb} kB (index ${kept:-0} bytes), reference $r s ${rkb} kB," \
      "every header $a s ${akb} kB"
    awk -v mb="$mb" -v p="$place" -v f="$f" -v w="$w" -v i="$i" -v r="$r" -v a="$a" -v fk="$fkb" \
      -v wk="$wkb" -v ik="$ikb" -v rk="$rkb" -v ak="$akb" 'BEGIN {
      printf "| %d MB | %s | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.2f / %.2f / %.2f | %.2f | %.1f / %.1f / %.1f / %.1f / %.1f MB |\n",
        mb, p, f * 1e3, w * 1e3, i * 1e3, r * 1e3, a * 1e3, f / r, w / r, i / r, f / a,
        fk / 1024, wk / 1024, ik / 1024, rk / 1024, ak / 1024
    }' >> "$OUT/recording_cut.md"
  done
done | tee "$OUT/recording_cut.txt"
rm -rf "$OUT/cut.sig" "$OUT/time.txt" "$OUT/stderr.txt" "$XDG_CACHE_HOME"
cat "$OUT/recording_cut.md"
