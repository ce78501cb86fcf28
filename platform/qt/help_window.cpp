/*
 * Shows Markdown help in a window of its own beside the main window, overlapping it where neither
 * side has room. Escape closes the window, which hides it, and the hide event then runs the
 * callback given at construction.
 */
#include "platform/qt/help_window.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace platform::qt {

HelpWindow::HelpWindow(const QString& title, const QString& markdown,
                       std::function<void()> on_hidden)
    : on_hidden_(std::move(on_hidden)) {
  setWindowFlag(Qt::Window);
  setWindowTitle(title);
  setOpenLinks(false);
  setMarkdown(markdown);
}

void HelpWindow::show_beside(const QWidget& main) {
  const QRect beside = main.frameGeometry();
  const QScreen* screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : beside;
  resize(std::min(help_window_width, area.width()), std::max(200, main.height()));
  show(); // the frame is known from here on
  const QSize size = frameGeometry().size();
  const int room_right = area.right() - beside.right();
  const int room_left = beside.left() - area.left();
  // In an area from 0 to 1919, a main window from 300 to 1399 leaves 520 pixels right and 300
  // left. Help 700 wide fits neither, so it ends at the right edge, from x = 1220.
  int x = area.left();
  if (room_right >= size.width())
    x = beside.right() + 1;
  else if (room_left >= size.width())
    x = beside.left() - size.width();
  else if (room_right >= room_left)
    x = area.right() + 1 - size.width();
  // std::clamp needs an upper bound not below the lower one; the max keeps that true for a window
  // taller than the area.
  const int y =
      std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
  move(x, y);
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return; // no stacking of windows there
  raise();
  activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

void HelpWindow::hideEvent(QHideEvent* event) {
  QTextBrowser::hideEvent(event);
  if (on_hidden_)
    on_hidden_();
}

} // namespace platform::qt
