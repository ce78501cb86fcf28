#pragma once
/// \file
/// Redrawing of the input, filter and output panels from their arrays.

#include "tealwave/state.h"

namespace tealwave {

/// Computes input_spectrum_re/im from input_signal and redraws the two input
/// panels.
void show_input(State& s);
/// Filter spectrum panel from filter_spectrum_re/im.
void show_filter_spectrum(State& s);
/// A zero-phase impulse response (time zero at index 0, negative times at
/// the top of the array) rotated by half its length, so that time zero is at
/// index 128, the middle of the panel.
Signal centred_response(const Signal& response);
/// Filter time panel from filter_response: centred_response unless
/// phase_choice is minimum delay, which is plotted as it is.
void show_filter_response(State& s);
/// Output spectrum panel from output_spectrum_re/im.
void show_output_spectrum(State& s);
/// output_signal = the inverse transform of output_spectrum_re/im (its real
/// part), and the output time panel.
void show_output_signal(State& s);

} // namespace tealwave
