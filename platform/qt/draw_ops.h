#pragma once
/// \file
/// How the Qt backend paints the canvas model's operations
/// (platform/canvas/display_list.h) at any scale, by the model's pixel rules:
/// the conversions to Qt's types, text shaped by Qt's layout in the pinned
/// Liberation family (its advances are the model's: both come from the same
/// font tables), and the painting of a range of operations.

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/canvas/display_list.h"

class QPainter;

namespace platform::qt {

QRect to_qrect(const canvas::Rect& r);
canvas::Rect from_qrect(const QRect& r);
QColor to_qcolor(canvas::Rgb rgb);

/// The font a face is drawn in at pixel_size.
QFont face_font(canvas::Face face, int pixel_size);

/// A text run as Qt laid it out, every glyph placed relative to the start of
/// its baseline (pixels); kept with the run.
struct ShapedText final : canvas::BackendData {
  QList<QGlyphRun> runs;
  /// The glyphs' outline relative to the baseline start, once large text
  /// has been painted (it is painted from this from then on).
  mutable std::shared_ptr<const QPainterPath> outline;
};

/// The run laid out by Qt, made the first time it is asked for.
const ShapedText& shaped(const canvas::TextRun& run);

/// A picture of the canvas, in place of the operations that drew it.
struct CanvasPicture final : canvas::BackendData {
  explicit CanvasPicture(QImage picture) : image(std::move(picture)) {}
  QImage image;
};

/// Paints ops[first, last) with painter, which paints on a device showing the
/// canvas at scale (device pixels per canvas pixel). Runs of lines of one
/// colour and width are drawn together. With only set (canvas pixels), just
/// that area is painted, by the operations that reach it. The painter's state
/// is left changed.
void paint_ops(QPainter& painter, double scale, const std::vector<canvas::Op>& ops,
               std::size_t first, std::size_t last, const QRect& only = QRect());

/// The device rectangle covering canvas pixels r at scale.
QRect device_rect(const QRect& r, double scale);

} // namespace platform::qt
