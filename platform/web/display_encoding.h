#pragma once
/// \file
/// The canvas model's operations as the page paints them, in JSON: the pixel
/// rules of platform/canvas/display_list.h are applied here, so the page only
/// fills rectangles of canvas pixels (boxes, outlines, level and upright
/// lines), strokes slanted lines through pixel centres and draws text.
///
/// An operation is an object: {"c": 0xRRGGBB} with "r": [[left, top, right,
/// bottom], ...] (canvas pixels to fill, both corners included), or "l": [x1,
/// y1, x2, y2, width] (a slanted line between pixel centres), or "t": text with
/// "x", "y" (the start of its baseline), "f" (0 serif, 1 sans, 2 mono) and "p"
/// (pixel size); "k": [left, top, right, bottom] is the clip where the
/// operation reaches beyond it. A picture (the collapsed list) is painted as
/// nothing: the page makes none.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"

namespace platform::web {

/// The operations [first, ops.size()) as a JSON array.
std::string encode_ops(const std::vector<canvas::Op>& ops, std::size_t first);

/// What the page is to paint: {"all": bool, "w": width, "h": height, "bg":
/// the background colour, "areas":
/// [[l, t, r, b], ...], "ops": [...]} where all (or any area) means the page's
/// list is replaced by ops and the areas (all: the canvas) are painted again
/// from it, and otherwise ops are appended and painted over what is shown.
/// "" when nothing changed.
std::string encode_changes(const canvas::Canvas& canvas, const canvas::Changes& changes);

/// A JSON string literal of UTF-8 text.
std::string json_string(const std::string& text);

} // namespace platform::web
