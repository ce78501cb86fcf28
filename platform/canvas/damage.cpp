#include "platform/canvas/damage.h"

#include <cstddef>
#include <cstdint>

#include "platform/canvas/palette.h"

namespace platform::canvas {

bool joins_previous(const Op* previous, const Op& op) {
  return previous && previous->kind == Op::Kind::line && op.kind == Op::Kind::line &&
         previous->colour == op.colour && previous->width == op.width &&
         previous->clip == op.clip && op.a == previous->b;
}

namespace {

bool same_text(const TextRun* a, const TextRun* b) {
  if (a == b)
    return true;
  return a && b && a->face == b->face && a->pixel_size == b->pixel_size && a->text == b->text;
}

} // namespace

bool paints_same(const Op& a, const Op& b) {
  if (a.kind != b.kind || a.colour != b.colour || a.bounds != b.bounds || a.clip != b.clip)
    return false;
  switch (a.kind) {
  case Op::Kind::fill:
    return a.box == b.box;
  case Op::Kind::outline:
    return a.box == b.box && a.width == b.width;
  case Op::Kind::line:
    return a.a == b.a && a.b == b.b && a.width == b.width;
  case Op::Kind::text:
    return a.baseline == b.baseline && same_text(a.text.get(), b.text.get());
  case Op::Kind::picture:
    return a.box == b.box && a.picture == b.picture;
  }
  return false;
}

namespace {

std::uint64_t word(int high, int low) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
         static_cast<std::uint32_t>(low);
}

/// Spreads every bit of v over the whole word, so that digests added up
/// do not cancel out.
std::uint64_t spread(std::uint64_t v) {
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  return v ^ (v >> 31);
}

} // namespace

std::uint64_t op_digest(const Op& op) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull + (h >> 29); };
  mix(word(static_cast<int>(op.kind) | op.width << 8, static_cast<int>(op.colour)));
  mix(word(op.bounds.left, op.bounds.top));
  mix(word(op.bounds.right, op.bounds.bottom));
  mix(word(op.clip.left, op.clip.top) ^ word(op.clip.right, op.clip.bottom) << 1);
  mix(word(op.a.x, op.a.y) ^ word(op.b.x, op.b.y) << 1);
  mix(word(op.box.left, op.box.top) ^ word(op.box.right, op.box.bottom) << 1 ^
      word(op.baseline.x, op.baseline.y) << 2);
  mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(op.text.get())) ^
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(op.picture.get())) << 1);
  return spread(h);
}

std::uint64_t list_key_of(std::uint64_t digest_sum, std::size_t count) {
  return spread(digest_sum ^ spread(count + 0x9E3779B97F4A7C15ull));
}

std::uint64_t list_key(std::span<const Op> ops) {
  std::uint64_t sum = 0;
  for (const Op& op : ops)
    sum += op_digest(op);
  return list_key_of(sum, ops.size());
}

namespace {

/// The cells of the canvas, row by row.
struct Grid {
  explicit Grid(const Rect& within)
      : area(within), columns((within.width() + damage_cell_pixels - 1) / damage_cell_pixels),
        rows((within.height() + damage_cell_pixels - 1) / damage_cell_pixels) {}
  std::size_t count() const { return static_cast<std::size_t>(columns) * rows; }
  Rect cell(std::size_t c) const {
    const int cx = static_cast<int>(c % columns);
    const int cy = static_cast<int>(c / columns);
    return Rect::sized(area.left + cx * damage_cell_pixels, area.top + cy * damage_cell_pixels,
                       damage_cell_pixels, damage_cell_pixels)
        .intersected(area);
  }
  /// The columns (left, right) and rows (top, bottom) of the cells that r
  /// covers whole.
  Rect whole_cells(const Rect& r) const {
    const Rect in = r.intersected(area);
    if (in.empty())
      return Rect{};
    constexpr int cell = damage_cell_pixels;
    // A cell ends at the next cell's start or at the area's edge.
    auto last = [](int from, int to, int edge, int count) {
      return to == edge ? count - 1 : (to - from + 1) / cell - 1;
    };
    return Rect{(in.left - area.left + cell - 1) / cell, (in.top - area.top + cell - 1) / cell,
                last(area.left, in.right, area.right, columns),
                last(area.top, in.bottom, area.bottom, rows)};
  }
  /// Calls f with every cell that r reaches.
  template <typename F>
  void for_cells(const Rect& r, F f) const {
    const Rect in = r.intersected(area);
    if (in.empty())
      return;
    const int c0 = (in.left - area.left) / damage_cell_pixels;
    const int c1 = (in.right - area.left) / damage_cell_pixels;
    const int r0 = (in.top - area.top) / damage_cell_pixels;
    const int r1 = (in.bottom - area.top) / damage_cell_pixels;
    for (int cy = r0; cy <= r1; ++cy)
      for (int cx = c0; cx <= c1; ++cx)
        f(static_cast<std::size_t>(cy) * columns + cx);
  }

  Rect area;
  int columns;
  int rows;
};

/// The pixels an operation may paint, in up to four rectangles: an
/// outline's four sides (with a pixel around each), else its reach.
struct Parts {
  Rect rects[4];
  int count = 0;
};

Parts parts_of(const Op& op) {
  Parts p;
  if (op.kind != Op::Kind::outline) {
    p.rects[p.count++] = op.reach();
    return p;
  }
  const Point corners[4] = {{op.box.left, op.box.top},
                            {op.box.right, op.box.top},
                            {op.box.right, op.box.bottom},
                            {op.box.left, op.box.bottom}};
  for (int k = 0; k < 4; ++k) {
    const Rect side = straight_line_pixels(corners[k], corners[(k + 1) % 4], op.width)
                          .adjusted(-1, -1, 1, 1)
                          .intersected(op.reach());
    if (!side.empty())
      p.rects[p.count++] = side;
  }
  return p;
}

/// Calls f once with every cell that op may paint in.
template <typename F>
void for_op_cells(const Grid& grid, const Op& op, std::vector<std::uint32_t>& seen,
                  std::uint32_t mark, F f) {
  if (op.kind != Op::Kind::outline) { // one rectangle: each cell once
    grid.for_cells(op.reach(), f);
    return;
  }
  const Parts parts = parts_of(op);
  for (int k = 0; k < parts.count; ++k)
    grid.for_cells(parts.rects[k], [&](std::size_t c) {
      if (seen[c] == mark)
        return;
      seen[c] = mark;
      f(c);
    });
}

/// The operations of a list that reach each cell, in the list's order:
/// cell c's are index[first[c], start[c + 1]), from the last filled box that
/// covers the whole cell on (what lies below it is painted over).
struct Binned {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> first;
  /// Whether the cell's first operation is a box that covers it whole: then
  /// only its colour counts.
  std::vector<char> covered;
  std::vector<std::uint32_t> index;
  /// Whether each operation is painted as one stroke with the one before.
  std::vector<char> joined;
};

Binned bin(const Grid& grid, const Op* last_common, std::span<const Op> ops) {
  // Below lists with nothing in common lies the background: a box of its
  // colour over a whole cell paints what was there.
  const Rgb background = last_common ? 0 : palette_rgb(background_palette_index);
  Binned b;
  b.start.assign(grid.count() + 1, 0);
  std::vector<std::uint32_t> seen(grid.count(), 0);
  std::uint32_t mark = 0;
  for (const Op& op : ops)
    for_op_cells(grid, op, seen, ++mark, [&](std::size_t c) { ++b.start[c + 1]; });
  for (std::size_t c = 0; c < grid.count(); ++c)
    b.start[c + 1] += b.start[c];
  b.index.resize(b.start.back());
  b.first.assign(b.start.begin(), b.start.end() - 1);
  b.covered.assign(grid.count(), 0);
  std::vector<std::uint32_t> next = b.first;
  b.joined.resize(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    b.joined[i] = joins_previous(i == 0 ? last_common : &ops[i - 1], op) ? 1 : 0;
    if (op.kind != Op::Kind::fill) {
      for_op_cells(grid, op, seen, ++mark,
                   [&](std::size_t c) { b.index[next[c]++] = static_cast<std::uint32_t>(i); });
      continue;
    }
    const bool blank = !last_common && op.colour == background;
    const Rect whole = grid.whole_cells(op.reach());
    grid.for_cells(op.reach(), [&](std::size_t c) {
      const int cx = static_cast<int>(c % grid.columns);
      const int cy = static_cast<int>(c / grid.columns);
      if (cx >= whole.left && cx <= whole.right && cy >= whole.top && cy <= whole.bottom) {
        b.first[c] = next[c] + (blank ? 1 : 0);
        b.covered[c] = blank ? 0 : 1;
      }
      b.index[next[c]++] = static_cast<std::uint32_t>(i);
    });
  }
  return b;
}

/// One list's operations in one cell.
struct CellOps {
  std::span<const Op> ops;
  const Binned& binned;
  std::size_t cell;
  std::size_t size() const { return binned.start[cell + 1] - binned.first[cell]; }
  std::uint32_t at(std::size_t k) const { return binned.index[binned.first[cell] + k]; }
  const Op& op(std::size_t k) const { return ops[at(k)]; }
  bool joined(std::size_t k) const { return binned.joined[at(k)] != 0; }
  bool covered() const { return binned.covered[cell] != 0; }
};

bool same_at(const CellOps& x, std::size_t i, const CellOps& y, std::size_t j) {
  // Two boxes that cover the whole cell paint it alike in the same colour,
  // whatever their size.
  if (i == 0 && j == 0 && x.covered() && y.covered())
    return x.op(0).colour == y.op(0).colour;
  return x.joined(i) == y.joined(j) && paints_same(x.op(i), y.op(j));
}

/// The pixels of the cell that the two lists may paint differently (empty
/// when they paint it alike).
Rect cell_difference(const CellOps& x, const CellOps& y, const Rect& cell) {
  std::size_t head = 0;
  while (head < x.size() && head < y.size() && same_at(x, head, y, head))
    ++head;
  std::size_t end_x = x.size();
  std::size_t end_y = y.size();
  while (end_x > head && end_y > head && same_at(x, end_x - 1, y, end_y - 1)) {
    --end_x;
    --end_y;
  }
  Rect changed;
  auto add = [&changed, &cell](const Op& op) {
    if (op.kind != Op::Kind::outline) {
      changed = changed.united(op.reach().intersected(cell));
      return;
    }
    const Parts parts = parts_of(op);
    for (int k = 0; k < parts.count; ++k)
      changed = changed.united(parts.rects[k].intersected(cell));
  };
  // Once the whole cell is named, the rest cannot add to it.
  for (std::size_t k = head; k < end_x && changed != cell; ++k)
    add(x.op(k));
  for (std::size_t k = head; k < end_y && changed != cell; ++k)
    add(y.op(k));
  return changed;
}

/// Joins each rectangle to one above it of the same width that it touches.
std::vector<Rect> join_rows(const std::vector<Rect>& rects) {
  constexpr std::size_t looked_back = 64;
  std::vector<Rect> joined;
  joined.reserve(rects.size());
  for (const Rect& r : rects) {
    bool done = false;
    for (std::size_t k = joined.size(); k-- > 0 && joined.size() - k <= looked_back;) {
      Rect& above = joined[k];
      if (above.left == r.left && above.right == r.right && above.bottom + 1 == r.top) {
        above.bottom = r.bottom;
        done = true;
        break;
      }
    }
    if (!done)
      joined.push_back(r);
  }
  return joined;
}

} // namespace

std::vector<Rect> painted_differences(const Op* last_common, std::span<const Op> before,
                                      std::span<const Op> after, const Rect& area) {
  std::vector<Rect> found;
  if (area.empty() || (before.empty() && after.empty()))
    return found;
  // Cells only where either list reaches (a typed key changes one text).
  Rect reached;
  for (const Op& op : before)
    reached = reached.united(op.reach());
  for (const Op& op : after)
    reached = reached.united(op.reach());
  const Grid grid(reached.intersected(area));
  if (grid.area.empty())
    return found;
  const Binned was = bin(grid, last_common, before);
  const Binned now = bin(grid, last_common, after);
  // Changed cells next to each other in a row go together.
  Rect run;
  std::size_t run_end = 0;
  for (std::size_t c = 0; c < grid.count(); ++c) {
    if (was.start[c + 1] == was.first[c] && now.start[c + 1] == now.first[c])
      continue; // nothing after the box that covers it, if any, in both
    const Rect changed =
        cell_difference(CellOps{before, was, c}, CellOps{after, now, c}, grid.cell(c));
    if (changed.empty())
      continue;
    const bool continues = !run.empty() && c == run_end + 1 && c % grid.columns != 0;
    if (!continues && !run.empty())
      found.push_back(run);
    run = continues ? run.united(changed) : changed;
    run_end = c;
  }
  if (!run.empty())
    found.push_back(run);
  return join_rows(found);
}

} // namespace platform::canvas
