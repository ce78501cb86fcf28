// The window platform: the window's size, mouse states in order, and the end
// of the program when the window is closed during any wait.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "window_test_support.h"

using tz_test::send_mouse;
using tz_test::TestWindow;

namespace {

// Opens windows and checks their size, the mapping between canvas and widget, mouse input, waits
// and closing. Each test builds its own TestWindow, so no state is carried from one to the next.
// Input reaches the program in two ways: sent before it polls, to be handed out by poll_events, or
// sent by a single-shot timer that fires while a blocking call runs the event loop. Such a timer
// has to be set before the call that blocks.
TEST(WindowPlatform, OpensAtTheLargestSizeThatFitsTheScreenWithTheCanvasAspect) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The last two cases make each side the limit in turn. On an area of 800 by 600 they would be
  // canvases of 1600 by 600, held by the width, and 400 by 1800, held by the height.
  const struct {
    const char* what;
    int width, height;
  } cases[] = {{"smaller than the screen", 300, 200},
               {"wider than the screen", area.width() * 2, area.height()},
               {"taller than the screen", area.width() / 2, area.height() * 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The usual resize to one to one would replace the size under test.
    TestWindow t(c.width, c.height, tz_test::Sizing::as_it_opens);
    EXPECT_TRUE(t.window->isVisible());
    EXPECT_EQ(t.window->windowTitle(), QStringLiteral("Tealwave"));
    const QRect frame = t.window->frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // Frame and area touch on one side pair: no larger size would fit.
    const bool fills_width = frame.width() == area.width();
    const bool fills_height = frame.height() == area.height();
    EXPECT_TRUE(fills_width || fills_height);
    // The canvas's part of the window, above the status line.
    const QSize size = t.window->size() - QSize(0, platform::qt::status_line_height);
    // Sides are whole pixels, so the ratio can miss the canvas's by a rounding. With a shorter
    // side of 500 the tolerance is 2 / 500 = 0.004.
    EXPECT_NEAR(double(size.width()) / size.height(), double(c.width) / c.height,
                2.0 / std::min(size.width(), size.height()));
  }
}

TEST(WindowPlatform, AResizedWindowShowsTheWholeCanvasCentred) {
  TestWindow t(300, 200);
  const int status = platform::qt::status_line_height;
  t.window->resize(500, 200 + status);
  // Scaled by 1, with 100 pixels on either side.
  EXPECT_EQ(t.window->canvas_to_widget(QPointF(0, 0)), QPointF(100, 0));
  EXPECT_EQ(t.window->canvas_to_widget(QPointF(300, 200)), QPointF(400, 200));
  // Now the width is the limit: 600 / 300 gives a scale of 2, the canvas takes 600 by 400, and the
  // 200 rows left over are split into 100 above and 100 below.
  t.window->resize(600, 600 + status);
  EXPECT_EQ(t.window->canvas_to_widget(QPointF(0, 0)), QPointF(0, 100));
  EXPECT_EQ(t.window->canvas_to_widget(QPointF(300, 200)), QPointF(600, 500));
}

TEST(WindowPlatform, ScreenSizeIsTheUsableAreaOfTheScreen) {
  TestWindow t;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const platform::ScreenArea s = t.platform->screen_size();
  // The position is compared too, since a usable area need not begin at 0, 0.
  EXPECT_EQ(QRect(s.left, s.top, s.width, s.height), area);
  EXPECT_GT(s.height, 0);
}

TEST(WindowPlatform, ADragIsSeenPointByPointInOrder) {
  TestWindow t;
  struct Step {
    QEvent::Type type;
    QPointF at;
    Qt::MouseButton button;
    Qt::MouseButtons held;
  };
  const std::vector<Step> steps = {
      {QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton},
      {QEvent::MouseMove, {11, 12}, Qt::NoButton, Qt::LeftButton},
      {QEvent::MouseMove, {12, 14}, Qt::NoButton, Qt::LeftButton},
      {QEvent::MouseButtonPress, {12, 14}, Qt::RightButton, Qt::LeftButton | Qt::RightButton},
      {QEvent::MouseButtonRelease, {12, 14}, Qt::LeftButton, Qt::RightButton},
      {QEvent::MouseButtonRelease, {13, 16}, Qt::RightButton, Qt::NoButton},
  };
  // All events arrive before the program polls, as in one batch.
  for (const Step& s : steps)
    send_mouse(t.window, s.type, s.at, s.button, s.held);
  // Left counts 1 and right 2, so both held give 3; releasing the left one first leaves 2.
  const int expected_buttons[] = {1, 1, 1, 3, 2, 0};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Each poll moves on by one queued state. If a poll took the whole batch, the first reading
    // would already be the last point, 13, 16, and the drag would lose its path.
    t.platform->poll_events();
    const platform::MouseReading m = t.platform->read_mouse();
    EXPECT_EQ(QPointF(m.x, m.y), steps[i].at) << "step " << i;
    EXPECT_EQ(m.buttons, expected_buttons[i]) << "step " << i;
    EXPECT_EQ(t.platform->mouse_buttons(), expected_buttons[i]) << "step " << i;
  }
  t.platform->poll_events(); // nothing new: the last state stays
  EXPECT_EQ(t.platform->read_mouse().x, 13);
}

TEST(WindowPlatform, HoveringDoesNotBuildABacklog) {
  TestWindow t;
  // With no button held, a newer position replaces the one waiting, unlike in a drag. One poll
  // therefore reads 50; a queue of all the moves would give 1.
  for (int i = 1; i <= 50; ++i)
    send_mouse(t.window, QEvent::MouseMove, QPointF(i, i), Qt::NoButton, Qt::NoButton);
  t.platform->poll_events();
  EXPECT_EQ(t.platform->read_mouse().x, 50);
}

TEST(WindowPlatform, MousePositionsOfAScaledWindowAreCanvasPixels) {
  TestWindow t(300, 200);
  // Half size: canvas point 120, 80 lies at widget point 60, 40. send_mouse converts to widget
  // pixels and the platform has to convert back, so the reading is 120, 80 again.
  t.window->resize(150, 100 + platform::qt::status_line_height);
  send_mouse(t.window, QEvent::MouseButtonPress, QPointF(120, 80), Qt::LeftButton, Qt::LeftButton);
  t.platform->poll_events();
  const platform::MouseReading m = t.platform->read_mouse();
  EXPECT_NEAR(m.x, 120, 0.01);
  EXPECT_NEAR(m.y, 80, 0.01);
  EXPECT_EQ(t.window->canvas_to_widget(QPointF(120, 80)), QPointF(60, 40));
}

TEST(WindowPlatform, PauseWaitsAboutTheTimeAsked) {
  TestWindow t;
  QElapsedTimer clock;
  clock.start();
  t.platform->pause(165);
  // The 5 ms below the 165 asked allow for a timer that fires a little early. There is no upper
  // limit, as a busy machine may wake the program late.
  EXPECT_GE(clock.elapsed(), 160);
}

TEST(WindowPlatform, WaitKeyEndsOnAKeyOrAMousePress) {
  {
    TestWindow t;
    // Tells which key ended the wait: had Shift done so at 10 ms, this would still be false when
    // wait_key returns.
    bool sent = false;
    // A modifier alone is no key press.
    QTimer::singleShot(10, t.window, [&] { QTest::keyClick(t.window, Qt::Key_Shift); });
    // The window is the timer's context object, so a timer still pending when the window is
    // destroyed does not fire and its references to locals are not used.
    QTimer::singleShot(60, t.window, [&] {
      sent = true;
      QTest::keyClick(t.window, Qt::Key_Space);
    });
    t.platform->wait_key();
    EXPECT_TRUE(sent);
  }
  {
    TestWindow t;
    bool sent = false;
    QTimer::singleShot(20, t.window, [&] {
      sent = true;
      send_mouse(t.window, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    });
    t.platform->wait_key();
    EXPECT_TRUE(sent);
  }
}

TEST(WindowPlatform, ClosingTheWindowEndsEveryWait) {
  const struct {
    const char* what;
    std::function<void(platform::Platform&)> wait;
  } waits[] = {
      {"waiting for a click",
       [](platform::Platform& p) {
         // No button is pressed in this test, so only an exception gets out of this loop.
         for (;;) {
           p.poll_events();
           if (p.mouse_buttons() != 0)
             return;
         }
       }},
      {"pause", [](platform::Platform& p) { p.pause(60000); }},
      {"wait_key", [](platform::Platform& p) { p.wait_key(); }},
      {"console input", [](platform::Platform& p) { p.console_input(); }},
      {"number input", [](platform::Platform& p) { p.console_input_number(); }},
  };
  for (const auto& w : waits) {
    SCOPED_TRACE(w.what);
    // A new window for each wait, since a platform whose window was closed keeps throwing.
    TestWindow t;
    // Closes the window from inside the wait, once its event loop runs the timer.
    QTimer::singleShot(30, t.window, [&] { t.window->close(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(w.wait(*t.platform), platform::ProgramEnd);
    EXPECT_LT(clock.elapsed(), 5000); // the pause of a minute was cut short
    // Every later call ends the program too.
    EXPECT_THROW(t.platform->draw_line(0, 0, 1, 1), platform::ProgramEnd);
    EXPECT_THROW(t.platform->poll_events(), platform::ProgramEnd);
  }
}

TEST(WindowPlatform, TheTitleSaysWhatIsLoaded) {
  TestWindow t;
  t.platform->set_window_detail("quake.sig — lp1 (period 20)");
  // The detail is passed as UTF-8 and follows the name after a dash. The empty detail below takes
  // the dash away as well.
  EXPECT_EQ(t.window->windowTitle(), QString::fromUtf8("Tealwave — quake.sig — lp1 (period 20)"));
  t.platform->set_window_detail("");
  EXPECT_EQ(t.window->windowTitle(), QStringLiteral("Tealwave"));
}

TEST(WindowPlatform, EndProgramThrowsProgramEnd) {
  TestWindow t;
  // The window is still open here: the exception does not depend on a close.
  EXPECT_THROW(t.platform->end_program(), platform::ProgramEnd);
}

} // namespace
