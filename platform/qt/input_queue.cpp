/*
 * Hands input over in arrival order, folding hover moves together and hiding buttons still held
 * from a dialogue.
 */
#include "platform/qt/input_queue.h"

namespace platform::qt {

void MouseQueue::push(MouseReading state, bool is_move) {
  if (ignored_buttons_ != 0) {
    const int held = state.buttons;
    state.buttons = held & ~ignored_buttons_;
    // A button leaves the mask once reported up: with 1 ignored, held 3 passes as 2, and held 0
    // clears the mask.
    ignored_buttons_ &= held;
    // What is left of a press or release of an ignored button moves the
    // pointer only.
    is_move = is_move || state.buttons == 0;
  }
  // Both entries must be hover moves, so a waiting release is never overwritten.
  if (is_move && state.buttons == 0 && !queue_.empty() && queue_.back().is_move &&
      queue_.back().state.buttons == 0) {
    queue_.back().state = state;
    return;
  }
  queue_.push_back({state, is_move});
}

bool MouseQueue::advance() {
  if (queue_.empty())
    return false;
  current_ = queue_.front().state;
  queue_.pop_front();
  return true;
}

void MouseQueue::skip_to_latest() {
  if (queue_.empty())
    return;
  current_ = queue_.back().state;
  queue_.clear();
}

void MouseQueue::start_released(int held) {
  // Comes first, so that the newest position survives.
  skip_to_latest();
  current_.buttons = 0;
  ignored_buttons_ = held;
}

std::optional<KeyStroke> KeyQueue::take() {
  if (queue_.empty())
    return std::nullopt;
  KeyStroke key = queue_.front();
  queue_.pop_front();
  return key;
}

} // namespace platform::qt
