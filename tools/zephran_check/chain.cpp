#include "tools/zephran_check/chain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zephran_check {
namespace {

using metadata::Stage;
using metadata::StageKind;
using Complex = std::complex<double>;

/// prod(x - zeros) / prod(x - poles).
Complex root_ratio(const Stage& s, Complex x) {
  Complex num = 1, den = 1;
  for (const metadata::Root& z : s.zeros)
    num *= x - Complex(z.re, z.im);
  for (const metadata::Root& p : s.poles)
    den *= x - Complex(p.re, p.im);
  return num / den;
}

/// sum(c_k x^k) for x = z^-1.
Complex power_sum(const std::vector<double>& c, Complex x) {
  // For c = {0.5, 0.5} the sum is 1 at x = 1 (0 Hz) and 0 at x = -1 (half the sample rate). An
  // empty list gives 0, so stage_response puts 1 in place of an empty denominator.
  Complex sum = 0, power = 1;
  for (const double v : c) {
    sum += v * power;
    power *= x;
  }
  return sum;
}

/// The FIR coefficients written out in full: an even symmetry repeats all
/// of them in reverse, an odd one all but the middle (last written) one.
std::vector<double> full_fir(const Stage& s) {
  std::vector<double> c = s.numerators;
  if (s.symmetry == "EVEN" || s.symmetry == "ODD") {
    // Written 1 2 3 becomes 1 2 3 3 2 1 when even and 1 2 3 2 1 when odd. The test for an empty
    // list keeps the unsigned size from wrapping below 0.
    const std::size_t mirrored = s.symmetry == "EVEN" ? c.size() : c.size() - (c.empty() ? 0 : 1);
    for (std::size_t k = mirrored; k-- > 0;)
      c.push_back(s.numerators[k]);
  }
  return c;
}

/// A coefficient stage's type is digital when it begins with D (StationXML
/// "DIGITAL", RESP "D").
bool is_digital_type(const std::string& type) {
  const std::size_t first = type.find_first_not_of(' ');
  return first != std::string::npos && type[first] == 'D';
}

ChainValue not_evaluated(const Stage& s, const std::string& why) {
  return {"stage " + std::to_string(s.number) + " " + why, 0};
}

/// The list between its rows: log amplitude linear in log frequency, phase
/// (degrees in the list) linear in frequency; an exact row is taken as it is.
ChainValue list_response(const Stage& s, double f) {
  const std::vector<metadata::ResponsePoint>& rows = s.response_list;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const metadata::ResponsePoint& a = rows[k];
    if (a.frequency == f)
      return {"", std::polar(a.amplitude, a.phase * std::numbers::pi / 180)};
    if (k + 1 == rows.size())
      break;
    const metadata::ResponsePoint& b = rows[k + 1];
    if (!(std::min(a.frequency, b.frequency) < f && f < std::max(a.frequency, b.frequency)))
      continue;
    if (!(a.frequency > 0 && b.frequency > 0 && a.amplitude > 0 && b.amplitude > 0))
      return not_evaluated(s, "has a response list row of no positive frequency or amplitude");
    const double t = std::log(f / a.frequency) / std::log(b.frequency / a.frequency);
    const double amplitude = a.amplitude * std::pow(b.amplitude / a.amplitude, t);
    const double u = (f - a.frequency) / (b.frequency - a.frequency);
    const double phase = a.phase + u * (b.phase - a.phase);
    return {"", std::polar(amplitude, phase * std::numbers::pi / 180)};
  }
  return not_evaluated(s, "is a response list that does not reach this frequency");
}

bool known_symmetry(const std::string& symmetry) {
  return symmetry.empty() || symmetry == "NONE" || symmetry == "EVEN" || symmetry == "ODD";
}

} // namespace

ChainValue stage_response(const Stage& s, double f, double rate) {
  if (s.has_decimation)
    rate = s.decimation_input_rate;
  const bool has_rate = rate > 0 && std::isfinite(rate);
  const Complex z_inverse =
      has_rate ? std::polar(1.0, -2 * std::numbers::pi * f / rate) : Complex(0.0);
  switch (s.kind) {
  case StageKind::none:
    return {"", 1};
  case StageKind::laplace_rad:
  case StageKind::laplace_hz:
    return {"", s.normalization_factor *
                    root_ratio(s, Complex(0, metadata::frequency_factor(s.kind) * f))};
  case StageKind::digital:
    if (!has_rate)
      return not_evaluated(s, "is digital without a sample rate");
    return {"", s.normalization_factor * root_ratio(s, 1.0 / z_inverse)};
  case StageKind::coefficients:
  case StageKind::fir:
    // No coefficients, analogue or digital, rate or none: the stage is its
    // gain (an amplifier or a digitizer written as an empty stage).
    if (s.numerators.empty() && s.denominators.empty())
      return {"", 1};
    if (!has_rate)
      return not_evaluated(s, "is digital without a sample rate");
    if (s.kind == StageKind::coefficients && !is_digital_type(s.transfer_type))
      return not_evaluated(s, "has analogue coefficients");
    if (s.kind == StageKind::fir && !known_symmetry(s.symmetry))
      return not_evaluated(s, "has the FIR symmetry \"" + s.symmetry + "\", of no known meaning");
    return {"", power_sum(s.kind == StageKind::fir ? full_fir(s) : s.numerators, z_inverse) /
                    (s.denominators.empty() ? 1.0 : power_sum(s.denominators, z_inverse))};
  case StageKind::response_list:
    return list_response(s, f);
  default:
    return not_evaluated(s, std::string("is ") + metadata::stage_kind_name(s.kind));
  }
}

ChainValue chain_response(const metadata::ChannelEpoch& c, double f) {
  return chain_response(c, f, StageRange{});
}

ChainValue chain_response(const metadata::ChannelEpoch& c, double f, StageRange range) {
  ChainValue chain{"", 1};
  bool any = false;
  double rate = 0; // samples/s out of the stages so far
  for (const Stage& s : c.stages) {
    const bool within = s.number >= range.first && s.number <= range.last;
    if (!within) {
      if (s.has_decimation && s.decimation_factor > 0)
        rate = s.decimation_input_rate / s.decimation_factor;
      continue;
    }
    any = true;
    if (s.unreadable)
      return not_evaluated(s, "holds a value that cannot be read");
    const ChainValue v = stage_response(s, f, rate);
    if (!v.not_evaluated.empty())
      return v;
    chain.value *= v.value * (s.has_gain ? s.gain : 1.0);
    if (s.has_decimation && s.decimation_factor > 0)
      rate = s.decimation_input_rate / s.decimation_factor;
  }
  if (!any)
    return {c.stages.empty() ? "no stages" : "no stage within the range", 0};
  return chain;
}

ChainRate chain_output_rate(const metadata::ChannelEpoch& c) {
  ChainRate r;
  for (const Stage& s : c.stages)
    if (s.has_decimation && s.decimation_factor > 0) {
      // A later decimation overwrites an earlier one. last points into c.stages, so the result
      // must not outlive c.
      r.rate = s.decimation_input_rate / s.decimation_factor;
      r.last = &s;
    }
  return r;
}

} // namespace zephran_check
