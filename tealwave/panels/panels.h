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
/// and labels.
void draw_panel_frame(const State& s);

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

/// Clears the window for a full-width view and draws the frame's outline.
void draw_full_width_frame(const State& s);
/// A labelled full-width band: the label 8 pixels above the zero line at
/// base_y, then plot_zoom_signal of the curve.
void show_band(const State& s, const std::string& label, const Signal& curve, int base_y);

/// Clears one plot area to background_colour and selects colour 0.
void clear_plot_area(const State& s, int x1, int y1, int x2, int y2);

/// The three rows of panels, top to bottom.
enum class PanelRow { input, filter, output };

/// Zero line of the full-width band over a row: 8 k above the middle of the
/// row's plot area (pixels).
int band_base_y(const State& s, PanelRow row);

/// Plots a curve in the time panel of a row (zero line in the middle of its
/// plot area), without clearing it first.
void plot_time_panel(const State& s, PanelRow row, const Signal& curve);
/// Clears the time panel of a row, then plot_time_panel.
void show_time_panel(const State& s, PanelRow row, const Signal& curve);
/// Clears the spectrum panel of a row and plots the amplitude of a spectrum.
void show_spectrum_panel(const State& s, PanelRow row, SpectrumView spectrum);

} // namespace tealwave
