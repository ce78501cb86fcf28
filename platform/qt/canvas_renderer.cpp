#include "platform/qt/canvas_renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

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

} // namespace

CanvasRenderer::CanvasRenderer() : colour_(colour_from_rgb(palette_rgb(0))) {
  set_canvas(default_canvas_width, default_canvas_height);
}

void CanvasRenderer::set_change_handler(std::function<void(const QRect&)> handler) {
  on_change_ = std::move(handler);
}

void CanvasRenderer::set_canvas(int width, int height) {
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image_.setDotsPerMeterX(dots_per_metre_96_dpi);
  image_.setDotsPerMeterY(dots_per_metre_96_dpi);
  image_.fill(background_colour());
  input_backing_ = QImage();
}

void CanvasRenderer::changed(const QRect& rect) {
  if (on_change_)
    on_change_(rect.intersected(image_.rect()));
}

void CanvasRenderer::open_window(int width, int height, const std::string& title) {
  title_ = title;
  set_canvas(width, height);
  console_pos_ = QPointF(console_margin, console_margin);
  console_left_ = console_margin;
  changed(image_.rect());
}

void CanvasRenderer::clear_window() {
  image_.fill(background_colour());
  console_pos_ = QPointF(console_margin, console_margin);
  console_left_ = console_margin;
  changed(image_.rect());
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
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int spread = line_width_;

  if (kind == box_filled) {
    painter.fillRect(box, colour_);
    changed(box);
    return;
  }
  painter.setPen(QPen(colour_, line_width_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  if (kind == box_outline) {
    // drawRect covers left..right and top..bottom for a rectangle one pixel
    // narrower than the inclusive box.
    painter.drawRect(QRect(box.topLeft(), QSize(box.width() - 1, box.height() - 1)));
    changed(box.adjusted(-spread, -spread, spread, spread));
    return;
  }
  if (a == b)
    painter.drawPoint(a);
  else
    painter.drawLine(a, b);
  changed(box.adjusted(-spread, -spread, spread, spread));
}

void CanvasRenderer::set_font(const std::string& name) { font_name_ = name; }

void CanvasRenderer::set_font_size(int size) { font_size_ = size; }

QFont CanvasRenderer::text_font(int size) const {
  QFont font(QString::fromStdString(font_name_));
  // Points at 96 dpi; the font engine works in whole pixels anyway.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 4.0 / 3.0))));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QFont CanvasRenderer::console_font() const {
  return text_font(font_size_ > 0 ? font_size_ : default_font_size);
}

void CanvasRenderer::draw_text(double x, double y, const std::string& text) {
  if (font_size_ <= 0 || text.empty() || std::isnan(x) || std::isnan(y))
    return;
  const QFont font = text_font(font_size_);
  const QFontMetricsF metrics(font, &image_);
  const QString qtext = QString::fromStdString(text);
  const QPointF baseline(whole_pixel(x), whole_pixel(y + metrics.ascent()));
  QPainter painter(&image_);
  painter.setFont(font);
  painter.setPen(colour_);
  painter.drawText(baseline, qtext);
  const QRectF ink = metrics.boundingRect(qtext).translated(baseline);
  const QRectF cell(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(qtext),
                    metrics.height());
  changed(ink.united(cell).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void CanvasRenderer::set_console_position(double x, double y) {
  console_pos_ = QPointF(std::clamp(x, -coordinate_limit, coordinate_limit),
                         std::clamp(y, -coordinate_limit, coordinate_limit));
  console_left_ = console_pos_.x();
}

int CanvasRenderer::console_line_height() const {
  const QFontMetricsF metrics(console_font(), &image_);
  return std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
}

double CanvasRenderer::print_zone_pixels() const {
  const QFontMetricsF metrics(console_font(), &image_);
  return print_zone_width * metrics.horizontalAdvance(QLatin1Char('0'));
}

void CanvasRenderer::fit_console_line() {
  const int height = image_.height();
  const double overflow = console_pos_.y() + console_line_height() - height;
  if (overflow <= 0)
    return;
  const int shift = std::min(static_cast<int>(std::ceil(overflow)), height);
  const auto row_bytes = static_cast<std::size_t>(image_.bytesPerLine());
  if (shift < height)
    std::memmove(image_.scanLine(0), image_.constScanLine(shift),
                 row_bytes * static_cast<std::size_t>(height - shift));
  QPainter painter(&image_);
  painter.fillRect(QRect(0, height - shift, image_.width(), shift), background_colour());
  console_pos_.ry() -= shift;
  changed(image_.rect());
}

void CanvasRenderer::print_at_console(const std::string& text) {
  if (text.empty())
    return;
  fit_console_line();
  const QFont font = console_font();
  const QFontMetricsF metrics(font, &image_);
  const QString qtext = QString::fromStdString(text);
  const double advance = metrics.horizontalAdvance(qtext);
  if (font_size_ > 0) {
    const QPointF baseline(whole_pixel(console_pos_.x()),
                           whole_pixel(console_pos_.y() + metrics.ascent()));
    QPainter painter(&image_);
    painter.setFont(font);
    painter.setPen(colour_);
    painter.drawText(baseline, qtext);
    const QRectF ink = metrics.boundingRect(qtext).translated(baseline);
    const QRectF cell(console_pos_.x(), console_pos_.y(), advance, console_line_height());
    changed(ink.united(cell).toAlignedRect().adjusted(-2, -2, 2, 2));
  }
  console_pos_.rx() += advance;
}

void CanvasRenderer::console_newline() {
  console_pos_ = QPointF(console_left_, console_pos_.y() + console_line_height());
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
  const double zone = print_zone_pixels();
  const double unit = zone / print_zone_width;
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
  return write_png(image_, QString::fromStdString(path), error);
}

void CanvasRenderer::begin_input_line() {
  fit_console_line();
  const int x = std::clamp(whole_pixel(console_pos_.x()) - 2, 0, image_.width());
  const int y = std::clamp(whole_pixel(console_pos_.y()), 0, image_.height());
  input_origin_ = QPoint(x, y);
  input_backing_ = image_.copy(QRect(x, y, image_.width() - x, console_line_height()));
}

void CanvasRenderer::erase_input_line() {
  if (input_backing_.isNull())
    return;
  QPainter painter(&image_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(input_origin_, input_backing_);
  changed(QRect(input_origin_, input_backing_.size()));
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
