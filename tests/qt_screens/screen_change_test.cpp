// A window moved to a screen of another device pixel ratio paints the canvas
// afresh at the new resolution: what it shows is the picture the renderer
// paints at that scale, not the canvas scaled up.
#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/canvas/palette.h"
#include "platform/platform.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_platform.h"

namespace {

namespace qt = platform::qt;

QScreen* screen_named(const char* name) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->name() == QLatin1String(name))
      return screen;
  return nullptr;
}

/// What the window shows of the canvas: its backing store's device pixels
/// where the canvas lies (the window shows it one to one, at the top left).
QImage shown_canvas(qt::CanvasWidget& window, QSize device_size) {
  auto* store = static_cast<QImage*>(window.backingStore()->paintDevice());
  return store->copy(QRect(QPoint(0, 0), device_size)).convertToFormat(QImage::Format_RGB32);
}

/// Processes events until the window is on screen and shows its canvas at
/// ratio (device pixels per widget pixel).
bool settle_on(qt::CanvasWidget& window, QScreen* screen, double ratio) {
  return QTest::qWaitFor(
      [&] {
        QCoreApplication::processEvents();
        return window.screen() == screen && window.devicePixelRatioF() == ratio &&
               window.device_scale() == ratio;
      },
      5000);
}

TEST(ScreenChange, AWindowMovedToADenserScreenShowsTheCanvasPaintedThere) {
  QScreen* plain = screen_named("plain");
  QScreen* dense = screen_named("dense");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(dense, nullptr);
  int argc = 1;
  char name[17] = "qt_screens_tests";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<platform::Platform> platform = qt::make_window_platform(argc, argv, "Tealwave");
  qt::CanvasWidget* window = qt::window_of(*platform);
  qt::CanvasRenderer* renderer = qt::renderer_of(*platform);
  ASSERT_NE(window, nullptr);
  platform->open_window(300, 200, "Tealwave");
  // Text, slanted lines and boxes: what a scaled-up canvas would blur.
  platform->set_colour(4);
  platform->fill_rectangle(10, 10, 60, 40);
  platform->set_colour(0);
  for (int i = 0; i < 20; ++i)
    platform->draw_line(10 + 9 * i, 90 + (i % 2) * 20, 19 + 9 * i, 90 + ((i + 1) % 2) * 20);
  platform->set_font("Arial");
  platform->set_font_size(12);
  platform->draw_text(20, 140, "Sharp 123");
  renderer->flush();

  window->move(plain->geometry().topLeft() + QPoint(40, 40));
  window->resize(300, 200 + qt::status_line_height);
  ASSERT_TRUE(settle_on(*window, plain, 1.0));
  const QImage at_one = renderer->render(1);
  EXPECT_EQ(shown_canvas(*window, at_one.size()), at_one);

  // The same window on the dense screen: twice the device pixels, the same
  // size in widget pixels.
  window->move(dense->geometry().topLeft() + QPoint(40, 40));
  ASSERT_TRUE(settle_on(*window, dense, 2.0));
  const QImage at_two = renderer->render(2);
  EXPECT_EQ(shown_canvas(*window, at_two.size()), at_two);
  EXPECT_NE(at_two, at_one.scaled(at_two.size()));

  // And back.
  window->move(plain->geometry().topLeft() + QPoint(40, 40));
  ASSERT_TRUE(settle_on(*window, plain, 1.0));
  EXPECT_EQ(shown_canvas(*window, at_one.size()), at_one);
}

} // namespace
