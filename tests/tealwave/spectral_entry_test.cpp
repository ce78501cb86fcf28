#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "fixture.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/refresh.h"
#include "tealwave/spectral/spectrum_entry.h"

namespace {

using tealwave_test::boxes;
using tealwave_test::index_of;
using tealwave_test::Lines;
using tealwave_test::Scene;

// Scale 3: frequency column c lies at x = 537 + 3 c; the filter spectrum
// panel runs from y = 294 (top) to its base line at 462.
constexpr const char* confirmation =
    "message_box 209 364 \"Is this what you wanted?|NO, try again ==>|YES, Zero Phase|YES, "
    "Minimum Delay\" -> ";

/// Runs the drawing with a zero input spectrum (the guide is only its axis);
/// returns the transcript.
Lines draw(Scene& scene) { return scene.run(tealwave::draw_spectrum_filter); }

/// The lines drawn by the mouse: kind-0 boxes after the guide's axis.
std::vector<tealwave_test::Box> strokes(const Lines& t) {
  const auto guide = index_of(t, "draw_box 534 294 924 474 128");
  EXPECT_GE(guide, 0);
  const auto box = index_of(t, std::string(confirmation) + "2");
  const Lines between(t.begin() + guide + 1, box < 0 ? t.end() : t.begin() + box);
  auto all = boxes(between, 0);
  EXPECT_GE(all.size(), 10u); // the guide's axis comes first
  return std::vector<tealwave_test::Box>(all.begin() + std::min<std::size_t>(10, all.size()),
                                         all.end());
}

TEST(SpectrumDrawing, PressWithoutDragGivesOneColumn) {
  Scene scene("click 600.4 400.2\nanswer 2\n");
  const Lines t = draw(scene);
  EXPECT_EQ(scene.status, 0);
  EXPECT_TRUE(strokes(t).empty());
  EXPECT_EQ(scene.s.phase_choice, tealwave::PhaseChoice::zero_phase);
  for (int k = 0; k <= 128; ++k)
    EXPECT_EQ(scene.s.filter_spectrum_re[k], k == 21 ? 62 : 0) << k;
  EXPECT_EQ(scene.s.filter_spectrum_re[256 - 21], 62); // mirrored by the filter build
}

TEST(SpectrumDrawing, LeftMovesAreIgnoredAndJumpsInterpolated) {
  Scene scene("press 567 400\n"
              "mouse 597 350 1\n"
              "mouse 582 300 1\n" // back to the left: ignored
              "mouse 598 300 1\n" // same column: ignored
              "mouse 612 450 1\n"
              "release\n"
              "answer 2\n");
  const Lines t = draw(scene);
  const auto drawn = strokes(t);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(t[static_cast<std::size_t>(index_of(t, "mouse 597 350 1")) + 1],
            "draw_box 567 400 597 350 0");
  EXPECT_TRUE(tealwave_test::contains(t, "draw_box 597 350 612 450 0"));
  const auto& a = scene.s.filter_spectrum_re;
  EXPECT_EQ(a[9], 0);
  EXPECT_EQ(a[10], 62);
  EXPECT_DOUBLE_EQ(a[15], 62 + 5.0 / 10 * 50);
  EXPECT_EQ(a[20], 112);
  EXPECT_DOUBLE_EQ(a[22], 112 - 2.0 / 5 * 100);
  EXPECT_EQ(a[25], 12);
  EXPECT_EQ(a[26], 0);
}

TEST(SpectrumDrawing, HeightsAreClampedToThePanel) {
  Scene scene("press 540 100\nmouse 546 600 1\nrelease\nanswer 2\n");
  const Lines t = draw(scene);
  EXPECT_EQ(scene.s.filter_spectrum_re[1], 168); // 56 k: the top of the panel
  EXPECT_EQ(scene.s.filter_spectrum_re[2], 84);
  EXPECT_EQ(scene.s.filter_spectrum_re[3], 0); // below the base line
  EXPECT_TRUE(tealwave_test::contains(t, "draw_box 540 294 546 462 0"));
}

TEST(SpectrumDrawing, ColumnOneTwentyEightEndsTheDrawing) {
  Scene scene("press 897 400\n"
              "mouse 921 300 1\n" // column 128: the drawing ends
              "mouse 930 380 1\n" // read and not used
              "mouse 905 330 1\n" // the button is still down
              "release 905 330\n"
              "answer 2\n");
  const Lines t = draw(scene);
  ASSERT_EQ(strokes(t).size(), 1u);
  const auto& a = scene.s.filter_spectrum_re;
  EXPECT_EQ(a[120], 62);
  EXPECT_EQ(a[128], 162);
  EXPECT_DOUBLE_EQ(a[124], 62 + 4.0 / 8 * 100);
  EXPECT_EQ(a[123], 62 + 3.0 / 8 * 100);
  // It asks only after the release.
  EXPECT_LT(index_of(t, "mouse 905 330 0"), index_of(t, std::string(confirmation) + "2"));
}

TEST(SpectrumDrawing, JumpBeyondOneTwentyEightIsIgnored) {
  Scene scene("press 837 400\n"
              "mouse 940 300 1\n" // column 134
              "mouse 930 300 1\n" // column 131
              "mouse 912 340 1\n" // column 125: drawn
              "release\n"
              "answer 2\n");
  const Lines t = draw(scene);
  const auto drawn = strokes(t);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x2, 912);
  EXPECT_EQ(scene.s.filter_spectrum_re[125], 122);
  EXPECT_EQ(scene.s.filter_spectrum_re[126], 0);
  EXPECT_EQ(scene.s.filter_spectrum_re[128], 0);
}

TEST(SpectrumDrawing, PressesOutsideTheColumnsAreIgnored) {
  Scene scene("mouse 700 400 0\n" // no button
              "click 921 400\n"   // column 128
              "click 534 400\n"   // left of frequency 0
              "click 552 450\n"   // column 5
              "answer 2\n");
  draw(scene);
  for (int k = 0; k <= 128; ++k)
    EXPECT_EQ(scene.s.filter_spectrum_re[k], k == 5 ? 12 : 0) << k;
}

TEST(SpectrumDrawing, NoTryAgainStartsAfresh) {
  Scene scene("drag 540 400 700 380 5\nanswer 1\nclick 600 450\nanswer 3\n");
  scene.s.input_spectrum_re[4] = 10; // the guide shows the input spectrum
  const Lines t = draw(scene);
  EXPECT_EQ(scene.s.phase_choice, tealwave::PhaseChoice::minimum_delay);
  // The panel was cleared and the guide drawn twice.
  int clears = 0;
  for (const auto& l : t)
    clears += l == "draw_box 534 294 924 474 128";
  EXPECT_EQ(clears, 2);
  const auto second = index_of(t, std::string(confirmation) + "1");
  ASSERT_GT(second, 0);
  EXPECT_TRUE(
      tealwave_test::contains(Lines(t.begin() + second, t.end()), "draw_box 549 462 549 312 0"));
  // Only the second drawing counts: column 21 at height 12, minimum delay.
  EXPECT_NEAR(std::hypot(scene.s.filter_spectrum_re[21], scene.s.filter_spectrum_im[21]), 12, 1e-9);
  EXPECT_NEAR(std::hypot(scene.s.filter_spectrum_re[1], scene.s.filter_spectrum_im[1]),
              12 * std::sqrt(1e-5), 1e-9);
}

TEST(SpectrumEntry, BaseLineDrawingGivesTheZeroFilterAndOutput) {
  for (int answer : {2, 3}) {
    Scene scene("drag 540 462 921 462 30\nanswer " + std::to_string(answer) + "\n");
    for (int i = 0; i < 256; ++i)
      scene.s.input_signal[i] = std::sin(0.2 * i);
    scene.run(tealwave::show_input);
    scene.s.output_signal.fill(9.0);
    const Lines t = scene.run(tealwave::enter_spectrum_filter);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(scene.s.filter_response[i], 0) << answer;
      ASSERT_EQ(scene.s.output_signal[i], 0) << answer;
    }
    // After the box: four panels cleared, the two spectra show their axes only.
    const auto box = index_of(t, std::string(confirmation) + std::to_string(answer));
    ASSERT_GT(box, 0);
    const Lines after(t.begin() + box + 1, t.end());
    EXPECT_EQ(boxes(after, 128).size(), 4u);
    EXPECT_EQ(boxes(after, 0).size(), 20u) << answer;
  }
}

// Whole sessions: the input file, a drawn filter, the zoom view, the stored
// output, compared with the NumPy computation of the same drawing.
struct DrawnCase {
  std::string name;
  int answer = 0;
  std::string mouse;
  std::vector<double> output;
};

std::vector<DrawnCase> load_drawn_cases() {
  std::ifstream in(std::string(TZ_TEST_DATA) + "/tealwave/drawn_filter_reference.txt");
  std::vector<DrawnCase> cases;
  std::string line;
  bool numbers = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "case") {
      cases.emplace_back();
      words >> cases.back().name >> cases.back().answer;
      numbers = false;
    } else if (tag == "mouse") {
      cases.back().mouse += line + "\n";
    } else if (tag == "output") {
      numbers = true;
    } else if (numbers && !line.empty()) {
      cases.back().output.push_back(std::stod(line));
    }
  }
  return cases;
}

TEST(SpectrumEntrySession, StoredOutputAgreesWithNumPy) {
  const auto cases = load_drawn_cases();
  ASSERT_EQ(cases.size(), 5u);
  const std::string input = std::string(TZ_TEST_DATA) + "/tealwave/data/spectral.sig";
  for (const DrawnCase& c : cases) {
    ASSERT_EQ(c.output.size(), 256u) << c.name;
    tealwave_test::ScratchDir dir;
    const std::string script = "click 500 300\nfile " + input + "\nclick 100 200\nclick 600 300\n" +
                               c.mouse + "answer " + std::to_string(c.answer) +
                               "\nclick 100 600\nclick 100 600 right\nclick 900 700\n";
    platform::scripted::ScriptedPlatform p(platform::scripted::Script::from(script),
                                           {{0, 0, 1366, 768}, dir.path.string(), 50});
    EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0) << c.name;
    const Lines& t = p.transcript();
    EXPECT_EQ(t.back(), "end_program") << c.name;
    EXPECT_TRUE(tealwave_test::contains(t, "write_file \"spectral.OUT\"")) << c.name;

    std::istringstream written(tealwave_test::read_text((dir.path / "spectral.OUT").string()));
    std::string text;
    int count = 0;
    double worst = 0;
    while (std::getline(written, text)) {
      ASSERT_LT(count, 256) << c.name;
      const double got = std::stod(text);
      const double want = c.output[static_cast<std::size_t>(count)];
      const double rounded = std::round(want * 1000) / 1000;
      const double frac = std::fabs(want * 1000 - std::trunc(want * 1000));
      const bool near_half = std::fabs(frac - 0.5) < 1e-6;
      if (!near_half) {
        EXPECT_NEAR(got, rounded, 1e-9) << c.name << " sample " << count << " " << want;
      }
      worst = std::max(worst, std::fabs(got - want));
      ++count;
    }
    EXPECT_EQ(count, 256) << c.name;
    EXPECT_LE(worst, 0.0005 + 1e-9) << c.name;
  }
}

} // namespace
