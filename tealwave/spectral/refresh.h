#pragma once
/// \file
/// Redrawing of the filter and output panels from their arrays.

#include "tealwave/state.h"

namespace tealwave {

/// Filter spectrum panel from filter_spectrum_re/im.
void show_filter_spectrum(State& s);
/// Filter time panel from filter_response, rotated by half its length unless
/// phase_choice is 3.
void show_filter_response(State& s);
/// Output spectrum panel from output_spectrum_re/im; leaves them in work_re/im.
void show_output_spectrum(State& s);
/// Inverse transform of work_re/im into output_signal, and the output time panel.
void show_output_signal(State& s);

} // namespace tealwave
