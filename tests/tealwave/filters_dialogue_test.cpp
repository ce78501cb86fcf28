// The recursive filter dialogue in the filter row: texts, positions, the
// prompts of each type, names outside the catalogue, refused periods.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/dsp/recursive.h"
#include "tealwave/filters/recursive_dialogue.h"
#include "tealwave/shell/program.h"

namespace {

using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;
using tealwave::prewarp_period;

const std::string R =
    "Signal: 256 samples, 32 per division. Spectrum: 1 div. = 1/16 period per sample.";
// The leading and trailing blanks belong to the text. The transcript is compared as exact strings,
// so trimming one blank here fails the tests that expect this prompt.
const std::string Q = " select filter type: dif, int, lp1, hp1, lp2, hp2, bp2, le1, he1, le2, he2 ";
// P1 and P2 differ only by the leading blank. Of the types tested here, lp1 prompts with P1, while
// hp1, lp2, hp2 and bp2 prompt with P2, so the two cannot be merged.
const std::string P1 = "corner period (samples):   ";
const std::string P2 = " corner period (samples):   ";
// The damping prompt of lp2 alone; hp2 and bp2 use P4.
const std::string P3 = " numerical damping h   :";
const std::string P4 = " numerical damping:   ";
const std::string P5 = " old corner period (samples):   ";
const std::string P6 = " new corner period (samples):   ";
const std::string P7 = " old numerical damping:   ";
const std::string P8 = " new numerical damping:   ";
const std::string M = "illegal filter type - do nothing. ok?";
// Clearing the row also clears the line between the columns (x 652, 2 pixels
// wide) from below the row's top line (y 372) to above its bottom line (672).
const std::string column_line_cleared = "draw_box 650 373 654 670 128";

// Quotes with the platform's own function, so that expected lines follow the same quoting rules as
// the transcript they are compared with.
std::string quoted(const std::string& text) { return platform::scripted::quote_text(text); }

// On a 1024-pixel-high desktop: scale 4, frame_left 12; console lines start at
// x = time_left + label_indent = 80, line n at y = 392 + 4 + 40 n.
constexpr int line_x = 80;
int line_y(int n) { return 396 + 40 * n; }
std::string at_line(int n) {
  return "set_console_position " + std::to_string(line_x) + " " + std::to_string(line_y(n));
}

// Runs one complete dialogue inside its constructor: the typed lines become a script, the platform
// plays it to select_recursive_filter, and the tests then read the finished state and transcript.
// Nothing is left to start by hand, but a test should look at status before it relies on the
// results.
struct Dialogue {
  ScriptedPlatform p;
  // Declared after p because it is built from p, and members are initialised in order of
  // declaration.
  tealwave::State s{p};
  int status = -1;

  explicit Dialogue(const std::vector<std::string>& typed)
      : p(Script::from(script_for(typed)), {{0, 0, 1280, 1024}, "", 50}) {
    // The program's own start-up does not run here, so the screen height and scale are set by
    // hand. Both come before compute_layout, which takes the state they are stored in; the fixed
    // coordinates in the expected lines hold for these values.
    s.screen_height = 1024;
    s.scale = 4;
    tealwave::compute_layout(s);
    // Two different values that no test types, so a damping the dialogue does not ask for can be
    // recognised as untouched: 0.25 stays in damping, 0.125 in old_damping.
    s.recursive.damping = 0.25;
    s.recursive.old_damping = 0.125;
    status = platform::scripted::run_program(
        p, [this](platform::Platform&) { tealwave::select_recursive_filter(s); });
  }

  // Static because it is called in the initialiser of p, before the other members exist. {"lp1",
  // "20"} becomes "type lp1" and "type 20" on two lines; an empty string becomes "type " with
  // nothing after it, which enters an empty line.
  static std::string script_for(const std::vector<std::string>& typed) {
    std::string script;
    for (const std::string& line : typed)
      script += "type " + line + "\n";
    return script;
  }

  /// The console calls of the transcript, in order.
  std::vector<std::string> console() const {
    // Keeps the lines that start with one of the two prefixes, since rfind with position 0 can
    // only match at the start. Colours, boxes and drawn text drop out, so tests that use this list
    // say nothing about drawing.
    std::vector<std::string> lines;
    for (const std::string& line : p.transcript())
      if (line.rfind("set_console_position", 0) == 0 || line.rfind("console_", 0) == 0)
        lines.push_back(line);
    return lines;
  }
};

TEST(RecursiveDialogue, WholeTranscriptOfLp1) {
  Dialogue d({"lp1", "20"});
  ASSERT_EQ(d.status, 0);
  const std::vector<std::string> expected = {
      "set_colour 15",
      column_line_cleared,
      "draw_box 72 392 1232 632 128",
      "set_colour 0",
      "draw_text 80 396 " + quoted(R),
      at_line(1),
      "console_print " + quoted(Q),
      "console_input \"lp1\"",
      at_line(2),
      "console_print " + quoted(P1),
      "console_input_number 20",
      "set_colour 15",
      column_line_cleared,
      "draw_box 72 392 1232 632 128",
      "set_colour 0",
  };
  EXPECT_EQ(d.p.transcript(), expected);
  EXPECT_EQ(d.s.filter_type_name, "lp1");
  EXPECT_EQ(d.s.recursive.code, tealwave::FilterCode::low_pass_1);
  EXPECT_DOUBLE_EQ(d.s.recursive.corner_period, prewarp_period(20));
  // lp1 never asks for an old period, so the old one stands at the prewarped default of 12
  // samples.
  EXPECT_DOUBLE_EQ(d.s.recursive.old_corner_period, prewarp_period(12));
  EXPECT_NEAR(d.s.recursive.old_corner_period, 11.7245834, 5e-8);
  // Every scripted line was consumed, so the dialogue asked no fewer questions than expected.
  EXPECT_EQ(d.p.remaining_lines(), 0u);
}

TEST(RecursiveDialogue, PromptsLinesAndValuesOfEveryType) {
  struct Case {
    std::vector<std::string> typed;
    // le1 and he1 share code 13, and le2 and he2 share 23, so this number cannot tell the two of a
    // pair apart. The CapitalLe1GetsTheLowPassFactor test covers the difference for the
    // first-order pair.
    int code;
    // Prompt i stands on line i + 2 and is answered by typed[i + 1], because typed[0] is the
    // filter name.
    std::vector<std::string> prompts;                ///< on lines 2, 3, ...
    // The periods are in samples and are prewarped before the comparison. A 12, 0.125 or 0.25 that
    // was not typed is the value left when the dialogue does not ask.
    double old_period, old_damping, period, damping; ///< as typed
  };
  const Case cases[] = {
      {{"dif"}, 0, {}, 12, 0.125, 12, 0.25},
      {{"int"}, 1, {}, 12, 0.125, 12, 0.25},
      {{"lp1", "20"}, 11, {P1}, 12, 0.125, 20, 0.25},
      {{"hp1", "12"}, 12, {P2}, 12, 0.125, 12, 0.25},
      {{"le1", "12", "24"}, 13, {P5, P6}, 12, 0.125, 24, 0.25},
      {{"he1", "30", "6"}, 13, {P5, P6}, 30, 0.125, 6, 0.25},
      {{"lp2", "16", "0.7071"}, 21, {P2, P3}, 12, 0.125, 16, 0.7071},
      {{"hp2", "30", "0.7"}, 22, {P2, P4}, 12, 0.125, 30, 0.7},
      {{"bp2", "16", "-0.5"}, 24, {P2, P4}, 12, 0.125, 16, -0.5},
      {{"le2", "12", "0.7", "32", "0.5"}, 23, {P5, P7, P6, P8}, 12, 0.7, 32, 0.5},
      {{"he2", "64", "0.3", "4", "2"}, 23, {P5, P7, P6, P8}, 64, 0.3, 4, 2},
      {{"LP1", "20"}, 11, {P1}, 12, 0.125, 20, 0.25},
      {{"He2", "64", "0.3", "4", "2"}, 23, {P5, P7, P6, P8}, 64, 0.3, 4, 2},
  };
  for (const Case& c : cases) {
    Dialogue d(c.typed);
    const std::string what = c.typed[0];
    ASSERT_EQ(d.status, 0) << what;
    std::vector<std::string> expected = {at_line(1), "console_print " + quoted(Q),
                                         "console_input " + quoted(c.typed[0]), at_line(2)};
    for (std::size_t i = 0; i < c.prompts.size(); ++i) {
      if (i > 0)
        expected.push_back(at_line(static_cast<int>(i) + 2));
      expected.push_back("console_print " + quoted(c.prompts[i]));
      expected.push_back("console_input_number " + c.typed[i + 1]);
    }
    EXPECT_EQ(d.console(), expected) << what;
    std::string lower = c.typed[0];
    // The stored name is in lower case, while the console line above keeps the capitals as typed:
    // "He2" is echoed as "He2" and stored as "he2".
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(d.s.filter_type_name, lower);
    EXPECT_EQ(static_cast<int>(d.s.recursive.code), c.code) << what;
    EXPECT_DOUBLE_EQ(d.s.recursive.old_corner_period, prewarp_period(c.old_period)) << what;
    EXPECT_DOUBLE_EQ(d.s.recursive.corner_period, prewarp_period(c.period)) << what;
    // Dampings are compared exactly because they are stored as typed, without the prewarping that
    // the periods go through.
    EXPECT_EQ(d.s.recursive.old_damping, c.old_damping) << what;
    EXPECT_EQ(d.s.recursive.damping, c.damping) << what;
    EXPECT_EQ(d.p.remaining_lines(), 0u) << what;
  }
}

TEST(RecursiveDialogue, NamesOutsideTheCatalogueDoNothing) {
  // Blanks count, so " lp1" and "lp1 " are unknown names too, and so is the empty line. The second
  // scripted line, an empty one, answers the message.
  for (const std::string name : {"xyz", " lp1", "lp1 ", "", "lp 1", "lowpass"}) {
    Dialogue d({name, ""});
    ASSERT_EQ(d.status, 0) << '"' << name << '"';
    const std::vector<std::string> expected = {
        at_line(1), "console_print " + quoted(Q), "console_input " + quoted(name),
        at_line(2), "console_print " + quoted(M), "console_input \"\""};
    EXPECT_EQ(d.console(), expected) << '"' << name << '"';
    EXPECT_EQ(d.s.filter_type_name, name); // blanks kept
    EXPECT_EQ(d.s.recursive.code, tealwave::FilterCode::corner_change_1);
    EXPECT_NEAR(d.s.recursive.corner_period, 11.7245834, 5e-8);
    // Equal old and new periods make the corner change of code 13 leave the signal as it is.
    EXPECT_EQ(d.s.recursive.old_corner_period, d.s.recursive.corner_period);
    // ... which the coefficients turn into the identity.
    const auto c = tealwave::compute_recursive_coefficients(d.s.recursive);
    // With f0 = 1 and f1 = -g1 the numerator 1 - 0.577/z equals the denominator, so they cancel
    // and the output is the input.
    EXPECT_DOUBLE_EQ(c.f0, 1.0);
    EXPECT_NEAR(c.f1, -0.577350269189626, 1e-15);
    EXPECT_NEAR(c.g1, 0.577350269189626, 1e-15);
  }
}

TEST(RecursiveDialogue, CapitalLe1GetsTheLowPassFactor) {
  Dialogue upper({"LE1", "12", "24"});
  Dialogue high({"he1", "12", "24"});
  // The factor is the ratio of the prewarped periods, about 11.725 / 23.863 = 0.4913, and 1.1204 *
  // 0.4913 = 0.5505. If capitals hid the "le1", this would come out as the 1.1204 of he1.
  EXPECT_NEAR(tealwave::compute_recursive_coefficients(upper.s.recursive).f0, 0.550510257216822,
              1e-14);
  EXPECT_NEAR(tealwave::compute_recursive_coefficients(high.s.recursive).f0, 1.12044041358483,
              1e-14);
}

TEST(RecursiveDialogue, CornerPeriodOfFourIsPi) {
  Dialogue d({"lp1", "4"});
  EXPECT_NEAR(d.s.recursive.corner_period, 3.141592653589793, 1e-15);
}

// A period not above 2 samples is refused on its line with a note in the
// frequency half of the row, and the same prompt asks again on that line.
std::vector<std::string> refusal(int n, const std::string& prompt) {
  const std::string y = std::to_string(line_y(n));
  return {"set_colour 15", "draw_box 72 " + y + " 1232 " + std::to_string(line_y(n) + 39) + " 128",
          "set_colour 0",  "draw_text 720 " + y + " " + quoted(tealwave::period_refused_text),
          at_line(n),      "console_print " + quoted(prompt)};
}

TEST(RecursiveDialogue, TypedPeriodsAtOrBelowTwoAreRefused) {
  // 2 itself is refused, since the period must be above it; 2.5 is the first value taken.
  Dialogue d({"lp1", "2", "1.5", "0", "-5", "2.5"});
  ASSERT_EQ(d.status, 0);
  std::vector<std::string> expected = {"set_colour 15",
                                       column_line_cleared,
                                       "draw_box 72 392 1232 632 128",
                                       "set_colour 0",
                                       "draw_text 80 396 " + quoted(R),
                                       at_line(1),
                                       "console_print " + quoted(Q),
                                       "console_input \"lp1\"",
                                       at_line(2),
                                       "console_print " + quoted(P1)};
  for (const char* refused : {"2", "1.5", "0", "-5"}) {
    expected.push_back(std::string("console_input_number ") + refused);
    const std::vector<std::string> again = refusal(2, P1);
    expected.insert(expected.end(), again.begin(), again.end());
  }
  expected.push_back("console_input_number 2.5");
  // The valid period takes the note away; the typed line stays.
  expected.insert(expected.end(),
                  {"set_colour 15", "draw_box 712 476 1232 515 128", "set_colour 0"});
  expected.insert(expected.end(), {"set_colour 15", column_line_cleared,
                                   "draw_box 72 392 1232 632 128", "set_colour 0"});
  EXPECT_EQ(d.p.transcript(), expected);
  EXPECT_DOUBLE_EQ(d.s.recursive.corner_period, prewarp_period(2.5));
  EXPECT_TRUE(std::isfinite(d.s.recursive.corner_period));
}

TEST(RecursiveDialogue, NonNumbersAreRefusedByTheConsole) {
  // "abc" and "1e400" never reach the dialogue: the console asks again on
  // the same line, and the next valid period is taken.
  Dialogue d({"hp2", "abc", "1e400", "30", "x", "0.7"});
  ASSERT_EQ(d.status, 0);
  // A refused non-number adds neither a new position nor a repeated prompt, unlike a period that
  // is a number but too small. 1e400 counts as a non-number because it overflows a double.
  const std::vector<std::string> expected = {at_line(1),
                                             "console_print " + quoted(Q),
                                             "console_input \"hp2\"",
                                             at_line(2),
                                             "console_print " + quoted(P2),
                                             "console_input_number refused \"abc\"",
                                             "console_input_number refused \"1e400\"",
                                             "console_input_number 30",
                                             at_line(3),
                                             "console_print " + quoted(P4),
                                             "console_input_number refused \"x\"",
                                             "console_input_number 0.7"};
  EXPECT_EQ(d.console(), expected);
  EXPECT_DOUBLE_EQ(d.s.recursive.corner_period, prewarp_period(30));
  EXPECT_EQ(d.s.recursive.damping, 0.7);
}

TEST(RecursiveDialogue, DampingTakesAnyFiniteNumber) {
  // Unlike periods, dampings have no lower limit: a negative one and zero are both stored as
  // typed.
  Dialogue d({"lp2", "16", "-3"});
  EXPECT_EQ(d.s.recursive.damping, -3.0);
  Dialogue zero({"bp2", "16", "0"});
  EXPECT_EQ(zero.s.recursive.damping, 0.0);
}

TEST(RecursiveDialogue, EachPeriodOfTheCornerChangeIsChecked) {
  // The 1 is refused as the old period and the 2 as the new one. Each is followed by a valid
  // period, and the dampings come between and after them.
  Dialogue d({"le2", "1", "12", "0.7", "2", "32", "0.5"});
  ASSERT_EQ(d.status, 0);
  std::vector<std::string> expected = {
      at_line(1), "console_print " + quoted(Q),  "console_input \"le2\"",
      at_line(2), "console_print " + quoted(P5), "console_input_number 1"};
  // Adds just the console part of a refusal, because console() leaves out the drawn note. The
  // refused number itself is already in the list.
  auto add_refusal = [&](int n, const std::string& prompt) {
    expected.push_back(at_line(n));
    expected.push_back("console_print " + quoted(prompt));
  };
  add_refusal(2, P5);
  expected.insert(expected.end(),
                  {"console_input_number 12", at_line(3), "console_print " + quoted(P7),
                   "console_input_number 0.7", at_line(4), "console_print " + quoted(P6),
                   "console_input_number 2"});
  add_refusal(4, P6);
  expected.insert(expected.end(), {"console_input_number 32", at_line(5),
                                   "console_print " + quoted(P8), "console_input_number 0.5"});
  EXPECT_EQ(d.console(), expected);
  EXPECT_DOUBLE_EQ(d.s.recursive.old_corner_period, prewarp_period(12));
  EXPECT_DOUBLE_EQ(d.s.recursive.corner_period, prewarp_period(32));
  // The note stands on the refused line.
  const auto& t = d.p.transcript();
  EXPECT_NE(
      std::find(t.begin(), t.end(), "draw_text 720 556 " + quoted(tealwave::period_refused_text)),
      t.end());
}

} // namespace
