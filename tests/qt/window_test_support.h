#pragma once
// A window platform for tests, and ways to drive it while it blocks.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_platform.h"

namespace tz_test {

/// How a test window is sized.
enum class Sizing {
  one_to_one,  ///< resized to the canvas and the status line below it, so
               ///< that widget and canvas pixels agree
  as_it_opens, ///< as the platform fits it to the screen
};

/// A window platform showing a canvas of the given size.
struct TestWindow {
  explicit TestWindow(int width = 300, int height = 200, Sizing sizing = Sizing::one_to_one) {
    platform = platform::qt::make_window_platform(argc, argv, "Tealwave");
    window = platform::qt::window_of(*platform);
    platform->open_window(width, height, "Tealwave");
    if (sizing == Sizing::one_to_one)
      window->resize(width, height + platform::qt::status_line_height);
    static_cast<void>(QTest::qWaitForWindowExposed(window));
  }
  int argc = 1;
  char name[9] = "qt_tests";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<platform::Platform> platform;
  platform::qt::CanvasWidget* window = nullptr;
};

/// Runs action on the active modal widget once one is open (while the code
/// under test blocks in it).
inline void when_modal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}

/// Sends a mouse event at a canvas point of a window shown 1:1 or scaled.
inline void send_mouse(platform::qt::CanvasWidget* window, QEvent::Type type, QPointF canvas_point,
                       Qt::MouseButton button, Qt::MouseButtons held) {
  const QPointF local = window->canvas_to_widget(canvas_point);
  QMouseEvent event(type, local, window->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(window, &event);
}

} // namespace tz_test
