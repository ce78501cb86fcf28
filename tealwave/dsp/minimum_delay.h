#pragma once
/// \file
/// The minimum-delay spectrum of a given amplitude.

#include "tealwave/dsp/signal.h"
#include "tealwave/dsp/transform.h"

namespace tealwave {

/// Power floor relative to the largest power (50 dB).
inline constexpr double minimum_delay_floor = 0.00001;

/// Replaces the spectrum in re/im (indices 0..128 read) by the minimum-delay
/// spectrum of the same amplitude (floored 50 dB below its peak), all 256
/// indices, conjugate symmetric. An all-zero amplitude gives the zero
/// spectrum.
void make_minimum_delay(Signal& re, Signal& im, const TransformTables& tables);

} // namespace tealwave
