#pragma once
/// \file
/// The canvas model every backend shares: what the programs draw, kept as a
/// display list in canvas pixels (display_list.h), and the in-window console
/// with its text. A backend only paints the list (and asks what changed
/// since it last painted); the window, the scripted twin's picture and the
/// benchmarks' canvas all paint the same model, so they cannot disagree about
/// where anything is.
///
/// Console. The console position is the top-left corner of the next text.
/// set_console_position sets it and the left edge that print zones count
/// from; a line end returns to the canvas's left margin (console_margin, 4
/// pixels) one line further down, whatever set_console_position set, and
/// zones count from there. A line is line_height of the current font high.
/// Console text is clipped to the last filled box that holds the console
/// position (Tealwave's filter row when it is a console), else to the canvas.
/// At the bottom the canvas scrolls up by whole lines, and a text that would
/// leave at the top goes as a whole. A finished input line is echoed as
/// printed text with a line end; while it is edited the line is shown and
/// taken back as it changes, and the caret is a line beside it (never drawn
/// into the canvas).
///
/// The display list stays short: a filled box drops every operation it
/// covers (while a line is edited, those drawn since the line began: what
/// came before comes back when the line is taken back), clear_window empties it, and scrolling
/// drops what leaves the canvas; past display_list_limit operations the canvas so far becomes one
/// picture (made by the backend's snapshot; without one the operations are
/// dropped and nothing is painted in their place). A level or upright line
/// drawn again the same (paints_same) drops its earlier copy: such a line is
/// opaque and aliased at every scale, so the new copy paints the same pixels
/// over whatever was drawn in between. The copy stays where either copy is
/// painted as one stroke with its neighbour (joins_previous), where the two
/// operations it leaves side by side would be, and while a line is edited
/// where the copy lies before the edited line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/canvas/display_list.h"
#include "platform/canvas/geometry.h"
#include "platform/canvas/text_metrics.h"

namespace platform::canvas {

/// Canvas size before any open_window, in pixels.
inline constexpr int default_canvas_width = 1000;
inline constexpr int default_canvas_height = 760;
/// Distance of the console's start position from the top-left corner after
/// clear_window, and the x a line end returns to, in pixels.
inline constexpr int console_margin = 4;
/// Font and size (points) in effect before the first set_font/set_font_size.
inline constexpr const char* default_font_name = "Courier";
inline constexpr int default_font_size = 10;
/// Operations kept at most; beyond it the canvas so far becomes one picture.
inline constexpr std::size_t display_list_limit = 100000;
/// Entries the line index may hold beyond twice the list's length before it
/// is made again from the list (entries of lines gone since are not taken
/// out one by one).
inline constexpr std::size_t lines_kept_beyond_list = 256;
/// Text runs kept for reuse (labels, numbers and prompts come back at every
/// redraw) before the store is emptied.
inline constexpr std::size_t text_runs_kept = 1024;

/// Numbers by digest in a table of its own (open addressing, no allocation
/// once it is large enough): the canvas's index of its lines. Number 0
/// stands for none.
class DigestTable {
public:
  /// The number kept for digest (0 when none), which number replaces.
  std::uint64_t exchange(std::uint64_t digest, std::uint64_t number);
  /// Forgets every entry; a table far larger than its entries shrinks.
  void clear();
  /// Entries kept.
  std::size_t size() const { return used_; }

private:
  struct Slot {
    std::uint64_t digest = 0;
    std::uint64_t number = 0;
  };
  void grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

/// The colour of the background (palette index 15).
Rgb background_rgb();

/// What changed since the backend last took the changes.
struct Changes {
  /// Everything: paint the whole list again (open, clear, scrolling; with
  /// compared changes, open and scrolling only).
  bool all = false;
  /// Areas to paint again from the operations before first_new (a typed
  /// line taken back; with compared changes, every area whose picture
  /// changed, and first_new is the end of the list).
  std::vector<Rect> areas;
  /// Operations from here to the end are new: paint them over what is shown.
  std::size_t first_new = 0;
};

/// Where the caret of the edited line is: a line at x from top to bottom
/// (canvas pixels, both ends included).
struct Caret {
  double x = 0;
  double top = 0;
  double bottom = 0;
};

class Canvas {
public:
  explicit Canvas(const TextMetrics& metrics = TextMetrics::shared());

  // What the programs draw.

  /// Sizes the canvas (pixels, at least 1) and clears it.
  void open_window(int width, int height, const std::string& title);
  /// The whole canvas to the background; console position to the top left.
  void clear_window();
  /// Current colour of lines, boxes and text from the palette (0 to 15).
  void set_colour(int palette_index);
  /// Current colour from a packed value, red in the low byte.
  void set_colour_rgb(std::uint32_t packed);
  /// Line width in pixels (clamped to 1 to 3).
  void set_line_width(int pixels);
  /// Coordinates in canvas pixels, rounded to whole pixels; a call with a
  /// NaN coordinate draws nothing.
  void draw_line(double x1, double y1, double x2, double y2);
  void draw_rectangle(double x1, double y1, double x2, double y2);
  void fill_rectangle(double x1, double y1, double x2, double y2);
  /// Font by family name: "Times New Roman", "Arial" or "Courier" (face_of).
  void set_font(const std::string& name);
  /// Font size in points at 96 dpi; text of a size <= 0 is not drawn.
  void set_font_size(int points);
  /// Text with its top-left corner at (x, y), in the current font and colour.
  void draw_text(double x, double y, const std::string& text);
  void set_console_position(double x, double y);
  /// Prints text at the console position and moves it on; with newline a
  /// line end follows.
  void console_print(const std::string& text, bool newline);
  /// Prints a number in the console's number text (console.h).
  void console_print_number(double value);
  /// Moves to the next print zone (14 widths of "0" from the left edge).
  void console_print_zone();

  // The line being typed at the console position.

  /// Scrolls if needed so that the console line fits; the canvas as it is
  /// now is what the edited line is taken back to.
  void begin_input_line();
  /// Shows typed at the console position in place of the line shown before,
  /// without moving the position; the caret stands after the first
  /// caret_bytes bytes of typed.
  Caret show_input_line(const std::string& typed, std::size_t caret_bytes);
  /// Takes back the edited line (the canvas is as at begin_input_line) and
  /// ends its editing: what is drawn from then on stays.
  void erase_input_line();
  /// The finished line: the edited one taken back, typed printed with a
  /// line end.
  void echo_input(const std::string& typed);

  // What a backend reads.

  int width() const { return area_.width(); }
  int height() const { return area_.height(); }
  /// The canvas pixels, from (0, 0).
  const Rect& area() const { return area_; }
  /// The title given by the last open_window ("" before).
  const std::string& title() const { return title_; }
  const std::vector<Op>& ops() const { return ops_; }
  /// The key of ops() (canvas::list_key, damage.h), kept as operations come
  /// and go rather than found afresh from the whole list.
  std::uint64_t list_key() const;
  /// What changed since the last call (everything before the first).
  Changes take_changes();
  /// With on, take_changes compares the list as it is with the list at the
  /// last take_changes, area by area (damage.h), and names only the areas
  /// whose picture changed: a panel cleared and drawn again the same, or a
  /// clear_window followed by the same drawing, changes nothing. For a
  /// backend that paints areas of the list afresh (the window); the next
  /// take_changes after switching names everything.
  void compare_changes(bool on);
  /// Makes the picture that replaces the list past display_list_limit: the
  /// canvas as painted from the list now.
  void set_snapshot(std::function<std::shared_ptr<const BackendData>()> snapshot) {
    snapshot_ = std::move(snapshot);
  }

  /// The console's next text position (top-left corner of the text).
  double console_x() const { return console_x_; }
  double console_y() const { return console_y_; }
  /// The x that print zones count from.
  double console_left() const { return console_left_; }
  /// Height of one console line in the current font (whole pixels, >= 1).
  int console_line_height() const { return font_.line_height; }
  /// Width of a print zone in pixels.
  double print_zone_pixels() const;
  /// The area console text is kept in at the console position: the last
  /// filled box that holds the position, else the whole canvas.
  Rect console_area() const;
  /// The console text: what was printed and typed, one entry a console line
  /// (set_console_position starts a new one), each clear_window a line
  /// "=== clear_window ===". A print zone is blanks up to the column of the
  /// zone the canvas moved to (counted in widths of "0" from the left edge),
  /// at least one blank.
  std::vector<std::string> console_text() const;

private:
  /// A text laid out in the current font (kept while it comes back).
  std::shared_ptr<const TextRun> run_of(const std::string& text);
  void update_font();
  /// Adds an operation; a filled box drops those it covers.
  void add(Op op);
  /// Drops the operations whose reach cover holds; while a line is edited,
  /// only those drawn since it began.
  void drop_covered(const Rect& cover);
  /// While a line is edited: the list back to what it was at
  /// begin_input_line.
  void take_back_line();
  /// Before op, a level or upright line not joined to the last operation,
  /// is added: records it in the line index, and drops the earlier copy the
  /// index names where the list without it paints the same picture.
  void index_line(const Op& op);
  /// Drops the copy of op at i, now or once the changes are taken.
  void drop_earlier_copy(const Op& op, std::size_t i);
  /// True when the copy at i may go: the list without it paints the same
  /// picture at every scale, after being the operation that follows it.
  bool copy_may_go(std::size_t i, const Op& after) const;
  /// Drops the copies put off until the changes were taken.
  void drop_later();
  /// Removes operation i, keeping what refers to positions in the list
  /// (the list as last taken loses it too).
  void remove_at(std::size_t i);
  /// Where the operation numbered number is (ops_.size() when it is gone).
  std::size_t position_of(std::uint64_t number) const;
  /// The line index made again from the list as it is.
  void index_all_lines();
  /// Past the limit: the canvas so far becomes one picture.
  void collapse();
  /// Empties the list (the console back at the start); with everything,
  /// all of the canvas is to be painted again whatever it showed.
  void reset_list(bool everything);
  /// With compared changes: operations from i on are about to change, so
  /// the list as last taken keeps its own copy of them (moved when the list
  /// drops them anyway).
  void keep_shown_from(std::size_t i, bool move);
  void fit_console_line();
  void scroll_up(int shift);
  /// Draws text at the console position and moves the position past it.
  void print_at_console(const std::string& text);
  void console_newline();
  void end_text_line(bool even_empty);

  const TextMetrics& metrics_;
  Rect area_;
  std::string title_;
  std::vector<Op> ops_;
  /// The digests of ops_ added up (op_digest): what list_key is made from.
  std::uint64_t digest_sum_ = 0;
  /// What each operation of ops_ paints (Op::painted), one for one: what a
  /// box must cover to drop it.
  std::vector<Rect> painted_;
  /// The number of each operation of ops_, one for one: numbers rise along
  /// the list, so that an operation is found again after the list moved.
  std::vector<std::uint64_t> numbers_;
  std::uint64_t next_number_ = 1;
  /// Level and upright lines not joined to the operation before, by a
  /// digest of what they paint: the number of the last one of each digest
  /// (another of the same digest replaces it). An entry may name a line
  /// gone since (a box, scrolling or the edited line taken back dropped
  /// it): position_of does not find it.
  DigestTable lines_;
  /// Between begin_input_line and echo_input.
  bool input_open_ = false;
  /// A copy of a line to drop once the changes are taken, and the line
  /// drawn again that makes it redundant (operation numbers).
  struct Drop {
    std::uint64_t copy = 0;
    std::uint64_t kept = 0;
  };
  std::vector<Drop> later_drops_;
  std::size_t reported_ = 0; ///< operations the backend has taken as drawn
  Changes pending_;          ///< what changed since take_changes
  bool compare_ = false;
  /// With compared changes, the list as last taken is ops_[0, stable_)
  /// followed by shown_tail_.
  std::size_t stable_ = 0;
  std::vector<Op> shown_tail_;
  std::size_t input_mark_ = 0;
  std::function<std::shared_ptr<const BackendData>()> snapshot_;
  std::map<std::tuple<Face, int, std::string>, std::shared_ptr<const TextRun>> runs_;
  Rgb colour_ = 0;
  int line_width_ = 1;
  std::string font_name_ = default_font_name;
  int font_size_ = default_font_size;
  Face face_ = Face::mono;
  int pixel_size_ = 1;
  FontMetrics font_;
  double console_x_ = console_margin;
  double console_y_ = console_margin;
  double console_left_ = console_margin;
  std::vector<std::string> text_lines_;
  std::string text_line_;
  bool text_line_open_ = false;
};

} // namespace platform::canvas
