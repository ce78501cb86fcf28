#!/usr/bin/python3
"""Reference spectra for the 256-point transform, computed with NumPy's FFT.

Writes transform_reference.txt: 256 lines "x_re x_im X_re X_im" where x is a
seeded random complex sequence and X = numpy.fft.fft(x) (kernel exp(-2 pi i n k / N),
no scaling), printed with 17 significant digits.
"""
import numpy as np

rng = np.random.default_rng(20261221)
x = rng.uniform(-1.0, 1.0, 256) + 1j * rng.uniform(-1.0, 1.0, 256)
X = np.fft.fft(x)
with open("transform_reference.txt", "w") as out:
    for a, b in zip(x, X):
        out.write(f"{a.real:.17g} {a.imag:.17g} {b.real:.17g} {b.imag:.17g}\n")
