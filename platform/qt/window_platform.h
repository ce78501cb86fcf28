#pragma once
/// \file
/// The platform of a real window: the canvas renderer shown in one top-level
/// window, mouse polling that sleeps in the event loop, the dialogues, typed
/// console input, and the end of the program when the user closes the window.

#include <QApplication>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/qt/canvas_renderer.h"
#include "platform/qt/canvas_widget.h"
#include "platform/qt/input_queue.h"
#include "platform/qt/line_editor.h"

namespace platform::qt {

class HelpWindow;
class WindowCloseFilter;

/// Longest wait for a new window to be exposed before a dialogue (ms).
inline constexpr int first_frame_wait_ms = 250;
/// How long the title bar shows where Ctrl+S saved the picture (ms).
inline constexpr int saved_title_ms = 3000;
/// The environment variable naming a file to which every change of the
/// status line is appended, one line "HINT<tab>READOUT OR NOTICE" a change
/// (for the real-window tests; unset, nothing is written).
inline constexpr const char* status_log_variable = "TZ_STATUS_LOG";
/// How long the status line shows a notice (ms).
inline constexpr int notice_ms = 4000;

/// What the status line says at each kind of wait when the program gives no
/// hint of its own.
inline constexpr const char* mouse_wait_hint = "Click to continue";
inline constexpr const char* line_wait_hint = "Type and press Enter";
inline constexpr const char* number_wait_hint = "Type a number and press Enter";
inline constexpr const char* key_wait_hint = "Press a key";
inline constexpr const char* dialog_wait_hint = "Choose in the dialogue";

class WindowPlatform final : public Platform {
public:
  /// app is the application object the platform owns, or null when the
  /// caller keeps one (tests); a QApplication must exist either way.
  WindowPlatform(std::unique_ptr<QApplication> app, const std::string& program_name);
  ~WindowPlatform() override;
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  CanvasRenderer& renderer() { return renderer_; }
  CanvasWidget& window() { return *window_; }
  /// The title the window shows when no message is flashed in it: the
  /// program's title, then what is loaded.
  QString normal_title() const;

  // Platform
  ScreenArea screen_size() override;
  void poll_events() override;
  MouseReading read_mouse() override;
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

  /// Shows a notice in the status line for notice_ms ("stored quake.OUT").
  void show_notice(const QString& notice);

protected:
  /// Drawing ends the program once the window has been closed.
  void on_drawing(const DrawingCall& call) override;
  /// The window follows the canvas's size and title.
  void after_open_window() override;
  /// The file services end the program once the window has been closed.
  ServiceCheck before_file_service(FileService service, const std::string& path) override;
  /// A file written says so in the status line.
  void after_file_service(FileService service, const std::string& path,
                          const FileDone& result) override;

private:
  /// Throws ProgramEnd once the window has been closed.
  void check_open() const;
  void ensure_shown();
  /// Sizes the window to the largest that fits the usable area of its
  /// screen, frame included, with the canvas's aspect, and centres it there.
  void fit_window_to_screen();
  /// The window frame's widths around the widget (none before it is shown).
  QMargins frame_margins() const;
  /// The window was shown, moved or resized: once the frame the window
  /// manager adds is known, the window is fitted again, unless the user has
  /// resized it meanwhile.
  void on_placed();
  /// Paints what was drawn and shows it: the end of a redraw batch.
  void present();
  /// Shows what was drawn, then sleeps until events arrive and processes
  /// them.
  void wait_for_events();
  /// Before a dialogue: the window shows what was drawn first, so that the
  /// first frame does not wait for the dialogue to be built. Waits for the
  /// window to be exposed at most first_frame_wait_ms.
  void show_before_dialog();
  /// The next key meant for the program; waits for one.
  KeyStroke next_key();
  /// An edited console line; with number set, only a finite number ends it.
  /// Only keys typed while it waits count.
  QString read_line(bool number);
  /// The editing of read_line, from an empty line to Enter.
  QString edit_line(bool number);
  /// Shows the line being typed and puts the caret where the next character
  /// goes.
  void show_edited_line(const LineEditor& line);
  /// After a modal dialogue: the mouse starts afresh with no button held.
  void start_after_dialog();
  /// After typed input: mouse states that arrived meanwhile are dropped and
  /// the buttons are taken as they are now.
  void resync_mouse();
  /// Ctrl+S (a PNG) and Ctrl+Shift+S (vector: an SVG): the canvas saved in
  /// the working directory; the title says where for a while.
  void save_snapshot(bool vector);
  void flash_title(const QString& message);
  /// The status line shows what the program waits for now: the program's
  /// hint, else fallback (one of the *_wait_hint texts).
  void show_wait(const char* fallback, bool program_may_say);
  /// The status line again from the hint, the notice and the readout.
  void update_status();

  void on_mouse(const MouseReading& state, bool is_move, bool is_press);
  void on_key(const KeyStroke& key);
  void on_close();
  /// F1: the help window, beside this one.
  void show_help();

  std::unique_ptr<QApplication> app_;
  QString program_name_;
  QString title_;
  QString detail_; ///< what is loaded, shown in the title after title_
  CanvasRenderer renderer_;
  std::unique_ptr<CanvasWidget> window_;
  std::unique_ptr<WindowCloseFilter> close_filter_;
  std::unique_ptr<HelpWindow> help_; ///< made when F1 is first pressed
  QTimer wake_timer_;                ///< ends the wait of a pause at its deadline
  bool polled_empty_ = false;        ///< the last poll found no new mouse state
  QSize fitted_size_;                ///< the size fit_window_to_screen chose
  QMargins fitted_frame_;            ///< the frame it took into account
  bool fitting_ = false;
  QTimer title_timer_;
  QString program_hint_; ///< set_wait_hint's, "" for none
  QString hint_;         ///< what the status line says is awaited
  QString notice_;       ///< shown while notice_timer_ runs
  QString readout_text_; ///< the pointer's position in words
  QTimer notice_timer_;
  QString status_log_;  ///< the file named by status_log_variable, "" for none
  QString last_logged_; ///< the status line last written to it
  const PointerReadout* readout_ = nullptr;
  MouseQueue mouse_;
  KeyQueue keys_;
  LineHistory history_;       ///< console lines entered in this run
  unsigned long presses_ = 0; ///< key and mouse presses seen so far
  bool typing_ = false;       ///< a console line waits for keys
  bool closed_ = false;
  bool shown_ = false;
};

} // namespace platform::qt
