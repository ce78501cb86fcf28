#!/usr/bin/python3
"""Writes the example RESP files of examples/RESPfiles/ from nominal poles and
zeros of common seismometers, in the column layout Zephran reads:

- key in characters 1-7, field values from character 52 (character 51 is a blank);
- station and network (B050) values from character 26;
- zero and pole lines "B053F10-13" / "B053F15-18": the index right-aligned in
  characters 12-15, then real part, imaginary part and two error columns;
- one sensor stage (B053 + B058 stage 1), then the channel sensitivity
  (B058 stage 0), which Zephran never reads: it stops at the first B058F06.

A0 is computed, not copied: A0 = 1 / |H(j w_n)| with H(s) = prod(s - z) /
prod(s - p), evaluated by SciPy (scipy.signal.freqs_zpk) from the values exactly
as they are written into the file, at w_n = 2 pi f_n for type A (rad/s) and
w_n = f_n for type B (Hz). Only the file marked a0_error carries a deliberately
wrong A0, so that Zephran's check has something to show.

Needs NumPy and SciPy (Debian: python3-numpy, python3-scipy). Run from anywhere:
    /usr/bin/python3 tools/make_example_resp.py
"""
import math
import os
import re

import numpy as np
from scipy import signal

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "RESPfiles")
TWO_PI = 2.0 * math.pi

VELOCITY = "M/S - Velocity in Meters Per Second"
DISPLACEMENT = "M - Displacement in Meters"
VOLTS = "V - Volts"
TYPE_A = "A [Laplace Transform (Rad/sec)]"
TYPE_B = "B [Analog (Hz)]"


def conj_pair(re, im):
    """A conjugate pair, written as (re, +im) then (re, -im)."""
    return [complex(re, im), complex(re, -im)]


def damped_pair(f0_hz, damping):
    """The pole pair of a mass-spring sensor: natural frequency f0 (Hz) and
    damping as a fraction of critical, in rad/s."""
    w0 = TWO_PI * f0_hz
    return conj_pair(-w0 * damping, w0 * math.sqrt(1.0 - damping * damping))


def in_hz(roots):
    """Roots in rad/s turned into roots in Hz (type B)."""
    return [r / TWO_PI for r in roots]


# Nominal values of common sensors (rad/s unless a set is turned into Hz).
STS2_ZEROS = [0j, 0j]
STS2_POLES = conj_pair(-0.037004, 0.037016) + [complex(-251.33, 0.0)] + conj_pair(-131.04, 467.29)

CMG3T_ZEROS = [0j, 0j]
CMG3T_POLES = conj_pair(-0.037008, 0.037008) + [complex(-502.65, 0.0), complex(-1005.0, 0.0),
                                                complex(-1131.0, 0.0)]

TRILLIUM_ZEROS = [0j, 0j, complex(-90.0, 0.0), complex(-160.7, 0.0), complex(-3108.0, 0.0)]
TRILLIUM_POLES = (conj_pair(-0.03852, 0.03658) + [complex(-178.0, 0.0)] + conj_pair(-135.0, 160.0)
                  + conj_pair(-671.0, 1154.0))

GEOPHONE_POLES = damped_pair(1.0, 0.707)

EXAMPLES = [
    dict(name="RESP.XX.STS2..BHZ", station="STS2", channel="BHZ",
         about=["STS-2-like broadband seismometer, 120 s, flat to velocity",
                "nominal poles and zeros in rad/s; A0 computed for 1 Hz"],
         type=TYPE_A, units=VELOCITY, fnorm=1.0, zeros=STS2_ZEROS, poles=STS2_POLES,
         sens=1500.0, fsens=1.0),
    dict(name="RESP.XX.STS2H..BHZ", station="STS2H", channel="BHZ",
         about=["the same STS-2-like response as RESP.XX.STS2..BHZ, written in Hz",
                "(type B: every pole and zero divided by 2 pi); the graph is the same"],
         type=TYPE_B, units=VELOCITY, fnorm=1.0, zeros=in_hz(STS2_ZEROS),
         poles=in_hz(STS2_POLES), sens=1500.0, fsens=1.0),
    dict(name="RESP.XX.CMG3T..BHZ", station="CMG3T", channel="BHZ",
         about=["CMG-3T-like broadband seismometer, 120 s, flat to velocity",
                "A0 below is 2 % too large on purpose: Zephran's check shows it"],
         type=TYPE_A, units=VELOCITY, fnorm=1.0, zeros=CMG3T_ZEROS, poles=CMG3T_POLES,
         sens=1500.0, fsens=1.0, a0_error=1.02),
    dict(name="RESP.XX.TR120..BHZ", station="TR120", channel="BHZ",
         about=["Trillium-like broadband seismometer, 120 s, flat to velocity",
                "the sensitivity is negative: this channel's polarity is reversed"],
         type=TYPE_A, units=VELOCITY, fnorm=1.0, zeros=TRILLIUM_ZEROS, poles=TRILLIUM_POLES,
         sens=-1201.0, fsens=1.0),
    dict(name="RESP.XX.L4C..EHZ", station="L4C", channel="EHZ",
         about=["1 Hz short-period geophone (L-4C-like), damping 0.707, flat to velocity",
                "above 1 Hz; poles and zeros in Hz (type B), A0 computed for 5 Hz"],
         type=TYPE_B, units=VELOCITY, fnorm=5.0, zeros=[0j, 0j],
         poles=in_hz(GEOPHONE_POLES), sens=276.0, fsens=5.0),
    dict(name="RESP.XX.L4CD..EHZ", station="L4CD", channel="EHZ",
         about=["the 1 Hz geophone of RESP.XX.L4C..EHZ as a response to displacement:",
                "three zeros at 0, gain in V/m (276 V/(m/s) times 2 pi 5 Hz at 5 Hz)"],
         type=TYPE_A, units=DISPLACEMENT, fnorm=5.0, zeros=[0j, 0j, 0j],
         poles=GEOPHONE_POLES, sens=276.0 * TWO_PI * 5.0, fsens=5.0),
]


def number(v):
    """A value as RESP writes it: mantissa with six decimals, upper-case E."""
    return f"{v:.6E}"


def as_written(roots):
    """The roots exactly as the file holds them (parsed back from their text)."""
    return [complex(float(number(r.real)), float(number(r.imag))) for r in roots]


def normalization_gain(zeros, poles, w):
    """|H(j w)| of prod(s - z) / prod(s - p), evaluated by SciPy."""
    _, h = signal.freqs_zpk(np.array(zeros), np.array(poles), 1.0, worN=np.array([w]))
    return abs(h[0])


def field(key, label, value):
    """A field line: the label from character 13, the value from character 52."""
    return f"{key}     {label:<39}{value}"


def header_field(key, label, value):
    """A B050/B052 line: the value from character 26."""
    return f"{key}     {label:<13}{value}"


def root_line(key, index, root):
    return (f"{key} {index:4d} {number(root.real):>13} {number(root.imag):>13}"
            f" {number(0.0):>13} {number(0.0):>13}")


def box(title):
    inner = f"|   {title}   |"
    rule = "+" + "-" * (len(inner) - 2) + "+"
    return ["#\t\t+  " + rule, "#\t\t+  " + inner, "#\t\t+  " + rule, "#\t\t"]


def resp_text(ex):
    zeros = as_written(ex["zeros"])
    poles = as_written(ex["poles"])
    ff = TWO_PI if ex["type"] == TYPE_A else 1.0
    a0_exact = 1.0 / normalization_gain(zeros, poles, ff * ex["fnorm"])
    a0 = a0_exact * ex.get("a0_error", 1.0)
    # The written A0 must normalise to 1 within Zephran's six digits, or be off on purpose.
    check = float(number(a0)) * normalization_gain(zeros, poles, ff * ex["fnorm"])
    if "a0_error" not in ex:
        assert abs(check - 1.0) < 4.5e-7, (ex["name"], check)

    sta, cha = ex["station"], ex["channel"]
    lines = [f"#\t\t<< {line} >>" for line in ex["about"]]
    lines += ["#\t\t<< example file written by tools/make_example_resp.py >>", "#\t\t",
              "#\t\t======== CHANNEL RESPONSE DATA ========",
              header_field("B050F03", "Station:", sta),
              header_field("B050F16", "Network:", "XX"),
              header_field("B052F03", "Location:", "??"),
              header_field("B052F04", "Channel:", cha),
              header_field("B052F22", "Start date:", "2000,001,00:00:00.0000"),
              header_field("B052F23", "End date:", "No Ending Time"),
              "#\t\t======================================="]
    lines += box(f"Response (Poles & Zeros), {sta} ch {cha}")
    lines += [field("B053F03", "Transfer function type:", ex["type"]),
              field("B053F04", "Stage sequence number:", "1"),
              field("B053F05", "Response in units lookup:", ex["units"]),
              field("B053F06", "Response out units lookup:", VOLTS),
              field("B053F07", "A0 normalization factor:", number(a0)),
              field("B053F08", "Normalization frequency:", number(ex["fnorm"])),
              field("B053F09", "Number of zeroes:", str(len(zeros))),
              field("B053F14", "Number of poles:", str(len(poles))),
              "#\t\tComplex zeroes:",
              "#\t\t  i  real          imag          real_error    imag_error"]
    lines += [root_line("B053F10-13", i, z) for i, z in enumerate(zeros)]
    lines += ["#\t\tComplex poles:",
              "#\t\t  i  real          imag          real_error    imag_error"]
    lines += [root_line("B053F15-18", i, p) for i, p in enumerate(poles)]
    lines += ["#\t\t"] + box(f"Channel Gain, {sta} ch {cha}")
    lines += [field("B058F03", "Stage sequence number:", "1"),
              field("B058F04", "Gain:", number(ex["sens"])),
              field("B058F05", "Frequency of gain:", number(ex["fsens"]) + " HZ"),
              field("B058F06", "Number of calibrations:", "0"),
              "#\t\t"]
    lines += box(f"Channel Sensitivity, {sta} ch {cha}")
    lines += [field("B058F03", "Stage sequence number:", "0"),
              field("B058F04", "Sensitivity:", number(ex["sens"])),
              field("B058F05", "Frequency of sensitivity:", number(ex["fsens"]) + " HZ"),
              field("B058F06", "Number of calibrations:", "0"),
              "#\t\t"]
    return "\n".join(lines) + "\n", a0_exact, a0


NUMBER = re.compile(r"\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:E[+-]?\d+)?)")


def leading_number(text):
    """The number at the start of text (blanks skipped) and the rest after it."""
    m = NUMBER.match(text)
    assert m, text
    return float(m.group(1)), text[m.end():]


def read_back(text):
    """Reads the text by the column rules of Zephran's reader, up to the first
    B058F06 line: the key is characters 1-7, a value starts at character 51,
    a zero or pole line is read from character 12 as index, real, imaginary."""
    rec = dict(zeros={}, poles={})
    for line in text.split("\n"):
        key, value = line[:7], line[50:]
        if key in ("B053F10", "B053F15"):
            k, rest = leading_number(line[11:])
            re_part, rest = leading_number(rest)
            im_part, _ = leading_number(rest)
            rec["zeros" if key == "B053F10" else "poles"][int(k) + 1] = complex(re_part, im_part)
        elif key == "B053F03":
            rec["type"] = value[:3]
        elif key in ("B053F05", "B053F07", "B053F08", "B053F09", "B053F14", "B058F04", "B058F05"):
            rec[key] = value if key == "B053F05" else leading_number(value)[0]
        if key == "B058F06":
            break
    return rec


def check_read_back(ex, text, a0):
    rec = read_back(text)
    zeros = [rec["zeros"][k] for k in sorted(rec["zeros"])]
    poles = [rec["poles"][k] for k in sorted(rec["poles"])]
    assert zeros == as_written(ex["zeros"]) and poles == as_written(ex["poles"]), ex["name"]
    assert len(zeros) == rec["B053F09"] and len(poles) == rec["B053F14"], ex["name"]
    assert ex["type"][0] in rec["type"] and rec["B053F05"] == " " + ex["units"], ex["name"]
    assert rec["B053F07"] == float(number(a0)), ex["name"]
    assert rec["B058F04"] == float(number(ex["sens"])), ex["name"]
    assert rec["B053F08"] == ex["fnorm"] and rec["B058F05"] == ex["fsens"], ex["name"]
    assert all(p.real < 0 for p in poles), ex["name"]


def main():
    os.makedirs(OUT, exist_ok=True)
    for ex in EXAMPLES:
        text, a0_exact, a0 = resp_text(ex)
        check_read_back(ex, text, a0)
        with open(os.path.join(OUT, ex["name"]), "w", newline="\n") as f:
            f.write(text)
        print(f"{ex['name']:<22} A0 exact {a0_exact:.6E}  written {number(a0)}")


if __name__ == "__main__":
    main()
