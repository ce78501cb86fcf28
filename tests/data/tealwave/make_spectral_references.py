#!/usr/bin/python3
"""References for the filters drawn as an amplitude spectrum, made with NumPy.

Run from any directory with /usr/bin/python3; writes beside this script:

data/spectral.sig
    The input signal of the drawn-filter sessions: 256 samples with 3
    decimals (two decaying wave trains and seeded noise) and one text line.

minimum_delay_reference.txt
    Cases for the minimum-delay construction. For each case a line
    "case NAME", 256 lines "in K RE IM" (the spectrum handed over; indices
    129 to 255 hold values that must not matter) and 256 lines
    "out K RE IM": the minimum-phase spectrum of the same amplitude with the
    power floored at 1e-5 of its peak, by the real cepstrum of the log
    amplitude folded with the weights 1, 2, ..., 2, 1, 0, ..., 0.

drawn_filter_reference.txt
    Sessions of a filter drawn with the mouse in the filter spectrum panel at
    scale 3 (screen height 768). For each case a line "case NAME ANSWER", the
    mouse states the panel reads one by one ("mouse X Y BUTTONS"), a line
    "output", and the 256 samples of the filtered input with 17 significant
    digits. The drawn amplitude is found from the mouse states by the drawing
    rules (whole pixels, clamped heights, moves to the right only, linear
    interpolation over skipped columns, the end at column 128); the filter is
    that amplitude as a real spectrum (zero phase, answer 2) or its
    minimum-phase version (answer 3), applied by FFT.
"""
import math
import os

import numpy as np

N = 256
HALF = 128
FLOOR = 1e-5

os.chdir(os.path.dirname(os.path.abspath(__file__)))


def minimum_phase(spectrum_0_to_128):
    """Minimum-phase spectrum (256 values) of the amplitude |X[k]|, k <= 128."""
    amp = np.abs(spectrum_0_to_128)
    full = np.concatenate([amp, amp[1:HALF][::-1]])
    peak_power = np.max(full) ** 2
    if peak_power == 0:
        return np.zeros(N, dtype=complex)
    log_amp = np.log(np.maximum(full, math.sqrt(FLOOR * peak_power)))
    cepstrum = np.fft.ifft(log_amp).real
    weights = np.zeros(N)
    weights[0] = 1.0
    weights[1:HALF] = 2.0
    weights[HALF] = 1.0
    return np.exp(np.fft.fft(cepstrum * weights))


def write_minimum_delay_cases():
    rng = np.random.default_rng(20240611)
    cases = []

    band = np.zeros(N, dtype=complex)
    band[20:61] = 100.0
    cases.append(("band_20_60", band))

    rand = rng.normal(size=N) + 1j * rng.normal(size=N)
    cases.append(("random_complex", rand))

    k = np.arange(N)
    smooth = (1.0 / (1.0 + (k / 20.0) ** 2)) * np.exp(1j * 0.05 * k)
    smooth[HALF + 1:] = 1e6 * rng.normal(size=N - HALF - 1)
    cases.append(("smooth_with_upper_garbage", smooth))

    notch = np.full(N, 3.0, dtype=complex)
    notch[40:80] = 0.0
    notch[HALF] = -3.0 + 4.0j
    cases.append(("notch_complex_nyquist", notch))

    with open("minimum_delay_reference.txt", "w") as out:
        for name, spectrum in cases:
            result = minimum_phase(spectrum[: HALF + 1])
            out.write(f"case {name}\n")
            for i in range(N):
                out.write(f"in {i} {spectrum[i].real:.17g} {spectrum[i].imag:.17g}\n")
            for i in range(N):
                out.write(f"out {i} {result[i].real:.17g} {result[i].imag:.17g}\n")


def write_input_signal():
    rng = np.random.default_rng(77)
    n = np.arange(N)
    x = np.zeros(N)
    p = n >= 40
    x[p] += 1.5 * np.exp(-(n[p] - 40) / 25.0) * np.sin(2 * np.pi * 0.11 * (n[p] - 40))
    s = n >= 100
    x[s] += 4.0 * np.exp(-(n[s] - 100) / 40.0) * np.sin(2 * np.pi * 0.045 * (n[s] - 100))
    x += 0.3 * rng.normal(size=N)
    x = np.round(x, 3)
    with open("data/spectral.sig", "w") as out:
        for v in x:
            out.write(f"{v:.3f}\n")
        out.write("two wave trains and noise, for the drawn spectrum filters\n")
    return x


# Geometry at scale 3 on a screen 768 high (frame_left 9).
SCALE = 3
FREQ_ORIGIN = 9 + 176 * SCALE
FILTER_PLOT_TOP = 9 + 95 * SCALE
BASE_LINE = 9 + 155 * SCALE - 4 * SCALE


def nearest(v):
    return math.floor(v + 0.5)


def drawn_amplitude(states):
    """The amplitude (pixels above the base line, 0..128) the drawing gives."""
    it = iter(states)
    c = None
    for x, y, b in it:
        c = math.floor((nearest(x) - FREQ_ORIGIN) / SCALE)
        if 0 <= c < HALF and b > 0:
            break
    a = np.zeros(N)
    clamp = lambda y: max(FILTER_PLOT_TOP, min(nearest(y), BASE_LINE))
    start = last = c
    a[c] = clamp(y)
    for x, y, b in it:
        if last == HALF or b == 0:
            break
        c = math.floor((nearest(x) - FREQ_ORIGIN) / SCALE)
        if c <= last or c > HALF:
            continue
        a[c] = clamp(y)
        for i in range(last + 1, c):
            a[i] = a[last] + (i - last) / (c - last) * (a[c] - a[last])
        last = c
    a[start:last + 1] = BASE_LINE - a[start:last + 1]
    return a[: HALF + 1]


def drag(x1, y1, x2, y2, steps):
    states = [(x1, y1, 1)]
    for i in range(1, steps + 1):
        t = i / steps
        states.append((round(x1 + (x2 - x1) * t, 2), round(y1 + (y2 - y1) * t, 2), 1))
    return states


def write_drawn_filter_cases(x):
    rng = np.random.default_rng(4242)
    cases = []
    # A rising line to the end of the panel (the drawing ends at column 128).
    # Positions have two decimals, as written into the script.
    rising = drag(540.3, 445.2, 922.4, 318.7, 45) + [(922.4, 318.7, 0)]
    cases.append(("rising_zero_phase", 2, rising))
    cases.append(("rising_minimum_delay", 3, rising))
    # A low-pass with a wobbly top, moves back and jumps, released early.
    wobble = [(560.2, 330.3, 1)]
    xs = 560.2
    for _ in range(60):
        xs += rng.uniform(-2.0, 9.0)
        wobble.append((round(xs, 2), round(rng.uniform(280.0, 420.0), 2), 1))
    wobble.append((wobble[-1][0], wobble[-1][1], 0))
    cases.append(("wobbly_low_pass_zero_phase", 2, wobble))
    cases.append(("wobbly_low_pass_minimum_delay", 3, wobble))
    # A narrow band-pass drawn in three long jumps.
    band = [(700.4, 460.1, 1), (730.3, 300.2, 1), (760.6, 300.4, 1), (790.2, 461.3, 1),
            (790.2, 461.3, 0)]
    cases.append(("band_pass_minimum_delay", 3, band))

    X = np.fft.fft(x)
    with open("drawn_filter_reference.txt", "w") as out:
        for name, answer, states in cases:
            amp = drawn_amplitude(states)
            if answer == 2:
                filt = np.concatenate([amp, amp[1:HALF][::-1]]).astype(complex)
            else:
                filt = minimum_phase(amp)
            y = np.fft.ifft(X * filt).real
            out.write(f"case {name} {answer}\n")
            for sx, sy, b in states:
                out.write(f"mouse {sx:.2f} {sy:.2f} {b}\n")
            out.write("output\n")
            for v in y:
                out.write(f"{v:.17g}\n")


write_minimum_delay_cases()
write_drawn_filter_cases(write_input_signal())
