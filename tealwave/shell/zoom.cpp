#include "tealwave/shell/zoom.h"

#include "tealwave/shell/panels.h"
#include "tealwave/shell/signal_file.h"

namespace tealwave {

void show_zoom(State& s) {
  auto& p = s.platform;
  const int k = s.scale;
  p.clear_window();
  p.draw_box(s.frame_left, s.frame_top, s.frame_right, s.frame_bottom, platform::box_outline);

  s.zoom_base_y = (s.input_plot_top + s.input_plot_bottom) / 2 - 8 * k;
  p.draw_text(s.time_left, s.zoom_base_y - 8, "input");
  copy_array(s.input_signal, s.plot_buffer);
  plot_zoom_signal(s);

  s.zoom_base_y = (s.filter_plot_top + s.filter_plot_bottom) / 2 - 8 * k;
  copy_array(s.output_signal, s.plot_buffer);
  p.draw_text(s.time_left, s.zoom_base_y - 8, "output");
  plot_zoom_signal(s);

  s.zoom_base_y = (s.output_plot_top + s.output_plot_bottom) / 2 - 8 * k;
  show_reference(s);

  s.zoom_base_y = s.output_plot_bottom;
  p.draw_text(s.time_left, s.output_plot_bottom,
              "continue with left click, store output as " + s.output_name + " with right click");

  int buttons = 0;
  do {
    p.poll_events();
    buttons = p.read_mouse().buttons;
  } while (buttons <= 0);
  if (buttons == 2)
    write_output_file(s);
  do {
    p.poll_events();
  } while (p.mouse_buttons() != 0);

  draw_panel_frame(s);
  copy_array(s.input_signal, s.plot_buffer);
  show_time_panel(s, PanelRow::input);

  // The stored input spectrum; it is not computed again.
  copy_array(s.input_spectrum_re, s.work_re);
  copy_array(s.input_spectrum_im, s.work_im);
  show_spectrum_panel(s, PanelRow::input);
}

} // namespace tealwave
