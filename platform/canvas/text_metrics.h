#pragma once
/// \file
/// Text metrics from the font files themselves, so that every backend lays
/// text out alike: the three families a program can name are drawn in the
/// metric-compatible Liberation fonts, and their advances, kerning, ascent,
/// descent and line gap are read from those files (FreeType), in the
/// 1/64-pixel steps the font engines position glyphs in.
///
/// A text's advance is the sum of its glyphs' advances, each scaled to the
/// pixel size and cut to 1/64 pixel, plus the kerning of each pair from the
/// font's kerning table rounded to 1/64 pixel; a tab moves on to the next
/// multiple of 80 pixels (a stop that lies less than 1/128 pixel ahead counts
/// as reached).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::canvas {

/// The families text is drawn in.
enum class Face : std::uint8_t {
  serif, ///< "Times New Roman": Liberation Serif
  sans,  ///< "Arial" (and any name not known): Liberation Sans
  mono,  ///< "Courier": Liberation Mono
};
inline constexpr int face_count = 3;

/// The face a program's font name is drawn in (the Liberation family names
/// name their own faces).
Face face_of(const std::string& program_font_name);
/// The family name of the face's font ("Liberation Sans").
const char* family_name(Face face);
/// The file the face is read from: LiberationSans-Regular.ttf and its kin
/// in the folder named by TZ_FONT_DIR, else in the fonts-liberation folder
/// of the system.
std::string font_file(Face face);

/// The pixel size of a font size in points at 96 dpi (n * 4 / 3, rounded;
/// at least 1).
int pixel_size_of_points(int points);

/// A face at one pixel size; lengths in pixels, multiples of 1/64.
struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double leading = 0; ///< the line gap
  /// The height of a console line: ascent, descent and line gap together,
  /// rounded up to a whole pixel (at least 1).
  int line_height = 1;
  double zero_advance = 0; ///< the advance of "0" (a print zone is 14 of them)
};

/// The metric tables of the three faces, read once.
class TextMetrics {
public:
  /// Reads the three font files (font_file). A face whose file cannot be
  /// read is measured by a stand-in: ascent 0.8, descent 0.2 and every
  /// character 0.5 of the pixel size (loaded() says which).
  TextMetrics();
  ~TextMetrics();
  TextMetrics(const TextMetrics&) = delete;
  TextMetrics& operator=(const TextMetrics&) = delete;

  /// The metrics shared by every program: read on first use.
  static const TextMetrics& shared();

  /// True when the face's file was read.
  bool loaded(Face face) const;
  FontMetrics metrics(Face face, int pixel_size) const;
  /// The advance of a UTF-8 text at pixel_size (pixels, a multiple of 1/64).
  double advance(Face face, int pixel_size, std::string_view utf8) const;

private:
  struct Tables;
  std::array<std::unique_ptr<Tables>, face_count> faces_;
};

} // namespace platform::canvas
