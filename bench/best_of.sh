# Sourced by the benchmark scripts that time whole runs of a program.
#
# best_of N command...: the smallest wall time (s) of N runs, the largest
# peak resident size (kB) and the smallest CPU time (user + system, s), as
# "seconds kilobytes cpu-seconds". On a machine shared with other work the CPU
# time of a one-core run is the steadier figure. Needs $OUT (a folder for the
# runs' time.txt and stderr.txt).
best_of() {
  local n=$1 best="" peak=0 cpu=""
  shift
  for _ in $(seq "$n"); do
    /usr/bin/time -f "%e %M %U %S" -o "$OUT/time.txt" "$@" > /dev/null 2> "$OUT/stderr.txt"
    read -r s kb u k <<< "$(tail -1 "$OUT/time.txt")" # after any "Command exited" line
    c=$(awk "BEGIN {print $u + $k}")
    if [ -z "$best" ] || awk "BEGIN {exit !($s < $best)}"; then best=$s; fi
    if [ -z "$cpu" ] || awk "BEGIN {exit !($c < $cpu)}"; then cpu=$c; fi
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$best $peak $cpu"
}
