/*
 * Looks for the one field whose correction would account for a wrong A0, and words the findings on
 * the sensor stage. diagnose_a0 turns the stated and the exact A0 into a relative deviation, tries
 * the other frequencies stated in the epoch, then the reciprocal and the unit factors; the first
 * candidate that explains() accepts becomes the finding. high_pass_note and exact_a0_as_listed
 * take no part in that search. No state is kept between calls, so results depend on the arguments
 * alone.
 */
#include "tools/zephran_check/diagnosis.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/zephran_check/finding_text.h"

namespace zephran_check {
namespace {

using metadata::ChannelEpoch;
using metadata::Stage;

constexpr double two_pi = 2 * std::numbers::pi;
constexpr const char* a0_field = "the normalization factor (B053F07, <NormalizationFactor>)";

/// A relative difference as "to 4.4e-07".
std::string within_text(double d) { return "to " + base::significant(std::fabs(d), 2); }

/// d explains a deviation at the normalization frequency: small enough, and
/// at least ten times smaller.
bool explains(double d, double deviation) {
  // The second test keeps a small deviation from being explained by chance: at a deviation of 5e-4
  // a candidate off by 8e-5 passes the first test but not this one, as 8e-4 is not below 5e-4. A
  // NaN d fails both.
  return std::fabs(d) <= diagnosis_tolerance && std::fabs(d) * 10 < std::fabs(deviation);
}

/// A frequency the file states besides the normalization frequency, with the
/// words that name it.
struct StatedFrequency {
  double hz = 0;
  std::string name;
};

// The order matters: exact_elsewhere reports the first frequency that fits, so the stage's own
// gain comes before the overall sensitivity, and that before the gains of other stages.
std::vector<StatedFrequency> stated_frequencies(const ChannelEpoch& c, const Stage& s) {
  std::vector<StatedFrequency> out;
  auto add = [&](double f, std::string name) {
    // Leaves out the normalization frequency itself, where A0 is already known to be off, and
    // values that are not finite or not above 0.
    if (!(std::isfinite(f) && f > 0) || f == std::fabs(s.normalization_frequency))
      return;
    for (const StatedFrequency& known : out)
      if (known.hz == f)
        return;
    out.push_back({f, std::move(name)});
  };
  if (s.has_gain)
    add(s.gain_frequency, "the frequency of stage " + std::to_string(s.number) +
                              "'s gain (B058F05, <StageGain><Frequency>)");
  if (c.sensitivity.present && !c.sensitivity.unreadable)
    add(c.sensitivity.frequency, "the frequency of the overall sensitivity (B058F05 of stage 0, "
                                 "<InstrumentSensitivity><Frequency>)");
  for (const Stage& other : c.stages)
    if (&other != &s && other.has_gain && !other.unreadable)
      add(other.gain_frequency, "the frequency of stage " + std::to_string(other.number) +
                                    "'s gain (B058F05, <StageGain><Frequency>)");
  return out;
}

/// A0 exact at another frequency the file states: the normalization
/// frequency is the field to fix.
std::optional<Finding> exact_elsewhere(const ChannelEpoch& c, const Stage& s,
                                       const zephran::RootGroups& g, double a0_exact,
                                       double deviation) {
  const double ff = metadata::frequency_factor(s.kind);
  for (const StatedFrequency& f : stated_frequencies(c, s)) {
    // The roots are in the stage's unit, so f.hz is converted by ff first. A ratio of 0.5 there
    // gives an exact A0 of 2, and a stated 2.0001 is then off by 5e-5.
    const double at = 1 / zephran::evaluate_response(g, ff * f.hz).ratio;
    const double d = s.normalization_factor / at - 1;
    if (!explains(d, deviation))
      continue;
    return Finding{Level::error, "fnorm-off",
                   "fix the normalization frequency (B053F08, <NormalizationFrequency>): A0 " +
                       number_text(s.normalization_factor) + " is exact at " + number_text(f.hz) +
                       " Hz, " + f.name + ", " + within_text(d) + ", while the stage states " +
                       number_text(s.normalization_frequency) + " Hz, where the exact A0 is " +
                       number_text(a0_exact)};
  }
  return std::nullopt;
}

/// A unit factor A0 can be off by, and what it says.
struct UnitFactor {
  double factor = 1;
  std::string name, cause;
};

/// (2 pi)^n as text.
std::string two_pi_power(int n) {
  return n == 1 ? "2 pi" : n == -1 ? "1 / (2 pi)" : "(2 pi)^" + std::to_string(n);
}

/// The factors, the likeliest first: (2 pi)^n, with n the number of poles
/// less the number of zeros, carries the A0 of roots in rad/s to that of the
/// same roots in Hz, and (2 pi)^-n the other way.
std::vector<UnitFactor> unit_factors(const Stage& s) {
  std::vector<UnitFactor> out;
  // Cast before subtracting: with more zeros than poles the unsigned difference would wrap around.
  const int n = static_cast<int>(s.poles.size()) - static_cast<int>(s.zeros.size());
  const bool rad = s.kind == metadata::StageKind::laplace_rad;
  if (n != 0) {
    // For 5 poles and 2 zeros n is 3: a stage in rad/s gets (2 pi)^-3, about 0.00403, and one in
    // Hz (2 pi)^3, about 248.
    const int other_unit = rad ? -n : n; // the A0 of the other unit over this one's
    out.push_back({std::pow(two_pi, other_unit), two_pi_power(other_unit),
                   rad ? "the A0 of poles and zeros in Hz (transfer function type B), while this "
                         "stage's are in rad/s (A)"
                       : "the A0 of poles and zeros in rad/s (transfer function type A), while "
                         "this stage's are in Hz (B)"});
    out.push_back({std::pow(two_pi, -other_unit), two_pi_power(-other_unit),
                   "Hz and rad/s mixed in the poles, zeros and A0"});
  }
  // With n at 1 or -1 the block above has already listed 2 pi and 1 / (2 pi), so a repeat could
  // never be reached.
  if (std::abs(n) != 1) {
    out.push_back({two_pi, two_pi_power(1), "a frequency in Hz and rad/s mixed"});
    out.push_back({1 / two_pi, two_pi_power(-1), "a frequency in Hz and rad/s mixed"});
  }
  for (const auto& [exponent, prefixes] :
       {std::pair{3, "milli or kilo"}, {6, "micro or mega"}, {9, "nano or giga"}}) {
    const std::string cause = std::string("a unit prefix (") + prefixes + ")";
    // off_by_factor tells these powers of ten by the leading "1e" of the name.
    out.push_back({std::pow(10.0, exponent), "1e" + std::to_string(exponent), cause});
    out.push_back({std::pow(10.0, -exponent), "1e-" + std::to_string(exponent), cause});
  }
  return out;
}

std::optional<Finding> off_by_factor(const Stage& s, double a0_exact, double deviation) {
  const double stated = s.normalization_factor;
  // The product is 1 when the stated A0 is the reciprocal: 0.25 against an exact 4 gives 0 here,
  // while the deviation is -0.9375.
  const double reciprocal = stated * a0_exact - 1;
  if (explains(reciprocal, deviation))
    return Finding{Level::error, "a0-reciprocal",
                   std::string("fix ") + a0_field + ": A0 " + number_text(stated) +
                       " is the reciprocal of the exact " + number_text(a0_exact) + " (|H| at " +
                       number_text(s.normalization_frequency) + " Hz instead of 1 / |H|, " +
                       within_text(reciprocal) + ")"};
  for (const UnitFactor& u : unit_factors(s)) {
    const double d = stated / (a0_exact * u.factor) - 1;
    if (!explains(d, deviation))
      continue;
    const bool power_of_ten = u.name[0] == '1' && u.name[1] == 'e';
    return Finding{Level::error, "a0-unit-factor",
                   std::string("fix ") + a0_field + ": A0 " + number_text(stated) + " is " +
                       u.name + (power_of_ten ? "" : " = " + number_text(u.factor)) +
                       " times the exact " + number_text(a0_exact) + " (" + within_text(d) +
                       "): " + u.cause};
  }
  return std::nullopt;
}

std::string list_text(const std::vector<double>& values) {
  std::string out;
  for (std::size_t k = 0; k < values.size(); ++k)
    out += (k == 0 ? "" : k + 1 == values.size() ? " and " : ", ") + number_text(values[k]);
  return out;
}

} // namespace

std::optional<Finding> diagnose_a0(const ChannelEpoch& c, const Stage& s,
                                   const zephran::RootGroups& groups, double a0_exact) {
  const double deviation = s.normalization_factor / a0_exact - 1;
  // A zero or NaN a0_exact leaves nothing to compare, so no diagnosis is made.
  if (!std::isfinite(deviation))
    return std::nullopt;
  // Where a stated frequency and a unit factor would both fit, the frequency wins.
  if (std::optional<Finding> f = exact_elsewhere(c, s, groups, a0_exact, deviation))
    return f;
  return off_by_factor(s, a0_exact, deviation);
}

// e must hold a classified high-pass pair whenever it has both a velocity rule and a doubt, since
// the text names the pair's number.
std::optional<Finding> high_pass_note(const Stage& s, const zephran::StageEvaluation& e) {
  const zephran::HighPassDoubt& d = e.doubt;
  if (!e.high_pass.velocity || !d.any())
    return std::nullopt;
  const std::string unit = s.kind == metadata::StageKind::laplace_hz ? " Hz" : " rad/s";
  std::string why;
  if (d.above_fnorm)
    why = "its corner lies above the normalization frequency " +
          number_text(s.normalization_frequency) + " Hz";
  if (!d.low_poles.empty())
    why += std::string(why.empty() ? "" : ", and ") + "the real pole" +
           (d.low_poles.size() > 1 ? "s " : " ") + list_text(d.low_roots) + unit + " (" +
           list_text(d.low_poles) + " Hz) below it make the long-period corner";
  return Finding{Level::note, "not-high-pass",
                 "pole pair " + std::to_string(e.classification.high_pass->pair) + " (" +
                     number_text(d.corner) +
                     " Hz) is not the high-pass section of a flat response to velocity: " + why +
                     "; no asymptotic gain is given"};
}

// Takes the roots one by one, so none needs a conjugate partner. One pole at -1 with w = 1 gives
// |h| = 1 / sqrt(2) and an A0 of 1.414.
double exact_a0_as_listed(const Stage& s, double freq_factor, double fnorm) {
  const std::complex<double> jw(0, freq_factor * std::fabs(fnorm));
  std::complex<double> h = 1;
  for (const metadata::Root& z : s.zeros)
    h *= jw - std::complex<double>(z.re, z.im);
  for (const metadata::Root& p : s.poles)
    h /= jw - std::complex<double>(p.re, p.im);
  const double a0 = 1 / std::abs(h);
  // A zero exactly at j w makes h 0 and a0 infinite; a pole there spoils h by a division by zero.
  // Both come back as NaN, so callers must test the result.
  return std::isfinite(a0) && a0 > 0 ? a0 : std::numeric_limits<double>::quiet_NaN();
}

} // namespace zephran_check
