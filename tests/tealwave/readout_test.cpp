// What the plot under the pointer shows: the value of the curve drawn there
// at the pointer's sample or frequency line (whatever the pointer's height),
// in seconds and Hz where the signal file states its interval, checked
// against the curves and against what the drawing puts at those points;
// nothing over an empty panel, labels or the frame; and the hint of each
// kind of wait the program names.
#include <gtest/gtest.h>
#include <string>

#include "fixture.h"
#include "tealwave/filters/recursive_dialogue.h"
#include "tealwave/filters/time_entry.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/panels/readout.h"
#include "tealwave/panels/refresh.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/shell/zoom.h"
#include "tealwave/spectral/spectrum_entry.h"

namespace {

using tealwave::PanelRow;
using tealwave_test::Box;
using tealwave_test::Scene;

// Pairs a row's name, used to label failures, with the top and bottom of its plot in canvas
// pixels.
struct RowPlot {
  const char* name;
  int top;
  int bottom;
};

// The order must match PanelRow's values, because the tests index this list with a row cast to a
// number: input 0, filter 1, output 2. It reads the layout from the state it is given, so it holds
// for either window height.
std::vector<RowPlot> rows_of(const tealwave::State& s) {
  return {{"input", s.input_plot_top, s.input_plot_bottom},
          {"filter", s.filter_plot_top, s.filter_plot_bottom},
          {"output", s.output_plot_top, s.output_plot_bottom}};
}

/// A curve whose sample i is i - 100.5: every sample's value differs.
tealwave::Signal ramp() {
  // The half keeps every sample off zero: sample 100 is -0.5 and sample 101 is 0.5, so a zero in
  // the words can't come from this curve.
  tealwave::Signal curve{};
  for (int i = 0; i < 256; ++i)
    curve[i] = i - 100.5;
  return curve;
}

// Draws the ramp in the three time panels, then asks for the words at a sample's x on three
// heights of the plot. Two window heights are tried so that nothing rests on one set of pixel
// positions.
TEST(PointerReadout, TimePanelsReadTheCurvesValueAtThePointersSample) {
  for (int height : {768, 1024}) {
    Scene scene("", height);
    tealwave::State& s = scene.s;
    const double k = s.scale;
    scene.run([](tealwave::State& st) {
      tealwave::show_time_panel(st, PanelRow::input, ramp());
      tealwave::show_time_panel(st, PanelRow::filter, ramp(), 128); // a zero-phase filter
      tealwave::show_time_panel(st, PanelRow::output, ramp());
    });
    // The filter row was drawn with 128 as its time zero, so its words carry a signed time: sample
    // 140 gives 140 - 128 = 12 samples, and sample 100 gives -28 samples, which is -14 s at 0.5 s
    // a sample. The other rows count from sample 0 and name a time only when an interval is set:
    // 37 * 0.5 = 18.5 s.
    const struct {
      PanelRow row;
      int sample;
      double interval;
      const char* words;
    } cases[] = {
        {PanelRow::input, 37, 0, "sample 37 (of 256), value -63.5"},
        {PanelRow::output, 0, 0, "sample 0 (of 256), value -100.5"},
        {PanelRow::output, 255, 0, "sample 255 (of 256), value 154.5"},
        {PanelRow::input, 37, 0.5, "sample 37 (of 256), t = 18.5 s, value -63.5"},
        {PanelRow::filter, 140, 0, "sample 140 (of 256), t = 12 samples, value 39.5"},
        {PanelRow::filter, 100, 0.5, "sample 100 (of 256), t = -28 samples = -14 s, value -0.5"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.words) + " at height " + std::to_string(height));
      // Changed after the drawing, so the words have to use the interval in force when they are
      // asked for, not one remembered with the curve.
      s.sample_interval = c.interval;
      const std::size_t row = static_cast<std::size_t>(c.row);
      const RowPlot plot = rows_of(s)[row];
      // A panel gives each sample half a scale unit. With a scale of 3, sample 37 lies 55.5 pixels
      // right of the origin, so x stays a double.
      const double x = s.time_origin + k / 2 * c.sample;
      // Wherever the pointer is in the panel's height, the curve's value.
      for (int y : {plot.top, (plot.top + plot.bottom) / 2, plot.bottom})
        EXPECT_EQ(tealwave::describe_panels(s, x, y), c.words);
    }
  }
}

TEST(PointerReadout, SpectrumPanelsReadTheAmplitudeAtTheLine) {
  Scene scene;
  tealwave::State& s = scene.s;
  const double k = s.scale;
  tealwave::Signal re{}, im{};
  re[0] = 7;
  re[3] = 0.25;
  im[32] = -3;
  re[128] = 2;
  scene.run([&](tealwave::State& st) {
    for (PanelRow row : {PanelRow::input, PanelRow::filter, PanelRow::output})
      tealwave::show_spectrum_panel(st, row, {re, im});
  });
  const struct {
    int line;
    double interval;
    const char* words;
  } cases[] = {
      {32, 0, "frequency 0.125 cycles/sample (period 8 samples), amplitude 3"},
      {128, 0, "frequency 0.5 cycles/sample (period 2 samples), amplitude 2"},
      {3, 0, "frequency 0.01172 cycles/sample (period 85.3 samples), amplitude 0.25"},
      {0, 0, "frequency 0 cycles/sample (constant), amplitude 7"},
      {5, 0, "frequency 0.01953 cycles/sample (period 51.2 samples), amplitude 0"},
      {32, 8, "frequency 0.125 cycles/sample = 0.01562 Hz (period 8 samples = 64 s), amplitude 3"},
      {0, 0.01, "frequency 0 cycles/sample = 0 Hz (constant), amplitude 7"},
  };
  for (const RowPlot& row : rows_of(s)) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(row.name) + ": " + c.words);
      // The interval is the only thing that changes between cases; the drawn spectra stay as they
      // are.
      s.sample_interval = c.interval;
      for (int y : {row.top, row.bottom})
        EXPECT_EQ(tealwave::describe_panels(s, s.freq_origin + k * c.line, y), c.words);
    }
  }
}

// Follows the panels from empty to drawn and back, and checks that words appear only where a curve
// stands.
TEST(PointerReadout, NothingOverAPanelThatShowsNoCurve) {
  Scene scene;
  tealwave::State& s = scene.s;
  const double k = s.scale;
  const double time_x = s.time_origin + k / 2 * 40, freq_x = s.freq_origin + k * 10;
  const auto words = [&](PanelRow row) {
    const RowPlot plot = rows_of(s)[static_cast<std::size_t>(row)];
    const double y = (plot.top + plot.bottom) / 2;
    return tealwave::describe_panels(s, time_x, y) + "|" + tealwave::describe_panels(s, freq_x, y);
  };
  // The input read: its two panels are drawn, the other rows are empty.
  scene.s.input_signal = ramp();
  // The frame comes first because drawing it empties the panels; after show_input it would wipe
  // the two curves this test needs.
  scene.run([](tealwave::State& st) {
    tealwave::draw_panel_frame(st);
    tealwave::show_input(st);
  });
  EXPECT_NE(words(PanelRow::input), "|");
  EXPECT_EQ(words(PanelRow::filter), "|");
  EXPECT_EQ(words(PanelRow::output), "|");
  // A zero curve is not drawn; a new frame empties every panel.
  scene.run([](tealwave::State& st) {
    tealwave::show_time_panel(st, PanelRow::output, tealwave::Signal{});
  });
  EXPECT_EQ(words(PanelRow::output), "|");
  scene.run(tealwave::draw_panel_frame);
  EXPECT_EQ(words(PanelRow::input), "|");
}

// Fills the panels with curves, so that an empty answer can only come from where the pointer is.
TEST(PointerReadout, NothingOverLabelsFrameOrTheGapBetweenColumns) {
  Scene scene;
  scene.s.input_signal = ramp();
  scene.run([](tealwave::State& st) {
    // This must run before the loop, which hands the input's spectrum from the state on to the
    // other two rows.
    tealwave::show_input(st); // a curve in every panel
    for (PanelRow row : {PanelRow::filter, PanelRow::output}) {
      tealwave::show_time_panel(st, row, ramp());
      tealwave::show_spectrum_panel(st, row, {st.input_spectrum_re, st.input_spectrum_im});
    }
  });
  const tealwave::State& s = scene.s;
  const int k = s.scale;
  // These two points show that the filter row does answer in both columns. Without them the empty
  // answers below could just as well come from panels that hold no curve.
  ASSERT_NE(tealwave::describe_panels(s, s.time_centre, s.filter_middle), "");
  ASSERT_NE(tealwave::describe_panels(s, s.freq_left + 2, s.filter_middle), "");
  // Several points lie only a few pixels from a plot or on its border lines, and the last has
  // negative coordinates, which must give no words rather than a sample before the first.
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

// Takes the peak's position from the recorded drawing instead of computing it, so the readout and
// the drawing can't drift apart unnoticed.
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
  // Canvas y grows downwards, so the negative spike is the box reaching the greatest y2. The
  // stroke falling to the spike ends at sample 37, which is why x2 and y2 are the point asked
  // about.
  const Box* lowest = &time_lines.front();
  for (const Box& b : time_lines)
    if (b.y2 > lowest->y2)
      lowest = &b;
  EXPECT_EQ(tealwave::describe_panels(s, lowest->x2, lowest->y2), "sample 37 (of 256), value -3.5");

  tealwave::Signal re{}, im{};
  re[32] = 2;
  re[256 - 32] = 2;
  const auto spectrum_lines = tealwave_test::boxes(scene.run([&](tealwave::State& st) {
    tealwave::show_spectrum_panel(st, PanelRow::output, {re, im});
  }),
                                                   0);
  ASSERT_FALSE(spectrum_lines.empty());
  // Only upright strokes count here, and the tallest has the smallest y2 because y grows
  // downwards.
  const Box* tallest = &spectrum_lines.front();
  for (const Box& b : spectrum_lines)
    if (b.x1 == b.x2 && b.y2 < tallest->y2)
      tallest = &b;
  EXPECT_EQ(tealwave::describe_panels(s, tallest->x2, tallest->y2),
            "frequency 0.125 cycles/sample (period 8 samples), amplitude 2");
}

// Covers the full-width view, where one x gives the values of all the drawn bands together,
// whatever the height inside the frame.
TEST(PointerReadout, TheOutputViewReadsEveryBandDrawnAtTheSample) {
  Scene scene;
  tealwave::State& s = scene.s;
  const int k = s.scale;
  // Made before anything is drawn, yet expected to name the bands drawn later: it looks at the
  // state when asked.
  const tealwave::PanelReadout bands(s, true);
  const tealwave::PanelReadout panels(s, false);
  tealwave::Signal output = ramp();
  // A single zero sample must still be read as 0; only a curve that is zero throughout goes
  // undrawn.
  output[12] = 0;
  scene.run([&](tealwave::State& st) {
    tealwave::draw_full_width_frame(st);
    // The output band is placed in the filter row on purpose: the words name a band by its label,
    // not by the row it stands in.
    tealwave::show_band(st, "input", ramp(), PanelRow::input);
    tealwave::show_band(st, "output", output, PanelRow::filter);
  });
  // Bands have a whole scale unit per sample, twice the spacing of the panels, and their own
  // origin.
  const double x = s.zoom_left + k * 12;
  // The same words over any band, and between them.
  for (PanelRow row : {PanelRow::input, PanelRow::filter, PanelRow::output})
    EXPECT_EQ(bands.describe(x, tealwave::band_base_y(s, row) - 15 * k),
              "sample 12 (of 256): input -88.5, output 0");
  s.sample_interval = 0.01;
  EXPECT_EQ(bands.describe(s.zoom_left + k * 255, s.filter_middle),
            "sample 255 (of 256), t = 2.55 s: input 154.5, output 154.5");
  // Without an interval the time drops out of the words again. The third band then joins the two
  // already drawn, and its label "original" reads as "reference".
  s.sample_interval = 0;
  scene.run(
      [](tealwave::State& st) { tealwave::show_band(st, "original", ramp(), PanelRow::output); });
  EXPECT_EQ(bands.describe(x, s.filter_middle),
            "sample 12 (of 256): input -88.5, output 0, reference -88.5");
  // Left of the bands' axis (the labels), and outside the frame.
  EXPECT_EQ(bands.describe(s.time_left + 2, tealwave::band_base_y(s, PanelRow::input) - 8), "");
  EXPECT_EQ(bands.describe(x, s.frame_bottom + 2), "");
  // A frame without bands reads nothing.
  scene.run(tealwave::draw_full_width_frame);
  EXPECT_EQ(bands.describe(x, s.filter_middle), "");
}

// The view puts its own readout in place while it waits and hands back the earlier one when it
// ends.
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
    waiting.s.output_signal[20] = 4; // the input is zero: no band drawn
    const tealwave::PanelReadout waiting_panels(waiting.s, false);
    // Declared after the readout it registers, so it is destroyed first and the platform isn't
    // left holding a readout that is gone.
    const platform::ReadoutRegistration waiting_shown(waiting.platform, waiting_panels);
    waiting.run([](tealwave::State& st) { tealwave::show_zoom(st); });
    EXPECT_EQ(waiting.platform.readout_at_end(), "sample 20 (of 256): output 4");
  }
  // Left with a click, the panels' readout is registered again.
  tealwave_test::ScratchDir dir;
  Scene left(at + "click " + std::to_string(x) + " " + std::to_string(y) + "\n");
  const tealwave::PanelReadout left_panels(left.s, false);
  const platform::ReadoutRegistration left_shown(left.platform, left_panels);
  left.run([](tealwave::State& st) { tealwave::show_zoom(st); });
  // The same object must be back, compared by address, and not merely one that gives similar
  // words.
  EXPECT_EQ(left.platform.pointer_readout(), &left_panels);
  EXPECT_EQ(left.platform.pointer_readout()->describe(x, y),
            tealwave::describe_panels(left.s, x, y));
}

// An item counts only if it begins with "interval", a positive finite number and the unit s; words
// may follow, as in "interval 8 s: every 8th sample of 1 s". Anything else gives 0, which stands
// for no stated interval.
TEST(StatedInterval, TheTextLineTealwaveCutWrites) {
  using Items = std::vector<std::string>;
  const struct {
    Items items;
    double seconds;
  } cases[] = {
      {{"IU.ULN.00.LH1", "start 2015-07-18T02:38:00 UTC", "interval 1 s"}, 1},
      {{"interval 8 s: every 8th sample of 1 s"}, 8},
      {{"interval 0.03 s"}, 0.03},
      {{"interval 1e-05 s"}, 1e-5},
      {{"interval 2 s", "interval 3 s"}, 2}, // the first is taken
      {{}, 0},
      {{"interval 1 ms"}, 0},
      {{"interval 1"}, 0},
      {{"interval 0 s"}, 0},
      {{"interval -1 s"}, 0},
      {{"interval nan s"}, 0},
      {{"interval 1e999 s"}, 0},
      {{"interval x s"}, 0},
      {{"intervals 1 s"}, 0},
      {{" interval 1 s"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.empty() ? "no text" : c.items.back());
    EXPECT_EQ(tealwave::stated_interval(c.items), c.seconds);
  }
}

TEST(StatedInterval, KeptWhenTheFileIsRead) {
  const std::string data = TZ_SOURCE_DIR "/examples/data/";
  const struct {
    const char* file;
    double seconds;
  } cases[] = {{"uln_surface.sig", 8}, {"cdv_local.sig", 0.03}, {"quake.sig", 0}};
  for (const auto& c : cases) {
    Scene scene(std::string("file ") + data + c.file + "\nclick 10 10\n");
    // A leftover from an earlier file. quake.sig states no interval, so reading it must set this
    // back to 0 instead of keeping 5.
    scene.s.sample_interval = 5;
    scene.run([](tealwave::State& st) { tealwave::read_input_file(st); });
    EXPECT_EQ(scene.s.sample_interval, c.seconds) << c.file;
  }
}

// Each script runs out while the operation is waiting, and the hint in force at that moment is
// compared. Typing the name xyz moves the filter entry on to its next wait, which has a hint of
// its own.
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
    // The zoom view's hint contains this name, so it has to be set before the operation runs.
    scene.s.output_name = "quake.OUT";
    scene.run(c.operation);
    EXPECT_EQ(scene.platform.wait_hint_at_end(), c.hint);
  }
}

} // namespace
