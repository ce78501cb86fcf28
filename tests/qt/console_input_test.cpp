// Typed console input in the window, and Ctrl+S, which saves the canvas
// without the program seeing a key.
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "canvas_test_support.h"
#include "platform/qt/png_file.h"
#include "window_test_support.h"

using tz_test::same_pixels;
using tz_test::TestWindow;

namespace {

/// The canvas a fresh renderer shows after printing lines at (x, y) in the
/// default console font.
QImage printed_reference(QSize size, double x, double y, const std::vector<std::string>& lines) {
  auto reference = std::make_unique<tz_test::PaintedCanvas>();
  reference->open_window(size.width(), size.height(), "reference");
  reference->set_console_position(x, y);
  for (const std::string& line : lines)
    reference->console_print(line, true);
  return reference->image();
}

void type(QWidget* window, const QString& text) {
  QTest::keyClicks(window, text);
  QTest::keyClick(window, Qt::Key_Return);
}

class ConsoleInputTest : public testing::Test {
protected:
  void SetUp() override { t.platform->set_console_position(20, 30); }
  platform::qt::CanvasRenderer& renderer() { return *platform::qt::renderer_of(*t.platform); }
  TestWindow t;
};

TEST_F(ConsoleInputTest, ReturnsTheTypedLineWithBackspaceApplied) {
  // Typed while the input waits.
  QTimer::singleShot(20, t.window, [&] {
    QTest::keyClicks(t.window, "lpx");
    QTest::keyClick(t.window, Qt::Key_Backspace);
    type(t.window, "1");
  });
  EXPECT_EQ(t.platform->console_input(), "lp1");
  // The line stays on the canvas as typed; the position is on the next line,
  // at the console's left edge.
  EXPECT_TRUE(same_pixels(renderer().image(), printed_reference({300, 200}, 20, 30, {"lp1"})));
  EXPECT_EQ(renderer().model().console_x(), platform::canvas::console_margin);
  EXPECT_EQ(renderer().model().console_y(), 30 + renderer().model().console_line_height());
}

TEST_F(ConsoleInputTest, OnlyKeysTypedWhileTheLineWaitsCount) {
  // Typed at the panels, with no line asked for: not kept for the next one.
  type(t.window, "dif");
  t.platform->poll_events();
  QTimer::singleShot(20, t.window, [&] { type(t.window, "lp1"); });
  EXPECT_EQ(t.platform->console_input(), "lp1");
  // Nor are keys typed after Enter, before the next line is asked for.
  QTimer::singleShot(20, t.window, [&] {
    type(t.window, "2");
    type(t.window, "late");
  });
  EXPECT_EQ(t.platform->console_input_number(), 2);
  t.platform->pause(30);
  QTimer::singleShot(20, t.window, [&] { type(t.window, "lp2"); });
  EXPECT_EQ(t.platform->console_input(), "lp2");
}

/// True when column x of the window is dark in every row from top to bottom.
bool dark_column(QWidget* window, int x, int top, int bottom) {
  const QImage shown = window->grab().toImage();
  for (int y = top; y <= bottom; ++y)
    if (qGray(shown.pixel(x, y)) >= 128)
      return false;
  return true;
}

TEST_F(ConsoleInputTest, EditingKeysAndRecallGiveTheExpectedLine) {
  const int line_height = renderer().model().console_line_height();
  bool caret_at_start = false, caret_at_end = true;
  QTimer::singleShot(20, t.window, [&] {
    QTest::keyClicks(t.window, "lx1");
    QTest::keyClick(t.window, Qt::Key_Left);
    QTest::keyClick(t.window, Qt::Key_Backspace); // the x in the middle
    QTest::keyClick(t.window, Qt::Key_Home);
  });
  QTimer::singleShot(120, t.window, [&] {
    // The caret stands before the first character, not after the last.
    caret_at_start = dark_column(t.window, 21, 30, 30 + line_height - 1);
    caret_at_end = dark_column(t.window, 21 + 2 * int(renderer().model().print_zone_pixels() / 14),
                               30, 30 + line_height - 1);
    QTest::keyClick(t.window, Qt::Key_End);
    QTest::keyClick(t.window, Qt::Key_Left);
    QTest::keyClicks(t.window, "p");
    type(t.window, "");
  });
  EXPECT_EQ(t.platform->console_input(), "lp1");
  EXPECT_TRUE(caret_at_start);
  EXPECT_FALSE(caret_at_end);
  // Only the line as entered is on the canvas, whatever was edited on it.
  EXPECT_TRUE(same_pixels(renderer().image(), printed_reference({300, 200}, 20, 30, {"lp1"})));

  // Up recalls the lines entered earlier in the run, newest first.
  QTimer::singleShot(20, t.window, [&] { type(t.window, "20"); });
  EXPECT_EQ(t.platform->console_input_number(), 20);
  QTimer::singleShot(20, t.window, [&] {
    QTest::keyClick(t.window, Qt::Key_Up);
    QTest::keyClick(t.window, Qt::Key_Up);
    QTest::keyClick(t.window, Qt::Key_Backspace);
    type(t.window, "2");
  });
  EXPECT_EQ(t.platform->console_input(), "lp2");
}

TEST_F(ConsoleInputTest, NumberInputRefusesTextThatIsNoFiniteNumber) {
  QTimer::singleShot(20, t.window, [&] {
    for (const char* refused : {"abc", "", "1e999", "12,5", "-"})
      type(t.window, refused);
    type(t.window, "12.5");
  });
  EXPECT_EQ(t.platform->console_input_number(), 12.5);
  // Refused lines were erased: only the accepted one is on the canvas.
  EXPECT_TRUE(same_pixels(renderer().image(), printed_reference({300, 200}, 20, 30, {"12.5"})));
}

TEST_F(ConsoleInputTest, CtrlSSavesTheCanvasAndIsNoKeyForTheProgram) {
  QTemporaryDir scratch;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(scratch.path()));
  t.platform->set_colour(12);
  t.platform->fill_rectangle(10, 10, 120, 60);
  const QImage before = renderer().image();

  QTimer::singleShot(20, t.window, [&] {
    QTest::keyClick(t.window, Qt::Key_S, Qt::ControlModifier);
    type(t.window, "ok");
  });
  const std::string typed = t.platform->console_input();
  QDir::setCurrent(previous);

  EXPECT_EQ(typed, "ok");
  const QStringList saved = QDir(scratch.path()).entryList({"*.png"});
  ASSERT_EQ(saved.size(), 1);
  EXPECT_TRUE(QRegularExpression("^tealwave-\\d{8}-\\d{6}\\.png$").match(saved.front()).hasMatch())
      << saved.front().toStdString();
  const QString path = QDir(scratch.path()).absoluteFilePath(saved.front());
  EXPECT_TRUE(same_pixels(QImage(path), before));
  EXPECT_EQ(t.window->windowTitle(), "saved " + path);
}

TEST_F(ConsoleInputTest, CtrlSDoesNotEndWaitKey) {
  QTemporaryDir scratch;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(scratch.path()));
  bool key_sent = false;
  QTimer::singleShot(10, t.window,
                     [&] { QTest::keyClick(t.window, Qt::Key_S, Qt::ControlModifier); });
  QTimer::singleShot(80, t.window, [&] {
    key_sent = true;
    QTest::keyClick(t.window, Qt::Key_Q);
  });
  t.platform->wait_key();
  QDir::setCurrent(previous);
  EXPECT_TRUE(key_sent);
  EXPECT_EQ(QDir(scratch.path()).entryList({"*.png"}).size(), 1);
}

TEST(SnapshotName, IsTheProgramInLowerCaseAndTheLocalTime) {
  const QDateTime when(QDate(2026, 12, 21), QTime(8, 15, 0));
  EXPECT_EQ(platform::qt::snapshot_file_name("Tealwave", when), "tealwave-20261221-081500.png");
  EXPECT_EQ(platform::qt::snapshot_file_name("Tealwave", when, "svg"),
            "tealwave-20261221-081500.svg");

  QTemporaryDir scratch;
  const QString first = platform::qt::free_snapshot_path(scratch.path(), "Zephran", when);
  EXPECT_EQ(first, QDir(scratch.path()).absoluteFilePath("zephran-20261221-081500.png"));
  ASSERT_TRUE(platform::qt::write_png(QImage(4, 4, QImage::Format_RGB32), first));
  EXPECT_EQ(platform::qt::free_snapshot_path(scratch.path(), "Zephran", when),
            QDir(scratch.path()).absoluteFilePath("zephran-20261221-081500-2.png"));
  // Each kind of picture is numbered on its own.
  EXPECT_EQ(platform::qt::free_snapshot_path(scratch.path(), "Zephran", when, "svg"),
            QDir(scratch.path()).absoluteFilePath("zephran-20261221-081500.svg"));
}

} // namespace
