#pragma once
/// \file
/// The output half of the platform: everything that draws into the canvas or
/// prints on the in-window console. The Qt window and the offscreen image
/// renderer implement it; the scripted backend forwards to one when a picture
/// of the session is wanted.

#include <cstdint>
#include <string>

namespace platform {

/// Kinds of draw_box.
inline constexpr int box_line = 0;       ///< a line from (x1, y1) to (x2, y2)
inline constexpr int box_outline = 0x40; ///< the outline of the rectangle
inline constexpr int box_filled = 0x80;  ///< the filled rectangle

/// Palette index of the window background.
inline constexpr int background_palette_index = 15;

/// The 16 classic colours as 0xRRGGBB (0 black, 9 light blue, 12 light red,
/// 15 white).
std::uint32_t palette_rgb(int index);

/// A packed colour with red in the low byte (0x00BBGGRR) as 0xRRGGBB.
std::uint32_t packed_to_rgb(std::uint32_t packed);

class Display {
public:
  virtual ~Display() = default;

  /// Sizes the canvas (pixels) and clears it; the window shows it.
  virtual void open_window(int width, int height, const std::string& title) = 0;
  /// The whole canvas to the background; console position to the top left.
  virtual void clear_window() = 0;
  /// Current colour of lines, boxes and text from the palette (0 to 15).
  virtual void set_colour(int palette_index) = 0;
  /// Current colour from a packed value, red in the low byte.
  virtual void set_colour_rgb(std::uint32_t packed) = 0;
  /// Line width in pixels (1 to 3).
  virtual void set_line_width(int pixels) = 0;
  /// Line style; 0 is solid (the only style used).
  virtual void set_line_style(int style) = 0;
  /// A line, a rectangle outline or a filled rectangle (see box_line etc.),
  /// coordinates in canvas pixels.
  virtual void draw_box(double x1, double y1, double x2, double y2, int kind) = 0;
  /// Font by family name: "Times New Roman", "Arial" or "Courier".
  virtual void set_font(const std::string& name) = 0;
  /// Font size in points at 96 dpi (pixel size = size * 4 / 3).
  virtual void set_font_size(int size) = 0;
  /// Text with its top-left corner at (x, y), in the current font and colour.
  virtual void draw_text(double x, double y, const std::string& text) = 0;

  /// Next console print or input starts at pixel (x, y); this is also the left
  /// margin that a line end returns to.
  virtual void set_console_position(double x, double y) = 0;
  /// Prints text at the console position and moves it on; with newline the
  /// position moves to the left margin of the next line (scrolling the canvas
  /// up by one line at its bottom).
  virtual void console_print(const std::string& text, bool newline) = 0;
  /// Prints a number in the console's number text (see console.h).
  virtual void console_print_number(double value) = 0;
  /// Moves to the next print zone (14 characters).
  virtual void console_print_zone() = 0;
  /// Shows a finished input line as typed, then moves to the next line.
  virtual void console_echo_input(const std::string& typed) = 0;

  /// Saves the canvas as a PNG file; false when it cannot be written.
  virtual bool save_png(const std::string& path) = 0;
};

} // namespace platform
