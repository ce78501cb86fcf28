#!/usr/bin/python3
"""Reference ratios of pole-zero products whose plain partial products leave
the range of a double, computed in logarithms with NumPy.

The ratio at an s-plane value w is |prod(j w - zero)| / |prod(j w - pole)|;
each factor's magnitude is numpy.hypot(re, w - im), which neither overflows
nor underflows for these roots, and the logarithms of the factors are summed.
A conjugate pair (re, im) stands for both of its members.

Each line of extreme_reference.txt is one case:
    NAME W LOG10_RATIO ; SINGLE_ZEROS ; ZERO_PAIRS ; SINGLE_POLES ; POLE_PAIRS
where a list of singles is "count x value" and a list of pairs
"count x re im" (or "-" when empty). Lines starting with "run" are whole
runs of a RESP file in Hz normalized at FNORM with the sensitivity SENS given
at FNORM:
    run NAME FNORM SENS F LOG10_AMPLITUDE ; ...the four lists...
where the amplitude at F is SENS * ratio(F) / ratio(FNORM).

Run with Debian's /usr/bin/python3 (numpy):
    tests/data/zephran/make_extreme_reference.py
It writes tests/data/zephran/extreme_reference.txt beside itself.
"""

import math
import os

import numpy as np

L4C = (-0.707, 0.7072135)  # the pole pair of the L4C example, in Hz


def log10_ratio(w, single_zeros, zero_pairs, single_poles, pole_pairs):
    def log_factors(singles, pairs):
        total = 0.0
        for count, value in singles:
            total += count * math.log10(np.hypot(value, w))
        for count, re, im in pairs:
            total += count * (math.log10(np.hypot(re, w + im)) + math.log10(np.hypot(re, w - im)))
        return total

    return log_factors(single_zeros, zero_pairs) - log_factors(single_poles, pole_pairs)


def lists_text(single_zeros, zero_pairs, single_poles, pole_pairs):
    def singles(items):
        return " ".join(f"{c} x {v!r}" for c, v in items) or "-"

    def pairs(items):
        return " ".join(f"{c} x {re!r} {im!r}" for c, re, im in items) or "-"

    return " ; ".join([singles(single_zeros), pairs(zero_pairs), singles(single_poles),
                       pairs(pole_pairs)])


TWO_PI = 2 * math.pi
CASES = [
    # name, w, single zeros, zero pairs, single poles, pole pairs
    ("forty_zeros_forty_poles_10kHz", TWO_PI * 1e4, [(40, -1.0)], [], [(40, -2.0)], []),
    ("ninety_nine_zeros_at_0_L4C_50Hz", 50.0, [(99, 0.0)], [], [], [(1, *L4C)]),
    ("ninety_nine_poles_L4C_50Hz", 50.0, [(2, 0.0)], [], [(97, -0.707)], [(1, *L4C)]),
    ("L4C_at_1e300_Hz", TWO_PI * 1e300, [(2, 0.0)], [], [], [(1, *L4C)]),
    ("pair_near_7e150", 1.0, [(1, -1.0)], [(1, -3e150, 4e150)], [], [(1, -7e150, 7e150)]),
    ("zeros_at_1e-100_Hz", 1e-100, [(3, 0.0)], [], [(3, -1.0)], []),
    ("plain_range_STS2_like", TWO_PI, [(2, 0.0)], [], [(1, -15.15)],
     [(1, -0.037, 0.037), (1, -176.6, 190.0)]),
]
RUNS = [
    # name, fnorm, sens, f, lists
    ("ninety_nine_zeros_at_0_L4C", 5.0, 276.0, 50.0, [(99, 0.0)], [], [], [(1, *L4C)]),
    ("ninety_nine_poles_L4C", 5.0, 276.0, 50.0, [(2, 0.0)], [], [(97, -0.707)], [(1, *L4C)]),
    ("L4C_at_1e300_Hz", 5.0, 276.0, 1e300, [(2, 0.0)], [], [], [(1, *L4C)]),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = []
    for name, w, sz, zp, sp, pp in CASES:
        lines.append(f"{name} {w!r} {log10_ratio(w, sz, zp, sp, pp)!r} ; "
                     f"{lists_text(sz, zp, sp, pp)}")
    for name, fnorm, sens, f, sz, zp, sp, pp in RUNS:
        amplitude = (math.log10(sens) + log10_ratio(f, sz, zp, sp, pp)
                     - log10_ratio(fnorm, sz, zp, sp, pp))
        lines.append(f"run {name} {fnorm!r} {sens!r} {f!r} {amplitude!r} ; "
                     f"{lists_text(sz, zp, sp, pp)}")
    with open(os.path.join(here, "extreme_reference.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
