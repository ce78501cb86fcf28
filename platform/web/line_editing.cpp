/*
 * Edits one line of UTF-8 text by key names, with caret_ as a byte offset that the position
 * helpers keep on character starts. apply picks one action per key, and recall swaps the text with
 * an entry of the caller's history. recalled_ equal to history_.size() means the line being typed,
 * so the history must not grow while an editing is still in use; remember_line is for after it.
 */
#include "platform/web/line_editing.h"

namespace platform::web {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// A printable key: one character, however many bytes (a DOM key name such
/// as "Enter" is longer than one character).
bool is_character(const std::string& key) {
  if (key.empty() || static_cast<unsigned char>(key[0]) < 0x20 || key[0] == 0x7F)
    return false;
  std::size_t characters = 0;
  // Counts the bytes that start a character: "é" has two bytes but one start, while "Enter" has
  // five.
  for (char c : key)
    characters += is_continuation(c) ? 0 : 1;
  return characters == 1;
}

} // namespace

LineEditing::LineEditing(const std::vector<std::string>& history)
    : history_(history), recalled_(history.size()) {}

LineEditing::Outcome LineEditing::apply(const Key& key) {
  const std::string& k = key.key;
  if (k == "Enter")
    return Outcome::entered;
  if (key.ctrl && (k == "a" || k == "A"))
    caret_ = 0;
  else if (key.ctrl && (k == "e" || k == "E"))
    caret_ = text_.size();
  else if (key.ctrl)
    return Outcome::ignored;
  else if (k == "Home")
    caret_ = 0;
  else if (k == "End")
    caret_ = text_.size();
  else if (k == "ArrowLeft")
    caret_ = previous_position();
  else if (k == "ArrowRight")
    caret_ = next_position();
  else if (k == "Backspace" && caret_ > 0) {
    const std::size_t from = previous_position();
    text_.erase(from, caret_ - from);
    caret_ = from;
  } else if (k == "Delete" && caret_ < text_.size())
    text_.erase(caret_, next_position() - caret_);
  else if (k == "ArrowUp" && recalled_ > 0)
    recall(recalled_ - 1);
  else if (k == "ArrowDown" && recalled_ < history_.size())
    recall(recalled_ + 1);
  else if (is_character(k))
    insert(k);
  else if (k != "Backspace" && k != "Delete" && k != "ArrowUp" && k != "ArrowDown")
    return Outcome::ignored;
  return Outcome::edited;
}

void LineEditing::clear() {
  text_.clear();
  caret_ = 0;
  recalled_ = history_.size();
}

void LineEditing::insert(const std::string& typed) {
  text_.insert(caret_, typed);
  caret_ += typed.size();
}

void LineEditing::recall(std::size_t index) {
  // Only a move away from the typed line saves it. With 2 history lines, Up goes from 2 to 1 and
  // saves, and Down to 2 brings it back; changes made to a recalled line are lost on the next
  // move.
  if (recalled_ == history_.size())
    typed_ = text_;
  recalled_ = index;
  text_ = index < history_.size() ? history_[index] : typed_;
  caret_ = text_.size();
}

std::size_t LineEditing::previous_position() const {
  std::size_t p = caret_;
  // Steps back before it tests: from offset 2 behind "é" it sees the second byte at 1, goes on and
  // stops at 0.
  while (p > 0 && is_continuation(text_[--p])) {
  }
  return p;
}

std::size_t LineEditing::next_position() const {
  std::size_t p = caret_;
  if (p < text_.size())
    ++p;
  while (p < text_.size() && is_continuation(text_[p]))
    ++p;
  return p;
}

void remember_line(std::vector<std::string>& history, const std::string& line) {
  if (line.empty() || (!history.empty() && history.back() == line))
    return;
  history.push_back(line);
}

} // namespace platform::web
