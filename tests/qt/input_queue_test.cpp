// The mouse queue after a dialogue: what the dialogue's own click leaves
// behind (its release, a button still held) is no click of the program.
#include <gtest/gtest.h>
#include <vector>

#include "platform/qt/input_queue.h"

using platform::MouseReading;
using platform::qt::MouseQueue;

namespace {

struct Arrival {
  MouseReading state;
  bool is_move;
};

/// The buttons of every state the program sees after the arrivals.
std::vector<int> buttons_seen(MouseQueue& queue, const std::vector<Arrival>& arrivals) {
  for (const Arrival& a : arrivals)
    queue.push(a.state, a.is_move);
  std::vector<int> seen;
  while (queue.advance())
    seen.push_back(queue.current().buttons);
  return seen;
}

TEST(MouseAfterDialog, StartsWithTheButtonUpAndAnEmptyQueue) {
  MouseQueue queue;
  // Queued while the dialogue was being closed: a press and moves with it held.
  queue.push({10, 10, 1}, false);
  queue.push({12, 11, 1}, true);
  queue.start_released(1);
  EXPECT_EQ(queue.waiting(), 0u);
  EXPECT_EQ(queue.current().buttons, 0);
  EXPECT_EQ(queue.current().x, 12); // the last position is kept
}

TEST(MouseAfterDialog, TheReleaseOfTheDialoguesClickIsNoClick) {
  const struct {
    const char* what;
    int held_at_end; ///< buttons held when the dialogue returned
    std::vector<Arrival> arrivals;
    std::vector<int> expected;
  } cases[] = {
      {"the second press of a double-click still held, then released",
       1,
       {{{50, 60, 1}, true}, {{50, 60, 0}, false}},
       {0}}, // both are pointer positions only, merged
      {"released, then a click of the user's own",
       1,
       {{{50, 60, 0}, false}, {{70, 80, 1}, false}, {{70, 80, 0}, false}},
       {0, 1, 0}},
      {"the right button pressed while the dialogue's left is still held",
       1,
       {{{50, 60, 3}, false}, {{50, 60, 2}, false}, {{50, 60, 0}, false}},
       {2, 2, 0}},
      {"nothing held: every press counts", 0, {{{50, 60, 1}, false}, {{50, 60, 0}, false}}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MouseQueue queue;
    queue.push({5, 5, c.held_at_end}, false);
    queue.start_released(c.held_at_end);
    EXPECT_EQ(buttons_seen(queue, c.arrivals), c.expected);
  }
}

TEST(MouseAfterDialog, OnceReleasedTheButtonCountsAgain) {
  MouseQueue queue;
  queue.start_released(1);
  EXPECT_EQ(buttons_seen(queue, {{{1, 1, 0}, false}}), std::vector<int>({0}));
  EXPECT_EQ(buttons_seen(queue, {{{2, 2, 1}, false}, {{3, 3, 1}, true}, {{3, 3, 0}, false}}),
            std::vector<int>({1, 1, 0}));
}

} // namespace
