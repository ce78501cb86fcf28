#pragma once
/// \file
/// RESP text as Zephran reads it: the lines of one response, from a given
/// line up to the first B058F06 line (the end of the first stage's
/// sensitivity blockette), turned into a fresh parsed value. Parsing is a
/// pure function of the text: it prints nothing and knows no record, so the
/// same parser reads a file chosen in the program or lines made from another
/// metadata format. Every number, count, zero and pole line, the limits and
/// the meaning of the transfer function type are those of
/// metadata/resp_fields.h, which the channel reader of zephran-check uses
/// too; this unit only gathers the first stage's fields with their lines.
///
/// Units: zeros and poles are s-plane values in the unit the transfer
/// function type names (rad/s for "A", Hz for "B"); the normalization
/// frequency and the frequency of sensitivity are in Hz; A0 is in the unit
/// that makes A0 times the pole-zero ratio dimensionless; the sensitivity is
/// in output units per input unit. Values are kept as written (signs
/// included); the evaluation makes them positive where it needs to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "metadata/channel.h"

namespace zephran {

/// A field of the text with the line (from 1) that gave it; line 0 means the
/// text has no line for it.
template <class T>
struct Field {
  T value{};
  int line = 0;
  bool present() const { return line > 0; }
};

/// One zero or pole line: the index written (from 0) and the root, in the
/// unit of the poles and zeros.
struct RespRoot {
  int index = 0;
  double re = 0;
  double im = 0;
  int line = 0; ///< line (from 1) of the text
};

/// Everything one response's lines give, as written. Repeated lines: the
/// last one counts for a field; every root line is kept in the order read.
struct ParsedResp {
  Field<std::string> station;       ///< B050F03 from character 25, unchanged
  Field<std::string> network;       ///< B050F16 from character 25, unchanged
  Field<std::string> location;      ///< B052F03 from character 25 (not used by the evaluation)
  Field<std::string> channel;       ///< B052F04 from character 25 (not used by the evaluation)
  Field<std::string> response_type; ///< B053F03 or B054F03: 3 characters from the 51st
  /// B053F03 or B054F03: the transfer function type by its first letter
  /// (metadata::resp_transfer_kind)
  Field<metadata::StageKind> transfer_kind;
  Field<std::string> in_units;  ///< B053F05 from character 51, unchanged
  Field<std::string> out_units; ///< B053F06 from character 51, unchanged
  Field<double> a0;             ///< B053F07: normalization factor A0
  Field<double> fnorm;          ///< B053F08: normalization frequency (Hz)
  Field<int> nz;                ///< B053F09: number of zeros (0 to 99)
  Field<int> np;                ///< B053F14: number of poles (0 to 99)
  std::vector<RespRoot> zeros;  ///< B053F10 lines, in the order read
  std::vector<RespRoot> poles;  ///< B053F15 lines, in the order read
  Field<int> nss;               ///< B058F03: stage sequence number
  Field<double> sens;           ///< B058F04: sensitivity (output per input units)
  Field<double> fsens;          ///< B058F05: frequency of sensitivity (Hz)
  Field<int> ncal;              ///< B058F06: number of calibrations; ends the response

  /// True when the B058F06 line was read.
  bool stage_ended() const { return ncal.present(); }
};

/// Why the lines cannot be read as a response.
struct RespError {
  int line = 0;     ///< the line (from 1) at fault; 0: the text as a whole
  std::string what; ///< what is wrong, without a full stop ("the file is empty")
  /// False when the line is no RESP text at all (a control character, too
  /// long): such a line is not shown.
  bool line_is_text = true;
  /// Index (from 0) of the first line not read: the index after the faulty
  /// line, at it when the line is no text. Lines first to end - 1 are the
  /// ones a reader shows.
  std::size_t end = 0;
};

/// A response read by parse_resp.
struct RespParse {
  ParsedResp resp;
  /// Index (from 0) of the first line not read: after the B058F06 line, or
  /// the number of lines at the end of the text.
  std::size_t end = 0;
};

/// The lines of a RESP text: a UTF-8 byte-order mark at the start is
/// dropped; LF, CRLF and CR end a line.
std::vector<std::string> resp_lines(std::string_view text);

/// Whether a line can be part of a RESP text, or why not (a control
/// character, too long).
base::Result<void, std::string> check_resp_line(const std::string& line);

/// Reads the lines from index first up to and including the first B058F06
/// line (or to the end). The key of a line is its first 7 characters;
/// lines with other keys are read and ignored. An error is given for lines
/// that hold only blanks from first on ("the file is empty"), a line that is
/// not RESP text, a field without a number (or whose number runs into other
/// characters), a number beyond the range of a double, a count or index that
/// is not a whole number, and an index or count beyond the tables. Line
/// numbers count from the start of lines, not from first.
base::Result<RespParse, RespError> parse_resp(const std::vector<std::string>& lines,
                                              std::size_t first = 0);

/// Reads one line (its key decides the field) into parsed; line_number is
/// kept with the field. Or what is wrong when the field cannot be read.
base::Result<void, std::string> parse_resp_line(const std::string& line, int line_number,
                                                ParsedResp& parsed);

} // namespace zephran
