#include <cmath>
#include <gtest/gtest.h>

#include "fixture.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/refresh.h"

namespace {

using tealwave_test::Box;
using tealwave_test::boxes;
using tealwave_test::Lines;
using tealwave_test::Scene;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Scale 3, frame_left 9: time_left 54, freq_left 534, column_split 489,
// frame_right 969, rows at 54, 279, 504, plot bottoms 249, 474, 699.
TEST(PanelFrame, TitlesLinesAndLabelsAtScaleThree) {
  Scene scene;
  const Lines t = scene.run(tealwave::draw_panel_frame);
  const Lines expected = {
      "clear_window",
      "draw_text 174 21 \"time domain\"",
      "draw_text 654 21 \"frequency domain\"",
      "draw_box 9 9 969 9 0",
      "draw_box 9 54 969 54 0",
      "draw_box 9 279 969 279 0",
      "draw_box 9 504 969 504 0",
      "draw_box 9 729 969 729 0",
      "draw_box 9 9 9 729 0",
      "draw_box 489 9 489 729 0",
      "draw_box 969 9 969 729 0",
      "draw_text 60 252 \"input in(t)" + blanks(25) + "click: read\"",
      "draw_text 540 252 \"input sp. IN(w)" + blanks(9) + "click: recursive filter\"",
      "draw_text 60 477 \"filter f(t)" + blanks(13) + "click: enter with mouse\"",
      "draw_text 540 477 \"filter sp. F(w)" + blanks(8) + "click: enter with mouse\"",
      "draw_text 60 702 \"output out(t)" + blanks(23) + "click: zoom\"",
      "draw_text 540 702 \"output sp. OUT(w)" + blanks(19) + "click:" + blanks(2) + "end\"",
  };
  EXPECT_EQ(t, expected);
}

TEST(PanelFrame, LabelsFollowTheScale) {
  Scene scene("", 1024); // scale 4, frame_left 12
  const Lines t = scene.run(tealwave::draw_panel_frame);
  EXPECT_TRUE(tealwave_test::contains(t, "draw_text 232 28 \"time domain\""));
  const Lines texts = tealwave_test::starting_with(t, "draw_text ");
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[2].substr(0, 19), "draw_text 80 336 \"i");  // time_left 72 + 8, 332 + 4
  EXPECT_EQ(texts[7].substr(0, 20), "draw_text 720 936 \"o"); // freq_left 712 + 8, 932 + 4
}

// The curves are put into the scene's curve and plotted from there.
struct TimePlot : ::testing::Test {
  Scene scene;
  /// A panel plot at time_origin 57, zero line 159 (the middle of the input plot area).
  Lines plot_time(Scene& on) {
    return on.run([&on](tealwave::State& s) { tealwave::plot_time_signal(s, on.curve, 57, 159); });
  }
  Lines plot_time() { return plot_time(scene); }
  /// A full-width plot with its zero line at base_y.
  static Lines plot_zoom(Scene& on, int base_y) {
    return on.run(
        [&on, base_y](tealwave::State& s) { tealwave::plot_zoom_signal(s, on.curve, base_y); });
  }
};

TEST_F(TimePlot, NegativeSpikeGoesDownTwentyFiveScaleUnits) {
  scene.curve[10] = -3;
  const Lines t = plot_time();
  const auto lines = boxes(t, 0);
  ASSERT_EQ(lines.size(), 1u + 9u + 255u);
  // Axis 128 k long with nine ticks 2 k each side, 16 k apart.
  EXPECT_EQ(t[0], "draw_box 57 159 441 159 0");
  EXPECT_EQ(t[1], "draw_box 57 153 57 165 0");
  EXPECT_EQ(t[9], "draw_box 441 153 441 165 0");
  // The curve: segments 10 and 11 meet at the spike, x = plot_x + 5 k.
  EXPECT_EQ(t[10], "draw_box 57 159 58.5 159 0");
  EXPECT_EQ(t[19], "draw_box 70.5 159 72 234 0");
  EXPECT_EQ(t[20], "draw_box 72 234 73.5 159 0");
  EXPECT_EQ(t[264], "draw_box 438 159 439.5 159 0");
  EXPECT_EQ(scene.curve[10], -3); // the panel plot changes no array
  EXPECT_EQ(lines[0].y1, 159);    // the axis on the zero line
  EXPECT_EQ(lines[0].y2, 159);
}

TEST_F(TimePlot, ConstantIsAFlatLineTwentyFiveUnitsUp) {
  scene.curve.fill(2.0);
  const Lines t = plot_time();
  const auto lines = boxes(t, 0);
  ASSERT_EQ(lines.size(), 265u);
  for (std::size_t i = 10; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].y1, 159 - 75);
    EXPECT_EQ(lines[i].y2, 159 - 75);
  }
}

TEST_F(TimePlot, ZeroSignalDrawsNothing) {
  EXPECT_TRUE(plot_time().empty());
  EXPECT_TRUE(plot_zoom(scene, 135).empty());
}

TEST_F(TimePlot, WidthsAtScaleThree) {
  for (int i = 0; i < 256; ++i)
    scene.curve[i] = std::sin(0.3 * i) + 0.1;
  const auto panel = boxes(plot_time(), 0);
  ASSERT_EQ(panel.size(), 265u);
  EXPECT_EQ(panel[0].x2 - panel[0].x1, 384); // panel axis
  EXPECT_EQ(panel[10].x1, 57);
  EXPECT_EQ(panel.back().x2 - panel[10].x1, 382.5); // panel curve

  const auto zoom = boxes(plot_zoom(scene, 135), 0);
  ASSERT_EQ(zoom.size(), 1u + 17u + 255u);
  EXPECT_EQ(zoom[0].x1, 144);
  EXPECT_EQ(zoom[0].x2 - zoom[0].x1, 768); // zoom axis
  EXPECT_EQ(zoom[17].x1, 144 + 768);       // last of the seventeen ticks
  EXPECT_EQ(zoom[16].x1, 144 + 720);
  EXPECT_EQ(zoom[18].x1, 144);
  EXPECT_EQ(zoom.back().x2 - zoom[18].x1, 765); // zoom curve
}

TEST_F(TimePlot, ZoomQuantisesToSixtiethsAndGoesThirtyUnitsDeep) {
  scene.curve[10] = -3;
  scene.curve[11] = 1.0;    // 20 exactly
  scene.curve[12] = 0.025;  // 0.5: halves go up, to 1
  scene.curve[13] = -0.025; // -0.5 goes up to 0
  scene.curve[14] = 0.0249; // 0.498 to 0
  const Lines t = plot_zoom(scene, 135);
  const tealwave::Signal levels = tealwave::zoom_levels(scene.curve);
  EXPECT_EQ(levels[10], -60);
  EXPECT_EQ(levels[11], 20);
  EXPECT_EQ(levels[12], 1);
  EXPECT_EQ(levels[13], 0);
  EXPECT_EQ(levels[14], 0);
  EXPECT_EQ(scene.curve[10], -3); // the curve itself is left as it is
  EXPECT_EQ(t[0], "draw_box 144 135 912 135 0");
  EXPECT_EQ(t[1], "draw_box 144 129 144 141 0");
  // Segment 10 ends at the spike: x = zoom_left + 10 k, 30 k below the line.
  EXPECT_EQ(t[18 + 9], "draw_box 171 135 174 225 0");
  EXPECT_EQ(t[18 + 10], "draw_box 174 225 177 105 0");
}

TEST_F(TimePlot, ScaledSignalGivesTheSamePicture) {
  Scene scaled;
  for (int i = 0; i < 256; ++i) {
    const double v = std::sin(0.21 * i) * std::exp(-0.01 * i) + 0.05 * std::cos(1.3 * i);
    scene.s.input_signal[i] = v;
    scaled.s.input_signal[i] = 1000 * v;
  }
  const Lines a = scene.run(tealwave::show_input);
  const Lines b = scaled.run(tealwave::show_input);
  EXPECT_GT(a.size(), 400u);
  EXPECT_EQ(a, b);

  scene.curve = scene.s.input_signal;
  scaled.curve = scaled.s.input_signal;
  EXPECT_EQ(plot_zoom(scene, 360), plot_zoom(scaled, 360));
  EXPECT_EQ(tealwave::zoom_levels(scene.curve), tealwave::zoom_levels(scaled.curve));
}

// The spectra are put into the scene's re/im and plotted from there.
/// Two drawings line by line: the same lines, every coordinate within a
/// millionth of a pixel, none of them a number that is not finite.
void expect_same_drawing(const Lines& a, const Lines& b, const std::string& what) {
  const auto x = boxes(a, 0), y = boxes(b, 0);
  ASSERT_EQ(x.size(), y.size()) << what;
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (auto [u, v] : {std::pair{x[i].x1, y[i].x1},
                        {x[i].y1, y[i].y1},
                        {x[i].x2, y[i].x2},
                        {x[i].y2, y[i].y2}}) {
      ASSERT_TRUE(std::isfinite(v)) << what << " line " << i;
      EXPECT_NEAR(u, v, 1e-6) << what << " line " << i;
    }
  }
}

TEST_F(TimePlot, TinyAndHugeCurvesDrawLikeAnyOtherScale) {
  // Below about 3e-307 the factors 50 / m and 60 / m alone would not be finite.
  for (int i = 0; i < 256; ++i)
    scene.curve[i] = std::sin(i / 5.0);
  const Lines panel = plot_time(), zoom = plot_zoom(scene, 360);
  ASSERT_EQ(boxes(panel, 0).size(), 265u);
  for (double scale : {1e-310, 3e-308, 1e-300, 1e300}) {
    Scene scaled;
    for (int i = 0; i < 256; ++i)
      scaled.curve[i] = scale * std::sin(i / 5.0);
    const std::string what = "scale " + std::to_string(scale);
    expect_same_drawing(panel, plot_time(scaled), what + " panel");
    expect_same_drawing(zoom, plot_zoom(scaled, 360), what + " zoom");
    EXPECT_EQ(tealwave::zoom_levels(scaled.curve), tealwave::zoom_levels(scene.curve)) << what;
  }
}

struct SpectrumPlot : ::testing::Test {
  Scene scene;
  /// A panel plot at freq_origin 537 over a plot area ending at 249 (base line 237).
  static Lines plot_spectrum(Scene& on) {
    return on.run([&on](tealwave::State& s) {
      tealwave::plot_spectrum(s, {on.re, on.im}, 537, 249);
    });
  }
  Lines plot_spectrum() { return plot_spectrum(scene); }
};

TEST_F(SpectrumPlot, ZeroSpectrumShowsOnlyTheAxis) {
  const Lines t = plot_spectrum();
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0], "draw_box 537 237 921 237 0");
  EXPECT_EQ(t[1], "draw_box 537 231 537 243 0");
  EXPECT_EQ(t[2], "draw_box 585 231 585 243 0"); // 16 indices, 16 k, apart
}

TEST_F(SpectrumPlot, ConstantSignalIsOneFullLineAtIndexZero) {
  scene.s.input_signal.fill(2.0);
  const Lines t = scene.run(tealwave::show_input);
  // The spectrum panel follows the clearing of its plot area.
  const auto start = tealwave_test::index_of(t, "draw_box 534 69 924 249 128");
  ASSERT_GE(start, 0);
  const auto spectrum = boxes(Lines(t.begin() + start + 1, t.end()), 0);
  ASSERT_EQ(spectrum.size(), 10u + 129u);
  EXPECT_EQ(spectrum[10].x1, 537);
  EXPECT_EQ(spectrum[10].y1, 237);
  EXPECT_EQ(spectrum[10].y2, 237 - 150); // 50 k
  for (std::size_t i = 11; i < spectrum.size(); ++i) {
    EXPECT_EQ(spectrum[i].x1, 537 + 3.0 * static_cast<double>(i - 10));
    EXPECT_NEAR(spectrum[i].y2, 237, 1e-6) << i;
  }
  EXPECT_NEAR(
      tealwave::amplitude_spectrum({scene.s.input_spectrum_re, scene.s.input_spectrum_im})[0], 512,
      1e-9);
}

TEST_F(SpectrumPlot, AmplitudesComeFromBothParts) {
  scene.re[3] = 3;
  scene.im[3] = -4; // amplitude 5, the largest
  scene.im[7] = 2.5;
  scene.re[200] = 1000; // above 128: neither drawn nor written
  const auto t = boxes(plot_spectrum(), 0);
  ASSERT_EQ(t.size(), 139u);
  EXPECT_EQ(t[10 + 3].y2, 237 - 150);
  EXPECT_EQ(t[10 + 7].y2, 237 - 75);
  const tealwave::Signal a = tealwave::amplitude_spectrum({scene.re, scene.im});
  EXPECT_EQ(a[3], 5);
  EXPECT_EQ(a[7], 2.5);
  EXPECT_EQ(a[200], 0);
}

TEST_F(SpectrumPlot, TinyAndHugeSpectraDrawLikeAnyOtherScale) {
  for (int i = 0; i <= 128; ++i) {
    scene.re[i] = std::cos(i / 7.0);
    scene.im[i] = std::sin(i / 3.0);
  }
  const Lines plain = plot_spectrum();
  ASSERT_EQ(boxes(plain, 0).size(), 139u);
  for (double scale : {1e-310, 1e307}) {
    Scene scaled;
    for (int i = 0; i <= 128; ++i) {
      scaled.re[i] = scale * scene.re[i];
      scaled.im[i] = scale * scene.im[i];
    }
    expect_same_drawing(plain, plot_spectrum(scaled), "scale " + std::to_string(scale));
  }
}

TEST(ShowInput, FillsBothInputPanelsAndKeepsTheSpectrum) {
  Scene scene;
  for (int i = 0; i < 256; ++i)
    scene.s.input_signal[i] = (i % 7) - 3.0 + 0.5 * (i == 40);
  const Lines t = scene.run(tealwave::show_input);
  ASSERT_GE(t.size(), 6u);
  EXPECT_EQ(t[0], "set_colour_rgb 0xD0E8E8");
  EXPECT_EQ(t[1], "draw_box 54 69 444 249 128");
  EXPECT_EQ(t[2], "set_colour 0");
  EXPECT_EQ(t[3], "draw_box 57 159 441 159 0"); // zero line in the middle of the area
  const auto freq = tealwave_test::index_of(t, "draw_box 534 69 924 249 128");
  ASSERT_GT(freq, 3);
  EXPECT_EQ(t[static_cast<std::size_t>(freq) - 1], "set_colour_rgb 0xD0E8E8");
  EXPECT_EQ(t[static_cast<std::size_t>(freq) + 1], "set_colour 0");
  EXPECT_EQ(t[static_cast<std::size_t>(freq) + 2], "draw_box 537 237 921 237 0");

  // The stored spectrum is the forward transform of the input.
  for (int k : {0, 1, 5, 37, 128, 200}) {
    double re = 0, im = 0;
    for (int n = 0; n < 256; ++n) {
      const double a = -2 * M_PI * n * k / 256.0;
      re += scene.s.input_signal[n] * std::cos(a);
      im += scene.s.input_signal[n] * std::sin(a);
    }
    EXPECT_NEAR(scene.s.input_spectrum_re[k], re, 1e-10) << k;
    EXPECT_NEAR(scene.s.input_spectrum_im[k], im, 1e-10) << k;
  }
  // The spectrum panel shows the amplitude of that spectrum: index 5 at x = 552.
  double largest = 0;
  for (int k = 0; k <= 128; ++k)
    largest =
        std::max(largest, std::hypot(scene.s.input_spectrum_re[k], scene.s.input_spectrum_im[k]));
  const auto lines = boxes(Lines(t.begin() + freq, t.end()), 0);
  ASSERT_EQ(lines.size(), 10u + 129u);
  EXPECT_EQ(lines[10 + 5].x1, 552);
  EXPECT_NEAR(
      237 - lines[10 + 5].y2,
      150 * std::hypot(scene.s.input_spectrum_re[5], scene.s.input_spectrum_im[5]) / largest, 1e-6);
}

} // namespace
