#pragma once
/// \file
/// The modal message box and the file dialogue of the window platform, and
/// the parsing of their arguments.

#include <QPoint>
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

/// Shows the file dialogue in mask's directory (relative to the current
/// directory; the current directory itself when that does not exist),
/// filtered by mask's pattern. Returns the chosen file's absolute path, ""
/// when cancelled.
QString run_file_dialog(QWidget* parent, const QString& title, const FileMask& mask);

/// Cancels every dialogue that is open, those opened by another dialogue
/// (the file dialogue's warnings) too; each returns from its loop as the
/// event loops unwind.
void close_open_dialogs();

} // namespace platform::qt
