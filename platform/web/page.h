#pragma once
/// \file
/// The calls from the program into its page (platform/web/page/page.js). Each
/// wait is an awaited promise of the page that its events resolve (the call
/// returns when the promise does, through ASYNCIFY), so nothing runs while the
/// program waits for input.

#include <string>

namespace platform::web::page {

/// What the page's next event was.
enum class EventKind : int {
  none = 0,  ///< a timed wait ran out
  mouse = 1, ///< the pointer moved, or a button went down or up
  key = 2,   ///< a key for the program
  close = 3, ///< the Quit button or the page's own close
};

/// One event of the page.
struct Event {
  EventKind kind = EventKind::none;
  double x = 0; ///< mouse: canvas pixels
  double y = 0;
  int buttons = 0; ///< mouse: 1 left, 2 right
  std::string key; ///< key: the DOM's key name
  bool ctrl = false;
};

/// The next event, waiting for one (timeout_ms < 0: for as long as it takes;
/// else at most that long).
Event next_event(int timeout_ms);
/// Drops the keys the page holds (typed while no line waited for them).
void drop_keys();
/// Paints changes (display_encoding.h's JSON) into the canvas element.
void paint(const std::string& changes_json);
/// The caret of the edited line at (x, top) to (x, bottom) canvas pixels;
/// hidden when bottom < top.
void show_caret(double x, double top, double bottom);
/// The available area of the browser window in CSS pixels.
int screen_width();
int screen_height();
/// The page's title and the status line (hint on the left, readout or a
/// notice on the right).
void set_title(const std::string& title);
void set_status(const std::string& hint, const std::string& right);
/// A notice shown for a few seconds in place of the readout.
void show_notice(const std::string& notice);
/// A message box over the canvas, top-left corner at canvas (x, y); text is
/// the question and the buttons joined by "|". The 1-based button, 1 for
/// Escape, 0 when the page was closed meanwhile.
int message_box(const std::string& text, double x, double y);
/// The file dialogue over the canvas: folder is absolute, pattern such as
/// "*.sig". The absolute path chosen; "" cancelled; "\n" the page closed.
std::string select_file(const std::string& folder, const std::string& pattern);
/// A file the program stored, offered as a download and kept in the page's
/// store across reloads.
void stored_file(const std::string& path);
/// The program's name the page asked for ("tealwave" or "zephran").
std::string program_name();
/// The program ended (status, the message when it ended with an error).
void program_ended(int status, const std::string& message);

} // namespace platform::web::page
