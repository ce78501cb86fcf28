#include "platform/qt/area_pictures.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/canvas/damage.h"

namespace platform::qt {

namespace {

/// Lists painted lately that are remembered (by key) for a second painting.
constexpr std::size_t seen_lists = 64;
/// A picture not used in this many repaints may make room for another.
constexpr std::uint64_t unused_repaints = 64;

class Hash {
public:
  void add(std::uint64_t v) {
    h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xFF51AFD7ED558CCDull;
  }
  void add(int v) { add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  void add(canvas::Point p) {
    add(p.x);
    add(p.y);
  }
  void add(const canvas::Rect& r) {
    add(r.left);
    add(r.top);
    add(r.right);
    add(r.bottom);
  }
  std::uint64_t value() const { return h_; }

private:
  std::uint64_t h_ = 0x84222325CBF29CE4ull;
};

/// A key of everything paints_same compares, for every operation.
std::uint64_t list_key(const std::vector<canvas::Op>& ops) {
  Hash h;
  for (const canvas::Op& op : ops) {
    h.add(static_cast<int>(op.kind));
    h.add(static_cast<int>(op.colour));
    h.add(op.width);
    h.add(op.bounds);
    h.add(op.clip);
    h.add(op.box);
    h.add(op.a);
    h.add(op.b);
    h.add(op.baseline);
    if (op.text) {
      h.add(static_cast<int>(op.text->face));
      h.add(op.text->pixel_size);
      h.add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(op.text->text)));
    }
    h.add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(op.picture.get())));
  }
  h.add(static_cast<std::uint64_t>(ops.size()));
  return h.value();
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
