// Coefficients and recursion of the eleven recursive filters, against the
// worked examples and against SciPy's bilinear design (recursive_reference.txt).
#include <cmath>
#include <complex>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "tealwave/dsp/recursive.h"
#include "tealwave/filters/recursive_dialogue.h"

namespace {

using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;
using tealwave::State;

constexpr double pi = 3.141592653589793;

using tealwave::FilterCode;
using tealwave::ZeroGain;

// The le and he types of one order share a code, so the code alone does not fix the design;
// zero_gain_of supplies the rest. A name outside the table makes at() throw, which ends the test
// with a failure.
int code_of(const std::string& name) {
  static const std::map<std::string, int> codes = {
      {"dif", 0},  {"int", 1},  {"lp1", 11}, {"hp1", 12}, {"le1", 13}, {"he1", 13},
      {"lp2", 21}, {"hp2", 22}, {"le2", 23}, {"he2", 23}, {"bp2", 24}};
  return codes.at(name);
}

/// The gain factor a name asks for: "le1" the period ratio, "le2" its square.
ZeroGain zero_gain_of(const std::string& name) {
  // Every other name, he1 and he2 included, takes the design without an extra factor.
  return name == "le1"   ? ZeroGain::period_ratio
         : name == "le2" ? ZeroGain::period_ratio_sq
                         : ZeroGain::as_designed;
}

/// What the dialogue leaves for a type typed with these periods (samples)
/// and dampings.
void set_filter(State& s, const std::string& name, double old_period, double old_damping,
                double period, double damping) {
  // Sets the name, the code, the gain factor and all four numbers on each call, so tests can reuse
  // one State for many cases without values carrying over. Periods go in as samples and are
  // prewarped here; dampings are stored unchanged.
  s.filter_type_name = name;
  s.recursive.code = static_cast<FilterCode>(code_of(name));
  s.recursive.zero_gain = zero_gain_of(name);
  s.recursive.old_corner_period = tealwave::prewarp_period(old_period);
  s.recursive.old_damping = old_damping;
  s.recursive.corner_period = tealwave::prewarp_period(period);
  s.recursive.damping = damping;
}

/// The coefficients of the design, as the controller computes them.
void compute(State& s) { s.coefficients = tealwave::compute_recursive_coefficients(s.recursive); }

/// Gain of the section (f0 + f1/z + f2/z^2) / (1 - g1/z - g2/z^2) at a
/// frequency in cycles per sample.
double gain(const State& s, double frequency) {
  const auto& c = s.coefficients;
  // z1 stands for 1/z on the unit circle: 1 at frequency 0 and -1 at 0.5. For dif at 0.5 the
  // numerator is therefore 1 - (-1) = 2.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * frequency);
  const std::complex<double> num = c.f0 + c.f1 * z1 + c.f2 * z1 * z1;
  // g1 and g2 are subtracted here because the recursion adds them times earlier outputs. For int,
  // with g1 = 1, this is 0 at zero frequency, so gain() cannot be used there.
  const std::complex<double> den = 1.0 - c.g1 * z1 - c.g2 * z1 * z1;
  return std::abs(num / den);
}

void expect_digits(double actual, double expected, int digits, const std::string& what) {
  // Half a unit of the last digit, relative to the expected value: 12 digits of 1.0 allow 5e-12.
  // For an expected 0 the floor of 1e-300 keeps the tolerance above zero but so tiny that in
  // effect only 0 passes.
  const double tolerance = 0.5 * std::pow(10.0, 1 - digits) * std::max(std::abs(expected), 1e-300);
  EXPECT_NEAR(actual, expected, tolerance) << what;
}

// GoogleTest builds a new one for each test, so state and signals do not pass from one test to the
// next. The script is empty because these tests call the calculations directly and type nothing.
struct Fixture : ::testing::Test {
  ScriptedPlatform p{Script{}, {}};
  // Built from p, so it must stay declared after it.
  State s{p};
  tealwave::Signal in{};  ///< what the recursion reads
  tealwave::Signal out{}; ///< what it writes

  /// One run of the recursion from in into out.
  void recursion() { tealwave::apply_recursion(s.coefficients, in, out); }
};

using RecursiveCoefficients = Fixture;

TEST_F(RecursiveCoefficients, WorkedExamples) {
  struct Case {
    const char* name;
    double old_period, old_damping, period, damping;
    double f0, f1, f2, g1, g2;
  };
  // le1 and he1 have the same g1, and le2 and he2 the same g1 and g2; only the f values are
  // scaled. For le2 the factor is the squared ratio of the prewarped periods, about 0.1351, and
  // 1.2608 * 0.1351 = 0.1704.
  const Case cases[] = {
      {"dif", 0, 0, 0, 0, 1, -1, 0, 0, 0},
      {"int", 0, 0, 0, 0, 0.5, 0.5, 0, 1, 0},
      {"lp1", 0, 0, 12, 0, 0.211324865405187, 0.211324865405187, 0, 0.577350269189626, 0},
      {"hp1", 0, 0, 12, 0, 0.788675134594813, -0.788675134594813, 0, 0.577350269189626, 0},
      {"lp2", 0, 0, 16, 0.7071, 0.0299546433869442, 0.0599092867738884, 0.0299546433869442,
       1.4542465563799, -0.574065129927676},
      {"bp2", 0, 0, 16, 0.5, 0.160610271245825, 0, -0.160610271245825, 1.55098998039237,
       -0.67877945750835},
      {"he1", 12, 0, 24, 0, 1.12044041358483, -0.646886574394135, 0, 0.76732698797896, 0},
      {"le1", 12, 0, 24, 0, 0.550510257216822, -0.317837245195782, 0, 0.76732698797896, 0},
      {"he2", 12, 0.7, 32, 0.7, 1.26084011155022, -1.61765861735244, 0.607071164820478,
       1.72587896295573, -0.759690930767408},
      {"le2", 12, 0.7, 32, 0.7, 0.170353775399019, -0.218563995742429, 0.0820221881550835,
       1.72587896295573, -0.759690930767408},
      // A name outside the catalogue: code 13 with both periods at 12.
      {"he1", 12, 0, 12, 0, 1, -0.577350269189626, 0, 0.577350269189626, 0},
  };
  for (const Case& c : cases) {
    // Periods of 0 stand for "not asked": the dialogue leaves 12 there.
    set_filter(s, c.name, c.old_period > 0 ? c.old_period : 12.0, c.old_damping,
               c.period > 0 ? c.period : 12.0, c.damping);
    compute(s);
    const std::string what = c.name;
    expect_digits(s.coefficients.f0, c.f0, 12, what + " f0");
    expect_digits(s.coefficients.f1, c.f1, 12, what + " f1");
    expect_digits(s.coefficients.f2, c.f2, 12, what + " f2");
    expect_digits(s.coefficients.g1, c.g1, 12, what + " g1");
    expect_digits(s.coefficients.g2, c.g2, 12, what + " g2");
  }
}

TEST_F(RecursiveCoefficients, ImpulseResponsesOfTheWorkedExamples) {
  struct Case {
    const char* name;
    double period;
    std::vector<double> response;
  };
  // Traced for lp1: the first output is f0 = 0.2113, the second f1 + g1 * 0.2113 = 0.2113 + 0.1220
  // = 0.3333, and from there each output is the one before times g1 = 0.5774. Only the listed
  // samples are compared.
  const Case cases[] = {
      {"dif", 12, {1, -1, 0, 0, 0}},
      {"int", 12, {0.5, 1, 1, 1, 1}},
      {"lp1", 12, {0.211324865405, 0.333333333333, 0.19245008973, 0.111111111111}},
      {"hp1", 12, {0.788675134595, -0.333333333333, -0.19245008973}},
  };
  for (const Case& c : cases) {
    set_filter(s, c.name, 12, 0, c.period, 0);
    compute(s);
    tealwave::clear_array(in);
    in[0] = 1.0;
    recursion();
    for (std::size_t n = 0; n < c.response.size(); ++n)
      EXPECT_NEAR(out[n], c.response[n], 1e-11) << c.name << " at " << n;
  }
}

struct ReferenceCase {
  std::string name;
  double old_period, old_damping, period, damping;
  // b holds the numerator and a the denominator terms after the leading 1, in the convention of
  // SciPy, where they stand on the other side of the recursion from g1 and g2.
  double b[3], a[2];
  std::vector<double> response;
};

std::vector<ReferenceCase> read_recursive_reference() {
  std::ifstream in(std::string(TZ_TEST_DATA) + "/tealwave/filters/recursive_reference.txt");
  std::vector<ReferenceCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ReferenceCase c;
    fields >> c.name >> c.old_period >> c.old_damping >> c.period >> c.damping;
    fields >> c.b[0] >> c.b[1] >> c.b[2] >> c.a[0] >> c.a[1];
    // Sized before the loop, which fills existing elements by reference and would read nothing
    // from an empty vector.
    c.response.resize(256);
    for (double& v : c.response)
      fields >> v;
    // A failed read leaves the stream failed, so a line that is short or malformed anywhere is
    // dropped whole. The count checked by the test then shows the loss.
    if (fields)
      cases.push_back(c);
  }
  return cases;
}

TEST_F(RecursiveCoefficients, AgreeWithBilinearDesignForEveryType) {
  const std::vector<ReferenceCase> cases = read_recursive_reference();
  // Also catches a reference file that could not be opened; without it the loop would run over no
  // cases and compare nothing.
  ASSERT_EQ(cases.size(), 19u);
  std::map<std::string, int> types_seen;
  for (const ReferenceCase& c : cases) {
    const std::string what = c.name + " T=" + std::to_string(c.period);
    set_filter(s, c.name, c.old_period > 0 ? c.old_period : 12.0, c.old_damping,
               c.period > 0 ? c.period : 12.0, c.damping);
    compute(s);
    // The tolerance is relative for coefficients above 1 in size and a plain 1e-12 below that, so
    // small or zero ones are not held to an impossible precision.
    EXPECT_NEAR(s.coefficients.f0, c.b[0], 1e-12 * std::max(1.0, std::abs(c.b[0]))) << what;
    EXPECT_NEAR(s.coefficients.f1, c.b[1], 1e-12 * std::max(1.0, std::abs(c.b[1]))) << what;
    EXPECT_NEAR(s.coefficients.f2, c.b[2], 1e-12 * std::max(1.0, std::abs(c.b[2]))) << what;
    // The sign changes because a is the denominator as written, 1 + a1/z + a2/z^2, while g1 and g2
    // are the amounts fed back.
    EXPECT_NEAR(s.coefficients.g1, -c.a[0], 1e-12) << what;
    EXPECT_NEAR(s.coefficients.g2, -c.a[1], 1e-12) << what;

    // A unit impulse makes the output the filter's response itself, which tests the recursion and
    // not just its coefficients.
    tealwave::clear_array(in);
    in[0] = 1.0;
    recursion();
    double worst = 0;
    for (int n = 0; n < 256; ++n)
      worst = std::max(worst, std::abs(out[n] - c.response[n]));
    EXPECT_LT(worst, 1e-10) << what;
    ++types_seen[c.name];
  }
  // Together with the 19 cases this shows that each of the eleven names occurs at least once.
  EXPECT_EQ(types_seen.size(), 11u);
}

TEST_F(RecursiveCoefficients, GainsAtTheCornerAndTheEnds) {
  struct Case {
    const char* name;
    double old_period, old_damping, period, damping;
    double frequency; ///< cycles per sample
    double gain;
  };
  const double corner = 1.0 / std::sqrt(2.0);
  // At frequency 0 the gain is (f0 + f1 + f2) / (1 - g1 - g2), for lp1 at 12 samples 0.42265 /
  // 0.42265 = 1. At 0.5 the terms in f1 and g1 change sign, for he1 1.76733 / 1.76733 = 1.
  const Case cases[] = {
      // Low-passes: 1 at zero frequency.
      {"lp1", 12, 0, 12, 0, 0, 1},
      {"lp2", 12, 0, 16, 0.7071, 0, 1},
      {"lp2", 12, 0, 40, 0.2, 0, 1},
      {"le1", 12, 0, 24, 0, 0, 1},
      {"le1", 30, 0, 6, 0, 0, 1},
      {"le2", 12, 0.7, 32, 0.7, 0, 1},
      {"le2", 20, 0.3, 10, 0.9, 0, 1},
      {"lp1", 12, 0, 12, 0, 0.5, 0},
      // High-passes: 1 at the highest frequency.
      {"hp1", 12, 0, 12, 0, 0.5, 1},
      {"hp2", 12, 0, 16, 0.7071, 0.5, 1},
      {"he1", 12, 0, 24, 0, 0.5, 1},
      {"he2", 12, 0.7, 32, 0.7, 0.5, 1},
      {"hp1", 12, 0, 12, 0, 0, 0},
      // 1/sqrt(2) at the typed period.
      {"lp1", 12, 0, 12, 0, 1.0 / 12, corner},
      {"lp1", 12, 0, 2.5, 0, 1.0 / 2.5, corner},
      {"lp1", 12, 0, 200, 0, 1.0 / 200, corner},
      {"hp1", 12, 0, 12, 0, 1.0 / 12, corner},
      {"hp1", 12, 0, 3, 0, 1.0 / 3, corner},
      // Band-pass: 1/(2h) at the typed period.
      {"bp2", 12, 0, 16, 0.5, 1.0 / 16, 1},
      {"bp2", 12, 0, 25, 0.1, 1.0 / 25, 5},
      {"bp2", 12, 0, 8, 2, 1.0 / 8, 0.25},
      // The first difference: 0 and 2; the identity of a name outside the catalogue.
      {"dif", 12, 0, 12, 0, 0, 0},
      {"dif", 12, 0, 12, 0, 0.5, 2},
      {"he1", 12, 0, 12, 0, 0.1, 1},
  };
  for (const Case& c : cases) {
    set_filter(s, c.name, c.old_period, c.old_damping, c.period, c.damping);
    compute(s);
    EXPECT_NEAR(gain(s, c.frequency), c.gain, 1e-12)
        << c.name << " T=" << c.period << " at " << c.frequency;
  }
  // The band-pass peaks at its period.
  set_filter(s, "bp2", 12, 0, 25, 0.1);
  compute(s);
  // Half a sample to either side of the period the gain must already be lower, so a peak shifted
  // by that much would fail.
  EXPECT_GT(gain(s, 1.0 / 25), gain(s, 1.0 / 24.5));
  EXPECT_GT(gain(s, 1.0 / 25), gain(s, 1.0 / 25.5));
}

TEST_F(RecursiveCoefficients, LowPassCornerChangeIsTheHighPassTimesThePeriodRatio) {
  set_filter(s, "he1", 12, 0, 24, 0);
  compute(s);
  const double he1_f0 = s.coefficients.f0;
  s.filter_type_name = "le1";
  // This is the switch that counts: compute() passes on only s.recursive, so changing the name
  // alone would leave f0 as it was.
  s.recursive.zero_gain = ZeroGain::period_ratio;
  compute(s);
  EXPECT_NEAR(s.coefficients.f0 / he1_f0, s.recursive.old_corner_period / s.recursive.corner_period,
              1e-15);
  // The ratio is that of the prewarped periods, 11.7246 / 23.8628, and not 12 / 24 = 0.5.
  EXPECT_NEAR(s.coefficients.f0 / he1_f0, 0.4913338, 1e-7);
}

using Recursion = Fixture;

TEST_F(Recursion, RunsFromRestAndKeepsItsInput) {
  set_filter(s, "lp2", 12, 0, 16, 0.7071);
  compute(s);
  // The spike of 50 on the last sample is taken away again further down, to see which outputs
  // depend on it.
  for (int n = 0; n < 256; ++n)
    in[n] = std::sin(0.3 * n) + (n == 255 ? 50.0 : 0.0);
  const tealwave::Signal input = in;
  recursion();
  const tealwave::Signal first = out;
  // The recursion reads one array and writes another, and must leave the first unchanged.
  EXPECT_EQ(in, input);
  recursion();
  EXPECT_EQ(out, first); // a second run starts from rest again
  // Causal: the large last sample reaches nothing before it.
  in[255] = std::sin(0.3 * 255);
  recursion();
  // Exact equality is right here: up to sample 254 both runs do the same arithmetic on the same
  // numbers.
  for (int n = 0; n < 255; ++n)
    EXPECT_EQ(out[n], first[n]) << n;
  EXPECT_NE(out[255], first[255]);
}

TEST_F(Recursion, IntegratorIsTheRunningTrapezoidalSum) {
  set_filter(s, "int", 12, 0, 12, 0);
  compute(s);
  for (int n = 0; n < 256; ++n)
    in[n] = std::cos(0.1 * n) * (n % 7);
  recursion();
  double sum = 0;
  // The sample before the first counts as 0, matching a recursion that starts from rest.
  double previous = 0;
  for (int n = 0; n < 256; ++n) {
    // With f0 = f1 = 0.5 and g1 = 1 each output is the one before plus half the sum of the current
    // and previous inputs, which is this trapezoidal step.
    sum += 0.5 * (in[n] + previous);
    previous = in[n];
    EXPECT_NEAR(out[n], sum, 1e-12) << n;
  }
}

TEST(PrewarpPeriod, KnownValues) {
  // The values agree with pi / tan(pi / T): for T = 12 the tangent is 0.26795, giving 11.7246, and
  // for T = 4 it is 1, giving pi. Long periods hardly change, as 64 shows.
  EXPECT_NEAR(tealwave::prewarp_period(12), 11.7245834, 5e-8);
  EXPECT_NEAR(tealwave::prewarp_period(64), 63.9485876, 5e-8);
  EXPECT_NEAR(tealwave::prewarp_period(4), pi, 1e-15);
  // The function itself does not refuse short periods: below 2 samples the tangent can turn
  // negative, and at 2 the result is practically 0. The range check belongs to the dialogue, so
  // other callers must keep to periods above 2.
  EXPECT_NEAR(tealwave::prewarp_period(1.5), -1.8138, 5e-5);
  EXPECT_LT(std::abs(tealwave::prewarp_period(2)), 1e-15);
}

} // namespace
