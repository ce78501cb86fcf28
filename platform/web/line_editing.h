#pragma once
/// \file
/// The typed console line of the page, edited with the window's keys: a caret
/// that moves by whole characters, insertion and deletion at it, Home/End
/// (Ctrl+A, Ctrl+E), and Up/Down over the lines entered earlier in the run.
/// Text is UTF-8; positions are bytes and never fall inside a character.

#include <cstddef>
#include <string>
#include <vector>

namespace platform::web {

/// A key as the page reports it: key is the name of the DOM's KeyboardEvent
/// ("a", "Enter", "ArrowLeft"), ctrl whether Control was held.
struct Key {
  std::string key;
  bool ctrl = false;
};

class LineEditing {
public:
  enum class Outcome {
    edited,  ///< the line or the caret may have changed
    entered, ///< Enter: the line is complete
    ignored, ///< not an editing key
  };

  /// history holds the lines entered so far, oldest first; it must outlive
  /// the editing.
  explicit LineEditing(const std::vector<std::string>& history);

  Outcome apply(const Key& key);
  /// Empties the line (a refused line is typed again).
  void clear();
  const std::string& text() const { return text_; }
  std::size_t caret() const { return caret_; }

private:
  void insert(const std::string& typed);
  void recall(std::size_t index);
  std::size_t previous_position() const;
  std::size_t next_position() const;

  const std::vector<std::string>& history_;
  std::string text_;
  std::size_t caret_ = 0;
  std::size_t recalled_; ///< index of the history line shown; its size: none
  std::string typed_;    ///< the line being typed before Up was pressed
};

/// Keeps line as the newest of history: an empty line, or one equal to the
/// newest, is not kept again.
void remember_line(std::vector<std::string>& history, const std::string& line);

} // namespace platform::web
