/*
 * Turns key strokes into changes of one line of text, its caret and the history entry shown. Each
 * stroke goes through apply, which moves or deletes by whole surrogate pairs, recalls a line or
 * inserts text. The history is only read here; the caller adds the finished line.
 */
#include "platform/qt/line_editor.h"

namespace platform::qt {

void LineHistory::add(const QString& line) {
  if (line.isEmpty() || (!lines_.isEmpty() && lines_.back() == line))
    return;
  lines_.push_back(line);
}

LineEditor::LineEditor(const LineHistory& history)
    : history_(history), recalled_(history.lines().size()) {}

qsizetype LineEditor::previous_position() const {
  qsizetype at = caret_ - 1;
  // Needs a caret above 0. With one pair before caret 2, at is 1, on the low half, and steps back
  // to 0.
  if (at > 0 && text_[at].isLowSurrogate() && text_[at - 1].isHighSurrogate())
    --at;
  return at;
}

qsizetype LineEditor::next_position() const {
  qsizetype at = caret_ + 1;
  if (at < text_.size() && text_[at].isLowSurrogate() && text_[at - 1].isHighSurrogate())
    ++at;
  return at;
}

void LineEditor::insert(const QString& typed) {
  QString kept;
  // Control characters are dropped; surrogate halves do not count as printable alone, so they are
  // let through by name.
  for (const QChar c : typed)
    if (c.isPrint() || c.isSurrogate())
      kept += c;
  text_.insert(caret_, kept);
  caret_ += kept.size();
}

void LineEditor::recall(qsizetype index) {
  const QStringList& lines = history_.lines();
  // Up at the oldest line asks for -1 and Down at the typed line for size + 1; both change
  // nothing.
  if (index < 0 || index > lines.size() || index == recalled_)
    return;
  // Must run before recalled_ changes. Only the typed line is kept: edits to a recalled line are
  // lost at the next recall.
  if (recalled_ == lines.size())
    draft_ = text_;
  recalled_ = index;
  text_ = index == lines.size() ? draft_ : lines[index];
  caret_ = text_.size();
}

void LineEditor::clear() {
  text_.clear();
  caret_ = 0;
  // Counts as a typed line again, so the next Up overwrites the old draft.
  recalled_ = history_.lines().size();
}

LineEditor::Outcome LineEditor::apply(const KeyStroke& key) {
  const bool control = key.modifiers & Qt::ControlModifier;
  switch (key.key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return Outcome::entered;
  case Qt::Key_Left:
    if (caret_ > 0)
      caret_ = previous_position();
    return Outcome::edited;
  case Qt::Key_Right:
    if (caret_ < text_.size())
      caret_ = next_position();
    return Outcome::edited;
  case Qt::Key_Home:
    caret_ = 0;
    return Outcome::edited;
  case Qt::Key_End:
    caret_ = text_.size();
    return Outcome::edited;
  case Qt::Key_Backspace:
    if (caret_ > 0) {
      const qsizetype from = previous_position();
      text_.remove(from, caret_ - from);
      caret_ = from;
    }
    return Outcome::edited;
  case Qt::Key_Delete:
    if (caret_ < text_.size())
      text_.remove(caret_, next_position() - caret_);
    return Outcome::edited;
  case Qt::Key_Up:
    recall(recalled_ - 1);
    return Outcome::edited;
  case Qt::Key_Down:
    recall(recalled_ + 1);
    return Outcome::edited;
  default:
    break;
  }
  if (control && (key.key == Qt::Key_A || key.key == Qt::Key_E)) {
    caret_ = key.key == Qt::Key_A ? 0 : text_.size();
    return Outcome::edited;
  }
  // Ctrl with any other key inserts nothing, even if the key carries text.
  if (control || key.text.isEmpty())
    return Outcome::ignored;
  insert(key.text);
  return Outcome::edited;
}

} // namespace platform::qt
