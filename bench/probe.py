#!/usr/bin/env python3
"""Measurements of a program in a real window, with public tools only.

  probe.py first-frame --runs N [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py idle --seconds S [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py paired-frame --runs N --peer COMMAND [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py drive --actions N [--kind mix|zoom|recursive] [--floor] [--canvas WxH]
                 [--fit canvas|screen] [--cwd DIR] -- TEALWAVE
                                                  (needs an X display and xdotool)

The first painted frame is taken from Qt's own painting log
(QT_LOGGING_RULES="qt.widgets.painting=true"): the first line in which the
widget repaint manager flushes a top-level window's backing store to the
screen, which happens once the window is shown with the drawn canvas. The
time runs from just before the program is started to the moment that line
arrives on the pipe.

`idle` starts the program under /usr/bin/time -v (without the painting log),
waits until its CPU time has stopped rising (it waits for a click), then reads utime+stime from /proc/PID/stat (and the
nanosecond on-CPU time from /proc/PID/schedstat) before and after S seconds
of waiting for a click, ends the program with SIGTERM and reads the peak
resident set size from time's report.

The Qt platform is the one of the environment (QT_QPA_PLATFORM=offscreen, or
xcb under xvfb-run). `drive` runs Tealwave in a real window under X with xdotool as the user: the
start click, quake.sig typed into the file dialogue, the click after the
text; then N panel actions (zoom view and back, recursive filters typed by
name), each sent when the previous one has been answered, and the end panel.
The CPU of the actions is the program's CPU (all its threads) over that
stretch less its idle rate, measured just after over the same length of time;
the peak resident set size is that of the whole run. With --floor the same
clicks land where the program ignores them (above the frame) and the same keys
are typed while no prompt waits: what receiving the input costs. Canvas points
are mapped to the window as it shows the canvas (--canvas, --fit).

`paired-frame` alternates a start of the program (to its first frame) and a
start of the peer command, and gives the ratio of each pair.

Results are printed as one JSON object.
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

    def __init__(self, argv, cwd, log=True):
        self.flushes = 0
        self.first_frame = threading.Event()
        self.frame_ns = None
        self.start_ns = time.perf_counter_ns()
        self.proc = subprocess.Popen(argv, cwd=cwd, env=qt_env() if log else dict(os.environ),
                                     stdin=subprocess.DEVNULL,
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
    times_ms, cpu_ms = [], []
    for _ in range(args.runs):
        run = Launched(args.program, args.cwd)
        run.first_frame.wait(timeout=30)
        if run.frame_ns is not None:
            times_ms.append((run.frame_ns - run.start_ns) / 1e6)
            try:  # CPU used up to the frame (read just after it arrived)
                stat, sched = cpu_seconds(run.proc.pid)
                cpu_ms.append(1e3 * (sched if sched is not None else stat))
            except OSError:
                pass
        run.stop()
    if not times_ms:
        return {"error": "no frame was painted", "program": args.program}
    return {"program": args.program, "runs": len(times_ms),
            "median_ms": statistics.median(times_ms), "min_ms": min(times_ms),
            "mean_ms": statistics.fmean(times_ms), "max_ms": max(times_ms),
            "cpu_median_ms": statistics.median(cpu_ms) if cpu_ms else None}


def paired_frame(args):
    """First frames of the program and starts of the peer, alternating, one
    pair after the other: the ratio of each pair is taken on the same state of
    the machine."""
    frames_ms, peers_ms, ratios = [], [], []
    for _ in range(args.runs):
        run = Launched(args.program, args.cwd)
        run.first_frame.wait(timeout=30)
        frame = None if run.frame_ns is None else (run.frame_ns - run.start_ns) / 1e6
        run.stop()
        start = time.perf_counter_ns()
        subprocess.run(args.peer, shell=True, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        peer = (time.perf_counter_ns() - start) / 1e6
        if frame is None:
            continue
        frames_ms.append(frame)
        peers_ms.append(peer)
        ratios.append(peer / frame)
    if not ratios:
        return {"error": "no frame was painted", "program": args.program}
    return {"program": args.program, "pairs": len(ratios),
            "frame_median_ms": statistics.median(frames_ms),
            "peer_median_ms": statistics.median(peers_ms),
            "ratio_median": statistics.median(ratios), "ratio_min": min(ratios),
            "ratio_max": max(ratios)}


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
    """(utime + stime in seconds from stat, on-CPU seconds from schedstat),
    both of all the process's threads."""
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)
    sched = None
    try:
        total = 0
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        sched = total / 1e9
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
    run = Launched(["/usr/bin/time", "-v", "-o", report] + args.program, args.cwd, log=False)
    result = {"program": args.program, "seconds": args.seconds}
    pid = None
    try:
        pid = child_pid(run.proc.pid)
        if pid is None:
            result["error"] = "the program did not start"
            return result
        time.sleep(1.0)
        settle(pid)
        if run.proc.poll() is not None:
            result["error"] = "the program ended before it waited"
            return result
        stat0, sched0 = cpu_seconds(pid)
        wall0 = time.perf_counter()
        time.sleep(args.seconds)
        stat1, sched1 = cpu_seconds(pid)
        wall = time.perf_counter() - wall0
        result["cpu_percent_stat"] = 100.0 * (stat1 - stat0) / wall
        if sched0 is not None and sched1 is not None:
            result["cpu_percent_schedstat"] = 100.0 * (sched1 - sched0) / wall
        result["cpu_seconds_until_idle_end"] = stat1
    finally:
        run.stop(pid)
        result["peak_rss_kb"] = peak_rss_kb(report)
        os.unlink(report)
    return result


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def window_of(pid):
    for _ in range(500):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.01)
    return None


def settle(pid, quiet_ticks=3):
    """Waits until the program's CPU stops rising (the queued input is
    answered): quiet_ticks successive 50 ms looks with no new clock tick."""
    quiet, last = 0, cpu_seconds(pid)[0]
    for _ in range(2000):
        time.sleep(0.05)
        now = cpu_seconds(pid)[0]
        quiet = quiet + 1 if now == last else 0
        last = now
        if quiet >= quiet_ticks:
            return


# Canvas points of the panels at scale 4 on a 1600 x 1200 screen (frame at 100).
DRIVE_PANEL = {2: (1000, 300), 5: (400, 900), 6: (1000, 900)}
# A point of the canvas where a click does nothing: above and left of the frame.
DRIVE_IGNORED = (50, 50)
DRIVE_FILTERS = [("lp2", ["20", "0.7"]), ("hp1", ["16"]), ("bp2", ["16", "0.3"]),
                 ("lp1", ["24"]), ("he1", ["30", "8"])]


# Height of the status line below the canvas (window pixels):
# status_line_height in platform/qt/canvas_widget.h.
STATUS_LINE = 24


class WindowMapping:
    """Canvas points to window points of a window showing the canvas as large
    as it fits above the status line, centred (the window's pixels are the
    screen's)."""

    def __init__(self, scale, offset):
        self.scale, self.offset = scale, offset

    def __call__(self, x, y):
        return (round(self.offset[0] + x * self.scale), round(self.offset[1] + y * self.scale))


def window_mapping(win, args):
    """With --canvas WxH: resized to the canvas (--fit canvas, shown 1:1) or as
    it opened (--fit screen). Without it, 1:1."""
    if not args.canvas:
        return WindowMapping(1.0, (0, 0))
    cw, ch = (int(v) for v in args.canvas.split("x"))
    if args.fit == "canvas":
        xdo("windowsize", win, cw, ch + STATUS_LINE)
        time.sleep(0.3)
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win],
                         capture_output=True, text=True).stdout
    geometry = dict(line.split("=", 1) for line in out.split() if "=" in line)
    w, h = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    h -= STATUS_LINE
    scale = min(w / cw, h / ch)
    return WindowMapping(scale, ((w - cw * scale) / 2, (h - ch * scale) / 2))


def drive(args):
    with tempfile.NamedTemporaryFile(prefix="probe-time-", delete=False) as t:
        report = t.name
    run = Launched(["/usr/bin/time", "-v", "-o", report] + args.program, args.cwd, log=False)
    result = {"program": args.program, "actions": args.actions, "kind": args.kind}
    pid = None
    try:
        pid = child_pid(run.proc.pid)
        win = window_of(pid) if pid else None
        if win is None:
            result["error"] = "no window"
            return result
        settle(pid)
        at = window_mapping(win, args)
        result["window_scale"] = at.scale
        xdo("mousemove", "--window", win, *at(500, 300), "click", 1)
        time.sleep(1.0)  # the file dialogue opens
        xdo("type", "--delay", 10, "quake.sig")
        xdo("key", "Return")
        time.sleep(0.5)
        xdo("mousemove", "--window", win, *at(500, 300), "click", 1)
        settle(pid)
        cpu0 = cpu_seconds(pid)
        wall0 = time.perf_counter()
        zooms = recursive = 0
        for n in range(args.actions):
            if args.kind == "zoom" or (args.kind == "mix" and n % 2 == 0):
                x, y = at(*(DRIVE_IGNORED if args.floor else DRIVE_PANEL[5]))
                xdo("mousemove", "--window", win, x, y, "click", 1)
                settle(pid, 1)
                xdo("mousemove", "--window", win, x, y, "click", 1)
                zooms += 1
            else:
                name, numbers = DRIVE_FILTERS[n % len(DRIVE_FILTERS)]
                x, y = at(*(DRIVE_IGNORED if args.floor else DRIVE_PANEL[2]))
                xdo("mousemove", "--window", win, x, y, "click", 1)
                settle(pid, 1)
                for text in [name] + numbers:
                    xdo("type", "--delay", 5, text)
                    xdo("key", "Return")
                recursive += 1
            settle(pid, 2)
        wall = time.perf_counter() - wall0
        cpu1 = cpu_seconds(pid)
        # The idle rate over a stretch of the same length, just after.
        idle0 = cpu_seconds(pid)
        time.sleep(min(wall, 20.0))
        idle1 = cpu_seconds(pid)
        idle_wall = min(wall, 20.0)
        use = lambda a, b: (b[1] - a[1]) if a[1] is not None and b[1] is not None else (b[0] - a[0])
        # A thread that ends takes its schedstat with it: the idle figure may
        # come out a hair below zero; it is never taken as less than nothing.
        idle_rate = max(0.0, use(idle0, idle1) / idle_wall)
        busy = use(cpu0, cpu1) - idle_rate * wall
        result.update({"zoom_views": zooms, "recursive_filters": recursive,
                       "wall_seconds": wall, "cpu_seconds": use(cpu0, cpu1),
                       "idle_rate_percent": 100 * idle_rate,
                       "cpu_ms_per_action": 1e3 * busy / args.actions})
        if args.screenshot:
            subprocess.run(["import", "-window", "root", args.screenshot], check=False)
        xdo("mousemove", "--window", win, *at(*DRIVE_PANEL[6]), "click", 1)
        run.proc.wait(timeout=10)
    finally:
        run.stop(pid if run.proc.poll() is None else None)
        result["peak_rss_kb"] = peak_rss_kb(report)
        os.unlink(report)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["first-frame", "paired-frame", "idle", "drive"])
    parser.add_argument("--actions", type=int, default=100)
    parser.add_argument("--kind", choices=["mix", "zoom", "recursive"], default="mix",
                        help="drive: the actions sent (mix alternates zoom views and filters)")
    parser.add_argument("--screenshot", default=None, help="drive: picture of the screen at the end")
    parser.add_argument("--floor", action="store_true",
                        help="drive: the same input where the program ignores it")
    parser.add_argument("--canvas", default=None, help="drive: the canvas size, WxH")
    parser.add_argument("--fit", choices=["canvas", "screen"], default="screen",
                        help="drive: the window resized to the canvas, or as it opens")
    parser.add_argument("--peer", default=None, help="paired-frame: the peer's command")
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
    modes = {"first-frame": first_frame, "paired-frame": paired_frame, "idle": idle,
             "drive": drive}
    result = modes[args.mode](args)
    result["qt_platform"] = os.environ.get("QT_QPA_PLATFORM", "xcb" if os.environ.get("DISPLAY") else "")
    json.dump(result, sys.stdout)
    print()
    return 0 if "error" not in result else 1


if __name__ == "__main__":
    sys.exit(main())
