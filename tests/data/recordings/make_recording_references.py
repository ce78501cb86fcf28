#!/usr/bin/python3
"""Reference windows for the recordings tests, decoded independently of the
C++ readers: SAC binary files and a 64-bit float miniSEED record are read
here with struct and NumPy from the formats' layouts, the low-pass before
thinning is SciPy's (sosfiltfilt of butter(10, ..., output='sos')).

    tests/data/recordings/make_recording_references.py [WAVEFORMS_DIR]

WAVEFORMS_DIR defaults to tests/data/real/waveforms.
Writes, beside this script, synthetic.sac (a long synthetic recording for the
thinning cases) and recording_references.txt: blocks of

    case NAME
    file FILE            (in WAVEFORMS_DIR, or beside this script)
    args ARGS            (the cut's options; "-" for none, "samples" for a
                         whole trace)
    start ISO            (the first value's time)
    values N
    v0 ... (one a line, %.17g)
"""
import os
import struct
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
WAVEFORMS = (sys.argv[1] if len(sys.argv) > 1 else
             os.path.join(HERE, "..", "real", "waveforms"))
ORDER = 10
CORNER = 0.4  # of the sampling rate after thinning


def iso(epoch_us):
    seconds, micro = divmod(int(epoch_us), 1000000)
    t = np.datetime64(seconds, "s")
    return str(t) + ".%06d" % micro


def year_day_us(year, day, hour, minute, second, micro):
    start = np.datetime64("%04d-01-01" % year, "s").astype(np.int64)
    return (start + (day - 1) * 86400 + hour * 3600 + minute * 60 + second) * 1000000 + micro


def read_sac(path):
    raw = open(path, "rb").read()
    order = "<"
    if not 1 <= struct.unpack("<i", raw[304:308])[0] <= 20:
        order = ">"
    floats = np.frombuffer(raw[:280], dtype=order + "f4")
    ints = np.frombuffer(raw[280:440], dtype=order + "i4")
    npts = int(ints[9])
    data = np.frombuffer(raw[632:632 + 4 * npts], dtype=order + "f4").astype(np.float64)
    ref = [int(v) for v in ints[:6]]
    start = year_day_us(ref[0], ref[1], ref[2], ref[3], ref[4], ref[5] * 1000)
    # A header float is the decimal it was written as: its shortest text
    # (a begin time of 23.96 s, not 23.9599990845).
    start += int(round(float(str(floats[5])) * 1e6))
    return start, float(str(floats[0])), data


def read_float64_mseed(path):
    """Every record of a file of 64-bit float records of one channel, one after another."""
    raw = open(path, "rb").read()
    start, rate, pieces, at = None, None, [], 0
    while at < len(raw):
        record = raw[at:]
        blockette = struct.unpack(">H", record[46:48])[0]
        assert struct.unpack(">H", record[blockette:blockette + 2])[0] == 1000
        encoding, word_order, length = record[blockette + 4:blockette + 7]
        assert encoding == 5  # 64-bit IEEE floats
        order = ">" if word_order == 1 else "<"
        count = struct.unpack(">H", record[30:32])[0]
        offset = struct.unpack(">H", record[44:46])[0]
        if start is None:
            year, day, hour, minute, second, _, fract = struct.unpack(">HHBBBBH", record[20:30])
            factor, multiplier = struct.unpack(">hh", record[32:36])
            assert factor > 0 and multiplier > 0
            start, rate = year_day_us(year, day, hour, minute, second, fract * 100), factor * multiplier
        pieces.append(np.frombuffer(record[offset:offset + 8 * count], dtype=order + "f8"))
        at += 1 << length
    return start, 1.0 / rate, np.concatenate(pieces).astype(np.float64)


def write_synthetic_sac(path):
    """A 3000-sample chirp with a slow swell and a high tone, delta 0.05 s."""
    n, delta = 3000, 0.05
    t = np.arange(n) * delta
    rng = np.random.default_rng(15)
    x = (800 * np.sin(2 * np.pi * (0.02 + 0.004 * t) * t) + 300 * np.sin(2 * np.pi * 0.05 * t)
         + 150 * np.sin(2 * np.pi * 7.3 * t) + 40 * rng.standard_normal(n) + 2500)
    floats = np.full(70, -12345.0, dtype="<f4")
    floats[0], floats[5], floats[6] = delta, 0.0, (n - 1) * delta
    ints = np.full(40, -12345, dtype="<i4")
    ints[:6] = [2015, 199, 2, 30, 0, 250]
    ints[6], ints[9], ints[15], ints[16], ints[35] = 6, n, 1, 5, 1
    strings = [b"-12345  "] * 23
    strings[0] = b"SYN     "  # KSTNM
    strings[19] = b"BHZ     "  # KCMPNM: after KSTNM, KEVNM (two), KHOLE ... KUSER2
    strings[20] = b"XX      "  # KNETWK
    names = strings[0] + b"-12345          " + b"".join(strings[2:])
    header = floats.tobytes() + ints.tobytes() + names[:192]
    assert len(header) == 632
    with open(path, "wb") as out:
        out.write(header + x.astype("<f4").tobytes())


def smoothed(data, corner_hz, delta):
    """The gentle low-pass asked for by --lowpass: order 4, zero phase."""
    return signal.sosfiltfilt(signal.butter(4, corner_hz * 2 * delta, output="sos"), data)


def window(data, first, step):
    if step > 1:
        sos = signal.butter(ORDER, 2 * CORNER / step, output="sos")
        data = signal.sosfiltfilt(sos, data)
    values = data[first:first + 255 * step + 1:step]
    assert len(values) == 256
    return values - values.mean()


def peak_first(data, step):
    if step > 1:
        data = signal.sosfiltfilt(signal.butter(ORDER, 2 * CORNER / step, output="sos"), data)
    peak = int(np.argmax(np.abs(data - data.mean())))
    return max(0, min(peak - 128 * step, len(data) - 1 - 255 * step))


def block(out, name, file, args, start_us, values):
    out.append("case %s\nfile %s\nargs %s\nstart %s\nvalues %d\n" %
               (name, file, args, iso(start_us), len(values)))
    out.extend("%.17g\n" % v for v in values)


def main():
    synthetic = os.path.join(HERE, "synthetic.sac")
    write_synthetic_sac(synthetic)
    out = []
    start, delta, x = read_sac(os.path.join(WAVEFORMS, "seism.sac"))
    us = delta * 1e6
    block(out, "seism_first", "seism.sac", "-", start, window(x, 0, 1))
    block(out, "seism_start", "seism.sac", "--start 3", start + round(300 * us), window(x, 300, 1))
    first = peak_first(x, 1)
    block(out, "seism_peak", "seism.sac", "--at-peak", start + round(first * us), window(x, first, 1))
    block(out, "seism_step3", "seism.sac", "--step 3", start, window(x, 0, 3))
    first = peak_first(x, 2)
    block(out, "seism_step2_peak", "seism.sac", "--step 2 --at-peak", start + round(first * us),
          window(x, first, 2))
    start, delta, x = read_sac(synthetic)
    block(out, "synthetic_step10", "synthetic.sac", "--step 10", start, window(x, 0, 10))
    block(out, "synthetic_step4_start", "synthetic.sac", "--step 4 --start 2015-07-18T02:31:00.25",
          start + round(1200 * delta * 1e6), window(x, 1200, 4))
    block(out, "synthetic_lowpass", "synthetic.sac", "--lowpass 2 --start 30",
          start + round(600 * delta * 1e6), window(smoothed(x, 2, delta), 600, 1))
    block(out, "synthetic_lowpass_step5", "synthetic.sac", "--lowpass 0.5 --step 5",
          start, window(smoothed(x, 0.5, delta), 0, 5))
    for name in ("test.sac", "test.sac.swap", "LMOW.BHE.SAC"):
        start, delta, x = read_sac(os.path.join(WAVEFORMS, name))
        block(out, name.replace(".", "_"), name, "samples", start, x)
    start, delta, x = read_float64_mseed(os.path.join(WAVEFORMS, "float64_Float64_bigEndian.mseed"))
    block(out, "float64", "float64_Float64_bigEndian.mseed", "samples", start, x)
    block(out, "steim2_same_samples", "int32_Steim2_littleEndian.mseed", "samples", start, x)
    with open(os.path.join(HERE, "recording_references.txt"), "w") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
