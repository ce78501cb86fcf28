/*
 * Gathers changed rectangles in two lists side by side: a merged one held to a few entries, and
 * the changes as they came while there is room. An add goes to the second list before the first
 * may swallow it. Taking from either clears both, so a change is handed out once.
 */
#include "platform/qt/changed_areas.h"

#include <limits>

namespace platform::qt {

namespace {

long long area(const QRect& r) {
  return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

/// Pixels a rectangle covering a and b adds to what a and b cover.
long long waste(const QRect& a, const QRect& b) {
  // The overlap is added back because both areas counted it. Two 10x10 boxes with a gap 10 wide
  // between them give 300 - 100 - 100 + 0 = 100.
  return area(a | b) - area(a) - area(b) + area(a & b);
}

/// The parts of rects within bounds, the empty ones left out.
std::vector<QRect> within(const std::vector<QRect>& rects, const QRect& bounds) {
  std::vector<QRect> kept;
  kept.reserve(rects.size());
  for (const QRect& r : rects)
    if (const QRect part = r & bounds; !part.isEmpty())
      kept.push_back(part);
  return kept;
}

} // namespace

void ChangedAreas::add(const QRect& r) {
  if (r.isEmpty())
    return;
  if (exact_.size() < most_exact)
    exact_.push_back(r);
  else
    too_many_ = true;
  std::size_t best = rects_.size();
  long long least = std::numeric_limits<long long>::max();
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    if (rects_[i].contains(r))
      return;
    const long long w = waste(rects_[i], r);
    if (w < least) {
      least = w;
      best = i;
    }
  }
  // With no rectangles yet, best equals the size and r starts a new one.
  if (best < rects_.size() && (least <= join_slack || rects_.size() >= most_rects)) {
    rects_[best] |= r;
    absorb_overlaps(best);
    return;
  }
  rects_.push_back(r);
}

void ChangedAreas::absorb_overlaps(std::size_t i) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t j = 0; j < rects_.size(); ++j) {
      if (j == i || !rects_[j].intersects(rects_[i]))
        continue;
      rects_[i] |= rects_[j];
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
      // The erase moved the grown rectangle down one place.
      if (j < i)
        --i;
      joined = true;
      // Start over, as the grown rectangle may now reach ones already passed.
      break;
    }
  }
}

void ChangedAreas::set_all(const QRect& r) {
  rects_.clear();
  exact_.clear();
  too_many_ = false;
  if (!r.isEmpty()) {
    rects_.push_back(r);
    exact_.push_back(r);
  }
}

std::vector<QRect> ChangedAreas::take(const QRect& bounds) {
  std::vector<QRect> taken = within(rects_, bounds);
  rects_.clear();
  exact_.clear();
  too_many_ = false;
  return taken;
}

std::vector<QRect> ChangedAreas::take_exact(const QRect& bounds) {
  // exact_ lacks the changes past most_exact; the merged rectangles still cover them.
  if (too_many_)
    return take(bounds);
  std::vector<QRect> taken = within(exact_, bounds);
  rects_.clear();
  exact_.clear();
  return taken;
}

} // namespace platform::qt
