/*
 * Judges one channel epoch and gathers the results in a ChannelReport. check_channel sets the
 * computed values to NaN, records the faults, then runs the type, sensor and chain checks in that
 * order; the chain check reads the checkable flag that the sensor check sets. For a Laplace sensor
 * stage, check_stage copies the stated values, tests whether they can be computed with, and
 * returns early when they cannot. A stage that passes reaches evaluate, which fills in the exact
 * A0, the gain at the normalization frequency and the high-pass figures.
 */
#include "tools/zephran_check/check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <tuple>

#include "metadata/resp_fields.h"
#include "metadata/units.h"
#include "tools/zephran_check/chain_check.h"
#include "tools/zephran_check/diagnosis.h"
#include "tools/zephran_check/finding_text.h"
#include "zephran/stage_values.h"

namespace zephran_check {
namespace {

using metadata::ChannelEpoch;
using metadata::Stage;
using metadata::StageKind;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A pole right of the imaginary axis means a response that grows with time, and one on it a
// response that does not die out, hence errors. A zero on the right leaves the response stable and
// is a note; zeros on the axis, the origin included, pass. The comparisons with 0 are exact,
// without a tolerance.
void check_roots(ChannelReport& r, const Stage& s) {
  for (std::size_t k = 0; k < s.poles.size(); ++k) {
    const metadata::Root& p = s.poles[k];
    if (p.re > 0) {
      add_finding(r, Level::error, "pole-right-half-plane",
                  "pole " + std::to_string(k) + " (" + number_text(p.re) + ", " +
                      number_text(p.im) + ") lies in the right half plane");
    } else if (p.re == 0) {
      add_finding(r, Level::error, "pole-on-imaginary-axis",
                  "pole " + std::to_string(k) + " (0, " + number_text(p.im) +
                      ") lies on the imaginary axis");
    }
  }
  for (std::size_t k = 0; k < s.zeros.size(); ++k) {
    if (s.zeros[k].re > 0) {
      add_finding(r, Level::note, "zero-right-half-plane",
                  "zero " + std::to_string(k) + " (" + number_text(s.zeros[k].re) + ", " +
                      number_text(s.zeros[k].im) + ") lies in the right half plane: mixed delay");
    }
  }
}

void check_sensitivity(ChannelReport& r, const ChannelEpoch& c, const Stage& sensor,
                       double tolerance) {
  const metadata::Sensitivity& sens = c.sensitivity;
  if (!sens.present)
    return;
  // Units are compared before the value is looked at, as they can be checked even when the value
  // is unreadable or 0.
  if (!sens.input.name.empty() && !sensor.input.name.empty() &&
      !metadata::same_unit(sens.input.name, sensor.input.name)) {
    add_finding(r, Level::error, "sensitivity-units",
                "the overall sensitivity's input units " + sens.input.name +
                    " differ from the sensor stage's " + sensor.input.name);
  }
  const Stage& last = c.stages.back();
  if (!sens.output.name.empty() && !last.output.name.empty() &&
      !metadata::same_unit(sens.output.name, last.output.name)) {
    add_finding(r, Level::error, "sensitivity-units",
                "the overall sensitivity's output units " + sens.output.name +
                    " differ from the last stage's " + last.output.name);
  }
  if (sens.unreadable)
    return; // its fault is a finding of its own
  if (sens.value == 0) {
    add_finding(r, Level::error, "zero-sensitivity", "the overall sensitivity is 0");
    return;
  }
  double product = 1;
  for (const Stage& s : c.stages) {
    // The product stands for the overall sensitivity only when the gains are stated at the
    // sensitivity's own frequency; one stage that differs or has no gain ends the comparison
    // without a finding.
    if (s.unreadable || !s.has_gain || !same_frequency(s.gain_frequency, sens.frequency))
      return;
    product *= s.gain;
  }
  if (product == 0) {
    add_finding(r, Level::error, "sensitivity-vs-gains",
                "the overall sensitivity " + number_text(sens.value) +
                    " differs from the product 0 of the stage gains at " +
                    number_text(sens.frequency) + " Hz: a stage gain is 0");
    return;
  }
  // Signs count here, unlike in the chain check: a sensitivity of -600 against gains 1500 * 0.4 =
  // 600 gives d = -2. A product of 0 has returned above.
  const double d = sens.value / product - 1;
  if (!(std::fabs(d) <= tolerance)) {
    add_finding(r, Level::error, "sensitivity-vs-gains",
                "the overall sensitivity " + number_text(sens.value) +
                    " differs from the product " + number_text(product) +
                    " of the stage gains at " + number_text(sens.frequency) + " Hz by " +
                    percent_text(d));
  }
}

/// A0, the stage gain and the high-pass pair: Zephran's own evaluation. An
/// A0 off at the normalization frequency is reported by what explains it,
/// when something does (diagnosis.h).
void evaluate(ChannelReport& r, const ChannelEpoch& c, const Stage& s,
              const zephran::StageEvaluation& e, double tolerance) {
  const zephran::Normalization& n = e.normalization;
  r.a0_exact = n.a0_exact;
  r.a0_deviation = r.a0_stated / r.a0_exact - 1;
  // At most one finding comes out of this: the diagnosis if there is one, else the plain a0-off. A
  // NaN deviation fails the <= and is reported as well.
  if (!(std::fabs(r.a0_deviation) <= tolerance)) {
    if (std::optional<Finding> f = diagnose_a0(c, s, e.classification.groups, r.a0_exact))
      r.findings.push_back(std::move(*f));
    else
      add_finding(r, Level::error, "a0-off",
                  "A0 " + number_text(r.a0_stated) + " differs from the exact " +
                      number_text(r.a0_exact) + " by " + percent_text(r.a0_deviation));
  }
  if (r.has_gain) {
    // g_sens is the normalized response at the gain frequency: a gain of 1500 where it is 0.75
    // means 2000 at the normalization frequency.
    r.gain_response = n.g_sens;
    r.gain_at_fnorm = r.gain / n.g_sens;
    r.gain_kind = std::fabs(n.g_sens - 1) <= tolerance ? "both frequencies" : "gain frequency";
  }
  // With a note, has_high_pass stays false and the period, damping and asymptotic gain stay NaN.
  if (std::optional<Finding> note = high_pass_note(s, e)) {
    r.findings.push_back(std::move(*note));
    return; // the pair is not the high-pass section
  }
  // m is the pair's natural frequency in the unit of the roots. For poles -0.037 +/- 0.037i in
  // rad/s it is 0.0523, giving a period of 2 pi / 0.0523 = 120 s and a damping of 0.037 / 0.0523 =
  // 0.707.
  const double m = std::sqrt(e.high_pass.w0sq);
  // m > 0 also turns away the NaN that the root of a negative number gives.
  if (e.high_pass.velocity && m > 0 && std::isfinite(m)) {
    r.has_high_pass = true;
    r.hp_period = metadata::frequency_factor(s.kind) / m;
    r.hp_damping = -e.classification.high_pass->re / m;
    if (r.has_gain)
      r.asymptotic_gain = r.gain_at_fnorm * n.hp_factor;
  }
}

/// A complex root without its conjugate: the error, with the exact A0 of the
/// roots as listed beside it.
void unpaired_root(ChannelReport& r, const Stage& s, const zephran::Classification& k, double ff,
                   double fnorm) {
  std::string text = std::string(k.zero_unpaired ? "zero " : "pole ") + std::to_string(k.index) +
                     " is complex without its conjugate next to it";
  // The stage evaluation does not accept such roots, so A0 is computed from the list as it stands;
  // without a finite result the deviation stays NaN and the text ends at the missing conjugate.
  r.a0_exact = exact_a0_as_listed(s, ff, fnorm);
  if (std::isfinite(r.a0_exact)) {
    r.a0_deviation = r.a0_stated / r.a0_exact - 1;
    text += "; the exact A0 of the roots as listed, 1 / |H| at " + number_text(fnorm) + " Hz, is " +
            number_text(r.a0_exact) + " (the stated " + number_text(r.a0_stated) + " differs by " +
            percent_text(r.a0_deviation) + ")";
  }
  add_finding(r, Level::error, "unpaired-root", std::move(text));
}

/// A stated count that the listed rows contradict: nothing can be computed.
bool counts_agree(ChannelReport& r, const Stage& s) {
  bool agree = true;
  for (const auto& [kind, stated, listed] : {std::tuple{"zeros", s.zeros.size(), s.listed_zeros},
                                             std::tuple{"poles", s.poles.size(), s.listed_poles}}) {
    // A negative listed count turns the comparison off, and has to be tested first: cast to size_t
    // it would become a huge number.
    if (listed < 0 || static_cast<std::size_t>(listed) == stated)
      continue;
    add_finding(r, Level::error, "count-mismatch",
                "stage " + std::to_string(s.number) + " states " + std::to_string(stated) + " " +
                    kind + " but lists " + std::to_string(listed));
    agree = false;
  }
  return agree;
}

/// Frequencies below 0 Hz, each named.
void check_frequencies(ChannelReport& r, const ChannelEpoch& c, const Stage& sensor) {
  auto negative = [&](double f, const std::string& field) {
    if (f < 0)
      add_finding(r, Level::error, "negative-frequency",
                  "the " + field + " " + number_text(f) + " Hz is negative");
  };
  negative(sensor.normalization_frequency, "normalization frequency");
  for (const Stage& s : c.stages)
    if (s.has_gain)
      negative(s.gain_frequency, "gain frequency of stage " + std::to_string(s.number));
  if (c.sensitivity.present)
    negative(c.sensitivity.frequency, "frequency of the overall sensitivity");
}

void check_stage(ChannelReport& r, const ChannelEpoch& c, const Stage& s, double tolerance) {
  // The stated values are copied before the checks, so the report shows them even when a fault
  // ends the work early.
  r.zeros = static_cast<int>(s.zeros.size());
  r.poles = static_cast<int>(s.poles.size());
  r.a0_stated = s.normalization_factor;
  r.fnorm = s.normalization_frequency;
  r.has_gain = s.has_gain;
  r.gain = s.gain;
  r.gain_frequency = s.gain_frequency;
  check_frequencies(r, c, s);
  if (s.unreadable || !counts_agree(r, s))
    return; // the faults are findings; nothing is computed from the stage
  check_roots(r, s);
  check_sensitivity(r, c, s, tolerance);
  if (r.zeros > metadata::max_resp_root_count || r.poles > metadata::max_resp_root_count) {
    add_finding(r, Level::error, "too-many-roots",
                "more than " + std::to_string(metadata::max_resp_root_count) + " zeros or poles");
    return;
  }
  const double ff = metadata::frequency_factor(s.kind);
  // Negative frequencies are findings of check_frequencies already; the magnitude lets the
  // evaluation go on, and |H| is the same at f and -f when complex roots come in conjugate pairs.
  const double fnorm = std::fabs(s.normalization_frequency);
  // Without a gain the normalization frequency stands in for the gain frequency; evaluate then
  // leaves the gain figures at NaN.
  const zephran::StageEvaluation e = zephran::evaluate_stage(
      {s.zeros, s.poles, ff, fnorm, std::fabs(s.has_gain ? s.gain_frequency : fnorm)});
  if (!e.classification.ok) {
    unpaired_root(r, s, e.classification, ff, fnorm);
    return;
  }
  // A zero at the origin makes H(0) = 0, so A0 = 1 / |H| has no finite value.
  if (fnorm == 0 && e.classification.groups.origin_zeros > 0) {
    add_finding(r, Level::error, "zero-hz-origin-zero",
                "normalization at 0 Hz with a zero at the origin: no A0 can normalize it");
    return;
  }
  evaluate(r, c, s, e, tolerance);
}

/// Stages whose transfer function type has no known meaning.
void check_types(ChannelReport& r, const ChannelEpoch& c) {
  for (const Stage& s : c.stages)
    if (s.kind == StageKind::unknown)
      add_finding(r, Level::error, "unknown-transfer-type",
                  "stage " + std::to_string(s.number) + " has the transfer function type \"" +
                      s.transfer_type + "\", which has no known meaning");
}

/// The sensor stage, when it is Laplace poles and zeros.
void check_sensor(ChannelReport& r, const ChannelEpoch& c, double tolerance) {
  const Stage* s = c.sensor_stage();
  if (s == nullptr) {
    r.stage_kind = "none";
    add_finding(r, Level::note, "not-laplace", "no response stages: not checked");
    return;
  }
  r.stage_kind = metadata::stage_kind_name(s->kind);
  if (s->kind != StageKind::laplace_rad && s->kind != StageKind::laplace_hz) {
    add_finding(r, Level::note, "not-laplace",
                "stage " + std::to_string(s->number) + " is " + r.stage_kind +
                    ", not Laplace poles and zeros: not checked");
    return;
  }
  // Set before the stage is examined, so it holds even when check_stage returns early;
  // check_stage_gains leaves this stage out in either case.
  r.checkable = true;
  check_stage(r, c, *s, tolerance);
}

} // namespace

bool ChannelReport::has_error() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.level == Level::error; });
}

bool ChannelReport::has_note() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.level == Level::note; });
}

ChannelReport check_channel(const ChannelEpoch& c, const std::string& file, double tolerance) {
  ChannelReport r;
  r.file = file;
  r.id = c.id();
  r.start_date = c.start_date;
  r.end_date = c.end_date;
  r.sensor = c.sensor;
  // The struct's defaults are 0, which would read as computed results; NaN marks what no later
  // step fills in.
  r.a0_exact = r.a0_deviation = r.gain_response = r.gain_at_fnorm = nan;
  r.hp_period = r.hp_damping = r.asymptotic_gain = nan;
  r.chain_amplitude = r.chain_rate = nan;
  // The faults are reported here because later checks pass over unreadable stages and
  // sensitivities in silence.
  for (const std::string& fault : c.faults)
    add_finding(r, Level::error, "unreadable-value", fault);
  check_types(r, c);
  check_sensor(r, c, tolerance);
  check_chain(r, c, tolerance);
  return r;
}

} // namespace zephran_check
