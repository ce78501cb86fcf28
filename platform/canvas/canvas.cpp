#include "platform/canvas/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/canvas/damage.h"
#include "platform/canvas/palette.h"
#include "platform/console.h"

namespace platform::canvas {

Rgb background_rgb() { return palette_rgb(background_palette_index); }

namespace {

/// Slots of the smallest digest table.
constexpr std::size_t smallest_digest_table = 64;

} // namespace

std::uint64_t DigestTable::exchange(std::uint64_t digest, std::uint64_t number) {
  // At most half full, so that a search ends soon at an empty slot.
  if (2 * (used_ + 1) > slots_.size())
    grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = digest & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.number == 0) {
      slot = Slot{digest, number};
      ++used_;
      return 0;
    }
    if (slot.digest == digest)
      return std::exchange(slot.number, number);
  }
}

void DigestTable::clear() {
  if (used_ == 0)
    return;
  const std::size_t wanted = std::bit_ceil(std::max(smallest_digest_table, 4 * used_));
  if (slots_.size() > 2 * wanted)
    slots_.assign(wanted, Slot{});
  else
    std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
}

void DigestTable::grow() {
  std::vector<Slot> old(std::max(smallest_digest_table, 2 * slots_.size()));
  old.swap(slots_);
  used_ = 0;
  for (const Slot& slot : old)
    if (slot.number != 0)
      exchange(slot.digest, slot.number);
}

// metrics is kept by reference and has to outlive the canvas. update_font() must run here because
// printing needs the measured line height at once, and fit_console_line() divides by it.
Canvas::Canvas(const TextMetrics& metrics)
    : metrics_(metrics), area_(Rect::sized(0, 0, default_canvas_width, default_canvas_height)),
      colour_(palette_rgb(0)) {
  update_font();
  pending_.all = true;
}

// What the programs draw.

void Canvas::reset_list(bool everything) {
  keep_shown_from(0, true);
  ops_.clear();
  digest_sum_ = 0;
  painted_.clear();
  numbers_.clear();
  lines_.clear();
  later_drops_.clear();
  stable_ = 0;
  reported_ = 0;
  input_mark_ = 0;
  if (everything || !compare_) {
    pending_ = Changes{};
    pending_.all = true;
  }
  console_x_ = console_margin;
  console_y_ = console_margin;
  console_left_ = console_margin;
}

void Canvas::open_window(int width, int height, const std::string& title) {
  title_ = title;
  area_ = Rect::sized(0, 0, std::max(width, 1), std::max(height, 1));
  reset_list(true);
}

void Canvas::clear_window() {
  reset_list(false);
  end_text_line(false);
  text_lines_.emplace_back("=== clear_window ===");
}

void Canvas::set_colour(int palette_index) { colour_ = palette_rgb(palette_index); }

void Canvas::set_colour_rgb(std::uint32_t packed) { colour_ = packed_to_rgb(packed); }

void Canvas::set_line_width(int pixels) { line_width_ = std::clamp(pixels, 1, 3); }

namespace {

// Has to be checked before pixel(): clamping lets a NaN through, and converting it to int is
// undefined.
bool any_nan(double a, double b, double c, double d) {
  return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
}

Point pixel(double x, double y) { return Point{whole_pixel(x), whole_pixel(y)}; }

} // namespace

void Canvas::draw_line(double x1, double y1, double x2, double y2) {
  if (!any_nan(x1, y1, x2, y2))
    add(make_line(pixel(x1, y1), pixel(x2, y2), colour_, line_width_));
}

void Canvas::draw_rectangle(double x1, double y1, double x2, double y2) {
  if (!any_nan(x1, y1, x2, y2))
    add(make_outline(Rect::spanning(pixel(x1, y1), pixel(x2, y2)), colour_, line_width_));
}

void Canvas::fill_rectangle(double x1, double y1, double x2, double y2) {
  if (!any_nan(x1, y1, x2, y2))
    add(make_fill(Rect::spanning(pixel(x1, y1), pixel(x2, y2)), colour_));
}

void Canvas::set_font(const std::string& name) {
  font_name_ = name;
  update_font();
}

void Canvas::set_font_size(int points) {
  font_size_ = points;
  update_font();
}

// Sets face_, pixel_size_ and font_ together, which run_of() relies on. A size of 0 or less is
// measured as the default size, so the console still has a usable line height and advance while
// nothing is drawn.
void Canvas::update_font() {
  face_ = face_of(font_name_);
  pixel_size_ = pixel_size_of_points(font_size_ > 0 ? font_size_ : default_font_size);
  font_ = metrics_.metrics(face_, pixel_size_);
}

std::shared_ptr<const TextRun> Canvas::run_of(const std::string& text) {
  auto key = std::make_tuple(face_, pixel_size_, text);
  if (auto found = runs_.find(key); found != runs_.end())
    return found->second;
  // Emptying the store does not harm operations already listed, since each shares ownership of its
  // run.
  if (runs_.size() >= text_runs_kept)
    runs_.clear();
  auto run = std::make_shared<TextRun>();
  run->text = text;
  run->face = face_;
  run->pixel_size = pixel_size_;
  run->advance = metrics_.advance(face_, pixel_size_, text);
  run->ascent = font_.ascent;
  run->descent = font_.descent;
  runs_.emplace(std::move(key), run);
  return run;
}

void Canvas::draw_text(double x, double y, const std::string& text) {
  if (font_size_ <= 0 || text.empty() || std::isnan(x) || std::isnan(y))
    return;
  // The operation stores a baseline, so the ascent is added to the top before rounding: y 10 with
  // ascent 9.4 gives baseline 19.
  add(make_text(pixel(x, y + font_.ascent), run_of(text), colour_));
}

// The display list.

namespace {

/// True for an operation the line index holds: a level or upright line.
bool indexed_line(const Op& op) { return op.kind == Op::Kind::line && op.straight(); }

/// A digest of what a line paints: its ends, width, colour and clip.
std::uint64_t line_digest(const Op& op) {
  const auto pair = [](int high, int low) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
           static_cast<std::uint32_t>(low);
  };
  std::uint64_t h = pair(op.a.x, op.a.y) * 0x9E3779B97F4A7C15u;
  h ^= pair(op.b.x, op.b.y) * 0xC2B2AE3D27D4EB4Fu;
  h ^= pair(static_cast<int>(op.colour), op.width) * 0x165667B19E3779F9u;
  h ^= pair(op.clip.left, op.clip.top) * 0xD6E8FEB86659FD93u;
  h ^= pair(op.clip.right, op.clip.bottom) * 0xFF51AFD7ED558CCDu;
  return h ^ (h >> 31);
}

} // namespace

void Canvas::add(Op op) {
  if (op.clip.empty())
    op.clip = area_;
  if (op.reach().empty())
    return;
  if (op.kind == Op::Kind::fill)
    drop_covered(op.reach());
  else if (indexed_line(op) && !joins_previous(ops_.empty() ? nullptr : &ops_.back(), op))
    index_line(op);
  painted_.push_back(op.painted());
  digest_sum_ += op_digest(op);
  ops_.push_back(std::move(op));
  numbers_.push_back(next_number_++);
  if (ops_.size() > display_list_limit)
    collapse();
}

void Canvas::index_line(const Op& op) {
  // Entries of lines gone since are found out when they are used, and the
  // index is made again before they outnumber the list.
  if (lines_.size() > 2 * ops_.size() + lines_kept_beyond_list)
    index_all_lines();
  const std::uint64_t digest = line_digest(op);
  const std::uint64_t copy = lines_.exchange(digest, next_number_);
  if (copy == 0)
    return;
  const std::size_t i = position_of(copy);
  if (i == ops_.size() || !paints_same(ops_[i], op))
    return;
  // The edited line is taken back to the list as it was at begin_input_line,
  // op with it: the copy before it stays the one to find.
  if (input_open_ && i < input_mark_) {
    lines_.exchange(digest, copy);
    return;
  }
  drop_earlier_copy(op, i);
}

void Canvas::drop_earlier_copy(const Op& op, std::size_t i) {
  // A copy the backend was shown stays in the list the comparison starts
  // from: it goes once the changes are taken, when the list shown is the
  // list as it is (keeping the shown list's own copy from there on would
  // compare everything drawn since).
  if (compare_ && !pending_.all && i < stable_) {
    later_drops_.push_back(Drop{numbers_[i], next_number_});
    return;
  }
  const Op& after = i + 1 < ops_.size() ? ops_[i + 1] : op;
  if (!copy_may_go(i, after))
    return;
  // A copy shown that this one was to make redundant: op does now.
  for (Drop& drop : later_drops_)
    if (drop.kept == numbers_[i])
      drop.kept = next_number_;
  remove_at(i);
}

bool Canvas::copy_may_go(std::size_t i, const Op& after) const {
  // The edited line is taken back to the list as it was at begin_input_line.
  if (input_open_ && i < input_mark_)
    return false;
  const Op* before = i > 0 ? &ops_[i - 1] : nullptr;
  return !joins_previous(before, ops_[i]) && !joins_previous(&ops_[i], after) &&
         !joins_previous(before, after);
}

void Canvas::drop_later() {
  for (const Drop& drop : later_drops_) {
    const std::size_t i = position_of(drop.copy);
    const std::size_t j = position_of(drop.kept);
    // Either may have gone since (a box, the edited line taken back).
    if (i >= j || j == ops_.size() || !paints_same(ops_[i], ops_[j]))
      continue;
    if (copy_may_go(i, ops_[i + 1]))
      remove_at(i);
  }
  later_drops_.clear();
}

void Canvas::remove_at(std::size_t i) {
  const auto at = static_cast<std::ptrdiff_t>(i);
  digest_sum_ -= op_digest(ops_[i]);
  ops_.erase(ops_.begin() + at);
  painted_.erase(painted_.begin() + at);
  numbers_.erase(numbers_.begin() + at);
  if (i < reported_)
    --reported_;
  if (i < stable_)
    --stable_;
}

std::size_t Canvas::position_of(std::uint64_t number) const {
  if (numbers_.empty())
    return 0;
  // Halving without a branch to mispredict: most numbers looked for are of
  // lines a box has dropped since.
  const std::uint64_t* first = numbers_.data();
  for (std::size_t count = numbers_.size(); count > 1;) {
    const std::size_t half = count / 2;
    first = first[half] <= number ? first + half : first;
    count -= half;
  }
  return *first == number ? static_cast<std::size_t>(first - numbers_.data()) : ops_.size();
}

void Canvas::index_all_lines() {
  lines_.clear();
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    // A line joined to the one before is one stroke with it at other
    // scales: neither copy of it could go.
    const Op& op = ops_[i];
    if (indexed_line(op) && !joins_previous(i > 0 ? &ops_[i - 1] : nullptr, op))
      lines_.exchange(line_digest(op), numbers_[i]);
  }
}

void Canvas::drop_covered(const Rect& cover) {
  // While a line is edited, what lies before it stays: taking the line back
  // returns the list to what it was at begin_input_line, and the mark stays
  // where it is (begin_input_line sets it for the next line).
  const std::size_t from = input_open_ ? std::min(input_mark_, ops_.size()) : 0;
  // The painted pixels alone are searched (the operations are many times
  // larger).
  const auto covered = [&cover](const Rect& painted) { return cover.contains(painted); };
  const auto search_from = painted_.begin() + static_cast<std::ptrdiff_t>(from);
  const std::size_t first = static_cast<std::size_t>(
      std::find_if(search_from, painted_.end(), covered) - painted_.begin());
  if (first == ops_.size())
    return;
  if (first < stable_)
    keep_shown_from(first, false);
  std::size_t kept = first;
  std::size_t kept_reported = std::min(first, reported_);
  for (std::size_t i = first; i < ops_.size(); ++i) {
    if (covered(painted_[i])) {
      digest_sum_ -= op_digest(ops_[i]);
      continue;
    }
    if (i < reported_)
      ++kept_reported;
    ops_[kept] = std::move(ops_[i]);
    painted_[kept] = painted_[i];
    numbers_[kept] = numbers_[i];
    ++kept;
  }
  ops_.resize(kept);
  painted_.resize(kept);
  numbers_.resize(kept);
  reported_ = kept_reported;
}

void Canvas::collapse() {
  std::shared_ptr<const BackendData> picture = snapshot_ ? snapshot_() : nullptr;
  ops_.clear();
  ops_.push_back(make_picture(area_, std::move(picture)));
  ops_.back().clip = area_;
  digest_sum_ = op_digest(ops_.back());
  painted_.assign(1, ops_.back().painted());
  numbers_.assign(1, next_number_++);
  lines_.clear();
  later_drops_.clear();
  // The picture shows what the backend painted: nothing to paint again.
  reported_ = ops_.size();
  stable_ = ops_.size();
  shown_tail_.clear();
  input_mark_ = 0;
  pending_.areas.clear();
}

std::uint64_t Canvas::list_key() const { return list_key_of(digest_sum_, ops_.size()); }

void Canvas::compare_changes(bool on) {
  compare_ = on;
  stable_ = ops_.size();
  shown_tail_.clear();
  pending_.all = true;
}

void Canvas::keep_shown_from(std::size_t i, bool move) {
  if (!compare_ || pending_.all || i >= stable_)
    return;
  const auto from = ops_.begin() + static_cast<std::ptrdiff_t>(i);
  const auto to = ops_.begin() + static_cast<std::ptrdiff_t>(stable_);
  if (move)
    shown_tail_.insert(shown_tail_.begin(), std::make_move_iterator(from),
                       std::make_move_iterator(to));
  else
    shown_tail_.insert(shown_tail_.begin(), from, to);
  stable_ = i;
}

Changes Canvas::take_changes() {
  if (compare_) {
    Changes changes;
    changes.all = pending_.all;
    if (!changes.all) {
      const std::span<const Op> now(ops_);
      changes.areas = painted_differences(stable_ > 0 ? &ops_[stable_ - 1] : nullptr, shown_tail_,
                                          now.subspan(stable_), area_);
    }
    shown_tail_.clear();
    drop_later();
    changes.first_new = ops_.size();
    reported_ = ops_.size();
    stable_ = ops_.size();
    pending_ = Changes{};
    return changes;
  }
  Changes changes = std::move(pending_);
  changes.first_new = changes.all ? 0 : std::min(reported_, ops_.size());
  reported_ = ops_.size();
  pending_ = Changes{};
  drop_later();
  return changes;
}

// The console.

double Canvas::print_zone_pixels() const { return print_zone_width * font_.zero_advance; }

// Searches from the newest operation back, so the topmost box wins. After collapse() the earlier
// boxes are part of a picture and no longer count, which leaves the whole canvas.
Rect Canvas::console_area() const {
  const Point at = pixel(console_x_, console_y_);
  for (auto op = ops_.rbegin(); op != ops_.rend(); ++op)
    if (op->kind == Op::Kind::fill && op->reach().contains(at))
      return op->reach();
  return area_;
}

void Canvas::set_console_position(double x, double y) {
  console_x_ = std::clamp(x, -coordinate_limit, coordinate_limit);
  console_y_ = std::clamp(y, -coordinate_limit, coordinate_limit);
  console_left_ = console_x_;
  end_text_line(false);
}

// Called before text is placed, not after a line end, so the position may rest below the canvas
// until something is printed or typed. With height 760, line height 16 and position 750, the
// overflow of 6 scrolls one line and the position becomes 734.
void Canvas::fit_console_line() {
  const int height = area_.height();
  const int line = font_.line_height;
  const double overflow = console_y_ + line - height;
  if (overflow <= 0)
    return;
  // Whole lines, so that the line at the top stays whole.
  const int lines = static_cast<int>(std::ceil(overflow / line));
  scroll_up(std::min(lines * line, height));
  console_y_ -= lines * line;
}

void Canvas::scroll_up(int shift) {
  const Rect kept = Rect::sized(0, 0, area_.width(), area_.height() - shift);
  std::vector<Op> moved;
  std::vector<std::uint64_t> numbers;
  moved.reserve(ops_.size());
  numbers.reserve(ops_.size());
  std::size_t kept_before_mark = 0;
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    Op& op = ops_[i];
    op.shift_up(shift, kept);
    // A line of text that leaves at the top goes as a whole.
    const bool text_cut_at_top = op.kind == Op::Kind::text && op.bounds.top < 0;
    if (text_cut_at_top || op.reach().empty())
      continue;
    if (i < input_mark_)
      ++kept_before_mark;
    moved.push_back(std::move(op));
    numbers.push_back(numbers_[i]);
  }
  ops_ = std::move(moved);
  numbers_ = std::move(numbers);
  painted_.clear();
  digest_sum_ = 0;
  for (const Op& op : ops_) {
    painted_.push_back(op.painted());
    digest_sum_ += op_digest(op);
  }
  index_all_lines();
  input_mark_ = kept_before_mark;
  pending_ = Changes{};
  pending_.all = true;
  stable_ = 0;
  shown_tail_.clear();
}

void Canvas::print_at_console(const std::string& text) {
  if (text.empty())
    return;
  fit_console_line();
  const auto run = run_of(text);
  if (font_size_ > 0) {
    Op op = make_text(pixel(console_x_, console_y_ + font_.ascent), run, colour_);
    op.clip = console_area();
    add(std::move(op));
  }
  // Moves on even when the font size suppresses drawing, so later text and print zones keep their
  // places.
  console_x_ += run->advance;
}

void Canvas::console_newline() {
  console_x_ = console_margin;
  console_y_ += font_.line_height;
  console_left_ = console_margin;
}

void Canvas::console_print(const std::string& text, bool newline) {
  print_at_console(text);
  text_line_ += text;
  text_line_open_ = true;
  if (newline) {
    console_newline();
    end_text_line(true);
  }
}

void Canvas::console_print_number(double value) {
  const std::string text = number_print_text(value);
  print_at_console(text);
  text_line_ += text;
  text_line_open_ = true;
}

void Canvas::console_print_zone() {
  const double unit = font_.zero_advance;
  text_line_open_ = true;
  if (unit <= 0)
    return;
  // A small tolerance keeps a position that is a whole number of characters
  // from rounding down to the character before.
  const int column =
      std::max(0, static_cast<int>(std::floor((console_x_ - console_left_) / unit + 1e-3)));
  const int zone = next_zone_column(column);
  console_x_ = console_left_ + zone * unit;
  // The text goes on at the zone's column; where the text so far is longer
  // (narrow letters), after one blank.
  const int written = text_columns(text_line_);
  // For zone column 14, five columns written so far get 9 blanks, while 16 columns get 1.
  text_line_.append(static_cast<std::size_t>(std::max(1, zone - written)), ' ');
}

// The console text.

void Canvas::end_text_line(bool even_empty) {
  if (text_line_open_ || even_empty)
    text_lines_.push_back(text_line_);
  text_line_.clear();
  text_line_open_ = false;
}

std::vector<std::string> Canvas::console_text() const {
  std::vector<std::string> lines = text_lines_;
  if (text_line_open_)
    lines.push_back(text_line_);
  return lines;
}

// The edited line.

void Canvas::begin_input_line() {
  fit_console_line();
  input_mark_ = ops_.size();
  input_open_ = true;
}

void Canvas::erase_input_line() {
  if (!input_open_)
    return;
  take_back_line();
  input_open_ = false;
}

void Canvas::take_back_line() {
  if (!input_open_ || input_mark_ >= ops_.size())
    return;
  Rect taken;
  for (std::size_t i = input_mark_; i < ops_.size(); ++i) {
    digest_sum_ -= op_digest(ops_[i]);
    if (i < reported_)
      taken = taken.united(ops_[i].reach());
  }
  keep_shown_from(input_mark_, true);
  ops_.resize(input_mark_);
  painted_.resize(input_mark_);
  numbers_.resize(input_mark_);
  reported_ = std::min(reported_, ops_.size());
  if (!taken.empty() && !pending_.all)
    pending_.areas.push_back(taken.intersected(area_));
}

Caret Canvas::show_input_line(const std::string& typed, std::size_t caret_bytes) {
  take_back_line();
  const double x = console_x_;
  print_at_console(typed);
  console_x_ = x;
  const double caret_x = x + run_of(typed.substr(0, std::min(caret_bytes, typed.size())))->advance;
  return Caret{caret_x + 1, console_y_, console_y_ + font_.line_height - 1};
}

void Canvas::echo_input(const std::string& typed) {
  take_back_line();
  console_print(typed, true);
  input_open_ = false;
}

} // namespace platform::canvas
