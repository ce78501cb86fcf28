#pragma once
/// \file
/// The six-panel frame and the plotters. Coordinates in canvas pixels; every
/// curve is normalised to its own largest magnitude.

#include "tealwave/state.h"

namespace tealwave {

/// Clears the window and draws the empty six-panel display with its titles
/// and labels.
void draw_panel_frame(State& s);
/// Panel plot of plot_buffer at (plot_x, plot_base_y): samples k/2 apart, the
/// largest magnitude 25 k from the zero line. Draws nothing for a zero signal.
void plot_time_signal(State& s);
/// Panel plot of the amplitude of work_re/work_im (indices 0..128) at
/// (plot_x, plot_bottom_y); leaves the amplitudes in drawn_amplitude.
void plot_spectrum(State& s);
/// Axis with nine ticks at (plot_x, axis_y).
void draw_panel_axis(State& s);
/// Full-width plot of plot_buffer at (zoom_left, zoom_base_y); replaces
/// plot_buffer by its plotted whole numbers (-60..60).
void plot_zoom_signal(State& s);
/// Axis of a full-width plot with seventeen ticks.
void draw_zoom_axis(State& s);
/// Redraws the two input panels and computes the input spectrum.
void show_input(State& s);

/// Clears one plot area to background_colour and selects colour 0.
void clear_plot_area(State& s, int x1, int y1, int x2, int y2);

/// The three rows of panels, top to bottom.
enum class PanelRow { input, filter, output };

/// Plots plot_buffer in the time panel of a row (zero line in the middle of
/// its plot area), without clearing it first.
void plot_time_panel(State& s, PanelRow row);
/// Clears the time panel of a row, then plot_time_panel.
void show_time_panel(State& s, PanelRow row);
/// Clears the spectrum panel of a row and plots the amplitude of
/// work_re/work_im in it (leaves the amplitudes in drawn_amplitude).
void show_spectrum_panel(State& s, PanelRow row);

} // namespace tealwave
