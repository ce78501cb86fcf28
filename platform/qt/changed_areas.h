#pragma once
/// \file
/// The canvas pixels that changed since the window was last told, kept as a
/// few rectangles rather than one: a line along one edge of the canvas and a
/// box at the other then repaint themselves, not everything between them.

#include <QRect>
#include <cstddef>
#include <vector>

namespace platform::qt {

class ChangedAreas {
public:
  /// Rectangles kept at most; beyond them a change joins the rectangle it
  /// enlarges least.
  static constexpr std::size_t most_rects = 8;
  /// A change joins a rectangle when that adds at most this many pixels to
  /// what the two cover apart (nearby small changes go together).
  static constexpr long long join_slack = 64 * 64;

  /// Adds the pixels of r.
  void add(const QRect& r);
  /// Everything within r changed.
  void set_all(const QRect& r);
  bool empty() const { return rects_.empty(); }
  /// The rectangles within bounds, which are forgotten.
  std::vector<QRect> take(const QRect& bounds);
  /// The changes within bounds as they were added, while there are at most
  /// most_exact of them (else the rectangles take gives); all are forgotten.
  std::vector<QRect> take_exact(const QRect& bounds);

  /// Changes kept as they were added at most.
  static constexpr std::size_t most_exact = 64;

private:
  /// Joins rects_[i] with every rectangle it now overlaps.
  void absorb_overlaps(std::size_t i);

  std::vector<QRect> rects_;
  std::vector<QRect> exact_;
  bool too_many_ = false;
};

} // namespace platform::qt
