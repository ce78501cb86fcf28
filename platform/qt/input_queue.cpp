#include "platform/qt/input_queue.h"

namespace platform::qt {

void MouseQueue::push(const MouseReading& state, bool is_move) {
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

std::optional<KeyStroke> KeyQueue::take() {
  if (queue_.empty())
    return std::nullopt;
  KeyStroke key = queue_.front();
  queue_.pop_front();
  return key;
}

} // namespace platform::qt
