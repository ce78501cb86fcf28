#!/usr/bin/env python3
"""Turns the results of bench/run into the tables of BENCHMARKS.md.

Run: python3 bench/summarize.py RESULTS_DIR   (prints Markdown)
"""

import json
import os
import statistics
import sys

TARGET_TRANSFORM = 3.0      # at most this many times FFTW's time
TARGET_IDLE = 0.2           # percent of a core
TARGET_ACTION_MS = 2.0      # CPU per panel action, redraw included
TARGET_FRAME_RATIO = 15.0   # peer imports / first frame, at least
TARGET_RSS_MB = 60.0
TARGET_RSS_DPR2_MB = 80.0   # at a device pixel ratio of 2
TARGET_MINIMAL_RATIO = 1.2  # real-window CPU per action against the minimal Qt program's
TARGET_LATENCY_MS = 0.5     # click to first pixels, at most this much after the minimal program


def load(out, name):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        text = f.read().strip()
    try:
        return json.loads(text)
    except json.JSONDecodeError:
        return None


def verdict(ok):
    return "met" if ok else "**missed**"


def benchmark_medians(out):
    data = load(out, "benchmarks.json")
    result = {}
    if not data:
        return result
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            result[b.get("run_name", b["name"])] = None
            continue
        if b.get("aggregate_name") == "median" or "aggregate_name" not in b:
            unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
            result[b.get("run_name", b["name"])] = b["cpu_time"] * unit  # microseconds
    return result


def us(v):
    return "n/a" if v is None else (f"{v:.3f}" if v < 10 else f"{v:.1f}")


def median_of(out, prefix, key):
    values = []
    n = 1
    while True:
        d = load(out, f"{prefix}_{n}.json")
        if d is None:
            break
        if key in d:
            values.append(d[key])
        n += 1
    return (statistics.median(values), values) if values else (None, [])


def window_vs_minimal(out, add):
    names = {"zoom": "the output view and back, 1:1",
             "recursive": "recursive filter typed by name, 1:1",
             "varied": "recursive filter typed by name, other numbers each time, 1:1",
             "spectrum": "filter spectrum drawn (24 moves) and answered in its box, 1:1",
             "mix": "output views and recursive filters alternating, 1:1",
             "mix_fitted": "the mix, window as it opens (canvas painted at its scale)"}
    rows = []
    for k in names:
        prog, progs = median_of(out, f"drive_{k}", "cpu_ms_per_action")
        mini, minis = median_of(out, f"minimal_{k}", "cpu_ms_per_action")
        if prog is not None:
            rows.append((k, prog, progs, mini, minis))
    if not rows:
        return
    add("### CPU per action in the real window beside the minimal Qt program (Xvfb 1600x1200, scale 4, xdotool)")
    add("")
    add("CPU of all the threads over the actions, less the idle rate; the minimal program "
        "(bench/window/minimal_window) gets the same xdotool input and repaints, for each event, "
        "the areas whose pixels Tealwave's window changed for it (recorded event by event in the "
        "same run). Median of the rounds, program and minimal program alternating.")
    add("")
    add(f"| actions | count | changed px per action (covered) | Tealwave ms | minimal ms | ratio | "
        f"target ≤ {TARGET_MINIMAL_RATIO:g}x | peak RSS MB |")
    add("|---|---|---|---|---|---|---|---|")
    for k, prog, progs, mini, minis in rows:
        rec = load(out, f"record_{k}.json") or {}
        d = load(out, f"drive_{k}_1.json") or {}
        ratio = None if not mini else prog / mini
        changed = rec.get("changed_pixels_per_action")
        covered = rec.get("covered_pixels_per_action")
        rss = d.get("peak_rss_kb")
        add(f"| {names[k]} | {d.get('actions', '')} | "
            f"{'n/a' if changed is None else f'{changed / 1e3:.0f} k ({covered / 1e3:.0f} k)'} | "
            f"{prog:.2f} ({', '.join(f'{v:.2f}' for v in progs)}) | "
            f"{'n/a' if mini is None else f'{mini:.2f}'} ({', '.join(f'{v:.2f}' for v in minis)}) | "
            f"{'n/a' if ratio is None else f'{ratio:.2f}'} | "
            f"{'n/a' if ratio is None else verdict(ratio <= TARGET_MINIMAL_RATIO)} | "
            f"{'n/a' if not rss else f'{rss / 1024:.1f}'} |")
    add("")
    latency = [(k, load(out, f"latency_{k}.json"), load(out, f"latency_minimal_{k}.json"))
               for k in names]
    latency = [(k, p, m) for k, p, m in latency
               if p and m and "click_to_pixels_median_ms" in p and "click_to_pixels_median_ms" in m]
    if latency:
        add("Click to first pixels (Qt's painting log: from sending the click to the next flush "
            "of the window), median over the clicks; and the flushes of the window per action "
            "in the same runs, for the same input:")
        add("")
        add(f"| actions | clicks | Tealwave ms | minimal ms | difference ms | "
            f"target ≤ {TARGET_LATENCY_MS:g} ms | flushes per action, Tealwave / minimal |")
        add("|---|---|---|---|---|---|---|")
        for k, p, m in latency:
            diff = p["click_to_pixels_median_ms"] - m["click_to_pixels_median_ms"]
            flushes = [d.get("flushes_per_action") for d in (p, m)]
            add(f"| {names[k]} | {p['clicks']} | {p['click_to_pixels_median_ms']:.2f} | "
                f"{m['click_to_pixels_median_ms']:.2f} | {diff:.2f} | "
                f"{verdict(diff <= TARGET_LATENCY_MS)} | "
                f"{' / '.join('n/a' if f is None else f'{f:.1f}' for f in flushes)} |")
        add("")


def paired_frames(out, add):
    rows = [(p, load(out, f"paired_{p}.json")) for p in ("tealwave", "zephran")]
    if not any(r and "ratio_median" in r for _, r in rows):
        return
    add("### First frame against the peer's imports, paired runs (Xvfb 1366x768)")
    add("")
    add(f"| program | pairs | first frame, median ms | peer, median ms | ratio median (min–max) | "
        f"target ≥ {TARGET_FRAME_RATIO:g} |")
    add("|---|---|---|---|---|---|")
    for p, r in rows:
        if not r or "ratio_median" not in r:
            continue
        add(f"| {p} | {r['pairs']} | {r['frame_median_ms']:.1f} | {r['peer_median_ms']:.0f} | "
            f"{r['ratio_median']:.1f} ({r['ratio_min']:.1f}–{r['ratio_max']:.1f}) | "
            f"{verdict(r['ratio_median'] >= TARGET_FRAME_RATIO)} |")
    add("")


def memory_at_ratio_2(out, add):
    rows = [(p, load(out, f"dpr2_{p}.json")) for p in ("tealwave", "zephran")]
    if not any(r and r.get("peak_rss_kb") for _, r in rows):
        return
    add("### Peak memory at a device pixel ratio of 2 (Xvfb 2732x1536, QT_SCALE_FACTOR=2)")
    add("")
    add(f"| program | peak RSS MB | target < {TARGET_RSS_DPR2_MB:g} MB | idle CPU % (schedstat) |")
    add("|---|---|---|---|")
    for p, r in rows:
        if not r or not r.get("peak_rss_kb"):
            continue
        mb = r["peak_rss_kb"] / 1024
        idle = r.get("cpu_percent_schedstat")
        add(f"| {p} | {mb:.1f} | {verdict(mb < TARGET_RSS_DPR2_MB)} | "
            f"{'n/a' if idle is None else f'{idle:.2f}'} |")
    add("")


def main():
    out = sys.argv[1]
    lines = []
    add = lines.append
    with open(os.path.join(out, "machine.txt")) as f:
        machine = f.read().strip().splitlines()
    add("### Machine")
    add("")
    for m in machine:
        add(f"- {m}")
    add("")

    med = benchmark_medians(out)
    if med:
        add("### Numerical cores (Google Benchmark, CPU time, median of the repetitions, "
            "repetitions interleaved at random)")
        add("")
        add("| benchmark | µs |")
        add("|---|---|")
        for name, v in sorted(med.items()):
            add(f"| {name} | {us(v)} |")
        add("")
        fw, iv = med.get("BM_fourier_transform_forward"), med.get("BM_fourier_transform_inverse")
        sfw, siv = med.get("BM_fftw_split_forward"), med.get("BM_fftw_split_inverse")
        ifw = med.get("BM_fftw_interleaved_forward")
        add("| transform ratio | value | target |")
        add("|---|---|---|")
        if fw and sfw:
            r = fw / sfw
            add(f"| forward / FFTW split in place | {r:.2f} | ≤ {TARGET_TRANSFORM:g}: {verdict(r <= TARGET_TRANSFORM)} |")
        if iv and siv:
            r = iv / siv
            add(f"| inverse / FFTW split in place (+ 1/256 scaling) | {r:.2f} | ≤ {TARGET_TRANSFORM:g}: {verdict(r <= TARGET_TRANSFORM)} |")
        if fw and ifw:
            add(f"| forward / FFTW interleaved in place (its best layout) | {fw / ifw:.2f} | (reference) |")
        add("")
        actions = [("recursive filter by name (lp2)", "BM_action_recursive_filter"),
                   ("spectrum drawn, minimum delay", "BM_action_spectrum_filter"),
                   ("impulse response drawn, zero phase", "BM_action_drawn_impulse_response"),
                   ("zoom view and back", "BM_action_zoom_view")]
        if any(med.get(f"{b}/canvas:1") for _, b in actions):
            add("Whole panel actions at scale 4 (canned answers, no transcript):")
            add("")
            add(f"| action | with the redraw into the canvas, ms | without drawing, ms | target < {TARGET_ACTION_MS:g} ms |")
            add("|---|---|---|---|")
            for label, b in actions:
                c, n = med.get(f"{b}/canvas:1"), med.get(f"{b}/canvas:0")
                if c is None:
                    continue
                add(f"| {label} | {c / 1e3:.2f} | {'n/a' if n is None else f'{n / 1e3:.3f}'} | "
                    f"{verdict(c / 1e3 < TARGET_ACTION_MS)} |")
            lines_us = med.get("BM_canvas_255_lines")
            if lines_us:
                add(f"\nOne curve of 255 line segments into the canvas: {lines_us:.0f} µs "
                    f"({lines_us / 255:.2f} µs a segment).")
            clear_us = med.get("BM_canvas_clear_window")
            if clear_us:
                add(f"Clearing the whole canvas (1304 x 984): {clear_us:.0f} µs.")
            add("")

    peer = load(out, "peer.json")
    peer_ms = peer["results"][0]["mean"] * 1e3 if peer else None
    peer_median_ms = peer["results"][0]["median"] * 1e3 if peer else None
    peer_cpu_ms = (peer["results"][0]["user"] + peer["results"][0]["system"]) * 1e3 if peer else None
    add("### Start to the first painted frame")
    add("")
    if peer_ms:
        add(f"Peer stack (`python3 -c \"import PyQt5.QtWidgets, matplotlib.pyplot, scipy.signal\"`): "
            f"mean {peer_ms:.0f} ms, median {peer_median_ms:.0f} ms, CPU {peer_cpu_ms:.0f} ms (hyperfine).")
    else:
        add("Peer stack: not measured (see the run's log).")
    add("")
    add(f"| program | Qt platform | first frame, median ms (min) | peer / first frame | target ≥ {TARGET_FRAME_RATIO:g} | "
        "CPU to the frame, ms | peer CPU / that |")
    add("|---|---|---|---|---|---|---|")
    for tag in ("offscreen", "xvfb"):
        for prog in ("tealwave", "zephran"):
            r = load(out, f"frame_{tag}_{prog}.json")
            if not r or "median_ms" not in r:
                add(f"| {prog} | {tag} | not measured | | | | |")
                continue
            ratio = peer_median_ms / r["median_ms"] if peer_median_ms else None
            cpu = r.get("cpu_median_ms")
            ratio_text = "n/a" if ratio is None else f"{ratio:.1f}"
            verdict_text = "n/a" if ratio is None else verdict(ratio >= TARGET_FRAME_RATIO)
            cpu_text = "n/a" if not cpu else f"{cpu:.0f}"
            cpu_ratio = "n/a" if not (cpu and peer_cpu_ms) else f"{peer_cpu_ms / cpu:.1f}"
            add(f"| {prog} | {tag} | {r['median_ms']:.1f} ({r['min_ms']:.1f}) | {ratio_text} | "
                f"{verdict_text} | {cpu_text} | {cpu_ratio} |")
    for prog in ("tealwave", "zephran"):
        path = os.path.join(out, f"mapped_xvfb_{prog}.txt")
        if os.path.exists(path):
            with open(path) as f:
                vals = sorted(int(v) / 1e3 for v in f.read().split())
            if vals:
                add(f"\n{prog} under Xvfb, start to window mapped (polled with xdotool search --onlyvisible --pid): "
                    f"median {vals[len(vals) // 2]:.0f} ms of {len(vals)} runs.")
    start_png = load(out, "start_png.json")
    if start_png:
        add(f"\nHeadless: the session tool from start to the start screen saved as PNG: "
            f"mean {start_png['results'][0]['mean'] * 1e3:.1f} ms.")
    add("")

    add("### Waiting for a click, peak memory")
    add("")
    add(f"| program | Qt platform | idle CPU, % of a core (stat / schedstat) | target < {TARGET_IDLE:g} % | "
        f"peak RSS MB | target < {TARGET_RSS_MB:g} MB |")
    add("|---|---|---|---|---|---|")
    for tag in ("offscreen", "xvfb"):
        for prog in ("tealwave", "zephran"):
            r = load(out, f"idle_{tag}_{prog}.json")
            if not r or "cpu_percent_stat" not in r:
                add(f"| {prog} | {tag} | not measured | | | |")
                continue
            sched = r.get("cpu_percent_schedstat")
            cpu = sched if sched is not None else r["cpu_percent_stat"]
            rss = r.get("peak_rss_kb")
            rss_mb = rss / 1024 if rss else None
            add(f"| {prog} | {tag} | {r['cpu_percent_stat']:.2f} / "
                f"{'n/a' if sched is None else f'{sched:.2f}'} | {verdict(cpu < TARGET_IDLE)} | "
                f"{'n/a' if rss_mb is None else f'{rss_mb:.1f}'} | "
                f"{'n/a' if rss_mb is None else verdict(rss_mb < TARGET_RSS_MB)} |")
    add("")

    window_vs_minimal(out, add)
    paired_frames(out, add)
    memory_at_ratio_2(out, add)

    canvas, plain = load(out, "session_canvas.json"), load(out, "session_plain.json")
    script = None
    if os.path.exists(os.path.join(out, "session_script.txt")):
        with open(os.path.join(out, "session_script.txt")) as f:
            script = f.read().strip()
    add("### CPU per panel action (session tool, scale 4)")
    add("")
    if canvas and script:
        add(f"Script: `{script}.session` (500 actions), minus the baseline `tealwave_start.session`; "
            "CPU = user + system, mean of the hyperfine runs.")
        add("")
        add(f"| run | baseline CPU ms | 500 actions CPU ms | per action ms | target < {TARGET_ACTION_MS:g} ms |")
        add("|---|---|---|---|---|")
        for label, data, judged in (("with the canvas (--png): drawing rendered", canvas, True),
                                    ("transcript only, nothing rendered", plain, False)):
            if not data:
                continue
            cpu = {r["command"]: (r["user"] + r["system"]) * 1e3 for r in data["results"]}
            base, acts = cpu.get("baseline"), cpu.get("actions")
            per = (acts - base) / 500
            add(f"| {label} | {base:.1f} | {acts:.1f} | {per:.2f} | "
                f"{verdict(per < TARGET_ACTION_MS) if judged else '(reference)'} |")
        t = os.path.join(out, "session_time.txt")
        if os.path.exists(t):
            with open(t) as f:
                for line in f:
                    if "Maximum resident" in line:
                        kb = int(line.rsplit(":", 1)[1])
                        add(f"\nPeak RSS of the 500-action run with the canvas: {kb / 1024:.1f} MB "
                            f"(the scripted platform keeps the whole transcript in memory).")
        if os.path.exists(os.path.join(out, "perf_skipped.txt")):
            add("\nperf stat: this machine exposes no instruction counter; instructions per action not measured.")
    else:
        add("Not measured (no script ran through; see the run's log).")
    add("")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
