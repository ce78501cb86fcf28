#!/usr/bin/env bash
# zephran-check on a large inventory with the whole chain evaluated: a 200 MB
# StationXML file made by bench/make_inventory.py from the real channels of
# tests/data/real/stationxml under varied codes (FIR stages and decimation
# among them), checked end to end (`zephran-check --jobs 1 --csv`, output to
# /dev/null) against `xmllint --stream --noout` on the same file. Measures
# wall and CPU time (best of N), peak memory (/usr/bin/time), how many channel
# epochs had their whole chain evaluated, and where the instructions go
# (callgrind on a 20 MB file of the same kind, whose count other load does not
# move). Writes $OUT/large_inventory.md and large_inventory.json.
#
#   bench/large_inventory.sh BIN_DIR OUT_DIR [repetitions]
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=$1 OUT=$2 REPS=${3:-5}
PY=/usr/bin/python3
DATA="$ROOT/tests/data/real/stationxml"
INV="$OUT/inventory"
CHECK="$BIN/zephran-check"

if ! command -v xmllint > /dev/null; then
  echo "skipped: xmllint is missing (libxml2-utils)"
  exit 0
fi
mkdir -p "$INV"
[ -f "$INV/inv200.xml" ] || $PY "$ROOT/bench/make_inventory.py" "$DATA" "$INV/inv200.xml" 200
[ -f "$INV/inv20.xml" ] || $PY "$ROOT/bench/make_inventory.py" "$DATA" "$INV/inv20.xml" 20

# best_of N command...: "wall-seconds peak-kilobytes cpu-seconds" (bench/best_of.sh).
source "$ROOT/bench/best_of.sh"

# Interleaved, so that a change of the machine's load falls on both.
lint="" check=""
for _ in $(seq "$REPS"); do
  lint+="$(best_of 1 xmllint --stream --noout "$INV/inv200.xml")"$'\n'
  check+="$(best_of 1 "$CHECK" --jobs 1 --csv --no-progress "$INV/inv200.xml")"$'\n'
done
echo "$lint" > "$OUT/large_lint_runs.txt"
echo "$check" > "$OUT/large_check_runs.txt"
"$CHECK" --jobs 1 --json --no-progress "$INV/inv200.xml" > "$OUT/large_inventory_report.json" 2> /dev/null
LOAD=$(cut -d' ' -f1 /proc/loadavg)

PROFILE="$OUT/large_inventory_profile.txt"
: > "$PROFILE"
INSTR_CHECK=0 INSTR_LINT=0
if command -v valgrind > /dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$OUT/callgrind.check" \
    "$CHECK" --jobs 1 --csv --no-progress "$INV/inv20.xml" > /dev/null 2> "$OUT/callgrind.check.log"
  valgrind --tool=callgrind --callgrind-out-file="$OUT/callgrind.lint" \
    xmllint --stream --noout "$INV/inv20.xml" > /dev/null 2> "$OUT/callgrind.lint.log"
  INSTR_CHECK=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$OUT/callgrind.check.log")
  INSTR_LINT=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$OUT/callgrind.lint.log")
  callgrind_annotate --inclusive=no --auto=no --threshold=100 "$OUT/callgrind.check" 2> /dev/null > "$PROFILE"
fi

$PY - "$OUT" "$INV/inv200.xml" "$LOAD" "$INSTR_CHECK" "$INSTR_LINT" << 'PYEOF'
import json, os, re, sys
out, inv, load, instr_check, instr_lint = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4] or 0), int(sys.argv[5] or 0)

def runs(name):
    rows = [l.split() for l in open(os.path.join(out, name)).read().split("\n") if l.strip()]
    return [dict(wall=float(r[0]), peak_mb=int(r[1]) / 1024, cpu=float(r[2])) for r in rows]

lint, check = runs("large_lint_runs.txt"), runs("large_check_runs.txt")
report = json.load(open(os.path.join(out, "large_inventory_report.json")))
channels = report["channels"]
chained = sum(1 for c in channels if c.get("chain_amplitude") is not None)
r = dict(mb=os.path.getsize(inv) / 2**20, channels=len(channels), chain_evaluated=chained,
         load_average=load,
         xmllint_wall=min(x["wall"] for x in lint), xmllint_cpu=min(x["cpu"] for x in lint),
         check_wall=min(x["wall"] for x in check), check_cpu=min(x["cpu"] for x in check),
         check_wall_max=max(x["wall"] for x in check), xmllint_wall_max=max(x["wall"] for x in lint),
         check_peak_mb=max(x["peak_mb"] for x in check), xmllint_peak_mb=max(x["peak_mb"] for x in lint),
         instructions_check_20=instr_check, instructions_xmllint_20=instr_lint)
r["wall_ratio"] = r["check_wall"] / r["xmllint_wall"]
r["cpu_ratio"] = r["check_cpu"] / r["xmllint_cpu"]
pairs = [c["cpu"] / l["cpu"] for c, l in zip(check, lint)]
r["cpu_ratio_range"] = [min(pairs), max(pairs)]
json.dump(r, open(os.path.join(out, "large_inventory.json"), "w"), indent=1)
met = lambda ok: "met" if ok else "**missed**"
lines = [
    "| measure | xmllint --stream --noout | zephran-check --jobs 1 --csv | ratio | target |",
    "|---|---|---|---|---|",
    f"| wall time, best of {len(check)} | {r['xmllint_wall']:.2f} s | {r['check_wall']:.2f} s | "
    f"{r['wall_ratio']:.2f} x | within 2.5 x: {met(r['wall_ratio'] <= 2.5)} |",
    f"| CPU time, best of {len(check)} | {r['xmllint_cpu']:.2f} s | {r['check_cpu']:.2f} s | "
    f"**{r['cpu_ratio']:.2f} x** (pairs {min(pairs):.2f} to {max(pairs):.2f}) | within 2.5 x: {met(r['cpu_ratio'] <= 2.5)} |",
]
if instr_lint:
    lines.append(f"| instructions (callgrind, the 20 MB file) | {instr_lint / 1e9:.2f} G | "
                 f"{instr_check / 1e9:.2f} G | {instr_check / instr_lint:.2f} x | |")
lines += [
    f"| peak memory (maximum resident set) | {r['xmllint_peak_mb']:.1f} MB | **{r['check_peak_mb']:.1f} MB** | | "
    f"below 50 MB: {met(r['check_peak_mb'] < 50)} |",
    "",
    f"{r['mb']:.1f} MB, {r['channels']} channel epochs, the whole chain evaluated at the overall "
    f"sensitivity's frequency for {r['chain_evaluated']}; load average {load} at the end.",
]
# Where the check's instructions go, by library and, in the tool itself, by folder.
shares = {}
# A line without an object in brackets is the executable's (callgrind names it once).
line_re = re.compile(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*?):(.*?)(?: \[(.*)\])?$")
for l in open(os.path.join(out, "large_inventory_profile.txt"), errors="replace"):
    m = line_re.match(l)
    if not m:
        continue
    n, source = int(m.group(1).replace(",", "")), m.group(2)
    obj = os.path.basename(m.group(4) or "zephran-check")
    if obj.startswith("zephran-check"):
        parts = source.lstrip("./").split("/")
        key = ("the standard library (inlined into the tool)" if source.startswith("/usr")
               else "zephran-check: " + "/".join(parts[:2] if parts[0] == "tools" else parts[:1]))
    else:
        key = obj.split(".so")[0]
    shares[key] = shares.get(key, 0) + n
if instr_check and shares:
    top = sorted(shares.items(), key=lambda kv: -kv[1])[:8]
    top.append(("the rest", instr_check - sum(v for _, v in top)))
    r["profile"] = {k: v / instr_check for k, v in top}
    lines += ["", "Instructions of zephran-check on the 20 MB file (callgrind, self cost): " +
              ", ".join(f"{k} {100 * v / instr_check:.1f} %" for k, v in top) + "."]
    json.dump(r, open(os.path.join(out, "large_inventory.json"), "w"), indent=1)
open(os.path.join(out, "large_inventory.md"), "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
PYEOF
