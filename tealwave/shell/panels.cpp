// Temporary until this unit lands.
#include "tealwave/shell/panels.h"
namespace tealwave {
void draw_panel_frame(State& s) { s.platform.clear_window(); }
void plot_time_signal(State&) {}
void plot_spectrum(State&) {}
void draw_panel_axis(State&) {}
void plot_zoom_signal(State&) {}
void draw_zoom_axis(State&) {}
void show_input(State&) {}
void clear_plot_area(State&, int, int, int, int) {}
} // namespace tealwave
