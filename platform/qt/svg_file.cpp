#include "platform/qt/svg_file.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include "platform/qt/canvas_renderer.h"
#include "platform/qt/png_file.h"

namespace platform::qt {

namespace {

/// SVG units per canvas pixel. The operations are painted as at a window of
/// this scale, where every canvas pixel a box or a level line covers is a
/// filled square of whole units, so that a renderer covers exactly the pixels
/// the canvas does.
constexpr int units_per_pixel = 2;

/// The SVG text of the canvas.
QByteArray svg_text(const CanvasRenderer& canvas, const QString& title) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(canvas.canvas_size()); // shown at the canvas's size
  generator.setViewBox(QRect(QPoint(0, 0), canvas.canvas_size() * units_per_pixel));
  generator.setResolution(96); // the size in pixels at 96 dpi, as the fonts' points
  generator.setTitle(title);
  {
    QPainter painter(&generator);
    canvas.paint(painter, units_per_pixel);
  }
  // The generator gives the size in millimetres, rounded: a renderer may make
  // a pixel more of it. The size in pixels is exact.
  QString text = QString::fromUtf8(buffer.data());
  static const QRegularExpression size_attributes(
      QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
  text.replace(size_attributes, QStringLiteral("<svg width=\"%1\" height=\"%2\"")
                                    .arg(canvas.canvas_size().width())
                                    .arg(canvas.canvas_size().height()));
  return text.toUtf8();
}

} // namespace

base::Result<void, QString> write_svg(const CanvasRenderer& canvas, const QString& title,
                                      const QString& path) {
  const QByteArray text = svg_text(canvas, title);
  if (text.isEmpty())
    return base::fail(QStringLiteral("cannot draw the picture"));
  return write_file_bytes(text, path);
}

} // namespace platform::qt
