/*
 * Starts Tealwave and runs its main loop. The screen height gives a whole-number scale, the scale
 * gives the layout, and the layout gives the canvas size, so these steps must keep their order.
 * After the start screen, a first signal has to be read before the loop begins. The loop then
 * turns a click into a panel and the panel into an action, with State carrying the data between
 * them; it has no exit of its own and ends through the platform's end_program.
 */
#include "tealwave/shell/program.h"

#include <cmath>

#include "tealwave/dsp/transform.h"
#include "tealwave/filters/controller.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/panels/readout.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/shell/window_detail.h"
#include "tealwave/shell/zoom.h"
#include "tealwave/spectral/spectrum_entry.h"

namespace tealwave {

namespace {

/// Waits for any button, pauses, then waits for the release.
void wait_start_click(const State& s) {
  auto& p = s.platform;
  wait_for_press(p);
  p.pause(165);
  // Without this the button could still be down when the file dialogue opens.
  wait_for_release(p);
}

/// The panel font by scale; ends the program for a scale outside 1 to 4.
void choose_panel_font(const State& s) {
  auto& p = s.platform;
  p.set_font("Arial");
  switch (s.scale) {
  case 4:
    p.set_font_size(12);
    // Scales 3 and 4 keep the line width of 2 set in run; the smaller scales below change to 1.
    return;
  case 3:
    p.set_font_size(10);
    return;
  case 2:
    p.set_font_size(8);
    p.set_line_width(1);
    p.set_line_style(0);
    return;
  case 1:
    p.set_font_size(4);
    p.set_line_width(1);
    p.set_line_style(0);
    return;
  default:
    // Reached for scale 0, which run derives from a screen less than 250 pixels high.
    p.end_program();
  }
}

} // namespace

void compute_layout(State& s) {
  const int k = s.scale;
  // Centres a frame 250 k high on the screen: a height of 700 gives k = 2 and a margin of 100. The
  // same margin serves as frame_top and, in canvas_width and canvas_height, as the space to the
  // right and below. The values that follow build on one another from here, so their order
  // matters.
  s.frame_left = nearest_pixel((s.screen_height - 250.0 * k) / 2.0);
  const int L = s.frame_left;
  using namespace measure;
  s.time_left = L + frame_margin * k;
  s.time_origin = s.time_left + k;
  s.time_right = s.time_left + plot_width * k;
  s.column_split = s.time_right + frame_margin * k;
  s.freq_left = s.column_split + frame_margin * k;
  s.freq_origin = s.freq_left + k;
  s.freq_right = s.freq_left + plot_width * k;
  s.frame_right = s.freq_right + frame_margin * k;
  // Shifts time_left by the gap between the two plot columns, which is two frame margins.
  s.zoom_left = s.time_left + s.freq_left - s.time_right;
  s.time_centre = (s.time_left + s.time_right) / 2;

  s.frame_top = L;
  s.input_row_top = s.frame_top + title_band * k;
  s.input_plot_top = s.input_row_top + row_head * k;
  s.input_plot_bottom = s.input_plot_top + plot_height * k;
  s.filter_row_top = s.input_plot_bottom + row_gap * k;
  s.filter_plot_top = s.filter_row_top + row_head * k;
  s.filter_plot_bottom = s.filter_plot_top + plot_height * k;
  s.filter_middle = (s.filter_plot_top + s.filter_plot_bottom) / 2;
  s.output_row_top = s.filter_plot_bottom + row_gap * k;
  s.output_plot_top = s.output_row_top + row_head * k;
  s.output_plot_bottom = s.output_plot_top + plot_height * k;
  s.frame_bottom = s.output_plot_bottom + row_gap * k;

  s.label_indent = 2 * k;
  s.label_gap = k;
}

int canvas_width(const State& s) { return s.frame_right + s.frame_left; }
int canvas_height(const State& s) { return s.frame_bottom + s.frame_left; }

void draw_start_screen(const State& s) {
  auto& p = s.platform;
  const int k = s.scale;
  struct Line {
    const char* text;
    int size;
    int x;
    int y;
  };
  const Line lines[] = {
      {"TEALWAVE", 24 * k, s.time_left + 20 * k, s.input_plot_top},
      {"dedicated to Ada Lindqvist,", 12 * k, s.time_left + 6 * k, s.input_plot_bottom + 10 * k},
      {"who taught a generation to read seismograms", 9 * k, s.time_left + 18 * k,
       s.input_plot_bottom + 38 * k},
      {"with thanks to Tomas Verhoeven,", 12 * k, s.time_left + 2 * k, s.filter_middle + 23 * k},
      {"who drew the first filters by hand", 9 * k, s.time_left + 15 * k, s.filter_middle + 50 * k},
      {"click to continue", 5 * k, s.time_right - 15 * k, s.output_plot_bottom - 10 * k},
  };
  p.set_font("Times New Roman");
  for (const Line& line : lines) {
    p.set_font_size(line.size);
    p.draw_text(line.x, line.y, line.text);
  }
  p.draw_rectangle(s.frame_left, s.frame_top, s.frame_right, s.frame_bottom);
}

Panel panel_at(const State& s, int x, int y) {
  const int k = s.scale;
  // floor, not truncation: a click just above input_row_top must give row -1, and so a number
  // below 1, where truncation would give row 0 and choose a panel in the title band.
  const int row = static_cast<int>(std::floor(static_cast<double>(y - s.input_row_top) /
                                              static_cast<double>(measure::row_pitch) / k));
  // The canvas is exactly two column_split wide, so a click on it gives column 0 or 1.
  const int column = static_cast<int>(std::floor(static_cast<double>(x) / s.column_split));
  // Row 1, column 0 gives 3. The cast below relies on Panel being numbered in this order, row by
  // row from 1.
  const int number = 2 * row + column + 1;
  if (number < 1 || number > 6)
    return Panel::none;
  return static_cast<Panel>(number);
}

Panel wait_panel_click(const State& s) {
  auto& p = s.platform;
  const platform::WaitHint hint(p, "Click a panel");
  Pointer pointer;
  for (;;) {
    p.poll_events();
    pointer = read_pointer(p);
    // Presses left of or above the frame are ignored and the wait goes on; those beyond its other
    // edges are left to panel_at.
    if (pointer.buttons > 0 && pointer.x > s.frame_left && pointer.y > s.frame_top)
      break;
  }
  // The position stays that of the press, wherever the button is let go. Waiting here keeps one
  // click from being taken for a second.
  wait_for_release(p);
  return panel_at(s, pointer.x, pointer.y);
}

void dispatch_panel(State& s, Panel panel) {
  // Cases that break have dealt with the filter and share the two closing calls; cases that return
  // skip them, since their actions name what is shown themselves.
  switch (panel) {
  case Panel::input_signal:
    read_input_file(s); // names the signal read, or leaves the title
    return;
  case Panel::input_spectrum:
    filter_action(s, EntryMode::recursive);
    break;
  case Panel::filter_response:
    filter_action(s, EntryMode::drawn_response);
    break;
  case Panel::filter_spectrum:
    enter_spectrum_filter(s);
    break;
  case Panel::output_signal:
    show_zoom(s); // names what the view and then the panels show
    return;
  case Panel::output_spectrum:
    s.platform.end_program();
  case Panel::none:
    return;
  }
  note_filter(s, panel);
  show_window_detail(s, Shown::signal_and_filter);
}

void run(platform::Platform& platform) {
  platform.clear_window();
  State s(platform);

  s.screen_height = platform.screen_size().height;
  // Whole-number division: 1080 gives 4 and 700 gives 2. Taller screens are held at 4 below, the
  // largest scale choose_panel_font accepts.
  s.scale = s.screen_height >= 0 ? s.screen_height / 250 : 0;
  if (s.scale > 4)
    s.scale = 4;

  platform.set_line_style(0);
  platform.set_line_width(2);
  // Needed before the first signal is read, because showing the input computes its spectrum.
  make_transform_tables(s.tables);
  compute_layout(s);
  platform.open_window(canvas_width(s), canvas_height(s), "Tealwave");

  draw_start_screen(s);
  wait_start_click(s);
  // Comes after the start screen, which sets a font and sizes of its own.
  choose_panel_font(s);
  // Must be set before a signal is read, as the plot areas are cleared to this colour.
  s.background_colour = plot_background;

  // A file that cannot be used is reported; the dialogue then opens again.
  while (!read_input_file(s)) {
  }
  const PanelReadout readout(s, false);
  // Declared after readout, so it is destroyed first and the registration never outlasts the
  // object it refers to.
  const platform::ReadoutRegistration readout_shown(platform, readout);
  for (;;) {
    const Panel panel = wait_panel_click(s);
    dispatch_panel(s, panel);
  }
}

} // namespace tealwave
