// The canvas model without a backend: the display list, the console in pixels
// and in text, the edited line, and what a backend is told to paint again.
#include <cmath>
#include <cstdint>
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
using platform::canvas::console_margin;
using platform::canvas::Face;
using platform::canvas::Op;
using platform::canvas::Rect;
using platform::canvas::TextMetrics;

std::size_t count_kind(const Canvas& c, Op::Kind kind) {
  std::size_t n = 0;
  for (const Op& op : c.ops())
    n += op.kind == kind ? 1 : 0;
  return n;
}

class CanvasModel : public testing::Test {
protected:
  void SetUp() override {
    c.open_window(400, 300, "model");
    c.set_font("Courier");
    c.set_font_size(10);
    static_cast<void>(c.take_changes());
  }
  double char_width() const { return c.print_zone_pixels() / 14; }
  Canvas c;
};

TEST_F(CanvasModel, ShapesRoundToWholePixelsAndAFilledBoxDropsWhatItCovers) {
  c.draw_line(10.4, 20.6, 30.5, 20.6);
  c.draw_rectangle(50, 50, 40, 40);
  c.fill_rectangle(0, 0, 5, 5);
  ASSERT_EQ(c.ops().size(), 3u);
  EXPECT_EQ(c.ops()[0].a, (platform::canvas::Point{10, 21}));
  EXPECT_EQ(c.ops()[0].b, (platform::canvas::Point{31, 21}));
  EXPECT_EQ(c.ops()[1].box, (Rect{40, 40, 50, 50})); // corners in either order
  c.draw_line(0, 0, 1, std::nan(""));                // a NaN draws nothing
  EXPECT_EQ(c.ops().size(), 3u);
  c.fill_rectangle(0, 0, 60, 60); // covers the line's and the outline's reach
  ASSERT_EQ(c.ops().size(), 1u);
  EXPECT_EQ(c.ops()[0].kind, Op::Kind::fill);
  c.clear_window();
  EXPECT_TRUE(c.ops().empty());
}

TEST_F(CanvasModel, AFilledBoxDropsWhatItCoversWhereTheListMovedIt) {
  // The list scrolled up and an edited line taken back: a box drops the
  // operations it covers where they are now, not where they were drawn.
  c.draw_line(100, 250, 150, 250);
  const Rect drawn = c.ops().back().reach();
  const int line = c.console_line_height();
  c.set_console_position(4, 300 - line);
  c.console_print("a", true);
  c.console_print("b", false); // below the canvas: it moves up one line
  c.begin_input_line();
  static_cast<void>(c.show_input_line("typed", 5));
  c.erase_input_line();
  const Rect moved = drawn.translated(0, -line);
  ASSERT_EQ(c.ops().front().reach(), moved);
  const std::size_t texts = count_kind(c, Op::Kind::text);
  c.fill_rectangle(drawn.left, drawn.top + line / 2, drawn.right, drawn.bottom + line / 2);
  EXPECT_EQ(count_kind(c, Op::Kind::line), 1u); // where it was drawn: nothing to drop
  c.fill_rectangle(moved.left, moved.top, moved.right, moved.bottom);
  EXPECT_EQ(count_kind(c, Op::Kind::line), 0u);
  EXPECT_EQ(count_kind(c, Op::Kind::text), texts);
  EXPECT_EQ(count_kind(c, Op::Kind::fill), 2u);
}

TEST_F(CanvasModel, ALineEndReturnsToTheMarginAndZonesCountFromTheLeftEdge) {
  c.set_console_position(60, 100);
  c.console_print("ab", false);
  EXPECT_DOUBLE_EQ(c.console_x(), 60 + 2 * char_width());
  c.console_print_zone();
  EXPECT_DOUBLE_EQ(c.console_x(), 60 + 14 * char_width()); // from where it was set
  c.console_print("cd", true);
  EXPECT_EQ(c.console_x(), console_margin); // not back to 60
  EXPECT_EQ(c.console_y(), 100 + c.console_line_height());
  c.console_print_number(0.5);
  c.console_print_zone();
  EXPECT_DOUBLE_EQ(c.console_x(), console_margin + 14 * char_width()); // from the margin
  EXPECT_EQ(c.console_text(), (std::vector<std::string>{"ab            cd", " 0.5          "}));
}

TEST_F(CanvasModel, ConsoleTextZonesAreTheColumnsTheCanvasMovesTo) {
  // In a proportional font the position, not the count of letters, says
  // which zone comes next: fifteen narrow letters end before column 14.
  c.set_font("Arial");
  c.set_console_position(4, 4);
  c.console_print("iiiiiiiiiiiiiii", false);
  c.console_print_zone();
  c.console_print("x", false);
  c.console_print("WWWWWWWWWW", false);
  c.console_print_zone();
  c.console_print("y", true);
  EXPECT_DOUBLE_EQ(c.console_x(), console_margin);
  const std::string line = c.console_text().back();
  EXPECT_EQ(line.substr(0, 17), "iiiiiiiiiiiiiii x"); // zone 14: one blank
  // Ten capitals run past column 28: the next zone is column 42.
  EXPECT_EQ(line.find('y'), 42u);
}

TEST_F(CanvasModel, ConsoleTextIsClippedToTheLastFilledBoxThatHoldsThePosition) {
  c.set_colour(15);
  c.fill_rectangle(20, 20, 120, 60);
  c.fill_rectangle(200, 200, 300, 250);
  c.set_colour(0);
  c.set_console_position(30, 30);
  EXPECT_EQ(c.console_area(), (Rect{20, 20, 120, 60}));
  c.console_print("a long line that runs out of its box", false);
  EXPECT_EQ(c.ops().back().clip, (Rect{20, 20, 120, 60}));
  c.set_console_position(150, 30);
  EXPECT_EQ(c.console_area(), c.area());
}

TEST_F(CanvasModel, TheConsoleScrollsByWholeLinesAndTextLeavesAtTheTopWhole) {
  const int line = c.console_line_height();
  c.set_console_position(4, 5); // a text near the top: one line up cuts it
  c.console_print("top", false);
  c.set_console_position(4, 300 - 2 * line);
  c.console_print("first", true);
  c.console_print("second", true);
  static_cast<void>(c.take_changes());
  EXPECT_EQ(count_kind(c, Op::Kind::text), 3u);
  c.console_print("third", false); // does not fit: the canvas moves up one line
  EXPECT_TRUE(c.take_changes().all);
  EXPECT_EQ(c.console_y(), 300 - line);
  // "top" would be cut at the top edge and goes; the others moved up whole.
  ASSERT_EQ(count_kind(c, Op::Kind::text), 3u);
  EXPECT_EQ(c.ops()[0].text->text, "first");
  EXPECT_EQ(c.ops()[0].baseline.y, c.ops()[2].baseline.y - 2 * line);
  for (const Op& op : c.ops())
    EXPECT_GE(op.bounds.top, 0);
}

TEST_F(CanvasModel, TheEditedLineIsShownTakenBackAndEchoedAsPrinted) {
  c.set_console_position(20, 30);
  c.console_print("prompt ", false);
  const std::size_t before = c.ops().size();
  static_cast<void>(c.take_changes());
  c.begin_input_line();
  const platform::canvas::Caret caret = c.show_input_line("lp1", 1);
  EXPECT_DOUBLE_EQ(caret.x, c.console_x() + char_width() + 1); // after "l"
  EXPECT_EQ(caret.top, 30);
  EXPECT_EQ(caret.bottom, 30 + c.console_line_height() - 1);
  Changes shown = c.take_changes();
  EXPECT_EQ(shown.first_new, before); // only the typed text is new
  c.show_input_line("lp12", 4);
  EXPECT_EQ(c.ops().size(), before + 1);
  Changes retyped = c.take_changes();
  ASSERT_EQ(retyped.areas.size(), 1u); // where "lp1" was is painted again
  EXPECT_TRUE(retyped.areas[0].contains(c.ops()[before].reach()) ||
              c.ops()[before].reach().contains(retyped.areas[0]));
  c.echo_input("lp12");
  EXPECT_EQ(c.ops().size(), before + 1);
  EXPECT_EQ(c.console_x(), console_margin);
  EXPECT_EQ(c.console_text().back(), "prompt lp12");
}

TEST_F(CanvasModel, PastTheLimitTheListBecomesTheBackendsPicture) {
  int snapshots = 0;
  c.set_snapshot([&] {
    ++snapshots;
    return std::make_shared<const platform::canvas::BackendData>();
  });
  // Slanted lines: a level or upright line drawn again would drop its copy.
  for (std::size_t i = 0; i <= platform::canvas::display_list_limit; ++i)
    c.draw_line(static_cast<double>(i % 300), 0, static_cast<double>(i % 300 + 1), 10);
  EXPECT_EQ(snapshots, 1);
  ASSERT_EQ(c.ops().size(), 1u);
  EXPECT_EQ(c.ops()[0].kind, Op::Kind::picture);
  EXPECT_NE(c.ops()[0].picture, nullptr);
  EXPECT_EQ(c.take_changes().first_new, 1u); // the picture is what was painted
}

/// The same drawing in both: c's list as the canvas keeps it and every
/// operation as drawn (the same calls, no copy dropped). Colours are
/// palette indices, coordinates canvas pixels.
struct Drawn {
  Canvas& c;
  std::size_t lines() const { return count_kind(c, Op::Kind::line); }
  void line(int colour, int width, int x1, int y1, int x2, int y2) {
    c.set_colour(colour);
    c.set_line_width(width);
    c.draw_line(x1, y1, x2, y2);
  }
  void box(int colour, int x1, int y1, int x2, int y2) {
    c.set_colour(colour);
    c.fill_rectangle(x1, y1, x2, y2);
  }
};

TEST_F(CanvasModel, ALevelOrUprightLineDrawnAgainDropsItsCopyUnlessAStrokeJoinsIt) {
  const struct {
    const char* what;
    std::function<void(Drawn&)> draw;
    std::size_t lines; ///< line operations left
  } cases[] = {
      {"an upright line again over boxes beside it",
       [](Drawn& d) {
         for (int k = 0; k < 3; ++k) {
           d.box(15, 0, 0, 199, 299);
           d.box(15, 201, 0, 399, 299);
           d.line(0, 1, 200, 0, 200, 299);
         }
       },
       1},
      {"level lines, a point and a width of 3, each again after the others",
       [](Drawn& d) {
         for (int k = 0; k < 2; ++k) {
           d.line(0, 1, 10, 10, 50, 10);
           d.line(4, 2, 60, 60, 60, 60);
           d.line(2, 3, 70, 20, 70, 80);
         }
       },
       3},
      {"slanted lines stay: smoothed at scale 2 and above, two paint darker edges",
       [](Drawn& d) {
         d.line(0, 1, 10, 10, 50, 30);
         d.line(4, 1, 100, 100, 120, 100);
         d.line(0, 1, 10, 10, 50, 30);
       },
       3},
      {"the same ends in another colour, width or clip",
       [](Drawn& d) {
         const int shift = d.c.console_line_height();
         d.line(0, 1, 10, 100 + shift, 50, 100 + shift);
         d.line(4, 1, 10, 100 + shift, 50, 100 + shift);
         d.line(4, 2, 10, 100 + shift, 50, 100 + shift);
         // One line up: the lines move and are clipped above the bottom line.
         d.c.set_console_position(4, 300 - shift);
         d.c.console_print("a", true);
         d.c.console_print("b", false);
         d.line(4, 2, 10, 100, 50, 100);
       },
       4},
      {"a line the next one joins, both again",
       [](Drawn& d) {
         for (int k = 0; k < 2; ++k) {
           d.line(0, 1, 10, 10, 50, 10);
           d.line(0, 1, 50, 10, 50, 50);
         }
       },
       4},
      {"a copy joined to the line before it once a box between them went",
       [](Drawn& d) {
         d.line(0, 1, 10, 10, 40, 40);
         d.box(2, 300, 200, 300, 200);
         d.line(0, 1, 40, 40, 80, 40); // not joined: a box lies between
         d.box(2, 290, 190, 310, 210); // drops the box between
         d.line(4, 1, 100, 100, 120, 100);
         d.line(0, 1, 40, 40, 80, 40);
       },
       4},
      {"the line drawn again joins the one before it",
       [](Drawn& d) {
         d.line(0, 1, 40, 40, 80, 40);
         d.line(4, 1, 100, 100, 120, 100);
         d.line(0, 1, 10, 10, 40, 40);
         d.line(0, 1, 40, 40, 80, 40);
       },
       4},
      {"without the copy the lines around it would join",
       [](Drawn& d) {
         d.line(0, 1, 10, 10, 40, 40);
         d.line(4, 1, 100, 100, 150, 100);
         d.line(0, 1, 40, 40, 70, 10);
         d.line(4, 1, 100, 100, 150, 100);
       },
       4},
      {"a point drawn twice in a row is joined to itself",
       [](Drawn& d) {
         d.line(0, 2, 60, 60, 60, 60);
         d.line(0, 2, 60, 60, 60, 60);
       },
       2},
      {"found where a box moved it",
       [](Drawn& d) {
         d.line(0, 1, 300, 250, 320, 250);
         d.line(0, 1, 200, 0, 200, 299);
         d.box(15, 290, 240, 330, 260); // drops the first line, moves the second
         d.line(0, 1, 200, 0, 200, 299);
       },
       1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (bool compared : {false, true}) {
      SCOPED_TRACE(compared ? "compared changes" : "changes as drawn");
      c.compare_changes(compared);
      c.clear_window();
      Drawn d{c};
      // With compared changes a copy the backend was shown goes once the
      // changes are taken: taken after every call here.
      std::function<void(Drawn&)> draw = k.draw;
      draw(d);
      static_cast<void>(c.take_changes());
      EXPECT_EQ(d.lines(), k.lines);
    }
  }
}

TEST_F(CanvasModel, RedrawnLinesKeepTheListAsLongAsAfterTheFirstTime) {
  // A panel action as a program repeats it: boxes cleared beside a column
  // split that no box covers, the split and a frame drawn again.
  for (bool compared : {false, true}) {
    SCOPED_TRACE(compared ? "compared changes" : "changes as drawn");
    c.compare_changes(compared);
    c.clear_window();
    Drawn d{c};
    std::size_t first = 0;
    for (int round = 0; round < 100; ++round) {
      // The split twice before the changes are taken: the copy shown is
      // made redundant by one that goes itself before they are.
      d.line(0, 2, 200, 0, 200, 299);
      d.box(15, 10, 10, 190, 140);
      d.box(15, 210, 10, 390, 140);
      d.line(0, 1, 0, 150, 399, 150);
      d.line(4, 1, 20 + round % 7, 50, 150, 50); // the panel's own drawing
      d.line(0, 2, 200, 0, 200, 299);
      static_cast<void>(c.take_changes());
      if (round == 0)
        first = c.ops().size();
    }
    EXPECT_EQ(c.ops().size(), first);
    EXPECT_EQ(d.lines(), 3u);
  }
}

TEST_F(CanvasModel, ALineCopyBeforeTheEditedLineStaysWhenTheLineIsTakenBack) {
  // Whatever is drawn while a line is edited goes with it: the copy drawn
  // before must be there again.
  for (bool compared : {false, true}) {
    SCOPED_TRACE(compared ? "compared changes" : "changes as drawn");
    c.compare_changes(compared);
    c.clear_window();
    Drawn d{c};
    d.line(0, 1, 200, 0, 200, 299);
    static_cast<void>(c.take_changes());
    c.begin_input_line();
    d.line(0, 1, 200, 0, 200, 299);
    static_cast<void>(c.show_input_line("lp", 2));
    static_cast<void>(c.take_changes());
    c.erase_input_line();
    static_cast<void>(c.take_changes());
    ASSERT_EQ(d.lines(), 1u);
    EXPECT_EQ(c.ops()[0].a, (platform::canvas::Point{200, 0}));
    c.echo_input("lp");
    d.line(0, 1, 200, 0, 200, 299); // the line is finished: the copy goes
    static_cast<void>(c.take_changes());
    EXPECT_EQ(d.lines(), 1u);
    EXPECT_EQ(c.ops().back().kind, Op::Kind::line);
  }
}

TEST_F(CanvasModel, ABoxDrawnWhileALineIsEditedLeavesWhatCameBeforeTheLine) {
  // What lies before the edited line comes back when the line is taken
  // back, whatever a box drawn meanwhile covered; the line shown again
  // replaces the one before it, nothing of which stays.
  const auto draw_before = [](Canvas& canvas) {
    canvas.draw_line(10, 200, 60, 200);
    canvas.draw_text(100, 200, "covered");
    canvas.draw_line(300, 10, 300, 290);
  };
  const struct {
    const char* what;
    Rect box;
  } cases[] = {
      {"the box covers text before the line", Rect{90, 190, 250, 230}},
      {"the box covers everything before the line and the line", Rect{0, 0, 399, 299}},
      {"the box covers the line alone", Rect{0, 0, 80, 20}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (bool compared : {false, true}) {
      SCOPED_TRACE(compared ? "compared changes" : "changes as drawn");
      Canvas fresh;
      fresh.open_window(400, 300, "model");
      draw_before(fresh);
      c.compare_changes(compared);
      c.clear_window();
      draw_before(c);
      static_cast<void>(c.take_changes());
      c.begin_input_line();
      static_cast<void>(c.show_input_line("ab", 2));
      c.fill_rectangle(k.box.left, k.box.top, k.box.right, k.box.bottom);
      static_cast<void>(c.take_changes());
      static_cast<void>(c.show_input_line("abc", 3));
      ASSERT_EQ(count_kind(c, Op::Kind::text), 2u); // "covered" and "abc"
      EXPECT_EQ(c.ops().back().text->text, "abc");
      c.erase_input_line();
      static_cast<void>(c.take_changes());
      ASSERT_EQ(c.ops().size(), fresh.ops().size());
      for (std::size_t i = 0; i < fresh.ops().size(); ++i)
        EXPECT_TRUE(platform::canvas::paints_same(c.ops()[i], fresh.ops()[i])) << "operation " << i;
    }
  }
}

/// Steps of drawing that each add, drop, move or clear operations in their
/// own way; after every step the key the canvas keeps must be the key of
/// its list found afresh.
TEST(CanvasListKey, TheKeptKeyIsTheKeyOfTheListAfterEveryChange) {
  struct Step {
    const char* what;
    std::function<void(Canvas&)> draw;
  };
  const auto text = [](Canvas& c, double y, const std::string& s) { c.draw_text(10, y, s); };
  const std::vector<Step> steps = {
      {"shapes and text",
       [&](Canvas& c) {
         c.draw_line(10, 20, 200, 20);
         c.draw_line(10, 30, 200, 90);
         c.draw_rectangle(40, 40, 120, 100);
         text(c, 150, "label");
       }},
      {"a box dropping what it covers", [](Canvas& c) { c.fill_rectangle(0, 0, 210, 110); }},
      {"lines drawn again dropping their copies",
       [&](Canvas& c) {
         c.draw_line(10, 200, 300, 200);
         text(c, 220, "between");
         static_cast<void>(c.take_changes()); // a copy shown goes later
         c.draw_line(10, 200, 300, 200);
         c.draw_line(10, 230, 300, 230);
         c.draw_line(20, 240, 20, 280);
         c.draw_line(10, 230, 300, 230);
       }},
      {"changes taken", [](Canvas& c) { static_cast<void>(c.take_changes()); }},
      {"a typed line shown, changed and taken back",
       [](Canvas& c) {
         c.set_console_position(20, 120);
         c.begin_input_line();
         c.show_input_line("lp1", 3);
         c.fill_rectangle(20, 118, 60, 140); // a box while the line is edited
         c.show_input_line("lp12", 4);
         c.erase_input_line();
       }},
      {"a typed line echoed",
       [](Canvas& c) {
         c.begin_input_line();
         c.show_input_line("hp", 2);
         c.echo_input("hp");
       }},
      {"scrolling",
       [](Canvas& c) {
         for (int i = 0; i < 40; ++i)
           c.console_print("line", true);
       }},
      {"clear", [](Canvas& c) { c.clear_window(); }},
      {"past the limit",
       [](Canvas& c) {
         for (std::size_t i = 0; i <= platform::canvas::display_list_limit; ++i)
           c.draw_line(static_cast<double>(i % 300), 0, static_cast<double>(i % 300 + 1), 10);
         c.draw_line(0, 50, 100, 50);
       }},
  };
  for (const bool compared : {false, true}) {
    Canvas c;
    c.open_window(400, 300, "key");
    c.compare_changes(compared);
    for (const Step& step : steps) {
      step.draw(c);
      EXPECT_EQ(c.list_key(), platform::canvas::list_key(c.ops()))
          << step.what << (compared ? " (compared changes)" : "");
    }
  }
}

TEST(CanvasListKey, TheSameListHasTheSameKeyAndAnotherOperationChangesIt) {
  Canvas c;
  c.open_window(400, 300, "key");
  c.draw_line(10, 20, 200, 20);
  c.draw_text(10, 40, "label");
  const std::uint64_t drawn = c.list_key();
  // Taken back to the same operations: the same key.
  c.begin_input_line();
  c.show_input_line("typed", 5);
  EXPECT_NE(c.list_key(), drawn);
  c.erase_input_line();
  EXPECT_EQ(c.list_key(), drawn);
  // A box drawn and covered by a larger one, or the larger one alone.
  Canvas d;
  Canvas e;
  for (Canvas* x : {&d, &e})
    x->open_window(400, 300, "key");
  d.fill_rectangle(10, 10, 20, 20);
  d.fill_rectangle(0, 0, 50, 50);
  e.fill_rectangle(0, 0, 50, 50);
  EXPECT_EQ(d.list_key(), e.list_key());
  e.set_colour(3);
  e.fill_rectangle(0, 0, 50, 50);
  EXPECT_NE(d.list_key(), e.list_key());
}

TEST(TextMetricsModel, KerningTabsAndStrayBytes) {
  const TextMetrics& m = TextMetrics::shared();
  if (!m.loaded(Face::sans))
    GTEST_SKIP() << "no " << platform::canvas::font_file(Face::sans);
  // Kerned pairs are narrower than their letters apart; Mono has no kerning.
  EXPECT_LT(m.advance(Face::sans, 16, "AV"),
            m.advance(Face::sans, 16, "A") + m.advance(Face::sans, 16, "V"));
  EXPECT_EQ(m.advance(Face::mono, 16, "AV"), 2 * m.advance(Face::mono, 16, "A"));
  // A tab moves on to the next multiple of 80 pixels.
  EXPECT_EQ(m.advance(Face::sans, 16, "\t"), 80);
  EXPECT_EQ(m.advance(Face::sans, 16, "ab\tc"), 80 + m.advance(Face::sans, 16, "c"));
  EXPECT_EQ(m.advance(Face::sans, 16, "#\t\t"), 160);
  // A byte that starts no character is measured as one character.
  EXPECT_GT(m.advance(Face::sans, 16, "\xFF"), 0);
  EXPECT_EQ(m.advance(Face::sans, 16, "\xC3"), m.advance(Face::sans, 16, "\xFF"));
  const platform::canvas::FontMetrics f = m.metrics(Face::serif, 13);
  EXPECT_EQ(f.line_height, static_cast<int>(std::ceil(f.ascent + f.descent + f.leading)));
}

} // namespace
