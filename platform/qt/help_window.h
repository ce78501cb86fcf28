#pragma once
/// \file
/// The help window that F1 opens beside the program's window: the README's
/// tour of the program, its files and its keys, as the README gives them (the
/// text is taken from README.md when the program is built).

#include <QString>
#include <QTextBrowser>
#include <functional>
#include <string>

class QKeyEvent;
class QHideEvent;

namespace platform::qt {

/// The help text of program ("Tealwave" or "Zephran") in Markdown: the
/// README's sections "A tour of PROGRAM", "Files" and "Keys", pictures left
/// out. "" for any other name.
std::string help_markdown(const std::string& program);

/// Width of the help window (pixels) where the screen has room for it.
inline constexpr int help_window_width = 560;

/// A plain, non-modal text window; Escape closes it.
class HelpWindow final : public QTextBrowser {
public:
  /// on_hidden runs whenever the window is closed or hidden.
  HelpWindow(const QString& title, const QString& markdown, std::function<void()> on_hidden);

  /// Shows the window, raised, beside main: to its right where the screen
  /// has room, else to its left, else at the side with more room (then it
  /// covers part of main), as high as main.
  void show_beside(const QWidget& main);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  std::function<void()> on_hidden_;
};

} // namespace platform::qt
