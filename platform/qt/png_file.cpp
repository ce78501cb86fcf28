/*
 * Encodes an image in memory and passes the finished bytes to the file layer; separately, builds
 * time-stamped file names and numbers them until one is unused.
 */
#include "platform/qt/png_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files.h"

namespace platform::qt {

base::Result<void, QString> write_file_bytes(const QByteArray& bytes, const QString& path) {
  // Both conversions go by length, so zero bytes inside binary data such as a PNG are kept.
  const FileDone written =
      write_text_file(QFile::encodeName(path).toStdString(), bytes.toStdString());
  if (!written)
    return base::fail(QString::fromStdString(written.error().message));
  return {};
}

base::Result<void, QString> write_png(const QImage& image, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding ends before path is touched, so a failure here leaves an existing file as it was.
  if (!image.save(&buffer, "PNG"))
    return base::fail(QStringLiteral("cannot encode the picture"));
  return write_file_bytes(bytes, path);
}

QString snapshot_file_name(const QString& program_name, const QDateTime& when,
                           const QString& extension) {
  return program_name.toLower() + QLatin1Char('-') +
         when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + extension;
}

QString free_snapshot_path(const QString& directory, const QString& program_name,
                           const QDateTime& when, const QString& extension) {
  const QDir dir(directory);
  const QString name = snapshot_file_name(program_name, when, extension);
  QString path = dir.absoluteFilePath(name);
  // For "png" this drops four characters, the dot included.
  const QString stem = name.chopped(extension.size() + 1); // without the extension
  // Counting starts at 2 because the unnumbered name is the first; nothing is created here.
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = dir.absoluteFilePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') +
                                extension);
  return path;
}

} // namespace platform::qt
