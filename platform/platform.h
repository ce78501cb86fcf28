#pragma once
/// \file
/// The one interface a program holds: drawing and the console, the mouse,
/// dialogues, typed input, the file system, and the end of the program.
/// Program code sees nothing else of the machine.
///
/// Drawing and the console are the same for every backend: the platform owns
/// the canvas model (platform/canvas/canvas.h) and every drawing call goes to
/// it; a backend sees each call first (on_drawing) and paints the model. What
/// a window and a script do differently is virtual; the file services are
/// the same for every backend and implemented here once, on the file layer
/// (files.h). A backend sees them through two hooks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/palette.h"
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

/// Tells where the pointer is in the units of what is drawn under it, for
/// the window's status line. The program that draws knows its layout and
/// registers one (see ReadoutRegistration).
class PointerReadout {
public:
  virtual ~PointerReadout() = default;
  /// The position (x, y) in canvas pixels in words ("sample 37 (of 256),
  /// value 0.42 of the panel's peak"); "" where nothing is read (labels,
  /// frame, outside the plots).
  virtual std::string describe(double x, double y) const = 0;
};

/// Mouse position in canvas pixels and the buttons held: bit value 1 left,
/// 2 right (so 3 is both).
struct MouseReading {
  double x = 0;
  double y = 0;
  int buttons = 0;
};

/// A drawing call of a program, as the backend sees it before the canvas
/// model acts on it.
struct DrawingCall {
  enum class Kind : std::uint8_t {
    open_window,          ///< number by number2 pixels, text the title
    clear_window,         ///<
    set_colour,           ///< number the palette index
    set_colour_rgb,       ///< packed
    set_line_width,       ///< number
    set_line_style,       ///< number
    draw_line,            ///< (x, y) to (x2, y2)
    draw_rectangle,       ///< (x, y) to (x2, y2)
    fill_rectangle,       ///< (x, y) to (x2, y2)
    set_font,             ///< text the name
    set_font_size,        ///< number the points
    draw_text,            ///< text at (x, y)
    set_console_position, ///< (x, y)
    console_print,        ///< text, newline
    console_print_number, ///< value
    console_print_zone,   ///<
  };
  Kind kind = Kind::clear_window;
  double x = 0, y = 0, x2 = 0, y2 = 0;
  int number = 0;
  int number2 = 0;
  std::uint32_t packed = 0;
  double value = 0;
  std::string_view text;
  bool newline = false;
};

class Platform {
public:
  Platform() = default;
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Drawing and the console, the same for every backend (the canvas model
  // says what each does, platform/canvas/canvas.h). Coordinates are canvas
  // pixels.

  /// Sizes the canvas (pixels) and clears it; the window shows it.
  void open_window(int width, int height, const std::string& title);
  void clear_window();
  /// Palette index 0 to 15.
  void set_colour(int palette_index);
  /// Packed, red in the low byte.
  void set_colour_rgb(std::uint32_t packed);
  /// 1 to 3 pixels.
  void set_line_width(int pixels);
  /// 0 is solid, the only style drawn: the call is kept for the record.
  void set_line_style(int style);
  void draw_line(double x1, double y1, double x2, double y2);
  /// The outline of the rectangle with corners (x1, y1) and (x2, y2).
  void draw_rectangle(double x1, double y1, double x2, double y2);
  void fill_rectangle(double x1, double y1, double x2, double y2);
  /// "Times New Roman", "Arial" or "Courier".
  void set_font(const std::string& name);
  /// Points at 96 dpi.
  void set_font_size(int size);
  /// Text with its top-left corner at (x, y).
  void draw_text(double x, double y, const std::string& text);
  void set_console_position(double x, double y);
  void console_print(const std::string& text, bool newline);
  void console_print_number(double value);
  void console_print_zone();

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

  /// What the user is asked to do at the mouse waits and typed lines that
  /// follow ("Click a panel"), for the window's status line; "" lets the
  /// platform say it from the kind of wait. Dialogues, key waits and numbers
  /// are always told by the platform. Draws nothing; a platform without a
  /// status line ignores it.
  virtual void set_wait_hint(const std::string& hint) { static_cast<void>(hint); }
  /// The readout of the pointer's position, or null for none. The readout
  /// must stay alive while registered.
  virtual void set_pointer_readout(const PointerReadout* readout) { static_cast<void>(readout); }
  /// The readout registered now (null for none, or where there is no status
  /// line).
  virtual const PointerReadout* pointer_readout() const { return nullptr; }

  // The file system, the same for every backend.

  /// The current working directory (absolute; "" when it cannot be told).
  std::string current_directory();
  /// Makes path the current directory; false if it cannot.
  bool change_directory(const std::string& path);
  /// True when a regular file of that name exists.
  bool file_exists(const std::string& name);
  /// Reads a whole regular file of at most limit bytes (see read_text_file).
  FileRead read_file(const std::string& path, std::size_t limit = largest_text_file);
  /// Writes a whole file beside the target and renames it over the target
  /// when complete; on failure the previous file is left as it was (see
  /// write_text_file).
  FileDone write_file(const std::string& path, const std::string& text);

protected:
  /// The canvas model the drawing goes to: the backend paints it (a backend
  /// may show it to its own callers, tools and tests).
  canvas::Canvas& canvas() { return canvas_; }
  const canvas::Canvas& canvas() const { return canvas_; }

  /// Called with each drawing call before the canvas acts on it; may end the
  /// program (throw ProgramEnd).
  virtual void on_drawing(const DrawingCall& /*call*/) {}
  /// Called after open_window has sized the canvas.
  virtual void after_open_window() {}

  /// The file services, as the hooks name them.
  enum class FileService { query, change_directory, read, write };

  /// Whether a file service may go ahead, or the reason for the user's
  /// message why it is refused.
  using ServiceCheck = base::Result<void, std::string>;

  /// Called before each file service acts. A backend may end the program
  /// here (throw ProgramEnd), or refuse the service with a reason (a query
  /// cannot be refused: its answer stands).
  virtual ServiceCheck before_file_service(FileService /*service*/, const std::string& /*path*/) {
    return {};
  }
  /// Called after a change of directory or a write, with its outcome.
  virtual void after_file_service(FileService /*service*/, const std::string& /*path*/,
                                  const FileDone& /*result*/) {}

private:
  canvas::Canvas canvas_;
};

/// A wait hint for the life of a scope: the hint before it is "" again
/// at its end.
class WaitHint {
public:
  WaitHint(Platform& platform, const std::string& hint) : platform_(platform) {
    platform_.set_wait_hint(hint);
  }
  ~WaitHint() { platform_.set_wait_hint(""); }
  WaitHint(const WaitHint&) = delete;
  WaitHint& operator=(const WaitHint&) = delete;

private:
  Platform& platform_;
};

/// A pointer readout registered for the life of a scope; the one before it
/// is registered again at its end.
class ReadoutRegistration {
public:
  ReadoutRegistration(Platform& platform, const PointerReadout& readout)
      : platform_(platform), previous_(platform.pointer_readout()) {
    platform_.set_pointer_readout(&readout);
  }
  ~ReadoutRegistration() { platform_.set_pointer_readout(previous_); }
  ReadoutRegistration(const ReadoutRegistration&) = delete;
  ReadoutRegistration& operator=(const ReadoutRegistration&) = delete;

private:
  Platform& platform_;
  const PointerReadout* previous_;
};

} // namespace platform
