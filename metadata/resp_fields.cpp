/*
 * Turns single lines of RESP text into checked numbers, counts and table rows, or into a message
 * that says why not. A line is cut to its value text, the first item of that text is converted,
 * and counts are then tested for being whole and in range. Root and table rows walk along the line
 * item by item with the same number reader. The functions share no changing state; a constant
 * table gives the rule for each single-number field.
 */
#include "metadata/resp_fields.h"

#include <cmath>
#include <cstdio>

#include "base/number_text.h"
#include "metadata/numbers.h"

namespace metadata {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// The first item of text: blanks skipped, up to the next blank or the end.
std::string_view first_item(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_blank(text[begin]))
    ++begin;
  std::size_t end = begin;
  while (end < text.size() && !is_blank(text[end]))
    ++end;
  return text.substr(begin, end - begin);
}

/// What follows the first item of text.
std::string_view after_first_item(std::string_view text) {
  const std::string_view item = first_item(text);
  // The item is a view into text itself, so the distance between the two data pointers plus the
  // item's length is the offset of the rest. Text of blanks only gives an empty item at its end,
  // and so an empty rest.
  return text.substr(static_cast<std::size_t>(item.data() + item.size() - text.data()));
}

/// True when the item begins as a decimal number does: a sign, then a digit
/// or a point and a digit.
bool starts_as_number(std::string_view item) {
  // "-.5" loses its sign and its point and is judged by the 5; "nan", "inf" and a lone "-" fail,
  // so read_resp_number reports them as holding no number.
  if (!item.empty() && (item.front() == '+' || item.front() == '-'))
    item.remove_prefix(1);
  if (!item.empty() && item.front() == '.')
    item.remove_prefix(1);
  return !item.empty() && is_digit(item.front());
}

/// A field's text as shown in a message: blanks trimmed, at most 40 characters.
std::string shown(std::string_view text) {
  text = trim(text);
  std::string out(text.substr(0, 40));
  if (text.size() > 40)
    out += "...";
  return "\"" + out + "\"";
}

} // namespace

bool is_resp_key(std::string_view line) {
  return line.size() >= 7 && line[0] == 'B' && is_digit(line[1]) && is_digit(line[2]) &&
         is_digit(line[3]) && line[4] == 'F' && is_digit(line[5]) && is_digit(line[6]);
}

base::Result<void, std::string> check_resp_line(std::string_view line) {
  if (line.size() > max_resp_line_length)
    return base::fail("the line is " + std::to_string(line.size()) +
                      " characters long; a RESP line has at most " +
                      std::to_string(max_resp_line_length));
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // as unsigned values they pass, so accented letters are accepted.
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return base::fail("the control character " + std::string(code) + " at character " +
                        std::to_string(i + 1) + " shows that this is not a text file");
    }
  }
  return {};
}

std::string_view resp_field_value(std::string_view line) {
  // The search starts behind the seven characters of the key and stops at the first colon, so a
  // time such as 20:28:00 after the label keeps its own colons.
  const std::size_t colon = line.find(':', 7);
  if (colon != std::string_view::npos)
    return trim(line.substr(colon + 1));
  return trim(line.size() > 11 ? line.substr(11) : std::string_view());
}

StageKind resp_transfer_kind(std::string_view value) {
  // front() must not be called on empty text, so a blank stands in for it and ends in the default
  // case. Lower case letters end there too.
  switch (trim(value).empty() ? ' ' : trim(value).front()) {
  case 'A':
    return StageKind::laplace_rad;
  case 'B':
    return StageKind::laplace_hz;
  case 'C':
    return StageKind::analog_other;
  case 'D':
    return StageKind::digital;
  default:
    return StageKind::unknown;
  }
}

base::Result<RespNumber, std::string> read_resp_number(std::string_view text,
                                                       const std::string& name) {
  const std::string_view item = first_item(text);
  // "N/A" is stopped here, while "1.0x" begins like a number and fails only in the full conversion
  // below, with a different message.
  if (!starts_as_number(item))
    return base::fail("the " + name + " holds no number: " + shown(text));
  const auto number = base::read_number(trim(item));
  if (!number) {
    if (number.error() == base::NumberFault::too_large ||
        number.error() == base::NumberFault::too_small)
      return base::fail("the " + name + " " + std::string(item) + " is too " +
                        (number.error() == base::NumberFault::too_large ? "large" : "small") +
                        " for a number");
    return base::fail("the " + name + " is \"" + std::string(item) + "\", which is not a number");
  }
  return RespNumber{*number, std::string(item)};
}

base::Result<int, std::string> read_resp_count(std::string_view text, const std::string& name,
                                               int low, int high) {
  const auto number = read_resp_number(text, name);
  if (!number)
    return base::fail(number.error());
  if (number->value != std::floor(number->value))
    return base::fail("the " + name + " is " + number->written + ", which is not a whole number");
  // The range is tested before the cast, since a whole number such as 1e300 has no int value and
  // converting it would be undefined.
  if (!(number->value >= low && number->value <= high))
    return base::fail("the " + name + " is " + number->written + "; it must lie between " +
                      std::to_string(low) + " and " + std::to_string(high));
  return static_cast<int>(number->value);
}

namespace {

// Real fields leave low and high at 0, which read_resp_field ignores when count is false. Every
// upper limit must fit an int, because read_resp_count takes its limits and returns its result as
// int.
constexpr RespNumberField number_fields[] = {
    {"B052F18", "sample rate", false},
    {"B053F04", "stage sequence number", true, 0, max_resp_stage_number},
    {"B053F07", "A0 normalization factor", false},
    {"B053F08", "normalization frequency", false},
    {"B053F09", "number of zeros", true, 0, max_resp_root_count},
    {"B053F14", "number of poles", true, 0, max_resp_root_count},
    {"B054F04", "stage sequence number", true, 0, max_resp_stage_number},
    {"B055F03", "stage sequence number", true, 0, max_resp_stage_number},
    {"B058F03", "stage sequence number", true, 0, max_resp_stage_number},
    {"B058F04", "sensitivity", false},
    {"B058F05", "frequency of sensitivity", false},
    {"B058F06", "number of calibrations", true, 0, max_resp_stage_number},
    {"B054F07", "number of numerators", true, 0, max_resp_table_count},
    {"B054F10", "number of denominators", true, 0, max_resp_table_count},
    {"B055F06", "number of responses listed", true, 0, max_resp_table_count},
    {"B057F03", "stage sequence number", true, 0, max_resp_stage_number},
    {"B057F04", "input sample rate", false},
    {"B057F05", "decimation factor", true, 1, 1000000000},
    {"B061F03", "stage sequence number", true, 0, max_resp_stage_number},
    {"B061F08", "number of coefficients", true, 0, max_resp_table_count},
    {"B062F04", "stage sequence number", true, 0, max_resp_stage_number},
};

} // namespace

const RespNumberField* find_resp_number_field(std::string_view key) {
  // Only the first seven characters are compared, so a whole line can be passed as key; a shorter
  // one matches nothing. The pointer returned refers to the constant table and stays valid.
  for (const RespNumberField& field : number_fields)
    if (key.substr(0, 7) == field.key)
      return &field;
  return nullptr;
}

base::Result<double, std::string> read_resp_field(std::string_view line,
                                                  const RespNumberField& field) {
  const std::string_view text = resp_field_value(line);
  if (field.count) {
    const auto n = read_resp_count(text, field.name, field.low, field.high);
    if (!n)
      return base::fail(n.error());
    return static_cast<double>(*n);
  }
  const auto number = read_resp_number(text, field.name);
  if (!number)
    return base::fail(number.error());
  return number->value;
}

base::Result<RespRootRow, std::string> read_resp_root(std::string_view line,
                                                      const std::string& kind) {
  std::string_view rest = line.size() > 11 ? line.substr(11) : std::string_view();
  // The index is read as a plain number and checked here, so that 99 gets the message about
  // indices 0 to 98 instead of the general one of read_resp_count.
  const auto index = read_resp_number(rest, kind + " index");
  if (!index)
    return base::fail(index.error());
  if (index->value != std::floor(index->value))
    return base::fail("the " + kind + " index is " + index->written +
                      ", which is not a whole number");
  if (!(index->value >= 0 && index->value <= max_resp_root_index))
    return base::fail("the " + kind + " index " + index->written +
                      " lies outside the table (indices 0 to " +
                      std::to_string(max_resp_root_index) + ")");
  // Each step drops one item: from "3 -0.037 0.012 0 0" the index 3 goes first, then -0.037 is
  // read as the real part and 0.012 as the imaginary part. A missing column leaves empty text,
  // which read_resp_number reports.
  rest = after_first_item(rest);
  const auto re = read_resp_number(rest, "real part of " + kind + " " + index->written);
  if (!re)
    return base::fail(re.error());
  rest = after_first_item(rest);
  const auto im = read_resp_number(rest, "imaginary part of " + kind + " " + index->written);
  if (!im)
    return base::fail(im.error());
  return RespRootRow{static_cast<int>(index->value), re->value, im->value};
}

base::Result<RespTableRow, std::string> read_resp_row(std::string_view line,
                                                      const std::string& kind, int high,
                                                      const std::vector<std::string>& names) {
  std::string_view rest = line.size() > 11 ? line.substr(11) : std::string_view();
  const auto index = read_resp_count(rest, kind + " index", 0, high);
  if (!index)
    return base::fail(index.error());
  RespTableRow out;
  out.index = *index;
  // One unreadable value gives up the whole row, so a row that is returned has exactly one value
  // per name, in the order of names.
  for (const std::string& name : names) {
    rest = after_first_item(rest);
    const auto v = read_resp_number(rest, name + " of " + kind + " " + std::to_string(*index));
    if (!v)
      return base::fail(v.error());
    out.values.push_back(v->value);
  }
  return out;
}

} // namespace metadata
