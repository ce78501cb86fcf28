#pragma once
/// \file
/// The six-panel frame and the plotters. Coordinates in canvas pixels; every
/// curve is normalised to its own largest magnitude, so a curve and the same
/// curve times any finite non-zero factor give the same picture.

#include <string>

#include "tealwave/dsp/signal.h"
#include "tealwave/dsp/spectrum.h"
#include "tealwave/state.h"

namespace tealwave {

/// Clears the window and draws the empty six-panel display with its titles
/// and labels; no plot shows a curve any more (s.shown).
void draw_panel_frame(State& s);

/// Axis of a panel plot: 128 k long from (x, axis_y), nine ticks 16 k apart.
void draw_panel_axis(const State& s, int x, int axis_y);
/// Panel plot of a time curve with sample 0 at x and the zero line at base_y:
/// samples k/2 apart, the largest magnitude 25 k from the zero line, the
/// axis on the zero line. Draws nothing for a zero curve.
void plot_time_signal(const State& s, const Signal& curve, int x, int base_y);
/// Panel plot of the amplitude of a spectrum (indices 0..128) with index 0
/// at x: lines k apart from the base line 4 k above bottom_y, the largest
/// 50 k high; the axis on the base line, drawn even for a zero spectrum.
void plot_spectrum(const State& s, SpectrumView spectrum, int x, int bottom_y);

/// Axis of a full-width plot: 256 k long from (zoom_left, base_y),
/// seventeen ticks.
void draw_zoom_axis(const State& s, int base_y);
/// The whole numbers a full-width plot draws for a curve: 60 x / m rounded
/// (halves up), -60..60, m its largest magnitude; all zero for a zero curve.
Signal zoom_levels(const Signal& curve);
/// Full-width plot of a time curve at (zoom_left, base_y): samples k apart,
/// zoom_levels times k/2 from the zero line. Draws nothing for a zero curve.
void plot_zoom_signal(const State& s, const Signal& curve, int base_y);

/// Clears the window for a full-width view and draws the frame's outline; no
/// plot shows a curve any more (s.shown).
void draw_full_width_frame(State& s);

/// Clears one plot area to background_colour and selects colour 0.
void clear_plot_area(const State& s, int x1, int y1, int x2, int y2);

/// The three rows of panels, top to bottom.
enum class PanelRow { input, filter, output };

/// Zero line of the full-width band over a row: 8 k above the middle of the
/// row's plot area (pixels).
int band_base_y(const State& s, PanelRow row);

/// A labelled full-width band over a row: the label 8 pixels above its zero
/// line (band_base_y), then plot_zoom_signal of the curve; s.shown.band
/// notes the curve.
void show_band(State& s, const std::string& label, const Signal& curve, PanelRow row);

/// Notes in s.shown what the time panel of a row shows: a curve with time
/// zero at zero_sample, or nothing for a zero curve.
void note_time_panel(State& s, PanelRow row, const Signal& curve, int zero_sample = 0);
/// Notes in s.shown that both panels of a row show nothing (cleared, or
/// covered by something else).
void note_row_empty(State& s, PanelRow row);

/// Plots a curve in the time panel of a row (zero line in the middle of its
/// plot area), without clearing it first, and notes it (note_time_panel).
void plot_time_panel(State& s, PanelRow row, const Signal& curve, int zero_sample = 0);
/// Clears the time panel of a row, then plot_time_panel.
void show_time_panel(State& s, PanelRow row, const Signal& curve, int zero_sample = 0);
/// Clears the spectrum panel of a row, plots the amplitude of a spectrum and
/// notes it in s.shown.
void show_spectrum_panel(State& s, PanelRow row, SpectrumView spectrum);

} // namespace tealwave
