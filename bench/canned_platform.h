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
#include "platform/qt/qt_platform.h"

namespace bench {

class CannedPlatform final : public platform::Platform {
public:
  /// With painted set, the canvas model is painted into an offscreen image
  /// (the Qt renderer the window shows); otherwise it is only kept.
  explicit CannedPlatform(bool painted, platform::ScreenArea screen = {0, 0, 1280, 1024});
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
  /// Paints what was drawn, where the window would before a wait.
  void paint_before_waiting();
  /// Without painting: the canvas model compares its changes (as for the
  /// window) and they are taken where the window would paint them.
  void take_compared_changes();
  /// Areas named by the compared changes taken so far.
  std::size_t changed_areas() const { return changed_areas_; }
  /// Operations in the canvas model's display list now.
  std::size_t operation_count() const { return canvas().ops().size(); }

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
  ServiceCheck before_file_service(FileService service, const std::string& path) override;

private:
  /// A typed line shown and finished on the canvas, as the window does.
  void echo_typed(const std::string& line);

  std::unique_ptr<platform::qt::OffscreenCanvas> canvas_;
  bool compared_ = false;
  std::size_t changed_areas_ = 0;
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
