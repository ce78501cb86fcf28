#pragma once
/// \file
/// The one interface a program holds: the window and console (Display), the
/// mouse, dialogues, typed input, the file system, and the end of the program.
/// Program code sees nothing else of the machine.
///
/// What a window and a script do differently is virtual; the file services
/// are the same for every backend and implemented here once, on the file
/// layer (files.h). A backend sees them through two hooks.

#include <cstddef>
#include <string>

#include "platform/display.h"
#include "platform/files.h"

namespace platform {

/// Thrown by end_program, and by the next platform call after the user closed
/// the window; main catches it and returns 0.
struct ProgramEnd {};

/// The usable area of the screen in pixels.
struct ScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0; ///< the desktop height
};

/// Mouse position in canvas pixels and the buttons held: bit value 1 left,
/// 2 right (so 3 is both).
struct MouseReading {
  double x = 0;
  double y = 0;
  int buttons = 0;
};

class Platform : public Display {
public:
  /// The usable area of the screen.
  virtual ScreenArea screen_size() = 0;

  /// Processes pending window events; waits a few milliseconds at most.
  /// Called on every turn of a loop that waits for the mouse.
  virtual void poll_events() = 0;
  /// The current mouse state.
  virtual MouseReading read_mouse() = 0;
  /// The buttons held in the current mouse state (non-zero while pressed).
  int mouse_buttons() { return read_mouse().buttons; }
  /// Waits this many milliseconds, events processed meanwhile.
  virtual void pause(int milliseconds) = 0;

  /// A modal box at canvas position (x, y) of the top-left corner. text holds
  /// the question and one to three button captions joined by "|". Returns the
  /// 1-based number of the button pressed (Escape or closing the box: 1).
  virtual int message_box(const std::string& text, int x, int y) = 0;
  /// The file dialogue. mask is a relative directory and a pattern, "\" as
  /// the separator ("data\*.sig"). Returns the absolute path, "" if cancelled.
  virtual std::string select_file(const std::string& mask) = 0;
  /// Waits until the user presses a key or a mouse button (or closes the
  /// window): keeps a final message readable.
  virtual void wait_key() = 0;

  /// Reads a typed line at the console position, echoed; Enter ends it.
  virtual std::string console_input() = 0;
  /// Reads a typed number; a line that is not a finite number is refused and
  /// asked again on the same line.
  virtual double console_input_number() = 0;

  /// Ends the program at once (throws ProgramEnd).
  [[noreturn]] virtual void end_program() = 0;

  /// What is loaded, in words ("quake.sig — lp1 (period 20)"), for the
  /// window's title after the program's name; "" leaves the name alone.
  /// Draws nothing; a platform without a title ignores it.
  virtual void set_window_detail(const std::string& detail) { static_cast<void>(detail); }

  // The file system, the same for every backend.

  /// The current working directory (absolute; "" when it cannot be told).
  std::string current_directory();
  /// Makes path the current directory; false if it cannot.
  bool change_directory(const std::string& path);
  /// True when a regular file of that name exists.
  bool file_exists(const std::string& name);
  /// Reads a whole regular file of at most limit bytes (see read_text_file).
  FileResult read_file(const std::string& path, std::size_t limit = largest_text_file);
  /// Writes a whole file beside the target and renames it over the target
  /// when complete; on failure the previous file is left as it was (see
  /// write_text_file).
  FileResult write_file(const std::string& path, const std::string& text);

protected:
  /// The file services, as the hooks name them.
  enum class FileService { query, change_directory, read, write };

  /// Called before each file service acts. A backend may end the program
  /// here (throw ProgramEnd), or refuse the service by returning the reason
  /// for the user's message; "" lets it go ahead.
  virtual std::string before_file_service(FileService /*service*/, const std::string& /*path*/) {
    return {};
  }
  /// Called after a change of directory or a write, with its outcome.
  virtual void after_file_service(FileService /*service*/, const std::string& /*path*/,
                                  const FileResult& /*result*/) {}
};

} // namespace platform
