// Findings of the check on small channels made for each rule.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/zephran_check/chain_check.h"
#include "tools/zephran_check/check.h"

namespace {

using metadata::ChannelEpoch;
using metadata::Root;
using metadata::Stage;
using metadata::StageKind;
using zephran_check::ChannelReport;
using zephran_check::check_channel;
using zephran_check::Level;

/// A velocity sensor: two zeros at 0, a pole pair at 1/120 Hz with 0.707
/// damping and one real pole at -100 rad/s, A0 exact, gain 1500 at 1 Hz.
ChannelEpoch velocity_channel() {
  ChannelEpoch c;
  c.network = "XX";
  c.station = "TEST";
  c.channel = "BHZ";
  Stage s;
  s.number = 1;
  s.kind = StageKind::laplace_rad;
  s.input.name = "M/S";
  s.output.name = "V";
  const double w0 = 2 * M_PI / 120, h = 0.707;
  s.zeros = {{0, 0}, {0, 0}};
  s.poles = {
      {-h * w0, w0 * std::sqrt(1 - h * h)}, {-h * w0, -w0 * std::sqrt(1 - h * h)}, {-100, 0}};
  s.normalization_frequency = 1;
  s.has_normalization = true;
  // |H(2 pi i)|: |s|^2 / (|s - p1| |s - p2| |s - p3|).
  const double w = 2 * M_PI;
  double den = 1;
  for (const Root& p : s.poles)
    den *= std::hypot(p.re, w - p.im);
  s.normalization_factor = den / (w * w);
  s.has_gain = true;
  s.gain = 1500;
  s.gain_frequency = 1;
  c.stages.push_back(s);
  Stage digitizer;
  digitizer.number = 2;
  digitizer.kind = StageKind::coefficients;
  digitizer.transfer_type = "DIGITAL";
  digitizer.has_decimation = true;
  digitizer.decimation_input_rate = 20;
  digitizer.decimation_factor = 1;
  digitizer.input.name = "V";
  digitizer.output.name = "COUNTS";
  digitizer.has_gain = true;
  digitizer.gain = 400000;
  digitizer.gain_frequency = 1;
  c.stages.push_back(digitizer);
  c.sensitivity.present = true;
  c.sensitivity.value = 1500 * 400000.0;
  c.sensitivity.frequency = 1;
  c.sensitivity.input.name = "m/s";
  c.sensitivity.output.name = "COUNTS";
  return c;
}

/// The codes of the sensor stage's findings (those of the whole chain are
/// the chain tests').
std::vector<std::string> codes(const ChannelReport& r) {
  std::vector<std::string> out;
  for (const auto& f : r.findings)
    if (!zephran_check::is_chain_code(f.code))
      out.push_back(f.code);
  return out;
}

TEST(CheckRules, AGoodChannelHasNoFindingAndItsHighPassPair) {
  const ChannelReport r = check_channel(velocity_channel(), "f", 1e-3);
  EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;
  EXPECT_TRUE(r.checkable);
  EXPECT_NEAR(r.a0_deviation, 0, 1e-12);
  ASSERT_TRUE(r.has_high_pass);
  EXPECT_NEAR(r.hp_period, 120, 1e-9);
  EXPECT_NEAR(r.hp_damping, 0.707, 1e-12);
  EXPECT_EQ(r.gain_kind, "both frequencies");
  EXPECT_EQ(r.zeros, 2);
  EXPECT_EQ(r.poles, 3);
}

TEST(CheckRules, EachRuleGivesItsFinding) {
  struct Case {
    const char* name;
    void (*change)(ChannelEpoch&);
    std::vector<std::string> codes;
    Level level;
  };
  const std::vector<Case> cases = {
      // Mirrored to the right, a real pole keeps the magnitude: A0 stays right.
      {"pole right",
       [](ChannelEpoch& c) { c.stages[0].poles[2].re = 100; },
       {"pole-right-half-plane"},
       Level::error},
      {"pole on axis",
       [](ChannelEpoch& c) { c.stages[0].poles[2].re = 0; },
       // A single pole at 0 Hz lies below the pair: it is no high-pass section.
       {"pole-on-imaginary-axis", "a0-off", "not-high-pass"},
       Level::error},
      {"zero right",
       [](ChannelEpoch& c) {
         c.stages[0].zeros.push_back({5, 0});
       },
       {"zero-right-half-plane", "a0-off"},
       Level::note},
      {"unpaired",
       [](ChannelEpoch& c) { c.stages[0].poles[1].im = 3; },
       {"unpaired-root"},
       Level::error},
      {"conjugate not next to it",
       [](ChannelEpoch& c) { std::swap(c.stages[0].poles[1], c.stages[0].poles[2]); },
       {"unpaired-root"},
       Level::error},
      {"0 Hz and origin zero",
       [](ChannelEpoch& c) { c.stages[0].normalization_frequency = 0; },
       {"zero-hz-origin-zero"},
       Level::error},
      {"A0 off 0.2 %",
       [](ChannelEpoch& c) { c.stages[0].normalization_factor *= 1.002; },
       {"a0-off"},
       Level::error},
      {"sensitivity off",
       [](ChannelEpoch& c) { c.sensitivity.value *= 1.01; },
       {"sensitivity-vs-gains"},
       Level::error},
      {"input units",
       [](ChannelEpoch& c) { c.sensitivity.input.name = "M/S**2"; },
       {"sensitivity-units"},
       Level::error},
      {"output units",
       [](ChannelEpoch& c) { c.sensitivity.output.name = "M/S"; },
       {"sensitivity-units"},
       Level::error},
      {"unreadable",
       [](ChannelEpoch& c) { c.faults.push_back("line 9: <Value> \"x\" is not a number"); },
       {"unreadable-value"},
       Level::error},
      {"polynomial",
       [](ChannelEpoch& c) { c.stages[0].kind = StageKind::polynomial; },
       {"not-laplace"},
       Level::note},
      {"no stages", [](ChannelEpoch& c) { c.stages.clear(); }, {"not-laplace"}, Level::note},
  };
  for (const Case& k : cases) {
    ChannelEpoch c = velocity_channel();
    k.change(c);
    const ChannelReport r = check_channel(c, "f", 1e-3);
    EXPECT_EQ(codes(r), k.codes) << k.name;
    ASSERT_FALSE(r.findings.empty()) << k.name;
    EXPECT_EQ(r.findings.front().level, k.level) << k.name;
  }
}

TEST(CheckRules, ToleranceAndFrequenciesDecideWhatIsChecked) {
  ChannelEpoch c = velocity_channel();
  c.stages[0].normalization_factor *= 1.002;
  EXPECT_TRUE(check_channel(c, "f", 1e-3).has_error());
  EXPECT_FALSE(check_channel(c, "f", 3e-3).has_error());
  // Gains at other frequencies than the sensitivity's: no product check.
  c = velocity_channel();
  c.sensitivity.value *= 2;
  c.stages[1].gain_frequency = 0;
  EXPECT_EQ(codes(check_channel(c, "f", 1e-3)), std::vector<std::string>{});
  // A gain away from the passband is carried to the normalization frequency.
  c = velocity_channel();
  c.stages[0].gain_frequency = 1.0 / 120;
  const ChannelReport r = check_channel(c, "f", 1e-3);
  EXPECT_EQ(r.gain_kind, "gain frequency");
  EXPECT_NEAR(r.gain_response, 0.7071, 0.005); // a 0.707-damped pair at its corner
  EXPECT_NEAR(r.gain_at_fnorm, 1500 / r.gain_response, 1e-9);
}

TEST(CheckRules, HertzPolesUseTheFrequencyItself) {
  ChannelEpoch c;
  Stage s;
  s.number = 1;
  s.kind = StageKind::laplace_hz;
  s.poles = {{-1, 0}};
  s.normalization_frequency = 1;
  s.normalization_factor = std::sqrt(2.0); // |i - (-1)| = sqrt 2 for s = i f
  c.stages.push_back(s);
  const ChannelReport r = check_channel(c, "f", 1e-3);
  EXPECT_NEAR(r.a0_exact, std::sqrt(2.0), 1e-15);
  EXPECT_TRUE(r.findings.empty());
}

// The same sensor with its poles and zeros in Hz: the high-pass pair has the
// same period and damping, the period being 1 / f0 and not 2 pi / f0.
TEST(CheckRules, TheHighPassPairOfAStageInHertz) {
  ChannelEpoch c = velocity_channel();
  Stage& s = c.stages.front();
  s.kind = StageKind::laplace_hz;
  double den = 1;
  for (Root& p : s.poles) {
    p.re /= 2 * M_PI;
    p.im /= 2 * M_PI;
    den *= std::hypot(p.re, 1 - p.im); // at s = i f, f = 1 Hz
  }
  s.normalization_factor = den; // |s|^2 = 1 at 1 Hz
  const ChannelReport r = check_channel(c, "f", 1e-3);
  EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;
  EXPECT_NEAR(r.a0_deviation, 0, 1e-12);
  ASSERT_TRUE(r.has_high_pass);
  EXPECT_NEAR(r.hp_period, 120, 1e-9);
  EXPECT_NEAR(r.hp_damping, 0.707, 1e-12);
}

} // namespace
