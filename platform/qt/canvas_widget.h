#pragma once
/// \file
/// The window's one widget: shows the canvas as large as the widget allows
/// above its status line (aspect kept, centred), painted by the renderer at the device resolution
/// of the widget's size and screen, and hands mouse, key and close events to the platform in canvas
/// pixels.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/canvas_renderer.h"
#include "platform/qt/input_queue.h"

namespace platform::qt {

/// Height of the status line below the canvas (widget pixels).
inline constexpr int status_line_height = 24;
/// Room between the status line's hint and its readout (widget pixels).
inline constexpr int status_gap = 16;

/// Widths (pixels) the status line gives its hint and its readout on a line
/// of width pixels: each whole where both fit with status_gap between them,
/// else cut to these so that neither is drawn over the other.
struct StatusRoom {
  int hint = 0;
  int readout = 0;
};
StatusRoom status_room(const QFontMetrics& metrics, const QString& hint, const QString& readout,
                       int width);
/// The same from the room each text needs whole (pixels, 0 for no text).
StatusRoom status_room(int hint_width, int readout_width, int width);

class CanvasWidget final : public QWidget {
public:
  /// What the widget reports; every handler may be left empty.
  struct Handlers {
    /// A press, move or release; state holds the buttons held after it.
    std::function<void(const MouseReading& state, bool is_move, bool is_press)> mouse;
    /// A key press other than the save shortcut (Ctrl+S; Ctrl+Shift+S is a
    /// key like any other).
    std::function<void(const KeyStroke& key)> key;
    /// Ctrl+S.
    std::function<void()> save;
    /// The user closed the window.
    std::function<void()> close;
    /// The window was shown, moved or resized.
    std::function<void()> placed;
    /// The pointer left the window.
    std::function<void()> left;
  };

  /// renderer must outlive the widget; its canvas may change size (call
  /// canvas_resized).
  CanvasWidget(CanvasRenderer& renderer, Handlers handlers);

  /// Repaints the part of the widget that shows canvas_rect (canvas pixels).
  void canvas_changed(const QRect& canvas_rect);
  /// The canvas got a new size: repaint all of it.
  void canvas_resized();
  /// The text caret of console input, a vertical line in canvas pixels;
  /// drawn over the canvas, never into it.
  void set_caret(std::optional<QLineF> caret);

  /// The status line below the canvas: what the program waits for (left) and
  /// the pointer's readout or a notice (right). Never part of the canvas.
  void set_status(const QString& hint, const QString& readout);
  const QString& status_hint() const { return status_hint_; }

  /// While held, what the widget is told to repaint (canvas, caret, status
  /// line) is only gathered; releasing asks for all of it at once, so that
  /// everything one input event causes goes out in one repaint.
  void hold_updates(bool held);
  /// Repaints what was gathered while held, now, in one paint event (with
  /// whatever else of the widget waits to be repainted); updates stay held.
  void repaint_held();
  /// Paint events the widget has had: for tests of how often it repaints.
  std::size_t paint_count() const { return paint_count_; }
  /// For tests of what a repaint covers: from watch_repainted on, every area
  /// repainted is gathered (widget pixels); until then none is.
  void watch_repainted() {
    watching_repainted_ = true;
    repainted_ = QRegion();
  }
  const QRegion& repainted() const { return repainted_; }
  /// Repaints of the status line copied from a picture kept of it.
  std::size_t status_copies() const { return status_copies_; }
  const QString& status_readout() const { return status_readout_; }
  /// Where the status line lies (widget pixels).
  QRect status_rect() const;

  /// A canvas point in widget coordinates and back.
  QPointF canvas_to_widget(QPointF canvas_point) const;
  QPointF widget_to_canvas(QPointF widget_point) const;

  /// Device pixels per canvas pixel at the widget's size and screen.
  double device_scale() const { return placement().device_scale; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void leaveEvent(QEvent* event) override;
  /// Nothing the widget paints shows whether it has the keyboard: gaining
  /// or losing it (a dialogue opening and closing) repaints nothing.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  /// Where the canvas lies: widget pixels per canvas pixel and the offset of
  /// its top-left corner (widget pixels, a whole device pixel).
  struct Placement {
    double scale = 1;
    QPointF offset;
    double device_scale = 1; ///< device pixels per canvas pixel
    QPoint device_offset;    ///< the offset in device pixels
  };
  Placement placement() const;
  /// Paints the canvas within region (widget pixels) straight from the
  /// renderer's list into the image painter paints into; false when that is
  /// no image of a format the canvas paints into.
  bool paint_canvas_in_place(QPainter& painter, const QRegion& region, const Placement& p);
  /// Paints area (widget pixels) of the canvas as a picture painted afresh.
  void paint_canvas_picture(QPainter& painter, const QRect& area, const Placement& p);
  void report_mouse(const QMouseEvent* event, bool is_move, bool is_press);
  /// Paints the status line (widget pixels) within region, copied from a
  /// picture kept of the same line at the same device pixels where there is
  /// one; a line painted whole into the window's image is kept.
  void paint_status(QPainter& painter, const QRect& status, const QRegion& region);
  /// Draws the status line (widget pixels) within region: the hint is left
  /// out where region lies wholly beyond it.
  void draw_status(QPainter& painter, const QRect& status, const QRegion& region);
  /// text laid out in the widget's font, elided to width pixels unless it
  /// fits whole, kept for the next time it is shown.
  const QStaticText& status_text(const QString& text, int width, bool whole);
  /// The room (pixels) text needs whole on the status line, 0 for none;
  /// kept for the texts shown lately.
  int status_advance(const QString& text);
  /// What of status (widget pixels) a new readout repaints while the hint
  /// stays: where both readouts fit whole beside the hint, the line right of
  /// half the gap before the wider one, else all of it.
  QRect readout_side(const QRect& status, const QString& before, const QString& after);

  void report_placed();
  /// Repaints area (widget pixels) now or, while updates are held, once
  /// they are released.
  void request_update(const QRect& area);

  CanvasRenderer& renderer_;
  Handlers handlers_;
  std::optional<QLineF> caret_;
  QString status_hint_;
  QString status_readout_;
  std::map<std::pair<QString, int>, QStaticText> status_texts_;
  /// status_advance's texts measured lately, in status_advances_font_.
  std::map<QString, int> status_advances_;
  QFont status_advances_font_;
  /// A status line as painted: its pixels are made by its texts, the font
  /// and colours it is painted in, and where in which kind of image it lies.
  struct StatusPicture {
    QString hint;
    QString readout;
    QFont font;
    QRgb ground = 0;
    QRgb rule = 0;
    QRgb ink = 0;
    QRect device; ///< where it lies in the image (device pixels)
    QImage::Format format = QImage::Format_Invalid;
    QImage picture;
    std::uint64_t last_used = 0;
    bool same_line(const StatusPicture& other) const;
  };
  /// The few lines shown lately (the hints of a wait and of a typed line).
  std::vector<StatusPicture> status_pictures_;
  std::uint64_t status_paints_ = 0;
  std::size_t status_copies_ = 0;
  /// The pixels of the image the window's painter paints into (its backing
  /// store), as an image of their own; see paint_canvas_in_place.
  QImage device_;
  bool held_ = false;
  QRegion held_region_;
  std::size_t paint_count_ = 0;
  bool watching_repainted_ = false;
  QRegion repainted_;
};

/// Buttons held as the platform counts them: 1 left, 2 right, 4 middle.
int platform_buttons(Qt::MouseButtons buttons);

} // namespace platform::qt
