#include "zephran/resp_parser.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "metadata/numbers.h"
#include "platform/console.h"
#include "platform/text.h"

namespace zephran {

namespace {

using platform::is_blank;

/// The line from a 1-based character position on, at most length characters
/// ("" when the line is shorter).
std::string from_column(const std::string& line, std::size_t column,
                        std::size_t length = std::string::npos) {
  return column - 1 < line.size() ? line.substr(column - 1, length) : std::string();
}

/// A field's text as shown in a message: blanks trimmed, at most 40 characters.
std::string shown(std::string_view text) {
  text = metadata::trim(text);
  std::string out(text.substr(0, 40));
  if (text.size() > 40)
    out += "...";
  return "\"" + out + "\"";
}

/// A number read from a field, with the text it was written as.
struct FieldNumber {
  double value = 0;
  std::string written;   ///< the number as it stands in the text
  std::string_view rest; ///< what follows the number
};

/// Reads the number at the start of text for the field called what, which
/// stands where (" (from character 51)", or "" for the parts of a root). The
/// number must end at a blank, a tab or the end of the text.
bool read_field_number(std::string_view text, const std::string& what, const char* where,
                       FieldNumber& out, std::string& error) {
  std::size_t end = 0;
  double value = 0;
  const platform::NumberParse found = platform::parse_number_prefix(text, value, end);
  if (found == platform::NumberParse::not_a_number) {
    error = "the " + what + where + " holds no number: " + shown(text);
    return false;
  }
  const std::size_t begin = text.find_first_not_of(" \t");
  out.written = std::string(text.substr(begin, end - begin));
  if (end < text.size() && !is_blank(text[end])) {
    const std::size_t item_end = text.find_first_of(" \t", end);
    error = "the " + what + " is \"" + std::string(text.substr(begin, item_end - begin)) +
            "\", which is not a number";
    return false;
  }
  if (found == platform::NumberParse::not_finite) {
    error = "the " + what + " " + out.written + " is too large for a number";
    return false;
  }
  out.value = value;
  out.rest = text.substr(end);
  return true;
}

const char* const from_51 = " (from character 51)";

/// Texts kept from a column: to the line's end, or a fixed length.
struct TextRule {
  std::string_view key;
  std::size_t column;
  std::size_t length;
  Field<std::string> ParsedResp::*field;
};
constexpr std::size_t to_end = std::string::npos;
const TextRule text_rules[] = {
    {"B050F03", 25, to_end, &ParsedResp::station},  {"B050F16", 25, to_end, &ParsedResp::network},
    {"B052F03", 25, to_end, &ParsedResp::location}, {"B052F04", 25, to_end, &ParsedResp::channel},
    {"B053F03", 51, 3, &ParsedResp::response_type}, {"B054F03", 51, 3, &ParsedResp::response_type},
    {"B053F05", 51, to_end, &ParsedResp::in_units}, {"B053F06", 51, to_end, &ParsedResp::out_units},
};

/// Reals from character 51.
struct RealRule {
  std::string_view key;
  const char* name;
  Field<double> ParsedResp::*field;
};
const RealRule real_rules[] = {
    {"B053F07", "A0 normalization factor", &ParsedResp::a0},
    {"B053F08", "normalization frequency", &ParsedResp::fnorm},
    {"B058F04", "sensitivity", &ParsedResp::sens},
    {"B058F05", "frequency of sensitivity", &ParsedResp::fsens},
};

/// Whole numbers from character 51: the number rounded to the nearest whole
/// number, which must lie between low and high.
struct WholeRule {
  std::string_view key;
  const char* name;
  int low;
  int high;
  Field<int> ParsedResp::*field;
};
constexpr int int_limit = std::numeric_limits<int>::max();
const WholeRule whole_rules[] = {
    {"B053F09", "number of zeros", 0, max_parsed_root_count, &ParsedResp::nz},
    {"B053F14", "number of poles", 0, max_parsed_root_count, &ParsedResp::np},
    {"B058F03", "stage sequence number", -int_limit, int_limit, &ParsedResp::nss},
    {"B058F06", "number of calibrations", -int_limit, int_limit, &ParsedResp::ncal},
};

/// Zero and pole lines: index, real and imaginary part from character 12.
struct RootRule {
  std::string_view key;
  const char* name;
  std::vector<RespRoot> ParsedResp::*roots;
};
const RootRule root_rules[] = {
    {"B053F10", "zero", &ParsedResp::zeros},
    {"B053F15", "pole", &ParsedResp::poles},
};

bool read_whole(const WholeRule& rule, const std::string& line, int& value, std::string& error) {
  FieldNumber number;
  if (!read_field_number(from_column(line, 51), rule.name, from_51, number, error))
    return false;
  const double rounded = std::round(number.value);
  if (!(rounded >= rule.low && rounded <= rule.high)) {
    error = "the " + std::string(rule.name) + " is " + number.written + "; it must lie between " +
            std::to_string(rule.low) + " and " + std::to_string(rule.high);
    return false;
  }
  value = static_cast<int>(rounded);
  return true;
}

bool read_root(const RootRule& rule, const std::string& line, RespRoot& root, std::string& error) {
  const std::string rest = from_column(line, 12);
  const std::string name(rule.name);
  FieldNumber index, re, im;
  if (!read_field_number(rest, name + " index", " (from character 12)", index, error))
    return false;
  const double k = std::round(index.value);
  if (!(k >= 0 && k <= max_parsed_root_index)) {
    error = "the " + name + " index " + index.written + " lies outside the table (indices 0 to " +
            std::to_string(max_parsed_root_index) + ")";
    return false;
  }
  if (!read_field_number(index.rest, "real part of " + name + " " + index.written, "", re, error))
    return false;
  if (!read_field_number(re.rest, "imaginary part of " + name + " " + index.written, "", im, error))
    return false;
  root.index = static_cast<int>(k);
  root.re = re.value;
  root.im = im.value;
  return true;
}

bool holds_only_blanks(const std::vector<std::string>& lines, std::size_t first) {
  for (std::size_t i = first; i < lines.size(); ++i)
    if (lines[i].find_first_not_of(" \t") != std::string::npos)
      return false;
  return true;
}

} // namespace

std::vector<std::string> resp_lines(std::string_view text) {
  if (text.substr(0, platform::byte_order_mark.size()) == platform::byte_order_mark)
    text.remove_prefix(platform::byte_order_mark.size()); // no part of the first line
  return platform::split_lines(std::string(text));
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

bool parse_resp_line(const std::string& line, int line_number, ParsedResp& parsed,
                     std::string& error) {
  if (line.size() < 7)
    return true;
  const std::string_view key(line.data(), 7);
  for (const TextRule& rule : text_rules)
    if (key == rule.key) {
      parsed.*rule.field = {from_column(line, rule.column, rule.length), line_number};
      return true;
    }
  for (const RealRule& rule : real_rules)
    if (key == rule.key) {
      FieldNumber number;
      if (!read_field_number(from_column(line, 51), rule.name, from_51, number, error))
        return false;
      parsed.*rule.field = {number.value, line_number};
      return true;
    }
  for (const WholeRule& rule : whole_rules)
    if (key == rule.key) {
      int value = 0;
      if (!read_whole(rule, line, value, error))
        return false;
      parsed.*rule.field = {value, line_number};
      return true;
    }
  for (const RootRule& rule : root_rules)
    if (key == rule.key) {
      RespRoot root;
      if (!read_root(rule, line, root, error))
        return false;
      root.line = line_number;
      (parsed.*rule.roots).push_back(root);
      return true;
    }
  return true;
}

RespParse parse_resp(const std::vector<std::string>& lines, std::size_t first) {
  RespParse result;
  result.end = first;
  if (holds_only_blanks(lines, first)) {
    result.error = RespError{0, "the file is empty", true};
    return result;
  }
  for (std::size_t i = first; i < lines.size(); ++i) {
    const int line_number = static_cast<int>(i) + 1;
    const std::string defect = line_defect(lines[i]);
    if (!defect.empty()) {
      result.error = RespError{line_number, defect, false};
      return result;
    }
    result.end = i + 1;
    std::string error;
    if (!parse_resp_line(lines[i], line_number, result.resp, error)) {
      result.error = RespError{line_number, error, true};
      return result;
    }
    if (result.resp.stage_ended())
      return result;
  }
  return result;
}

} // namespace zephran
