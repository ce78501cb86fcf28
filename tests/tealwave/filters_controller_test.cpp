// The filter action controller: a drawn impulse response applied in the
// frequency domain (zero phase or minimum delay, against NumPy), and a
// recursive filter run over the input (against SciPy's lfilter).
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fixture.h"
#include "tealwave/dsp/recursive.h"
#include "tealwave/filters/controller.h"

namespace {

using tealwave_test::Lines;
using Scene = tealwave_test::FilterScene;

const std::string confirm_box =
    "message_box 712 512 \"Is this what you wanted?|<== NO, try again|YES, Zero Phase|YES, "
    "Minimum Delay\"";
// Plot areas at scale 4 (frame_left 12), filled by a panel clear.
const std::string clear_filter_time = "draw_box 72 392 592 632 128";
const std::string clear_filter_freq = "draw_box 712 392 1232 632 128";
const std::string clear_output_time = "draw_box 72 692 592 932 128";
const std::string clear_output_freq = "draw_box 712 692 1232 932 128";

std::ptrdiff_t last_index_of(const Lines& lines, const std::string& line) {
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(lines.size()) - 1; i >= 0; --i)
    if (lines[static_cast<std::size_t>(i)] == line)
      return i;
  return -1;
}

std::ptrdiff_t count_of(const Lines& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

double worst_difference(const tealwave::Signal& actual, const std::vector<double>& expected) {
  double worst = 0;
  for (int i = 0; i < 256; ++i)
    worst = std::max(worst, std::abs(actual[i] - expected[static_cast<std::size_t>(i)]));
  return worst;
}

Lines drawn_filter(Scene& scene) {
  return scene.run(
      [](tealwave::State& s) { tealwave::filter_action(s, tealwave::EntryMode::drawn_response); });
}

TEST(DrawnFilter, ZeroPhaseAndMinimumDelayAgreeWithNumPy) {
  const std::vector<tealwave_test::DrawnCase> cases = tealwave_test::drawn_cases();
  ASSERT_EQ(cases.size(), 2u);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (int answer : {2, 3}) {
      Scene scene(cases[c].script + "answer " + std::to_string(answer) + "\n");
      const Lines t = drawn_filter(scene);
      ASSERT_EQ(scene.status, 0);
      ASSERT_EQ(scene.platform.remaining_lines(), 0u);
      EXPECT_EQ(scene.s.phase_choice, static_cast<tealwave::PhaseChoice>(answer));
      EXPECT_LT(worst_difference(scene.s.filter_response, cases[c].drawn), 1e-12) << c;
      const std::vector<double>& expected =
          answer == 3 ? cases[c].minimum_delay : cases[c].zero_phase;
      const double size = tealwave_test::largest_magnitude(expected);
      EXPECT_GT(size, 1.0);
      EXPECT_LT(worst_difference(scene.s.output_signal, expected), 1e-10 * size)
          << "stroke " << c << " answer " << answer;

      // Zero phase keeps the drawing on screen; minimum delay replaces it.
      const std::ptrdiff_t box =
          tealwave_test::index_of(t, confirm_box + " -> " + std::to_string(answer));
      ASSERT_GE(box, 0);
      EXPECT_EQ(last_index_of(t, clear_filter_time) > box, answer == 3);
      EXPECT_GT(last_index_of(t, clear_filter_freq), box);
      EXPECT_GT(last_index_of(t, clear_output_freq), box);
      EXPECT_GT(last_index_of(t, clear_output_time), last_index_of(t, clear_output_freq));
    }
  }
}

TEST(DrawnFilter, MinimumDelayResponseStartsAtTimeZero) {
  const tealwave_test::DrawnCase c = tealwave_test::drawn_cases().front();
  Scene scene(c.script + "answer 3\n");
  drawn_filter(scene);
  // The stored spectrum is the minimum-delay one: its inverse transform is
  // causal-heavy, while the drawing stays as filter_response.
  scene.re = scene.s.filter_spectrum_re;
  scene.im = scene.s.filter_spectrum_im;
  tealwave::fourier_transform(scene.re, scene.im, tealwave::Direction::inverse, scene.s.tables);
  double early = 0, late = 0;
  for (int i = 0; i < 256; ++i)
    (i < 64 ? early : late) += scene.re[i] * scene.re[i];
  EXPECT_GT(early, 50 * late);
  EXPECT_LT(worst_difference(scene.s.filter_response, c.drawn), 1e-12);

  // The filter time panel shows that response from its left edge.
  const tealwave::Signal& h = scene.re;
  double m = 0;
  for (double v : h)
    m = std::max(m, std::abs(v));
  const auto y = [&](int i) {
    return platform::scripted::transcript_number(512 - 2 * (50 / m) * h[i]);
  };
  const std::string first = "draw_box 76 " + y(0) + " 78 " + y(1) + " 0";
  const Lines& t = scene.platform.transcript();
  EXPECT_GT(tealwave_test::index_of(t, first), last_index_of(t, clear_filter_time));
}

TEST(DrawnFilter, TryAgainDrawsAfreshUntilAYesAnswer) {
  const std::vector<tealwave_test::DrawnCase> cases = tealwave_test::drawn_cases();
  Scene scene(cases[0].script + "answer 1\n" + cases[1].script + "answer 2\n");
  const Lines t = drawn_filter(scene);
  ASSERT_EQ(scene.status, 0);
  EXPECT_EQ(count_of(t, confirm_box + " -> 1"), 1);
  EXPECT_EQ(count_of(t, confirm_box + " -> 2"), 1);
  EXPECT_EQ(count_of(t, clear_filter_time), 2);
  EXPECT_LT(worst_difference(scene.s.filter_response, cases[1].drawn), 1e-12);
  EXPECT_LT(worst_difference(scene.s.output_signal, cases[1].zero_phase),
            1e-10 * tealwave_test::largest_magnitude(cases[1].zero_phase));
  // The filter spectrum panel changes only after the YES.
  EXPECT_EQ(count_of(t, clear_filter_freq), 1);
  EXPECT_GT(tealwave_test::index_of(t, clear_filter_freq),
            tealwave_test::index_of(t, confirm_box + " -> 2"));
}

TEST(DrawnFilter, DrawingOnTheZeroLineGivesAZeroOutput) {
  Scene scene("mouse 200 512 1\nmouse 300 512 1\nmouse 300 512 0\nanswer 2\n");
  const Lines t = drawn_filter(scene);
  ASSERT_EQ(scene.status, 0);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(scene.s.filter_spectrum_re[i], 0.0);
    EXPECT_EQ(scene.s.output_signal[i], 0.0);
  }
  // The output time panel is cleared and stays empty: nothing is drawn after it.
  const std::ptrdiff_t cleared = last_index_of(t, clear_output_time);
  ASSERT_GE(cleared, 0);
  EXPECT_EQ(std::count_if(t.begin() + cleared, t.end(),
                          [](const std::string& l) { return l.rfind("draw_box", 0) == 0; }),
            1);
}

Lines recursive_filter(Scene& scene) {
  return scene.run(
      [](tealwave::State& s) { tealwave::filter_action(s, tealwave::EntryMode::recursive); });
}

std::string typed_script(const Lines& typed) {
  std::string script;
  for (const std::string& line : typed)
    script += "type " + line + "\n";
  return script;
}

TEST(RecursiveFilter, OutputsAgreeWithSciPy) {
  const std::vector<tealwave_test::SessionCase> cases = tealwave_test::session_cases();
  ASSERT_EQ(cases.size(), 8u);
  for (const tealwave_test::SessionCase& c : cases) {
    Scene scene(typed_script(c.typed));
    recursive_filter(scene);
    ASSERT_EQ(scene.status, 0) << c.typed[0];
    EXPECT_EQ(scene.platform.remaining_lines(), 0u) << c.typed[0];
    const double size = tealwave_test::largest_magnitude(c.output);
    EXPECT_LT(worst_difference(scene.s.output_signal, c.output), 1e-10 * size) << c.typed[0];

    // filter_response is the recursion over a unit impulse.
    scene.re.fill(0.0);
    scene.re[0] = 1.0;
    tealwave::apply_recursion(scene.s.coefficients, scene.re, scene.im);
    EXPECT_EQ(scene.s.filter_response, scene.im) << c.typed[0];
  }
}

TEST(RecursiveFilter, RestoresTheFilterRowAndShowsTheSpectra) {
  // A name outside the catalogue: the identity.
  Scene scene("type xyz\ntype\n");
  const Lines t = recursive_filter(scene);
  ASSERT_EQ(scene.status, 0);
  for (int i = 0; i < 256; ++i)
    EXPECT_NEAR(scene.s.output_signal[i], scene.s.input_signal[i], 1e-12) << i;
  EXPECT_EQ(scene.s.filter_response[0], 1.0);

  // After the dialogue's erase: both filter panels cleared, the column line
  // drawn again, then the response from the left edge (a spike 25 k high).
  const std::ptrdiff_t erase = last_index_of(t, "draw_box 72 392 1232 632 128");
  ASSERT_GE(erase, 0);
  const Lines after(t.begin() + erase + 1, t.end());
  const std::ptrdiff_t time = tealwave_test::index_of(after, clear_filter_time);
  const std::ptrdiff_t freq = tealwave_test::index_of(after, clear_filter_freq);
  const std::ptrdiff_t line = tealwave_test::index_of(after, "draw_box 652 12 652 972 0");
  const std::ptrdiff_t spike = tealwave_test::index_of(after, "draw_box 76 412 78 512 0");
  ASSERT_GE(time, 0);
  EXPECT_LT(time, freq);
  EXPECT_LT(freq, line);
  EXPECT_LT(line, spike);
  // The flat spectrum: all 129 lines of full height in the filter frequency panel.
  int full = 0;
  for (int i = 0; i <= 128; ++i) {
    const std::string x = std::to_string(716 + 4 * i);
    full += tealwave_test::index_of(after, "draw_box " + x + " 616 " + x + " 416 0") > spike;
  }
  EXPECT_EQ(full, 129);
}

TEST(RecursiveFilter, OutputSpectrumShowsTheAmplitudeOfTheOutput) {
  Scene scene("type bp2\ntype 16\ntype 0.3\n");
  const Lines t = recursive_filter(scene);
  ASSERT_EQ(scene.status, 0);
  // The lines drawn in the output spectrum panel, against a direct DFT.
  const tealwave::State& s = scene.s;
  const std::string panel = "draw_box " + std::to_string(s.freq_left) + " " +
                            std::to_string(s.output_plot_top) + " " + std::to_string(s.freq_right) +
                            " " + std::to_string(s.output_plot_bottom) + " 128";
  const auto start = tealwave_test::index_of(t, panel);
  ASSERT_GE(start, 0);
  const auto lines = tealwave_test::boxes(Lines(t.begin() + start, t.end()), 0);
  ASSERT_EQ(lines.size(), 10u + 129u);
  const double pi = 3.141592653589793;
  std::vector<double> amplitude;
  for (int k = 0; k <= 128; ++k) {
    std::complex<double> sum = 0;
    for (int n = 0; n < 256; ++n)
      sum += s.output_signal[n] * std::polar(1.0, -2 * pi * k * n / 256.0);
    amplitude.push_back(std::abs(sum));
  }
  const double largest = tealwave_test::largest_magnitude(amplitude);
  const double base = s.output_plot_bottom - 4 * s.scale;
  for (int k = 0; k <= 128; ++k) {
    const auto& line = lines[10 + static_cast<std::size_t>(k)];
    EXPECT_NEAR(base - line.y2, 50.0 * s.scale * amplitude[k] / largest, 1e-6) << k;
  }
}

TEST(RecursiveFilter, CornerPeriodNearTheLargestDoubleDrawsItsCurves) {
  // lp1 at 1e308 samples: a response and an output below 1e-305, whose plot
  // factors alone would not be finite; the picture is that of 1e300 samples.
  Scene huge(typed_script({"lp1", "1e308"}));
  Scene large(typed_script({"lp1", "1e300"}));
  const auto a = tealwave_test::boxes(recursive_filter(huge), 0);
  const auto b = tealwave_test::boxes(recursive_filter(large), 0);
  ASSERT_EQ(huge.status, 0);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_GT(a.size(), 2u * 265u + 2u * 139u); // both time curves and both spectra
  EXPECT_LT(tealwave_test::largest_magnitude(
                std::vector<double>(huge.s.output_signal.begin(), huge.s.output_signal.end())),
            1e-303);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (auto [u, v] : {std::pair{a[i].x1, b[i].x1},
                        {a[i].y1, b[i].y1},
                        {a[i].x2, b[i].x2},
                        {a[i].y2, b[i].y2}}) {
      ASSERT_TRUE(std::isfinite(u)) << i;
      EXPECT_NEAR(u, v, 1e-6) << i;
    }
  }
}

TEST(FilterPaths, DifferenceIsCausalThroughTheRecursionAndCircularWhenDrawn) {
  Scene recursive("type dif\n");
  recursive_filter(recursive);
  ASSERT_EQ(recursive.status, 0);
  const tealwave::Signal& x = recursive.s.input_signal;
  const tealwave::Signal r = recursive.s.output_signal;
  EXPECT_EQ(r[0], x[0]);
  for (int n = 1; n < 256; ++n)
    EXPECT_NEAR(r[n], x[n] - x[n - 1], 1e-15) << n;

  // Drawn: c = 10 at time zero (the middle mark, sample 128), -c at time 1.
  const double c = 10;
  Scene drawn("mouse 332 502 1\nmouse 334 522 1\nrelease\nanswer 2\n");
  drawn_filter(drawn);
  ASSERT_EQ(drawn.status, 0);
  EXPECT_EQ(drawn.s.filter_response[0], c);
  EXPECT_EQ(drawn.s.filter_response[1], -c);
  const tealwave::Signal& d = drawn.s.output_signal;
  for (int n = 1; n < 256; ++n)
    EXPECT_NEAR(d[n], c * r[n], 1e-11) << n;
  // Only index 0 differs: the circular output wraps x[255] around.
  EXPECT_NEAR(d[0], c * (x[0] - x[255]), 1e-11);
  EXPECT_NEAR(d[0] - c * r[0], -c * x[255], 1e-11);
  EXPECT_GT(std::abs(x[255]), 0.1);
}

} // namespace
