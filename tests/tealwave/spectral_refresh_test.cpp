/*
 * Runs single panel drawing functions on a state filled by hand and reads the recorded drawing
 * calls back as exact coordinates. Boxes of kind 128 clear a panel and kind-0 boxes are its lines,
 * with the ten axis lines ahead of the curve. show_output_signal also computes output_signal from
 * the output spectrum, so both the stored samples and the plotted curve are checked.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "fixture.h"
#include "tealwave/panels/refresh.h"

namespace {

using tealwave_test::boxes;
using tealwave_test::Lines;
using tealwave_test::Scene;

// Scale 3: the filter time panel's zero line is at filter_middle 384, sample i
// at x = 57 + 1.5 i, so index 128 (time zero after the rotation) at 249, the
// panel's middle (time_centre).
TEST(FilterResponsePanel, ZeroPhaseImpulseInTheMiddleMinimumDelayAtTheLeft) {
  struct Case {
    int phase_choice;
    double spike_x;
  };
  for (const Case c : {Case{2, 249}, Case{3, 57}}) {
    Scene scene;
    scene.s.filter_response[0] = 4;
    scene.s.phase_choice = static_cast<tealwave::PhaseChoice>(c.phase_choice);
    const Lines t = scene.run(tealwave::show_filter_response);
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t[1], "draw_box 54 294 444 474 128");
    const auto lines = boxes(t, 0);
    // Ten axis lines, then 255 segments joining 256 samples.
    ASSERT_EQ(lines.size(), 265u);
    EXPECT_EQ(lines[0].y1, 384);
    std::set<double> spike_x;
    for (std::size_t i = 10; i < lines.size(); ++i) {
      // The peak, 4, is drawn 75 pixels above the zero line. An inner sample ends one segment and
      // begins the next, so both ends are looked at and the set keeps one x: 57 + 1.5 * 128 = 249
      // for the centred impulse.
      if (lines[i].y1 == 384 - 75)
        spike_x.insert(lines[i].x1);
      if (lines[i].y2 == 384 - 75)
        spike_x.insert(lines[i].x2);
    }
    EXPECT_EQ(spike_x, std::set<double>{c.spike_x}) << c.phase_choice;
    EXPECT_EQ(scene.s.filter_response[0], 4); // only the plotted copy turns
    EXPECT_EQ(scene.s.filter_response[128], 0);
  }
}

TEST(FilterResponsePanel, RotationExchangesTheHalves) {
  tealwave::Signal response{};
  for (int i = 0; i < 256; ++i)
    response[i] = i;
  // The values equal their old indices, so centred[i] shows where a sample came from: (i + 128)
  // modulo 256.
  const tealwave::Signal centred = tealwave::centred_response(response);
  EXPECT_EQ(centred[0], 128);
  EXPECT_EQ(centred[127], 255);
  EXPECT_EQ(centred[128], 0);
  EXPECT_EQ(centred[255], 127);
}

TEST(OutputPanels, SpectrumThenSignalMakeTheOutput) {
  Scene scene;
  // Output spectrum of 3 cos(2 pi 5 n / 256) + 1.
  scene.s.output_spectrum_re[0] = 256;
  // The inverse transform divides by 256: bin 0 gives 256 / 256 = 1, and bins 5 and 251 together
  // give 2 * 384 / 256 = 3.
  scene.s.output_spectrum_re[5] = 384;
  scene.s.output_spectrum_re[251] = 384;
  const Lines spectrum = scene.run(tealwave::show_output_spectrum);
  EXPECT_EQ(spectrum[1], "draw_box 534 519 924 699 128");
  EXPECT_TRUE(
      tealwave_test::contains(spectrum, "draw_box 552 687 552 537 0")); // index 5, full height
  EXPECT_TRUE(
      tealwave_test::contains(spectrum, "draw_box 537 687 537 587 0")); // index 0, two thirds
  const Lines signal = scene.run(tealwave::show_output_signal);
  EXPECT_EQ(signal[1], "draw_box 54 519 444 699 128");
  EXPECT_EQ(signal[3], "draw_box 57 609 441 609 0"); // zero line in the middle
  for (int n = 0; n < 256; ++n)
    EXPECT_NEAR(scene.s.output_signal[n], 1 + 3 * std::cos(2 * M_PI * 5 * n / 256), 1e-12) << n;
  // The output time panel plots output_signal: 25 k = 75 pixels for its peak 4.
  const auto curve = boxes(signal, 0);
  ASSERT_EQ(curve.size(), 265u);
  for (int n = 0; n < 255; ++n)
    EXPECT_NEAR(curve[10 + static_cast<std::size_t>(n)].y1, 609 - 75 * scene.s.output_signal[n] / 4,
                1e-6)
        << n;
}

TEST(OutputPanels, ZeroOutputShowsOnlyTheSpectrumAxis) {
  Scene scene;
  // Stale samples, which the run must replace by zeros.
  scene.s.output_signal.fill(5);
  const Lines t = scene.run([](tealwave::State& s) {
    tealwave::show_output_spectrum(s);
    tealwave::show_output_signal(s);
  });
  EXPECT_EQ(boxes(t, 128).size(), 2u);
  EXPECT_EQ(boxes(t, 0).size(), 10u);
  for (double v : scene.s.output_signal)
    ASSERT_EQ(v, 0);
}

TEST(FilterSpectrumPanel, PlotsTheFilterAmplitude) {
  Scene scene;
  scene.s.filter_spectrum_re[10] = 3;
  scene.s.filter_spectrum_im[10] = 4;
  scene.s.filter_spectrum_re[20] = 2.5;
  const Lines t = scene.run(tealwave::show_filter_spectrum);
  EXPECT_EQ(t[1], "draw_box 534 294 924 474 128");
  // sqrt(9 + 16) = 5 is the largest amplitude and takes the full 150 pixels, 462 - 312; 2.5 takes
  // 75. Bin 10 lies at 537 + 3 * 10 = 567.
  EXPECT_TRUE(tealwave_test::contains(t, "draw_box 567 462 567 312 0"));
  EXPECT_TRUE(tealwave_test::contains(t, "draw_box 597 462 597 387 0"));
}

} // namespace
