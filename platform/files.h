#pragma once
/// \file
/// Text files as the programs read and write them: whole files, lines with
/// any of the three line ends, items separated by commas and line ends, and
/// the atomic writer that never leaves a half-written file.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

/// Splits a text into lines; LF, CRLF and CR all end a line. A last line
/// without a line end counts; a line end at the very end adds no empty line.
std::vector<std::string> split_lines(const std::string& text);

/// Reads items from a text: an item ends at a comma or a line end (LF, CRLF,
/// CR); a number also ends at a blank or a tab.
class TextItemReader {
public:
  explicit TextItemReader(const std::string& text) : text_(text) {}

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
  int line_number() const;

private:
  void skip_separator_after_item();
  const std::string& text_;
  std::size_t pos_ = 0;
};

/// Reads a whole file; on failure error says why (for a message).
bool read_whole_file(const std::string& path, std::string& text, std::string& error);

/// Writes text to a temporary file beside path and renames it over path when
/// all of it is written. On failure the temporary file is removed, path is
/// left as it was, and error says why. fail_after, when set, simulates a full
/// disk after that many bytes (for tests).
bool write_file_atomically(const std::string& path, const std::string& text,
                           std::string& error, long fail_after = -1);

/// The absolute, normalised form of a path relative to the current directory.
std::string absolute_path(const std::string& path);

/// Current working directory.
std::string working_directory();

/// True when path names an existing regular file.
bool regular_file_exists(const std::string& path);

} // namespace platform
