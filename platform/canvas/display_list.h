#pragma once
/// \file
/// The display list: the drawing operations the canvas keeps since its last
/// clear, in canvas pixels (the logical size the programs draw in), with
/// plain types only. A backend paints them in order; the pixel rules below
/// say which device pixels each one covers at any scale (device pixels per
/// canvas pixel), so that every backend paints the same picture.
///
/// Pixel rules. At scale 1 shapes are aliased with whole-pixel coordinates: a
/// line covers both end pixels, a box both corners, a line of width w spans w
/// pixels across, from w / 2 before its centre pixel to (w - 1) / 2 after it
/// (its ends likewise). At another scale a box, an outline or a level or
/// upright line covers exactly the device pixels of the canvas pixels it
/// covers at scale 1 (device_rect of straight_line_pixels). A slanted line is
/// a polyline through the pixel centres, width w times the scale,
/// antialiased from a scale of 2 on (smooth_lines_at); below it aliased, a
/// whole number of device pixels wide. Text is antialiased, drawn from the
/// font at the device resolution with the glyphs at the scaled positions of
/// its run, its baseline start on a whole canvas pixel.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/canvas/geometry.h"
#include "platform/canvas/text_metrics.h"

namespace platform::canvas {

/// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

/// What a backend keeps with a text run or a picture of its own (the glyphs
/// it shaped, a kept outline, an image): the model only holds it.
class BackendData {
public:
  virtual ~BackendData() = default;
};

/// A text laid out once in one face and size; lengths in pixels relative to
/// the start of its baseline.
struct TextRun {
  std::string text; ///< UTF-8
  Face face = Face::sans;
  int pixel_size = 1;
  double advance = 0; ///< how far the console position moves past it
  double ascent = 0;
  double descent = 0;
  /// The backend's own layout of the run, made the first time it paints it.
  mutable std::shared_ptr<const BackendData> backend;
};

/// One drawing operation of the canvas.
struct Op {
  enum class Kind : std::uint8_t {
    fill,    ///< box filled
    outline, ///< the outline of box, width pixels wide
    line,    ///< from a to b, width pixels wide
    text,    ///< text with its baseline starting at baseline
    picture, ///< the canvas as it was, in place of the operations that drew it
  };
  Kind kind = Kind::fill;
  Rgb colour = 0;
  int width = 1; ///< line width of outline and line (pixels, 1 to 3)
  Rect box;      ///< fill, outline and picture: both corners included
  Point a;       ///< line: first end
  Point b;       ///< line: second end
  Point baseline;
  std::shared_ptr<const TextRun> text;
  /// picture: the backend's picture of the canvas (null where none was
  /// made: nothing is painted).
  std::shared_ptr<const BackendData> picture;
  Rect bounds; ///< every canvas pixel the operation may touch
  Rect clip;   ///< canvas pixels it may draw in

  /// Canvas pixels it can change: bounds within clip.
  Rect reach() const { return bounds.intersected(clip); }
  /// The canvas pixels a filled box must cover to paint over all the
  /// operation paints at every scale, within clip: a level or upright line
  /// its own pixels; a slanted line those of its ends grown by its width (a
  /// square cap at scale 1 reaches half the width times the square root of
  /// 2 past an end, a smooth line's flat ends and bevel joins half the width
  /// in device pixels); other operations their reach.
  Rect painted() const;
  /// True for a line that is level or upright (a point too).
  bool straight() const { return a.x == b.x || a.y == b.y; }
  /// Moves the operation up by dy pixels and keeps it inside within.
  void shift_up(int dy, const Rect& within);
};

Op make_fill(const Rect& box, Rgb colour);
Op make_outline(const Rect& box, Rgb colour, int width);
Op make_line(Point a, Point b, Rgb colour, int width);
/// Text at baseline; its bounds are the run's box (advance by ascent and
/// descent) with 2 pixels around it for antialiasing.
Op make_text(Point baseline, std::shared_ptr<const TextRun> text, Rgb colour);
/// The whole canvas (canvas_area) as the backend's picture of it.
Op make_picture(const Rect& canvas_area, std::shared_ptr<const BackendData> picture);

/// The canvas pixels a level or upright line of width w from a to b covers
/// (both ends and the caps included).
Rect straight_line_pixels(Point a, Point b, int width);

/// The device pixels that show canvas pixels r at scale (device pixels per
/// canvas pixel): each edge at the rounded product, so that neighbouring
/// boxes meet without a gap or an overlap.
Rect device_rect(const Rect& r, double scale);

/// Slanted lines are smoothed from this scale on, where a device pixel is at
/// most half a canvas pixel.
inline constexpr double smooth_lines_from_scale = 2.0;
inline bool smooth_lines_at(double scale) { return scale >= smooth_lines_from_scale; }

/// The canvas at scale is this many device pixels across (at least 1).
int scaled_length(int canvas_pixels, double scale);

} // namespace platform::canvas
