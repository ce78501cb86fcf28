#pragma once
/// \file
/// The response list: the gain and phase at the frequencies of
/// frequencies.lst, written to response.lst in the start directory, then the
/// last pause.

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// Reads the numbers of a frequencies.lst text (frequencies in Hz, in the
/// order read): one or more a line, separated by blanks, tabs or commas;
/// empty lines give none. Stops at the first item that is not a finite
/// number, and says which line and item it is.
base::Result<std::vector<double>, std::string> parse_frequencies(const std::string& text);

/// The response at one frequency of the list.
struct ResponseLine {
  double f = 0;         ///< frequency (Hz) as read
  double amplitude = 0; ///< gain, output units per input unit
  double phase = 0;     ///< radians, phase_offset included, not reduced
};

/// The response of r at each frequency, in the order given.
std::vector<ResponseLine> response_lines(const Record& r, const std::vector<double>& frequencies);

/// The first line whose amplitude or phase is not a finite number (the
/// response there lies beyond the range of numbers), or nullptr.
const ResponseLine* first_unrepresentable(const std::vector<ResponseLine>& lines);

/// The text of response.lst for these lines (see response_list_text).
std::string format_response_list(const std::vector<ResponseLine>& lines);

/// The whole response.lst: the header "frequency", "amplitude", "phase in rad"
/// in print zones, then per frequency its value rounded to 6 decimals, the
/// gain (output units per input unit) as format_value, and the phase in
/// radians rounded to 6 decimals, each line ended by "\n".
std::string response_list_text(const Record& r, const std::vector<double>& frequencies);

/// The whole step: returns to start_dir, writes response.lst when
/// frequencies.lst exists (or says why not: also when the response at one
/// of its frequencies lies beyond the range of numbers, which is named),
/// asks " ok? " and returns; the caller ends the program.
void write_response_list(platform::Platform& p, const Record& r);

} // namespace zephran
