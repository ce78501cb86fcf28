/*
 * Runs the full-width output view as one blocking call: it draws the bands, waits for a mouse
 * press, stores the output if asked, then rebuilds the panel screen with the input row filled.
 */
#include "tealwave/shell/zoom.h"

#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/panels/readout.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/shell/window_detail.h"

namespace tealwave {

void show_zoom(State& s) {
  auto& p = s.platform;
  show_window_detail(s, Shown::signal_and_filter); // the output is filtered
  draw_full_width_frame(s);
  show_band(s, "input", s.input_signal, PanelRow::input);
  show_band(s, "output", s.output_signal, PanelRow::filter);
  show_reference(s, PanelRow::output);

  p.draw_text(s.time_left, s.output_plot_bottom,
              "continue with left click, store output as " + s.output_name + " with right click");
  {
    // Declared before its registration and so destroyed after it; the block ends both before the
    // panels are redrawn.
    const PanelReadout readout(s, true);
    const platform::ReadoutRegistration readout_shown(p, readout);
    const platform::WaitHint hint(p, "Left click to continue; right click stores the output as " +
                                         s.output_name);
    if (wait_for_press(p) == 2)
      write_output_file(s);
    // Waits out the press, so that the same click is not still held when this view returns.
    wait_for_release(p);
  }

  draw_panel_frame(s);
  show_time_panel(s, PanelRow::input, s.input_signal);
  // The stored input spectrum; it is not computed again.
  show_spectrum_panel(s, PanelRow::input, {s.input_spectrum_re, s.input_spectrum_im});
  show_window_detail(s, Shown::signal); // the filter's panels are empty again
}

} // namespace tealwave
