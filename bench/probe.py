#!/usr/bin/env python3
"""Measurements of a program in a real window, with public tools only.

  probe.py first-frame --runs N [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py idle --seconds S [--cwd DIR] -- PROGRAM [ARGS...]

The first painted frame is taken from Qt's own painting log
(QT_LOGGING_RULES="qt.widgets.painting=true"): the first line in which the
widget repaint manager flushes a top-level window's backing store to the
screen, which happens once the window is shown with the drawn canvas. The
time runs from just before the program is started to the moment that line
arrives on the pipe.

`idle` starts the program under /usr/bin/time -v, waits for the first frame
and one more second, then reads utime+stime from /proc/PID/stat (and the
nanosecond on-CPU time from /proc/PID/schedstat) before and after S seconds
of waiting for a click, ends the program with SIGTERM and reads the peak
resident set size from time's report.

The Qt platform is the one of the environment (QT_QPA_PLATFORM=offscreen, or
xcb under xvfb-run). Results are printed as one JSON object.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FLUSH_MARK = "qt.widgets.painting Flushing"


def qt_env():
    env = dict(os.environ)
    env["QT_LOGGING_RULES"] = "qt.widgets.painting=true"
    env["QT_MESSAGE_PATTERN"] = "%{category} %{message}"
    return env


class Launched:
    """A started program whose stderr is drained by a thread; frame_ns is set
    when the first flush arrives, flushes counts them."""

    def __init__(self, argv, cwd):
        self.flushes = 0
        self.first_frame = threading.Event()
        self.frame_ns = None
        self.start_ns = time.perf_counter_ns()
        self.proc = subprocess.Popen(argv, cwd=cwd, env=qt_env(), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stderr:
            if FLUSH_MARK in raw.decode("utf-8", "replace"):
                self.flushes += 1
                if self.frame_ns is None:
                    self.frame_ns = time.perf_counter_ns()
                    self.first_frame.set()
        self.first_frame.set()  # the program ended without a frame

    def stop(self, pid=None):
        """Ends the program: pid when it runs under a wrapper (which then
        reports and exits), else the started process itself."""
        if pid is not None:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        elif self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=5)


def first_frame(args):
    times_ms = []
    for _ in range(args.runs):
        run = Launched(args.program, args.cwd)
        run.first_frame.wait(timeout=30)
        if run.frame_ns is not None:
            times_ms.append((run.frame_ns - run.start_ns) / 1e6)
        run.stop()
    if not times_ms:
        return {"error": "no frame was painted", "program": args.program}
    return {"program": args.program, "runs": len(times_ms),
            "median_ms": statistics.median(times_ms), "min_ms": min(times_ms),
            "mean_ms": statistics.fmean(times_ms), "max_ms": max(times_ms)}


def child_pid(parent):
    """The first child of parent (the program started by /usr/bin/time)."""
    for _ in range(500):
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                kids = f.read().split()
            if kids:
                return int(kids[0])
        except OSError:
            pass
        time.sleep(0.01)
    return None


def cpu_seconds(pid):
    """(utime + stime in seconds from stat, on-CPU seconds from schedstat)."""
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)
    sched = None
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            sched = int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        pass
    return ticks / os.sysconf("SC_CLK_TCK"), sched


def peak_rss_kb(report_path):
    with open(report_path) as f:
        for line in f:
            if "Maximum resident set size" in line:
                return int(line.rsplit(":", 1)[1])
    return None


def idle(args):
    with tempfile.NamedTemporaryFile(prefix="probe-time-", delete=False) as t:
        report = t.name
    run = Launched(["/usr/bin/time", "-v", "-o", report] + args.program, args.cwd)
    result = {"program": args.program, "seconds": args.seconds}
    pid = None
    try:
        pid = child_pid(run.proc.pid)
        run.first_frame.wait(timeout=30)
        if pid is None or run.frame_ns is None:
            result["error"] = "the program painted no frame"
            return result
        time.sleep(1.0)
        flushes_before = run.flushes
        stat0, sched0 = cpu_seconds(pid)
        wall0 = time.perf_counter()
        time.sleep(args.seconds)
        stat1, sched1 = cpu_seconds(pid)
        wall = time.perf_counter() - wall0
        result["cpu_percent_stat"] = 100.0 * (stat1 - stat0) / wall
        if sched0 is not None and sched1 is not None:
            result["cpu_percent_schedstat"] = 100.0 * (sched1 - sched0) / wall
        result["flushes_while_idle"] = run.flushes - flushes_before
        result["cpu_seconds_until_idle_end"] = stat1
    finally:
        run.stop(pid)
        result["peak_rss_kb"] = peak_rss_kb(report)
        os.unlink(report)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["first-frame", "idle"])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--cwd", default=None)
    argv = sys.argv[1:]
    if "--" not in argv:
        parser.error("the program follows --")
    cut = argv.index("--")
    args = parser.parse_args(argv[:cut])
    args.program = argv[cut + 1:]
    if not args.program:
        parser.error("no program given")
    result = first_frame(args) if args.mode == "first-frame" else idle(args)
    result["qt_platform"] = os.environ.get("QT_QPA_PLATFORM", "xcb" if os.environ.get("DISPLAY") else "")
    json.dump(result, sys.stdout)
    print()
    return 0 if "error" not in result else 1


if __name__ == "__main__":
    sys.exit(main())
