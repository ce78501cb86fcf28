#pragma once
/// \file
/// The one interface a program holds: the window and console (Display), the
/// mouse, dialogues, typed input, the file system, and the end of the program.
/// Program code sees nothing else of the machine.

#include "platform/display.h"

#include <string>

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

/// Result of reading or writing a whole text file.
struct FileResult {
  bool ok = false;
  std::string text;  ///< the file's bytes (reading)
  std::string error; ///< what went wrong, for a message to the user
};

class Platform : public Display {
public:
  /// The usable area of the screen.
  virtual ScreenArea screen_size() = 0;

  /// Processes pending window events; waits a few milliseconds at most.
  /// Called on every turn of a loop that waits for the mouse.
  virtual void poll_events() = 0;
  /// The buttons held in the current mouse state (non-zero while pressed).
  virtual int mouse_buttons() = 0;
  /// The current mouse state.
  virtual MouseReading read_mouse() = 0;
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

  /// The current working directory (absolute).
  virtual std::string current_directory() = 0;
  /// Makes path the current directory; false if it cannot.
  virtual bool change_directory(const std::string& path) = 0;
  /// True when a regular file of that name exists.
  virtual bool file_exists(const std::string& name) = 0;
  /// Reads a whole file.
  virtual FileResult read_file(const std::string& path) = 0;
  /// Writes a whole file beside the target and renames it over the target
  /// when complete; on failure the previous file is left as it was.
  virtual FileResult write_file(const std::string& path, const std::string& text) = 0;

  /// Ends the program at once (throws ProgramEnd).
  [[noreturn]] virtual void end_program() = 0;

  /// What is loaded, in words ("quake.sig — lp1 (period 20)"), for the
  /// window's title after the program's name; "" leaves the name alone.
  /// Draws nothing; a platform without a title ignores it.
  virtual void set_window_detail(const std::string& detail) { static_cast<void>(detail); }
};

} // namespace platform
