// The words for the window's title: the recursive filter as the dialogue's
// answers gave it (the periods typed, not the pre-warped ones kept), and the
// filter that each panel's action leaves in use.
#include <gtest/gtest.h>
#include <string>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/filters/recursive_dialogue.h"
#include "tealwave/shell/program.h"
#include "tealwave/shell/signal_file.h"
#include "tealwave/shell/window_detail.h"

namespace {

using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;

TEST(WindowDetail, RecursiveFilterInTheWordsTyped) {
  const struct {
    const char* typed;
    const char* words;
  } cases[] = {
      {"type dif\n", "dif"},
      {"type INT\n", "int"},
      {"type lp1\ntype 20\n", "lp1 (period 20)"},
      {"type hp1\ntype 2.5\n", "hp1 (period 2.5)"},
      {"type lp2\ntype 20\ntype 0.7071\n", "lp2 (period 20, damping 0.7071)"},
      {"type bp2\ntype 1000\ntype -0.25\n", "bp2 (period 1000, damping -0.25)"},
      {"type le1\ntype 50\ntype 8\n", "le1 (old period 50, new period 8)"},
      {"type he2\ntype 40\ntype 0.5\ntype 10\ntype 0.7071\n",
       "he2 (old period 40, old damping 0.5, new period 10, new damping 0.7071)"},
      {"type xyz\ntype\n", "no filter (\"xyz\" is no filter name)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedPlatform p(Script::from(c.typed), {{0, 0, 1280, 1024}, "", 50});
    tealwave::State s(p);
    s.screen_height = 1024;
    s.scale = 4;
    tealwave::compute_layout(s);
    ASSERT_EQ(platform::scripted::run_program(
                  p, [&](platform::Platform&) { tealwave::select_recursive_filter(s); }),
              0);
    EXPECT_EQ(tealwave::recursive_filter_words(s), c.words);
  }
}

TEST(WindowDetail, TheFilterInUseAfterEachPanel) {
  using enum tealwave::PhaseChoice;
  using enum tealwave::Panel;
  using tealwave::Shown;
  ScriptedPlatform p(Script::from(""), {});
  tealwave::State s(p);
  s.input_path = "/work/data/quake.sig";
  s.filter_type_name = "lp1";
  s.recursive.corner_period = tealwave::prewarp_period(20);
  const struct {
    tealwave::Panel panel;
    tealwave::PhaseChoice phase_choice;
    Shown shown;
    const char* detail;
  } steps[] = {
      {none, draw_again, Shown::signal_and_filter, "quake.sig"}, // no filter yet
      {input_spectrum, draw_again, Shown::signal_and_filter, "quake.sig — lp1 (period 20)"},
      // The output view names the filter, the panels after it do not.
      {output_signal, draw_again, Shown::signal_and_filter, "quake.sig — lp1 (period 20)"},
      {output_signal, draw_again, Shown::signal, "quake.sig"},
      {filter_spectrum, minimum_delay, Shown::signal_and_filter,
       "quake.sig — drawn spectrum, minimum delay"},
      {filter_response, zero_phase, Shown::signal_and_filter,
       "quake.sig — drawn impulse response, zero phase"},
      // A signal that could not be read leaves the filter in use.
      {input_signal, zero_phase, Shown::signal_and_filter,
       "quake.sig — drawn impulse response, zero phase"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.panel));
    s.phase_choice = step.phase_choice;
    tealwave::note_filter(s, step.panel);
    tealwave::show_window_detail(s, step.shown);
    EXPECT_EQ(p.window_detail(), step.detail);
  }
}

/// The title when a whole session's script ends where the comment says.
std::string title_at_end(const std::string& script) {
  const std::string data = TZ_SOURCE_DIR "/examples/data/";
  ScriptedPlatform p(Script::from("click 500 300\nfile " + data + "quake.sig\nclick 500 400\n" +
                                  "click 729 160\ntype lp1\ntype 20\n" + script),
                     {{0, 0, 1366, 768}, "", 50});
  platform::scripted::run_program(p, &tealwave::run);
  return p.window_detail();
}

TEST(WindowDetail, FollowsWhatTheScreenShows) {
  const std::string data = TZ_SOURCE_DIR "/examples/data/";
  const struct {
    const char* what;
    std::string script;
    const char* detail;
  } cases[] = {
      {"the filter made", "", "quake.sig — lp1 (period 20)"},
      {"in the output view", "click 100 600\n", "quake.sig — lp1 (period 20)"},
      // Back from the output view only the input panels are drawn.
      {"after the output view", "click 100 600\nclick 300 300\n", "quake.sig"},
      // A new signal shown at full width, before the click that goes on.
      {"a new signal read", "click 100 100\nfile " + data + "uln_p.sig\n", "uln_p.sig"},
      {"the panels of a new signal", "click 100 100\nfile " + data + "uln_p.sig\nclick 500 400\n",
       "uln_p.sig"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(title_at_end(c.script), c.detail) << c.what;
}

TEST(WindowDetail, ASignalReadAfreshHasNoFilter) {
  const std::string signal = std::string(TZ_TEST_DATA) + "/tealwave/filters/signal.sig";
  ScriptedPlatform p(Script::from("file " + signal + "\nclick 10 10\n"),
                     {{0, 0, 1280, 1024}, "", 50});
  tealwave::State s(p);
  s.screen_height = 1024;
  s.scale = 4;
  tealwave::compute_layout(s);
  s.filter_words = "lp1 (period 20)";
  bool read = false;
  ASSERT_EQ(platform::scripted::run_program(
                p, [&](platform::Platform&) { read = tealwave::read_input_file(s); }),
            0);
  ASSERT_TRUE(read);
  tealwave::show_window_detail(s, tealwave::Shown::signal_and_filter);
  EXPECT_EQ(p.window_detail(), "signal.sig");
}

} // namespace
