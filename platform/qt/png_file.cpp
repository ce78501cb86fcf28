#include "platform/qt/png_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::qt {

bool write_png(const QImage& image, const QString& path, QString& error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  if (!image.save(&file, "PNG")) {
    error = file.error() != QFileDevice::NoError ? file.errorString()
                                                 : QStringLiteral("cannot encode the picture");
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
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
  const QString stem = name.chopped(extension.size() + 1); // without the extension
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = dir.absoluteFilePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') +
                                extension);
  return path;
}

} // namespace platform::qt
