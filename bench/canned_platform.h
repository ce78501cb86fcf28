#pragma once
/// \file
/// A platform for benchmarks of whole panel actions: drawing goes to an
/// offscreen canvas (or nowhere), and every question is answered from canned
/// input that repeats, so an action can run many times without a script and
/// without a transcript.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace bench {

class CannedPlatform final : public platform::Platform {
public:
  /// With canvas set, draws into an offscreen canvas image (the Qt renderer
  /// the window shows); otherwise drawing calls do nothing.
  explicit CannedPlatform(bool canvas, platform::ScreenArea screen = {0, 0, 1280, 1024});
  ~CannedPlatform() override;

  /// True when drawing reaches a canvas (false also when none could be made).
  bool has_canvas() const { return canvas_ != nullptr; }

  /// Mouse states made current one per poll_events, from the start again
  /// after the last; the last state holds until rewind_mouse.
  void set_mouse_track(std::vector<platform::MouseReading> track);
  void rewind_mouse() { next_mouse_ = 0; }
  /// Typed lines and numbers, taken in turn (cyclically).
  void set_typed(std::vector<std::string> lines, std::vector<double> numbers);
  /// The answer of every message box.
  void set_answer(int button) { answer_ = button; }
  /// What every file selection returns.
  void set_selected_file(std::string path) { selected_file_ = std::move(path); }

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

  // Platform
  platform::ScreenArea screen_size() override { return screen_; }
  void poll_events() override;
  platform::MouseReading read_mouse() override { return mouse_; }
  void pause(int /*milliseconds*/) override {}
  int message_box(const std::string& text, int x, int y) override;
  std::string select_file(const std::string& /*mask*/) override { return selected_file_; }
  void wait_key() override {}
  std::string console_input() override;
  double console_input_number() override;
  [[noreturn]] void end_program() override { throw platform::ProgramEnd{}; }

protected:
  /// Benchmarks read files but write none.
  std::string before_file_service(FileService service, const std::string& path) override;

private:
  /// Paints what was drawn, where the window would before a wait.
  void paint_before_waiting();

  std::unique_ptr<platform::Display> canvas_;
  platform::ScreenArea screen_;
  std::vector<platform::MouseReading> track_;
  std::size_t next_mouse_ = 0;
  platform::MouseReading mouse_{};
  int polls_without_input_ = 0;
  std::vector<std::string> lines_;
  std::vector<double> numbers_;
  std::size_t next_line_ = 0;
  std::size_t next_number_ = 0;
  int answer_ = 2;
  std::string selected_file_;
};

} // namespace bench
