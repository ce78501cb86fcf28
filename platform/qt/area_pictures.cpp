#include "platform/qt/area_pictures.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/canvas/damage.h"

namespace platform::qt {

namespace {

/// Lists painted lately that are remembered (by key) for a second painting.
constexpr std::size_t seen_lists = 64;
/// A picture not used in this many repaints may make room for another.
constexpr std::uint64_t unused_repaints = 64;

bool same_list(const std::vector<canvas::Op>& a, const std::vector<canvas::Op>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), canvas::paints_same);
}

/// The top bit of a run's first word: the run is of one colour.
constexpr std::uint32_t one_colour = 0x80000000u;

/// Fills count pixels from to with colour: a long run through the C
/// library's fill of wide characters (of 32 bits here), a short one four
/// pixels at a time.
void fill_pixels(std::uint32_t* to, std::uint32_t colour, int count) {
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
  if (count >= 32) {
    std::wmemset(reinterpret_cast<wchar_t*>(to), static_cast<wchar_t>(colour),
                 static_cast<std::size_t>(count));
    return;
  }
  const std::uint32_t four[4] = {colour, colour, colour, colour};
  for (; count >= 4; count -= 4, to += 4)
    std::memcpy(to, four, sizeof four);
  for (; count > 0; --count)
    *to++ = colour;
}

/// Copies count pixels from from to to: a few one by one, more through the
/// C library's copy.
void copy_pixels(std::uint32_t* to, const std::uint32_t* from, int count) {
  if (count > 8) {
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof *to);
    return;
  }
  for (int i = 0; i < count; ++i)
    to[i] = from[i];
}

/// Appends the pixels of row from first to before last, as they are.
void keep_pixels(const std::uint32_t* row, int first, int last, std::vector<std::uint32_t>& codes) {
  if (last <= first)
    return;
  codes.push_back(static_cast<std::uint32_t>(last - first));
  codes.insert(codes.end(), row + first, row + last);
}

/// The first pixel from from on (before width) not of colour; width where
/// there is none. Four pixels are compared at a time where the processor
/// can.
int run_end(const std::uint32_t* row, int from, int width, std::uint32_t colour) {
  int end = from;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; end + 4 <= width; end += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + end));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(pixels, four));
    if (same != 0xFFFF)
      return end + __builtin_ctz(static_cast<unsigned>(~same)) / 4;
  }
#endif
  while (end < width && row[end] == colour)
    ++end;
  return end;
}

/// Appends the runs of a row of width pixels; returns the pixels of runs
/// of one colour.
std::size_t keep_row(const std::uint32_t* row, int width, std::vector<std::uint32_t>& codes) {
  std::size_t filled = 0;
  int kept_to = 0; // the pixels before it are in codes
  for (int x = 0; x < width;) {
    const std::uint32_t colour = row[x];
    const int end = run_end(row, x + 1, width, colour);
    if (end - x >= RunPicture::shortest_fill) {
      keep_pixels(row, kept_to, x, codes);
      codes.push_back(one_colour | static_cast<std::uint32_t>(end - x));
      codes.push_back(colour);
      filled += static_cast<std::size_t>(end - x);
      kept_to = end;
    }
    x = end;
  }
  keep_pixels(row, kept_to, width, codes);
  return filled;
}

bool of_32_bits(const QImage& image) { return image.depth() == 32; }

} // namespace

RunPicture RunPicture::of(const QImage& image, const QRect& rect, std::size_t most_bytes) {
  RunPicture picture;
  if (!of_32_bits(image) || rect.isEmpty() || !image.rect().contains(rect))
    return picture;
  picture.size_ = rect.size();
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)) + rect.left();
    picture.filled_ += keep_row(row, rect.width(), picture.codes_);
    if (picture.bytes() > most_bytes)
      return RunPicture();
  }
  picture.codes_.shrink_to_fit();
  return picture;
}

void RunPicture::paint_into(QImage& image, QPoint at) const {
  if (size_.isEmpty() || !of_32_bits(image) || !image.rect().contains(QRect(at, size_)))
    return;
  const std::uint32_t* code = codes_.data();
  uchar* const bits = image.bits();
  const auto stride = static_cast<std::size_t>(image.bytesPerLine());
  for (int y = 0; y < size_.height(); ++y) {
    auto* out =
        reinterpret_cast<std::uint32_t*>(bits + stride * static_cast<std::size_t>(at.y() + y)) +
        at.x();
    std::uint32_t* const end = out + size_.width();
    while (out < end) {
      const std::uint32_t word = *code++;
      const auto length = static_cast<int>(word & ~one_colour);
      if (word & one_colour) {
        fill_pixels(out, *code++, length);
      } else {
        copy_pixels(out, code, length);
        code += length;
      }
      out += length;
    }
  }
}

void AreaPictures::follow(double scale, QPoint origin, QImage::Format format) {
  if (scale == scale_ && origin == origin_ && format == format_)
    return;
  clear();
  scale_ = scale;
  origin_ = origin;
  format_ = format;
}

void AreaPictures::clear() {
  lists_.clear();
  kept_bytes_ = 0;
  kept_count_ = 0;
  seen_.clear();
  next_seen_ = 0;
  list_ = nullptr;
  list_seen_ = false;
  ops_ = nullptr;
}

void AreaPictures::begin(const std::vector<canvas::Op>& ops, std::uint64_t key) {
  ++repaints_;
  ops_ = &ops;
  key_ = key;
  list_ = nullptr;
  for (const std::unique_ptr<List>& list : lists_)
    if (list->key == key_ && same_list(list->ops, ops)) {
      list_ = list.get();
      break;
    }
  list_seen_ = list_ || seen_before(key_);
}

bool AreaPictures::copy_into(QImage& image, const QRect& area, const QRect& device) {
  if (!list_ || image.format() != format_ || !image.rect().contains(device))
    return false;
  for (Picture& kept : list_->pictures) {
    if (kept.area != area || kept.device != device)
      continue;
    kept.pixels.paint_into(image, device.topLeft());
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

bool AreaPictures::make_room(std::size_t bytes) {
  if (kept_bytes_ + bytes <= most_bytes_)
    return true;
  // The pictures that may go, least recently used first; a list goes with
  // its last picture.
  struct Candidate {
    std::uint64_t last_used;
    List* list;
    Picture* picture;
  };
  std::vector<Candidate> candidates;
  for (const std::unique_ptr<List>& list : lists_)
    for (Picture& picture : list->pictures)
      if (list.get() != list_ && picture.last_used + unused_repaints <= repaints_)
        candidates.push_back({picture.last_used, list.get(), &picture});
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.last_used < b.last_used; });
  std::vector<std::pair<const List*, std::size_t>> left; // pictures left of a list
  std::size_t freed = 0;
  std::size_t chosen = 0;
  while (kept_bytes_ - freed + bytes > most_bytes_) {
    if (chosen == candidates.size())
      return false;
    const Candidate& c = candidates[chosen++];
    freed += c.picture->pixels.bytes();
    auto found =
        std::find_if(left.begin(), left.end(), [&c](const auto& l) { return l.first == c.list; });
    if (found == left.end())
      found = left.insert(left.end(), {c.list, c.list->pictures.size()});
    if (--found->second == 0)
      freed += c.list->bytes();
  }
  for (std::size_t i = 0; i < chosen; ++i)
    candidates[i].picture->dropped = true;
  drop_chosen();
  return true;
}

void AreaPictures::drop_chosen() {
  for (const std::unique_ptr<List>& list : lists_)
    kept_count_ -= static_cast<std::size_t>(std::erase_if(list->pictures, [this](const Picture& p) {
      if (p.dropped)
        kept_bytes_ -= p.pixels.bytes();
      return p.dropped;
    }));
  std::erase_if(lists_, [this](const std::unique_ptr<List>& list) {
    if (!list->pictures.empty())
      return false;
    kept_bytes_ -= list->bytes();
    return true;
  });
}

void AreaPictures::painted(const QImage& image, const QRect& area, const QRect& device) {
  if (!list_seen_ || !ops_ || image.format() != format_ || device.isEmpty() ||
      !image.rect().contains(device))
    return;
  // A picture of most of the bound would push out the many small ones that
  // come back more often: one is kept only within a quarter of the bound,
  // its list included, and is given up as soon as it grows beyond that.
  const std::size_t list_bytes = list_ ? 0 : ops_->size() * sizeof(canvas::Op);
  const std::size_t most = most_bytes_ / 4;
  if (list_bytes >= most)
    return;
  RunPicture pixels = RunPicture::of(image, device, most - list_bytes);
  if (pixels.size() != device.size())
    return;
  const std::size_t bytes = pixels.bytes() + list_bytes;
  // Pictures used lately are not pushed out by new ones (lists that come
  // back in a cycle longer than the pictures kept would each push out the
  // next one needed).
  if (!make_room(bytes))
    return;
  if (!list_) {
    lists_.push_back(std::make_unique<List>(List{key_, *ops_, {}}));
    list_ = lists_.back().get();
  }
  list_->pictures.push_back(Picture{area, device, std::move(pixels), repaints_, false});
  kept_bytes_ += bytes;
  ++kept_count_;
}

} // namespace platform::qt
