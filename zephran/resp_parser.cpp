/*
 * Turns the lines of one response into a ParsedResp, keeping with every value the line it came
 * from. parse_resp walks the lines in order, checks that each is RESP text and hands it to
 * parse_resp_line, which looks up the 7-character key in four rule tables. A rule names its target
 * through a pointer to member, so a further field of an existing sort needs a table row, not a new
 * branch. The first failure ends the walk, and the values gathered so far are dropped.
 */
#include "zephran/resp_parser.h"

#include "metadata/resp_fields.h"
#include "platform/text.h"

namespace zephran {

namespace {

/// The line from a 1-based character position on, at most length characters
/// ("" when the line is shorter).
std::string from_column(const std::string& line, std::size_t column,
                        std::size_t length = std::string::npos) {
  // The size test comes first because substr throws when its start lies beyond the end. Column 25
  // starts at index 24, so a line of 24 characters gives "".
  return column - 1 < line.size() ? line.substr(column - 1, length) : std::string();
}

/// Texts kept from a column: to the line's end, or a fixed length.
struct TextRule {
  std::string_view key;
  std::size_t column;
  std::size_t length;
  Field<std::string> ParsedResp::*field;
};
constexpr std::size_t to_end = std::string::npos;
// B053F03 and B054F03 share one target, so whichever comes later in the text counts.
const TextRule text_rules[] = {
    {"B050F03", 25, to_end, &ParsedResp::station},  {"B050F16", 25, to_end, &ParsedResp::network},
    {"B052F03", 25, to_end, &ParsedResp::location}, {"B052F04", 25, to_end, &ParsedResp::channel},
    {"B053F03", 51, 3, &ParsedResp::response_type}, {"B054F03", 51, 3, &ParsedResp::response_type},
    {"B053F05", 51, to_end, &ParsedResp::in_units}, {"B053F06", 51, to_end, &ParsedResp::out_units},
};

/// Fields of one number, read by the shared rules of metadata/resp_fields.h.
struct RealRule {
  std::string_view key;
  Field<double> ParsedResp::*field;
};
const RealRule real_rules[] = {
    {"B053F07", &ParsedResp::a0},
    {"B053F08", &ParsedResp::fnorm},
    {"B058F04", &ParsedResp::sens},
    {"B058F05", &ParsedResp::fsens},
};
struct WholeRule {
  std::string_view key;
  Field<int> ParsedResp::*field;
};
const WholeRule whole_rules[] = {
    {"B053F09", &ParsedResp::nz},
    {"B053F14", &ParsedResp::np},
    {"B058F03", &ParsedResp::nss},
    {"B058F06", &ParsedResp::ncal},
};

/// Zero and pole lines.
struct RootRule {
  std::string_view key;
  const char* name;
  std::vector<RespRoot> ParsedResp::*roots;
};
const RootRule root_rules[] = {
    {"B053F10", "zero", &ParsedResp::zeros},
    {"B053F15", "pole", &ParsedResp::poles},
};

/// Reads the number of the line, whose key has a rule in resp_fields.h.
base::Result<double, std::string> read_number(const std::string& line) {
  // The lookup result is dereferenced unchecked: a key added to real_rules or whole_rules must
  // also have a number rule in metadata/resp_fields.h.
  return metadata::read_resp_field(line, *metadata::find_resp_number_field(line));
}

// Also true when first is at or past the end, so a text without lines counts as empty.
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

base::Result<void, std::string> check_resp_line(const std::string& line) {
  return metadata::check_resp_line(line);
}

base::Result<void, std::string> parse_resp_line(const std::string& line, int line_number,
                                                ParsedResp& parsed) {
  // The key view below takes 7 characters unconditionally, so shorter lines must leave here; they
  // are ignored, not refused.
  if (line.size() < 7)
    return {};
  const std::string_view key(line.data(), 7);
  // No return here: the same line goes on to text_rules, which stores its three characters as
  // response_type.
  if (key == "B053F03" || key == "B054F03")
    parsed.transfer_kind = {metadata::resp_transfer_kind(metadata::resp_field_value(line)),
                            line_number};
  for (const TextRule& rule : text_rules)
    if (key == rule.key) {
      parsed.*rule.field = {from_column(line, rule.column, rule.length), line_number};
      return {};
    }
  for (const RealRule& rule : real_rules)
    if (key == rule.key) {
      const auto value = read_number(line);
      if (!value)
        return base::fail(value.error());
      parsed.*rule.field = {*value, line_number};
      return {};
    }
  for (const WholeRule& rule : whole_rules)
    if (key == rule.key) {
      const auto value = read_number(line);
      if (!value)
        return base::fail(value.error());
      // The cast would cut off a fraction; it relies on read_number having refused numbers that
      // are not whole.
      parsed.*rule.field = {static_cast<int>(*value), line_number};
      return {};
    }
  for (const RootRule& rule : root_rules)
    if (key == rule.key) {
      const auto row = metadata::read_resp_root(line, rule.name);
      if (!row)
        return base::fail(row.error());
      (parsed.*rule.roots).push_back(RespRoot{row->index, row->re, row->im, line_number});
      return {};
    }
  return {};
}

base::Result<RespParse, RespError> parse_resp(const std::vector<std::string>& lines,
                                              std::size_t first) {
  RespParse result;
  result.end = first;
  if (holds_only_blanks(lines, first))
    return base::fail(RespError{0, "the file is empty", true, first});
  for (std::size_t i = first; i < lines.size(); ++i) {
    const int line_number = static_cast<int>(i) + 1;
    if (const auto text = check_resp_line(lines[i]); !text)
      return base::fail(RespError{line_number, text.error(), false, i});
    // Set before the line is parsed, so that it counts as read even when it is the one that ends
    // the response.
    result.end = i + 1;
    if (auto read = parse_resp_line(lines[i], line_number, result.resp); !read)
      return base::fail(RespError{line_number, read.error(), true, i + 1});
    // Stopping here keeps later stages, which repeat the same keys, from overwriting the first
    // stage's values.
    if (result.resp.stage_ended())
      return result;
  }
  // Running out of lines before B058F06 is no error; the caller can tell by stage_ended().
  return result;
}

} // namespace zephran
