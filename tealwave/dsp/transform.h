#pragma once
/// \file
/// The 256-point Fourier transform in place over a pair of arrays, and its
/// tables.

#include "tealwave/dsp/signal.h"

namespace tealwave {

/// The tables of the transform, filled once by make_transform_tables.
struct TransformTables {
  Signal cos_table{};             ///< cos(i * 2 pi / 256)
  Signal sin_table{};             ///< sin(i * 2 pi / 256)
  IndexTable bit_reverse_table{}; ///< i with its 8 bits reversed
};

/// The two kernels: forward exp(-2 pi i n k / 256) without scaling, inverse
/// exp(+2 pi i n k / 256) times 1/256.
enum class Direction { forward, inverse };

/// Fills the cosine, sine and bit-reversal tables.
void make_transform_tables(TransformTables& tables);

/// Transforms re/im (a complex sequence, all 256 indices) in place.
/// Decimation in frequency, table twiddles, bit reversal at the end.
void fourier_transform(Signal& re, Signal& im, Direction direction, const TransformTables& tables);

/// The spectrum of a real signal: re = signal, im = 0, forward transform.
void real_spectrum(const Signal& signal, Signal& re, Signal& im, const TransformTables& tables);

/// The signal of a spectrum (re, im): the real part of the inverse transform,
/// into signal; scratch_im is overwritten.
void signal_of_spectrum(const Signal& re, const Signal& im, Signal& signal, Signal& scratch_im,
                        const TransformTables& tables);

} // namespace tealwave
