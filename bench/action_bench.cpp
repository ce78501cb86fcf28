// Whole panel actions of Tealwave at scale 4 (a 1280 x 1024 screen), with the
// redraw into the canvas image the window shows, and the same actions with
// drawing switched off. The dialogues are answered from canned input.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/canned_platform.h"
#include "tealwave/dsp/transform.h"
#include "tealwave/filters/controller.h"
#include "tealwave/panels/panels.h"
#include "tealwave/shell/program.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/shell/zoom.h"
#include "tealwave/spectral/spectrum_entry.h"
#include "tealwave/state.h"

namespace {

using platform::MouseReading;
using tealwave::State;

/// Tealwave after start-up with examples/data/quake.sig read and the six
/// panels shown, as the main loop finds it.
struct Session {
  bench::CannedPlatform platform;
  State s{platform};
  bool ok = false;

  explicit Session(bool canvas) : platform(canvas) {
    s.screen_height = platform.screen_size().height;
    s.scale = 4;
    tealwave::make_transform_tables(s.tables);
    tealwave::compute_layout(s);
    platform.set_line_style(0);
    platform.set_line_width(2);
    platform.open_window(tealwave::canvas_width(s), tealwave::canvas_height(s), "Tealwave");
    platform.set_font("Arial");
    platform.set_font_size(12);
    s.background_colour = tealwave::plot_background;
    platform.set_selected_file(std::string(TZ_SOURCE_DIR) + "/examples/data/quake.sig");
    platform.set_mouse_track({{500, 300, 1}, {500, 300, 0}});
    try {
      ok = tealwave::read_input_file(s);
    } catch (const platform::ProgramEnd&) {
      ok = false;
    }
  }
};

/// A straight drag with the left button from (x1, y1) to (x2, y2).
std::vector<MouseReading> drag(double x1, double y1, double x2, double y2, int steps) {
  std::vector<MouseReading> track{{x1, y1, 1}};
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    track.push_back({x1 + t * (x2 - x1), y1 + t * (y2 - y1), 1});
  }
  track.push_back({x2, y2, 0});
  return track;
}

/// Runs one action per iteration; drawing into the canvas when canvas is set.
template <typename Action>
void run_action(benchmark::State& bs, bool canvas, Action action) {
  Session session(canvas);
  if (!session.ok) {
    bs.SkipWithError("cannot read examples/data/quake.sig");
    return;
  }
  if (canvas && !session.platform.has_canvas()) {
    bs.SkipWithError("no offscreen canvas on this build");
    return;
  }
  try {
    for (auto _ : bs) {
      session.platform.rewind_mouse();
      action(session.s, session.platform);
      benchmark::ClobberMemory();
    }
  } catch (const platform::ProgramEnd&) {
    bs.SkipWithError("the action waited for input it did not get");
  }
}

void recursive_filter(State& s, bench::CannedPlatform& p) {
  p.set_typed({"lp2"}, {20, 0.7});
  tealwave::filter_action(s, tealwave::EntryMode::recursive);
}

void spectrum_filter(State& s, bench::CannedPlatform& p) {
  const double x0 = s.freq_origin + 2 * s.scale + 1;
  const double x1 = s.freq_origin + 100 * s.scale + 1;
  p.set_mouse_track(drag(x0, s.filter_plot_top + 40, x1, s.filter_plot_bottom - 40, 24));
  p.set_answer(3); // minimum delay
  tealwave::enter_spectrum_filter(s);
}

void drawn_impulse_response(State& s, bench::CannedPlatform& p) {
  const double x0 = s.time_origin + s.scale / 2.0 * 100;
  const double x1 = s.time_origin + s.scale / 2.0 * 160;
  p.set_mouse_track(drag(x0, s.filter_middle - 60, x1, s.filter_middle + 30, 20));
  p.set_answer(2); // zero phase
  tealwave::filter_action(s, tealwave::EntryMode::drawn_response);
}

void zoom_view(State& s, bench::CannedPlatform& p) {
  p.set_mouse_track({{300, 800, 1}, {300, 800, 0}});
  tealwave::show_zoom(s);
}

void BM_action_recursive_filter(benchmark::State& bs) {
  run_action(bs, bs.range(0) != 0, recursive_filter);
}
void BM_action_spectrum_filter(benchmark::State& bs) {
  run_action(bs, bs.range(0) != 0, spectrum_filter);
}
void BM_action_drawn_impulse_response(benchmark::State& bs) {
  run_action(bs, bs.range(0) != 0, drawn_impulse_response);
}
void BM_action_zoom_view(benchmark::State& bs) { run_action(bs, bs.range(0) != 0, zoom_view); }

/// The action with nothing painted but the canvas model's compared changes
/// taken wherever the window would repaint (what the window pays before it
/// paints a pixel); beside BM_action_*/canvas:0, which takes no changes.
template <typename Action>
void compared_action(benchmark::State& bs, Action action) {
  Session session(false);
  if (!session.ok) {
    bs.SkipWithError("cannot read examples/data/quake.sig");
    return;
  }
  session.platform.take_compared_changes();
  try {
    for (auto _ : bs) {
      session.platform.rewind_mouse();
      action(session.s, session.platform);
      session.platform.paint_before_waiting(); // the wait for the next panel click
    }
  } catch (const platform::ProgramEnd&) {
    bs.SkipWithError("the action waited for input it did not get");
  }
  bs.counters["areas"] = benchmark::Counter(static_cast<double>(session.platform.changed_areas()),
                                            benchmark::Counter::kAvgIterations);
  // The display list's length after the last action: a list that grows with
  // every action makes each later comparison and repaint dearer.
  bs.counters["ops"] = static_cast<double>(session.platform.operation_count());
}

void BM_compared_zoom_view(benchmark::State& bs) { compared_action(bs, zoom_view); }
void BM_compared_recursive_filter(benchmark::State& bs) { compared_action(bs, recursive_filter); }
void BM_compared_spectrum_filter(benchmark::State& bs) { compared_action(bs, spectrum_filter); }

/// One panel's curve: 255 line segments of width 2 into the canvas.
void BM_canvas_255_lines(benchmark::State& bs) {
  bench::CannedPlatform p(true);
  if (!p.has_canvas()) {
    bs.SkipWithError("no offscreen canvas on this build");
    return;
  }
  p.open_window(1304, 984, "lines");
  p.set_line_width(2);
  p.set_colour(0);
  for (auto _ : bs) {
    for (int i = 0; i < 255; ++i)
      p.draw_line(76 + 2 * i, 512 + 60 * std::sin(0.1 * i), 78 + 2 * i,
                  512 + 60 * std::sin(0.1 * (i + 1)));
    benchmark::ClobberMemory();
  }
  bs.SetItemsProcessed(bs.iterations() * 255);
}

/// The whole canvas of scale 4 (1304 x 984) back to the background, and
/// painted so (the canvas model paints a clear only when it is shown).
void BM_canvas_clear_window(benchmark::State& bs) {
  bench::CannedPlatform p(true);
  if (!p.has_canvas()) {
    bs.SkipWithError("no offscreen canvas on this build");
    return;
  }
  p.open_window(1304, 984, "clear");
  for (auto _ : bs) {
    p.clear_window();
    p.paint_before_waiting();
    benchmark::ClobberMemory();
  }
}

} // namespace

// Argument: 1 with the canvas, 0 without drawing.
BENCHMARK(BM_action_recursive_filter)
    ->ArgName("canvas")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_action_spectrum_filter)
    ->ArgName("canvas")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_action_drawn_impulse_response)
    ->ArgName("canvas")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_action_zoom_view)->ArgName("canvas")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_compared_zoom_view)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_compared_recursive_filter)->Unit(benchmark::kMicrosecond);
// A fixed session length, so that the list's length after it can be compared.
BENCHMARK(BM_compared_recursive_filter)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_compared_spectrum_filter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_canvas_255_lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_canvas_clear_window)->Unit(benchmark::kMicrosecond);
