// Editing of a typed console line: the caret, insertion and deletion at it,
// and recall of earlier lines.
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "platform/qt/line_editor.h"

using platform::qt::KeyStroke;
using platform::qt::LineEditor;
using platform::qt::LineHistory;

namespace {

// Feeds key strokes to a LineEditor and checks the text, the caret and the outcome of each kind of
// key. The helper key makes a stroke with a code and no text, and text makes one with text and an
// unknown code, so that a case can mix movement with typing. Each editor is built on a
// LineHistory; Up and Down walk through its lines, and the line being typed comes back after the
// newest.
KeyStroke key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return KeyStroke{code, QString(), modifiers, false};
}

// One stroke may carry several characters, which go in together at the caret.
KeyStroke text(const QString& typed) { return KeyStroke{Qt::Key_unknown, typed, {}, false}; }

TEST(LineEditor, KeysEditAtTheCaret) {
  const KeyStroke left = key(Qt::Key_Left), right = key(Qt::Key_Right);
  const struct {
    const char* what;
    std::vector<KeyStroke> keys;
    QString line;
    // Counted in UTF-16 code units, not characters. In the case with U+1D11E between a and b the
    // caret starts at 4, and Left takes it to 3 and then to 1; Backspace removes the a and leaves
    // it at 0.
    qsizetype caret;
  } cases[] = {
      {"typed", {text("l"), text("p"), text("1")}, "lp1", 3},
      {"inserted before the caret", {text("l1"), left, text("p")}, "lp1", 2},
      {"Backspace in the middle", {text("lxp1"), left, left, key(Qt::Key_Backspace)}, "lp1", 1},
      {"Delete in the middle",
       {text("lxp1"), key(Qt::Key_Home), right, key(Qt::Key_Delete)},
       "lp1",
       1},
      {"Home and End",
       {text("p"), key(Qt::Key_Home), text("l"), key(Qt::Key_End), text("1")},
       "lp1",
       3},
      {"Ctrl+A and Ctrl+E",
       {text("p"), key(Qt::Key_A, Qt::ControlModifier), text("l"),
        key(Qt::Key_E, Qt::ControlModifier), text("1")},
       "lp1",
       3},
      {"Backspace at the start and Delete at the end do nothing",
       {text("ab"), key(Qt::Key_Delete), key(Qt::Key_Home), key(Qt::Key_Backspace), left},
       "ab",
       0},
      {"Right stops at the end", {text("ab"), right, right}, "ab", 2},
      {"control characters and other Ctrl keys type nothing",
       {text("a"), KeyStroke{Qt::Key_B, "\x02", Qt::ControlModifier, false}, text("\t"), text("b")},
       "ab",
       2},
      // U+1D11E, two code units: the caret never stands between them.
      {"a character beyond 16 bits is one step",
       {text("a"), text(QString::fromUcs4(U"\U0001D11E")), text("b"), left, left,
        key(Qt::Key_Backspace)},
       QString::fromUcs4(U"\U0001D11Eb"),
       0},
      {"Delete takes a whole character beyond 16 bits",
       {text(QString::fromUcs4(U"\U0001D11Eb")), key(Qt::Key_Home), key(Qt::Key_Delete)},
       "b",
       0},
  };
  // One empty history serves all cases, as none of them uses Up or Down.
  const LineHistory none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor for each case, so that no text or caret carries over.
    LineEditor line(none);
    for (const KeyStroke& k : c.keys)
      EXPECT_NE(line.apply(k), LineEditor::Outcome::entered);
    EXPECT_EQ(line.text(), c.line);
    EXPECT_EQ(line.caret(), c.caret);
  }
}

// Return and the keypad's Enter both report entered and leave the text in place, so it can still
// be read afterwards; a second one reports the same again.
TEST(LineEditor, EnterEndsTheLineAndOtherKeysAreIgnored) {
  const LineHistory none;
  LineEditor line(none);
  line.apply(text("20"));
  EXPECT_EQ(line.apply(key(Qt::Key_F5)), LineEditor::Outcome::ignored);
  EXPECT_EQ(line.apply(key(Qt::Key_Return)), LineEditor::Outcome::entered);
  EXPECT_EQ(line.apply(key(Qt::Key_Enter)), LineEditor::Outcome::entered);
  EXPECT_EQ(line.text(), "20");
}

TEST(LineEditor, UpAndDownRecallEarlierLines) {
  LineHistory history;
  for (const char* entered : {"lp1", "20", "20", "", "hp2"})
    history.add(entered);
  // Empty lines and a repeat of the newest are not kept twice.
  EXPECT_EQ(history.lines(), QStringList({"lp1", "20", "hp2"}));

  LineEditor line(history);
  // Typed before any recall, so that the last steps can show it coming back.
  line.apply(text("dr"));
  // All steps act on the same editor, each starting where the one before left off, so their order
  // matters.
  const std::vector<std::pair<int, QString>> steps = {
      {Qt::Key_Up, "hp2"},  {Qt::Key_Up, "20"},
      {Qt::Key_Up, "lp1"},  {Qt::Key_Up, "lp1"}, // the oldest stays
      {Qt::Key_Down, "20"}, {Qt::Key_Down, "hp2"},
      {Qt::Key_Down, "dr"}, // past the newest: the line that was being typed
      {Qt::Key_Down, "dr"},
  };
  for (const auto& [code, expected] : steps) {
    line.apply(key(code));
    EXPECT_EQ(line.text(), expected);
    EXPECT_EQ(line.caret(), expected.size()); // the caret at the end
  }
  // A recalled line is edited like a typed one.
  line.apply(key(Qt::Key_Up));
  // The caret stands at the end of the recalled "hp2": Backspace leaves "hp", and the typed 1
  // makes it "hp1".
  line.apply(key(Qt::Key_Backspace));
  line.apply(text("1"));
  EXPECT_EQ(line.text(), "hp1");
  EXPECT_EQ(history.lines().back(), "hp2"); // the history itself is untouched
}

} // namespace
