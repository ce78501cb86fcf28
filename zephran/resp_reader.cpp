#include "zephran/resp_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "zephran/stop.h"

namespace zephran {

namespace {

using platform::is_blank;
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// The line from a 1-based character position to its end ("" when shorter).
std::string from_column(const std::string& line, std::size_t column) {
  return column - 1 < line.size() ? line.substr(column - 1) : std::string();
}

/// A field's text as shown in a message: blanks trimmed, at most 40 characters.
std::string shown(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  std::string out(text.substr(0, 40));
  if (text.size() > 40)
    out += "...";
  return "\"" + out + "\"";
}

/// A number read from a field, with the text it was written as.
struct FieldNumber {
  double value = 0;
  std::string written;  ///< the number as it stands in the file
  std::string_view rest; ///< what follows the number
};

/// Reads the number at the start of text for the field called what, which
/// stands where; on failure sets error.
bool read_field_number(std::string_view text, const std::string& what, const std::string& where,
                       FieldNumber& out, std::string& error) {
  std::size_t end = 0;
  double value = 0;
  const NumberStart found = number_at_start(text, value, end);
  std::size_t begin = 0;
  while (begin < text.size() && is_blank(text[begin]))
    ++begin;
  if (found == NumberStart::none) {
    error = "the " + what + where + " holds no number: " + shown(text);
    return false;
  }
  out.written = std::string(text.substr(begin, end - begin));
  if (found == NumberStart::not_finite) {
    error = "the " + what + " " + out.written + " is too large for a number";
    return false;
  }
  out.value = value;
  out.rest = text.substr(end);
  return true;
}

const char* const from_51 = " (from character 51)";

/// A whole number from a field: the number rounded to the nearest whole
/// number, which must lie between low and high.
bool read_whole_number(std::string_view text, const std::string& what, int low, int high,
                       int& value, std::string& error) {
  FieldNumber number;
  if (!read_field_number(text, what, from_51, number, error))
    return false;
  const double rounded = std::round(number.value);
  if (!(rounded >= low && rounded <= high)) {
    error = "the " + what + " is " + number.written + "; it must lie between " +
            std::to_string(low) + " and " + std::to_string(high);
    return false;
  }
  value = static_cast<int>(rounded);
  return true;
}

bool read_real(const std::string& line, const std::string& what, double& value,
               std::string& error) {
  FieldNumber number;
  if (!read_field_number(from_column(line, 51), what, from_51, number, error))
    return false;
  value = number.value;
  return true;
}

/// A zero or pole line: index k, real and imaginary part from character 12;
/// stored in entry k + 1.
bool read_root(const std::string& line, int line_number, const char* kind, Table& re_table,
               Table& im_table, std::array<int, table_size>& lines, std::string& error) {
  const std::string rest_text = from_column(line, 12);
  std::string_view rest = rest_text;
  const std::string name(kind);
  FieldNumber index, re, im;
  if (!read_field_number(rest, name + " index", " (from character 12)", index, error))
    return false;
  const double k = std::round(index.value);
  if (!(k >= 0 && k <= max_root_index)) {
    error = "the " + name + " index " + index.written + " lies outside the table (indices 0 to " +
            std::to_string(max_root_index) + ")";
    return false;
  }
  if (!read_field_number(index.rest, "real part of " + name + " " + index.written, "", re, error))
    return false;
  if (!read_field_number(re.rest, "imaginary part of " + name + " " + index.written, "", im,
                         error))
    return false;
  const auto entry = static_cast<std::size_t>(k) + 1;
  re_table[entry] = re.value;
  im_table[entry] = im.value;
  lines[entry] = line_number;
  return true;
}

[[noreturn]] void stop_in_line(platform::Platform& p, const Record& r, int line_number,
                               const std::string& what) {
  stop_program(p, {" Error in the RESP file " + r.resp_path,
                   " line " + std::to_string(line_number) + ": " + what + ". STOP."});
}

/// Where a pole entry came from, for a message: its index in the file and
/// its line.
std::string pole_origin(int k, int line_number, const std::string& path) {
  const std::string text = " (pole index " + std::to_string(k - 1);
  if (line_number > 0)
    return text + " in line " + std::to_string(line_number) + " of " + path + ")";
  return text + ", not given in " + path + ")";
}

} // namespace

NumberStart number_at_start(std::string_view text, double& value, std::size_t& end) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_blank(text[i]))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t body = i;
  std::size_t digits = 0;
  // Decimal exponent of the first non-zero digit, to tell overflow from
  // underflow when the value does not fit a double.
  long first_digit_exponent = 0;
  bool seen_nonzero = false;
  long position = 0; // digits before the point so far
  while (i < n && is_digit(text[i])) {
    if (!seen_nonzero && text[i] != '0') {
      seen_nonzero = true;
      first_digit_exponent = -position;
    }
    ++position;
    ++i;
    ++digits;
  }
  if (seen_nonzero)
    first_digit_exponent += position - 1;
  if (i < n && text[i] == '.') {
    ++i;
    long fraction = 0;
    while (i < n && is_digit(text[i])) {
      ++fraction;
      if (!seen_nonzero && text[i] != '0') {
        seen_nonzero = true;
        first_digit_exponent = -fraction;
      }
      ++i;
      ++digits;
    }
  }
  if (digits == 0)
    return NumberStart::none;
  long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      exp_negative = text[j] == '-';
      ++j;
    }
    const std::size_t exp_start = j;
    while (j < n && is_digit(text[j])) {
      if (exponent < 100000)
        exponent = exponent * 10 + (text[j] - '0');
      ++j;
    }
    if (j > exp_start) {
      if (exp_negative)
        exponent = -exponent;
      i = j;
    }
  }
  end = i;
  double magnitude = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data() + body, text.data() + i, magnitude, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (seen_nonzero && first_digit_exponent + exponent > 0)
      return NumberStart::not_finite;
    magnitude = 0;
  } else if (ec != std::errc() || ptr != text.data() + i) {
    return NumberStart::none;
  }
  value = negative ? -magnitude : magnitude;
  return NumberStart::ok;
}

std::string line_defect(const std::string& line) {
  if (line.size() > max_resp_line_length)
    return "the line is " + std::to_string(line.size()) +
           " characters long; a RESP line has at most " + std::to_string(max_resp_line_length);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return "the control character " + std::string(code) + " at character " +
             std::to_string(i + 1) + " shows that this is not a text file";
    }
  }
  return "";
}

bool store_resp_line(const std::string& line, int line_number, Record& r, ReaderState& state,
                     std::string& error) {
  if (line.size() < 7)
    return true;
  const std::string_view key(line.data(), 7);
  if (key == "B050F03") {
    r.station = from_column(line, 25);
  } else if (key == "B050F16") {
    r.network = from_column(line, 25);
  } else if (key == "B053F03" || key == "B054F03") {
    r.response_type = line.size() > 50 ? line.substr(50, 3) : std::string();
    state.type_line = line_number;
  } else if (key == "B053F05") {
    r.in_units = from_column(line, 51);
  } else if (key == "B053F06") {
    r.out_units = from_column(line, 51);
  } else if (key == "B053F07") {
    return read_real(line, "A0 normalization factor", r.a0, error);
  } else if (key == "B053F08") {
    return read_real(line, "normalization frequency", r.fnorm, error);
  } else if (key == "B053F09") {
    return read_whole_number(from_column(line, 51), "number of zeros", 0, max_root_count, r.nz,
                             error);
  } else if (key == "B053F14") {
    return read_whole_number(from_column(line, 51), "number of poles", 0, max_root_count, r.np,
                             error);
  } else if (key == "B053F10") {
    return read_root(line, line_number, "zero", r.zero_re, r.zero_im, r.zero_line, error);
  } else if (key == "B053F15") {
    return read_root(line, line_number, "pole", r.pole_re, r.pole_im, r.pole_line, error);
  } else if (key == "B058F03") {
    return read_whole_number(from_column(line, 51), "stage sequence number", -2147483647,
                             2147483647, r.nss, error);
  } else if (key == "B058F04") {
    return read_real(line, "sensitivity", r.sens, error);
  } else if (key == "B058F05") {
    return read_real(line, "frequency of sensitivity", r.fsens, error);
  } else if (key == "B058F06") {
    state.stage_ended = true;
    return read_whole_number(from_column(line, 51), "number of calibrations", -2147483647,
                             2147483647, r.ncal, error);
  }
  return true;
}

void read_resp_file(platform::Platform& p, Record& r) {
  const platform::FileResult file = p.read_file(r.resp_path);
  if (!file.ok)
    stop_program(p, {" Error: the RESP file " + r.resp_path + " cannot be read",
                     " (" + file.error + "). STOP."});
  // The file layer has dropped a byte-order mark at the start.
  const std::vector<std::string> lines = platform::split_lines(file.text);
  bool has_text = false;
  for (const std::string& line : lines)
    for (char c : line)
      if (!is_blank(c))
        has_text = true;
  if (!has_text)
    stop_program(p, {" Error in the RESP file " + r.resp_path, " the file is empty. STOP."});

  ReaderState state;
  r.zero_line.fill(0);
  r.pole_line.fill(0);
  int line_number = 0;
  for (const std::string& line : lines) {
    ++line_number;
    const std::string defect = line_defect(line);
    if (!defect.empty())
      stop_in_line(p, r, line_number, defect);
    p.console_print(line, true);
    std::string error;
    if (!store_resp_line(line, line_number, r, state, error))
      stop_in_line(p, r, line_number, error);
    if (state.stage_ended)
      break;
  }
  if (!state.stage_ended)
    p.console_print(" Note: the file ends before line B058F06; the values read are used.", true);

  p.console_print("", true);
  r.a0 = std::fabs(r.a0);
  r.fnorm = std::fabs(r.fnorm);
  r.fsens = std::fabs(r.fsens);
  p.console_print(" parameters read:", true);
  p.console_print(" a0,fnorm,nz,np: ", false);
  p.console_print_number(r.a0);
  p.console_print_number(r.fnorm);
  p.console_print_number(r.nz);
  p.console_print_number(r.np);
  p.console_print("", true);

  if (state.type_line == 0) {
    stop_program(p, {" ==> unknown response type , can handle only A and B",
                     " (" + r.resp_path + " has no line B053F03 with the transfer function type)"});
  }
  if (r.response_type.find('A') != std::string::npos) {
    r.unit_flag = "r";
    r.freq_factor = two_pi;
    p.console_print(" poles and zeros given as angular frequencies (rad/s)", true);
  } else if (r.response_type.find('B') != std::string::npos) {
    r.unit_flag = "h";
    r.freq_factor = 1;
    p.console_print(" poles and zeros given as common frequencies (Hz)", true);
  } else {
    stop_program(p, {" ==> unknown response type " + r.response_type + ", can handle only A and B",
                     " (line " + std::to_string(state.type_line) + " of " + r.resp_path + ")"});
  }

  p.console_print(" Zeros (re and im parts):", true);
  for (int k = 1; k <= r.nz; ++k) {
    p.console_print(" ", false);
    p.console_print_number(r.zero_re[k]);
    p.console_print_zone();
    p.console_print_number(r.zero_im[k]);
    p.console_print("", true);
  }
  p.console_print(" Poles (re and im parts):", true);
  for (int k = 1; k <= r.np; ++k) {
    p.console_print(" ", false);
    p.console_print_number(r.pole_re[k]);
    p.console_print_zone();
    p.console_print_number(r.pole_im[k]);
    p.console_print("", true);
    if (!(r.pole_re[k] < 0)) {
      stop_program(p, {"",
                       " Error in the RESP file. Poles must lie in the left halfplane (Re s<0). "
                       "STOP.",
                       pole_origin(k, r.pole_line[k], r.resp_path)});
    }
  }

  p.console_print(" nss,sens,fsens,ncal:   ", false);
  p.console_print_number(r.nss);
  p.console_print_number(r.sens);
  p.console_print_number(r.fsens);
  p.console_print_number(r.ncal);
  p.console_print("", true);
  if (r.sens > 0) {
    r.phase_offset = 0;
  } else {
    r.sens = -r.sens;
    r.phase_offset = pi;
    p.console_print(" Negative sensitivity will be expressed by the phase", true);
  }
  p.console_print("", true);
}

} // namespace zephran
