// The canvas model measures text from the font files itself; Qt lays the same
// text out with its own engine. Every backend positions text by the model's
// numbers, so they must be Qt's to the 1/64 pixel: ascent, descent, line gap,
// the width of "0" and the advance of whole texts, kerning and tabs included.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <string>

#include "platform/canvas/text_metrics.h"
#include "platform/qt/draw_ops.h"

namespace {

using platform::canvas::Face;
using platform::canvas::TextMetrics;

double qt_advance(const QFont& font, const std::string& text) {
  QTextLayout layout(QString::fromStdString(text), font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  return line.horizontalAdvance();
}

// Prompts, numbers and echoed RESP lines as the programs print them, and the
// pairs the fonts kern most.
const char* const texts[] = {
    "0",
    "AV",
    "To",
    "TEALWAVE",
    "Wa.y",
    " 0.125 ",
    "corner period (samples):   ",
    "select filter type: dif, int, lp1, hp1, lp2, hp2, bp2, le1, he1, le2, he2",
    " Using the normalization factor A0 =  5.828323E8 from line B053F07 of the RESP file,",
    "B053F03     Transfer function type:                A [Laplace Transform (Rad/sec)]",
    "#\t\t+  |   Response (Poles & Zeros), STS2H ch BHZ   |",
    "#               << RESP_VER\tRESP.XX.NS306..SHZ.GS13.1.2180\t2011.114\tNEW\t >>",
    "log f 0.125 Hz — sample 37 (of 256)",
};

TEST(TextMetrics, TheFontFilesAreRead) {
  for (Face face : {Face::serif, Face::sans, Face::mono})
    EXPECT_TRUE(TextMetrics::shared().loaded(face)) << platform::canvas::font_file(face);
}

TEST(TextMetrics, AgreeWithQtsLayoutToTheSixtyFourthOfAPixel) {
  const TextMetrics& metrics = TextMetrics::shared();
  const QImage device(1, 1, QImage::Format_RGB32);
  QImage at_96_dpi = device;
  at_96_dpi.setDotsPerMeterX(3780);
  at_96_dpi.setDotsPerMeterY(3780);
  for (Face face : {Face::serif, Face::sans, Face::mono}) {
    for (int pixels = 1; pixels <= 120; ++pixels) {
      SCOPED_TRACE(std::string(platform::canvas::family_name(face)) + " at " +
                   std::to_string(pixels) + " px");
      const QFont font = platform::qt::face_font(face, pixels);
      const QFontMetricsF qt(font, &at_96_dpi);
      const platform::canvas::FontMetrics m = metrics.metrics(face, pixels);
      EXPECT_EQ(m.ascent, qt.ascent());
      EXPECT_EQ(m.descent, qt.descent());
      EXPECT_EQ(m.leading, qt.leading());
      EXPECT_EQ(m.line_height, static_cast<int>(std::ceil(qt.lineSpacing())));
      EXPECT_EQ(m.zero_advance, qt.horizontalAdvance(QLatin1Char('0')));
      for (const char* text : texts)
        EXPECT_EQ(metrics.advance(face, pixels, text), qt_advance(font, text)) << text;
    }
  }
}

} // namespace
