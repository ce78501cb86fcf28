#pragma once
/// \file
/// The editing of one typed console line, as in any text field: a caret
/// that moves by whole characters, insertion and deletion at the caret, and
/// recall of the lines entered earlier in the run.

#include <QString>
#include <QStringList>

#include "platform/qt/input_queue.h"

namespace platform::qt {

/// The lines entered so far in this run, oldest first.
class LineHistory {
public:
  /// Keeps line as the newest; an empty line, or one equal to the newest, is
  /// not kept again.
  void add(const QString& line);
  const QStringList& lines() const { return lines_; }

private:
  QStringList lines_;
};

/// One line being typed. Positions count UTF-16 code units and never fall
/// inside a surrogate pair.
class LineEditor {
public:
  /// What a key did to the line.
  enum class Outcome {
    edited,  ///< the line or the caret may have changed
    entered, ///< Enter: the line is complete
    ignored, ///< not an editing key
  };

  /// history is read for Up and Down; it must outlive the editor.
  explicit LineEditor(const LineHistory& history);

  /// Applies one key: printable text is inserted at the caret; Left, Right,
  /// Home, End (Ctrl+A, Ctrl+E), Backspace, Delete edit; Up and Down show
  /// older and newer lines of the history, and Down past the newest brings
  /// back the line that was being typed.
  Outcome apply(const KeyStroke& key);
  /// Empties the line (a refused line is typed again).
  void clear();

  const QString& text() const { return text_; }
  /// The caret: the number of code units before it.
  qsizetype caret() const { return caret_; }

private:
  void insert(const QString& typed);
  void recall(qsizetype index);
  qsizetype previous_position() const;
  qsizetype next_position() const;

  const LineHistory& history_;
  QString text_;
  qsizetype caret_ = 0;
  qsizetype recalled_ = 0; ///< index in the history shown; its size: none
  QString draft_;          ///< the line typed before the first recall
};

} // namespace platform::qt
