#include "platform/qt/canvas_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {

/// Colour around the canvas when the window's shape differs from it.
const QColor surround_colour(0x80, 0x80, 0x80);

} // namespace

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

CanvasWidget::CanvasWidget(const QImage& canvas, Handlers handlers)
    : canvas_(canvas), handlers_(std::move(handlers)) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 48);
}

QSize CanvasWidget::sizeHint() const { return canvas_.size(); }

CanvasWidget::Placement CanvasWidget::placement() const {
  Placement p;
  const double cw = canvas_.width();
  const double ch = canvas_.height();
  if (cw <= 0 || ch <= 0)
    return p;
  if (width() != canvas_.width() || height() != canvas_.height())
    p.scale = std::min(width() / cw, height() / ch);
  p.offset =
      QPointF(std::round((width() - cw * p.scale) / 2), std::round((height() - ch * p.scale) / 2));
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
  if (p.scale == 1) {
    update(canvas_rect.translated(p.offset.toPoint()));
    return;
  }
  const QRectF mapped(canvas_rect.topLeft() * p.scale + p.offset,
                      QSizeF(canvas_rect.size()) * p.scale);
  update(mapped.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CanvasWidget::canvas_resized() {
  updateGeometry();
  update();
}

void CanvasWidget::set_caret(std::optional<QLineF> caret) {
  if (caret_)
    canvas_changed(
        QRectF(caret_->p1(), caret_->p2()).normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
  caret_ = caret;
  if (caret_)
    canvas_changed(
        QRectF(caret_->p1(), caret_->p2()).normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const Placement p = placement();
  const QRectF shown(p.offset, QSizeF(canvas_.size()) * p.scale);
  const QRect area = event->rect();

  // The surround, where the window is wider or taller than the canvas.
  QRegion surround(area);
  surround -= shown.toAlignedRect();
  for (const QRect& r : surround)
    painter.fillRect(r, surround_colour);

  if (p.scale == 1) {
    const QRect target = area.intersected(shown.toRect());
    painter.drawImage(target.topLeft(), canvas_, target.translated(-p.offset.toPoint()));
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(area);
    const QRectF source =
        QRectF((QPointF(area.topLeft()) - p.offset) / p.scale, QSizeF(area.size()) / p.scale)
            .adjusted(-2, -2, 2, 2)
            .intersected(QRectF(canvas_.rect()));
    const QRectF target(source.topLeft() * p.scale + p.offset, source.size() * p.scale);
    painter.drawImage(target, canvas_, source);
  }

  if (caret_) {
    painter.setClipping(false);
    painter.setPen(QPen(Qt::black, std::max(1.0, p.scale)));
    painter.drawLine(QLineF(canvas_to_widget(caret_->p1()), canvas_to_widget(caret_->p2())));
  }
}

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
  if (event->matches(QKeySequence::Save) ||
      (event->key() == Qt::Key_S && (event->modifiers() & Qt::ControlModifier))) {
    if (handlers_.save && !event->isAutoRepeat())
      handlers_.save();
    return;
  }
  if (handlers_.key)
    handlers_.key(KeyStroke{event->key(), event->text()});
}

void CanvasWidget::closeEvent(QCloseEvent* event) {
  if (handlers_.close)
    handlers_.close();
  event->accept();
}

} // namespace platform::qt
