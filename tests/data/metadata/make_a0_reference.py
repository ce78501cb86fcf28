#!/usr/bin/python3
"""Exact normalization factors of the shared StationXML and RESP files, computed
independently of the C++ code with xml.etree and NumPy.

For the sensor stage of every channel epoch whose stage is Laplace poles and zeros:
    A0 = 1 / |prod(s - z) / prod(s - p)|  at the normalization frequency f,
with s = 2*pi*i*f for poles and zeros in rad/s and s = i*f for poles and zeros in Hz.
The sensor stage is the stage numbered 1, or the first stage when none is.

Usage: make_a0_reference.py SHARED_DATA_DIR > a0_reference.csv
Rows: file (relative to the data folder), index of the channel epoch in the file
(from 0), NET.STA.LOC.CHA, A0 exact with 17 significant digits.
"""
import os
import sys
import xml.etree.ElementTree as ET

import numpy as np

NS = "{http://www.fdsn.org/xml/station/1}"


def a0_exact(zeros, poles, f, hz):
    s = 1j * f if hz else 2j * np.pi * f
    h = np.prod([s - z for z in zeros]) / np.prod([s - p for p in poles])
    return 1.0 / abs(h)


def xml_rows(path):
    root = ET.parse(path).getroot()
    index = 0
    for net in root.findall(NS + "Network"):
        for sta in net.findall(NS + "Station"):
            for cha in sta.findall(NS + "Channel"):
                ident = ".".join([net.get("code", ""), sta.get("code", ""),
                                  cha.get("locationCode", ""), cha.get("code", "")])
                stages = cha.findall(NS + "Response/" + NS + "Stage")
                sensor = next((s for s in stages if s.get("number") == "1"),
                              stages[0] if stages else None)
                pz = sensor.find(NS + "PolesZeros") if sensor is not None else None
                if pz is not None:
                    kind = pz.findtext(NS + "PzTransferFunctionType").strip()
                    if kind.startswith("LAPLACE"):
                        roots = lambda tag: [complex(float(r.findtext(NS + "Real")),
                                                     float(r.findtext(NS + "Imaginary")))
                                             for r in pz.findall(NS + tag)]
                        f = abs(float(pz.findtext(NS + "NormalizationFrequency")))
                        yield index, ident, roots("Zero"), roots("Pole"), f, kind == "LAPLACE (HERTZ)"
                index += 1


def resp_blocks(path):
    with open(path, "rb") as fh:
        text = fh.read().decode("latin-1").replace("\r\n", "\n").replace("\r", "\n")
    block = None
    for line in text.split("\n"):
        key = line[:7]
        if key == "B050F03" and block is not None and block["seen_channel"]:
            yield block
            block = None
        if block is None:
            block = {"seen_channel": False, "stages": [], "id": {}}
        value = line.split(":", 1)[1].strip() if ":" in line[7:] else ""
        if key in ("B050F03", "B050F16", "B052F03", "B052F04"):
            block["id"][key] = value
            block["seen_channel"] = block["seen_channel"] or key.startswith("B052")
        elif key == "B053F03":
            block["stages"].append({"type": value[:1], "zeros": {}, "poles": {}})
        elif block["stages"] and key.startswith("B053"):
            st = block["stages"][-1]
            if key == "B053F04":
                st["number"] = int(value.split()[0])
            elif key == "B053F08":
                st["f"] = abs(float(value.split()[0]))
            elif key == "B053F09":
                st["nz"] = int(value.split()[0])
            elif key == "B053F14":
                st["np"] = int(value.split()[0])
            elif key in ("B053F10", "B053F15"):
                k, re, im = line[11:].split()[:3]
                st["zeros" if key == "B053F10" else "poles"][int(k)] = complex(float(re), float(im))
    if block is not None and block["seen_channel"]:
        yield block


def resp_rows(path):
    for index, b in enumerate(resp_blocks(path)):
        ident = ".".join(b["id"].get(k, "") for k in ("B050F16", "B050F03", "B052F03", "B052F04"))
        stages = b["stages"]
        sensor = next((s for s in stages if s.get("number") == 1), stages[0] if stages else None)
        if sensor is None or sensor["type"] not in "AB":
            continue
        zeros = [sensor["zeros"][k] for k in range(sensor["nz"])]
        poles = [sensor["poles"][k] for k in range(sensor["np"])]
        yield index, ident, zeros, poles, sensor["f"], sensor["type"] == "B"


def main():
    data = sys.argv[1]
    print("file,index,channel,a0_exact")
    for folder, reader in (("stationxml", xml_rows), ("resp", resp_rows)):
        for name in sorted(os.listdir(os.path.join(data, folder))):
            if name == "README.md":
                continue
            for index, ident, zeros, poles, f, hz in reader(os.path.join(data, folder, name)):
                # Normalization at 0 Hz with a zero at the origin has no A0.
                if f == 0 and any(z == 0 for z in zeros):
                    continue
                print(f"{folder}/{name},{index},{ident},{a0_exact(zeros, poles, f, hz):.17g}")


if __name__ == "__main__":
    main()
