#pragma once
/// \file
/// What a repaint must cover when the display list changed: the canvas
/// pixels whose picture may differ between two lists, found from the
/// operations alone (no pixel is painted or read).
///
/// A pixel's picture is made by the background and the operations whose
/// reach holds it, in order, from the last filled box that covers it (a box
/// paints over everything below it). Two lists paint a pixel alike when
/// those operations are the same in both, one for one (paints_same). The
/// part of the canvas the two lists reach is cut into cells of
/// damage_cell_pixels; in each cell the operations that reach it are
/// compared from the last box that covers the whole cell (of such a box
/// only its colour counts, not its size, and where the lists have nothing
/// in common a box of the background's colour is the background the list
/// starts from); where they differ, the cell's changed pixels are bounded by
/// the reach of the operations between the longest equal beginning and end
/// of the two sequences. An outline counts by its four sides.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas/display_list.h"
#include "platform/canvas/geometry.h"

namespace platform::canvas {

/// Width and height of the cells the comparison works in (canvas pixels).
inline constexpr int damage_cell_pixels = 32;

/// True when a line is painted as one stroke with the line before it in the
/// list (at another scale, such lines are joined where they meet): both
/// lines of one colour, width and clip, the second starting where the first
/// ends. previous may be null (no operation before).
bool joins_previous(const Op* previous, const Op& op);

/// True when a and b paint the same pixels over the same picture: the same
/// kind, colour, geometry, clip and text (or picture).
bool paints_same(const Op& a, const Op& b);

/// A digest of what op paints, of the fields paints_same compares (a text
/// and a picture by the address of the run or the picture held).
std::uint64_t op_digest(const Op& op);
/// The key of a list of count operations whose digests (op_digest) add up
/// to digest_sum (modulo 2^64): the key does not follow the order, so that
/// the canvas keeps it as operations come and go (Canvas::list_key). Lists
/// of the same operations (every field alike, the same runs and pictures)
/// have one key; two lists of one key may still differ.
std::uint64_t list_key_of(std::uint64_t digest_sum, std::size_t count);
/// The key of ops (list_key_of), found afresh.
std::uint64_t list_key(std::span<const Op> ops);

/// The canvas pixels within area whose picture may differ between the list
/// common + before and the list common + after, where common is the same
/// for both and last_common is its last operation (null when it is empty).
/// Every pixel that may differ is in one of the rectangles, which do not
/// overlap; pixels painted by the same operations in both are left out.
std::vector<Rect> painted_differences(const Op* last_common, std::span<const Op> before,
                                      std::span<const Op> after, const Rect& area);

} // namespace platform::canvas
