#!/usr/bin/env bash
# zephran-check on whole inventories: a 20 MB and a 200 MB StationXML file and
# the same 200 MB as 60 files, made by bench/make_inventory.py from the
# channels of the real StationXML files of tests/data/real/. Measures, against
# `xmllint --stream --noout` on the same file (the floor of reading that XML):
# the time on one core, the peak memory for both sizes, the 200 MB file gzip-compressed
# and on standard input, and the speed-up over
# files with one job per core. Writes $OUT/inventory.md and inventory.json.
#
#   bench/inventory_check.sh BIN_DIR OUT_DIR [repetitions]
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=$1 OUT=$2 REPS=${3:-3}
PY=/usr/bin/python3
DATA="$ROOT/tests/data/real/stationxml"
INV="$OUT/inventory"
CHECK="$BIN/zephran-check"
CORES=$(nproc)

if ! command -v xmllint > /dev/null; then
  echo "skipped: xmllint is missing (libxml2-utils)"
  exit 0
fi
mkdir -p "$INV"
[ -f "$INV/inv20.xml" ] || $PY "$ROOT/bench/make_inventory.py" "$DATA" "$INV/inv20.xml" 20
[ -f "$INV/inv200.xml" ] || $PY "$ROOT/bench/make_inventory.py" "$DATA" "$INV/inv200.xml" 200
[ -d "$INV/parts" ] || $PY "$ROOT/bench/make_inventory.py" "$DATA" "$INV/parts" 200 --files 60
[ -f "$INV/inv200.xml.gz" ] || gzip -1 -n -c "$INV/inv200.xml" > "$INV/inv200.xml.gz"

# best_of N command...: "wall-seconds peak-kilobytes cpu-seconds" (bench/best_of.sh).
source "$ROOT/bench/best_of.sh"

read -r lint200 lint200_kb lint200_cpu <<< "$(best_of "$REPS" xmllint --stream --noout "$INV/inv200.xml")"
read -r one200 one200_kb one200_cpu <<< "$(best_of "$REPS" "$CHECK" --jobs 1 --csv "$INV/inv200.xml")"
# The same 200 MB gzip-compressed, and on standard input.
read -r gz200 gz200_kb gz200_cpu <<< "$(best_of "$REPS" "$CHECK" --jobs 1 --csv "$INV/inv200.xml.gz")"
read -r in200 in200_kb in200_cpu <<< "$(best_of "$REPS" bash -c "'$CHECK' --jobs 1 --csv - < '$INV/inv200.xml'")"
read -r lint20 lint20_kb lint20_cpu <<< "$(best_of "$REPS" xmllint --stream --noout "$INV/inv20.xml")"
read -r one20 one20_kb one20_cpu <<< "$(best_of "$REPS" "$CHECK" --jobs 1 --csv "$INV/inv20.xml")"
read -r files1 _ _ <<< "$(best_of "$REPS" "$CHECK" --jobs 1 --csv "$INV/parts")"
read -r filesn filesn_kb _ <<< "$(best_of "$REPS" "$CHECK" --jobs "$CORES" --csv "$INV/parts")"
# The machine's own ceiling for the same split: xmllint over the 60 files one
# after another and in one process per core (xargs -P).
lint_all() { find "$INV/parts" -name '*.xml' | sort | xargs -n 4 -P "$1" xmllint --stream --noout; }
export INV
read -r lintfiles1 _ _ <<< "$(best_of "$REPS" bash -c "$(declare -f lint_all); lint_all 1")"
read -r lintfilesn _ _ <<< "$(best_of "$REPS" bash -c "$(declare -f lint_all); lint_all $CORES")"
LOAD=$(cut -d' ' -f1 /proc/loadavg)
# Instructions (callgrind) on the 20 MB file: a count that other load on the
# machine does not move.
INSTR_CHECK=0 INSTR_LINT=0
if command -v valgrind > /dev/null; then
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  INSTR_CHECK=$(instructions "$CHECK" --jobs 1 --csv "$INV/inv20.xml")
  INSTR_LINT=$(instructions xmllint --stream --noout "$INV/inv20.xml")
fi
"$CHECK" --no-progress "$INV/inv200.xml" | tail -1 > "$OUT/inventory_summary.txt"

$PY - "$OUT" << PYEOF
import json, os, sys
out = sys.argv[1]
mb200 = os.path.getsize("$INV/inv200.xml") / 2**20
mb20 = os.path.getsize("$INV/inv20.xml") / 2**20
mbgz = os.path.getsize("$INV/inv200.xml.gz") / 2**20
r = dict(cores=$CORES, mb20=mb20, mb200=mb200, load_average=$LOAD,
         xmllint_200_cpu_s=$lint200_cpu, check_200_cpu_s=$one200_cpu,
         xmllint_20_cpu_s=$lint20_cpu, check_20_cpu_s=$one20_cpu,
         xmllint_200_s=$lint200, check_200_s=$one200, xmllint_20_s=$lint20, check_20_s=$one20,
         check_20_peak_mb=$one20_kb / 1024, check_200_peak_mb=$one200_kb / 1024,
         xmllint_200_peak_mb=$lint200_kb / 1024,
         files_1_job_s=$files1, files_all_jobs_s=$filesn, files_all_jobs_peak_mb=$filesn_kb / 1024,
         xmllint_files_1_s=$lintfiles1, xmllint_files_all_s=$lintfilesn,
         gzip_200_s=$gz200, gzip_200_cpu_s=$gz200_cpu, gzip_200_peak_mb=$gz200_kb / 1024,
         stdin_200_s=$in200, stdin_200_cpu_s=$in200_cpu, stdin_200_peak_mb=$in200_kb / 1024)
r["ratio_200"] = r["check_200_s"] / r["xmllint_200_s"]
r["ratio_20"] = r["check_20_s"] / r["xmllint_20_s"]
r["cpu_ratio_200"] = r["check_200_cpu_s"] / r["xmllint_200_cpu_s"]
r["cpu_ratio_20"] = r["check_20_cpu_s"] / r["xmllint_20_cpu_s"]
r["instructions_check_20"] = $INSTR_CHECK
r["instructions_xmllint_20"] = $INSTR_LINT
r["speedup"] = r["files_1_job_s"] / r["files_all_jobs_s"]
r["xmllint_speedup"] = r["xmllint_files_1_s"] / r["xmllint_files_all_s"]
json.dump(r, open(os.path.join(out, "inventory.json"), "w"), indent=1)
summary = open(os.path.join(out, "inventory_summary.txt")).read().strip()
lines = [
    "| measure | 20 MB file | 200 MB file | target |",
    "|---|---|---|---|",
    f"| size | {mb20:.1f} MB | {mb200:.1f} MB | |",
    f"| xmllint --stream --noout, one core | {r['xmllint_20_s']:.2f} s | {r['xmllint_200_s']:.2f} s | |",
    f"| zephran-check --jobs 1, one core | {r['check_20_s']:.2f} s | {r['check_200_s']:.2f} s | |",
    f"| wall time / xmllint | {r['ratio_20']:.2f} x | {r['ratio_200']:.2f} x | within 2 x |",
    f"| xmllint CPU time | {r['xmllint_20_cpu_s']:.2f} s | {r['xmllint_200_cpu_s']:.2f} s | |",
    f"| zephran-check CPU time | {r['check_20_cpu_s']:.2f} s | {r['check_200_cpu_s']:.2f} s | |",
    f"| CPU time / xmllint | **{r['cpu_ratio_20']:.2f} x** | **{r['cpu_ratio_200']:.2f} x** | within 2 x |",
    (f"| instructions (callgrind) | {r['instructions_check_20'] / r['instructions_xmllint_20']:.2f} x "
     f"({r['instructions_check_20'] / 1e9:.2f} / {r['instructions_xmllint_20'] / 1e9:.2f} G) | | |"
     if r["instructions_xmllint_20"] else "| instructions | valgrind missing | | |"),
    f"| zephran-check peak memory | **{r['check_20_peak_mb']:.1f} MB** | **{r['check_200_peak_mb']:.1f} MB** | under 50 MB |",
    "",
    f"Over files (the 200 MB as 60 files): {r['files_1_job_s']:.2f} s with one job, "
    f"{r['files_all_jobs_s']:.2f} s with {r['cores']} jobs: speed-up **{r['speedup']:.1f}** "
    f"= {r['speedup'] / r['cores']:.2f} x cores (target 0.7 x cores), peak memory "
    f"{r['files_all_jobs_peak_mb']:.1f} MB; load average of the machine {r['load_average']}. "
    f"The machine's ceiling for the same split, xmllint in one process per core against one "
    f"after another: {r['xmllint_files_1_s']:.2f} s / {r['xmllint_files_all_s']:.2f} s = "
    f"{r['xmllint_speedup']:.1f} = {r['xmllint_speedup'] / r['cores']:.2f} x cores.",
    "",
    f"The 200 MB file gzip-compressed ({mbgz:.1f} MB, gzip -1): CPU time "
    f"{r['gzip_200_cpu_s']:.2f} s, peak memory {r['gzip_200_peak_mb']:.1f} MB; on standard "
    f"input (as \"-\"): {r['stdin_200_cpu_s']:.2f} s, {r['stdin_200_peak_mb']:.1f} MB; from the "
    f"file itself {r['check_200_cpu_s']:.2f} s.",
    "",
    f"The 200 MB file: {summary}.",
]
open(os.path.join(out, "inventory.md"), "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
PYEOF
