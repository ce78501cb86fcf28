/*
 * Compares what a channel epoch states about its chain (rates, units, gains, overall sensitivity)
 * with what its stages compute to, and records the differences as findings in the caller's report.
 * check_chain drives it: rate, units and stage gains are checked even without a usable
 * sensitivity, while a missing, unreadable or zero one ends the run before the Nyquist and
 * amplitude checks. The evaluation itself comes from chain.h. The report is also input: its
 * checkable flag, set by the sensor check, must be in place before check_chain runs.
 */
#include "tools/zephran_check/chain_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>

#include "metadata/units.h"
#include "tools/zephran_check/chain.h"
#include "tools/zephran_check/finding_text.h"

namespace zephran_check {
namespace {

using metadata::ChannelEpoch;
using metadata::Stage;
using metadata::StageKind;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/// Largest change of |chain| (relative) from f to 0.95 f or f / 0.95 at which
/// the response still counts as flat at f.
constexpr double flat_change = 0.01;
// Multiplying and dividing by it gives the two neighbours: at f = 1 Hz the chain is also evaluated
// at 0.95 Hz and about 1.053 Hz.
constexpr double flat_step = 0.95;

std::string stage_name(const Stage& s) { return "stage " + std::to_string(s.number); }

/// The sample rate into each stage in turn, as the chain sets it.
class RateWalk {
public:
  // The stage's own stated input rate wins over the carried one, even when the two disagree; the
  // carried rate serves stages without decimation.
  double into(const Stage& s) const { return s.has_decimation ? s.decimation_input_rate : rate_; }
  void past(const Stage& s) {
    // A factor of 0 or less leaves the carried rate as it was, which avoids a division by zero.
    // 100 samples/s in with factor 5 carries 20 on.
    if (s.has_decimation && s.decimation_factor > 0)
      rate_ = s.decimation_input_rate / s.decimation_factor;
  }

private:
  double rate_ = 0;
};

/// A FIR stage or digital coefficients (type "D...") without denominators:
/// a sum of delayed inputs, whose response at 0 Hz is the sum of its
/// coefficients.
bool is_fir_like(const Stage& s) {
  const std::size_t first = s.transfer_type.find_first_not_of(' ');
  const bool digital = first != std::string::npos && s.transfer_type[first] == 'D';
  return !s.numerators.empty() && s.denominators.empty() &&
         (s.kind == StageKind::fir || (s.kind == StageKind::coefficients && digital));
}

/// The sum of a FIR stage's coefficients written out in full.
double fir_sum(const Stage& s) {
  const double written = std::accumulate(s.numerators.begin(), s.numerators.end(), 0.0);
  // EVEN lists one half of the filter: 0.1, 0.4 sums to 0.5 and in full to 1. ODD lists the centre
  // coefficient last, so doubling counts it twice: 0.25, 0.5 gives 2 * 0.75 - 0.5 = 1. back()
  // needs a non-empty list, which is_fir_like has established.
  if (s.kind == StageKind::fir && s.symmetry == "EVEN")
    return 2 * written;
  if (s.kind == StageKind::fir && s.symmetry == "ODD")
    return 2 * written - s.numerators.back();
  return written;
}

/// Each stage's own gain: the transfer function's amplitude at the gain
/// frequency (FIR: also at 0 Hz) must be 1.
void check_stage_gains(ChannelReport& r, const ChannelEpoch& c, double tolerance) {
  RateWalk rates;
  // A Laplace sensor stage is left out, as check_sensor has examined it already. The match is by
  // address, so the loop has to walk c.stages by reference.
  const Stage* sensor = r.checkable ? c.sensor_stage() : nullptr;
  for (const Stage& s : c.stages) {
    const double rate = rates.into(s);
    // The walk advances before the skip below, since a skipped stage still sets the rate for those
    // after it.
    rates.past(s);
    if (s.unreadable || !s.has_gain || &s == sensor)
      continue;
    const bool fir = is_fir_like(s);
    if (fir) {
      const double sum = fir_sum(s);
      // Written as a negated <= so that a NaN sum is reported too; a plain > would let it pass.
      if (!(std::fabs(sum - 1) <= tolerance))
        add_finding(r, Level::error, "fir-gain-off",
                    "the coefficients of " + stage_name(s) + " sum to " + number_text(sum) +
                        ", not 1: its amplitude at 0 Hz is " +
                        number_text(std::fabs(sum * s.gain)) +
                        " where its gain (StageGain Value, B058F04) states " + number_text(s.gain) +
                        "; normalize the coefficients");
      // At 0 Hz the amplitude is the sum just checked, so the evaluation below would repeat the
      // same comparison.
      if (s.gain_frequency == 0)
        continue;
    }
    const ChainValue v = stage_response(s, s.gain_frequency, rate);
    if (!v.not_evaluated.empty() || s.kind == StageKind::none)
      continue;
    const double amplitude = std::abs(v.value);
    // The percentage in the text is the stated gain relative to the response: an amplitude of 0.8
    // gives 1 / 0.8 - 1, a gain 25 % too high.
    if (!(std::fabs(amplitude - 1) <= tolerance))
      add_finding(r, Level::error, "stage-gain-off",
                  stage_name(s) + "'s response at its gain frequency " +
                      number_text(s.gain_frequency) + " Hz is " +
                      number_text(amplitude * std::fabs(s.gain)) + ", not its gain " +
                      number_text(s.gain) + " (StageGain Value, B058F04): off by " +
                      percent_text(1 / amplitude - 1));
  }
}

/// Output units of each stage against the input units of the next.
void check_stage_units(ChannelReport& r, const ChannelEpoch& c) {
  for (std::size_t k = 1; k < c.stages.size(); ++k) {
    const Stage& a = c.stages[k - 1];
    const Stage& b = c.stages[k];
    if (a.output.name.empty() || b.input.name.empty() ||
        metadata::same_unit(a.output.name, b.input.name))
      continue;
    add_finding(r, Level::error, "stage-units",
                stage_name(b) + "'s input units (InputUnits, RESP response in units lookup) are " +
                    b.input.name + " where " + stage_name(a) + "'s output units are " +
                    a.output.name);
  }
}

/// The sample rate at the end of the decimation chain against the channel's.
void check_rate(ChannelReport& r, const ChannelEpoch& c) {
  const ChainRate end = chain_output_rate(c);
  r.chain_rate = end.last != nullptr ? end.rate : nan;
  if (end.last != nullptr && c.sample_rate > 0 && !same_frequency(end.rate, c.sample_rate))
    add_finding(r, Level::error, "decimation-vs-sample-rate",
                "the decimation chain ends at " + number_text(end.rate) + " samples/s (stage " +
                    std::to_string(end.last->number) + ": " +
                    number_text(end.last->decimation_input_rate) + " samples/s in, factor " +
                    std::to_string(end.last->decimation_factor) +
                    ") while the channel's SampleRate is " + number_text(c.sample_rate));
}

/// The sensitivity's frequency against the flat part of the response.
void check_flat(ChannelReport& r, const ChannelEpoch& c, double f, double amplitude) {
  // At f = 0 both neighbours are 0 Hz too, so the change is 0 and nothing is reported.
  for (const double g : {f * flat_step, f / flat_step}) {
    const ChainValue v = chain_response(c, g);
    // A neighbour may fail where f did not, such as past the end of a response list; the other one
    // is still tried.
    if (!v.not_evaluated.empty())
      continue;
    const double change = std::abs(v.value) / amplitude - 1;
    if (std::fabs(change) > flat_change) {
      add_finding(
          r, Level::note, "sensitivity-not-flat",
          "the overall sensitivity's frequency " + number_text(f) +
              " Hz (InstrumentSensitivity Frequency, stage 0 B058F05) lies where the response "
              "is not flat: its amplitude changes by " +
              percent_text(change) + " at " + number_text(g) + " Hz; state it in the passband");
      return;
    }
  }
}

/// The whole chain's amplitude at the sensitivity's frequency against the
/// stated value.
void check_amplitude(ChannelReport& r, const ChannelEpoch& c, double tolerance) {
  const metadata::Sensitivity& sens = c.sensitivity;
  const ChainValue chain = chain_response(c, sens.frequency);
  if (!chain.not_evaluated.empty()) {
    if (!c.stages.empty() && c.faults.empty()) // an unreadable value is named already
      add_finding(r, Level::note, "chain-not-evaluated",
                  "the whole chain is not evaluated: " + chain.not_evaluated);
    return;
  }
  r.chain_amplitude = std::abs(chain.value);
  r.chain_phase = std::arg(chain.value) * 180 / std::numbers::pi;
  // Has to come before the relative difference, which divides by this amplitude, as check_flat
  // does later.
  if (r.chain_amplitude == 0) {
    add_finding(r, Level::error, "chain-vs-sensitivity",
                "the whole chain's amplitude at " + number_text(sens.frequency) +
                    " Hz is 0, the stated overall sensitivity " + number_text(sens.value));
    return;
  }
  // The amplitude carries no sign, so the stated value's sign is dropped: -1002 against 1000 gives
  // 0.002, over a tolerance of 0.001.
  const double d = std::fabs(sens.value) / r.chain_amplitude - 1;
  if (!(std::fabs(d) <= tolerance))
    add_finding(r, Level::error, "chain-vs-sensitivity",
                "the whole chain's amplitude at " + number_text(sens.frequency) + " Hz is " +
                    number_text(r.chain_amplitude) + ", the stated overall sensitivity " +
                    number_text(sens.value) + " differs from it by " + percent_text(d));
  check_flat(r, c, sens.frequency, r.chain_amplitude);
}

} // namespace

// The list has to be kept in step with the codes given to add_finding above; a code left out would
// not be recognized as a chain finding.
bool is_chain_code(const std::string& code) {
  for (const char* c : {"chain-vs-sensitivity", "chain-not-evaluated", "decimation-vs-sample-rate",
                        "sensitivity-above-nyquist", "sensitivity-not-flat", "stage-gain-off",
                        "fir-gain-off", "stage-units"})
    if (code == c)
      return true;
  return false;
}

void check_chain(ChannelReport& r, const ChannelEpoch& c, double tolerance) {
  // check_channel sets the chain's amplitude and rate to NaN but not the phase, so it is set here,
  // before the early returns.
  r.chain_phase = nan;
  check_rate(r, c);
  check_stage_units(r, c);
  check_stage_gains(r, c, tolerance);
  const metadata::Sensitivity& sens = c.sensitivity;
  if (!sens.present || sens.unreadable || sens.value == 0) {
    // A zero sensitivity is a finding of its own; a polynomial is named.
    for (const Stage& s : c.stages)
      if (s.kind == StageKind::polynomial) {
        add_finding(r, Level::note, "chain-not-evaluated",
                    "the whole chain is not evaluated: " + stage_name(s) + " is polynomial");
        break;
      }
    return;
  }
  const ChainRate end = chain_output_rate(c);
  // The channel's stated rate comes first, then the end of the decimation chain; 0 means neither
  // is known and skips the check.
  const double rate = c.sample_rate > 0 ? c.sample_rate : end.last != nullptr ? end.rate : 0;
  if (rate > 0 && sens.frequency > rate / 2)
    add_finding(r, Level::error, "sensitivity-above-nyquist",
                "the overall sensitivity is stated at " + number_text(sens.frequency) +
                    " Hz, above the Nyquist frequency " + number_text(rate / 2) + " Hz of " +
                    number_text(rate) + " samples/s");
  check_amplitude(r, c, tolerance);
}

} // namespace zephran_check
