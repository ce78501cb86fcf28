// The canvas as SVG: a real renderer (rsvg-convert) draws the file as the
// canvas shows it, within the smoothing of edges, at the canvas size.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "canvas_test_support.h"
#include "platform/qt/canvas_renderer.h"
#include "platform/qt/png_file.h"
#include "platform/qt/svg_file.h"
#include "svg_compare.h"

namespace {

using tz_test::PaintedCanvas;

/// A canvas with what the programs draw: filled and outlined boxes, lines of
/// each width and slant, colours, text in the three families.
void draw_sample(PaintedCanvas& c) {
  c.open_window(400, 300, "sample");
  c.set_colour_rgb(0xC8E6E6);
  c.fill_rectangle(20, 20, 380, 140);
  c.set_colour(0);
  c.draw_rectangle(10, 10, 390, 290);
  for (int w = 1; w <= 3; ++w) {
    c.set_line_width(w);
    c.draw_line(30, 40 * w, 370, 40 * w);            // level
    c.draw_line(40 + 20 * w, 150, 60 + 40 * w, 280); // slanted
  }
  c.set_colour(12);
  c.set_line_width(2);
  for (int x = 200; x < 370; x += 8)
    c.draw_line(x, 260, x + 8, 260 - (x % 48));
  c.set_colour(9);
  for (const char* font : {"Arial", "Times New Roman", "Courier"}) {
    c.set_font(font);
    c.set_font_size(12);
    c.draw_text(200, 150 + 30 * (font[0] == 'A' ? 0 : font[0] == 'T' ? 1 : 2), "log f 0.125 Hz");
  }
  c.set_console_position(30, 60);
  c.console_print("select filter type: lp1", true);
}

TEST(SvgFile, ARealRendererDrawsItAsTheCanvas) {
  const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
  if (rsvg.isEmpty())
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  QTemporaryDir scratch;
  PaintedCanvas canvas;
  draw_sample(canvas);
  const QString svg = scratch.filePath("sample.svg");
  const auto written = platform::qt::write_svg(canvas.renderer, "sample", svg);
  ASSERT_TRUE(written) << written.error().toStdString();

  const QString png = scratch.filePath("drawn.png");
  QProcess convert;
  convert.start(rsvg, {"--format", "png", "--output", png, svg});
  ASSERT_TRUE(convert.waitForFinished(30000));
  ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
  const QImage drawn(png);
  const QImage& canvas_image = canvas.image();
  ASSERT_EQ(drawn.size(), canvas_image.size());
  // Against the canvas painted finely (as a window 4 times its size shows it)
  // and averaged down, and against the canvas itself (the PNG).
  const tz_test::SmoothedMatch m =
      tz_test::match_smoothed(canvas_image, drawn, canvas.renderer.render(4));
  EXPECT_TRUE(m.within_smoothing()) << "fine " << m.from_fine << ", averaged " << m.averaged.largest
                                    << ", beyond 80 on " << m.averaged.beyond;
  // The rule sees a picture with nothing drawn, and one moved by a pixel.
  PaintedCanvas blank;
  blank.open_window(400, 300, "blank");
  EXPECT_FALSE(tz_test::match_smoothed(canvas_image, blank.image(), canvas.renderer.render(4))
                   .within_smoothing());
  const QImage moved = drawn.copy(1, 0, drawn.width(), drawn.height());
  EXPECT_FALSE(
      tz_test::match_smoothed(canvas_image, moved, canvas.renderer.render(4)).within_smoothing());
}

TEST(SvgFile, AnUnwritablePlaceGivesTheReason) {
  QTemporaryDir scratch;
  PaintedCanvas canvas;
  draw_sample(canvas);
  const auto written =
      platform::qt::write_svg(canvas.renderer, "sample", scratch.filePath("no/such/dir/a.svg"));
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().isEmpty());
}

// Pictures are written by the file layer's writer: a named pipe in the
// picture's place is refused and stays a pipe.
TEST(SvgFile, PicturesAreNeverWrittenOverAPipe) {
  QTemporaryDir scratch;
  PaintedCanvas canvas;
  draw_sample(canvas);
  const QString pipe = scratch.filePath("picture");
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0644), 0);
  const auto svg = platform::qt::write_svg(canvas.renderer, "sample", pipe);
  const auto png = platform::qt::write_png(canvas.image(), pipe);
  ASSERT_FALSE(svg);
  ASSERT_FALSE(png);
  EXPECT_EQ(svg.error().toStdString(), "it is a named pipe, not a file");
  EXPECT_EQ(png.error().toStdString(), "it is a named pipe, not a file");
  struct stat st {};
  ASSERT_EQ(::stat(pipe.toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(QDir(scratch.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"picture"});
}

} // namespace
