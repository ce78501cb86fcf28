#pragma once
/// \file
/// Writing the canvas as a PNG file, and the names of the pictures that
/// Ctrl+S saves.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include "base/result.h"

namespace platform::qt {

/// Writes bytes to path through the file layer's writer (write_text_file):
/// a temporary file that replaces path only when complete, never a device,
/// a named pipe or a write-protected file. Or why not.
base::Result<void, QString> write_file_bytes(const QByteArray& bytes, const QString& path);

/// Writes image as PNG as write_file_bytes does.
base::Result<void, QString> write_png(const QImage& image, const QString& path);

/// File name of a saved picture: the program name in lower case, the local
/// time and the extension, "tealwave-20261221-081500.png".
QString snapshot_file_name(const QString& program_name, const QDateTime& when,
                           const QString& extension = QStringLiteral("png"));

/// A path in directory for a picture taken at when that names no existing
/// file: the snapshot name, with "-2", "-3", ... before the extension if
/// needed.
QString free_snapshot_path(const QString& directory, const QString& program_name,
                           const QDateTime& when, const QString& extension = QStringLiteral("png"));

} // namespace platform::qt
