// The normalization and the sensitivity dialogue: the exact A0, the answers
// accepted, and the whole text in its order for a response worked out by
// hand.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zephran/normalization.h"
#include "zephran/response.h"
#include "zephran_run.h"

namespace zephran::testing {
namespace {

// Two styles of check stand side by side. Some tests fill a Record by hand and call the
// calculation directly; the others alter the stage from velocity_sensor, write it as a RESP file
// into a WorkDir, run the program on a script and compare console lines. In those scripts a type
// line answers one prompt, and the first two, left bare, pass the prompts before the sensitivity
// question. Expected figures follow from the roots and from the stage's defaults (A0 = 1, both
// frequencies 1 Hz, sensitivity 1000), so a changed default shifts the texts.
TEST(Normalization, AcceptedAnswers) {
  struct Case {
    const char* answer;
    bool with_hp;
    bool accepted;
    SensitivityKind kind;
  } const cases[] = {
      {"s", false, true, SensitivityKind::at_fsens},
      {"S", false, true, SensitivityKind::at_fsens},
      {"", false, true, SensitivityKind::at_fsens},
      {"n", false, true, SensitivityKind::at_fnorm},
      {"N", true, true, SensitivityKind::at_fnorm},
      {"a", true, true, SensitivityKind::asymptotic},
      {"A", true, true, SensitivityKind::asymptotic},
      {"a", false, false, {}},
      {" s", true, false, {}},
      {"sn", true, false, {}},
      {"x", true, false, {}},
      {"no", true, false, {}},
  };
  for (const Case& c : cases) {
    SensitivityKind kind = SensitivityKind::at_fsens;
    // Letter case does not matter, but nothing is trimmed, so " s" is refused. An empty answer
    // counts as s, and a is accepted only when with_hp is true.
    EXPECT_EQ(parse_sensitivity_answer(c.answer, c.with_hp, kind), c.accepted) << c.answer;
    // A refused answer has no kind to compare; the {} in those rows is a filler that is not read.
    if (c.accepted) {
      EXPECT_EQ(kind, c.kind) << c.answer;
    }
  }
}

/// s^2 / (s^2 + 2 s + 2) in Hz: |H(1i)| = 1 / sqrt(5), so A0 = sqrt(5); the
/// high-pass pair -1 +- 1i has w0^2 = 2, so hp_factor = sqrt(5) at 1 Hz.
FirstStage velocity_sensor() {
  FirstStage s;
  // Type B gives the roots in Hz, so the frequency factor is 1 and the hand calculation can put 1i
  // in for 1 Hz without a factor of 2 pi.
  s.type = "B";
  s.zeros = {{0, 0}, {0, 0}};
  s.poles = {{-1, 1}, {-1, -1}};
  return s;
}

// Returns the console from the line first to its end. A missing line is recorded as a failure and
// gives an empty vector, because a fatal ASSERT may stand only in functions returning void.
// Callers that index the result must check its size first.
std::vector<std::string> from_line(const RunResult& run, const std::string& first) {
  const int at = run.find(first);
  EXPECT_GE(at, 0) << first;
  // A negative index means that nothing matched; begin() + at would then point before the console.
  return at < 0 ? std::vector<std::string>{}
                : std::vector<std::string>(run.console.begin() + at, run.console.end());
}

TEST(Normalization, WholeTextWithTheHighPassPair) {
  WorkDir dir;
  // s^2 / (s^2 + s + 0.5) in Hz, its pair's corner 0.707 Hz below fnorm:
  // |H(1i)| = 1 / sqrt(1.25), and the high-pass factor at 1 Hz is sqrt(1.25).
  FirstStage s = velocity_sensor();
  s.poles = {{-0.5, 0.5}, {-0.5, -0.5}};
  dir.write("RESPfiles/v", resp_text(s));
  // "x" is refused, "A" accepted; the script ends at the graph's question.
  const RunResult run = run_zephran("file RESPfiles/v\ntype\ntype\ntype x\ntype A\ntype ok\n");
  // The figures before the question read 1000 as the gain at 1 Hz, which makes the asymptotic gain
  // 1000 * 1.11803 = 1118.03. Answer A turns this round: 1000 is now the asymptotic gain, and the
  // gain at 1 Hz becomes 1000 * 0.894427 = 894.427.
  const std::vector<std::string> expected = {
      " Using the normalization factor A0 =  1 from line B053F07 of the RESP file,",
      " the normalized response at 1 Hz is  0.894427",
      "",
      " If this is not very close to 1 then A0 in the RESP file is wrong.",
      " The exact value can be calculated from the poles and zeros and is  A0 =  1.11803",
      "",
      " The exact value will be used in the following, and should be entered into the",
      " RESP file to avoid ambiguity; evaluation programs may use one value or the other.",
      "",
      " If the sensitivity in line B058F04, 1000 is in fact the sensitivity",
      " measured at the 'frequency of sensitivity', 1 Hz, then: ",
      " the gain at the normalization frequency, 1 Hz, is 1000",
      " the asymptotic high-frequency gain of the high-pass section is 1118.03",
      "",
      " If the sensitivity in line B058F04 WAS NOT measured at the frequency of sensi-",
      " tivity, then the entry should be changed if the difference is substantial.",
      " What kind of sensitivity is really given the existing RESP file?",
      " the gain at the frequency of Sensitivity  1 Hz  -     answer s",
      " the gain at the Normalization frequency  1 Hz -       answer n",
      " the Asymptotic high-frequency gain of the high-pass section",
      " (the nominal generator constant is usually of this kind) -    answer a ? x",
      " ? A",
      "",
      " The 'sensitivity' in line B058F04 of the RESP file must be set to 894.427",
      "",
      " This value will be used for the graph and for the file response.lst",
      "",
      " With the new values,",
      " the gain at the frequency of sensitivity, 1 Hz, is 894.427",
      " the gain at the normalization frequency, 1 Hz, is 894.427",
      " the asymptotic high-frequency gain of the high-pass section is 1000",
      "",
      " ==========================================================================",
      "                                SUMMARY",
      " The normalization factor should be  1.11803 and the sensitivity 894.427",
      " ==========================================================================",
      "",
      " If a list of frequencies (one per line) is supplied as file frequencies.lst,",
      " then the response at these frequencies will be stored in file response.lst",
      "",
      " ok?   ok",
      "=== clear_window ===",
      " Type n for next or <cr> for end ",
  };
  // The comparison runs to the end of the console, so an extra, missing or moved line after the
  // first one fails too.
  EXPECT_EQ(from_line(run, expected.front()), expected);
  // The graph has to use the corrected 894.427, not the 1000 from the file.
  EXPECT_TRUE(run.called("draw_text 120 720 \"gain at 1 Hz is  894.427\""));
}

TEST(Normalization, APairAboveFnormIsNotOfferedAsTheHighPassSection) {
  // velocity_sensor's pair has its corner at sqrt(2) Hz, above fnorm (1 Hz);
  // then real poles below a pair's corner (the long-period corner of a
  // KS-54000) instead.
  for (const bool real_poles_below : {false, true}) {
    SCOPED_TRACE(real_poles_below);
    WorkDir dir;
    FirstStage s = velocity_sensor();
    if (real_poles_below) {
      // At 5 Hz the pair's corner of 1.414 Hz lies below fnorm, so the first reason no longer
      // applies and only the real pole can cause the refusal.
      s.fnorm = s.fsens = 5;
      // Its corner is at 0.01 Hz, far below the pair's 1.414 Hz.
      s.poles.push_back({-0.01, 0});
    }
    dir.write("RESPfiles/v", resp_text(s));
    // The answer a must be refused and the question put again; s then lets the run go on.
    const RunResult run = run_zephran("file RESPfiles/v\ntype\ntype\ntype a\ntype s\ntype ok\n");
    const std::string reason = real_poles_below ? "real poles:" : "the normalization frequency:";
    const int note = run.find(" Note: pole pair #1 lies above " + reason);
    // Fatal, because the next check indexes the console with note + 1.
    ASSERT_GE(note, 0);
    EXPECT_EQ(run.console[note + 1],
              " it is not the high-pass section, and answer a is not offered.");
    // Before the question, which then ends at answer n and refuses a.
    const int question =
        run.find(" What kind of sensitivity is really given the existing RESP file?");
    // This also fails when the question is missing, since note is at least 0 and question would be
    // negative.
    EXPECT_LT(note, question);
    const std::vector<std::string> block = from_line(
        run, real_poles_below ? " the gain at the Normalization frequency  5 Hz -       answer n"
                              : " the gain at the Normalization frequency  1 Hz -       answer n");
    ASSERT_GE(block.size(), 3u);
    // The prompt comes directly after the line for answer n, which shows that no line offering
    // answer a was printed between them.
    EXPECT_EQ(block[1], " ? a");
    EXPECT_EQ(block[2], " ? s");
    // The whole console is searched because the gain at high frequencies is otherwise reported
    // twice, before the question and again with the new values.
    for (const std::string& line : run.console)
      EXPECT_EQ(line.find("asymptotic"), std::string::npos) << line;
    // The interpretation still names the pair as the velocity rule found it.
    EXPECT_GE(run.find(" to represent the high-pass section of a flat response to velocity."), 0);
  }
}

TEST(Normalization, WithoutTheHighPassPairTheAnswerAIsRefused) {
  WorkDir dir;
  FirstStage s = velocity_sensor();
  s.poles = {{-1, 0}, {-2, 0}, {-3, 0}}; // no pole pair
  // The two frequencies must differ, or answers s and n would give the same gains. |H| is 0.1 at 1
  // Hz and 4 / sqrt(520), about 0.1754, at 2 Hz, so reading 1000 as the gain at fsens would give
  // about 570 at fnorm instead of 1000.
  s.fsens = 2;
  dir.write("RESPfiles/p", resp_text(s));
  const RunResult run = run_zephran("file RESPfiles/p\ntype\ntype\ntype a\ntype N\ntype\n");
  const std::vector<std::string> block =
      from_line(run, " the gain at the Normalization frequency  1 Hz -       answer n");
  ASSERT_GE(block.size(), 4u);
  EXPECT_EQ(block[1], " ? a");
  EXPECT_EQ(block[2], " ? N");
  for (const std::string& line : run.console)
    EXPECT_EQ(line.find("high-pass section"), std::string::npos) << line;
  // "n": the file's 1000 is the gain at fnorm; at fsens = 2 Hz the gain differs.
  EXPECT_GE(run.find(" the gain at the normalization frequency, 1 Hz, is 1000"), 0);
}

TEST(Normalization, EqualFrequenciesAndAnExactA0) {
  Record r;
  r.freq_factor = 1;
  r.fnorm = r.fsens = 2;
  // One entry stands for both conjugate poles.
  r.groups.pole_pairs = {{-1, 1}};
  r.sens = 300;
  compute_normalization(r);
  EXPECT_NEAR(r.g_sens, 1, 1e-15);
  // With fsens equal to fnorm the sensitivity needs no conversion, so both kinds must lead to the
  // same value.
  EXPECT_DOUBLE_EQ(sensitivity_at_fnorm(r, SensitivityKind::at_fsens),
                   sensitivity_at_fnorm(r, SensitivityKind::at_fnorm));
  // |(2i + 1 - i)(2i + 1 + i)| = |1 + i| |1 + 3i| = sqrt(20)
  EXPECT_NEAR(r.a0_exact, std::sqrt(20.0), 1e-14);

  WorkDir dir;
  FirstStage s = velocity_sensor();
  // |H(1i)| is 1 / sqrt(5), so this A0 brings the normalized response to 1 in the six digits
  // printed.
  s.a0 = std::sqrt(5.0);
  dir.write("RESPfiles/exact", resp_text(s));
  const RunResult run = run_zephran("file RESPfiles/exact\ntype\ntype\ntype\n");
  EXPECT_GE(run.find(" the normalized response at 1 Hz is  1"), 0);
}

TEST(Normalization, ZeroFrequenciesAreEvaluatedJustAboveZero) {
  Record r;
  r.freq_factor = two_pi;
  r.groups.single_poles = {-1};
  compute_normalization(r); // fnorm = fsens = 0
  // The small value replaces the angular frequency itself and is not multiplied by freq_factor. It
  // keeps A0 finite for a response with a zero at the origin, whose ratio at exactly 0 would be 0.
  EXPECT_EQ(r.w_norm, 1e-24);
  EXPECT_DOUBLE_EQ(r.a0_exact, 1);
  EXPECT_DOUBLE_EQ(r.g_sens, 1);
}

TEST(Normalization, DisplacementAdvice) {
  for (const std::string& type : std::vector<std::string>{"A", "B"}) {
    SCOPED_TRACE(type);
    WorkDir dir;
    FirstStage s = velocity_sensor();
    s.type = type;
    // A third zero at the origin over one pole pair makes the response flat to displacement, which
    // is what brings up the advice.
    s.zeros.push_back({0, 0});
    // At 1 Hz type B would have w_norm = 1, and the advised A0 and sensitivity would equal the old
    // ones; 2 makes the conversion visible.
    s.fnorm = s.fsens = 2;
    dir.write("RESPfiles/d", resp_text(s));
    const RunResult run = run_zephran("file RESPfiles/d\ntype\ntype\ntype n\ntype\n");
    // A0 times w_norm, the sensitivity over w_norm (2 pi fnorm for A, fnorm for B).
    const double w_norm = type == "A" ? 4 * pi : 2;
    const std::complex<double> jw(0, w_norm);
    // Worked out apart from the program's own evaluation. For type B, w_norm is 2 and |H| is 8 /
    // sqrt(20), so a0_exact is 0.559017. The advice must then be A0 = 1.11803 and sensitivity 500:
    // cancelling one zero divides the response by w_norm, and the larger A0 makes up for it.
    const double a0_exact =
        1 / std::abs(jw * jw * jw /
                     ((jw + std::complex<double>(1, -1)) * (jw + std::complex<double>(1, 1))));
    const std::vector<std::string> expected = {
        " In order to convert the response to ground displacement into the response to",
        " ground velocity, the RESP file should be modified as follows:",
        " the input units are m/s (line 'Response in units lookup')",
        " one zero at zero frequency must be cancelled",
        " the normalization factor A0 must be changed to " + format_value(a0_exact * w_norm),
        " the sensitivity must be changed to " + format_value(1000 / w_norm),
        " ==========================================================================",
        "",
        " If a list of frequencies (one per line) is supplied as file frequencies.lst,",
    };
    std::vector<std::string> block = from_line(run, expected.front());
    // Only the leading lines are compared. The min keeps resize from padding a short block with
    // empty strings.
    block.resize(std::min(block.size(), expected.size()));
    EXPECT_EQ(block, expected);
  }
}

} // namespace
} // namespace zephran::testing
