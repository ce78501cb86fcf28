#pragma once
/// \file
/// The platform of the page: the canvas model painted into the page's
/// <canvas>, every wait an awaited promise of the page (no polling, nothing
/// runs while the program waits), the status line, the title, console line
/// editing with the window's keys, message boxes and the file dialogue as HTML
/// over the canvas, and stored files offered as downloads.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/web/line_editing.h"
#include "platform/web/page.h"

namespace platform::web {

/// What the status line says at each kind of wait when the program gives no
/// hint of its own (as in the window).
inline constexpr const char* mouse_wait_hint = "Click to continue";
inline constexpr const char* line_wait_hint = "Type and press Enter";
inline constexpr const char* number_wait_hint = "Type a number and press Enter";
inline constexpr const char* key_wait_hint = "Press a key";
inline constexpr const char* dialog_wait_hint = "Choose in the dialogue";

class WebPlatform final : public Platform {
public:
  /// program_title is shown first in the page's title ("Tealwave").
  explicit WebPlatform(const std::string& program_title);

  ScreenArea screen_size() override;
  void poll_events() override;
  MouseReading read_mouse() override { return mouse_; }
  void pause(int milliseconds) override;
  int message_box(const std::string& text, int x, int y) override;
  std::string select_file(const std::string& mask) override;
  void wait_key() override;
  std::string console_input() override;
  double console_input_number() override;
  [[noreturn]] void end_program() override;
  void set_window_detail(const std::string& detail) override;
  void set_wait_hint(const std::string& hint) override;
  void set_pointer_readout(const PointerReadout* readout) override;
  const PointerReadout* pointer_readout() const override { return readout_; }

protected:
  void on_drawing(const DrawingCall& call) override;
  void after_open_window() override;
  ServiceCheck before_file_service(FileService service, const std::string& path) override;
  void after_file_service(FileService service, const std::string& path,
                          const FileDone& result) override;

private:
  /// Throws ProgramEnd once the page was closed.
  void check_open() const;
  /// Paints what changed since the last time.
  void present();
  /// The next event, the display painted first; a close ends the program.
  page::Event next_event(int timeout_ms);
  void apply_mouse(const page::Event& e);
  /// An edited console line; with number set only a finite number ends it.
  std::string read_line(bool number);
  void show_wait(const char* fallback, bool program_may_say);
  void update_status();
  void update_title();

  std::string program_title_;
  std::string title_; ///< the canvas's title, else the program's
  std::string detail_;
  MouseReading mouse_;
  bool closed_ = false;
  bool polled_empty_ = false; ///< the last poll found no new event
  std::string program_hint_;
  std::string hint_;
  std::string readout_text_;
  const PointerReadout* readout_ = nullptr;
  std::vector<std::string> history_;
};

} // namespace platform::web
