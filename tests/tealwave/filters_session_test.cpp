// Whole sessions: read a signal, choose a recursive filter by name in the
// dialogue, open the output view and store the output with a right click.
// The stored file agrees with SciPy's lfilter of the input to its 3 decimals.
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;
using tealwave_test::Lines;

struct Session {
  tealwave_test::ScratchDir dir;
  ScriptedPlatform p;
  int status = -1;

  explicit Session(const Lines& typed)
      : p(Script::from(script_for(typed)),
          {{0, 0, 1280, 1024}, std::filesystem::current_path().string(), 200}) {
    std::filesystem::create_directories(dir.path / "data");
    std::filesystem::copy_file(tealwave_test::data_path("signal.sig"),
                               dir.path / "data/signal.sig");
    status = platform::scripted::run_program(p, &tealwave::run);
  }

  // At scale 4 (frame_left 12): (900, 200) is the input spectrum panel,
  // (200, 800) the output time panel.
  static std::string script_for(const Lines& typed) {
    std::string script = "click 500 300\nfile data/signal.sig\nclick 500 300\nclick 900 200\n";
    for (const std::string& line : typed)
      script += "type " + line + "\n";
    return script + "click 200 800\nclick 500 500 right\n";
  }

  std::vector<double> stored() const {
    std::istringstream in(tealwave_test::read_text((dir.path / "signal.OUT").string()));
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line))
      values.push_back(std::stod(line));
    return values;
  }
};

TEST(FilterSession, StoredOutputAgreesWithSciPyForEachType) {
  const std::vector<tealwave_test::SessionCase> cases = tealwave_test::session_cases();
  ASSERT_EQ(cases.size(), 8u);
  for (const tealwave_test::SessionCase& c : cases) {
    Session session(c.typed);
    const std::string what = c.typed[0];
    ASSERT_EQ(session.status, 0) << what;
    const Lines& t = session.p.transcript();
    EXPECT_NE(std::find(t.begin(), t.end(), "write_file \"signal.OUT\""), t.end()) << what;
    EXPECT_EQ(t.back(), "script_ended waiting_for mouse") << what;
    EXPECT_EQ(session.p.remaining_lines(), 0u) << what;

    const std::vector<double> stored = session.stored();
    ASSERT_EQ(stored.size(), 256u) << what;
    for (std::size_t i = 0; i < 256; ++i) {
      // Each line is the reference rounded to 3 decimals; a reference within
      // 1e-9 of a half may round either way.
      const double thousandths = c.output[i] * 1000.0;
      const bool near_half = std::abs(thousandths - std::floor(thousandths) - 0.5) < 1e-6;
      if (near_half)
        EXPECT_NEAR(stored[i], c.output[i], 0.0005 + 1e-9) << what << " at " << i;
      else
        EXPECT_NEAR(stored[i], std::round(thousandths) / 1000.0, 1e-12) << what << " at " << i;
    }
  }
}

TEST(FilterSession, UnknownNameStoresTheInput) {
  Session session({"lowpass", ""});
  ASSERT_EQ(session.status, 0);
  const tealwave::Signal input = tealwave_test::test_signal();
  const std::vector<double> stored = session.stored();
  ASSERT_EQ(stored.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i)
    EXPECT_NEAR(stored[i], input[i], 0.0005 + 1e-9) << i;
}

TEST(FilterSession, DialogueTextsAndPositions) {
  Session session({"lp1", "20"});
  ASSERT_EQ(session.status, 0);
  const Lines& t = session.p.transcript();
  const auto start = std::find(t.begin(), t.end(), "mouse 900 200 0");
  ASSERT_NE(start, t.end());
  const Lines expected = {
      "set_colour 15",
      "draw_box 650 373 654 670 128", // the line between the columns, whole row
      "draw_box 72 392 1232 632 128",
      "set_colour 0",
      "draw_text 80 396 \"Signal: 256 samples, 32 per division. Spectrum: 1 div. = 1/16 period "
      "per sample.\"",
      "set_console_position 80 436",
      "console_print \" select filter type: dif, int, lp1, hp1, lp2, hp2, bp2, le1, he1, le2, he2 "
      "\"",
      "console_input \"lp1\"",
      "set_console_position 80 476",
      "console_print \"corner period (samples):   \"",
      "console_input_number 20",
      "set_colour 15",
      "draw_box 650 373 654 670 128", // the line between the columns, whole row
      "draw_box 72 392 1232 632 128",
      "set_colour 0",
  };
  EXPECT_EQ(Lines(start + 1, start + 1 + static_cast<std::ptrdiff_t>(expected.size())), expected);
  // The console shows the prompts with what was typed after them.
  const Lines console = session.p.console_text();
  EXPECT_NE(std::find(console.begin(), console.end(),
                      " select filter type: dif, int, lp1, hp1, lp2, hp2, bp2, le1, he1, le2, "
                      "he2 lp1"),
            console.end());
  EXPECT_NE(std::find(console.begin(), console.end(), "corner period (samples):   20"),
            console.end());
}

TEST(FilterSession, RefusedPeriodIsAskedAgainAndTheValidOneUsed) {
  Session refused({"lp1", "2", "abc", "-5", "1e400", "20"});
  Session direct({"lp1", "20"});
  ASSERT_EQ(refused.status, 0);
  EXPECT_EQ(refused.stored(), direct.stored());
  const Lines& t = refused.p.transcript();
  EXPECT_EQ(std::count(t.begin(), t.end(), "draw_text 720 476 \"period must be above 2 samples\""),
            2);
  EXPECT_EQ(std::count(t.begin(), t.end(), "console_print \"corner period (samples):   \""), 3);
}

TEST(FilterSession, TheDisplayListStaysAsLongOverManyFilters) {
  // Each filter clears the filter row and the output panels and draws them
  // again: what it drew there before goes, the first pieces of its curves
  // at the panels' left edges too, so a long session's list does not grow.
  const auto ops_after = [](int filters) {
    tealwave_test::ScratchDir dir;
    std::filesystem::create_directories(dir.path / "data");
    std::filesystem::copy_file(tealwave_test::data_path("signal.sig"),
                               dir.path / "data/signal.sig");
    std::string script = "click 500 300\nfile data/signal.sig\nclick 500 300\n";
    for (int i = 0; i < filters; ++i)
      script += "click 900 200\ntype lp2\ntype " + std::to_string(12 + i % 5) + "\ntype 0.7\n";
    ScriptedPlatform p(Script::from(script), {{0, 0, 1280, 1024}, dir.path.string(), 200});
    EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0);
    EXPECT_EQ(p.remaining_lines(), 0u);
    return p.canvas().ops().size();
  };
  const std::size_t after_five = ops_after(5);
  EXPECT_EQ(ops_after(45), after_five);
}

} // namespace
