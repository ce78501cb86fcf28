#pragma once
/// \file
/// Zero-phase and minimum-delay filters from an amplitude.

#include "tealwave/state.h"

namespace tealwave {

/// Power floor relative to the largest power (50 dB).
inline constexpr double minimum_delay_floor = 0.00001;

/// Replaces the spectrum in work_re/work_im (indices 0..128 read) by the
/// minimum-delay spectrum of the same amplitude (floored 50 dB below its
/// peak), all 256 indices, conjugate symmetric. An all-zero amplitude gives
/// the zero spectrum.
void make_minimum_delay(State& s);

/// Turns drawn_amplitude (0..128) into filter_spectrum_re/im and
/// filter_response, zero phase (phase_choice 2) or minimum delay (3).
void build_spectrum_filter(State& s);

} // namespace tealwave
