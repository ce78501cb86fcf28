#pragma once
/// \file
/// The fields of RESP text, line by line: the one place that says where a
/// field's value stands, what a number, a count and a zero or pole line are,
/// the limits of a line, an index and a count, and what the transfer
/// function type means. Zephran's reader (the first stage of a file,
/// zephran/resp_parser.h) and the channel reader of whole files
/// (resp_channels.h) both read every field through these functions, so a
/// file gets the same values and the same faults from both.
///
/// Messages name the field in words and end without a full stop ("the
/// number of poles is 4.6, which is not a whole number"); the callers put
/// the line in front.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "metadata/channel.h"

namespace metadata {

/// Longest line (characters) accepted in RESP text; real files stay below 200.
inline constexpr std::size_t max_resp_line_length = 4096;
/// Largest number of zeros or of poles in one stage.
inline constexpr int max_resp_root_count = 99;
/// Largest zero or pole index (indices count from 0).
inline constexpr int max_resp_root_index = max_resp_root_count - 1;
/// Largest stage sequence number.
inline constexpr int max_resp_stage_number = 9999;

/// True when the line starts with a blockette key such as "B053F07": "B",
/// three digits, "F", two digits.
bool is_resp_key(std::string_view line);

/// Whether a line can be part of RESP text, or why not (longer than
/// max_resp_line_length, or a control character other than a tab).
base::Result<void, std::string> check_resp_line(std::string_view line);

/// The value text of a field line: what follows the label's colon, blanks
/// trimmed; a line without a colon after its key (the rows of zeros, poles
/// and coefficients) has its value from the 12th character on.
std::string_view resp_field_value(std::string_view line);

/// The transfer function type of a pole-zero blockette (B053F03) from its
/// value text: its first character names it, "A" Laplace in rad/s, "B"
/// Laplace in Hz, "C" composite, "D" digital (z-transform); any other text is
/// of no known type.
StageKind resp_transfer_kind(std::string_view value);

/// A number read from a field: its value and the text it was written as.
struct RespNumber {
  double value = 0;
  std::string written;
};

/// Reads the first item of text (up to a blank, a tab or the end) as a
/// finite decimal number for the field called name. A message instead when
/// the text holds no item ("the A0 normalization factor holds no number:
/// \"\""), when the item is not a number in full ("the sensitivity is
/// \"1.0x\", which is not a number"), or when it lies beyond the range of a
/// double.
base::Result<RespNumber, std::string> read_resp_number(std::string_view text,
                                                       const std::string& name);

/// Reads a count or sequence number: a number as read_resp_number that is
/// whole ("4" and "4.0E+00" are 4; "4.6" is a fault, neither rounded nor
/// cut) and lies between low and high; or a message saying which of these
/// it is not.
base::Result<int, std::string> read_resp_count(std::string_view text, const std::string& name,
                                               int low, int high);

/// A field that holds one number: its key, its name in messages, and for a
/// count or sequence number the range it must lie in.
struct RespNumberField {
  std::string_view key;
  const char* name; ///< "A0 normalization factor", "number of poles", ...
  bool count;       ///< a whole number between low and high (read_resp_count)
  int low = 0;
  int high = 0;
};

/// The rule of a field that holds one number (B053F07, B053F09, B058F04,
/// the stage sequence numbers, ...), or null for any other key.
const RespNumberField* find_resp_number_field(std::string_view key);

/// Reads the value of a line whose key has the rule field: a real, or a
/// count within its range; or a message.
base::Result<double, std::string> read_resp_field(std::string_view line,
                                                  const RespNumberField& field);

/// One zero or pole row: the index written (from 0) and the root.
struct RespRootRow {
  int index = 0;
  double re = 0;
  double im = 0;
};

/// Reads a zero (B053F10-13) or pole (B053F15-18) row, kind "zero" or
/// "pole": index, real part and imaginary part from the 12th character; the
/// error columns are not read. The index is a count from 0 to
/// max_resp_root_index. Or a message naming the item at fault.
base::Result<RespRootRow, std::string> read_resp_root(std::string_view line,
                                                      const std::string& kind);

/// One numbered row of a table (coefficients B054F08-09 and B054F11-12, FIR
/// coefficients B061F09, response list rows B055F07-11): the index written
/// (from 0) and the values that follow it.
struct RespTableRow {
  int index = 0;
  std::vector<double> values;
};

/// Reads a table row whose values are named by names ("coefficient",
/// "frequency", "amplitude", ...; the error columns are among them or left
/// unread): the index, a count from 0 to high, then one number per name from
/// the 12th character. Messages name the row by kind and index ("the
/// amplitude of response 3 is \"x\", which is not a number").
base::Result<RespTableRow, std::string> read_resp_row(std::string_view line,
                                                      const std::string& kind, int high,
                                                      const std::vector<std::string>& names);

/// Largest number of coefficients or response list rows in one stage.
inline constexpr int max_resp_table_count = 1000000;

} // namespace metadata
