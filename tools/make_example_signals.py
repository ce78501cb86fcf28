#!/usr/bin/env python3
"""Writes the example signals of examples/data/: 256 samples each, one number a
line, then one or two text lines that say what the signal is (shown when the
file is read). Uses only the standard library, so it runs on any Python 3.

Run from the repository root:  python3 tools/make_example_signals.py
"""
import math
import os
import random

N = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "data")


def write(name, samples, lines):
    assert len(samples) == N
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        for v in samples:
            f.write(f"{v:.6f}\n")
        for line in lines:
            f.write(line + "\n")


def wavelet(n, onset, period, decay):
    """A damped oscillation starting at onset (samples)."""
    t = n - onset
    if t < 0:
        return 0.0
    return math.exp(-t / decay) * math.sin(2 * math.pi * t / period) * (1 - math.exp(-t / 2.0))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(1969)

    # A local earthquake: P at 40, S at 100 with a longer coda, plus noise.
    clean = [0.6 * wavelet(n, 40, 7.0, 18.0) + 1.6 * wavelet(n, 100, 11.0, 45.0) for n in range(N)]
    noise = [0.12 * rng.gauss(0.0, 1.0) for _ in range(N)]
    write("quake.sig", [c + e for c, e in zip(clean, noise)],
          ["synthetic local earthquake with noise: P at sample 40 and S at sample 100",
           "its noise-free version is quake.ref: try a low-pass"])
    write("quake.ref", clean, ["noise-free synthetic local earthquake"])

    # A long-period wave buried in high-frequency noise.
    lp = [math.sin(2 * math.pi * n / 64.0) for n in range(N)]
    hf = [1.5 * math.sin(2 * math.pi * n / 5.0 + 0.3) + 0.8 * rng.gauss(0.0, 1.0) for n in range(N)]
    write("longwave.sig", [a + b for a, b in zip(lp, hf)],
          ["a wave of period 64 samples buried in noise of periods near 5 samples",
           "the clean wave is longwave.ref: try lp2 with period 20"])
    write("longwave.ref", lp, ["the clean wave of period 64 samples"])

    # A chirp from period 64 down to period 3.
    phase = 0.0
    chirp = []
    for n in range(N):
        f = (1 / 64.0) + (1 / 3.0 - 1 / 64.0) * n / (N - 1)
        chirp.append(math.sin(phase))
        phase += 2 * math.pi * f
    write("chirp.sig", chirp, ["a chirp: the period falls from 64 to 3 samples",
                               "filters show at once which periods they pass"])

    write("step.sig", [0.0 if n < 64 else 1.0 for n in range(N)],
          ["a unit step at sample 64: the step response of a filter"])
    write("impulse.sig", [1.0 if n == 32 else 0.0 for n in range(N)],
          ["a unit impulse at sample 32: the output is the impulse response"])
    write("twotones.sig",
          [math.sin(2 * math.pi * n / 32.0) + 0.7 * math.sin(2 * math.pi * n / 8.0) for n in range(N)],
          ["two tones of periods 32 and 8 samples", "separate them with a low-pass or a high-pass"])


if __name__ == "__main__":
    main()
