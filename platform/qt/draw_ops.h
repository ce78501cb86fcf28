#pragma once
/// \file
/// The drawing operations the canvas keeps since its last clear, and how one
/// is painted at any scale. Coordinates are canvas pixels (the logical size
/// the programs draw in); a scale of 2 paints every canvas pixel as 2 by 2
/// device pixels.
///
/// At scale 1 the pixel rules are exact: shapes are aliased, a line covers both
/// end pixels, a box covers both corners, a line of width w spans w pixels
/// across, from w / 2 before its centre pixel to (w - 1) / 2 after it (its ends
/// likewise). At other scales a shape covers the device pixels of the canvas
/// pixels it covers at scale 1: boxes and level or upright lines stay crisp,
/// slanted lines and text are drawn smooth at the device resolution.

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace platform::qt {

/// Text laid out once, with every glyph placed relative to the start of its
/// baseline (pixels).
struct ShapedText {
  QList<QGlyphRun> runs;
  double advance = 0; ///< width the console position moves by (pixels)
  QRectF ink;         ///< the glyphs' bounding box, relative to the baseline start
  /// The glyphs' outline relative to the baseline start, once large text
  /// has been painted (it is painted from this from then on).
  mutable std::shared_ptr<const QPainterPath> outline;
};

/// Lays text out in font (pixel sized) once, for measuring and drawing.
std::shared_ptr<const ShapedText> shape_text(const QFont& font, const QString& text);

/// One drawing operation of the canvas.
struct DrawOp {
  enum class Kind : std::uint8_t { fill, outline, line, text, picture };
  Kind kind = Kind::fill;
  QColor colour;
  int width = 1;   ///< line width of outline and line (pixels, 1 to 3)
  QRect box;       ///< fill and outline: the box, both corners included
  QPoint a;        ///< line: first end
  QPoint b;        ///< line: second end
  QPoint baseline; ///< text: start of the baseline
  std::shared_ptr<const ShapedText> text;
  std::shared_ptr<const QImage> picture; ///< picture: canvas pixels shown in box
  QRect bounds;                          ///< every canvas pixel the operation may touch
  QRect clip;                            ///< canvas pixels it may draw in

  /// Canvas pixels it can change: bounds within clip.
  QRect reach() const { return bounds.intersected(clip); }
  /// Moves the operation by (0, dy) and keeps it inside within.
  void shift_up(int dy, const QRect& within);
};

DrawOp make_fill(const QRect& box, const QColor& colour);
DrawOp make_outline(const QRect& box, const QColor& colour, int width);
DrawOp make_line(QPoint a, QPoint b, const QColor& colour, int width);
DrawOp make_text(QPoint baseline, std::shared_ptr<const ShapedText> text, const QColor& colour);
/// The canvas as it was, in place of the operations that drew it.
DrawOp make_picture(const QImage& canvas);

/// The canvas pixels a line of width w from a to b covers when it is level
/// or upright (both ends and the caps included).
QRect straight_line_pixels(QPoint a, QPoint b, int width);

/// Paints ops[first, last) with painter, which paints on a device showing the
/// canvas at scale (device pixels per canvas pixel). Runs of lines of one
/// colour and width are drawn together. With only set (canvas pixels), just
/// that area is painted, by the operations that reach it. The painter's state
/// is left changed.
void paint_ops(QPainter& painter, double scale, const std::vector<DrawOp>& ops, std::size_t first,
               std::size_t last, const QRect& only = QRect());

/// The device rectangle covering canvas pixels r at scale.
QRect device_rect(const QRect& r, double scale);

} // namespace platform::qt
