#!/usr/bin/python3
"""The diagnoses of zephran-check, figured independently of the C++ code with
xml.etree and NumPy: small RESP files made to show each diagnosis, and the
figures of every diagnosed channel epoch, theirs and those of the real files.

The fixtures (written beside this script) are one velocity sensor, two zeros
at 0 and five poles, with its A0 stated wrong in one way each:
  RESP.ZZ.RECIP..BHZ   A0 = |H(fn)| instead of 1 / |H(fn)|
  RESP.ZZ.TWOPI..BHZ   rad/s stage, A0 of the same roots in Hz: (2 pi)^(nz - np) times
  RESP.ZZ.HZPI..BHZ    Hz stage, A0 of the same roots in rad/s: (2 pi)^(np - nz) times
  RESP.ZZ.MEGA..BHZ    1e6 times the exact A0
  RESP.ZZ.MILLI..BHZ   1e-3 times the exact A0
  RESP.ZZ.FNORM..BHZ   A0 exact at the gain's 0.02 Hz, the stage stating 1 Hz
  RESP.ZZ.OFF..BHZ     A0 3 % off, which nothing explains

With s = 2 pi i f for poles and zeros in rad/s and s = i f for Hz,
H(f) = prod(s - z) / prod(s - p) over the roots as listed, the exact A0 at f is
1 / |H(f)|. Rows of diagnosis_reference.csv: file (relative to tests/data),
index of the channel epoch in the file (from 0), the finding's code, the exact
A0 at the normalization frequency, and a figure with a detail, by code:
  fnorm-off       the stated frequency where A0 is exact; |A0 / A0(f) - 1| there
  a0-reciprocal   1 / A0 exact (the stated A0 it equals); |A0 * A0 exact - 1|
  a0-unit-factor  the factor A0 / A0 exact is nearest to; |A0 / (A0 exact * factor) - 1|
  not-high-pass   the corner (Hz) of the pole pair of smallest magnitude; the
                  frequency (Hz) of the lowest single real pole
  unpaired-root   1 / |H(fn)| of the roots as listed; A0 / that - 1
  a0-off          A0 / A0 exact - 1; 0

Usage: make_diagnosis_reference.py   (writes the fixtures and the table beside it)
"""
import math
import os
import xml.etree.ElementTree as ET

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
NS = "{http://www.fdsn.org/xml/station/1}"
TWO_PI = 2 * np.pi

ZEROS = [0j, 0j]
POLES = [-0.037004 + 0.037016j, -0.037004 - 0.037016j, -251.33 + 0j,
         -131.04 + 467.29j, -131.04 - 467.29j]


def response(zeros, poles, f, hz):
    s = 1j * f if hz else TWO_PI * 1j * f
    return np.prod([s - z for z in zeros]) / np.prod([s - p for p in poles])


def a0_at(zeros, poles, f, hz):
    return 1.0 / abs(response(zeros, poles, abs(f), hz))


def resp_text(station, hz, a0, fnorm, zeros, poles, gain_frequency):
    kind = "B [Analog (Hz)]" if hz else "A [Laplace Transform (Rad/sec)]"
    lines = [
        "#\t\t<< made by make_diagnosis_reference.py: one diagnosis of A0 >>",
        f"B050F03     Station:     {station}",
        "B050F16     Network:     ZZ",
        "B052F03     Location:    ??",
        "B052F04     Channel:     BHZ",
        f"B053F03     Transfer function type:                {kind}",
        "B053F04     Stage sequence number:                 1",
        "B053F05     Response in units lookup:              M/S - Velocity in Meters per Second",
        "B053F06     Response out units lookup:             V - Volts",
        f"B053F07     A0 normalization factor:               {a0:.6E}",
        f"B053F08     Normalization frequency:               {fnorm:.6E}",
        f"B053F09     Number of zeroes:                      {len(zeros)}",
        f"B053F14     Number of poles:                       {len(poles)}",
    ]
    for key, roots in (("B053F10-13", zeros), ("B053F15-18", poles)):
        for k, r in enumerate(roots):
            lines.append(f"{key} {k:4d} {r.real: .6E} {r.imag: .6E}  0.000000E+00  0.000000E+00")
    lines += [
        "B058F03     Stage sequence number:                 1",
        "B058F04     Gain:                                  1.500000E+03",
        f"B058F05     Frequency of gain:                     {gain_frequency:.6E} HZ",
        "B058F06     Number of calibrations:                0",
    ]
    return "\n".join(lines) + "\n"


def write_fixtures():
    """The fixtures, each with the code it is made to show."""
    exact = a0_at(ZEROS, POLES, 1.0, False)
    n = len(POLES) - len(ZEROS)
    hz_zeros = [z / TWO_PI for z in ZEROS]
    hz_poles = [p / TWO_PI for p in POLES]
    hz_exact = a0_at(hz_zeros, hz_poles, 1.0, True)
    fixtures = [
        ("RECIP", False, 1 / exact, 1.0, ZEROS, POLES, 1.0, "a0-reciprocal"),
        ("TWOPI", False, exact * TWO_PI ** -n, 1.0, ZEROS, POLES, 1.0, "a0-unit-factor"),
        ("HZPI", True, hz_exact * TWO_PI ** n, 1.0, hz_zeros, hz_poles, 1.0, "a0-unit-factor"),
        ("MEGA", False, exact * 1e6, 1.0, ZEROS, POLES, 1.0, "a0-unit-factor"),
        ("MILLI", False, exact * 1e-3, 1.0, ZEROS, POLES, 1.0, "a0-unit-factor"),
        ("FNORM", False, a0_at(ZEROS, POLES, 0.02, False), 1.0, ZEROS, POLES, 0.02, "fnorm-off"),
        ("OFF", False, exact * 1.03, 1.0, ZEROS, POLES, 1.0, "a0-off"),
    ]
    cases = []
    for station, hz, a0, fnorm, zeros, poles, fgain, code in fixtures:
        name = f"RESP.ZZ.{station}..BHZ"
        with open(os.path.join(HERE, name), "w", newline="\n") as f:
            f.write(resp_text(station, hz, a0, fnorm, zeros, poles, fgain))
        cases.append((f"zephran_check/{name}", 0, code))
    return cases


def resp_channels(path):
    """The first stage of each channel block of a RESP file, as written (a block
    begins at a B050F03 after a B052F04)."""
    with open(path, "rb") as fh:
        text = fh.read().decode("latin-1").replace("\r\n", "\n").replace("\r", "\n")
    out, st, seen_channel, in_first = [], None, False, False
    for line in text.split("\n"):
        key = line[:7]
        value = line.split(":", 1)[1].strip() if ":" in line[7:] else ""
        if key == "B050F03" and seen_channel:
            st, seen_channel = None, False
        if key == "B052F04":
            seen_channel = True
        if key == "B053F03":
            in_first = st is None
            if in_first:
                st = {"hz": value[:1] == "B", "zeros": {}, "poles": {}, "gain_f": None}
                out.append(st)
        if not in_first:
            continue
        if key == "B053F07":
            st["a0"] = float(value.split()[0])
        elif key == "B053F08":
            st["fnorm"] = float(value.split()[0])
        elif key in ("B053F10", "B053F15"):
            k, re, im = line[11:].split()[:3]
            st["zeros" if key == "B053F10" else "poles"][int(k)] = complex(float(re), float(im))
        elif key == "B058F05" and st["gain_f"] is None:
            st["gain_f"] = float(value.split()[0])
        elif key in ("B054F03", "B061F03", "B062F03", "B058F06"):
            in_first = False
    for st in out:
        st["zeros"] = [st["zeros"][k] for k in sorted(st["zeros"])]
        st["poles"] = [st["poles"][k] for k in sorted(st["poles"])]
        st["frequencies"] = [st["gain_f"]]
    return out


def xml_channels(path):
    """Stage 1 of each channel of a StationXML file, with the stated frequencies."""
    out = []
    root = ET.parse(path).getroot()
    for cha in root.iter(NS + "Channel"):
        resp = cha.find(NS + "Response")
        stages = resp.findall(NS + "Stage") if resp is not None else []
        pz = stages[0].find(NS + "PolesZeros") if stages else None
        if pz is None:
            out.append(None)
            continue
        roots = lambda tag: [complex(float(r.findtext(NS + "Real")),
                                     float(r.findtext(NS + "Imaginary")))
                             for r in pz.findall(NS + tag)]
        freqs = [float(s.findtext(NS + "StageGain/" + NS + "Frequency"))
                 for s in stages if s.find(NS + "StageGain") is not None]
        sens = resp.find(NS + "InstrumentSensitivity")
        if sens is not None:
            freqs.append(float(sens.findtext(NS + "Frequency")))
        out.append({"hz": "HERTZ" in pz.findtext(NS + "PzTransferFunctionType"),
                    "a0": float(pz.findtext(NS + "NormalizationFactor")),
                    "fnorm": float(pz.findtext(NS + "NormalizationFrequency")),
                    "zeros": roots("Zero"), "poles": roots("Pole"), "frequencies": freqs})
    return out


def unit_factors(st):
    n = len(st["poles"]) - len(st["zeros"])
    return [TWO_PI ** k for k in (n, -n, 1, -1)] + [10.0 ** k for k in (3, -3, 6, -6, 9, -9)]


def figures(st, code):
    z, p, hz, a0 = st["zeros"], st["poles"], st["hz"], st["a0"]
    if code == "unpaired-root":
        exact = a0_at(z, p, st["fnorm"], hz)
        return exact, exact, a0 / exact - 1
    exact = a0_at(z, p, st["fnorm"], hz)
    if code == "fnorm-off":
        best = min((abs(a0 / a0_at(z, p, f, hz) - 1), f) for f in st["frequencies"] if f > 0)
        return exact, best[1], best[0]
    if code == "a0-reciprocal":
        return exact, 1 / exact, abs(a0 * exact - 1)
    if code == "a0-unit-factor":
        q = a0 / exact
        factor = min(unit_factors(st), key=lambda u: abs(math.log(q / u)))
        return exact, factor, abs(q / factor - 1)
    if code == "not-high-pass":
        ff = 1.0 if hz else TWO_PI
        pairs = [r for r in p if r.imag != 0]
        corner = min(abs(r) for r in pairs) / ff
        real = [abs(r.real) / ff for r in p if r.imag == 0]
        return exact, corner, min(real)
    return exact, a0 / exact - 1, 0.0


REAL = [
    ("real/stationxml/IRIS_single_channel_with_response.xml", 0, "fnorm-off"),
    ("real/stationxml/IU_ANMO_BH.xml", 3, "fnorm-off"),
    ("real/stationxml/IU_ANMO_BH.xml", 5, "fnorm-off"),
    ("real/stationxml/IU_ANMO_BH.xml", 7, "fnorm-off"),
    ("real/stationxml/IU_ANMO_BH.xml", 0, "not-high-pass"),
    ("real/stationxml/IU_ANMO_BH.xml", 1, "not-high-pass"),
    ("real/stationxml/IU_ANMO_BH.xml", 2, "not-high-pass"),
    ("real/stationxml/IU_ANMO_BH.xml", 0, "a0-off"),
    ("real/stationxml/IU_ANMO_00_BHZ.xml", 0, "not-high-pass"),
    ("real/resp/RESP.ANMO.IU._.BH_", 0, "not-high-pass"),
    ("real/resp/RESP.ANMO.IU._.BH_", 1, "not-high-pass"),
    ("real/resp/RESP.ANMO.IU._.BH_", 2, "not-high-pass"),
    ("real/resp/RESP.BN.WR0..SHZ", 0, "a0-reciprocal"),
    ("real/resp/RESP.OB.AAA._.BH_", 0, "a0-off"),
    ("real/resp/RESP.BW.FURT..EHZ", 0, "a0-off"),
    ("real/stationxml/full_random_stationxml.xml", 2, "unpaired-root"),
    ("real/stationxml/full_random_stationxml.xml", 3, "unpaired-root"),
    ("real/stationxml/full_random_stationxml.xml", 6, "unpaired-root"),
]


def main():
    cases = write_fixtures() + REAL
    rows = ["file,index,code,a0_exact,figure,detail"]
    for file, index, code in cases:
        path = os.path.join(DATA, file)
        channels = xml_channels(path) if file.endswith(".xml") else resp_channels(path)
        exact, figure, detail = figures(channels[index], code)
        rows.append(f"{file},{index},{code},{exact:.17g},{figure:.17g},{detail:.17g}")
    with open(os.path.join(HERE, "diagnosis_reference.csv"), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
