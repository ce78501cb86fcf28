#include "platform/qt/area_pictures.h"

#include <algorithm>
#include <cstring>

#include "platform/canvas/damage.h"

namespace platform::qt {

namespace {

/// Lists painted lately that are remembered (by key) for a second painting.
constexpr std::size_t seen_lists = 64;
/// A picture not used in this many repaints may make room for another.
constexpr std::uint64_t unused_repaints = 64;

std::uint64_t word(int high, int low) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
         static_cast<std::uint32_t>(low);
}

/// A key of the list, quick to take at every repaint: the operations'
/// kinds, colours, geometry and clips, a text by its run (the canvas keeps
/// one run for each text, face and size). Two lists of one key may still
/// differ (same_list tells).
std::uint64_t list_key(const std::vector<canvas::Op>& ops) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ ops.size();
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull + (h >> 29); };
  for (const canvas::Op& op : ops) {
    mix(word(static_cast<int>(op.kind) | op.width << 8, static_cast<int>(op.colour)));
    mix(word(op.bounds.left, op.bounds.top));
    mix(word(op.bounds.right, op.bounds.bottom));
    mix(word(op.clip.left, op.clip.top) ^ word(op.clip.right, op.clip.bottom) << 1);
    mix(word(op.a.x, op.a.y) ^ word(op.b.x, op.b.y) << 1);
    mix(word(op.box.left, op.box.top) ^ word(op.box.right, op.box.bottom) << 1 ^
        word(op.baseline.x, op.baseline.y) << 2);
    mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(op.text.get())) ^
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(op.picture.get())) << 1);
  }
  return h;
}

bool same_list(const std::vector<canvas::Op>& a, const std::vector<canvas::Op>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), canvas::paints_same);
}

std::size_t picture_bytes(const QImage& picture) {
  return static_cast<std::size_t>(picture.sizeInBytes());
}

/// Copies the pixels of from at source into to at target, both of size
/// source.size() and within their images, of one format.
void copy_pixels(const QImage& from, const QRect& source, QImage& to, QPoint target) {
  const std::size_t row_bytes =
      static_cast<std::size_t>(source.width()) * static_cast<std::size_t>(from.depth() / 8);
  const int x_bytes = source.left() * (from.depth() / 8);
  const int to_x_bytes = target.x() * (to.depth() / 8);
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(to.scanLine(target.y() + y) + to_x_bytes,
                from.constScanLine(source.top() + y) + x_bytes, row_bytes);
}

} // namespace

void AreaPictures::follow(double scale, QPoint origin, QImage::Format format) {
  if (scale == scale_ && origin == origin_ && format == format_)
    return;
  clear();
  scale_ = scale;
  origin_ = origin;
  format_ = format;
}

void AreaPictures::clear() {
  kept_.clear();
  kept_bytes_ = 0;
  seen_.clear();
  next_seen_ = 0;
  list_.reset();
  list_seen_ = false;
  ops_ = nullptr;
}

void AreaPictures::begin(const std::vector<canvas::Op>& ops) {
  ++repaints_;
  ops_ = &ops;
  key_ = list_key(ops);
  list_.reset();
  for (const Kept& kept : kept_)
    if (kept.list->key == key_ && same_list(kept.list->ops, ops)) {
      list_ = kept.list;
      break;
    }
  list_seen_ = list_ || seen_before(key_);
}

bool AreaPictures::copy_into(QImage& image, const QRect& area, const QRect& device) {
  if (!list_ || image.format() != format_ || !image.rect().contains(device))
    return false;
  for (Kept& kept : kept_) {
    if (kept.list != list_ || kept.area != area || kept.device != device)
      continue;
    copy_pixels(kept.picture, kept.picture.rect(), image, device.topLeft());
    kept.last_used = repaints_;
    ++copies_;
    return true;
  }
  return false;
}

bool AreaPictures::seen_before(std::uint64_t key) {
  if (std::find(seen_.begin(), seen_.end(), key) != seen_.end())
    return true;
  if (seen_.size() < seen_lists) {
    seen_.push_back(key);
  } else {
    seen_[next_seen_] = key;
    next_seen_ = (next_seen_ + 1) % seen_lists;
  }
  return false;
}

void AreaPictures::count_bytes() {
  kept_bytes_ = 0;
  std::vector<const List*> lists;
  for (const Kept& kept : kept_) {
    kept_bytes_ += picture_bytes(kept.picture);
    if (std::find(lists.begin(), lists.end(), kept.list.get()) == lists.end()) {
      lists.push_back(kept.list.get());
      kept_bytes_ += kept.list->ops.size() * sizeof(canvas::Op);
    }
  }
}

bool AreaPictures::make_room(std::size_t bytes) {
  while (kept_bytes_ + bytes > most_bytes_) {
    auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
      return a.last_used < b.last_used;
    });
    if (oldest == kept_.end() || oldest->last_used + unused_repaints > repaints_)
      return false;
    kept_.erase(oldest);
    count_bytes();
  }
  return true;
}

void AreaPictures::painted(const QImage& image, const QRect& area, const QRect& device) {
  if (!list_seen_ || !ops_ || image.format() != format_ || device.isEmpty() ||
      !image.rect().contains(device))
    return;
  const std::size_t list_bytes = list_ ? 0 : ops_->size() * sizeof(canvas::Op);
  const std::size_t bytes = static_cast<std::size_t>(device.width()) *
                                static_cast<std::size_t>(device.height()) *
                                static_cast<std::size_t>(image.depth() / 8) +
                            list_bytes;
  // A picture of most of the canvas would push out the many small ones that
  // come back more often; pictures used lately are not pushed out by new
  // ones (lists that come back in a cycle longer than the pictures kept
  // would each push out the next one needed).
  if (bytes > most_bytes_ / 4 || !make_room(bytes))
    return;
  if (!list_)
    list_ = std::make_shared<const List>(List{key_, *ops_});
  Kept kept;
  kept.list = list_;
  kept.area = area;
  kept.device = device;
  kept.picture = QImage(device.size(), format_);
  copy_pixels(image, device, kept.picture, QPoint(0, 0));
  kept.last_used = repaints_;
  kept_.push_back(std::move(kept));
  count_bytes();
}

} // namespace platform::qt
