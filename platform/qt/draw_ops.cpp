#include "platform/qt/draw_ops.h"

#include <QLine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRawFont>
#include <QRegion>
#include <QTextLayout>
#include <QTextLine>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace platform::qt {

using canvas::Op;

QRect to_qrect(const canvas::Rect& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

canvas::Rect from_qrect(const QRect& r) {
  return canvas::Rect{r.left(), r.top(), r.right(), r.bottom()};
}

QColor to_qcolor(canvas::Rgb rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                static_cast<int>(rgb & 0xFFu));
}

QFont face_font(canvas::Face face, int pixel_size) {
  QFont font(QString::fromLatin1(canvas::family_name(face)));
  font.setPixelSize(std::max(1, pixel_size));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QRect device_rect(const QRect& r, double scale) {
  return to_qrect(canvas::device_rect(from_qrect(r), scale));
}

namespace {

QPoint qpoint(canvas::Point p) { return QPoint(p.x, p.y); }

QRect straight_pixels(const Op& op) {
  return to_qrect(canvas::straight_line_pixels(op.a, op.b, op.width));
}

/// What the painter is set up for; changed only when an operation needs
/// something else. base (device pixels, may be null) bounds every clip. The
/// painter is left as it was found: an area painted after another with the
/// same painter is not clipped to the one before.
class PainterState {
public:
  PainterState(QPainter& painter, double scale, const QRect& base)
      : painter_(painter), scale_(scale), base_(base) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    clip_to_base();
  }
  ~PainterState() { painter_.restore(); }
  PainterState(const PainterState&) = delete;
  PainterState& operator=(const PainterState&) = delete;

  void clip_for(const Op& op) {
    const bool needed = !op.clip.contains(op.bounds);
    if (needed == clipped_ && (!needed || clip_ == op.clip))
      return;
    clipped_ = needed;
    clip_ = op.clip;
    if (!needed) {
      clip_to_base();
      return;
    }
    const QRect device = to_qrect(canvas::device_rect(op.clip, scale_));
    painter_.setClipRect(base_.isNull() ? device : device.intersected(base_));
  }

  /// True for a line that Qt would cut at the edge of the area painted (an
  /// aliased one more than a pixel wide, at scale 1, that crosses it):
  /// through a clip of more than one rectangle that reaches beyond the line
  /// it is painted as if uncut.
  bool cuts(const Op& op) const {
    return scale_ == 1.0 && op.width >= 2 && !base_.isNull() && !op.straight() &&
           op.clip.contains(op.bounds) && !base_.contains(to_qrect(op.bounds));
  }
  /// Clips to the area and the two far corners of op's bounds, which its
  /// pixels never reach (room is kept around every line); undone by
  /// clip_to_base.
  void clip_around(const Op& op) {
    const QRect b = to_qrect(op.bounds);
    QRegion around(base_);
    around += QRect(b.topLeft(), QSize(1, 1));
    around += QRect(b.bottomRight(), QSize(1, 1));
    painter_.setClipRegion(around);
  }
  /// Back to the area's clip, whatever clip_for set before.
  void forget_clip() {
    clip_to_base();
    clipped_ = false;
  }
  void clip_to_base() {
    if (!base_.isNull())
      painter_.setClipRect(base_);
    else
      painter_.setClipping(false);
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
  canvas::Rect clip_;
  bool smooth_ = false;
};

QPen line_pen(const QColor& colour, double width, Qt::PenCapStyle cap) {
  return QPen(colour, width, Qt::SolidLine, cap,
              cap == Qt::RoundCap ? Qt::RoundJoin : Qt::MiterJoin);
}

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
bool same_run(const Op& head, const Op& op) {
  if (op.kind != Op::Kind::line || op.colour != head.colour || op.width != head.width ||
      op.clip != head.clip)
    return false;
  return !head.clip.contains(head.bounds) || op.clip.contains(op.bounds);
}

/// Lines ops[first, last) of one colour and width at scale 1: the exact
/// aliased pixels.
void paint_lines_one_to_one(QPainter& painter, PainterState& state, const std::vector<Op>& ops,
                            std::size_t first, std::size_t last) {
  const Op& head = ops[first];
  const QColor colour = to_qcolor(head.colour);
  std::vector<QLine> lines;
  std::vector<std::size_t> cut;
  lines.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    // Level and upright lines (points too) are the boxes of their pixels:
    // the same pixels as the pen's, without stroking a path.
    if (ops[i].straight())
      painter.fillRect(straight_pixels(ops[i]), colour);
    else if (state.cuts(ops[i]))
      cut.push_back(i);
    else
      lines.emplace_back(qpoint(ops[i].a), qpoint(ops[i].b));
  }
  if (lines.empty() && cut.empty())
    return;
  // Lines of one colour: the order among them does not show.
  painter.setPen(line_pen(colour, head.width, Qt::SquareCap));
  if (!lines.empty())
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  for (std::size_t i : cut) {
    state.clip_around(ops[i]);
    painter.drawLine(qpoint(ops[i].a), qpoint(ops[i].b));
  }
  if (!cut.empty())
    state.forget_clip();
}

/// Lines at another scale: level and upright ones as crisp boxes of device
/// pixels, slanted ones as smooth polylines through the pixel centres.
void paint_lines_scaled(QPainter& painter, PainterState& state, double scale,
                        const std::vector<Op>& ops, std::size_t first, std::size_t last) {
  const Op& head = ops[first];
  const QColor colour = to_qcolor(head.colour);
  std::size_t i = first;
  while (i < last) {
    if (ops[i].straight()) {
      state.smooth(false);
      painter.fillRect(device_rect(straight_pixels(ops[i]), scale), colour);
      ++i;
      continue;
    }
    auto centre = [scale](canvas::Point p) {
      return (QPointF(p.x, p.y) + QPointF(0.5, 0.5)) * scale;
    };
    QPolygonF chain;
    chain << centre(ops[i].a) << centre(ops[i].b);
    std::size_t j = i + 1;
    while (j < last && !ops[j].straight() && ops[j].a == ops[j - 1].b) {
      chain << centre(ops[j].b);
      ++j;
    }
    const bool smooth = canvas::smooth_lines_at(scale);
    state.smooth(smooth);
    painter.setPen(scaled_line_pen(colour, smooth ? head.width * scale
                                                  : std::max(1.0, std::round(head.width * scale))));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chain);
    i = j;
  }
}

void paint_outline(QPainter& painter, PainterState& state, double scale, const Op& op) {
  state.smooth(false);
  const QColor colour = to_qcolor(op.colour);
  const QRect b = to_qrect(op.box);
  if (scale == 1.0) {
    painter.setPen(line_pen(colour, op.width, Qt::SquareCap));
    painter.setBrush(Qt::NoBrush);
    // drawRect covers left..right and top..bottom for a rectangle one pixel
    // narrower than the inclusive box.
    painter.drawRect(QRect(b.topLeft(), QSize(b.width() - 1, b.height() - 1)));
    return;
  }
  const canvas::Point corners[4] = {{op.box.left, op.box.top},
                                    {op.box.right, op.box.top},
                                    {op.box.right, op.box.bottom},
                                    {op.box.left, op.box.bottom}};
  for (int k = 0; k < 4; ++k)
    painter.fillRect(
        to_qrect(canvas::device_rect(
            canvas::straight_line_pixels(corners[k], corners[(k + 1) % 4], op.width), scale)),
        colour);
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
void paint_text(QPainter& painter, PainterState& state, double scale, const Op& op) {
  const ShapedText& text = shaped(*op.text);
  const QColor colour = to_qcolor(op.colour);
  const QPointF baseline(op.baseline.x, op.baseline.y);
  if (drawn_from_outline(text, scale)) {
    state.smooth(true);
    const QTransform place =
        QTransform::fromScale(scale, scale).translate(baseline.x(), baseline.y());
    painter.fillPath(place.map(text_outline(text)), colour);
    return;
  }
  state.smooth(false);
  painter.setPen(colour);
  if (scale == 1.0) {
    for (const QGlyphRun& run : text.runs)
      painter.drawGlyphRun(baseline, run);
    return;
  }
  for (QGlyphRun run : text.runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions)
      p *= scale;
    run.setPositions(positions);
    run.setRawFont(scaled_raw_font(run.rawFont(), scale));
    painter.drawGlyphRun(baseline * scale, run);
  }
}

} // namespace

namespace {

/// Lays the run's text out in its font once.
std::shared_ptr<const ShapedText> shape_run(const canvas::TextRun& source) {
  auto shaped = std::make_shared<ShapedText>();
  QTextLayout layout(QString::fromStdString(source.text),
                     face_font(source.face, source.pixel_size));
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
  for (QGlyphRun run : line.glyphRuns()) {
    // The layout may have given the run its line's box as bounding box: it
    // moves with the glyphs.
    const QRectF box = run.boundingRect().translated(0, -ascent);
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions)
      p.ry() -= ascent;
    run.setPositions(positions);
    run.setBoundingRect(box);
    shaped->runs.push_back(run);
  }
  return shaped;
}

} // namespace

const ShapedText& shaped(const canvas::TextRun& run) {
  if (!run.backend)
    run.backend = shape_run(run);
  return static_cast<const ShapedText&>(*run.backend);
}

void paint_ops(QPainter& painter, double scale, const std::vector<Op>& ops, std::size_t first,
               std::size_t last, const QRect& only) {
  PainterState state(painter, scale, only.isNull() ? QRect() : device_rect(only, scale));
  const canvas::Rect within = from_qrect(only);
  std::size_t i = first;
  while (i < last) {
    const Op& op = ops[i];
    if (!only.isNull() && !op.reach().intersects(within)) {
      ++i;
      continue;
    }
    state.clip_for(op);
    switch (op.kind) {
    case Op::Kind::fill:
      state.smooth(false);
      painter.fillRect(to_qrect(canvas::device_rect(op.box, scale)), to_qcolor(op.colour));
      ++i;
      break;
    case Op::Kind::outline:
      paint_outline(painter, state, scale, op);
      ++i;
      break;
    case Op::Kind::text:
      paint_text(painter, state, scale, op);
      ++i;
      break;
    case Op::Kind::picture:
      painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
      if (op.picture)
        painter.drawImage(to_qrect(canvas::device_rect(op.box, scale)),
                          static_cast<const CanvasPicture&>(*op.picture).image);
      ++i;
      break;
    case Op::Kind::line: {
      std::size_t end = i + 1;
      while (end < last && same_run(op, ops[end]))
        ++end;
      if (scale == 1.0)
        paint_lines_one_to_one(painter, state, ops, i, end);
      else
        paint_lines_scaled(painter, state, scale, ops, i, end);
      i = end;
      break;
    }
    }
  }
}

} // namespace platform::qt
