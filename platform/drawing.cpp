// The drawing calls of Platform: each is shown to the backend, then drawn
// into the canvas model.

#include "platform/platform.h"

namespace platform {

namespace {

using Kind = DrawingCall::Kind;

// Coordinates left out stay 0, so a clear_window call carries zeros in x to y2. Fields without a
// parameter here keep their DrawingCall defaults until the caller sets them.
DrawingCall call(Kind kind, double x = 0, double y = 0, double x2 = 0, double y2 = 0) {
  DrawingCall c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.x2 = x2;
  c.y2 = y2;
  return c;
}

DrawingCall numbered(Kind kind, int number) {
  DrawingCall c = call(kind);
  c.number = number;
  return c;
}

DrawingCall with_text(Kind kind, const std::string& text) {
  DrawingCall c = call(kind);
  c.text = text;
  return c;
}

} // namespace

// Width travels in number and height in number2. The order matters: on_drawing runs while canvas_
// still has its former state, and after_open_window runs only once canvas_ has been opened at the
// new size.
void Platform::open_window(int width, int height, const std::string& title) {
  DrawingCall c = with_text(Kind::open_window, title);
  c.number = width;
  c.number2 = height;
  on_drawing(c);
  canvas_.open_window(width, height, title);
  after_open_window();
}

void Platform::clear_window() {
  on_drawing(call(Kind::clear_window));
  canvas_.clear_window();
}

void Platform::set_colour(int palette_index) {
  on_drawing(numbered(Kind::set_colour, palette_index));
  canvas_.set_colour(palette_index);
}

// The value goes to both sides unconverted, with red still in the low byte, and in packed rather
// than number: 0x0000FF means red, not blue.
void Platform::set_colour_rgb(std::uint32_t packed) {
  DrawingCall c = call(Kind::set_colour_rgb);
  c.packed = packed;
  on_drawing(c);
  canvas_.set_colour_rgb(packed);
}

void Platform::set_line_width(int pixels) {
  on_drawing(numbered(Kind::set_line_width, pixels));
  canvas_.set_line_width(pixels);
}

// Only on_drawing learns the style; canvas_ is not told, so this call leaves the model as it was.
void Platform::set_line_style(int style) { on_drawing(numbered(Kind::set_line_style, style)); }

// Coordinates are passed on as given, fractions included; 10.5 reaches both sides as 10.5.
void Platform::draw_line(double x1, double y1, double x2, double y2) {
  on_drawing(call(Kind::draw_line, x1, y1, x2, y2));
  canvas_.draw_line(x1, y1, x2, y2);
}

void Platform::draw_rectangle(double x1, double y1, double x2, double y2) {
  on_drawing(call(Kind::draw_rectangle, x1, y1, x2, y2));
  canvas_.draw_rectangle(x1, y1, x2, y2);
}

void Platform::fill_rectangle(double x1, double y1, double x2, double y2) {
  on_drawing(call(Kind::fill_rectangle, x1, y1, x2, y2));
  canvas_.fill_rectangle(x1, y1, x2, y2);
}

void Platform::set_font(const std::string& name) {
  on_drawing(with_text(Kind::set_font, name));
  canvas_.set_font(name);
}

void Platform::set_font_size(int size) {
  on_drawing(numbered(Kind::set_font_size, size));
  canvas_.set_font_size(size);
}

void Platform::draw_text(double x, double y, const std::string& text) {
  DrawingCall c = with_text(Kind::draw_text, text);
  c.x = x;
  c.y = y;
  on_drawing(c);
  canvas_.draw_text(x, y, text);
}

void Platform::set_console_position(double x, double y) {
  on_drawing(call(Kind::set_console_position, x, y));
  canvas_.set_console_position(x, y);
}

// The line end travels as a flag and is not added to text, so an empty text with newline set still
// has an effect to carry out.
void Platform::console_print(const std::string& text, bool newline) {
  DrawingCall c = with_text(Kind::console_print, text);
  c.newline = newline;
  on_drawing(c);
  canvas_.console_print(text, newline);
}

// The number is handed over as a double in value, with text left unset, so its formatting is up to
// whoever receives it.
void Platform::console_print_number(double value) {
  DrawingCall c = call(Kind::console_print_number);
  c.value = value;
  on_drawing(c);
  canvas_.console_print_number(value);
}

void Platform::console_print_zone() {
  on_drawing(call(Kind::console_print_zone));
  canvas_.console_print_zone();
}

} // namespace platform
