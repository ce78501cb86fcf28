// Pictures of whole sessions, as the session tool paints them (--png): where
// console lines start after Zephran's graph, console input kept inside the
// console, Tealwave's console row in the filter row, and the picture at N
// times the canvas size (--png-scale).
#include <QImage>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "canvas_test_support.h"

using tz_test::count_colour;
using tz_test::ink_box;

namespace {

namespace fs = std::filesystem;

/// A working directory made from the examples, removed at the end.
class SessionPictureTest : public testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tz-picture-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(fs::path(TZ_SOURCE_DIR) / "examples", dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Runs the session tool on script in dir; returns its exit status and
  /// loads the picture.
  int run(const std::string& program, const std::string& script, const std::string& options,
          QImage& picture) {
    const fs::path script_file = dir / "script.txt";
    const fs::path png = dir / "picture.png";
    std::ofstream(script_file) << script;
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + TZ_SESSION_BIN + " " +
                                program + " " + script_file.string() + " --dir " + dir.string() +
                                " --screen 1366x768 --png " + png.string() + " " + options +
                                " > /dev/null 2>&1";
    const int raw = std::system(command.c_str());
    picture = QImage(QString::fromStdString(png.string()));
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path dir;
};

TEST_F(SessionPictureTest, ZephranLinesAfterTheGraphStartAtTheConsolesLeftEdge) {
  const fs::path resp = fs::path(TZ_REAL_DATA) / "resp";
  const char* first = "RESP.XX.NS007..BHZ.CMG3T.120.1500";
  const char* second = "RESP.JM.NMIA0.00.HHN";
  ASSERT_TRUE(fs::exists(resp / first) && fs::exists(resp / second))
      << "the real RESP files are missing from " << resp;
  for (const char* name : {first, second})
    fs::copy_file(resp / name, dir / "RESPfiles" / name, fs::copy_options::overwrite_existing);
  // The graph of the first file, "n" for the next, the second file, whose
  // pole in the right half plane ends the program with a message.
  const std::string script = std::string("file RESPfiles/") + first +
                             "\ntype\ntype\ntype s\ntype\ntype n\nfile RESPfiles/" + second +
                             "\nkey\n";
  QImage picture;
  ASSERT_EQ(run("zephran", script, "", picture), 0);
  ASSERT_FALSE(picture.isNull());
  // The message's two lines, the last of the canvas: from the left edge,
  // and whole (the line naming the file ends well inside the canvas).
  const QRect message(0, picture.height() - 40, picture.width(), 40);
  const QRect ink = ink_box(picture, 0xFFFFFF, message);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.left(), 16);
  EXPECT_LT(ink.right(), picture.width() - 100);
}

// At 1366x768 the scale is 3 and the frame starts at 9: the filter row lies
// between the frame lines at y 279 and 504 (2 pixels wide), its erased area
// is x 54 to 924, y 294 to 474, and the line between the columns is x 488-489.
const std::string recursive_dialogue_start =
    "click 489 300\nfile data/quake.sig\nclick 489 400\nclick 729 160\n";

TEST_F(SessionPictureTest, LongConsoleInputLeavesNothingOutsideTheConsole) {
  // 5000 characters typed as the filter type on the input spectrum panel;
  // Enter after the message redraws the filter row.
  const std::string typed(5000, 'x');
  const std::string& start = recursive_dialogue_start;
  QImage typing;
  ASSERT_EQ(run("tealwave", start + "type " + typed + "\n", "", typing), 0);
  QImage redrawn;
  ASSERT_EQ(run("tealwave", start + "type " + typed + "\ntype\n", "", redrawn), 0);
  ASSERT_FALSE(typing.isNull());
  ASSERT_FALSE(redrawn.isNull());
  // Right of the panels' frame (x 969) the canvas stays blank: while typing
  // and after the row is drawn again.
  const QRect beyond_frame(971, 280, typing.width() - 971, 220);
  EXPECT_TRUE(ink_box(typing, 0xFFFFFF, beyond_frame).isEmpty());
  EXPECT_TRUE(ink_box(redrawn, 0xFFFFFF, beyond_frame).isEmpty());
}

TEST_F(SessionPictureTest, ConsoleRowLeavesNoPieceOfTheColumnLineAndKeepsItsTextInside) {
  QImage picture;
  ASSERT_EQ(run("tealwave", recursive_dialogue_start, "", picture), 0);
  ASSERT_FALSE(picture.isNull());
  // The line between the columns is gone over the row's whole height, from
  // below its top line to above its bottom line (the header and the prompt
  // cross it at y 294 to 345); above and below the row it stays.
  EXPECT_TRUE(ink_box(picture, 0xFFFFFF, QRect(485, 280, 8, 14)).isEmpty());
  EXPECT_TRUE(ink_box(picture, 0xFFFFFF, QRect(485, 350, 8, 153)).isEmpty());
  EXPECT_FALSE(ink_box(picture, 0xFFFFFF, QRect(485, 260, 8, 18)).isEmpty());
  EXPECT_FALSE(ink_box(picture, 0xFFFFFF, QRect(485, 505, 8, 20)).isEmpty());
  // The header line of the scales is shown, from the console's left edge and
  // inside the row.
  const QRect header = ink_box(picture, 0xFFFFFF, QRect(10, 295, 958, 16));
  ASSERT_FALSE(header.isEmpty());
  EXPECT_GE(header.left(), 54);
  EXPECT_LE(header.right(), 924);
}

TEST_F(SessionPictureTest, PeriodNoteStaysInTheRowAndGoesWithTheValidPeriod) {
  // A refused period (2) and then a valid one (20) for a filter that asks
  // a damping next: the note is on the corner period's line while refused.
  const QRect note_line(54, 355, 870, 20);
  const QRect beside_row(925, 294, 42, 181);
  QImage refused;
  ASSERT_EQ(run("tealwave", recursive_dialogue_start + "type lp2\ntype 2\n", "", refused), 0);
  ASSERT_FALSE(refused.isNull());
  const QRect note = ink_box(refused, 0xFFFFFF, QRect(500, 355, 424, 20));
  ASSERT_FALSE(note.isEmpty());
  EXPECT_TRUE(ink_box(refused, 0xFFFFFF, beside_row).isEmpty());
  QImage taken;
  ASSERT_EQ(run("tealwave", recursive_dialogue_start + "type lp2\ntype 2\ntype 20\n", "", taken),
            0);
  ASSERT_FALSE(taken.isNull());
  // Only the prompt and the typed 20 remain on that line, left of the note.
  const QRect line = ink_box(taken, 0xFFFFFF, note_line);
  ASSERT_FALSE(line.isEmpty());
  EXPECT_LT(line.right(), note.left());
}

TEST_F(SessionPictureTest, PngScalePaintsTheCanvasAtThatSize) {
  QImage plain;
  ASSERT_EQ(run("tealwave", "", "", plain), 0);
  QImage twice;
  ASSERT_EQ(run("tealwave", "", "--png-scale 2", twice), 0);
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(twice.size(), plain.size() * 2);
  // The start screen's frame, an outline of width 2, at twice its place.
  const QRect frame = ink_box(plain, 0xFFFFFF, QRect(0, 0, 20, plain.height()));
  const QRect frame2 = ink_box(twice, 0xFFFFFF, QRect(0, 0, 40, twice.height()));
  EXPECT_EQ(frame2.left(), 2 * frame.left());
  EXPECT_EQ(frame2.width(), 2 * frame.width());
  EXPECT_EQ(count_colour(twice, 0, frame2), 4 * count_colour(plain, 0, frame));
  QImage refused;
  EXPECT_EQ(run("tealwave", "", "--png-scale 0", refused), 2);
}

} // namespace
