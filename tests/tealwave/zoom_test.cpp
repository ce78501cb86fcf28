/*
 * Runs show_zoom on a scripted session and compares the platform calls, recorded as lines of text,
 * with the drawing, storing and mouse lines expected. The fixture writes an input file, builds a
 * Scene with known spikes and returns the lines of the run; positions in that list prove the order
 * of the steps. Left, right and both buttons lead back to the two input panels, but the right one
 * alone stores the output first.
 */
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "fixture.h"
#include "tealwave/shell/zoom.h"

namespace {

using tealwave_test::boxes;
using tealwave_test::contains;
using tealwave_test::index_of;
using tealwave_test::Lines;
using tealwave_test::Scene;
using tealwave_test::ScratchDir;
using tealwave_test::signal_text;

constexpr const char* message_line =
    "draw_text 54 699 \"continue with left click, store output as quake.OUT with right click\"";

// Scale 3 on a screen 768 high, frame_top 9: the zero lines at 135, 360, 585.
struct Zoom : ::testing::Test {
  ScratchDir dir;
  std::string input;
  void SetUp() override {
    input = dir.write("data/quake.sig", signal_text([](int i) { return i == 10 ? -3.0 : 0.0; }));
  }
  /// A state with an input (spike at 10), an output (spike at 20) and the
  /// stored input spectrum of the spike; the script answers the view.
  Lines show(const std::string& script, Scene*& out, bool with_output = true) {
    // Replaces the scene of an earlier call, so a pointer handed out by that call is no longer
    // valid.
    scene = std::make_unique<Scene>(script, 768, dir.path.string());
    auto& s = scene->s;
    s.input_path = input;
    s.output_name = "quake.OUT";
    s.input_signal[10] = -3;
    s.output_signal[20] = with_output ? 0.5 : 0.0;
    s.input_spectrum_re[7] = 1; // shown as stored, not recomputed
    out = scene.get();
    return scene->run(tealwave::show_zoom);
  }
  // Held by the fixture because tests may read the state through the raw pointer after show() has
  // returned.
  std::unique_ptr<Scene> scene;
};

TEST_F(Zoom, ThreeBandsLabelsAndTheMessageLine) {
  dir.write("data/quake.ref", signal_text([](int i) { return i == 30 ? 2.0 : 0.0; }));
  Scene* sc = nullptr;
  const Lines t = show("click 500 500\n", sc);
  EXPECT_EQ(t[0], "clear_window");
  EXPECT_EQ(t[1], "draw_box 9 9 969 729 64");
  EXPECT_EQ(t[2], "draw_text 54 127 \"input\"");
  EXPECT_EQ(t[3], "draw_box 144 135 912 135 0");
  // Sample i ends at x = 144 + 3 i, so 10 gives 174. Each curve is scaled to its own peak: -3, 0.5
  // and 2 all reach 90 pixels from their zero lines, with y growing downwards.
  EXPECT_TRUE(contains(t, "draw_box 171 135 174 225 0")); // input spike, 30 k down
  const auto output = index_of(t, "draw_text 54 352 \"output\"");
  ASSERT_GT(output, 3);
  EXPECT_EQ(t[output + 1], "draw_box 144 360 912 360 0");
  EXPECT_TRUE(contains(t, "draw_box 201 360 204 270 0")); // output spike, 30 k up
  const auto original = index_of(t, "draw_text 54 577 \"original\"");
  ASSERT_GT(original, output);
  EXPECT_EQ(t[original + 1], "draw_box 144 585 912 585 0");
  EXPECT_TRUE(contains(t, "draw_box 231 585 234 495 0"));
  const auto message = index_of(t, message_line);
  ASSERT_GT(message, original);
  EXPECT_EQ(t[message + 1], "mouse 500 500 1");
}

TEST_F(Zoom, BeforeAnyFilterAndWithoutReferenceOnlyTheLabelShows) {
  Scene* sc = nullptr;
  const Lines t = show("click 500 500\n", sc, false);
  const auto output = index_of(t, "draw_text 54 352 \"output\"");
  ASSERT_GT(output, 0);
  EXPECT_EQ(t[output + 1], message_line); // no curve in band 2, nothing in band 3
  // Counting stops at the output label, so these boxes belong to the input band alone.
  EXPECT_EQ(boxes(Lines(t.begin(), t.begin() + output), 0).size(), 1u + 17u + 255u);
}

TEST_F(Zoom, RightClickStoresAndReturnsToTheInputPanels) {
  Scene* sc = nullptr;
  // Press and release are separate script lines, so the recording can show that the file is stored
  // while the button is still down and that the panels wait for the release.
  const Lines t = show("press 500 500 right\nrelease\n", sc);
  const auto press = index_of(t, "mouse 500 500 2");
  ASSERT_GT(press, 0);
  EXPECT_EQ(t[press + 1], "clear_window");
  EXPECT_EQ(t[press + 2], "write_file \"quake.OUT\"");
  EXPECT_EQ(t[press + 3], "mouse 500 500 0");
  EXPECT_EQ(t[press + 4], "clear_window"); // the panel frame
  const std::string text = tealwave_test::read_text((dir.path / "quake.OUT").string());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
  std::string start;
  for (int i = 0; i < 20; ++i)
    start += "0\n";
  // The 6 extra characters are 0.5, a line end, 0 and a line end: the spike at index 20 and the
  // sample after it.
  EXPECT_EQ(text.substr(0, start.size() + 6), start + "0.5\n0\n");

  // Back in the panels: only the two input plot areas are filled.
  const Lines after(t.begin() + press + 4, t.end());
  const auto filled = boxes(after, 128);
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_TRUE(contains(after, "draw_box 54 69 444 249 128"));
  EXPECT_TRUE(contains(after, "draw_box 534 69 924 249 128"));
  EXPECT_TRUE(contains(after, "draw_box 70.5 159 72 234 0")); // the input spike
  EXPECT_TRUE(contains(after, "draw_box 558 237 558 87 0"));  // the stored spectrum, index 7
  EXPECT_EQ(sc->s.input_spectrum_re[7], 1); // the stored spectrum, not computed again
}

TEST_F(Zoom, LeftOrBothButtonsStoreNothing) {
  for (const char* button : {"left", "both"}) {
    Scene* sc = nullptr;
    const Lines t = show(std::string("click 500 500 ") + button + "\n", sc);
    EXPECT_TRUE(tealwave_test::starting_with(t, "write_file").empty()) << button;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "quake.OUT")) << button;
    EXPECT_EQ(boxes(t, 128).size(), 2u) << button;
  }
}

TEST_F(Zoom, FailedStoreIsReportedThenThePanelsReturn) {
  // A directory that already has the output's name makes the write fail.
  std::filesystem::create_directories(dir.path / "quake.OUT");
  Scene* sc = nullptr;
  // The answer closes the message box, which opens while the button is still held, so it must
  // stand between press and release.
  const Lines t = show("press 500 500 right\nanswer 1\nrelease\n", sc);
  const auto press = index_of(t, "mouse 500 500 2");
  ASSERT_GT(press, 0);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the line open.
  EXPECT_EQ(t[press + 2].rfind("write_file \"quake.OUT\" failed", 0), 0u);
  EXPECT_EQ(t[press + 3].rfind("message_box 209 364 \"The output could not be stored", 0), 0u);
  EXPECT_EQ(t[press + 4], "mouse 500 500 0");
  EXPECT_EQ(boxes(t, 128).size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "quake.OUT"));
}

} // namespace
