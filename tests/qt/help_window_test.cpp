// The help window of F1: the README's own text, placed beside the program's
// window, closed with Escape, and no key for the program.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "canvas_test_support.h"
#include "platform/qt/help_window.h"
#include "window_test_support.h"

using platform::qt::HelpWindow;
using tz_test::TestWindow;

namespace {

// Compares the help text with the README in the source tree, then checks where HelpWindow is
// placed and how it handles keys. readme_section cuts the expected lines out of the text that
// readme loads, so rewording the README needs no change in that comparison, while renaming one of
// the headings does. The last test opens the help while console_input is waiting: timers set
// beforehand deliver the keys from within its event loop, and the results are compared once it
// returns.
QString readme() {
  QFile file(TZ_SOURCE_DIR "/README.md");
  // EXPECT, as a fatal assertion cannot be used in a function that returns a value. After a
  // failure the text is empty, and the section size check in the test fails as well.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll());
}

/// The lines of the README's section "## title", heading included, up to the
/// next section.
QStringList readme_section(const QString& title) {
  const QStringList lines = readme().split('\n');
  QStringList section;
  bool inside = false;
  for (const QString& line : lines) {
    // Each second-level heading decides anew whether its lines belong. A "### " line does not
    // start with "## ", so subsections stay with their section.
    if (line.startsWith("## "))
      inside = line == "## " + title;
    if (inside)
      section << line;
  }
  return section;
}

TEST(HelpText, IsTheReadmesTourFilesAndKeysOfTheProgram) {
  const struct {
    const char* program;
    const char* other_tour;
  } cases[] = {{"Tealwave", "A tour of Zephran"}, {"Zephran", "A tour of Tealwave"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const QString help = QString::fromStdString(platform::qt::help_markdown(c.program));
    const QStringList titles = {QString("A tour of ") + c.program, "Files", "Keys"};
    for (const QString& title : titles) {
      const QStringList section = readme_section(title);
      // A missing or renamed heading gives an empty section, for which the loop below would pass
      // without comparing anything.
      ASSERT_GT(section.size(), 2) << title.toStdString();
      // Lines are looked up one by one, so neither their order nor their number in the help is
      // checked; blank lines match trivially.
      for (const QString& line : section) {
        if (line.startsWith("![")) // pictures are left out
          EXPECT_FALSE(help.contains(line)) << line.toStdString();
        else
          EXPECT_TRUE(help.contains(line)) << line.toStdString();
      }
    }
    EXPECT_FALSE(help.contains(c.other_tour));
    EXPECT_FALSE(help.contains("## Installing"));
  }
  // A name other than the two programs' gets an empty text.
  EXPECT_EQ(platform::qt::help_markdown("session"), "");
}

TEST(HelpWindow, StandsBesideTheMainWindowWhereThereIsRoom) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  enum class Side { right, left, screen_right };
  // In the second case the main window ends 11 pixels before the right edge of the area, which
  // forces the left side. The third leaves about (width - 300) / 2 on either side and expects that
  // to be too narrow for the help.
  const struct {
    const char* what;
    QRect main;
    Side side;
  } cases[] = {
      {"room on the right", QRect(area.left() + 10, area.top() + 10, 200, 250), Side::right},
      {"room on the left only", QRect(area.right() - 210, area.top() + 10, 200, 250), Side::left},
      {"no room: at the right edge of the screen",
       QRect(area.left() + (area.width() - 300) / 2, area.top() + 10, 300, 250),
       Side::screen_right},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget main;
    main.setGeometry(c.main);
    main.show();
    HelpWindow help("help", "# Help", nullptr);
    help.show_beside(main);
    EXPECT_TRUE(help.isVisible());
    // Positions are compared with window frames included, so that the frames touch without
    // overlapping; the heights below are those without frames.
    const QRect placed = help.frameGeometry();
    const QRect beside = main.frameGeometry();
    // QRect::right() is left + width - 1, so the first free column is right() + 1: a frame from 10
    // with width 200 has right() 209, and the help starts at 210.
    const int expected_x = c.side == Side::right  ? beside.right() + 1
                           : c.side == Side::left ? beside.left() - placed.width()
                                                  : area.right() + 1 - placed.width();
    EXPECT_EQ(placed.left(), expected_x);
    EXPECT_EQ(placed.top(), beside.top());
    EXPECT_EQ(help.height(), main.height());
  }
}

/// The program's help window of the application, if one is shown.
HelpWindow* shown_help() {
  // A hidden help window does not count, so null means closed even if the widget still exists.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* help = dynamic_cast<HelpWindow*>(widget); help && help->isVisible())
      return help;
  return nullptr;
}

TEST(HelpWindow, F1OpensItAndEscapeClosesItWithoutAKeyForTheProgram) {
  TestWindow t;
  t.platform->set_console_position(20, 30);
  t.platform->fill_rectangle(10, 10, 60, 20);
  QString title, text;
  bool closed_by_escape = false;
  // F1 goes to the main window at 20 ms and the help is looked for at 80 ms; the gap gives it time
  // to open.
  QTimer::singleShot(20, t.window, [&] { QTest::keyClick(t.window, Qt::Key_F1); });
  QTimer::singleShot(80, t.window, [&] {
    HelpWindow* help = shown_help();
    ASSERT_NE(help, nullptr);
    title = help->windowTitle();
    text = help->toPlainText();
    QTest::keyClick(help, Qt::Key_Escape);
    // Read at once, before the typing below, so it records the effect of Escape alone.
    closed_by_escape = shown_help() == nullptr;
    QTest::keyClicks(t.window, "lp1");
    // Return ends the line, and with it the wait in console_input. The result "lp1" then shows
    // that F1 and Escape added nothing to it.
    QTest::keyClick(t.window, Qt::Key_Return);
  });
  EXPECT_EQ(t.platform->console_input(), "lp1");
  EXPECT_EQ(title, QString::fromUtf8("Tealwave — help"));
  EXPECT_TRUE(text.contains("A tour of Tealwave"));
  EXPECT_TRUE(text.contains("draw an amplitude spectrum with the mouse")); // a table cell
  EXPECT_TRUE(closed_by_escape);
  // The help is beside the canvas, never on it: the canvas holds only the line.
  auto reference = std::make_unique<tz_test::PaintedCanvas>();
  // The reference repeats the drawing calls without any help window and prints the line instead of
  // typing it; equal pixels mean that opening and closing the help left no trace.
  reference->open_window(300, 200, "reference");
  reference->fill_rectangle(10, 10, 60, 20);
  reference->set_console_position(20, 30);
  reference->console_print("lp1", true);
  EXPECT_TRUE(
      tz_test::same_pixels(platform::qt::renderer_of(*t.platform)->image(), reference->image()));
}

} // namespace
