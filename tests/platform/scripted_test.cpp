/*
 * Checks that the scripted platform plays a written list of inputs to a program and records what
 * the program did. A script's text is parsed into lines, a ScriptedPlatform is built from them,
 * and run_program hands that platform to a small lambda standing in for the program. Calls that
 * wait for input take script lines in order, while drawing calls only leave their mark. Afterwards
 * the tests compare the transcript, the console rows or the canvas with exact expectations, along
 * with the status: 0 for a normal end, 2 for a refused answer, 3 for a mismatch.
 */
#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"

namespace {

using platform::scripted::run_program;
using platform::scripted::Script;
using platform::scripted::ScriptedPlatform;

TEST(Script, ParsesEveryLineForm) {
  const Script s = Script::from("# comment\n\nmouse 1 2 3\npress 4.5 5 right\nrelease\n"
                                "release 7 8\nclick 9 10\ndrag 0 0 10 20 2 both\nanswer 2\n"
                                "file data/a.sig\ncancel\ntype  lp1 \ntype\nkey\nclose\n");
  using K = platform::scripted::ScriptLine::Kind;
  // mouse, press, release, release, click(2), drag(1 + 2 + 1), answer, file, cancel, type, type,
  // key, close
  ASSERT_EQ(s.lines.size(), 17u);
  // Buttons add up as bits: left is 1, right is 2, so "both" and a plain 3 mean the same.
  EXPECT_EQ(s.lines[0].buttons, 3);
  EXPECT_DOUBLE_EQ(s.lines[1].x, 4.5);
  EXPECT_EQ(s.lines[1].buttons, 2);
  EXPECT_EQ(s.lines[2].buttons, 0);
  // A bare release carries no coordinates of its own, so this flag has to tell it apart from
  // "release 7 8", whose x and y count.
  EXPECT_TRUE(s.lines[2].keep_position);
  EXPECT_EQ(s.lines[5].buttons, 0);
  EXPECT_FALSE(s.lines[5].keep_position);
  EXPECT_DOUBLE_EQ(s.lines[7].x, 5); // first drag step, half way
  EXPECT_DOUBLE_EQ(s.lines[7].y, 10);
  EXPECT_EQ(s.lines[7].buttons, 3);
  EXPECT_EQ(s.lines[9].buttons, 0);
  EXPECT_DOUBLE_EQ(s.lines[9].y, 20);
  EXPECT_EQ(s.lines[10].kind, K::answer);
  EXPECT_EQ(s.lines[11].text, "data/a.sig");
  EXPECT_EQ(s.lines[12].kind, K::cancel);
  // Only the one space after the word is a separator: of the two before lp1 the second stays in
  // the text, as does the trailing one.
  EXPECT_EQ(s.lines[13].text, " lp1 ");
  EXPECT_EQ(s.lines[14].text, "");
  EXPECT_EQ(s.lines[15].kind, K::key);
  EXPECT_EQ(s.lines[16].kind, K::close);
}

TEST(Script, RejectsBadLinesWithTheirNumber) {
  // "file" needs a name, although "type" alone is valid and enters an empty line; a drag needs at
  // least one step.
  const char* bad[] = {"mouse 1 2",        "click a b", "drag 0 0 1 1 0", "answer x", "jump 1 2",
                       "press 1 2 middle", "file"};
  for (const char* line : bad) {
    const auto s = Script::parse(std::string("key\n") + line + "\n");
    ASSERT_FALSE(s) << line;
    EXPECT_EQ(s.error().rfind("line 2:", 0), 0u) << s.error();
  }
}

TEST(ScriptedPlatform, RecordsCallsAndConsumesInput) {
  ScriptedPlatform p(Script::from("click 10 20\nanswer 3\ntype hello\ntype abc\ntype 12.5\n"), {});
  const int status = run_program(p, [](platform::Platform& pl) {
    pl.fill_rectangle(1, 2.5, 3.25, 4);
    pl.set_colour_rgb(0xD0E8E8);
    // Each poll takes one mouse line. The click was parsed into a press and a release, so the
    // first poll ends this loop and the one after it sees the buttons up.
    do
      pl.poll_events();
    while (pl.mouse_buttons() == 0);
    EXPECT_DOUBLE_EQ(pl.read_mouse().x, 10);
    pl.poll_events();
    EXPECT_EQ(pl.mouse_buttons(), 0);
    EXPECT_EQ(pl.message_box("Sure?|No|Yes|Maybe", 5, 6), 3);
    EXPECT_EQ(pl.console_input(), "hello");
    // "abc" is not a number: it is used up and logged as refused, and the same call goes on to the
    // next typed line, 12.5.
    EXPECT_DOUBLE_EQ(pl.console_input_number(), 12.5);
    pl.end_program();
  });
  EXPECT_EQ(status, 0);
  // The comparison is exact, so it also shows that read_mouse and mouse_buttons add no entries;
  // only polls log the mouse.
  const std::vector<std::string> expected = {
      "draw_box 1 2.5 3.25 4 128",
      "set_colour_rgb 0xD0E8E8",
      "mouse 10 20 1",
      "mouse 10 20 0",
      "message_box 5 6 \"Sure?|No|Yes|Maybe\" -> 3",
      "console_input \"hello\"",
      "console_input_number refused \"abc\"",
      "console_input_number 12.5",
      "end_program",
  };
  EXPECT_EQ(p.transcript(), expected);
}

TEST(ScriptedPlatform, ReleaseWithoutPositionKeepsTheMouseWhereItIs) {
  ScriptedPlatform p(Script::from("press 12.5 30 right\nrelease\nrelease 1 2\n"), {});
  // One poll for each script line; a fourth would find the script at its end.
  for (int i = 0; i < 3; ++i)
    p.poll_events();
  const std::vector<std::string> expected = {"mouse 12.5 30 2", "mouse 12.5 30 0", "mouse 1 2 0"};
  EXPECT_EQ(p.transcript(), expected);
}

TEST(ScriptedPlatform, ConsoleTextExpandsZonesAndEchoesInput) {
  ScriptedPlatform p(Script::from("type yes\n"), {});
  run_program(p, [](platform::Platform& pl) {
    pl.console_print("a", false);
    pl.console_print_zone();
    pl.console_print_number(-1.5);
    pl.console_print("", true);
    pl.console_print(" ok? ", false);
    pl.console_input();
    pl.clear_window();
    pl.set_console_position(10, 10);
    pl.console_print("x", false);
    pl.set_console_position(10, 30);
    pl.console_print("y", true);
  });
  // The typed "yes" joins the prompt's row and ends it. Moving the position also starts a new row,
  // which is why "x" and "y" are apart although "x" was printed without a line end.
  const std::vector<std::string> expected = {"a             -1.5 ", " ok? yes",
                                             "=== clear_window ===", "x", "y"};
  EXPECT_EQ(p.console_text(), expected);
}

TEST(ScriptedPlatform, StopsWhenScriptEndsOrMismatches) {
  struct Case {
    const char* script;
    int status;
    const char* last_line;
  };
  // The click feeds both the loop and the poll after it, so scripts that start with one get as far
  // as the message box. Running out of lines or closing gives 0; a line of the wrong kind gives 3.
  const Case cases[] = {
      {"", 0, "script_ended waiting_for mouse"},
      {"type x\n", 3, "script_mismatch waiting_for mouse got type at script line 1"},
      {"click 1 1\n", 0, "script_ended waiting_for answer"},
      {"click 1 1\nfile a\n", 3, "script_mismatch waiting_for answer got file at script line 2"},
      {"click 1 1\nclose\n", 0, "window_closed"},
  };
  for (const Case& c : cases) {
    ScriptedPlatform p(Script::from(c.script), {});
    const int status = run_program(p, [](platform::Platform& pl) {
      do
        pl.poll_events();
      while (pl.mouse_buttons() == 0);
      pl.poll_events();
      pl.message_box("q|a", 0, 0);
    });
    EXPECT_EQ(status, c.status) << c.script;
    ASSERT_FALSE(p.transcript().empty());
    EXPECT_EQ(p.transcript().back(), c.last_line) << c.script;
  }
}

// An answer names one of the box's buttons: any other number stops the run
// with status 2 and names the script line; the box is shown, nothing answered.
TEST(ScriptedPlatform, RefusesAnAnswerTheBoxHasNoButtonFor) {
  struct Case {
    const char* box;
    int answer;
    const char* error; // "" when the answer is one of the buttons
  };
  const Case cases[] = {
      {"Sure?|No|Yes|Maybe", 0, "line 2: answer 0, but the box has buttons 1 to 3"},
      {"Sure?|No|Yes|Maybe", -1, "line 2: answer -1, but the box has buttons 1 to 3"},
      {"Sure?|No|Yes|Maybe", 4, "line 2: answer 4, but the box has buttons 1 to 3"},
      {"Sure?|No|Yes|Maybe", 99, "line 2: answer 99, but the box has buttons 1 to 3"},
      {"Cannot use it.|OK", 2, "line 2: answer 2, but the box has only button 1"},
      {"Sure?|No|Yes|Maybe", 3, ""},
      {"Cannot use it.|OK", 1, ""},
  };
  for (const Case& c : cases) {
    ScriptedPlatform p(Script::from("# the answer\nanswer " + std::to_string(c.answer) + "\n"), {});
    // Stays 0 if message_box never returns to the program.
    int got = 0;
    const int status = run_program(p, [&](platform::Platform& pl) {
      got = pl.message_box(c.box, 5, 6);
      pl.end_program();
    });
    const std::string shown = "message_box 5 6 \"" + std::string(c.box) + "\"";
    ASSERT_FALSE(p.transcript().empty());
    if (*c.error) {
      EXPECT_EQ(status, 2) << c.answer;
      EXPECT_EQ(p.script_error(), c.error);
      EXPECT_EQ(got, 0) << "the program was given " << got;
      EXPECT_EQ(p.transcript().back(), shown);
    } else {
      EXPECT_EQ(status, 0) << c.answer;
      EXPECT_EQ(got, c.answer);
      // The first entry, not the last, because end_program is logged after the box.
      EXPECT_EQ(p.transcript()[0], shown + " -> " + std::to_string(c.answer));
      EXPECT_EQ(p.script_error(), "");
    }
  }
}

TEST(ScriptedPlatform, CloseEndsEveryKindOfWait) {
  using Wait = void (*)(platform::Platform&);
  const Wait waits[] = {
      [](platform::Platform& pl) { pl.poll_events(); },
      [](platform::Platform& pl) { pl.console_input(); },
      [](platform::Platform& pl) { pl.console_input_number(); },
      [](platform::Platform& pl) { pl.message_box("q|a", 0, 0); },
      [](platform::Platform& pl) { pl.select_file("data\\*.sig"); },
      [](platform::Platform& pl) { pl.wait_key(); },
      [](platform::Platform& pl) { pl.pause(165); },
  };
  for (Wait wait : waits) {
    ScriptedPlatform p(Script::from("close\n"), {});
    bool ended = false;
    // Called without run_program, so the ProgramEnd that ends a wait reaches the test itself.
    try {
      wait(p);
    } catch (const platform::ProgramEnd&) {
      ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(p.transcript().back(), "window_closed");
  }
}

// The twin's canvas takes a typed line as the window does: the line is made
// to fit at the bottom before it is typed, so an empty line entered on the
// last row scrolls the canvas as a line with text does.
TEST(ScriptedPlatform, TypedLinesAtTheBottomScrollAsInTheWindow) {
  for (const std::string typed : {"", "12"}) {
    SCOPED_TRACE(typed);
    ScriptedPlatform p(Script::from("type " + typed + "\n"), {});
    run_program(p, [](platform::Platform& pl) {
      pl.open_window(200, 100, "bottom");
      pl.set_font("Courier");
      pl.set_font_size(10);
      // The window is 100 high, so a row of this font starting at 95 doesn't fit. Unless the
      // canvas scrolls, the next row would start below 100.
      pl.set_console_position(4, 95); // the row runs past the bottom
      pl.console_input();
    });
    const platform::canvas::Canvas& c = p.canvas();
    EXPECT_LE(c.console_y(), 100); // the next line starts on the canvas
    EXPECT_EQ(c.console_text().back(), typed);
  }
}

// Numbers are cut to six digits with no trailing zeros, and negative zero loses its sign. Quoting
// puts a backslash before quotes and backslashes alike.
TEST(TranscriptNumber, WholeAndReal) {
  EXPECT_EQ(platform::scripted::transcript_number(12), "12");
  EXPECT_EQ(platform::scripted::transcript_number(-0.0), "0");
  EXPECT_EQ(platform::scripted::transcript_number(382.5), "382.5");
  EXPECT_EQ(platform::scripted::transcript_number(1.0 / 3), "0.333333");
  EXPECT_EQ(platform::scripted::transcript_number(-2.0000001), "-2");
  EXPECT_EQ(platform::scripted::quote_text("a\"b\\c"), "\"a\\\"b\\\\c\"");
}

} // namespace
