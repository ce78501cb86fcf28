#include "platform/qt/canvas_renderer.h"

#include <QPainter>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/png_file.h"

namespace platform::qt {

namespace {

/// Dots per metre of 96 dpi, so that a point is 4/3 of a pixel.
constexpr int dots_per_metre_96_dpi = 3780;

QColor background_colour() { return to_qcolor(canvas::background_rgb()); }

QSize scaled_size(QSize size, double scale) {
  return QSize(canvas::scaled_length(size.width(), scale),
               canvas::scaled_length(size.height(), scale));
}

/// True for a slanted line that Qt's rasterizer, at scale, clips to the
/// painter's clip rectangle before it fills its outline: an aliased one more
/// than a device pixel wide. Cut at an area's edge, such a line comes out a
/// pixel different here and there from the same line painted whole.
bool cut_by_clip(const canvas::Op& op, double scale) {
  if (op.kind != canvas::Op::Kind::line || op.straight() || canvas::smooth_lines_at(scale))
    return false;
  // At scale 1 a line within its own clip is painted as if uncut whatever
  // the area (draw_ops.cpp).
  if (scale == 1.0 && op.clip.contains(op.bounds))
    return false;
  const double device_width = scale == 1.0 ? op.width : std::max(1.0, std::round(op.width * scale));
  return device_width >= 2;
}

/// The lines cut_by_clip among the operations before end, in runs of lines
/// that each meet the one before (a curve): an area that meets a line of a
/// run grows to the whole run's box, until no such line crosses its edge.
class WholeLines {
public:
  WholeLines(const std::vector<canvas::Op>& ops, std::size_t end, double scale) {
    end = std::min(end, ops.size());
    for (std::size_t k = 0; k < end; ++k) {
      if (!cut_by_clip(ops[k], scale))
        continue;
      const canvas::Rect reach = ops[k].reach();
      if (runs_.empty() || !reach.intersects(reaches_.back()))
        runs_.push_back(Run{reach, reaches_.size(), reaches_.size()});
      reaches_.push_back(reach);
      runs_.back().box = runs_.back().box.united(reach);
      runs_.back().end = reaches_.size();
    }
  }
  canvas::Rect grow(canvas::Rect area) const {
    for (bool grown = true; grown;) {
      grown = false;
      for (const Run& run : runs_) {
        if (!run.box.intersects(area) || area.contains(run.box))
          continue;
        for (std::size_t k = run.first; k < run.end; ++k)
          if (reaches_[k].intersects(area)) {
            area = area.united(run.box);
            grown = true;
            break;
          }
      }
    }
    return area;
  }

private:
  struct Run {
    canvas::Rect box;
    std::size_t first;
    std::size_t end;
  };
  std::vector<Run> runs_;
  std::vector<canvas::Rect> reaches_;
};

/// True for an operation that, painted again over the pixels it painted
/// before (with nothing painted over them since), leaves them as they were:
/// opaque, aliased, and the same pixels whatever the area it is painted in
/// (slanted lines at scales where they are aliased are painted whole: see
/// WholeLines, and PainterState in draw_ops.cpp). Antialiased text and
/// smooth lines blend with what lies below them; a picture is left out.
bool paints_over_itself(const canvas::Op& op, double scale) {
  switch (op.kind) {
  case canvas::Op::Kind::fill:
  case canvas::Op::Kind::outline:
    return true;
  case canvas::Op::Kind::line:
    return op.straight() || !canvas::smooth_lines_at(scale);
  case canvas::Op::Kind::text:
  case canvas::Op::Kind::picture:
    return false;
  }
  return false;
}

/// The canvas pixels op paints within reach: an outline's four edges and a
/// level or upright line's own pixels; all of reach for the others.
QRegion pixels_of(const canvas::Op& op, const QRect& reach) {
  if (op.kind == canvas::Op::Kind::line && op.straight())
    return QRegion(to_qrect(canvas::straight_line_pixels(op.a, op.b, op.width)) & reach);
  if (op.kind != canvas::Op::Kind::outline)
    return QRegion(reach);
  const canvas::Point corners[4] = {{op.box.left, op.box.top},
                                    {op.box.right, op.box.top},
                                    {op.box.right, op.box.bottom},
                                    {op.box.left, op.box.bottom}};
  QRegion edges;
  for (int k = 0; k < 4; ++k)
    edges +=
        to_qrect(canvas::straight_line_pixels(corners[k], corners[(k + 1) % 4], op.width)) & reach;
  return edges;
}

/// True when r lies within one of region's rectangles.
bool inside_one(const QRegion& region, const QRect& r) {
  return std::any_of(region.begin(), region.end(),
                     [&r](const QRect& part) { return part.contains(r); });
}

/// What paint_area paints of an area: the operations that reach it in list
/// order, each box as the parts of it no box above covers (part set), and
/// the canvas pixels painted afresh (fresh): the background and the boxes
/// are filled only there. Beyond fresh the area shows the list already, and
/// an operation painted there again must leave it so: fresh grows over
/// every operation that would not (paints_over_itself) or that a box above
/// it covers there.
struct AreaPlan {
  struct Shown {
    std::size_t op;
    QRect part;
  };
  std::vector<Shown> shown; ///< from the top of the list down
  QRegion covered;          ///< the boxes' pixels
  QRegion fresh;
};

AreaPlan plan_area(const std::vector<canvas::Op>& ops, std::size_t end, const QRect& within,
                   QRegion fresh, double scale) {
  AreaPlan plan;
  plan.fresh = std::move(fresh);
  const canvas::Rect seen_area = from_qrect(within);
  // A filled box paints over whatever lies below it: from the top of the
  // list down, the pixels of the boxes met so far need nothing below them,
  // neither the background nor an operation they cover whole. A box itself
  // is filled only where no box above it lies.
  for (std::size_t i = std::min(end, ops.size()); i-- > 0;) {
    const canvas::Op& op = ops[i];
    if (!op.bounds.intersects(seen_area))
      continue;
    const canvas::Rect reach = op.reach().intersected(seen_area);
    if (reach.empty())
      continue;
    const QRect reach_q = to_qrect(reach);
    const bool below_box = plan.covered.intersects(reach_q);
    const QRegion seen = below_box ? QRegion(reach_q) - plan.covered : QRegion(reach_q);
    if (seen.isEmpty())
      continue;
    if (op.kind == canvas::Op::Kind::fill) {
      for (const QRect& part : seen)
        plan.shown.push_back({i, part});
      plan.covered += reach_q;
      continue;
    }
    plan.shown.push_back({i, QRect()});
    if (inside_one(plan.fresh, reach_q))
      continue;
    if (!paints_over_itself(op, scale) ||
        (below_box && (pixels_of(op, reach_q) - plan.fresh).intersects(plan.covered)))
      plan.fresh += reach_q;
  }
  return plan;
}

} // namespace

CanvasRenderer::CanvasRenderer(canvas::Canvas& model) : model_(model) {
  follow_size();
  // The callback holds this renderer's address, so the destructor has to remove it from the model,
  // which lives longer.
  model_.set_snapshot([this]() -> std::shared_ptr<const canvas::BackendData> {
    paint_pending();
    refresh_canvas();
    return std::make_shared<CanvasPicture>(canvas_);
  });
}

CanvasRenderer::~CanvasRenderer() { model_.set_snapshot(nullptr); }

void CanvasRenderer::set_painted_by_window(bool on) {
  painted_by_window_ = on;
  model_.compare_changes(on);
}

void CanvasRenderer::set_change_handler(std::function<void(const QRect&)> handler) {
  on_change_ = std::move(handler);
}

void CanvasRenderer::follow_size() {
  if (!canvas_.isNull() && canvas_.size() == canvas_size())
    return;
  // A new QImage has undefined pixels, so it is filled before it replaces the old one.
  QImage image(canvas_size(), QImage::Format_RGB32);
  image.setDotsPerMeterX(dots_per_metre_96_dpi);
  image.setDotsPerMeterY(dots_per_metre_96_dpi);
  image.fill(background_colour());
  canvas_ = image;
  canvas_stale_ = false;
}

void CanvasRenderer::refresh_canvas() {
  if (!canvas_stale_)
    return;
  QPainter painter(&canvas_);
  paint(painter, 1);
  canvas_stale_ = false;
}

const QImage& CanvasRenderer::image() {
  paint_pending();
  refresh_canvas();
  return canvas_;
}

QSize CanvasRenderer::scaled_canvas_size(double scale) const {
  return scaled_size(canvas_size(), scale);
}

QImage CanvasRenderer::render(double scale) const {
  QImage picture(scaled_size(canvas_size(), scale), QImage::Format_RGB32);
  QPainter painter(&picture);
  paint(painter, scale);
  // The painter lets go of the picture before it is returned, since an image should not be copied
  // while it is being painted on.
  painter.end();
  return picture;
}

void CanvasRenderer::paint(QPainter& painter, double scale) const {
  painter.fillRect(QRect(QPoint(0, 0), scaled_size(canvas_size(), scale)), background_colour());
  paint_ops(painter, scale, model_.ops(), 0, model_.ops().size());
}

void CanvasRenderer::paint_area(QPainter& painter, double scale, const QRect& area) const {
  paint_areas(painter, scale, {area});
}

void CanvasRenderer::paint_areas(QPainter& painter, double scale, const std::vector<QRect>& areas,
                                 const QRegion* changed) const {
  for (const QRect& area : painted_areas(areas, scale))
    paint_area(painter, scale, area, model_.ops().size(), changed);
}

void CanvasRenderer::paint_area(QPainter& painter, double scale, const QRect& area, std::size_t end,
                                const QRegion* changed) const {
  const std::vector<canvas::Op>& ops = model_.ops();
  const QRect within = area.intersected(QRect(QPoint(0, 0), canvas_size()));
  if (within.isEmpty())
    return;
  const AreaPlan plan =
      plan_area(ops, end, within, changed ? *changed & within : QRegion(within), scale);
  std::vector<canvas::Op> shown;
  shown.reserve(plan.shown.size());
  for (auto it = plan.shown.rbegin(); it != plan.shown.rend(); ++it) {
    const canvas::Op& op = ops[it->op];
    if (op.kind != canvas::Op::Kind::fill) {
      shown.push_back(op);
      continue;
    }
    const QRegion filled =
        inside_one(plan.fresh, it->part) ? QRegion(it->part) : plan.fresh & it->part;
    for (const QRect& part : filled) {
      shown.push_back(canvas::make_fill(from_qrect(part), op.colour));
      shown.back().clip = op.clip;
    }
  }
  for (const QRect& part : (QRegion(within) - plan.covered) & plan.fresh)
    painter.fillRect(device_rect(part, scale), background_colour());
  paint_ops(painter, scale, shown, 0, shown.size(), within);
}

void CanvasRenderer::paint_areas_into(QImage& device, QPoint origin, double scale,
                                      const std::vector<QRect>& areas, bool rest_shown) {
  pictures_.follow(scale, origin, device.format());
  pictures_.begin(model_.ops(), model_.list_key());
  const QRect whole(QPoint(0, 0), canvas_size());
  // Each area kept from the same list before is copied; the others are
  // painted joined into a few rectangles, as the canvas's changes are.
  std::vector<QRect> missed;
  ChangedAreas to_paint;
  for (const QRect& area : areas) {
    const QRect within = area.intersected(whole);
    if (within.isEmpty() ||
        pictures_.copy_into(device, within, device_rect(within, scale).translated(origin)))
      continue;
    to_paint.add(within);
    missed.push_back(within);
  }
  if (missed.empty())
    return;
  {
    QPainter painter(&device);
    painter.translate(origin);
    QRegion changed;
    if (rest_shown)
      for (const QRect& area : missed)
        changed += area;
    paint_areas(painter, scale, to_paint.take(whole), rest_shown ? &changed : nullptr);
  }
  // The painter has ended: the pixels are all in the image.
  for (const QRect& area : missed)
    pictures_.painted(device, area, device_rect(area, scale).translated(origin));
}

std::vector<QRect> CanvasRenderer::painted_areas(const std::vector<QRect>& areas,
                                                 double scale) const {
  const QRect whole(QPoint(0, 0), canvas_size());
  const std::vector<canvas::Op>& ops = model_.ops();
  const WholeLines lines(ops, ops.size(), scale);
  std::vector<canvas::Rect> grown;
  for (const QRect& area : areas) {
    const canvas::Rect r = lines.grow(from_qrect(area.intersected(whole)));
    if (r.empty() || std::any_of(grown.begin(), grown.end(),
                                 [&r](const canvas::Rect& g) { return g.contains(r); }))
      continue;
    // Areas that meet one curve grow to the same rectangle: it is painted once.
    std::erase_if(grown, [&r](const canvas::Rect& g) { return r.contains(g); });
    grown.push_back(r);
  }
  std::vector<QRect> painted;
  painted.reserve(grown.size());
  for (const canvas::Rect& r : grown)
    painted.push_back(to_qrect(r));
  return painted;
}

void CanvasRenderer::flush() {
  paint_pending();
  const std::vector<QRect> changed = change_.take_exact(QRect(QPoint(0, 0), canvas_size()));
  if (!on_change_)
    return;
  for (const QRect& r : changed)
    on_change_(r);
}

void CanvasRenderer::paint_pending() {
  follow_size();
  const QRect whole(QPoint(0, 0), canvas_size());
  const canvas::Changes changes = model_.take_changes();
  const std::vector<canvas::Op>& ops = model_.ops();
  if (changes.all) {
    // The window paints what it shows itself: an image no one reads waits.
    canvas_stale_ = canvas_stale_ || painted_by_window_;
    if (!canvas_stale_) {
      QPainter painter(&canvas_);
      paint(painter, 1);
    }
    change_.set_all(whole);
    return;
  }
  // The lines an area grows over are found once for all the areas.
  std::optional<WholeLines> lines;
  if (!canvas_stale_ && !changes.areas.empty())
    lines.emplace(ops, changes.first_new, 1);
  for (const canvas::Rect& area : changes.areas) {
    const QRect within = to_qrect(area).intersected(whole);
    if (within.isEmpty())
      continue;
    if (lines) {
      QPainter painter(&canvas_);
      paint_area(painter, 1, to_qrect(lines->grow(from_qrect(within))), changes.first_new);
    }
    change_.add(within);
  }
  if (changes.first_new >= ops.size())
    return;
  if (painted_by_window_) {
    canvas_stale_ = true;
  } else if (!canvas_stale_) {
    QPainter painter(&canvas_);
    paint_ops(painter, 1, ops, changes.first_new, ops.size());
  }
  for (std::size_t i = changes.first_new; i < ops.size(); ++i)
    change_.add(to_qrect(ops[i].reach()));
}

bool CanvasRenderer::save_png(const std::string& path) {
  return write_png(image(), QString::fromStdString(path)).ok();
}

} // namespace platform::qt
