#include "bench/canned_platform.h"

#include <utility>

#include "platform/console.h"
#include "platform/qt/qt_platform.h"

namespace bench {

namespace {
/// Polls of a wait that finds no canned mouse state left before the action
/// is taken as stuck (the program would wait for ever).
constexpr int stuck_poll_limit = 100000;
} // namespace

CannedPlatform::CannedPlatform(bool canvas, platform::ScreenArea screen) : screen_(screen) {
  if (canvas)
    canvas_ = platform::qt::make_offscreen_display();
}

CannedPlatform::~CannedPlatform() = default;

void CannedPlatform::set_mouse_track(std::vector<platform::MouseReading> track) {
  track_ = std::move(track);
  next_mouse_ = 0;
}

void CannedPlatform::set_typed(std::vector<std::string> lines, std::vector<double> numbers) {
  lines_ = std::move(lines);
  numbers_ = std::move(numbers);
  next_line_ = next_number_ = 0;
}

void CannedPlatform::open_window(int width, int height, const std::string& title) {
  if (canvas_)
    canvas_->open_window(width, height, title);
}
void CannedPlatform::clear_window() {
  if (canvas_)
    canvas_->clear_window();
}
void CannedPlatform::set_colour(int palette_index) {
  if (canvas_)
    canvas_->set_colour(palette_index);
}
void CannedPlatform::set_colour_rgb(std::uint32_t packed) {
  if (canvas_)
    canvas_->set_colour_rgb(packed);
}
void CannedPlatform::set_line_width(int pixels) {
  if (canvas_)
    canvas_->set_line_width(pixels);
}
void CannedPlatform::set_line_style(int style) {
  if (canvas_)
    canvas_->set_line_style(style);
}
void CannedPlatform::draw_box(double x1, double y1, double x2, double y2, int kind) {
  if (canvas_)
    canvas_->draw_box(x1, y1, x2, y2, kind);
}
void CannedPlatform::set_font(const std::string& name) {
  if (canvas_)
    canvas_->set_font(name);
}
void CannedPlatform::set_font_size(int size) {
  if (canvas_)
    canvas_->set_font_size(size);
}
void CannedPlatform::draw_text(double x, double y, const std::string& text) {
  if (canvas_)
    canvas_->draw_text(x, y, text);
}
void CannedPlatform::set_console_position(double x, double y) {
  if (canvas_)
    canvas_->set_console_position(x, y);
}
void CannedPlatform::console_print(const std::string& text, bool newline) {
  if (canvas_)
    canvas_->console_print(text, newline);
}
void CannedPlatform::console_print_number(double value) {
  if (canvas_)
    canvas_->console_print_number(value);
}
void CannedPlatform::console_print_zone() {
  if (canvas_)
    canvas_->console_print_zone();
}
void CannedPlatform::console_echo_input(const std::string& typed) {
  if (canvas_)
    canvas_->console_echo_input(typed);
}
bool CannedPlatform::save_png(const std::string& path) {
  return canvas_ && canvas_->save_png(path);
}

void CannedPlatform::paint_before_waiting() {
  if (canvas_) // what the window paints before it waits
    platform::qt::paint_drawn(*canvas_);
}

void CannedPlatform::poll_events() {
  paint_before_waiting();
  if (next_mouse_ < track_.size()) {
    mouse_ = track_[next_mouse_++];
    polls_without_input_ = 0;
    return;
  }
  if (++polls_without_input_ > stuck_poll_limit)
    throw platform::ProgramEnd{};
}

int CannedPlatform::message_box(const std::string& /*text*/, int /*x*/, int /*y*/) {
  paint_before_waiting();
  return answer_;
}

std::string CannedPlatform::console_input() {
  paint_before_waiting();
  if (lines_.empty())
    return "";
  const std::string& line = lines_[next_line_++ % lines_.size()];
  console_echo_input(line);
  return line;
}

double CannedPlatform::console_input_number() {
  paint_before_waiting();
  if (numbers_.empty())
    return 0;
  const double v = numbers_[next_number_++ % numbers_.size()];
  console_echo_input(platform::decimal_text(v));
  return v;
}

std::string CannedPlatform::before_file_service(FileService service, const std::string& /*path*/) {
  return service == FileService::write ? "benchmarks write no files" : "";
}

} // namespace bench
