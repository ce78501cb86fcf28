#!/usr/bin/python3
"""Amplitude and phase of the whole response chain of every channel epoch of the real
StationXML and RESP files, computed independently of the C++ code with
xml.etree, a RESP reader of its own, NumPy and SciPy.

Each stage's transfer function, times its gain (StationXML StageGain Value,
RESP B058F04 of the stage; 1 when it has none):
  poles and zeros, Laplace rad/s (StationXML LAPLACE (RADIANS/SECOND), RESP
      B053F03 A): scipy.signal.freqs_zpk at w = 2 pi f
  poles and zeros, Laplace Hz (LAPLACE (HERTZ), B): scipy.signal.freqs_zpk
      at w = f
  poles and zeros, digital (DIGITAL (Z-TRANSFORM), D):
      scipy.signal.freqz_zpk at 2 pi f / rate
  digital coefficients (Coefficients DIGITAL, B054 D):
      scipy.signal.freqz(numerators, denominators)
  FIR (StationXML FIR, RESP B061): scipy.signal.freqz of the coefficients
      written out in full (EVEN / C: mirrored, ODD / B: mirrored without the
      last one); RESP blockettes of one stage continue its table
  response list (ResponseList, B055): log amplitude interpolated linearly
      in log frequency (numpy.interp), phase (degrees) linearly in
      frequency; outside the listed frequencies not evaluated
  coefficients or FIR without any coefficient, analogue or digital: 1
  a stage without any of these: 1
Poles and zeros are multiplied by their normalization factor (A0). The rate
of a digital stage is its decimation input rate (Decimation
InputSampleRate, B057F04), or the rate after the decimation of the stages
before it. Channels with any other stage (a polynomial, analogue
coefficients, a response list that does not reach a frequency) or a value
that is not a finite number are left out.

The frequencies of a channel: that of the overall sensitivity
(InstrumentSensitivity Frequency, B058F05 of stage 0), then 16 frequencies
from 0.001 to 100 Hz evenly spaced in log frequency, those below the Nyquist
frequency of the channel's sample rate (StationXML SampleRate; RESP: the
rate after its last decimation stage).

Usage: make_chain_reference.py tests/data/real > chain_reference.csv
Rows: file (relative to the data folder), index of the channel epoch in the
file (from 0), NET.STA.LOC.CHA, frequency (Hz), |chain| and its phase
(degrees, from -180 to 180), with 17 significant digits.
"""
import math
import os
import sys
import xml.etree.ElementTree as ET

import numpy as np
from scipy import signal

NS = "{http://www.fdsn.org/xml/station/1}"
GRID = [10.0 ** (-3 + 5 * k / 15) for k in range(16)]


class NotEvaluated(Exception):
    pass


def finite(value):
    value = float(value)
    if not math.isfinite(value):
        raise NotEvaluated("not a finite number")
    return value


def full_fir(c, symmetry):
    if symmetry == "EVEN":
        return c + c[::-1]
    if symmetry == "ODD":
        return c + c[-2::-1]
    return c


def list_response(rows, f):
    """rows: (frequency, amplitude, phase in degrees), in frequency order."""
    freqs = np.array([r[0] for r in rows])
    if not rows or f < freqs.min() or f > freqs.max():
        raise NotEvaluated("response list does not reach the frequency")
    order = np.argsort(freqs)
    freqs = freqs[order]
    amps = np.array([rows[i][1] for i in order])
    phases = np.array([rows[i][2] for i in order])
    amp = math.exp(np.interp(math.log(f), np.log(freqs), np.log(amps)))
    phase = np.interp(f, freqs, phases)
    return amp * np.exp(1j * np.pi * phase / 180)


class Stage:
    """One stage of either format, as this script reads it."""

    def __init__(self):
        self.kind = None  # "rad", "hz", "digital", "coefficients", "analogue", "fir", "list", "other"
        self.a0 = 1.0
        self.zeros, self.poles = [], []
        self.numerators, self.denominators = [], []
        self.symmetry = "NONE"
        self.rows = []
        self.gain = 1.0
        self.input_rate = None
        self.factor = None

    def response(self, f, rate):
        if self.kind in ("coefficients", "fir", "analogue") and not self.numerators \
                and not self.denominators:
            return 1.0
        if self.kind in ("rad", "hz"):
            w = 2 * np.pi * f if self.kind == "rad" else f
            return signal.freqs_zpk(self.zeros, self.poles, self.a0, worN=[w])[1][0]
        if self.kind in ("digital", "coefficients", "fir") and not rate:
            raise NotEvaluated("digital without a rate")
        w = 2 * np.pi * f / rate if rate else 0
        if self.kind == "digital":
            return signal.freqz_zpk(self.zeros, self.poles, self.a0, worN=[w])[1][0]
        if self.kind == "coefficients":
            if not self.numerators and not self.denominators:
                return 1.0
            return signal.freqz(self.numerators or [1.0], self.denominators or [1.0],
                                worN=[w])[1][0]
        if self.kind == "fir":
            if not self.numerators:
                return 1.0
            return signal.freqz(full_fir(self.numerators, self.symmetry), [1.0], worN=[w])[1][0]
        if self.kind == "list":
            return list_response(self.rows, f)
        if self.kind is None:
            return 1.0
        raise NotEvaluated(self.kind)


def chain_value(stages, f):
    h, rate = 1.0, 0.0
    for s in stages:
        if s.input_rate is not None:
            rate = s.input_rate
        h *= s.response(f, rate) * s.gain
        if s.input_rate is not None and s.factor:
            rate = s.input_rate / s.factor
    return complex(h)


def end_rate(stages):
    rate = 0.0
    for s in stages:
        if s.input_rate is not None and s.factor:
            rate = s.input_rate / s.factor
    return rate


def rows_of(stages, sensitivity_frequency, rate):
    freqs = [sensitivity_frequency] + [f for f in GRID if f < rate / 2]
    try:
        return [(f, chain_value(stages, f)) for f in freqs]
    except (NotEvaluated, ValueError, TypeError, ZeroDivisionError):
        return []


# StationXML ------------------------------------------------------------------

def xml_number(element, tag):
    return finite(element.findtext(NS + tag))


def xml_stage(stage):
    s = Stage()
    dec = stage.find(NS + "Decimation")
    if dec is not None:
        s.input_rate = xml_number(dec, "InputSampleRate")
        s.factor = int(xml_number(dec, "Factor"))
    gain = stage.find(NS + "StageGain")
    if gain is not None:
        s.gain = xml_number(gain, "Value")
    pz = stage.find(NS + "PolesZeros")
    cf = stage.find(NS + "Coefficients")
    fir = stage.find(NS + "FIR")
    rl = stage.find(NS + "ResponseList")
    if pz is not None:
        kind = pz.findtext(NS + "PzTransferFunctionType").strip()
        s.kind = {"LAPLACE (RADIANS/SECOND)": "rad", "LAPLACE (HERTZ)": "hz",
                  "DIGITAL (Z-TRANSFORM)": "digital"}.get(kind, "other")
        s.a0 = xml_number(pz, "NormalizationFactor")
        s.zeros = [complex(xml_number(r, "Real"), xml_number(r, "Imaginary"))
                   for r in pz.findall(NS + "Zero")]
        s.poles = [complex(xml_number(r, "Real"), xml_number(r, "Imaginary"))
                   for r in pz.findall(NS + "Pole")]
    elif cf is not None:
        digital = cf.findtext(NS + "CfTransferFunctionType").strip() == "DIGITAL"
        s.kind = "coefficients" if digital else "analogue"
        s.numerators = [finite(x.text) for x in cf.findall(NS + "Numerator")]
        s.denominators = [finite(x.text) for x in cf.findall(NS + "Denominator")]
    elif fir is not None:
        s.kind = "fir"
        s.numerators = [finite(x.text) for x in fir.findall(NS + "NumeratorCoefficient")]
        s.symmetry = (fir.findtext(NS + "Symmetry") or "NONE").strip()
    elif rl is not None:
        s.kind = "list"
        s.rows = [(xml_number(e, "Frequency"), xml_number(e, "Amplitude"),
                   xml_number(e, "Phase")) for e in rl.findall(NS + "ResponseListElement")]
    elif stage.find(NS + "Polynomial") is not None:
        s.kind = "other"
    return s


def xml_channel_rows(cha):
    sens = cha.find(NS + "Response/" + NS + "InstrumentSensitivity")
    elements = cha.findall(NS + "Response/" + NS + "Stage")
    if sens is None or not elements:
        return []
    try:
        stages = [xml_stage(e) for e in elements]
        frequency = xml_number(sens, "Frequency")
    except (NotEvaluated, ValueError, TypeError, AttributeError):
        return []
    return rows_of(stages, frequency, float(cha.findtext(NS + "SampleRate") or 0))


def xml_file_rows(path):
    root = ET.parse(path).getroot()
    index = 0
    for net in root.findall(NS + "Network"):
        for sta in net.findall(NS + "Station"):
            for cha in sta.findall(NS + "Channel"):
                ident = ".".join([net.get("code", ""), sta.get("code", ""),
                                  cha.get("locationCode", ""), cha.get("code", "")])
                for f, value in xml_channel_rows(cha):
                    yield index, ident, f, value
                index += 1


# RESP ------------------------------------------------------------------------

def resp_value(line):
    colon = line.find(":", 7)
    return (line[colon + 1:] if colon >= 0 else line[11:]).strip()


class RespChannel:
    def __init__(self):
        self.codes = {"net": "", "sta": "", "loc": "", "cha": ""}
        self.stages = {}  # number -> Stage, in file order
        self.sensitivity_frequency = None
        self.has_channel = False
        self.tables = {}  # (stage, table) -> rows already placed before this blockette

    def stage(self, n):
        return self.stages.setdefault(n, Stage())

    def ident(self):
        c = self.codes
        return ".".join([c["net"], c["sta"], c["loc"], c["cha"]])


def resp_channels(text):
    """The channel blocks of RESP text: a new one at a B050F03, or at a
    B052F03 after stages."""
    channels = []
    ch = RespChannel()
    state = {"stage": None, "type": None, "gain": None, "dec": None, "kind": None}

    def flush():
        nonlocal ch
        if ch.has_channel or ch.stages or ch.sensitivity_frequency is not None:
            channels.append(ch)
        ch = RespChannel()

    for raw in text.splitlines():
        key = raw[:7]
        if len(key) < 7 or key[0] != "B":
            continue
        value = resp_value(raw)
        if key == "B050F03":
            if ch.has_channel or ch.stages:
                flush()
            ch.codes["sta"] = value
        elif key == "B050F16":
            ch.codes["net"] = value
        elif key == "B052F03":
            if ch.stages or ch.sensitivity_frequency is not None:
                net, sta = ch.codes["net"], ch.codes["sta"]
                flush()
                ch.codes["net"], ch.codes["sta"] = net, sta
            ch.codes["loc"] = value
            ch.has_channel = True
        elif key == "B052F04":
            ch.codes["cha"] = value
            ch.has_channel = True
        elif key in ("B053F03", "B054F03", "B062F03"):
            state["type"] = (key[:4], value[:1])
        elif key in ("B053F04", "B054F04", "B062F04", "B055F03", "B061F03"):
            n = int(float(value.split()[0]))
            s = ch.stage(n)
            state["stage"] = s
            block, letter = state["type"] if key[:4] != "B055" and key[:4] != "B061" else (
                key[:4], "")
            if s.kind is None:
                if block == "B053":
                    s.kind = {"A": "rad", "B": "hz", "D": "digital"}.get(letter, "other")
                elif block == "B054":
                    s.kind = "coefficients" if letter == "D" else "analogue"
                elif block == "B062":
                    s.kind = "other"
                elif block == "B055":
                    s.kind = "list"
                else:
                    s.kind = "fir"
            state["block"] = block
        elif key == "B053F07":
            state["stage"].a0 = finite(value.split()[0])
        elif key in ("B053F10", "B053F15"):
            parts = raw[11:].split()
            root = complex(finite(parts[1]), finite(parts[2]))
            (state["stage"].zeros if key == "B053F10" else state["stage"].poles).append(root)
        elif key in ("B054F08", "B061F09"):
            state["stage"].numerators.append(finite(raw[11:].split()[1]))
        elif key == "B054F11":
            state["stage"].denominators.append(finite(raw[11:].split()[1]))
        elif key == "B061F05":
            state["stage"].symmetry = {"A": "NONE", "B": "ODD", "C": "EVEN"}[value[:1]]
        elif key == "B055F07":
            parts = raw[11:].split()
            state["stage"].rows.append((finite(parts[1]), finite(parts[2]), finite(parts[4])))
        elif key == "B057F03":
            state["dec"] = ch.stage(int(float(value.split()[0])))
        elif key == "B057F04":
            state["dec"].input_rate = finite(value.split()[0])
        elif key == "B057F05":
            state["dec"].factor = int(float(value.split()[0]))
        elif key == "B058F03":
            state["gain"] = int(float(value.split()[0]))
        elif key == "B058F04" and state["gain"] is not None and state["gain"] != 0:
            ch.stage(state["gain"]).gain = finite(value.split()[0])
        elif key == "B058F05" and state["gain"] == 0:
            ch.sensitivity_frequency = finite(value.split()[0])
    flush()
    return channels


def resp_file_rows(path):
    with open(path, encoding="latin-1") as f:
        text = f.read()
    for index, ch in enumerate(resp_channels(text)):
        if ch.sensitivity_frequency is None or not ch.stages:
            continue
        stages = list(ch.stages.values())
        for f, value in rows_of(stages, ch.sensitivity_frequency, end_rate(stages)):
            yield index, ch.ident(), f, value


def main():
    data = sys.argv[1]
    print("file,index,channel,frequency,amplitude,phase")
    for folder, rows in (("stationxml", xml_file_rows), ("resp", resp_file_rows)):
        for name in sorted(os.listdir(os.path.join(data, folder))):
            if name == "README.md" or (folder == "stationxml" and
                                       not name.endswith((".xml", ".stationxml"))):
                continue
            for index, ident, f, h in rows(os.path.join(data, folder, name)):
                phase = math.degrees(math.atan2(h.imag, h.real))
                print(f"{folder}/{name},{index},{ident},{f!r},{abs(h):.17g},{phase:.17g}")


if __name__ == "__main__":
    main()
