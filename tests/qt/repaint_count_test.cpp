// How often the window repaints: everything one input event causes (the
// program's drawing, the caret, the status line) goes out in one repaint,
// where the program next waits for input.
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

#include "window_test_support.h"

using tz_test::send_mouse;
using tz_test::TestWindow;

namespace {

/// A readout that names the pointer's column, so that every move changes the
/// status line.
class ColumnReadout final : public platform::PointerReadout {
public:
  std::string describe(double x, double /*y*/) const override {
    return "column " + std::to_string(static_cast<int>(x));
  }
};

TEST(WindowRepaints, ATypedLineAsAPanelAsksForItRepaintsAtMostOncePerInputEvent) {
  TestWindow t;
  ColumnReadout readout;
  const platform::ReadoutRegistration registration(*t.platform, readout);
  t.platform->set_console_position(20, 30);
  t.platform->pause(20); // what opening the window drew is on screen
  const std::size_t before = t.window->paint_count();

  // A click on a panel: the move changes the readout, the program sees the
  // press, waits for the release, then asks for a line.
  send_mouse(t.window, QEvent::MouseMove, {120, 80}, Qt::NoButton, Qt::NoButton);
  send_mouse(t.window, QEvent::MouseButtonPress, {120, 80}, Qt::LeftButton, Qt::LeftButton);
  send_mouse(t.window, QEvent::MouseButtonRelease, {120, 80}, Qt::LeftButton, Qt::NoButton);
  while ((t.platform->mouse_buttons() & 1) == 0)
    t.platform->poll_events();
  while ((t.platform->mouse_buttons() & 1) != 0)
    t.platform->poll_events();
  t.platform->console_print("Filter name?", false);

  // Typed as a user types, each key some time after the one before.
  const char keys[] = {'l', 'p', '2'};
  int delay_ms = 40;
  for (char key : keys) {
    QTimer::singleShot(delay_ms, t.window, [&t, key] { QTest::keyClick(t.window, key); });
    delay_ms += 40;
  }
  QTimer::singleShot(delay_ms, t.window, [&t] { QTest::keyClick(t.window, Qt::Key_Return); });
  EXPECT_EQ(t.platform->console_input(), "lp2");
  t.platform->pause(20); // the echo of the line goes out here

  const std::size_t input_events = 1 + std::size(keys) + 1; // the click, the keys, Return
  const std::size_t repaints = t.window->paint_count() - before;
  EXPECT_GE(repaints, 1U);
  EXPECT_LE(repaints, input_events);
}

TEST(WindowRepaints, AMessageBoxOpenedAndClosedRepaintsOnlyWhatWasDrawnBeforeIt) {
  TestWindow t;
  t.platform->pause(20); // what opening the window drew is on screen
  t.platform->set_colour(12);
  t.platform->fill_rectangle(10, 10, 40, 30);
  t.window->watch_repainted();
  const std::size_t before = t.window->paint_count();

  const QRect box =
      QRectF(t.window->canvas_to_widget({10, 10}), t.window->canvas_to_widget({40, 30}))
          .toAlignedRect();
  QRegion box_missing_while_open = box;
  tz_test::when_modal([&](QWidget* modal) {
    box_missing_while_open -= t.window->repainted();
    modal->close();
  });
  static_cast<void>(t.platform->message_box("ok?|yes", 60, 40));
  t.platform->pause(20); // whatever the dialogue's closing asks for goes out

  // The box drawn before the dialogue is on the screen while it is open, and
  // the status line shows the wait; the window losing and regaining the
  // keyboard repaints nothing more.
  EXPECT_GE(t.window->paint_count() - before, 1U);
  EXPECT_TRUE(box_missing_while_open.isEmpty());
  const QRect drawn = box.adjusted(-2, -2, 2, 2);
  const QRegion beyond = t.window->repainted() - drawn - t.window->status_rect();
  EXPECT_TRUE(beyond.isEmpty()) << "repainted beyond the box: " << beyond.rectCount()
                                << " rectangles within " << beyond.boundingRect().width() << "x"
                                << beyond.boundingRect().height();
}

TEST(WindowRepaints, TheKeyboardComingAndGoingRepaintsNothing) {
  TestWindow t;
  t.platform->pause(20);
  const std::size_t before = t.window->paint_count();
  for (QEvent::Type type : {QEvent::FocusOut, QEvent::FocusIn}) {
    QFocusEvent event(type, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(t.window, &event);
  }
  t.platform->pause(20);
  EXPECT_EQ(t.window->paint_count(), before);
}

} // namespace
