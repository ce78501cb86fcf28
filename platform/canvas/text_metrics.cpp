#include "platform/canvas/text_metrics.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

namespace platform::canvas {

namespace {

/// Where Debian's fonts-liberation puts the fonts.
constexpr const char* system_font_dir = "/usr/share/fonts/truetype/liberation";
/// The distance of tab stops (pixels).
constexpr std::int64_t tab_stop_pixels = 80;
/// Lengths are kept in 1/64 pixel.
constexpr std::int64_t steps_per_pixel = 64;

/// Stands for a byte that starts no valid UTF-8 sequence.
constexpr char32_t replacement_character = 0xFFFD;

/// The next code point of a UTF-8 text from i on; i moves past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80)
    return b;
  int extra = 0;
  char32_t c = 0;
  if (b >= 0xC2 && b < 0xE0) {
    extra = 1;
    c = b & 0x1Fu;
  } else if (b >= 0xE0 && b < 0xF0) {
    extra = 2;
    c = b & 0x0Fu;
  } else if (b >= 0xF0 && b < 0xF5) {
    extra = 3;
    c = b & 0x07u;
  } else {
    return replacement_character;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u)
      return replacement_character;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  }
  return c;
}

} // namespace

/// One face's tables: units per em, the horizontal header, every glyph's
/// advance and the kerning pairs, read once from the file.
struct TextMetrics::Tables {
  std::int64_t units_per_em = 2048;
  std::int64_t ascender = 0;
  std::int64_t descender = 0; ///< positive, below the baseline
  std::int64_t line_gap = 0;
  std::unordered_map<char32_t, unsigned> glyph_of;
  std::vector<std::int64_t> advance_of; ///< by glyph index, font units
  /// The open face, for the kerning of a pair (the kerning table is looked
  /// up where it lies, not copied).
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  mutable std::mutex kerning_lock;

  /// Reads every table the metrics need from the open face.
  bool read();

  ~Tables() {
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }

  unsigned glyph(char32_t c) const {
    const auto found = glyph_of.find(c);
    return found == glyph_of.end() ? 0 : found->second;
  }
  std::int64_t advance(unsigned glyph) const {
    return glyph < advance_of.size() ? advance_of[glyph] : 0;
  }
  std::int64_t kern(unsigned left, unsigned right) const {
    if (!FT_HAS_KERNING(face))
      return 0;
    const std::lock_guard<std::mutex> hold(kerning_lock);
    FT_Vector k{};
    return FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &k) == 0 ? k.x : 0;
  }
};

Face face_of(const std::string& program_font_name) {
  if (program_font_name == "Times New Roman" || program_font_name == family_name(Face::serif))
    return Face::serif;
  if (program_font_name == "Courier" || program_font_name == family_name(Face::mono))
    return Face::mono;
  return Face::sans;
}

const char* family_name(Face face) {
  switch (face) {
  case Face::serif:
    return "Liberation Serif";
  case Face::mono:
    return "Liberation Mono";
  case Face::sans:
    break;
  }
  return "Liberation Sans";
}

std::string font_file(Face face) {
  const char* dir = std::getenv("TZ_FONT_DIR");
  std::string path = dir && *dir ? dir : system_font_dir;
  switch (face) {
  case Face::serif:
    return path + "/LiberationSerif-Regular.ttf";
  case Face::mono:
    return path + "/LiberationMono-Regular.ttf";
  case Face::sans:
    break;
  }
  return path + "/LiberationSans-Regular.ttf";
}

int pixel_size_of_points(int points) {
  return std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0)));
}

TextMetrics::TextMetrics() {
  for (int f = 0; f < face_count; ++f) {
    auto tables = std::make_unique<Tables>();
    if (FT_Init_FreeType(&tables->library) != 0)
      continue;
    if (FT_New_Face(tables->library, font_file(static_cast<Face>(f)).c_str(), 0, &tables->face) !=
        0) {
      tables->face = nullptr;
      continue;
    }
    if (tables->read())
      faces_[static_cast<std::size_t>(f)] = std::move(tables);
  }
}

TextMetrics::~TextMetrics() = default;

const TextMetrics& TextMetrics::shared() {
  static const TextMetrics metrics;
  return metrics;
}

bool TextMetrics::loaded(Face face) const {
  return faces_[static_cast<std::size_t>(face)] != nullptr;
}

namespace {

/// v font units at pixel_size in 1/64 pixel, rounded to the nearest.
std::int64_t rounded_steps(std::int64_t v, int pixel_size, std::int64_t units_per_em) {
  const std::int64_t scaled = v * pixel_size * steps_per_pixel;
  const std::int64_t half = units_per_em / 2;
  return scaled >= 0 ? (scaled + half) / units_per_em : -((-scaled + half) / units_per_em);
}

/// The kerning of a pair in 1/64 pixel: the scale as a 16.16 multiplier
/// first, as shaping engines apply it.
std::int64_t kerning_steps(std::int64_t v, int pixel_size, std::int64_t units_per_em) {
  const std::int64_t multiplier = ((pixel_size * steps_per_pixel) << 16) / units_per_em;
  return (v * multiplier + 32768) >> 16;
}

double pixels(std::int64_t steps) { return static_cast<double>(steps) / steps_per_pixel; }

} // namespace

FontMetrics TextMetrics::metrics(Face face, int pixel_size) const {
  FontMetrics m;
  const Tables* t = faces_[static_cast<std::size_t>(face)].get();
  std::int64_t ascent = 0;
  std::int64_t descent = 0;
  std::int64_t leading = 0;
  if (t) {
    ascent = rounded_steps(t->ascender, pixel_size, t->units_per_em);
    descent = rounded_steps(t->descender, pixel_size, t->units_per_em);
    leading = rounded_steps(t->line_gap, pixel_size, t->units_per_em);
  } else {
    ascent = pixel_size * steps_per_pixel * 4 / 5;
    descent = pixel_size * steps_per_pixel / 5;
  }
  m.ascent = pixels(ascent);
  m.descent = pixels(descent);
  m.leading = pixels(leading);
  const std::int64_t height = ascent + descent + leading;
  m.line_height =
      std::max<int>(1, static_cast<int>((height + steps_per_pixel - 1) / steps_per_pixel));
  m.zero_advance = advance(face, pixel_size, "0");
  return m;
}

double TextMetrics::advance(Face face, int pixel_size, std::string_view utf8) const {
  const Tables* t = faces_[static_cast<std::size_t>(face)].get();
  const std::int64_t tab = tab_stop_pixels * steps_per_pixel;
  std::int64_t x = 0;
  unsigned previous = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = next_code_point(utf8, i);
    if (c == U'\t') {
      // The stop after x, x / tab taken to 1/64 first (rounded).
      const std::int64_t ratio = (x * steps_per_pixel + tab / 2) / tab;
      x = (ratio / steps_per_pixel + 1) * tab;
      previous = 0;
      continue;
    }
    if (!t) {
      x += pixel_size * steps_per_pixel / 2;
      continue;
    }
    const unsigned glyph = t->glyph(c);
    // Each glyph's advance is cut to 1/64 pixel.
    x += t->advance(glyph) * pixel_size * steps_per_pixel / t->units_per_em;
    if (previous != 0 && glyph != 0)
      x += kerning_steps(t->kern(previous, glyph), pixel_size, t->units_per_em);
    previous = glyph;
  }
  return pixels(x);
}

bool TextMetrics::Tables::read() {
  Tables& t = *this;
  const auto* header = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (!header || face->units_per_EM == 0)
    return false;
  t.units_per_em = face->units_per_EM;
  t.ascender = header->Ascender;
  t.descender = -static_cast<std::int64_t>(header->Descender);
  t.line_gap = header->Line_Gap;
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
       c = FT_Get_Next_Char(face, c, &glyph))
    t.glyph_of.emplace(static_cast<char32_t>(c), glyph);
  const auto glyphs = static_cast<std::size_t>(face->num_glyphs);
  t.advance_of.assign(glyphs, 0);
  std::vector<FT_Fixed> advances(glyphs, 0);
  if (glyphs > 0 && FT_Get_Advances(face, 0, static_cast<FT_UInt>(glyphs), FT_LOAD_NO_SCALE,
                                    advances.data()) != 0)
    return false;
  for (std::size_t g = 0; g < glyphs; ++g)
    t.advance_of[g] = advances[g];
  return true;
}

} // namespace platform::canvas
