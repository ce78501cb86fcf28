#pragma once
/// \file
/// The response itself, for --response: amplitude and phase of the whole
/// chain (or a range of stages) at given frequencies, in the file's units or
/// turned into displacement, velocity or acceleration, written as table rows,
/// CSV rows or a JSON object per channel epoch.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "metadata/channel.h"
#include "tools/zephran_check/chain.h"

namespace zephran_check {

/// The ground motion the response is given per.
enum class Quantity { as_file, displacement, velocity, acceleration };

/// What --response, --stages, --as and --plot ask for.
struct ResponseRequest {
  std::vector<double> frequencies; ///< Hz, in the order given; empty: no response rows
  StageRange stages;               ///< the whole chain by default
  Quantity as = Quantity::as_file;
  std::string plot_dir; ///< where to write one SVG per channel epoch, empty for none
};

/// Reads --response: a comma list of frequencies in Hz ("0.1,1,10"), or a
/// log range "A:B:N" of N frequencies from A to B Hz, evenly spaced in log
/// frequency (N from 1 to 100000; 0 < A, A <= B). Each frequency is a
/// finite number above 0.
base::Result<std::vector<double>, std::string> read_frequencies(std::string_view text);

/// Reads --stages: "A-B" (stage numbers A to B, both included) or "A".
base::Result<StageRange, std::string> read_stage_range(std::string_view text);

/// Reads --as: "displacement", "velocity" or "acceleration".
base::Result<Quantity, std::string> read_quantity(std::string_view text);

/// The response at one frequency.
struct ResponseValue {
  double frequency = 0;      ///< Hz
  double amplitude = 0;      ///< output units per input unit (those of ChannelResponse)
  double phase = 0;          ///< degrees, from -180 to 180
  std::string not_evaluated; ///< why there is no value ("stage 5 is polynomial"), "" when there is
};

/// The response of one channel epoch at the requested frequencies.
struct ChannelResponse {
  std::string input_units;  ///< of the first stage in the range, or the quantity asked for
  std::string output_units; ///< of the last stage in the range
  std::vector<ResponseValue> values;
};

/// Evaluates c at each frequency of request (the stages of its range) and
/// turns the input into the quantity asked for: a chain whose input units
/// are metres ("M", "NM", ...) per second to the power 0, 1 or 2 is
/// multiplied by (j 2 pi f)^(k - m) for the power m asked for. Units that
/// are none of these give no value ("input units PA are not displacement,
/// velocity or acceleration").
ChannelResponse evaluate_response(const metadata::ChannelEpoch& c,
                                  const std::vector<double>& frequencies,
                                  const ResponseRequest& request);

/// Table: the heading of the response rows (with a line end).
std::string response_table_heading();
/// Table: the line of a channel epoch (id, epoch, units) and one row per
/// frequency; six significant digits.
std::string response_table_rows(const metadata::ChannelEpoch& c, const ChannelResponse& r);
/// CSV: the heading of the response rows.
std::string response_csv_heading();
/// CSV: one row per frequency: file, channel, start, end, units, frequency
/// (Hz), amplitude, phase (degrees), why not evaluated; numbers the
/// shortest text that reads back as the same double.
std::string response_csv_rows(const std::string& file, const metadata::ChannelEpoch& c,
                              const ChannelResponse& r);
/// JSON: {"file", "channel", "start", "end", "input_units", "output_units",
/// "response": [{"frequency" (Hz), "amplitude", "phase" (degrees) or null,
/// "not_evaluated" (null or why)}]} (no trailing comma or line end).
std::string response_json_object(const std::string& file, const metadata::ChannelEpoch& c,
                                 const ChannelResponse& r);

} // namespace zephran_check
