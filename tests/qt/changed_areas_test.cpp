// What changed on the canvas between two repaints of the window: a few
// rectangles that cover every changed pixel, changes far apart kept apart.
#include <QRect>
#include <QRegion>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "platform/qt/changed_areas.h"

using platform::qt::ChangedAreas;

namespace {

const QRect canvas(0, 0, 1480, 1160);

// Pixels where rectangles overlap are counted once for each rectangle, so the sum is an upper
// bound on the pixels covered.
long long area_of(const std::vector<QRect>& rects) {
  long long sum = 0;
  for (const QRect& r : rects)
    sum += static_cast<long long>(r.width()) * r.height();
  return sum;
}

// The comparison is exact, so the order of the rectangles counts as well as their extent. For the
// overlapping boxes, 10..109 and 50..149 on both axes give one box 10..149, which is 140 wide and
// high. In the case of a third, the last rectangle spans both earlier ones, so a single rectangle
// must remain. A null rectangle adds nothing.
TEST(ChangedAreas, KeepsChangesFarApartApartAndJoinsNearOnes) {
  const struct {
    const char* what;
    std::vector<QRect> added;
    std::vector<QRect> expected;
  } cases[] = {
      {"a line at each edge",
       {QRect(0, 0, 1480, 2), QRect(0, 1150, 1480, 2)},
       {QRect(0, 0, 1480, 2), QRect(0, 1150, 1480, 2)}},
      {"overlapping boxes",
       {QRect(10, 10, 100, 100), QRect(50, 50, 100, 100)},
       {QRect(10, 10, 140, 140)}},
      {"one inside another",
       {QRect(10, 10, 100, 100), QRect(20, 20, 5, 5)},
       {QRect(10, 10, 100, 100)}},
      {"the segments of a curve",
       {QRect(100, 100, 4, 9), QRect(103, 104, 4, 9), QRect(106, 98, 4, 12)},
       {QRect(100, 98, 10, 15)}},
      {"a join that meets a third",
       {QRect(0, 0, 10, 10), QRect(40, 0, 10, 10), QRect(0, 0, 50, 10)},
       {QRect(0, 0, 50, 10)}},
      {"nothing", {QRect()}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChangedAreas changed;
    for (const QRect& r : c.added)
      changed.add(r);
    EXPECT_EQ(changed.take(canvas), c.expected);
    EXPECT_TRUE(changed.empty());
  }
}

TEST(ChangedAreas, CoverEveryChangeWithFewRectanglesWithinTheCanvas) {
  // The fixed seed repeats the same rectangles on each run, so a failing round can be reproduced.
  std::mt19937 random(7);
  // The range runs past the canvas on all sides, so some rectangles are cut by its edge or lie
  // wholly outside.
  std::uniform_int_distribution<int> at(-50, 1500);
  std::uniform_int_distribution<int> size(1, 120);
  for (int round = 0; round < 50; ++round) {
    ChangedAreas changed;
    QRegion added;
    for (int i = 0; i < 40; ++i) {
      const QRect r(at(random), at(random), size(random), size(random));
      changed.add(r);
      added += r;
    }
    const std::vector<QRect> rects = changed.take(canvas);
    EXPECT_LE(rects.size(), ChangedAreas::most_rects);
    QRegion covered;
    for (const QRect& r : rects) {
      EXPECT_TRUE(canvas.contains(r));
      covered += r;
    }
    // Only the part within the canvas must be covered, since take() clips to it.
    EXPECT_TRUE((added.intersected(canvas) - covered).isEmpty());
    // Rules out repainting everything as an answer: 40 changes of at most 120 x 120 come to
    // 576,000 pixels, against 1,716,800 for the canvas.
    EXPECT_LT(area_of(rects), static_cast<long long>(canvas.width()) * canvas.height());
  }
}

// Changes added before or after set_all() leave no rectangle of their own, and the result is
// clipped to the bounds given to take(), here smaller than the canvas.
TEST(ChangedAreas, EverythingReplacesWhatWasKept) {
  ChangedAreas changed;
  changed.add(QRect(5, 5, 10, 10));
  changed.set_all(canvas);
  changed.add(QRect(5, 5, 10, 10));
  EXPECT_EQ(changed.take(QRect(0, 0, 100, 50)), std::vector<QRect>{QRect(0, 0, 100, 50)});
}

TEST(ChangedAreas, GiveTheChangesAsAddedWhileTheyAreFewAndTheirRectanglesBeyond) {
  // The window repaints the changes themselves while there are few: the
  // cells of a view change, which joined would cover twice their pixels.
  for (const std::size_t count :
       {std::size_t{3}, ChangedAreas::most_exact, ChangedAreas::most_exact + 1, std::size_t{200}}) {
    SCOPED_TRACE(testing::Message() << count << " changes");
    ChangedAreas changed;
    std::vector<QRect> added;
    QRegion region;
    for (std::size_t i = 0; i < count; ++i) {
      const int k = static_cast<int>(i);
      // The largest right and bottom edges stay below 1480 and 1160, so none of these is clipped
      // and each can be expected back unchanged.
      added.push_back(QRect(k * 37 % 1400, k * 53 % 1100, 32, 32 + k % 3));
      region += added.back();
      changed.add(added.back());
    }
    changed.add(QRect(1470, 1150, 40, 40)); // reaches beyond the canvas
    added.push_back(QRect(1470, 1150, 10, 10));
    region += added.back();
    const std::vector<QRect> taken = changed.take_exact(canvas);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(changed.take_exact(canvas).empty()); // forgotten
    // The rectangle at the edge makes count + 1 changes, so a count equal to most_exact is already
    // one too many for the exact list.
    if (count < ChangedAreas::most_exact) {
      EXPECT_EQ(taken, added);
      continue;
    }
    EXPECT_LE(taken.size(), ChangedAreas::most_rects);
    QRegion covered;
    for (const QRect& r : taken)
      covered += r;
    EXPECT_TRUE((region - covered).isEmpty());
  }
}

} // namespace
