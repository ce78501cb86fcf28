#pragma once
/// \file
/// Pictures of canvas areas as the window painted them, kept so that a
/// canvas that comes back (the six panels after the output view, the output
/// view after the panels) is copied into the window in one pass over the
/// changed pixels instead of being drawn again.
///
/// A picture belongs to the display list it was painted from: an area's
/// pixels are made by the operations of the list and nothing else, so the
/// same area of a list that paints the same (canvas::paints_same, operation
/// for operation) at the same scale and place has the same pixels. Pictures
/// are kept only of a list painted a second time, so that a canvas shown
/// once costs no copy; they are bounded in bytes, the least recently used
/// going first.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas/display_list.h"

namespace platform::qt {

class AreaPictures {
public:
  /// Keeps at most most_bytes of pictures and of the lists they were
  /// painted from (bytes).
  explicit AreaPictures(std::size_t most_bytes) : most_bytes_(most_bytes) {}

  /// Pictures are of one scale (device pixels per canvas pixel), canvas
  /// origin in the image (device pixels) and pixel format: another forgets
  /// them all.
  void follow(double scale, QPoint origin, QImage::Format format);
  /// A repaint of the canvas whose display list is ops begins.
  void begin(const std::vector<canvas::Op>& ops);
  /// Copies the picture kept of area (canvas pixels) of the list begun into
  /// image at device (its device pixels); false when none is kept (image is
  /// left as it was).
  bool copy_into(QImage& image, const QRect& area, const QRect& device);
  /// Tells that area (canvas pixels) of the list begun was just painted into
  /// image at device: a picture of it is kept when that list was painted
  /// before.
  void painted(const QImage& image, const QRect& area, const QRect& device);
  /// Forgets every picture and every list seen.
  void clear();

  /// Bytes kept: the pictures' pixels and the lists they belong to.
  std::size_t kept_bytes() const { return kept_bytes_; }
  std::size_t kept_count() const { return kept_.size(); }
  /// Areas copied from a kept picture so far.
  std::size_t copies() const { return copies_; }

private:
  /// A display list as painted, shared by the pictures painted from it.
  struct List {
    std::uint64_t key = 0;
    std::vector<canvas::Op> ops;
  };
  struct Kept {
    std::shared_ptr<const List> list;
    QRect area;
    QRect device;
    QImage picture;
    std::uint64_t last_used = 0; ///< the repaint that last painted or copied it
  };
  bool seen_before(std::uint64_t key);
  /// Drops the least recently used pictures until bytes more fit; false
  /// (nothing dropped) where that would drop one used lately.
  bool make_room(std::size_t bytes);
  void count_bytes();

  std::size_t most_bytes_;
  std::size_t kept_bytes_ = 0;
  std::size_t copies_ = 0;
  std::uint64_t repaints_ = 0; ///< repaints begun

  double scale_ = 0;
  QPoint origin_;
  QImage::Format format_ = QImage::Format_Invalid;
  std::vector<Kept> kept_;
  /// The list begun: its key, the kept list that paints the same (null when
  /// none), whether it was painted before, and the operations themselves.
  std::uint64_t key_ = 0;
  std::shared_ptr<const List> list_;
  bool list_seen_ = false;
  const std::vector<canvas::Op>* ops_ = nullptr;
  /// Keys of the lists painted lately, oldest overwritten first.
  std::vector<std::uint64_t> seen_;
  std::size_t next_seen_ = 0;
};

} // namespace platform::qt
