#include "tealwave/shell/zoom.h"

#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/shell/signal_file.h"

namespace tealwave {

void show_zoom(State& s) {
  auto& p = s.platform;
  const int k = s.scale;
  p.clear_window();
  p.draw_box(s.frame_left, s.frame_top, s.frame_right, s.frame_bottom, platform::box_outline);

  const int input_y = (s.input_plot_top + s.input_plot_bottom) / 2 - 8 * k;
  p.draw_text(s.time_left, input_y - 8, "input");
  plot_zoom_signal(s, s.input_signal, input_y);

  const int output_y = (s.filter_plot_top + s.filter_plot_bottom) / 2 - 8 * k;
  p.draw_text(s.time_left, output_y - 8, "output");
  plot_zoom_signal(s, s.output_signal, output_y);

  show_reference(s, (s.output_plot_top + s.output_plot_bottom) / 2 - 8 * k);

  p.draw_text(s.time_left, s.output_plot_bottom,
              "continue with left click, store output as " + s.output_name + " with right click");
  if (wait_for_press(p) == 2)
    write_output_file(s);
  wait_for_release(p);

  draw_panel_frame(s);
  show_time_panel(s, PanelRow::input, s.input_signal);
  // The stored input spectrum; it is not computed again.
  show_spectrum_panel(s, PanelRow::input, {s.input_spectrum_re, s.input_spectrum_im});
}

} // namespace tealwave
