// The window's status line: what it says at each kind of wait, the pointer's
// readout in canvas pixels whatever the window's scale, the notices, and
// that it lies below the canvas and never in it.
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "platform/qt/window_platform.h"
#include "window_test_support.h"

using tz_test::send_mouse;
using tz_test::TestWindow;
using tz_test::when_modal;

namespace {

namespace qt = platform::qt;

void type(QWidget* window, const QString& text) {
  QTest::keyClicks(window, text);
  QTest::keyClick(window, Qt::Key_Return);
}

/// Says where it was asked, in canvas pixels.
class EchoReadout final : public platform::PointerReadout {
public:
  std::string describe(double x, double y) const override {
    if (x < 0 || y < 0)
      return {};
    return "at " + std::to_string(static_cast<int>(std::lround(x))) + "," +
           std::to_string(static_cast<int>(std::lround(y)));
  }
};

TEST(StatusLine, SaysWhatEachKindOfWaitAsksFor) {
  TestWindow t;
  platform::Platform& p = *t.platform;
  // The mouse waits poll until a press comes, as the programs' loops do.
  auto wait_press = [&] {
    do
      p.poll_events();
    while (p.mouse_buttons() == 0);
    send_mouse(t.window, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    p.poll_events();
  };
  auto press = [&] {
    send_mouse(t.window, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  };
  const struct {
    const char* what;
    const char* program_hint; ///< "" for none
    std::function<void()> wait;
    std::function<void()> answer;
    const char* expected;
  } cases[] = {
      {"a key", "", [&] { p.wait_key(); }, [&] { QTest::keyClick(t.window, Qt::Key_Q); },
       "Press a key"},
      {"a line", "", [&] { p.console_input(); }, [&] { type(t.window, "x"); },
       "Type and press Enter"},
      {"a line the program names", "Type a filter name and press Enter", [&] { p.console_input(); },
       [&] { type(t.window, "lp1"); }, "Type a filter name and press Enter"},
      {"a number, whatever the program's hint", "Click a panel", [&] { p.console_input_number(); },
       [&] { type(t.window, "20"); }, "Type a number and press Enter"},
      {"a click", "", [&] { wait_press(); }, [&] { press(); }, "Click to continue"},
      {"a click the program names", "Click a panel", [&] { wait_press(); }, [&] { press(); },
       "Click a panel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::WaitHint hint(p, c.program_hint);
    QString during;
    QTimer::singleShot(20, t.window, [&] {
      during = t.window->status_hint();
      c.answer();
    });
    c.wait();
    EXPECT_EQ(during, QString::fromUtf8(c.expected));
  }

  // A dialogue says so, whatever the program's hint.
  const platform::WaitHint hint(p, "Click a panel");
  QString during;
  when_modal([&](QWidget* modal) {
    during = t.window->status_hint();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  p.message_box("ok?|yes|no", 10, 10);
  EXPECT_EQ(during, "Choose in the dialogue");
}

TEST(StatusLine, ReadsThePointerInCanvasPixelsAtAnyScale) {
  TestWindow t(300, 200);
  const EchoReadout readout;
  const platform::ReadoutRegistration shown(*t.platform, readout);
  const struct {
    int width, height; ///< of the canvas's part of the window
  } sizes[] = {{300, 200}, {150, 100}, {600, 500}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    t.window->resize(size.width, size.height + qt::status_line_height);
    send_mouse(t.window, QEvent::MouseMove, {120, 80}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(t.window->status_readout(), "at 120,80");
    send_mouse(t.window, QEvent::MouseMove, {-10, 80}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(t.window->status_readout(), ""); // where the readout says nothing
    send_mouse(t.window, QEvent::MouseMove, {120, 80}, Qt::NoButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(t.window, &leave);
    EXPECT_EQ(t.window->status_readout(), ""); // the pointer is elsewhere
  }
  {
    // A readout for a while (another view): the one before comes back after.
    class Fixed final : public platform::PointerReadout {
      std::string describe(double, double) const override { return "band"; }
    } band;
    const platform::ReadoutRegistration view(*t.platform, band);
    send_mouse(t.window, QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(t.window->status_readout(), "band");
  }
  EXPECT_EQ(t.platform->pointer_readout(), &readout);
  EXPECT_EQ(t.window->status_readout(), "at 30,40");
}

TEST(StatusLine, NoticesAFileWrittenAPictureSavedAndARefusedNumber) {
  TestWindow t;
  QTemporaryDir scratch;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(scratch.path()));

  ASSERT_TRUE(t.platform->write_file("quake.OUT", "1\n").ok());
  EXPECT_EQ(t.window->status_readout(), "stored quake.OUT");

  QString saved_notice;
  QTimer::singleShot(20, t.window, [&] {
    QTest::keyClick(t.window, Qt::Key_S, Qt::ControlModifier);
    saved_notice = t.window->status_readout();
    type(t.window, "abc");
  });
  QString refused;
  QTimer::singleShot(80, t.window, [&] {
    refused = t.window->status_readout();
    type(t.window, "20");
  });
  EXPECT_EQ(t.platform->console_input_number(), 20);
  const QStringList saved = QDir(scratch.path()).entryList({"*.png"});
  QDir::setCurrent(previous);
  EXPECT_EQ(refused, "not a number: abc");
  ASSERT_EQ(saved.size(), 1);
  // The picture saved just before the refused number: its notice came first.
  const QString path = QDir(scratch.path()).absoluteFilePath(saved.front());
  EXPECT_EQ(saved_notice, "saved PNG as " + path);
  EXPECT_EQ(t.window->windowTitle(), "saved " + path);
  // A notice over a readout gives way to it again when it ends.
  const EchoReadout readout;
  const platform::ReadoutRegistration shown(*t.platform, readout);
  send_mouse(t.window, QEvent::MouseMove, {12, 34}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(t.window->status_readout(), "not a number: abc");
  QTest::qWait(qt::notice_ms + 200);
  EXPECT_EQ(t.window->status_readout(), "at 12,34");
}

TEST(StatusLine, LiesBelowTheCanvasAndNeverInIt) {
  TestWindow t;
  t.platform->set_colour(12);
  t.platform->fill_rectangle(10, 10, 120, 60);
  t.platform->pause(1);
  const QImage canvas = qt::renderer_of(*t.platform)->image();
  EXPECT_EQ(canvas.size(), QSize(300, 200));

  const EchoReadout readout;
  const platform::ReadoutRegistration registered(*t.platform, readout);
  auto shown = [&](QPointF at) {
    send_mouse(t.window, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    t.platform->pause(1);
    return t.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage a = shown({5, 5});
  const QImage b = shown({250, 150});
  ASSERT_EQ(a.size(), QSize(300, 200 + qt::status_line_height));
  // The canvas part of the window is the canvas, whatever the status says.
  EXPECT_TRUE(
      tz_test::same_pixels(a.copy(0, 0, 300, 200), canvas.convertToFormat(QImage::Format_RGB32)));
  EXPECT_TRUE(tz_test::same_pixels(a.copy(0, 0, 300, 200), b.copy(0, 0, 300, 200)));
  // The strip below shows the text: it differs from one readout to the other.
  EXPECT_FALSE(tz_test::same_pixels(a.copy(0, 200, 300, qt::status_line_height),
                                    b.copy(0, 200, 300, qt::status_line_height)));
  EXPECT_TRUE(tz_test::same_pixels(qt::renderer_of(*t.platform)->image(), canvas));
}

/// Columns of the status line strip holding text (darker than its ground).
std::vector<bool> ink_columns(const QImage& strip) {
  std::vector<bool> ink(static_cast<std::size_t>(strip.width()), false);
  const QRgb ground = strip.pixel(strip.width() / 2, strip.height() - 1);
  for (int y = 2; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x)
      if (qGray(strip.pixel(x, y)) + 60 < qGray(ground))
        ink[static_cast<std::size_t>(x)] = true;
  return ink;
}

TEST(StatusLine, HintAndReadoutNeverOverlapHoweverNarrowTheWindow) {
  // A narrow window (a large scale factor makes the window few pixels wide):
  // the hint and the readout are each cut short, never drawn over each other
  // nor beyond the line's ends. Drawn apart means a run of blank columns
  // between the hint's text on the left and the readout's on the right.
  const QString hint = "Type a filter name and press Enter";
  const QString readout =
      "frequency 0.4648 cycles/sample = period 2.15 samples, amplitude 0.26 of the peak";
  for (int width : {120, 220, 300, 420, 640, 900}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    TestWindow t(width, 60);
    t.window->set_status(hint, readout);
    const QRect status = t.window->status_rect();
    const QImage strip = t.window->grab(status).toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<bool> ink = ink_columns(strip);
    int first = -1, last = -1, widest_gap = 0, gap = 0;
    for (int x = 0; x < strip.width(); ++x) {
      if (!ink[static_cast<std::size_t>(x)]) {
        ++gap;
        continue;
      }
      if (first >= 0)
        widest_gap = std::max(widest_gap, gap);
      if (first < 0)
        first = x;
      last = x;
      gap = 0;
    }
    ASSERT_GE(first, 0) << "no text at all";
    EXPECT_GE(first, 5);
    EXPECT_LE(last, strip.width() - 6);
    EXPECT_GE(widest_gap, qt::status_gap - 4);
    // Both texts get room of their own.
    const qt::StatusRoom room =
        qt::status_room(QFontMetrics(t.window->font()), hint, readout, status.width() - 12);
    EXPECT_GT(room.hint, 0);
    EXPECT_GT(room.readout, 0);
    EXPECT_LE(room.hint + qt::status_gap + room.readout, status.width() - 12);
  }
}

TEST(StatusLine, LinesShownAgainAreTheirOwnWhateverWasKept) {
  // A status line shown again is copied from a picture kept of it: it must
  // be the line painted afresh, never one kept of other texts or of a line
  // of another width.
  const QString wait = "Click a panel";
  const QString typing = "Type a filter name and press Enter";
  const QString readout = "at 12,34";
  auto line_of = [](TestWindow& t, const QString& hint, const QString& right) {
    t.window->set_status(hint, right);
    return t.window->grab(t.window->status_rect()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  TestWindow t;
  const QImage waiting = line_of(t, wait, readout);
  const QImage typed = line_of(t, typing, readout);
  const QImage bare = line_of(t, wait, QString());
  EXPECT_FALSE(tz_test::same_pixels(waiting, typed));
  EXPECT_FALSE(tz_test::same_pixels(waiting, bare));
  const std::size_t copies = t.window->status_copies();
  EXPECT_TRUE(tz_test::same_pixels(line_of(t, wait, readout), waiting));
  EXPECT_TRUE(tz_test::same_pixels(line_of(t, typing, readout), typed));
  EXPECT_TRUE(tz_test::same_pixels(line_of(t, wait, QString()), bare));
  EXPECT_GE(t.window->status_copies(), copies + 3);
  // Painted by a widget that never kept one: the same pixels.
  TestWindow fresh;
  EXPECT_TRUE(tz_test::same_pixels(line_of(fresh, wait, readout), waiting));
  // A wider line with the same texts is painted, not copied from the narrower.
  TestWindow wide(420, 200);
  const QImage wide_line = line_of(wide, wait, readout);
  t.window->resize(420, 200 + qt::status_line_height);
  const QImage widened = line_of(t, wait, readout);
  ASSERT_EQ(widened.size(), wide_line.size());
  EXPECT_TRUE(tz_test::same_pixels(widened, wide_line));
}

TEST(StatusLine, AReadoutRepaintedBesideTheSameHintShowsTheLinePaintedWhole) {
  // While the hint stays, a new readout repaints the line's right side only
  // (where both readouts fit whole beside the hint): what the window then
  // shows must be the new line painted whole, with nothing left of the old
  // readout and nothing of the hint lost.
  const QString hint = "Draw the spectrum with the left button held";
  const QString long_readout =
      "frequency 0.4648 cycles/sample = period 2.15 samples, amplitude 0.26 of the peak";
  const struct {
    const char* what;
    QString hint;
    QString before;
    QString after;
  } cases[] = {
      {"a wider readout", hint, "at 1,2", "at 123,4567"},
      {"a narrower readout", hint, "at 123,4567", "at 1,2"},
      {"a readout where there was none", hint, QString(), "at 5,5"},
      {"no readout where there was one", hint, "at 5,5", QString()},
      {"a readout too long to fit whole", hint, "at 5,5", long_readout},
      {"back from one too long", hint, long_readout, "at 5,5"},
      {"no hint", QString(), "at 1,2", "at 123,4567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow t(420, 200);
    const QRect status = t.window->status_rect();
    auto shown = [&t, &status] {
      t.platform->pause(20);
      return t.window->screen()
          ->grabWindow(t.window->winId(), status.x(), status.y(), status.width(), status.height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    };
    t.window->set_status(c.hint, c.before);
    const QImage before = shown();
    t.window->set_status(c.hint, c.after);
    const QImage after = shown();
    TestWindow fresh(420, 200);
    fresh.window->set_status(c.hint, c.after);
    const QImage whole = fresh.window->grab(status).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(after.size(), whole.size());
    EXPECT_FALSE(tz_test::same_pixels(before, after));
    EXPECT_TRUE(tz_test::same_pixels(after, whole));
  }
}

} // namespace
