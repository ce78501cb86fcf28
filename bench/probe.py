#!/usr/bin/env python3
"""Measurements of a program in a real window, with public tools only.

  probe.py first-frame --runs N [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py idle --seconds S [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py paired-frame --runs N --peer COMMAND [--cwd DIR] -- PROGRAM [ARGS...]
  probe.py drive --actions N [--kind mix|zoom|recursive|spectrum|varied] [--floor] [--canvas WxH]
                 [--fit canvas|screen] [--latency] [--cwd DIR] -- TEALWAVE
  probe.py drive ... --minimal CHANGES -- MINIMAL_WINDOW CHANGES
  probe.py record --actions N [--kind ...] [--canvas WxH] [--fit ...] --changes CHANGES
                 --changes-tool WINDOW_CHANGES [--cwd DIR] -- TEALWAVE
                                                  (these need an X display and xdotool)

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
stretch less its idle rate, measured just after over the same length of time
(at most 5 s); the peak resident set size is that of the whole run. The kinds:
zoom (the output view and back), recursive (a filter typed by name), spectrum
(a filter spectrum drawn with 24 moves and answered in the message box with
Tab and space), mix (zoom views and filters alternating), varied (recursive
filters typed by name, with other numbers at each action: nothing drawn
comes back the same, so a repaint cannot be answered from pictures kept). With --floor the same
clicks land where the program ignores them (above the frame) and the same keys
are typed while no prompt waits: what receiving the input costs. Canvas points
are mapped to the window as it shows the canvas (--canvas, --fit).

`record` drives Tealwave through the same actions one X event at a time (each
press, release, move, key down and key up its own xdotool call), waits after
each until the program has stopped using CPU, and asks bench/window/
window_changes what changed in the window's pixels: CHANGES holds, per event,
the changed area as rectangles, and where the program opened its message box.
`drive --minimal CHANGES` drives bench/window/minimal_window with those, a
window of the same size: the same xdotool input, and for each event the same
areas repainted (a plain fill), the same box opened; what Qt itself needs.
`--latency` runs with Qt's painting log and gives the time from sending each
click to the program's next flush of its window, and the flushes per action
(for the program and the minimal one alike: the flushes each had for the
same input).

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

# One line a flush: Qt also logs each widget region of it ("Flushing QRegion ... of
# QWidget"), which would count a flush twice or more.
FLUSH_MARK = "qt.widgets.painting Flushing top level"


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
        self.flush_ns = []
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
                self.flush_ns.append(time.perf_counter_ns())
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
DRIVE_PANEL = {2: (1000, 300), 4: (1000, 600), 5: (400, 900), 6: (1000, 900)}
# A point of the canvas where a click does nothing: above and left of the frame.
DRIVE_IGNORED = (50, 50)
DRIVE_FILTERS = [("lp2", ["20", "0.7"]), ("hp1", ["16"]), ("bp2", ["16", "0.3"]),
                 ("lp1", ["24"]), ("he1", ["30", "8"])]
# What each of those filters asks for: a corner period (samples) or a damping.
DRIVE_FILTER_VALUES = {"lp2": "pd", "hp1": "p", "bp2": "pd", "lp1": "p", "he1": "pp"}


def varied_filter(n):
    """The filter of action n with numbers of its own: periods of 8 to 47
    samples and dampings of 0.2 to 0.9, no two actions of the same filter
    alike within 40 actions, so that no picture drawn before comes back."""
    name = DRIVE_FILTERS[n % len(DRIVE_FILTERS)][0]
    numbers = []
    for k, what in enumerate(DRIVE_FILTER_VALUES[name]):
        if what == "p":
            numbers.append(str(8 + (7 * n + 13 * k) % 40))
        else:
            numbers.append(f"0.{2 + (3 * n) % 8}")
    return name, numbers
# The filter spectrum panel at the same scale (tealwave/shell/program.cpp's
# layout, frame_left 100): frequency column 0, the top of the plot area and
# the spectrum's base line; a column is 4 pixels wide.
SPECTRUM_COLUMN0, SPECTRUM_TOP, SPECTRUM_BASE = 804, 480, 704
# The box that asks about a drawn spectrum (tealwave/spectral/spectrum_entry.cpp).
SPECTRUM_BOX = "Is this what you wanted?|NO, try again ==>|YES, Zero Phase|YES, Minimum Delay"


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


def geometry_of(win):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win],
                         capture_output=True, text=True).stdout
    g = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def window_mapping(win, args, size=None):
    """With --canvas WxH: resized to the canvas (--fit canvas, shown 1:1) or as
    it opened (--fit screen); size (W, H), when given, is the size to take
    (the minimal program takes the size Tealwave's window had). Without
    --canvas, 1:1."""
    if not args.canvas:
        return WindowMapping(1.0, (0, 0))
    cw, ch = (int(v) for v in args.canvas.split("x"))
    if size is None and args.fit == "canvas":
        size = (cw, ch + STATUS_LINE)
    if size is not None:
        xdo("windowsize", win, *size)
        time.sleep(0.3)
    w, h = geometry_of(win)[2:]
    h -= STATUS_LINE
    scale = min(w / cw, h / ch)
    return WindowMapping(scale, ((w - cw * scale) / 2, (h - ch * scale) / 2))


def spectrum_drag(i):
    """The press, 24 moves and the release of a drawn spectrum (canvas points)."""
    c0, c1 = 1 + i % 7, 40 + (i * 13) % 88
    y0 = SPECTRUM_TOP + 20 + (i * 11) % 120
    y1 = SPECTRUM_BASE - 10 - (i * 17) % 150
    x0, x1 = SPECTRUM_COLUMN0 + 4 * c0 + 1, SPECTRUM_COLUMN0 + 4 * c1 + 1
    return [(x0 + (x1 - x0) * k / 24, y0 + (y1 - y0) * k / 24) for k in range(25)]


def action_steps(kind, n, floor):
    """The steps of action n: ("click", point), ("type", text), ("key", name),
    ("drag", points), ("settle", quiet ticks) and ("box",): wait for the
    program's message box. Canvas points; with floor, where nothing answers."""
    def at(panel):
        return DRIVE_IGNORED if floor else DRIVE_PANEL[panel]
    if kind == "zoom" or (kind == "mix" and n % 2 == 0):
        steps = [("click", at(5)), ("settle", 1), ("click", at(5))]
    elif kind == "spectrum":
        drag = spectrum_drag(n)
        if floor:
            drag = [(DRIVE_IGNORED[0] + x / 20, DRIVE_IGNORED[1]) for x, _ in drag]
        # "YES, Zero Phase" or "YES, Minimum Delay": Tab from the first button.
        tabs = [("key", "Tab")] * (1 + n % 2)
        steps = ([("click", at(4)), ("settle", 1), ("drag", drag), ("settle", 1)] +
                 ([] if floor else [("box",)]) + tabs + [("key", "space")])
    else:
        name, numbers = varied_filter(n) if kind == "varied" else DRIVE_FILTERS[n % len(DRIVE_FILTERS)]
        steps = [("click", at(2)), ("settle", 1)]
        for text in [name] + numbers:
            steps += [("type", text), ("key", "Return")]
    return steps + [("settle", 2)]


KEYSYMS = {".": "period", "-": "minus"}


def low_level(step, at):
    """The X events of a step, as xdotool commands one event each, with the
    kind and window point the receiving widget sees."""
    kind = step[0]
    if kind == "click":
        x, y = at(*step[1])
        return [(["mousemove", x, y], "move", (x, y)), (["mousedown", 1], "press", (x, y)),
                (["mouseup", 1], "release", (x, y))]
    if kind == "drag":
        points = [at(*p) for p in step[1]]
        events = [(["mousemove", *points[0]], "move", points[0]),
                  (["mousedown", 1], "press", points[0])]
        events += [(["mousemove", *p], "move", p) for p in points[1:]]
        return events + [(["mouseup", 1], "release", points[-1])]
    if kind in ("type", "key"):
        names = [KEYSYMS.get(c, c) for c in step[1]] if kind == "type" else [step[1]]
        events = []
        for name in names:
            events += [(["keydown", name], "key", (0, 0)), (["keyup", name], "keyup", (0, 0))]
        return events
    return []


def windows_of(pid):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                          capture_output=True, text=True).stdout.split()


def wait_for_box(pid, timeout=3.0):
    end = time.perf_counter() + timeout
    while len(windows_of(pid)) < 2 and time.perf_counter() < end:
        time.sleep(0.01)


def send(step, win, at, pid, clicks=None, flushes=None):
    """Sends a step as the user would; with clicks, the time from each click
    to the program's next flush is appended (needs flushes, the run's list of
    flush times)."""
    kind = step[0]
    if kind == "click":
        t0 = time.perf_counter_ns()
        xdo("mousemove", "--window", win, *at(*step[1]), "click", 1)
        if clicks is not None:
            settle(pid, 1)
            after = [t for t in flushes if t > t0]
            if after:
                clicks.append((after[0] - t0) / 1e6)
    elif kind == "drag":
        points = [at(*p) for p in step[1]]
        xdo("mousemove", "--window", win, *points[0], "mousedown", 1)
        for p in points[1:]:
            xdo("mousemove", "--window", win, *p)
        xdo("mouseup", 1)
    elif kind == "type":
        xdo("type", "--delay", 5, step[1])
    elif kind == "key":
        xdo("key", step[1])
    elif kind == "settle":
        settle(pid, step[1])
    elif kind == "box":
        wait_for_box(pid)


def start_tealwave(run, pid, win, at):
    """The start click, quake.sig typed into the file dialogue, the click
    after the text: the program then waits for a panel click."""
    settle(pid)
    xdo("mousemove", "--window", win, *at(500, 300), "click", 1)
    time.sleep(1.0)  # the file dialogue opens
    xdo("type", "--delay", 10, "quake.sig")
    xdo("key", "Return")
    time.sleep(0.5)
    xdo("mousemove", "--window", win, *at(500, 300), "click", 1)
    settle(pid)


def minimal_size(changes):
    with open(changes) as f:
        for line in f:
            words = line.split()
            if words[:1] == ["size"]:
                return int(words[1]), int(words[2])
    return None


def drive(args):
    with tempfile.NamedTemporaryFile(prefix="probe-time-", delete=False) as t:
        report = t.name
    run = Launched(["/usr/bin/time", "-v", "-o", report] + args.program, args.cwd,
                   log=args.latency)
    result = {"program": args.program, "actions": args.actions, "kind": args.kind}
    pid = None
    try:
        pid = child_pid(run.proc.pid)
        win = window_of(pid) if pid else None
        if win is None:
            result["error"] = "no window"
            return result
        settle(pid)
        at = window_mapping(win, args, minimal_size(args.minimal) if args.minimal else None)
        result["window_scale"] = at.scale
        if not args.minimal:
            start_tealwave(run, pid, win, at)
        clicks = [] if args.latency else None
        cpu0 = cpu_seconds(pid)
        flushes0 = run.flushes
        wall0 = time.perf_counter()
        for n in range(args.actions):
            for step in action_steps(args.kind, n, args.floor):
                send(step, win, at, pid, clicks, run.flush_ns)
        wall = time.perf_counter() - wall0
        cpu1 = cpu_seconds(pid)
        # The idle rate over a stretch of the same length, just after.
        idle0 = cpu_seconds(pid)
        time.sleep(min(wall, 5.0))
        idle1 = cpu_seconds(pid)
        idle_wall = min(wall, 5.0)
        use = lambda a, b: (b[1] - a[1]) if a[1] is not None and b[1] is not None else (b[0] - a[0])
        # A thread that ends takes its schedstat with it: the idle figure may
        # come out a hair below zero; it is never taken as less than nothing.
        idle_rate = max(0.0, use(idle0, idle1) / idle_wall)
        busy = use(cpu0, cpu1) - idle_rate * wall
        result.update({"wall_seconds": wall, "cpu_seconds": use(cpu0, cpu1),
                       "idle_rate_percent": 100 * idle_rate,
                       "cpu_ms_per_action": 1e3 * busy / args.actions})
        if args.latency:
            result["flushes_per_action"] = (run.flushes - flushes0) / args.actions
        if clicks:
            result.update({"clicks": len(clicks), "click_to_pixels_median_ms":
                           statistics.median(clicks), "click_to_pixels_min_ms": min(clicks)})
        if args.screenshot:
            subprocess.run(["import", "-window", "root", args.screenshot], check=False)
        if not args.minimal:
            xdo("mousemove", "--window", win, *at(*DRIVE_PANEL[6]), "click", 1)
            run.proc.wait(timeout=10)
    finally:
        run.stop(pid if run.proc.poll() is None else None)
        result["peak_rss_kb"] = peak_rss_kb(report)
        os.unlink(report)
    return result


def settle_fine(pid, quiet_ms=40):
    """Waits until the program has used no CPU (all threads, nanoseconds) for
    quiet_ms: finer than settle, for the recording."""
    quiet, last = 0.0, cpu_seconds(pid)[1]
    end = time.perf_counter() + 5
    while quiet < quiet_ms and time.perf_counter() < end:
        time.sleep(0.005)
        now = cpu_seconds(pid)[1]
        quiet = quiet + 5 if now - last < 2e-5 else 0.0
        last = now


class Changes:
    """bench/window/window_changes over a window: what changed since the last
    grab, as rectangles; mask (x, y, w, h) is left as it was (a box over it)."""

    def __init__(self, tool, win):
        self.proc = subprocess.Popen([tool, win], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)

    def grab(self, mask=None):
        line = "grab" if mask is None else "grab " + ",".join(map(str, mask))
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        words = self.proc.stdout.readline().split()
        return int(words[0]), int(words[1]), words[2:]

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.flush()
        self.proc.wait(timeout=10)


def record(args):
    """Drives Tealwave through the actions one X event at a time and writes,
    for each event, what changed in the window's pixels (--changes): the
    input of bench/window/minimal_window."""
    run = Launched(args.program, args.cwd, log=False)
    result = {"program": args.program, "actions": args.actions, "kind": args.kind}
    pid = run.proc.pid
    try:
        win = window_of(pid)
        if win is None:
            result["error"] = "no window"
            return result
        settle(pid)
        at = window_mapping(win, args)
        start_tealwave(run, pid, win, at)
        wx, wy, ww, wh = geometry_of(win)
        lines = [f"size {ww} {wh}"]
        changes = Changes(args.changes_tool, win)
        changes.grab()
        box = None
        events = changed = covered = 0
        for n in range(args.actions):
            for step in action_steps(args.kind, n, args.floor):
                for command, kind, (x, y) in low_level(step, at):
                    if kind in ("move", "press", "release") and command[0] == "mousemove":
                        command = ["mousemove", "--window", win, *command[1:]]
                    boxed = box is not None
                    xdo(*command)
                    settle_fine(pid)
                    others = [w for w in windows_of(pid) if w != win]
                    opened = None
                    if others and box is None:
                        bx, by, bw, bh = geometry_of(others[0])
                        box = (bx - wx, by - wy, bw, bh)
                        opened = (bx, by)
                    elif not others:
                        box = None
                    c, cov, rects = changes.grab(box)
                    events, changed, covered = events + 1, changed + c, covered + cov
                    lines.append(f"{'boxed ' if boxed else ''}{kind} {x} {y} : {' '.join(rects)}")
                    if opened:
                        lines.append(f"box {opened[0]} {opened[1]} {SPECTRUM_BOX}")
        changes.close()
        with open(args.changes, "w") as f:
            f.write("\n".join(lines) + "\n")
        result.update({"events": events, "changed_pixels_per_action": changed / args.actions,
                       "covered_pixels_per_action": covered / args.actions,
                       "window": [ww, wh]})
        xdo("mousemove", "--window", win, *at(*DRIVE_PANEL[6]), "click", 1)
        run.proc.wait(timeout=10)
    finally:
        run.stop()
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["first-frame", "paired-frame", "idle", "drive", "record"])
    parser.add_argument("--actions", type=int, default=100)
    parser.add_argument("--kind", choices=["mix", "zoom", "recursive", "spectrum", "varied"],
                        default="mix", help="drive, record: the actions sent (mix alternates zoom "
                        "views and filters; varied: filters with other numbers each time)")
    parser.add_argument("--minimal", default=None,
                        help="drive: the program is bench/window/minimal_window with these changes")
    parser.add_argument("--latency", action="store_true",
                        help="drive: with Qt's painting log, the time from each click to a flush")
    parser.add_argument("--changes", default=None, help="record: the file of changes written")
    parser.add_argument("--changes-tool", default=None, help="record: bench/window/window_changes")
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
             "drive": drive, "record": record}
    result = modes[args.mode](args)
    result["qt_platform"] = os.environ.get("QT_QPA_PLATFORM", "xcb" if os.environ.get("DISPLAY") else "")
    json.dump(result, sys.stdout)
    print()
    return 0 if "error" not in result else 1


if __name__ == "__main__":
    sys.exit(main())
