#!/usr/bin/python3
"""Reference tables for Tealwave's recursive and drawn filters, from SciPy/NumPy.

Run from this folder with Debian's interpreter (numpy and scipy installed):
    /usr/bin/python3 make_reference.py

Writes
- recursive_reference.txt: one line per filter case,
      name T0 h0 T h  b0 b1 b2  a1 a2  y0 ... y255
  T0, h0, T, h are the typed old/new corner periods (samples) and dampings
  (0 where unused); b, a are the digital section from scipy.signal.bilinear
  (fs = 1, that is s = 2 (1 - 1/z) / (1 + 1/z) with one sample as time unit)
  of the analogue prototype with the pre-warped corner T' = pi / tan(pi / T),
  normalised to a0 = 1; y is lfilter(b, a) of a unit impulse, 256 samples.
- signal.sig: the input signal of the session tests (256 numbers, 6 decimals,
  then one text line).
- session_reference.txt: one line per session case,
      typed-lines-joined-by-| y0 ... y255
  where y is lfilter(b, a) of signal.sig (the output the session stores).
- drawn_reference.txt: the drawn filters. For each stroke (mouse states on a
  1024-pixel-high desktop, scale 4): a line "stroke x,y,buttons;...", then
  "drawn" and the 256 samples of the drawn response after the rotation (time
  zero at index 0), then "zero_phase" and "minimum_delay" with the 256
  outputs for signal.sig. The minimum-delay filter is the cepstral
  construction with the power floored 1e-5 below its peak.
"""
import math

import numpy as np
from scipy import signal

N = 256


def prewarp(period):
    return math.pi / math.tan(math.pi / period)


def omega(period):
    return 2.0 * math.pi / prewarp(period)


def design(name, T0=12.0, h0=0.0, T=12.0, h=0.0):
    """(b, a) of the digital section, a[0] = 1, both of length 3."""
    if name == "dif":
        b, a = [1.0, -1.0], [1.0]
    else:
        w, w0 = omega(T), omega(T0)
        proto = {
            "int": ([1.0], [1.0, 0.0]),
            "lp1": ([w], [1.0, w]),
            "hp1": ([1.0, 0.0], [1.0, w]),
            "he1": ([1.0, w0], [1.0, w]),
            "le1": ([w / w0, w], [1.0, w]),
            "lp2": ([w * w], [1.0, 2 * h * w, w * w]),
            "hp2": ([1.0, 0.0, 0.0], [1.0, 2 * h * w, w * w]),
            "bp2": ([w, 0.0], [1.0, 2 * h * w, w * w]),
            "he2": ([1.0, 2 * h0 * w0, w0 * w0], [1.0, 2 * h * w, w * w]),
            "le2": ([(w / w0) ** 2, (w / w0) ** 2 * 2 * h0 * w0, w * w],
                    [1.0, 2 * h * w, w * w]),
        }[name]
        b, a = signal.bilinear(proto[0], proto[1], fs=1.0)
        b, a = list(b / a[0]), list(a / a[0])
    b = (list(b) + [0.0, 0.0, 0.0])[:3]
    a = (list(a) + [0.0, 0.0, 0.0])[:3]
    return b, a


def impulse():
    x = np.zeros(N)
    x[0] = 1.0
    return x


RECURSIVE_CASES = [
    ("dif", {}),
    ("int", {}),
    ("lp1", {"T": 12.0}),
    ("lp1", {"T": 4.0}),
    ("lp1", {"T": 100.0}),
    ("hp1", {"T": 12.0}),
    ("hp1", {"T": 3.0}),
    ("he1", {"T0": 12.0, "T": 24.0}),
    ("le1", {"T0": 12.0, "T": 24.0}),
    ("he1", {"T0": 12.0, "T": 12.0}),
    ("lp2", {"T": 16.0, "h": 0.7071}),
    ("lp2", {"T": 40.0, "h": 0.2}),
    ("hp2", {"T": 16.0, "h": 0.7071}),
    ("hp2", {"T": 8.0, "h": 1.5}),
    ("bp2", {"T": 16.0, "h": 0.5}),
    ("bp2", {"T": 25.0, "h": 0.1}),
    ("he2", {"T0": 12.0, "h0": 0.7, "T": 32.0, "h": 0.7}),
    ("le2", {"T0": 12.0, "h0": 0.7, "T": 32.0, "h": 0.7}),
    ("le2", {"T0": 20.0, "h0": 0.3, "T": 10.0, "h": 0.9}),
]

# Session cases: the lines typed in the dialogue, and the filter they make.
SESSION_CASES = [
    (["lp1", "20"], ("lp1", {"T": 20.0})),
    (["hp2", "30", "0.7"], ("hp2", {"T": 30.0, "h": 0.7})),
    (["bp2", "16", "0.3"], ("bp2", {"T": 16.0, "h": 0.3})),
    (["le2", "12", "0.7", "32", "0.5"], ("le2", {"T0": 12.0, "h0": 0.7, "T": 32.0, "h": 0.5})),
    (["he1", "12", "24"], ("he1", {"T0": 12.0, "T": 24.0})),
    (["int"], ("int", {})),
    (["dif"], ("dif", {})),
    (["xyz", ""], ("he1", {"T0": 12.0, "T": 12.0})),
]

# Layout of a 1024-pixel-high desktop (scale 4, frame_left 12).
SCALE = 4
TIME_ORIGIN = 12 + 16 * SCALE
FILTER_PLOT_TOP = 12 + 95 * SCALE
FILTER_MIDDLE = 12 + 125 * SCALE
FILTER_PLOT_BOTTOM = 12 + 155 * SCALE
LAST = N - 1

STROKES = [
    # A wavelet across the middle mark, with skipped samples and a clamp.
    [(300, 512, 1), (310, 500, 1), (330, 420, 1), (331, 300, 1), (336, 560, 1),
     (352, 540, 1), (380, 520, 1), (420, 512, 0)],
    # A decaying one-sided response from time zero.
    [(332, 452, 1), (334, 480, 1), (338, 500, 1), (346, 508, 1), (370, 512, 1),
     (371, 512, 0)],
]


def draw(stroke):
    """The drawn response of a stroke whose first state starts it."""
    h = np.zeros(N)

    def mapped(x, y):
        i = math.floor(2 * (x - TIME_ORIGIN) / SCALE)
        v = FILTER_MIDDLE - min(max(y, FILTER_PLOT_TOP), FILTER_PLOT_BOTTOM)
        return i, float(v)

    j, v = mapped(*stroke[0][:2])
    assert 0 <= j < LAST and stroke[0][2]
    h[j] = v
    for x, y, buttons in stroke[1:]:
        i, v = mapped(x, y)
        if j < i <= LAST:
            h[i] = v
            for m in range(j + 1, i):
                h[m] = h[j] + (m - j) / (i - j) * (h[i] - h[j])
            j = i
        if j == LAST or not buttons:
            break
    return np.roll(h, -N // 2)


def minimum_delay(spectrum):
    """Cepstral minimum-delay spectrum of the same amplitude (floor 1e-5 in power)."""
    power = np.abs(spectrum) ** 2
    log_power = np.log(np.maximum(power, power[: N // 2 + 1].max() * 1e-5))
    cepstrum = np.fft.ifft(log_power).real
    fold = np.zeros(N)
    fold[0] = cepstrum[0] / 2
    fold[1 : N // 2] = cepstrum[1 : N // 2]
    fold[N // 2] = cepstrum[N // 2] / 2
    return np.exp(np.fft.fft(fold))


def numbers(values):
    return " ".join(f"{v:.17g}" for v in values)


def main():
    with open("recursive_reference.txt", "w") as out:
        for name, p in RECURSIVE_CASES:
            b, a = design(name, **p)
            y = signal.lfilter(b, a, impulse())
            typed = [p.get("T0", 0.0), p.get("h0", 0.0), p.get("T", 0.0), p.get("h", 0.0)]
            out.write(f"{name} {numbers(typed)} {numbers(b)} {numbers(a[1:])} {numbers(y)}\n")

    rng = np.random.default_rng(4242)
    n = np.arange(N)
    x = (3.0 * np.sin(2 * np.pi * n / 40.0) + 2.0 * np.sin(2 * np.pi * n / 5.0)
         + rng.normal(0.0, 1.0, N))
    x[100] += 8.0
    text = [f"{v:.6f}" for v in x]
    with open("signal.sig", "w") as out:
        out.write("\n".join(text) + "\n")
        out.write("two sines of periods 40 and 5 samples, noise, a spike at sample 100\n")
    x = np.array([float(t) for t in text])

    with open("session_reference.txt", "w") as out:
        for typed, (name, p) in SESSION_CASES:
            b, a = design(name, **p)
            out.write("|".join(typed) + " " + numbers(signal.lfilter(b, a, x)) + "\n")

    with open("drawn_reference.txt", "w") as out:
        spectrum = np.fft.fft(x)
        for stroke in STROKES:
            h = draw(stroke)
            zero_phase = np.fft.ifft(spectrum * np.fft.fft(h)).real
            min_delay = np.fft.ifft(spectrum * minimum_delay(np.fft.fft(h))).real
            out.write("stroke " + ";".join(f"{a},{b},{c}" for a, b, c in stroke) + "\n")
            out.write("drawn " + numbers(h) + "\n")
            out.write("zero_phase " + numbers(zero_phase) + "\n")
            out.write("minimum_delay " + numbers(min_delay) + "\n")


if __name__ == "__main__":
    main()
