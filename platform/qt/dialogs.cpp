/*
 * Splits the packed text arguments of the message box and the file dialogue into parts, and runs
 * both modally. Each exec() blocks in a nested event loop until the user answers or
 * close_open_dialogs() rejects the dialogue. A rejected message box then gives 1 and a rejected
 * file dialogue an empty string, the same results as when the user cancels.
 */
#include "platform/qt/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform::qt {

MessageBoxText split_message_text(const std::string& text) {
  // split() yields at least one part even for an empty text, so front() is valid; "Save?|Yes|No"
  // gives the question "Save?" and the captions "Yes" and "No".
  const QStringList parts = QString::fromStdString(text).split(QLatin1Char('|'));
  MessageBoxText result;
  result.question = parts.front();
  result.captions = parts.mid(1);
  if (result.captions.isEmpty())
    result.captions << QStringLiteral("OK");
  return result;
}

FileMask split_file_mask(const std::string& mask) {
  QString text = QString::fromStdString(mask);
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  FileMask result;
  if (slash < 0) {
    result.pattern = text;
  } else {
    result.directory = text.left(slash == 0 ? 1 : slash);
    result.pattern = text.mid(slash + 1);
  }
  if (result.pattern.isEmpty())
    result.pattern = QStringLiteral("*");
  return result;
}

namespace {

/// top_left moved so that a window of size fits the screen's usable area.
QPoint inside_screen(QPoint top_left, QSize size) {
  const QScreen* screen = QGuiApplication::screenAt(top_left);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return top_left;
  const QRect area = screen->availableGeometry();
  // right() is the last column inside, hence the + 1: in an area from 0 to 1919 a window 400 wide
  // starts at 1520 at most. The outer max wins when the window is larger than the area, which
  // keeps its top-left corner in view.
  const int x = std::max(area.left(), std::min(top_left.x(), area.right() + 1 - size.width()));
  const int y = std::max(area.top(), std::min(top_left.y(), area.bottom() + 1 - size.height()));
  return QPoint(x, y);
}

} // namespace

QPoint dialog_beside(const QRect& window, QSize dialog, const QRect& area) {
  QPoint at(window.right() + 1, window.top());
  // In an area from 0 to 1919 with a dialogue 600 wide, a window from 800 to 1599 would push it to
  // 2199, so it goes left to 200. A window from 500 to 1599 has no room there either, and the
  // dialogue covers its corner from x = 1000.
  if (at.x() + dialog.width() - 1 > area.right()) {
    at.setX(window.left() - dialog.width());
    if (at.x() < area.left())
      at = QPoint(window.right() + 1 - dialog.width(), window.bottom() + 1 - dialog.height());
  }
  const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - dialog.width()));
  const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - dialog.height()));
  return QPoint(x, y);
}

int run_message_box(QWidget* parent, const QString& title, const MessageBoxText& text,
                    QPoint global_top_left) {
  QMessageBox box(parent);
  box.setWindowTitle(title);
  box.setText(text.question);
  box.setIcon(QMessageBox::NoIcon);
  std::vector<QPushButton*> buttons;
  // One role for all buttons: the box keeps them in the order added.
  for (const QString& caption : text.captions)
    buttons.push_back(box.addButton(caption, QMessageBox::ActionRole));
  // front() needs at least one caption; split_message_text sees to that.
  box.setDefaultButton(buttons.front());
  box.setEscapeButton(buttons.front());
  box.ensurePolished();
  box.adjustSize();
  box.move(inside_screen(global_top_left, box.sizeHint()));

  box.exec();
  const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  if (clicked == buttons.end())
    return 1;
  return static_cast<int>(clicked - buttons.begin()) + 1;
}

QString run_file_dialog(QWidget* parent, const QString& title, const FileMask& mask) {
  QString directory = QDir::currentPath();
  if (!mask.directory.isEmpty()) {
    const QString wanted = QDir::current().absoluteFilePath(mask.directory);
    if (QFileInfo(wanted).isDir())
      directory = QDir::cleanPath(wanted);
  }
  QFileDialog dialog(parent, title, directory);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(mask.pattern);
  if (parent) {
    const QScreen* screen = parent->screen();
    // The size must be settled before dialog_beside uses it.
    dialog.ensurePolished();
    dialog.adjustSize();
    if (screen)
      dialog.move(
          dialog_beside(parent->frameGeometry(), dialog.size(), screen->availableGeometry()));
  }

  const int result = dialog.exec();
  if (result != QDialog::Accepted)
    return QString();
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty())
    return QString();
  return QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath());
}

void close_open_dialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog && dialog->isVisible())
      dialog->reject();
  }
}

} // namespace platform::qt
