#pragma once
/// \file
/// The drawing half of the Qt backend: the canvas that every drawing and
/// console call paints into, kept as the drawing operations since the last
/// clear (a display list) and as the pictures painted from them: the canvas
/// image at its logical size, and the canvas at the scale of the window that
/// shows it. A new scale repaints the list, so the window stays sharp at any
/// size and device pixel ratio. Operations are painted in batches, when the
/// window is about to show them (flush) or the image is read.
///
/// Pixel rules: see draw_ops.h. Text is antialiased; a font size of n points
/// is n * 4 / 3 pixels (96 dpi), rounded to a whole pixel. "Times New Roman",
/// "Arial" and "Courier" are drawn in Liberation Serif, Sans and Mono.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/qt/changed_areas.h"
#include "platform/qt/draw_ops.h"

class QPainter;

namespace platform::qt {

/// Canvas size before any open_window, in pixels.
inline constexpr int default_canvas_width = 1000;
inline constexpr int default_canvas_height = 760;
/// Distance of the console's start position from the top-left corner after
/// clear_window, in pixels.
inline constexpr int console_margin = 4;
/// Font and size (points) in effect before the first set_font/set_font_size.
inline constexpr const char* default_font_name = "Courier";
inline constexpr int default_font_size = 10;
/// Operations kept at most; beyond it the canvas so far becomes one picture.
inline constexpr std::size_t display_list_limit = 100000;

/// The family a program's font name is drawn in: the metric-compatible
/// Liberation font of the three names, any other name as it is.
QString resolved_family(const std::string& name);

class CanvasRenderer : public Display {
public:
  CanvasRenderer();

  /// The canvas as drawn so far, at its logical size.
  const QImage& image();
  /// The logical size of the canvas (pixels).
  QSize canvas_size() const { return canvas_.size(); }
  /// The size of the canvas painted at scale (device pixels per canvas pixel).
  QSize scaled_canvas_size(double scale) const;
  /// A fresh picture of the canvas at scale, painted from the list.
  QImage render(double scale) const;
  /// Paints the whole canvas, background and every operation of the list,
  /// with painter on a device that shows it at scale (device pixels per
  /// canvas pixel): a vector picture is drawn from the same operations.
  void paint(QPainter& painter, double scale) const;
  /// The window paints the canvas straight from the list (paint_area), so
  /// that the list is painted once, where it is shown: the canvas image is
  /// then painted only when it is read.
  void set_painted_by_window(bool on) { painted_by_window_ = on; }
  /// Paints area (canvas pixels) afresh, background and every operation that
  /// reaches it, with painter on a device that shows the canvas at scale
  /// (device pixels per canvas pixel) with its top-left corner at the
  /// painter's origin. What it paints lies within the device pixels of area.
  void paint_area(QPainter& painter, double scale, const QRect& area) const;
  /// Called by flush with each canvas rectangle (pixels) that changed since
  /// the last flush.
  void set_change_handler(std::function<void(const QRect&)> handler);
  /// Paints what was drawn since the last flush and reports the change.
  void flush();
  /// Number of operations in the display list.
  std::size_t operation_count() const { return ops_.size(); }
  /// The font a program's font name and size (points) are drawn in.
  static QFont text_font(const std::string& name, int size);
  /// The title given by the last open_window ("" before).
  const std::string& title() const { return title_; }

  // Display
  void open_window(int width, int height, const std::string& title) override;
  void clear_window() override;
  void set_colour(int palette_index) override;
  void set_colour_rgb(std::uint32_t packed) override;
  void set_line_width(int pixels) override;
  void set_line_style(int style) override;
  void draw_box(double x1, double y1, double x2, double y2, int kind) override;
  void set_font(const std::string& name) override;
  void set_font_size(int size) override;
  void draw_text(double x, double y, const std::string& text) override;
  void set_console_position(double x, double y) override;
  void console_print(const std::string& text, bool newline) override;
  void console_print_number(double value) override;
  void console_print_zone() override;
  void console_echo_input(const std::string& typed) override;
  bool save_png(const std::string& path) override;

  /// The console's next text position (top-left corner of the text, pixels).
  QPointF console_position() const { return console_pos_; }
  /// The x that a line end returns to (pixels).
  double console_left_margin() const { return console_left_; }
  /// Height of one console line in the current font (whole pixels, >= 1).
  int console_line_height() const;
  /// Width of a print zone in pixels: 14 times the width of "0".
  double print_zone_pixels() const;

  // Editing of a typed line at the console position (console input).
  /// Scrolls if needed so that the console line fits, and marks the canvas
  /// as it is before the typed line.
  void begin_input_line();
  /// Takes back the typed line shown before and draws typed at the console
  /// position, without moving it. Returns the x just after the text (pixels).
  double show_input_line(const std::string& typed);
  /// Takes back the typed line (the canvas is as at begin_input_line).
  void erase_input_line();
  /// The area console text is kept in at the console position: the last
  /// filled box that holds the position, else the whole canvas.
  QRect console_area() const;

private:
  /// text laid out in the current font: the same labels, numbers and prompts
  /// come back at every redraw, and each is laid out once while it does.
  std::shared_ptr<const ShapedText> laid_out(const std::string& text);
  /// Brings the font and its measures up to date with name and size.
  void update_font();
  void set_canvas(int width, int height);
  /// Adds an operation; a filled box drops those it covers.
  void add(DrawOp op);
  /// Paints the operations not yet painted onto the canvas image (unless it
  /// is stale) and counts their pixels as changed.
  void paint_pending();
  /// Paints area (canvas pixels) of the canvas image afresh from the list.
  void repaint(const QRect& area);
  /// Scrolls the canvas up so that a console line at console_pos_ fits.
  void fit_console_line();
  /// Scrolls the canvas up by shift pixels.
  void scroll_up(int shift);
  /// Draws text at the console position and moves the position past it.
  void print_at_console(const std::string& text);
  void console_newline();

  /// Layouts by font key and text (at most text_layouts_kept of them).
  std::map<std::pair<QString, QString>, std::shared_ptr<const ShapedText>> layouts_;
  static constexpr std::size_t text_layouts_kept = 1024;
  std::vector<DrawOp> ops_;
  std::size_t painted_ = 0; ///< operations painted, or reported to the window
  ChangedAreas change_;     ///< canvas pixels changed since the last flush
  QImage canvas_;           ///< the canvas at its logical size
  /// While the window paints the list itself, the canvas image is painted
  /// only when it is read.
  bool canvas_stale_ = false;
  bool painted_by_window_ = false;
  /// Paints the canvas image afresh if it is stale.
  void refresh_canvas();
  QColor colour_;
  int line_width_ = 1;
  std::string font_name_ = default_font_name;
  int font_size_ = default_font_size;
  QFont font_;            ///< the console's font (default size when size <= 0)
  double ascent_ = 0;     ///< of font_ (pixels)
  int line_height_ = 1;   ///< of font_ (whole pixels)
  double zero_width_ = 0; ///< advance of "0" in font_ (pixels)
  QPointF console_pos_{console_margin, console_margin};
  double console_left_ = console_margin;
  std::string title_;
  std::function<void(const QRect&)> on_change_;
  std::size_t input_mark_ = 0; ///< list length before the typed line
};

} // namespace platform::qt
