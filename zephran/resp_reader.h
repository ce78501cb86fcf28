#pragma once
/// \file
/// The RESP reader: reads the chosen file line by line up to the first
/// B058F06 line, echoes every line, keeps the fields of the first stage in the
/// record, prints the parameters, zeros and poles, and checks the transfer
/// function type, the poles' half plane and the sign of the sensitivity.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "zephran/record.h"

namespace zephran {

/// Longest line (characters) accepted in a RESP file; real files stay below 200.
inline constexpr std::size_t max_resp_line_length = 4096;

/// Outcome of number_at_start.
enum class NumberStart { ok, none, not_finite };

/// The number at the start of a text: blanks and tabs skipped, an optional
/// sign, digits with an optional point, an optional exponent ("E" or "e",
/// optional sign, digits). end is set to the position just after the number.
NumberStart number_at_start(std::string_view text, double& value, std::size_t& end);

/// What the reader learnt about the file being read (not kept in the record,
/// which carries values over from earlier files).
struct ReaderState {
  int type_line = 0;         ///< line of the transfer function type, 0 if none yet
  bool stage_ended = false;  ///< the B058F06 line was read
};

/// Why a line cannot be part of a RESP file (a control character, too long),
/// or "" when it can.
std::string line_defect(const std::string& line);

/// Stores the field a line carries (by its key, the first 7 characters) in
/// r; line_number (from 1) is kept for zero and pole lines. Returns false and
/// sets error (what is wrong, for a message naming the line) when a field
/// holds no number, or an index or count lies beyond the tables.
bool store_resp_line(const std::string& line, int line_number, Record& r, ReaderState& state,
                     std::string& error);

/// The whole reading step: reads r.resp_path, echoes it up to the first
/// B058F06 line, prints the parameters and the zeros and poles as read, and
/// sets unit_flag, freq_factor and phase_offset. Ends the program with a
/// message (kept readable until a key) when the file cannot be read, is
/// empty, holds a line that is not RESP text, has a field without a number,
/// an index or count beyond the tables, an unknown transfer function type or
/// a pole outside the left half plane.
void read_resp_file(platform::Platform& p, Record& r);

} // namespace zephran
