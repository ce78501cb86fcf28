#pragma once
/// \file
/// The characters, lines and items of the text files both programs read:
/// blanks, the three line ends, whole lines, and items separated by commas
/// and line ends.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// A blank or a tab: what separates numbers on a line.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// LF or CR (CRLF is read as one line end).
inline bool is_line_end(char c) { return c == '\n' || c == '\r'; }

/// The UTF-8 byte-order mark some editors put at the start of a text file;
/// the file layer drops it when it reads a file.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

/// Splits a text into lines; LF, CRLF and CR all end a line. A last line
/// without a line end counts; a line end at the very end adds no empty line.
std::vector<std::string> split_lines(const std::string& text);

/// Reads items from a text it holds a copy of: an item ends at a comma or a
/// line end (LF, CRLF, CR); a number also ends at a blank or a tab.
class TextItemReader {
public:
  explicit TextItemReader(std::string text) : text_(std::move(text)) {}

  /// Outcome of reading a number.
  enum class Number { ok, end_of_text, not_a_number, not_finite };

  /// Reads the next number, skipping blanks, tabs and line ends before it.
  /// On not_a_number or not_finite, item holds the offending text.
  Number next_number(double& value, std::string& item);

  /// True when nothing but blanks, tabs and line ends remains.
  bool at_end() const;

  /// Reads the next text item: leading blanks skipped, up to the next comma or
  /// line end (not included); trailing blanks removed.
  std::string next_text_item();

  /// Number of the line (from 1) where the reader stands.
  int line_number() const { return line_; }
  /// Number of the line (from 1) on which the item read last starts.
  int item_line() const { return item_line_; }

private:
  /// Consumes one line end (CRLF as one) at the reader's position, if any.
  bool skip_line_end();
  void skip_blanks();
  void skip_separator_after_item();
  bool at(std::size_t pos, char c) const { return pos < text_.size() && text_[pos] == c; }

  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int item_line_ = 1;
};

} // namespace platform
