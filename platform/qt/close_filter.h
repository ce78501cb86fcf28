#pragma once
/// \file
/// Sees the window manager's request to close the program's window even while
/// a modal dialogue is open (Qt drops such a close for a window a dialogue
/// blocks), and the destruction of the window by another client (which Qt
/// does not report at all), so that either ends the program from every wait.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <functional>

class QWidget;

namespace platform::qt {

class WindowCloseFilter : public QAbstractNativeEventFilter {
public:
  /// on_close runs when the window manager asks window to close, and when
  /// another client destroys it.
  WindowCloseFilter(const QWidget& window, std::function<void()> on_close);

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

private:
  const QWidget& window_;
  std::function<void()> on_close_;
  unsigned protocols_atom_ = 0; ///< WM_PROTOCOLS, 0 where there is no X11
  unsigned delete_atom_ = 0;    ///< WM_DELETE_WINDOW
};

} // namespace platform::qt
