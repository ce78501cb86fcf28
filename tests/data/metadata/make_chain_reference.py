#!/usr/bin/python3
"""Amplitudes of the whole response chain of the real StationXML files,
computed independently of the C++ code with xml.etree, NumPy and SciPy.

Each stage's transfer function, times its StageGain value (1 when it has
none):
  PolesZeros LAPLACE (RADIANS/SECOND): scipy.signal.freqs_zpk at w = 2 pi f
  PolesZeros LAPLACE (HERTZ):          scipy.signal.freqs_zpk at w = f
  PolesZeros DIGITAL (Z-TRANSFORM):    scipy.signal.freqz_zpk at 2 pi f / rate
  Coefficients DIGITAL:                scipy.signal.freqz(numerators, denominators)
  FIR:                                 scipy.signal.freqz of the coefficients
                                       written out in full (EVEN: mirrored,
                                       ODD: mirrored without the last one)
  a stage without any of these:        1
Poles and zeros are multiplied by NormalizationFactor. The rate of a digital
stage is its Decimation InputSampleRate, or the rate after the decimation of
the stages before it. Channels with any other stage (a response list, a
polynomial, analogue coefficients) or a value that is not a finite number are
left out.

The frequencies of a channel: that of InstrumentSensitivity, then 0.001, 0.01,
0.1, 1, 10 and 100 Hz below the Nyquist frequency of its SampleRate.

Usage: make_chain_reference.py tests/data/real > chain_reference.csv
Rows: file (relative to the data folder), index of the channel epoch in the
file (from 0), NET.STA.LOC.CHA, frequency (Hz), |chain| with 17 significant
digits.
"""
import math
import os
import sys
import xml.etree.ElementTree as ET

import numpy as np
from scipy import signal

NS = "{http://www.fdsn.org/xml/station/1}"


class NotEvaluated(Exception):
    pass


def number(element, tag):
    text = element.findtext(NS + tag)
    value = float(text)
    if not math.isfinite(value):
        raise NotEvaluated(tag)
    return value


def roots(pz, tag):
    return [complex(number(r, "Real"), number(r, "Imaginary")) for r in pz.findall(NS + tag)]


def fir_coefficients(fir):
    c = [float(x.text) for x in fir.findall(NS + "NumeratorCoefficient")]
    symmetry = (fir.findtext(NS + "Symmetry") or "NONE").strip()
    if symmetry == "EVEN":
        return c + c[::-1]
    if symmetry == "ODD":
        return c + c[-2::-1]
    return c


def stage_response(stage, f, rate):
    """The stage's transfer function at f (Hz) and the rate after it."""
    dec = stage.find(NS + "Decimation")
    if dec is not None:
        rate = number(dec, "InputSampleRate")
        out_rate = rate / int(number(dec, "Factor"))
    else:
        out_rate = rate
    pz = stage.find(NS + "PolesZeros")
    cf = stage.find(NS + "Coefficients")
    fir = stage.find(NS + "FIR")
    if pz is not None:
        kind = pz.findtext(NS + "PzTransferFunctionType").strip()
        z, p, k = roots(pz, "Zero"), roots(pz, "Pole"), number(pz, "NormalizationFactor")
        if kind == "LAPLACE (RADIANS/SECOND)":
            h = signal.freqs_zpk(z, p, k, worN=[2 * np.pi * f])[1][0]
        elif kind == "LAPLACE (HERTZ)":
            h = signal.freqs_zpk(z, p, k, worN=[f])[1][0]
        elif kind == "DIGITAL (Z-TRANSFORM)":
            h = signal.freqz_zpk(z, p, k, worN=[2 * np.pi * f / rate])[1][0]
        else:
            raise NotEvaluated(kind)
    elif cf is not None:
        if cf.findtext(NS + "CfTransferFunctionType").strip() != "DIGITAL":
            raise NotEvaluated("analogue coefficients")
        b = [float(x.text) for x in cf.findall(NS + "Numerator")]
        a = [float(x.text) for x in cf.findall(NS + "Denominator")]
        if not b and not a:
            h = 1.0
        else:
            h = signal.freqz(b or [1.0], a or [1.0], worN=[2 * np.pi * f / rate])[1][0]
    elif fir is not None:
        h = signal.freqz(fir_coefficients(fir), [1.0], worN=[2 * np.pi * f / rate])[1][0]
    elif stage.find(NS + "ResponseList") is not None or stage.find(NS + "Polynomial") is not None:
        raise NotEvaluated("response list or polynomial")
    else:
        h = 1.0
    gain = stage.find(NS + "StageGain")
    return h * (number(gain, "Value") if gain is not None else 1.0), out_rate


def chain_amplitude(stages, f):
    h, rate = 1.0, 0.0
    for stage in stages:
        value, rate = stage_response(stage, f, rate)
        h *= value
    return abs(h)


def channel_rows(cha):
    sens = cha.find(NS + "Response/" + NS + "InstrumentSensitivity")
    stages = cha.findall(NS + "Response/" + NS + "Stage")
    if sens is None or not stages:
        return []
    freqs = [number(sens, "Frequency")]
    rate = float(cha.findtext(NS + "SampleRate") or 0)
    freqs += [f for f in (0.001, 0.01, 0.1, 1.0, 10.0, 100.0) if f < rate / 2]
    try:
        return [(f, chain_amplitude(stages, f)) for f in freqs]
    except (NotEvaluated, ValueError, TypeError, ZeroDivisionError):
        return []


def file_rows(path):
    root = ET.parse(path).getroot()
    index = 0
    for net in root.findall(NS + "Network"):
        for sta in net.findall(NS + "Station"):
            for cha in sta.findall(NS + "Channel"):
                ident = ".".join([net.get("code", ""), sta.get("code", ""),
                                  cha.get("locationCode", ""), cha.get("code", "")])
                for f, amplitude in channel_rows(cha):
                    yield index, ident, f, amplitude
                index += 1


def main():
    data = sys.argv[1]
    print("file,index,channel,frequency,amplitude")
    folder = os.path.join(data, "stationxml")
    for name in sorted(os.listdir(folder)):
        if not name.endswith((".xml", ".stationxml")):
            continue
        for index, ident, f, amplitude in file_rows(os.path.join(folder, name)):
            print(f"stationxml/{name},{index},{ident},{f!r},{amplitude:.17g}")


if __name__ == "__main__":
    main()
