#pragma once
/// \file
/// Pictures of canvas areas as the window painted them, kept so that a
/// canvas that comes back (the six panels after the output view, the output
/// view after the panels) is put into the window in one pass over the
/// changed pixels instead of being drawn again.
///
/// A picture belongs to the display list it was painted from: an area's
/// pixels are made by the operations of the list and nothing else, so the
/// same area of a list that paints the same (canvas::paints_same, operation
/// for operation) at the same scale and place has the same pixels. Pictures
/// are kept only of a list painted a second time, so that a canvas shown
/// once costs no copy; they are bounded in bytes, the least recently used
/// going first.
///
/// A canvas is mostly background and boxes with curves, axes and text on
/// them: a picture keeps each row as runs, a run of one colour as its colour
/// and length (filled into the window without reading a picture's pixels)
/// and the pixels between such runs as they are (copied).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas/display_list.h"

namespace platform::qt {

/// The pixels of a rectangle of an image of 32-bit pixels, row by row as
/// runs of one colour and runs of pixels kept as they are.
class RunPicture {
public:
  /// The shortest run of one colour kept as a colour and a length (pixels):
  /// a shorter one is copied with the pixels around it.
  static constexpr int shortest_fill = 8;

  RunPicture() = default;
  /// The pixels of image within rect (device pixels, within the image; the
  /// image's pixels of 32 bits); none (an empty size) where they would take
  /// more than most_bytes (bytes), found without ever holding more than
  /// about twice that.
  static RunPicture of(const QImage& image, const QRect& rect, std::size_t most_bytes = SIZE_MAX);
  /// Puts the pixels into image with their top left at at (device pixels;
  /// the picture lies within the image, of pixels of 32 bits).
  void paint_into(QImage& image, QPoint at) const;

  /// Width and height (device pixels).
  QSize size() const { return size_; }
  /// Bytes kept (the runs and the pixels copied).
  std::size_t bytes() const { return codes_.size() * sizeof(std::uint32_t); }
  /// Pixels kept as runs of one colour (device pixels).
  std::size_t filled_pixels() const { return filled_; }

private:
  QSize size_;
  std::size_t filled_ = 0;
  /// Row after row, each a sequence of runs that spans the row: a word of
  /// the run's length (its top bit set for one colour), followed by the
  /// colour or by the run's pixels.
  std::vector<std::uint32_t> codes_;
};

class AreaPictures {
public:
  /// Keeps at most most_bytes of pictures and of the lists they were
  /// painted from (bytes).
  explicit AreaPictures(std::size_t most_bytes) : most_bytes_(most_bytes) {}

  /// Pictures are of one scale (device pixels per canvas pixel), canvas
  /// origin in the image (device pixels) and pixel format: another forgets
  /// them all.
  void follow(double scale, QPoint origin, QImage::Format format);
  /// A repaint of the canvas whose display list is ops begins; key is the
  /// list's key (canvas::list_key), which the canvas keeps.
  void begin(const std::vector<canvas::Op>& ops, std::uint64_t key);
  /// Puts the picture kept of area (canvas pixels) of the list begun into
  /// image at device (its device pixels); false when none is kept (image is
  /// left as it was).
  bool copy_into(QImage& image, const QRect& area, const QRect& device);
  /// Tells that area (canvas pixels) of the list begun was just painted into
  /// image at device: a picture of it is kept when that list was painted
  /// before.
  void painted(const QImage& image, const QRect& area, const QRect& device);
  /// Forgets every picture and every list seen.
  void clear();

  /// Bytes kept: the pictures' runs and pixels and the lists they belong to.
  std::size_t kept_bytes() const { return kept_bytes_; }
  std::size_t kept_count() const { return kept_count_; }
  /// Areas copied from a kept picture so far.
  std::size_t copies() const { return copies_; }

private:
  struct Picture {
    QRect area;
    QRect device;
    RunPicture pixels;
    std::uint64_t last_used = 0; ///< the repaint that last painted or copied it
    bool dropped = false;        ///< chosen to make room
  };
  /// A display list as painted, with the pictures painted from it.
  struct List {
    std::uint64_t key = 0;
    std::vector<canvas::Op> ops;
    std::vector<Picture> pictures;
    std::size_t bytes() const { return ops.size() * sizeof(canvas::Op); }
  };
  bool seen_before(std::uint64_t key);
  /// Drops the least recently used pictures (none of the list begun) so
  /// that bytes more fit; false, with nothing dropped, where that would
  /// drop one used lately.
  bool make_room(std::size_t bytes);
  /// Forgets the pictures chosen to make room, and the lists left with none.
  void drop_chosen();

  std::size_t most_bytes_;
  std::size_t kept_bytes_ = 0;
  std::size_t kept_count_ = 0;
  std::size_t copies_ = 0;
  std::uint64_t repaints_ = 0; ///< repaints begun

  double scale_ = 0;
  QPoint origin_;
  QImage::Format format_ = QImage::Format_Invalid;
  std::vector<std::unique_ptr<List>> lists_;
  /// The list begun: its key, the kept list that paints the same (null when
  /// none), whether it was painted before, and the operations themselves.
  std::uint64_t key_ = 0;
  List* list_ = nullptr;
  bool list_seen_ = false;
  const std::vector<canvas::Op>* ops_ = nullptr;
  /// Keys of the lists painted lately, oldest overwritten first.
  std::vector<std::uint64_t> seen_;
  std::size_t next_seen_ = 0;
};

} // namespace platform::qt
