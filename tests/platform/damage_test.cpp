// What a backend is told to repaint when the canvas compares its changes:
// nothing where the same operations are drawn again, and every pixel whose
// operations differ, in colour or text alone too. A pixel left out is a
// picture not repainted, so each case checks that the areas cover every
// pixel of what changed, and that they stay near it.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/damage.h"

namespace {

using platform::canvas::Canvas;
using platform::canvas::Changes;
using platform::canvas::Op;
using platform::canvas::Rect;

/// True when every pixel of r lies in one of the areas.
bool covers(const std::vector<Rect>& areas, const Rect& r) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      bool in = false;
      for (const Rect& a : areas)
        in = in || a.contains(platform::canvas::Point{x, y});
      if (!in)
        return false;
    }
  return true;
}

long long pixels(const std::vector<Rect>& areas) {
  long long n = 0;
  for (const Rect& a : areas)
    n += static_cast<long long>(a.width()) * a.height();
  return n;
}

/// A panel as a program draws it: its box, a frame, a curve, a label.
void draw_panel(Canvas& c, int curve_colour, const std::string& label) {
  c.set_colour(15);
  c.fill_rectangle(10, 10, 209, 109);
  c.set_colour(0);
  c.set_line_width(1);
  c.draw_rectangle(10, 10, 209, 109);
  c.set_colour(curve_colour);
  c.set_line_width(2);
  for (int i = 0; i < 19; ++i)
    c.draw_line(15 + 10 * i, 60 + (i % 2) * 30, 25 + 10 * i, 60 + ((i + 1) % 2) * 30);
  c.set_colour(0);
  c.draw_text(20, 20, label);
}

/// A window whose changes are compared, with its font set.
void open_compared(Canvas& c) {
  c.compare_changes(true);
  c.open_window(400, 300, "compared");
  c.set_font("Arial");
  c.set_font_size(10);
}

/// The first picture: the panel and one pixel far from it.
void draw_first(Canvas& c) {
  draw_panel(c, 0, "signal");
  c.set_colour(2);
  c.fill_rectangle(300, 200, 300, 200);
}

class ComparedChanges : public testing::Test {
protected:
  void SetUp() override {
    open_compared(c);
    EXPECT_TRUE(c.take_changes().all);
    draw_first(c);
    const Changes first = c.take_changes();
    EXPECT_FALSE(first.all);
    EXPECT_TRUE(covers(first.areas, Rect{10, 10, 209, 109}));
  }
  Canvas c;
};

TEST_F(ComparedChanges, TheSameDrawingAgainChangesNothing) {
  // A clear followed by the same drawing, and a panel filled and drawn
  // again the same (its box drops what it covers), repaint nothing.
  c.clear_window();
  draw_first(c);
  Changes again = c.take_changes();
  EXPECT_FALSE(again.all);
  EXPECT_TRUE(again.areas.empty());
  // Drawn again over itself, the panel's box drops all but its frame,
  // which stays below the box drawn again: the frame's cells are painted
  // again (its sides and what lies in those cells), nothing within.
  draw_panel(c, 0, "signal");
  again = c.take_changes();
  EXPECT_EQ(again.first_new, c.ops().size());
  EXPECT_LE(pixels(again.areas), 200LL * 100 / 2);
  for (const Rect& a : again.areas)
    EXPECT_FALSE(a.intersects(Rect{43, 43, 176, 76})); // a cell or more from the frame
}

TEST_F(ComparedChanges, WhatDiffersIsCoveredAndLittleElse) {
  // Each case draws the picture again with one difference; what changed is
  // where the old and the new picture may differ.
  const struct Case {
    const char* what;
    std::function<void(Canvas&)> draw;
    Rect changed;      // every pixel of it must be repainted
    long long at_most; // pixels repainted at most
  } cases[] = {
      {"one pixel recoloured",
       [](Canvas& k) {
         draw_panel(k, 0, "signal");
         k.set_colour(4);
         k.fill_rectangle(300, 200, 300, 200);
       },
       Rect{300, 200, 300, 200}, 1},
      {"the curve in another colour only",
       [](Canvas& k) {
         draw_panel(k, 4, "signal");
         k.set_colour(2);
         k.fill_rectangle(300, 200, 300, 200);
       },
       Rect{15, 60, 205, 90}, 200LL * 110},
      {"another text of the same length",
       [](Canvas& k) {
         draw_panel(k, 0, "sigmal");
         k.set_colour(2);
         k.fill_rectangle(300, 200, 300, 200);
       },
       Rect{20, 20, 40, 30}, 64LL * 64},
      {"the pixel gone", [](Canvas& k) { draw_panel(k, 0, "signal"); }, Rect{300, 200, 300, 200},
       1},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    Canvas k;
    open_compared(k);
    draw_first(k);
    static_cast<void>(k.take_changes());
    k.clear_window();
    one.draw(k);
    const Changes changes = k.take_changes();
    EXPECT_FALSE(changes.all);
    EXPECT_TRUE(covers(changes.areas, one.changed));
    EXPECT_LE(pixels(changes.areas), one.at_most);
  }
}

TEST_F(ComparedChanges, ATypedLineTakenBackAndTheOrderOfOverlappingOpsCount) {
  // The edited line: each change of the typed text is repainted, the same
  // text shown again is not.
  c.set_console_position(20, 150);
  c.begin_input_line();
  c.show_input_line("ab", 2);
  const Changes typed = c.take_changes();
  ASSERT_FALSE(typed.areas.empty());
  const Rect line = c.ops().back().reach();
  EXPECT_TRUE(covers(typed.areas, line));
  c.show_input_line("ab", 1);
  EXPECT_TRUE(c.take_changes().areas.empty());
  c.show_input_line("ac", 2);
  EXPECT_TRUE(covers(c.take_changes().areas, line));
  // Two boxes that overlap, drawn in the other order: their overlap shows
  // the other colour.
  c.clear_window();
  c.set_colour(1);
  c.fill_rectangle(250, 20, 290, 60);
  c.set_colour(2);
  c.fill_rectangle(270, 40, 310, 80);
  static_cast<void>(c.take_changes());
  c.clear_window();
  c.set_colour(2);
  c.fill_rectangle(270, 40, 310, 80);
  c.set_colour(1);
  c.fill_rectangle(250, 20, 290, 60);
  const Changes swapped = c.take_changes();
  EXPECT_TRUE(covers(swapped.areas, Rect{270, 40, 290, 60}));
}

TEST(PaintsSame, EveryFieldThatPaintsCounts) {
  const auto run = std::make_shared<platform::canvas::TextRun>();
  run->text = "12.5";
  const auto other = std::make_shared<platform::canvas::TextRun>(*run);
  const Op text = platform::canvas::make_text({10, 20}, run, 0);
  EXPECT_TRUE(platform::canvas::paints_same(text, platform::canvas::make_text({10, 20}, other, 0)));
  other->text = "12.6";
  const Op line = platform::canvas::make_line({0, 0}, {5, 9}, 0, 2);
  const Op differ[] = {
      platform::canvas::make_text({10, 20}, other, 0),      // the text
      platform::canvas::make_text({10, 20}, run, 0x0000AA), // the colour
      platform::canvas::make_text({10, 21}, run, 0),        // the place
  };
  for (const Op& op : differ)
    EXPECT_FALSE(platform::canvas::paints_same(text, op));
  EXPECT_FALSE(
      platform::canvas::paints_same(line, platform::canvas::make_line({0, 0}, {5, 9}, 0, 1)));
  Op clipped = line;
  clipped.clip = Rect{0, 0, 3, 3};
  EXPECT_FALSE(platform::canvas::paints_same(line, clipped));
  // A line that goes on from the one before is one stroke with it.
  const Op next = platform::canvas::make_line({5, 9}, {9, 2}, 0, 2);
  EXPECT_TRUE(platform::canvas::joins_previous(&line, next));
  EXPECT_FALSE(
      platform::canvas::joins_previous(&line, platform::canvas::make_line({5, 9}, {9, 2}, 4, 2)));
  EXPECT_FALSE(platform::canvas::joins_previous(nullptr, next));
}

} // namespace
