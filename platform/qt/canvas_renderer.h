#pragma once
/// \file
/// The drawing half of the Qt backend: a persistent canvas image that every
/// drawing and console call paints into. The window shows this image; the
/// offscreen display is this renderer alone.
///
/// Pixel rules: shapes are drawn without antialiasing, with coordinates
/// rounded to the nearest whole pixel, so that a line or box lands on
/// predictable pixels. A line covers both end pixels; an outline or a filled
/// box covers the pixels of both corners. Text is antialiased; a font size of
/// n points is n * 4 / 3 pixels (96 dpi), rounded to a whole pixel.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <functional>
#include <string>

#include "platform/display.h"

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

class CanvasRenderer : public Display {
public:
  CanvasRenderer();

  /// The canvas as drawn so far.
  const QImage& image() const { return image_; }
  /// Called with the canvas rectangle (pixels) that a drawing call changed.
  void set_change_handler(std::function<void(const QRect&)> handler);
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
  /// Scrolls if needed so that the console line fits, and keeps a copy of
  /// the line's pixels from the console position to the right edge.
  void begin_input_line();
  /// Restores the kept pixels and draws typed at the console position,
  /// without moving it. Returns the x just after the text (pixels).
  double show_input_line(const std::string& typed);
  /// Restores the kept pixels (the typed text disappears).
  void erase_input_line();

private:
  QFont console_font() const;
  QFont text_font(int size) const;
  void set_canvas(int width, int height);
  void changed(const QRect& rect);
  /// Scrolls the canvas up so that a console line at console_pos_ fits.
  void fit_console_line();
  /// Draws text at the console position and moves the position past it.
  void print_at_console(const std::string& text);
  void console_newline();

  QImage image_;
  QColor colour_;
  int line_width_ = 1;
  std::string font_name_ = default_font_name;
  int font_size_ = default_font_size;
  QPointF console_pos_{console_margin, console_margin};
  double console_left_ = console_margin;
  std::string title_;
  std::function<void(const QRect&)> on_change_;

  QImage input_backing_;
  QPoint input_origin_;
};

} // namespace platform::qt
