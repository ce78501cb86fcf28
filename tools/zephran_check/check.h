#pragma once
/// \file
/// The check of one channel epoch's sensor stage, with Zephran's own
/// classification of the poles and zeros and its own evaluation of the
/// response: the exact A0 beside the stated one, what the stage gain means at
/// the normalization frequency, the high-pass pair of a response flat to
/// velocity, and the findings, each an error or a note.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "metadata/channel.h"

namespace zephran_check {

/// Default largest accepted relative difference (0.1 %).
inline constexpr double default_tolerance = 1e-3;

enum class Level { error, note };

/// One finding: its level, a fixed code for machines and a sentence for
/// people.
struct Finding {
  Level level = Level::error;
  std::string code; ///< "a0-off", "pole-right-half-plane", ... (see the README)
  std::string text;
};

/// What the check says about one channel epoch. Values that do not apply are
/// NaN (numbers) or false (flags).
struct ChannelReport {
  std::string file; ///< the file the channel came from, as given
  std::string id;   ///< NET.STA.LOC.CHA
  std::string start_date, end_date, sensor;
  std::string stage_kind; ///< name of the sensor stage's kind ("Laplace (rad/s)", ...)
  bool checkable = false; ///< the sensor stage is Laplace poles and zeros
  int zeros = 0, poles = 0;
  double a0_stated = 0;    ///< NormalizationFactor / B053F07
  double a0_exact = 0;     ///< 1 / |H| at the normalization frequency (NaN when none)
  double a0_deviation = 0; ///< a0_stated / a0_exact - 1
  double fnorm = 0;        ///< normalization frequency (Hz)
  bool has_gain = false;
  double gain = 0, gain_frequency = 0; ///< stage gain and its frequency (Hz)
  double gain_response = 0;            ///< |A0 exact * H| at the gain frequency (1 in the passband)
  double gain_at_fnorm = 0;            ///< the stage gain carried to fnorm: gain / gain_response
  /// "both frequencies" when gain_response is 1 within the tolerance (the gain
  /// reads the same at the normalization frequency), else "gain frequency".
  std::string gain_kind;
  bool has_high_pass = false;
  double hp_period = 0;       ///< s, of the high-pass pole pair
  double hp_damping = 0;      ///< fraction of critical
  double asymptotic_gain = 0; ///< gain_at_fnorm * Zephran's high-pass factor
  /// |product of every stage's response and gain| at the overall
  /// sensitivity's frequency, NaN when it cannot be evaluated.
  double chain_amplitude = 0;
  double chain_phase = 0; ///< degrees, of the same product, NaN when it cannot be evaluated
  double chain_rate = 0;  ///< samples/s after the last decimation stage, NaN when none
  std::vector<Finding> findings;

  bool has_error() const;
  bool has_note() const;
};

/// Appends a finding of the given level, code and text to r.findings.
inline void add_finding(ChannelReport& r, Level level, const char* code, std::string text) {
  r.findings.push_back(Finding{level, code, std::move(text)});
}

/// True when frequencies a and b (in Hz) agree to a relative 1e-9.
inline bool same_frequency(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

/// Checks the sensor stage of c. tolerance is the largest accepted relative
/// difference of A0 and of the overall sensitivity.
ChannelReport check_channel(const metadata::ChannelEpoch& c, const std::string& file,
                            double tolerance);

} // namespace zephran_check
