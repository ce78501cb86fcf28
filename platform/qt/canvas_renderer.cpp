#include "platform/qt/canvas_renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/console.h"
#include "platform/qt/png_file.h"

namespace platform::qt {

namespace {

/// Dots per metre of 96 dpi, so that a point is 4/3 of a pixel.
constexpr int dots_per_metre_96_dpi = 3780;
/// Coordinates are clamped to this magnitude before rounding.
constexpr double coordinate_limit = 1.0e6;

int whole_pixel(double v) {
  return static_cast<int>(std::floor(std::clamp(v, -coordinate_limit, coordinate_limit) + 0.5));
}

QColor colour_from_rgb(std::uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                static_cast<int>(rgb & 0xFFu));
}

QColor background_colour() { return colour_from_rgb(palette_rgb(background_palette_index)); }

/// True when a and b (neither empty) share a pixel: a cheap first look.
bool overlaps(const QRect& a, const QRect& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
         b.top() <= a.bottom();
}

QSize scaled_size(QSize size, double scale) {
  return QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
               std::max(1, static_cast<int>(std::lround(size.height() * scale))));
}

} // namespace

QString resolved_family(const std::string& name) {
  if (name == "Times New Roman")
    return QStringLiteral("Liberation Serif");
  if (name == "Arial")
    return QStringLiteral("Liberation Sans");
  if (name == "Courier")
    return QStringLiteral("Liberation Mono");
  return QString::fromStdString(name);
}

QFont CanvasRenderer::text_font(const std::string& name, int size) {
  QFont font(resolved_family(name));
  // Points at 96 dpi; the font engine works in whole pixels anyway.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 4.0 / 3.0))));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

CanvasRenderer::CanvasRenderer() : colour_(colour_from_rgb(palette_rgb(0))) {
  update_font();
  set_canvas(default_canvas_width, default_canvas_height);
}

void CanvasRenderer::set_change_handler(std::function<void(const QRect&)> handler) {
  on_change_ = std::move(handler);
}

void CanvasRenderer::set_canvas(int width, int height) {
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.setDotsPerMeterX(dots_per_metre_96_dpi);
  image.setDotsPerMeterY(dots_per_metre_96_dpi);
  image.fill(background_colour());
  canvas_ = image;
  canvas_stale_ = false;
  ops_.clear();
  painted_ = 0;
  input_mark_ = 0;
  change_.set_all(canvas_.rect());
}

void CanvasRenderer::update_font() {
  font_ = text_font(font_name_, font_size_ > 0 ? font_size_ : default_font_size);
  const QFontMetricsF metrics(font_, &canvas_);
  ascent_ = metrics.ascent();
  line_height_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
  zero_width_ = metrics.horizontalAdvance(QLatin1Char('0'));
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
  painter.end();
  return picture;
}

void CanvasRenderer::paint(QPainter& painter, double scale) const {
  painter.fillRect(QRect(QPoint(0, 0), scaled_size(canvas_size(), scale)), background_colour());
  paint_ops(painter, scale, ops_, 0, ops_.size());
}

void CanvasRenderer::paint_area(QPainter& painter, double scale, const QRect& area) const {
  const QRect within = area.intersected(canvas_.rect());
  if (within.isEmpty())
    return;
  // A filled box paints over whatever lies below it: from the top of the
  // list down, the pixels of the boxes met so far need nothing below them,
  // neither the background nor an operation they cover whole. A box itself
  // is filled only where no box above it lies.
  std::vector<DrawOp> shown;
  QRegion covered;
  for (std::size_t i = ops_.size(); i-- > 0;) {
    const DrawOp& op = ops_[i];
    if (!overlaps(op.bounds, within))
      continue;
    const QRect reach = op.reach().intersected(within);
    if (reach.isEmpty())
      continue;
    const QRegion seen = covered.intersects(reach) ? QRegion(reach) - covered : QRegion(reach);
    if (seen.isEmpty())
      continue;
    if (op.kind != DrawOp::Kind::fill) {
      shown.push_back(op);
      continue;
    }
    for (const QRect& part : seen) {
      shown.push_back(make_fill(part, op.colour));
      shown.back().clip = op.clip;
    }
    covered += reach;
  }
  std::reverse(shown.begin(), shown.end());
  for (const QRect& part : QRegion(within) - covered)
    painter.fillRect(device_rect(part, scale), background_colour());
  paint_ops(painter, scale, shown, 0, shown.size(), within);
}

void CanvasRenderer::flush() {
  paint_pending();
  const std::vector<QRect> changed = change_.take(canvas_.rect());
  if (!on_change_)
    return;
  for (const QRect& r : changed)
    on_change_(r);
}

void CanvasRenderer::paint_pending() {
  if (painted_ >= ops_.size())
    return;
  if (painted_by_window_) {
    canvas_stale_ = true;
  } else if (!canvas_stale_) {
    QPainter painter(&canvas_);
    paint_ops(painter, 1, ops_, painted_, ops_.size());
  }
  for (std::size_t i = painted_; i < ops_.size(); ++i)
    change_.add(ops_[i].reach());
  painted_ = ops_.size();
}

void CanvasRenderer::repaint(const QRect& area) {
  paint_pending();
  const QRect within = area.intersected(canvas_.rect());
  if (within.isEmpty())
    return;
  if (!canvas_stale_) {
    QPainter painter(&canvas_);
    paint_area(painter, 1, within);
  }
  change_.add(within);
}

void CanvasRenderer::add(DrawOp op) {
  if (op.clip.isNull())
    op.clip = canvas_.rect();
  if (op.reach().isEmpty())
    return;
  if (op.kind == DrawOp::Kind::fill) {
    const QRect cover = op.reach();
    std::size_t kept = 0;
    std::size_t kept_painted = 0;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
      if (cover.contains(ops_[i].reach()))
        continue;
      if (i < painted_)
        ++kept_painted;
      if (kept != i)
        ops_[kept] = std::move(ops_[i]);
      ++kept;
    }
    ops_.resize(kept);
    painted_ = kept_painted;
    input_mark_ = std::min(input_mark_, kept);
  }
  ops_.push_back(std::move(op));
  if (ops_.size() > display_list_limit) {
    paint_pending();
    refresh_canvas();
    ops_.clear();
    ops_.push_back(make_picture(canvas_));
    painted_ = ops_.size();
    input_mark_ = 0;
  }
}

void CanvasRenderer::open_window(int width, int height, const std::string& title) {
  title_ = title;
  set_canvas(width, height);
  console_pos_ = QPointF(console_margin, console_margin);
  console_left_ = console_margin;
}

void CanvasRenderer::clear_window() {
  ops_.clear();
  painted_ = 0;
  input_mark_ = 0;
  // The window paints what it shows itself: an image no one reads waits.
  canvas_stale_ = canvas_stale_ || painted_by_window_;
  if (!canvas_stale_)
    canvas_.fill(background_colour());
  change_.set_all(canvas_.rect());
  console_pos_ = QPointF(console_margin, console_margin);
  console_left_ = console_margin;
}

void CanvasRenderer::set_colour(int palette_index) {
  colour_ = colour_from_rgb(palette_rgb(palette_index));
}

void CanvasRenderer::set_colour_rgb(std::uint32_t packed) {
  colour_ = colour_from_rgb(packed_to_rgb(packed));
}

void CanvasRenderer::set_line_width(int pixels) { line_width_ = std::clamp(pixels, 1, 3); }

void CanvasRenderer::set_line_style(int /*style*/) {
  // Only solid lines are drawn.
}

void CanvasRenderer::draw_box(double x1, double y1, double x2, double y2, int kind) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
    return;
  const QPoint a(whole_pixel(x1), whole_pixel(y1));
  const QPoint b(whole_pixel(x2), whole_pixel(y2));
  // Inclusive of both corners (QRect::normalized would shift a reversed box).
  const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  if (kind == box_filled)
    add(make_fill(box, colour_));
  else if (kind == box_outline)
    add(make_outline(box, colour_, line_width_));
  else
    add(make_line(a, b, colour_, line_width_));
}

void CanvasRenderer::set_font(const std::string& name) {
  font_name_ = name;
  update_font();
}

void CanvasRenderer::set_font_size(int size) {
  font_size_ = size;
  update_font();
}

void CanvasRenderer::draw_text(double x, double y, const std::string& text) {
  if (font_size_ <= 0 || text.empty() || std::isnan(x) || std::isnan(y))
    return;
  const QPoint baseline(whole_pixel(x), whole_pixel(y + ascent_));
  add(make_text(baseline, laid_out(text), colour_));
}

std::shared_ptr<const ShapedText> CanvasRenderer::laid_out(const std::string& text) {
  std::pair<QString, QString> key(font_.key(), QString::fromStdString(text));
  if (auto found = layouts_.find(key); found != layouts_.end())
    return found->second;
  if (layouts_.size() >= text_layouts_kept)
    layouts_.clear();
  auto shaped = shape_text(font_, key.second);
  layouts_.emplace(std::move(key), shaped);
  return shaped;
}

void CanvasRenderer::set_console_position(double x, double y) {
  console_pos_ = QPointF(std::clamp(x, -coordinate_limit, coordinate_limit),
                         std::clamp(y, -coordinate_limit, coordinate_limit));
  console_left_ = console_pos_.x();
}

int CanvasRenderer::console_line_height() const { return line_height_; }

double CanvasRenderer::print_zone_pixels() const { return print_zone_width * zero_width_; }

QRect CanvasRenderer::console_area() const {
  const QPoint at(whole_pixel(console_pos_.x()), whole_pixel(console_pos_.y()));
  for (auto op = ops_.rbegin(); op != ops_.rend(); ++op)
    if (op->kind == DrawOp::Kind::fill && op->reach().contains(at))
      return op->reach();
  return canvas_.rect();
}

void CanvasRenderer::fit_console_line() {
  const int height = canvas_size().height();
  const double overflow = console_pos_.y() + line_height_ - height;
  if (overflow <= 0)
    return;
  // Whole lines, so that the line at the top stays whole.
  const int lines = static_cast<int>(std::ceil(overflow / line_height_));
  scroll_up(std::min(lines * line_height_, height));
  console_pos_.ry() -= lines * line_height_;
}

void CanvasRenderer::scroll_up(int shift) {
  paint_pending();
  const QRect kept(0, 0, canvas_size().width(), canvas_size().height() - shift);
  std::vector<DrawOp> moved;
  moved.reserve(ops_.size());
  for (DrawOp& op : ops_) {
    op.shift_up(shift, kept);
    // A line of text that leaves at the top goes as a whole.
    const bool text_cut_at_top = op.kind == DrawOp::Kind::text && op.bounds.top() < 0;
    if (!text_cut_at_top && !op.reach().isEmpty())
      moved.push_back(std::move(op));
  }
  ops_ = std::move(moved);
  painted_ = ops_.size();
  input_mark_ = std::min(input_mark_, ops_.size());
  canvas_stale_ = canvas_stale_ || painted_by_window_;
  if (!canvas_stale_) {
    QPainter painter(&canvas_);
    paint(painter, 1);
  }
  change_.set_all(canvas_.rect());
}

void CanvasRenderer::print_at_console(const std::string& text) {
  if (text.empty())
    return;
  fit_console_line();
  const auto shaped = laid_out(text);
  if (font_size_ > 0) {
    const QPoint baseline(whole_pixel(console_pos_.x()), whole_pixel(console_pos_.y() + ascent_));
    DrawOp op = make_text(baseline, shaped, colour_);
    op.clip = console_area();
    add(std::move(op));
  }
  console_pos_.rx() += shaped->advance;
}

void CanvasRenderer::console_newline() {
  console_pos_ = QPointF(console_margin, console_pos_.y() + line_height_);
  console_left_ = console_margin;
}

void CanvasRenderer::console_print(const std::string& text, bool newline) {
  print_at_console(text);
  if (newline)
    console_newline();
}

void CanvasRenderer::console_print_number(double value) {
  print_at_console(number_print_text(value));
}

void CanvasRenderer::console_print_zone() {
  const double unit = zero_width_;
  if (unit <= 0)
    return;
  // A small tolerance keeps a position that is a whole number of characters
  // from rounding down to the character before.
  const int column =
      std::max(0, static_cast<int>(std::floor((console_pos_.x() - console_left_) / unit + 1e-3)));
  console_pos_.rx() = console_left_ + next_zone_column(column) * unit;
}

void CanvasRenderer::console_echo_input(const std::string& typed) { console_print(typed, true); }

bool CanvasRenderer::save_png(const std::string& path) {
  QString error;
  return write_png(image(), QString::fromStdString(path), error);
}

void CanvasRenderer::begin_input_line() {
  fit_console_line();
  paint_pending();
  input_mark_ = ops_.size();
}

void CanvasRenderer::erase_input_line() {
  if (input_mark_ >= ops_.size())
    return;
  QRect taken;
  for (std::size_t i = input_mark_; i < ops_.size(); ++i)
    if (i < painted_)
      taken |= ops_[i].reach();
  ops_.resize(input_mark_);
  painted_ = std::min(painted_, ops_.size());
  repaint(taken);
}

double CanvasRenderer::show_input_line(const std::string& typed) {
  erase_input_line();
  const QPointF start = console_pos_;
  print_at_console(typed);
  const double end_x = console_pos_.x();
  console_pos_ = start;
  return end_x;
}

} // namespace platform::qt
