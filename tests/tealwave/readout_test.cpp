// The pointer in the units of the plot under it: the words at chosen points
// of every panel kind and of the output view's bands, checked against the
// layout and against what the drawing puts at those points; nothing over
// labels or the frame; and the hint of each kind of wait the program names.
#include <gtest/gtest.h>
#include <string>

#include "fixture.h"
#include "tealwave/filters/recursive_dialogue.h"
#include "tealwave/filters/time_entry.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/panels/readout.h"
#include "tealwave/shell/zoom.h"
#include "tealwave/spectral/spectrum_entry.h"

namespace {

using tealwave::PanelRow;
using tealwave_test::Box;
using tealwave_test::Scene;

struct RowPlot {
  const char* name;
  int top;
  int bottom;
};

std::vector<RowPlot> rows_of(const tealwave::State& s) {
  return {{"input", s.input_plot_top, s.input_plot_bottom},
          {"filter", s.filter_plot_top, s.filter_plot_bottom},
          {"output", s.output_plot_top, s.output_plot_bottom}};
}

TEST(PointerReadout, TimePanelsReadSamplesAndTheShareOfThePeak) {
  for (int height : {768, 1024}) {
    Scene scene("", height);
    const tealwave::State& s = scene.s;
    const double k = s.scale;
    for (const RowPlot& row : rows_of(s)) {
      SCOPED_TRACE(std::string(row.name) + " at height " + std::to_string(height));
      const double middle = (row.top + row.bottom) / 2;
      const struct {
        int sample;
        double value;
        const char* words;
      } cases[] = {
          {37, 0.42, "sample 37 (of 256), value 0.42 of the panel's peak"},
          {0, 1, "sample 0 (of 256), value 1.00 of the panel's peak"},
          {255, -1, "sample 255 (of 256), value -1.00 of the panel's peak"},
          {128, 0, "sample 128 (of 256), value 0.00 of the panel's peak"},
      };
      for (const auto& c : cases) {
        const double x = s.time_origin + k / 2 * c.sample;
        const double y = middle - 25 * k * c.value;
        EXPECT_EQ(tealwave::describe_panels(s, x, y), c.words);
      }
    }
  }
}

TEST(PointerReadout, SpectrumPanelsReadFrequencyPeriodAndTheShareOfThePeak) {
  Scene scene;
  const tealwave::State& s = scene.s;
  const double k = s.scale;
  for (const RowPlot& row : rows_of(s)) {
    SCOPED_TRACE(row.name);
    const double base = row.bottom - 4 * k;
    const struct {
      int line;
      double amplitude;
      const char* words;
    } cases[] = {
        {32, 0.73, "frequency 0.125 cycles/sample = period 8 samples, amplitude 0.73 of the peak"},
        {128, 1, "frequency 0.5 cycles/sample = period 2 samples, amplitude 1.00 of the peak"},
        {3, 0.5,
         "frequency 0.01172 cycles/sample = period 85.3 samples, amplitude 0.50 of the peak"},
        {0, 0, "frequency 0 cycles/sample (constant), amplitude 0.00 of the peak"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(
          tealwave::describe_panels(s, s.freq_origin + k * c.line, base - 50 * k * c.amplitude),
          c.words);
  }
}

TEST(PointerReadout, NothingOverLabelsFrameOrTheGapBetweenColumns) {
  Scene scene;
  const tealwave::State& s = scene.s;
  const int k = s.scale;
  const struct {
    const char* what;
    int x, y;
  } cases[] = {
      {"the title row", s.time_centre, s.frame_top + 3 * k},
      {"a panel's label", s.time_left + 10 * k, s.input_plot_bottom + s.label_gap + 2},
      {"the frame's left edge", s.frame_left, s.filter_middle},
      {"the line between the columns", s.column_split, s.filter_middle},
      {"left of the spectrum plot", s.freq_left - 2, s.filter_middle},
      {"below the last row", s.time_centre, s.frame_bottom},
      {"outside the canvas", -50, -50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tealwave::describe_panels(s, c.x, c.y), "") << c.what;
}

TEST(PointerReadout, TheWordsAgreeWithWhereTheDrawingPutsAPeak) {
  Scene scene;
  tealwave::State& s = scene.s;
  // One spike in time at sample 37, one line in frequency at 32.
  tealwave::Signal spike{};
  spike[37] = -3.5;
  const auto time_lines = tealwave_test::boxes(scene.run([&](tealwave::State& st) {
    tealwave::show_time_panel(st, PanelRow::filter, spike);
  }),
                                               0);
  ASSERT_FALSE(time_lines.empty());
  const Box* lowest = &time_lines.front();
  for (const Box& b : time_lines)
    if (b.y2 > lowest->y2)
      lowest = &b;
  EXPECT_EQ(tealwave::describe_panels(s, lowest->x2, lowest->y2),
            "sample 37 (of 256), value -1.00 of the panel's peak");

  tealwave::Signal re{}, im{};
  re[32] = 2;
  re[256 - 32] = 2;
  const auto spectrum_lines = tealwave_test::boxes(scene.run([&](tealwave::State& st) {
    tealwave::show_spectrum_panel(st, PanelRow::output, {re, im});
  }),
                                                   0);
  ASSERT_FALSE(spectrum_lines.empty());
  const Box* tallest = &spectrum_lines.front();
  for (const Box& b : spectrum_lines)
    if (b.x1 == b.x2 && b.y2 < tallest->y2)
      tallest = &b;
  EXPECT_EQ(tealwave::describe_panels(s, tallest->x2, tallest->y2),
            "frequency 0.125 cycles/sample = period 8 samples, amplitude 1.00 of the peak");
}

TEST(PointerReadout, TheOutputViewReadsEachBandByName) {
  Scene scene;
  const tealwave::State& s = scene.s;
  const int k = s.scale;
  const tealwave::PanelReadout bands(s, true);
  const tealwave::PanelReadout panels(s, false);
  const struct {
    const char* name;
    PanelRow row;
  } cases[] = {
      {"input", PanelRow::input}, {"output", PanelRow::filter}, {"reference", PanelRow::output}};
  for (const auto& c : cases) {
    const double base = tealwave::band_base_y(s, c.row);
    EXPECT_EQ(bands.describe(s.zoom_left + k * 12, base - 15 * k),
              std::string(c.name) + ": sample 12 (of 256), value 0.50 of the peak");
    EXPECT_EQ(bands.describe(s.zoom_left + k * 255, base + 30 * k),
              std::string(c.name) + ": sample 255 (of 256), value -1.00 of the peak");
  }
  // The band's label stands left of its axis; the view's note below the bands.
  EXPECT_EQ(bands.describe(s.time_left + 2, tealwave::band_base_y(s, PanelRow::input) - 8), "");
  EXPECT_EQ(bands.describe(s.zoom_left + 10 * k, s.output_plot_bottom + 2), "");
  // The same point on the panels reads the panels' units.
  const double x = s.time_origin + k / 2.0 * 40, y = (s.input_plot_top + s.input_plot_bottom) / 2;
  EXPECT_EQ(panels.describe(x, y), tealwave::describe_panels(s, x, y));
}

TEST(PointerReadout, TheOutputViewReadsItsBandsOnlyWhileShown) {
  Scene scene;
  const tealwave::State& s = scene.s;
  const int k = s.scale;
  const double x = s.zoom_left + 20 * k;
  const double y = tealwave::band_base_y(s, PanelRow::filter) - 15 * k;
  const std::string at = "mouse " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
  // The script ends while the view waits for a click: the bands are read.
  {
    Scene waiting(at);
    const tealwave::PanelReadout waiting_panels(waiting.s, false);
    const platform::ReadoutRegistration waiting_shown(waiting.platform, waiting_panels);
    waiting.run([](tealwave::State& st) { tealwave::show_zoom(st); });
    EXPECT_EQ(waiting.platform.readout_at_end(),
              "output: sample 20 (of 256), value 0.50 of the peak");
  }
  // Left with a click, the panels' readout is registered again.
  tealwave_test::ScratchDir dir;
  Scene left(at + "click " + std::to_string(x) + " " + std::to_string(y) + "\n");
  const tealwave::PanelReadout left_panels(left.s, false);
  const platform::ReadoutRegistration left_shown(left.platform, left_panels);
  left.run([](tealwave::State& st) { tealwave::show_zoom(st); });
  EXPECT_EQ(left.platform.pointer_readout(), &left_panels);
  EXPECT_EQ(left.platform.pointer_readout()->describe(x, y),
            tealwave::describe_panels(left.s, x, y));
}

TEST(WaitHints, TheProgramNamesWhatItWaitsFor) {
  const struct {
    const char* script;
    std::function<void(tealwave::State&)> operation;
    const char* hint;
  } cases[] = {
      {"", [](tealwave::State& s) { tealwave::wait_panel_click(s); }, "Click a panel"},
      {"", [](tealwave::State& s) { tealwave::draw_time_filter(s); }, tealwave::draw_hint},
      {"", [](tealwave::State& s) { tealwave::draw_spectrum_filter(s); }, tealwave::draw_hint},
      {"", [](tealwave::State& s) { tealwave::select_recursive_filter(s); },
       "Type a filter name and press Enter"},
      {"type xyz\n", [](tealwave::State& s) { tealwave::select_recursive_filter(s); },
       "Press Enter to continue"},
      {"", [](tealwave::State& s) { tealwave::show_zoom(s); },
       "Left click to continue; right click stores the output as quake.OUT"},
      // Where the program names nothing the platform says it from the wait.
      {"", [](tealwave::State& s) { tealwave::wait_click(s.platform); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    Scene scene(c.script);
    scene.s.output_name = "quake.OUT";
    scene.run(c.operation);
    EXPECT_EQ(scene.platform.wait_hint_at_end(), c.hint);
  }
}

} // namespace
