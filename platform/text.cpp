/*
 * Cuts text into whole lines, or walks it item by item through one position, pos_, that number and
 * text reads share, so the two can alternate. Each read takes an item and then at most one comma
 * or line end after it. line_ moves on only as a line end is consumed, so item_line_ is noted
 * before the separator goes.
 */
#include "platform/text.h"

#include "platform/console.h"

namespace platform {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!is_line_end(c)) {
      ++i;
      continue;
    }
    lines.emplace_back(text, start, i - start);
    // Taking CRLF in one step keeps its LF from adding an empty line.
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size())
    lines.emplace_back(text, start, text.size() - start);
  return lines;
}

bool TextItemReader::skip_line_end() {
  if (at(pos_, '\r'))
    pos_ += at(pos_ + 1, '\n') ? 2 : 1;
  else if (at(pos_, '\n'))
    ++pos_;
  else
    return false;
  ++line_;
  return true;
}

void TextItemReader::skip_blanks() {
  while (pos_ < text_.size() && is_blank(text_[pos_]))
    ++pos_;
}

void TextItemReader::skip_separator_after_item() {
  skip_blanks();
  if (at(pos_, ','))
    ++pos_;
  else
    skip_line_end();
}

TextItemReader::Number TextItemReader::next_number(double& value, std::string& item) {
  do
    skip_blanks();
  while (skip_line_end());
  if (pos_ >= text_.size())
    return Number::end_of_text;
  item_line_ = line_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !is_blank(text_[pos_]) && !is_line_end(text_[pos_]) &&
         text_[pos_] != ',')
    ++pos_;
  item.assign(text_, start, pos_ - start);
  // For the text "5 ,\n7" this takes the blank and the comma but not the line end. A following
  // next_number skips that line end and finds 7, while next_text_item would return an empty item
  // for it.
  skip_separator_after_item();
  const auto number = read_typed_number(item);
  if (number) {
    value = *number;
    return Number::ok;
  }
  return number.error() == base::NumberFault::too_large ? Number::not_finite : Number::not_a_number;
}

bool TextItemReader::at_end() const {
  for (std::size_t i = pos_; i < text_.size(); ++i)
    if (!is_blank(text_[i]) && !is_line_end(text_[i]))
      return false;
  return true;
}

std::string TextItemReader::next_text_item() {
  skip_blanks();
  item_line_ = line_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !is_line_end(text_[pos_]) && text_[pos_] != ',')
    ++pos_;
  std::string item(text_, start, pos_ - start);
  while (!item.empty() && is_blank(item.back()))
    item.pop_back();
  skip_separator_after_item();
  return item;
}

} // namespace platform
