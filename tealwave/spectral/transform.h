#pragma once
/// \file
/// The 256-point Fourier transform over work_re/work_im and its tables.

#include "tealwave/state.h"

namespace tealwave {

/// Fills cos_table, sin_table and bit_reverse_table.
void make_transform_tables(State& s);

/// Transforms work_re/work_im in place: direction -1.0 forward (kernel
/// exp(-2 pi i n k / 256), no scaling), +1.0 inverse (kernel exp(+...), times
/// 1/256). Decimation in frequency, table twiddles, bit-reversal at the end.
void fourier_transform(State& s, double direction);

} // namespace tealwave
