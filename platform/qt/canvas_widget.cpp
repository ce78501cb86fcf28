#include "platform/qt/canvas_widget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::qt {

namespace {

/// Colour around the canvas when the window's shape differs from it.
const QColor surround_colour(0x80, 0x80, 0x80);

/// Where the status line's texts lie within it (widget pixels).
QRect status_text_area(const QRect& status) { return status.adjusted(6, 1, -6, 0); }

/// The image a painter paints into, when it paints into one whose pixels
/// another painter may paint too: the window's backing store as a rule.
QImage* painted_image(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  // The device type is what makes the cast below valid. Other devices and formats give null, and
  // the caller then paints through a picture.
  if (!device || device->devType() != QInternal::Image)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  return image;
}

} // namespace

// The values are bits and add up: left and middle held together give 5. Other buttons are ignored.
int platform_buttons(Qt::MouseButtons buttons) {
  int held = 0;
  if (buttons & Qt::LeftButton)
    held |= 1;
  if (buttons & Qt::RightButton)
    held |= 2;
  if (buttons & Qt::MiddleButton)
    held |= 4;
  return held;
}

CanvasWidget::CanvasWidget(CanvasRenderer& renderer, Handlers handlers)
    : renderer_(renderer), handlers_(std::move(handlers)) {
  // Without tracking, Qt sends moves only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Promises Qt that paintEvent fills every pixel it is asked for, so status line, surround and
  // canvas must cover the widget between them.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMinimumSize(64, 48);
}

QSize CanvasWidget::sizeHint() const {
  return renderer_.canvas_size() + QSize(0, status_line_height);
}

QRect CanvasWidget::status_rect() const {
  // A widget lower than the status line gives it all the height there is.
  const int h = std::min(status_line_height, height());
  return QRect(0, height() - h, width(), h);
}

void CanvasWidget::set_status(const QString& hint, const QString& readout) {
  if (hint == status_hint_ && readout == status_readout_)
    return;
  const QRect status = status_rect();
  const QRect repainted =
      hint == status_hint_ ? readout_side(status, status_readout_, readout) : status;
  status_hint_ = hint;
  status_readout_ = readout;
  request_update(repainted);
}

void CanvasWidget::request_update(const QRect& area) {
  if (held_) {
    held_region_ += area;
    return;
  }
  update(area);
}

void CanvasWidget::hold_updates(bool held) {
  held_ = held;
  if (held || held_region_.isEmpty())
    return;
  update(held_region_);
  held_region_ = QRegion();
}

void CanvasWidget::repaint_held() {
  if (held_region_.isEmpty())
    return;
  update(held_region_);
  held_region_ = QRegion();
  // The repaint goes out before any input that follows is processed.
  QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

// For a 640 by 480 canvas in a 1000 by 624 widget at pixel ratio 1, 600 rows remain above the
// status line. The ratios are 1.5625 and 1.25, the smaller wins, and the canvas is shown 800 by
// 600 at offset (100, 0). At ratio 2 the device scale is 2.5 and the device offset 200, while
// scale and offset in widget pixels stay the same.
CanvasWidget::Placement CanvasWidget::placement() const {
  Placement p;
  const QSize canvas = renderer_.canvas_size();
  if (canvas.isEmpty())
    return p;
  const double dpr = devicePixelRatioF();
  const double device_w = std::round(width() * dpr);
  // At least one row is kept, so that the height cannot make the scale zero, by which
  // widget_to_canvas divides.
  const double device_h = std::round(std::max(1, height() - status_line_height) * dpr);
  p.device_scale = std::min(device_w / canvas.width(), device_h / canvas.height());
  if (dpr == 1 && size() == canvas + QSize(0, status_line_height))
    p.device_scale = 1;
  const double shown_w = std::max(1.0, std::round(canvas.width() * p.device_scale));
  const double shown_h = std::max(1.0, std::round(canvas.height() * p.device_scale));
  // Rounded down to a whole device pixel, so that the canvas starts on the pixel grid. An odd
  // leftover puts the extra pixel on the right or at the bottom.
  p.device_offset = QPoint(static_cast<int>(std::floor((device_w - shown_w) / 2)),
                           static_cast<int>(std::floor((device_h - shown_h) / 2)));
  p.scale = p.device_scale / dpr;
  p.offset = QPointF(p.device_offset) / dpr;
  return p;
}

QPointF CanvasWidget::canvas_to_widget(QPointF canvas_point) const {
  const Placement p = placement();
  return canvas_point * p.scale + p.offset;
}

QPointF CanvasWidget::widget_to_canvas(QPointF widget_point) const {
  const Placement p = placement();
  return (widget_point - p.offset) / p.scale;
}

void CanvasWidget::canvas_changed(const QRect& canvas_rect) {
  if (canvas_rect.isEmpty())
    return;
  const Placement p = placement();
  if (p.scale == 1 && p.offset == QPointF()) {
    request_update(canvas_rect);
    return;
  }
  const QRectF mapped(QPointF(canvas_rect.topLeft()) * p.scale + p.offset,
                      QSizeF(canvas_rect.size()) * p.scale);
  request_update(mapped.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CanvasWidget::canvas_resized() {
  updateGeometry();
  request_update(rect());
}

void CanvasWidget::set_caret(std::optional<QLineF> caret) {
  if (caret == caret_)
    return;
  if (caret_)
    canvas_changed(
        QRectF(caret_->p1(), caret_->p2()).normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
  caret_ = caret;
  if (caret_)
    canvas_changed(
        QRectF(caret_->p1(), caret_->p2()).normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  ++paint_count_;
  const Placement p = placement();
  const double dpr = devicePixelRatioF();
  const QSize shown_size = renderer_.scaled_canvas_size(p.device_scale);
  QPainter painter(this);
  const QRectF shown_area(p.offset, QSizeF(shown_size) / dpr);
  const QRect area = event->rect();
  if (watching_repainted_)
    repainted_ += event->region();

  const QRect status = status_rect();
  if (event->region().intersects(status))
    paint_status(painter, status, event->region());

  // The surround, where the window is wider or taller than the canvas.
  if (!shown_area.toAlignedRect().contains(area)) {
    QRegion surround(area);
    surround -= shown_area.toRect();
    surround -= status;
    for (const QRect& r : surround)
      painter.fillRect(r, surround_colour);
  }

  const bool in_place = paint_canvas_in_place(painter, event->region(), p);
  if (!in_place)
    paint_canvas_picture(painter, area, p);

  if (caret_) {
    const QPen pen(Qt::black, std::max(1.0, p.scale));
    const QLineF line(canvas_to_widget(caret_->p1()), canvas_to_widget(caret_->p2()));
    if (!in_place) {
      painter.setPen(pen);
      painter.drawLine(line);
      return;
    }
    // The canvas painted in place may reach beyond the region repainted (its
    // areas are joined): the caret is drawn again wherever it lies.
    QPainter over(&device_);
    over.setTransform(painter.deviceTransform());
    over.setPen(pen);
    over.drawLine(line);
  }
}

bool CanvasWidget::paint_canvas_in_place(QPainter& painter, const QRegion& region,
                                         const Placement& p) {
  QImage* target = painted_image(painter);
  if (!target)
    return false;
  // The same pixels through an image of their own, addressed in device
  // pixels: the operations are painted there at the device scale with no
  // transformation but a whole-pixel shift, as into a picture of the canvas.
  // Kept from one repaint to the next while the pixels stay where they are:
  // an image painted for the first time sets up a paint engine of its own.
  uchar* const bits = target->bits();
  if (device_.constBits() != bits || device_.size() != target->size() ||
      device_.bytesPerLine() != target->bytesPerLine() || device_.format() != target->format())
    device_ =
        QImage(bits, target->width(), target->height(), target->bytesPerLine(), target->format());
  QImage& device = device_;
  const QTransform to_device = painter.deviceTransform();
  const QPoint canvas_origin = to_device.map(QPointF(0, 0)).toPoint() + p.device_offset;
  const QRect shown(QPoint(0, 0), renderer_.scaled_canvas_size(p.device_scale));
  std::vector<QRect> areas;
  for (const QRect& r : region) {
    const QRect on_canvas =
        to_device.mapRect(QRectF(r)).toAlignedRect().translated(-canvas_origin).intersected(shown);
    if (on_canvas.isEmpty())
      continue;
    const QRectF canvas_pixels(QPointF(on_canvas.topLeft()) / p.device_scale,
                               QSizeF(on_canvas.size()) / p.device_scale);
    areas.push_back(canvas_pixels.toAlignedRect());
  }
  // While repaints are held, pixels beyond the areas may wait for theirs.
  renderer_.paint_areas_into(device, canvas_origin, p.device_scale, areas, held_region_.isEmpty());
  return true;
}

void CanvasWidget::paint_canvas_picture(QPainter& painter, const QRect& area, const Placement& p) {
  const double dpr = devicePixelRatioF();
  // The device pixels of area within the canvas, painted from the list into
  // a picture of their own and drawn one to one.
  const QRect shown(QPoint(0, 0), renderer_.scaled_canvas_size(p.device_scale));
  // Widget pixels times the pixel ratio, then counted from the canvas corner and cut to the
  // canvas.
  const QRect source = QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr)
                           .toAlignedRect()
                           .translated(-p.device_offset)
                           .intersected(shown);
  if (source.isEmpty())
    return;
  QImage picture(source.size(), QImage::Format_RGB32);
  {
    QPainter picture_painter(&picture);
    // Moves the first wanted pixel to the picture's corner, so the picture need only be as large
    // as the part shown.
    picture_painter.translate(-source.topLeft());
    const QRectF canvas_pixels(QPointF(source.topLeft()) / p.device_scale,
                               QSizeF(source.size()) / p.device_scale);
    renderer_.paint_area(picture_painter, p.device_scale, canvas_pixels.toAlignedRect());
  }
  const QRectF target(QPointF(source.topLeft() + p.device_offset) / dpr,
                      QSizeF(source.size()) / dpr);
  painter.drawImage(target, picture);
}

const QStaticText& CanvasWidget::status_text(const QString& text, int width, bool whole) {
  const std::pair<QString, int> key(text, width);
  if (auto found = status_texts_.find(key); found != status_texts_.end())
    return found->second;
  // The same few hints and notices come back at every wait.
  constexpr std::size_t most_kept = 64;
  if (status_texts_.size() >= most_kept)
    status_texts_.clear();
  // Eliding keeps a text that fits as it is (but for the first of several
  // variants, which the status line never shows).
  QStaticText laid_out(whole && !text.contains(QChar(0x9c))
                           ? text
                           : QFontMetrics(font()).elidedText(text, Qt::ElideRight, width));
  laid_out.setTextFormat(Qt::PlainText);
  laid_out.prepare(QTransform(), font());
  return status_texts_.emplace(key, std::move(laid_out)).first->second;
}

int CanvasWidget::status_advance(const QString& text) {
  if (text.isEmpty())
    return 0;
  // The hint stays while the readout follows the pointer: only a new text
  // is measured.
  constexpr std::size_t most_kept = 64;
  if (status_advances_.size() >= most_kept || !(status_advances_font_ == font())) {
    status_advances_.clear();
    status_advances_font_ = font();
  }
  if (auto found = status_advances_.find(text); found != status_advances_.end())
    return found->second;
  const int advance = QFontMetrics(font()).horizontalAdvance(text) + 1;
  status_advances_.emplace(text, advance);
  return advance;
}

QRect CanvasWidget::readout_side(const QRect& status, const QString& before, const QString& after) {
  const QRect text = status_text_area(status);
  const int hint_w = status_advance(status_hint_);
  const int widest = std::max(status_advance(before), status_advance(after));
  if (hint_w + status_gap + widest > text.width())
    return status;
  // Each readout then lies whole at the line's right end and the hint, whole
  // too, at least the gap to the left of the wider one: half the gap stays
  // between either and the split.
  const int split = text.right() + 1 - widest - status_gap / 2;
  return QRect(QPoint(split, status.top()), status.bottomRight());
}

StatusRoom status_room(const QFontMetrics& metrics, const QString& hint, const QString& readout,
                       int width) {
  return status_room(hint.isEmpty() ? 0 : metrics.horizontalAdvance(hint) + 1,
                     readout.isEmpty() ? 0 : metrics.horizontalAdvance(readout) + 1, width);
}

StatusRoom status_room(int hint_w, int readout_w, int width) {
  const int gap = hint_w > 0 && readout_w > 0 ? status_gap : 0;
  if (hint_w + gap + readout_w <= width)
    return {hint_w, readout_w};
  // Too little room for both: the hint keeps at least two fifths of the
  // line (or what it needs), the readout what is left; each is cut short
  // with an ellipsis, never drawn over the other.
  const int hint_room = std::min(hint_w, std::max(width * 2 / 5, width - gap - readout_w));
  return {std::max(0, hint_room), std::max(0, width - std::max(0, hint_room) - gap)};
}

bool CanvasWidget::StatusPicture::same_line(const StatusPicture& other) const {
  return hint == other.hint && readout == other.readout && font == other.font &&
         ground == other.ground && rule == other.rule && ink == other.ink &&
         device == other.device && format == other.format;
}

void CanvasWidget::paint_status(QPainter& painter, const QRect& status, const QRegion& region) {
  // The line is kept only where its device pixels are the widget's shifted
  // by whole pixels in an image a picture can be copied from.
  QImage* target = painted_image(painter);
  const QTransform to_device = painter.deviceTransform();
  const QPoint shift(static_cast<int>(std::lround(to_device.dx())),
                     static_cast<int>(std::lround(to_device.dy())));
  const QRect device = status.translated(shift);
  if (!target || to_device.type() > QTransform::TxTranslate ||
      QPointF(shift) != QPointF(to_device.dx(), to_device.dy()) ||
      !target->rect().contains(device)) {
    draw_status(painter, status, region);
    return;
  }
  const QPalette& colours = palette();
  StatusPicture line{status_hint_,
                     status_readout_,
                     font(),
                     colours.color(QPalette::Window).rgba(),
                     colours.color(QPalette::Mid).rgba(),
                     colours.color(QPalette::WindowText).rgba(),
                     device,
                     target->format(),
                     QImage(),
                     ++status_paints_};
  for (StatusPicture& kept : status_pictures_) {
    if (!kept.same_line(line))
      continue;
    kept.last_used = line.last_used;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(status.topLeft(), kept.picture);
    painter.restore();
    ++status_copies_;
    return;
  }
  draw_status(painter, status, region);
  // Only a line painted whole has all its pixels in the image.
  if (!(QRegion(status) - region).isEmpty())
    return;
  constexpr std::size_t most_kept = 8;
  if (status_pictures_.size() >= most_kept)
    status_pictures_.erase(std::min_element(
        status_pictures_.begin(), status_pictures_.end(),
        [](const StatusPicture& a, const StatusPicture& b) { return a.last_used < b.last_used; }));
  line.picture = target->copy(device);
  status_pictures_.push_back(std::move(line));
}

void CanvasWidget::draw_status(QPainter& painter, const QRect& status, const QRegion& region) {
  painter.save();
  painter.setClipRect(status);
  painter.fillRect(status, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(status.topLeft(), status.topRight());
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect text = status_text_area(status);
  // The hint and the readout stay while the pointer rests and lines are
  // typed: a text is measured again only when it is new.
  const int hint_w = status_advance(status_hint_);
  const int readout_w = status_advance(status_readout_);
  const StatusRoom room = status_room(hint_w, readout_w, text.width());
  const QStaticText& readout =
      status_text(status_readout_, room.readout, room.readout >= readout_w);
  const QSizeF readout_size = readout.size();
  painter.drawStaticText(QPointF(text.right() + 1 - readout_size.width(),
                                 text.top() + (text.height() - readout_size.height()) / 2),
                         readout);
  // A repaint of the readout alone (readout_side) leaves the hint's pixels
  // as they are.
  const QRect hint_side(text.left() - status_gap / 2, status.top(), room.hint + status_gap,
                        status.height());
  if (region.intersects(hint_side)) {
    const QStaticText& hint = status_text(status_hint_, room.hint, room.hint >= hint_w);
    painter.drawStaticText(
        QPointF(text.left(), text.top() + (text.height() - hint.size().height()) / 2), hint);
  }
  painter.restore();
}

// A release is reported with both flags false. Positions over the surround or the status line are
// passed on unclamped, so they can be negative or lie beyond the canvas. Qt's default handling
// sends a double click to mousePressEvent, so its second press counts as a press too.
void CanvasWidget::report_mouse(const QMouseEvent* event, bool is_move, bool is_press) {
  if (!handlers_.mouse)
    return;
  const QPointF at = widget_to_canvas(event->position());
  handlers_.mouse(MouseReading{at.x(), at.y(), platform_buttons(event->buttons())}, is_move,
                  is_press);
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) { report_mouse(event, false, true); }

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) { report_mouse(event, true, false); }

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) { report_mouse(event, false, false); }

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // The shortcut ends here even when no save handler is set or the key repeats, so it never
  // reaches the key handler. Holding it down saves once.
  if (event->matches(QKeySequence::Save) ||
      (event->key() == Qt::Key_S && (modifiers & Qt::ControlModifier) &&
       !(modifiers & Qt::ShiftModifier))) {
    if (handlers_.save && !event->isAutoRepeat())
      handlers_.save();
    return;
  }
  if (handlers_.key)
    handlers_.key(KeyStroke{event->key(), event->text(), modifiers, event->isAutoRepeat()});
}

void CanvasWidget::closeEvent(QCloseEvent* event) {
  // The handler is told first, but it cannot refuse: the event is accepted in any case.
  if (handlers_.close)
    handlers_.close();
  event->accept();
}

void CanvasWidget::report_placed() {
  if (handlers_.placed)
    handlers_.placed();
}

void CanvasWidget::moveEvent(QMoveEvent* /*event*/) { report_placed(); }

void CanvasWidget::resizeEvent(QResizeEvent* /*event*/) { report_placed(); }

void CanvasWidget::showEvent(QShowEvent* /*event*/) { report_placed(); }

void CanvasWidget::focusInEvent(QFocusEvent* /*event*/) {}

void CanvasWidget::focusOutEvent(QFocusEvent* /*event*/) {}

void CanvasWidget::leaveEvent(QEvent* /*event*/) {
  if (handlers_.left)
    handlers_.left();
}

} // namespace platform::qt
