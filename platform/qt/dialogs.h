#pragma once
/// \file
/// The modal message box and the file dialogue of the window platform, and
/// the parsing of their arguments.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

class QWidget;

namespace platform::qt {

/// A message box text "question|caption 1|caption 2|caption 3" taken apart.
/// A text without "|" gets the single caption "OK".
struct MessageBoxText {
  QString question;
  QStringList captions;
};
MessageBoxText split_message_text(const std::string& text);

/// A file mask "dir\pattern" taken apart ("\" or "/" separate). directory is
/// "" when the mask has no directory part.
struct FileMask {
  QString directory;
  QString pattern;
};
FileMask split_file_mask(const std::string& mask);

/// Shows a modal message box with its top-left corner at global_top_left
/// (moved inside the screen if it would stick out) and the buttons in the
/// order given. Returns the 1-based button; Escape or closing the box gives 1.
int run_message_box(QWidget* parent, const QString& title, const MessageBoxText& text,
                    QPoint global_top_left);

/// Where a dialogue of a size goes so that what the window shows stays in
/// sight (the text a program printed before it asks for a file): beside the
/// window on the right where the usable area has room, else on the left,
/// else over the window's lower right corner; always inside the area.
/// window is the window's frame in global pixels.
QPoint dialog_beside(const QRect& window, QSize dialog, const QRect& area);

/// Shows the file dialogue in mask's directory (relative to the current
/// directory; the current directory itself when that does not exist),
/// filtered by mask's pattern, placed by dialog_beside the parent window.
/// Returns the chosen file's absolute path, "" when cancelled.
QString run_file_dialog(QWidget* parent, const QString& title, const FileMask& mask);

/// Cancels every dialogue that is open, those opened by another dialogue
/// (the file dialogue's warnings) too; each returns from its loop as the
/// event loops unwind.
void close_open_dialogs();

} // namespace platform::qt
