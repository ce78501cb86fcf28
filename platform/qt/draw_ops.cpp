#include "platform/qt/draw_ops.h"

#include <QLine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRawFont>
#include <QTextLayout>
#include <QTextLine>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace platform::qt {

namespace {

/// Extra room around a slanted line for its square caps (pixels).
constexpr int slanted_cap_room = 2;
/// Room kept around a text's glyphs for antialiasing (pixels).
constexpr int text_room = 2;

int device_coordinate(int canvas_coordinate, double scale) {
  return static_cast<int>(std::lround(canvas_coordinate * scale));
}

bool is_straight(const DrawOp& op) { return op.a.x() == op.b.x() || op.a.y() == op.b.y(); }

/// What the painter is set up for; changed only when an operation needs
/// something else. base (device pixels, may be null) bounds every clip.
class PainterState {
public:
  PainterState(QPainter& painter, double scale, const QRect& base)
      : painter_(painter), scale_(scale), base_(base) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    if (!base_.isNull())
      painter_.setClipRect(base_);
  }

  void clip_for(const DrawOp& op) {
    const bool needed = !op.clip.contains(op.bounds);
    if (needed == clipped_ && (!needed || clip_ == op.clip))
      return;
    clipped_ = needed;
    clip_ = op.clip;
    if (!needed) {
      if (base_.isNull())
        painter_.setClipping(false);
      else
        painter_.setClipRect(base_);
      return;
    }
    const QRect device = device_rect(op.clip, scale_);
    painter_.setClipRect(base_.isNull() ? device : device.intersected(base_));
  }

  void smooth(bool on) {
    if (on != smooth_)
      painter_.setRenderHint(QPainter::Antialiasing, on);
    smooth_ = on;
  }

private:
  QPainter& painter_;
  double scale_;
  QRect base_;
  bool clipped_ = false;
  QRect clip_;
  bool smooth_ = false;
};

QPen line_pen(const QColor& colour, double width, Qt::PenCapStyle cap) {
  return QPen(colour, width, Qt::SolidLine, cap,
              cap == Qt::RoundCap ? Qt::RoundJoin : Qt::MiterJoin);
}

/// Slanted lines are smoothed from this scale on, where a device pixel is at
/// most half a canvas pixel; below it they are aliased like the canvas's.
constexpr double smooth_lines_from_scale = 2.0;

/// The pen of a slanted line at another scale: device_width wide, the
/// rasterizer's one-pixel line where that is a pixel (no outline to stroke).
QPen scaled_line_pen(const QColor& colour, double device_width) {
  if (device_width < 1.5) {
    QPen pen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
  }
  return QPen(colour, device_width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
}

/// True when op can be drawn in one run with head: a line of the same colour,
/// width and clip that needs no clip head does not set.
bool same_run(const DrawOp& head, const DrawOp& op) {
  if (op.kind != DrawOp::Kind::line || op.colour != head.colour || op.width != head.width ||
      op.clip != head.clip)
    return false;
  return !head.clip.contains(head.bounds) || op.clip.contains(op.bounds);
}

/// Lines ops[first, last) of one colour and width at scale 1: the exact
/// aliased pixels.
void paint_lines_one_to_one(QPainter& painter, const std::vector<DrawOp>& ops, std::size_t first,
                            std::size_t last) {
  const DrawOp& head = ops[first];
  std::vector<QLine> lines;
  lines.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    // Level and upright lines (points too) are the boxes of their pixels:
    // the same pixels as the pen's, without stroking a path.
    if (is_straight(ops[i]))
      painter.fillRect(straight_line_pixels(ops[i].a, ops[i].b, ops[i].width), head.colour);
    else
      lines.emplace_back(ops[i].a, ops[i].b);
  }
  if (lines.empty())
    return;
  painter.setPen(line_pen(head.colour, head.width, Qt::SquareCap));
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

/// Lines at another scale: level and upright ones as crisp boxes of device
/// pixels, slanted ones as smooth polylines through the pixel centres.
void paint_lines_scaled(QPainter& painter, PainterState& state, double scale,
                        const std::vector<DrawOp>& ops, std::size_t first, std::size_t last) {
  const DrawOp& head = ops[first];
  std::size_t i = first;
  while (i < last) {
    if (is_straight(ops[i])) {
      state.smooth(false);
      painter.fillRect(device_rect(straight_line_pixels(ops[i].a, ops[i].b, ops[i].width), scale),
                       head.colour);
      ++i;
      continue;
    }
    auto centre = [scale](QPoint p) { return (QPointF(p) + QPointF(0.5, 0.5)) * scale; };
    QPolygonF chain;
    chain << centre(ops[i].a) << centre(ops[i].b);
    std::size_t j = i + 1;
    while (j < last && !is_straight(ops[j]) && ops[j].a == ops[j - 1].b) {
      chain << centre(ops[j].b);
      ++j;
    }
    const bool smooth = scale >= smooth_lines_from_scale;
    state.smooth(smooth);
    painter.setPen(scaled_line_pen(
        head.colour, smooth ? head.width * scale : std::max(1.0, std::round(head.width * scale))));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chain);
    i = j;
  }
}

void paint_outline(QPainter& painter, PainterState& state, double scale, const DrawOp& op) {
  state.smooth(false);
  if (scale == 1.0) {
    painter.setPen(line_pen(op.colour, op.width, Qt::SquareCap));
    painter.setBrush(Qt::NoBrush);
    // drawRect covers left..right and top..bottom for a rectangle one pixel
    // narrower than the inclusive box.
    painter.drawRect(QRect(op.box.topLeft(), QSize(op.box.width() - 1, op.box.height() - 1)));
    return;
  }
  const QRect& b = op.box;
  const QPoint corners[4] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
  for (int k = 0; k < 4; ++k)
    painter.fillRect(
        device_rect(straight_line_pixels(corners[k], corners[(k + 1) % 4], op.width), scale),
        op.colour);
}

/// Raw fonts at the sizes text is painted at other scales, kept while the
/// scale stays: making one is dear, and a window's scale rarely changes.
QRawFont scaled_raw_font(const QRawFont& font, double scale) {
  static std::map<std::tuple<QString, QString, int, double>, QRawFont> made;
  constexpr std::size_t most_kept = 64;
  const double size = font.pixelSize() * scale;
  const auto key = std::make_tuple(font.familyName(), font.styleName(), font.weight(), size);
  if (auto found = made.find(key); found != made.end())
    return found->second;
  if (made.size() >= most_kept)
    made.clear();
  QRawFont scaled = font;
  scaled.setPixelSize(size);
  made.emplace(key, scaled);
  return scaled;
}

/// Glyphs of this many device pixels and more are beyond the font engine's
/// glyph cache. It draws them from their outlines, and these come out a
/// little different once other text has been drawn in between, so text
/// painted again would not give the pixels it gave before. Such text is
/// filled from outlines taken once for each text.
constexpr double outline_glyphs_from_pixels = 64;

/// The outline of text's glyphs relative to the start of its baseline
/// (pixels), taken the first time it is needed and kept with the text.
const QPainterPath& text_outline(const ShapedText& text) {
  if (!text.outline) {
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : text.runs) {
      const QRawFont font = run.rawFont();
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
        outline.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    }
    text.outline = std::make_shared<const QPainterPath>(std::move(outline));
  }
  return *text.outline;
}

bool drawn_from_outline(const ShapedText& text, double scale) {
  return !text.runs.isEmpty() &&
         text.runs.front().rawFont().pixelSize() * scale >= outline_glyphs_from_pixels;
}

/// Text: large text from its kept outline; other text at scale 1 from its
/// glyph runs, at another scale from a font scaled to the device resolution
/// at the scaled positions, so that the font engine draws it from its glyph
/// cache instead of filling transformed outlines.
void paint_text(QPainter& painter, PainterState& state, double scale, const DrawOp& op) {
  if (drawn_from_outline(*op.text, scale)) {
    state.smooth(true);
    const QTransform place =
        QTransform::fromScale(scale, scale).translate(op.baseline.x(), op.baseline.y());
    painter.fillPath(place.map(text_outline(*op.text)), op.colour);
    return;
  }
  state.smooth(false);
  painter.setPen(op.colour);
  if (scale == 1.0) {
    for (const QGlyphRun& run : op.text->runs)
      painter.drawGlyphRun(QPointF(op.baseline), run);
    return;
  }
  for (QGlyphRun run : op.text->runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions)
      p *= scale;
    run.setPositions(positions);
    run.setRawFont(scaled_raw_font(run.rawFont(), scale));
    painter.drawGlyphRun(QPointF(op.baseline) * scale, run);
  }
}

} // namespace

std::shared_ptr<const ShapedText> shape_text(const QFont& font, const QString& text) {
  auto shaped = std::make_shared<ShapedText>();
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid())
    line.setPosition(QPointF(0, 0));
  layout.endLayout();
  if (!line.isValid())
    return shaped;
  const double ascent = line.ascent();
  shaped->advance = line.horizontalAdvance();
  QRectF ink;
  for (QGlyphRun run : line.glyphRuns()) {
    // The layout may have given the run its line's box as bounding box: it
    // moves with the glyphs.
    const QRectF box = run.boundingRect().translated(0, -ascent);
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions)
      p.ry() -= ascent;
    run.setPositions(positions);
    run.setBoundingRect(box);
    ink |= box;
    shaped->runs.push_back(run);
  }
  shaped->ink = ink;
  return shaped;
}

void DrawOp::shift_up(int dy, const QRect& within) {
  const QPoint by(0, -dy);
  box.translate(by);
  a += by;
  b += by;
  baseline += by;
  bounds.translate(by);
  clip = clip.translated(by).intersected(within);
}

QRect straight_line_pixels(QPoint a, QPoint b, int width) {
  const int before = width / 2;
  const int after = (width - 1) / 2;
  return QRect(QPoint(std::min(a.x(), b.x()) - before, std::min(a.y(), b.y()) - before),
               QPoint(std::max(a.x(), b.x()) + after, std::max(a.y(), b.y()) + after));
}

QRect device_rect(const QRect& r, double scale) {
  if (scale == 1.0)
    return r;
  const QPoint top_left(device_coordinate(r.left(), scale), device_coordinate(r.top(), scale));
  const QPoint end(device_coordinate(r.right() + 1, scale),
                   device_coordinate(r.bottom() + 1, scale));
  return QRect(top_left, end - QPoint(1, 1));
}

DrawOp make_fill(const QRect& box, const QColor& colour) {
  DrawOp op;
  op.kind = DrawOp::Kind::fill;
  op.colour = colour;
  op.box = box;
  op.bounds = box;
  return op;
}

DrawOp make_outline(const QRect& box, const QColor& colour, int width) {
  DrawOp op = make_fill(box, colour);
  op.kind = DrawOp::Kind::outline;
  op.width = width;
  op.bounds = box.adjusted(-width, -width, width, width);
  return op;
}

DrawOp make_line(QPoint a, QPoint b, const QColor& colour, int width) {
  DrawOp op;
  op.kind = DrawOp::Kind::line;
  op.colour = colour;
  op.width = width;
  op.a = a;
  op.b = b;
  const int room = is_straight(op) ? 1 : slanted_cap_room + width;
  op.bounds = straight_line_pixels(a, b, width).adjusted(-room, -room, room, room);
  return op;
}

DrawOp make_text(QPoint baseline, std::shared_ptr<const ShapedText> text, const QColor& colour) {
  DrawOp op;
  op.kind = DrawOp::Kind::text;
  op.colour = colour;
  op.baseline = baseline;
  op.bounds = text->ink.translated(baseline).toAlignedRect().adjusted(-text_room, -text_room,
                                                                      text_room, text_room);
  op.text = std::move(text);
  return op;
}

DrawOp make_picture(const QImage& canvas) {
  DrawOp op = make_fill(canvas.rect(), QColor());
  op.kind = DrawOp::Kind::picture;
  op.picture = std::make_shared<const QImage>(canvas);
  return op;
}

void paint_ops(QPainter& painter, double scale, const std::vector<DrawOp>& ops, std::size_t first,
               std::size_t last, const QRect& only) {
  PainterState state(painter, scale, only.isNull() ? QRect() : device_rect(only, scale));
  std::size_t i = first;
  while (i < last) {
    const DrawOp& op = ops[i];
    if (!only.isNull() && !op.reach().intersects(only)) {
      ++i;
      continue;
    }
    state.clip_for(op);
    switch (op.kind) {
    case DrawOp::Kind::fill:
      state.smooth(false);
      painter.fillRect(device_rect(op.box, scale), op.colour);
      ++i;
      break;
    case DrawOp::Kind::outline:
      paint_outline(painter, state, scale, op);
      ++i;
      break;
    case DrawOp::Kind::text:
      paint_text(painter, state, scale, op);
      ++i;
      break;
    case DrawOp::Kind::picture:
      painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
      painter.drawImage(device_rect(op.box, scale), *op.picture);
      ++i;
      break;
    case DrawOp::Kind::line: {
      std::size_t end = i + 1;
      while (end < last && same_run(op, ops[end]))
        ++end;
      if (scale == 1.0)
        paint_lines_one_to_one(painter, ops, i, end);
      else
        paint_lines_scaled(painter, state, scale, ops, i, end);
      i = end;
      break;
    }
    }
  }
}

} // namespace platform::qt
