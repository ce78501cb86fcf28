#!/usr/bin/python3
"""Reference values for Zephran's tests, computed with SciPy.

For each case (a RESP file and an answer to the sensitivity question) this
writes the exact normalization factor a0_exact = 1 / |H(j w_norm)|, the gain
at the normalization frequency sens_norm, and at every frequency of
frequencies.lst the amplitude a0_exact * sens_norm * |H(j w)| and the phase.

H is evaluated by scipy.signal.freqs_zpk from the zeros and poles of the
first stage (read here by a parser of its own). The phase is the sum of the
factors' arguments: arg(j w - zero) for each zero minus arg(j w - pole) for
each pole, plus pi for a negative or zero sensitivity, not reduced to any
interval. Zephran takes the argument of a factor whose root lies in the right
half plane (real part above 0) modulo pi, in (-pi/2, pi/2); the same is done
here, and the script checks that the sum differs from numpy's angle of H by a
multiple of pi.

Run with Debian's /usr/bin/python3 (numpy, scipy):
    tests/data/zephran/make_reference.py [SHARED_RESP_DIR]
It writes tests/data/zephran/reference.txt beside itself.
"""

import math
import os
import re
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "real", "resp")

# name, where ("real" or "fixture"), file, answers to the sensitivity question
CASES = [
    ("gs13", "real", "RESP.XX.NS306..SHZ.GS13.1.2180", ["s", "a"]),
    ("crlz", "real", "RESP.NZ.CRLZ.10.HHZ", ["s"]),
    ("sts2", "real", "RESP.XX.NS085..BHZ.STS2_gen3.120.1500", ["s", "a"]),
    ("anmo", "real", "RESP.ANMO.IU._.BH_", ["s", "n"]),
    ("cmg3t", "real", "RESP.XX.NS007..BHZ.CMG3T.120.1500", ["s"]),
    ("disp", "fixture", "RESP.TZ.DISP..HHZ", ["n", "s"]),
]

NUMBER = re.compile(r"[ \t]*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)")


def number(text):
    m = NUMBER.match(text)
    if not m:
        raise ValueError("no number in %r" % text)
    return float(m.group(1))


def read_first_stage(path):
    """The fields of the first stage, up to the first B058F06 line."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    resp = {"zeros": {}, "poles": {}}
    for line in lines:
        key = line[:7]
        value = line[50:]
        if key == "B053F03":
            resp["type"] = line[50:53]
        elif key == "B053F07":
            resp["a0"] = number(value)
        elif key == "B053F08":
            resp["fnorm"] = number(value)
        elif key == "B053F09":
            resp["nz"] = int(number(value))
        elif key == "B053F14":
            resp["np"] = int(number(value))
        elif key in ("B053F10", "B053F15"):
            fields = line[11:].split()
            k, re_part, im_part = int(float(fields[0])), float(fields[1]), float(fields[2])
            table = resp["zeros"] if key == "B053F10" else resp["poles"]
            table[k] = complex(re_part, im_part)
        elif key == "B058F04":
            resp["sens"] = number(value)
        elif key == "B058F05":
            resp["fsens"] = number(value)
        elif key == "B058F06":
            break
    zeros = np.array([resp["zeros"][k] for k in range(resp["nz"])], dtype=complex)
    poles = np.array([resp["poles"][k] for k in range(resp["np"])], dtype=complex)
    return resp, zeros, poles


def magnitude(zeros, poles, w):
    _, h = signal.freqs_zpk(zeros, poles, 1.0, worN=np.atleast_1d(np.asarray(w, dtype=float)))
    return np.abs(h), h


def factor_args(roots, w):
    """Arguments of (j w - root), right-half-plane roots taken modulo pi."""
    args = np.angle(1j * w - roots)
    rhp = roots.real > 0
    args[rhp] = args[rhp] - math.pi * np.round(args[rhp] / math.pi)
    return args


def main():
    freqs = []
    with open(os.path.join(HERE, "frequencies.lst")) as f:
        for line in f:
            for item in line.replace(",", " ").split():
                freqs.append(float(item))

    out = [
        "# Zephran reference values from make_reference.py (scipy %s, numpy %s)."
        % (__import__("scipy").__version__, np.__version__),
        "# case NAME WHERE FILE ANSWER / a0_exact / w_norm / sens_norm / point F AMPLITUDE PHASE",
    ]
    for name, where, file_name, answers in CASES:
        base = REAL if where == "real" else HERE
        path = os.path.join(base, file_name)
        if not os.path.exists(path):
            sys.exit("missing %s" % path)
        resp, zeros, poles = read_first_stage(path)
        freq_factor = 2 * math.pi if "A" in resp["type"] else 1.0
        fnorm = abs(resp["fnorm"])
        fsens = abs(resp["fsens"])
        sens = resp["sens"]
        phase_offset = 0.0 if sens > 0 else math.pi
        sens = abs(sens)

        w_norm = max(freq_factor * fnorm, 1e-24)
        a0_exact = 1.0 / magnitude(zeros, poles, w_norm)[0][0]
        w_sens = max(freq_factor * fsens, 1e-24)
        g_sens = a0_exact * magnitude(zeros, poles, w_sens)[0][0]

        # High-pass section: the conjugate pole pair of smallest magnitude.
        pairs = [p for p in poles if p.imag > 0]
        hp = min(pairs, key=abs) if pairs else None

        for answer in answers:
            if answer == "s":
                sens_norm = sens / g_sens
            elif answer == "n":
                sens_norm = sens
            else:
                s = 1j * w_norm
                section = s * s / (s * s - 2 * hp.real * s + abs(hp) ** 2)
                sens_norm = sens * abs(section)
            out.append("case %s %s %s %s" % (name, where, file_name, answer))
            out.append("a0_exact %.17g" % a0_exact)
            out.append("w_norm %.17g" % w_norm)
            out.append("sens_norm %.17g" % sens_norm)
            for f in freqs:
                w = freq_factor * f
                mag, h = magnitude(zeros, poles, w)
                phase = (phase_offset + factor_args(zeros, w).sum()
                         - factor_args(poles, w).sum())
                if mag[0] > 0:
                    turns = (phase - phase_offset - np.angle(h[0])) / math.pi
                    assert abs(turns - round(turns)) < 1e-9, (name, f, turns)
                out.append("point %.17g %.17g %.17g" % (f, a0_exact * sens_norm * mag[0], phase))
            out.append("end")
    with open(os.path.join(HERE, "reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
