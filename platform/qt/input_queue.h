#pragma once
/// \file
/// Mouse and key input as it arrives from the window, kept in order until the
/// program takes it: each poll makes the next mouse state current, so a drag
/// is seen point by point even when the events arrive in one batch.

#include <QString>
#include <Qt>
#include <cstddef>
#include <deque>
#include <optional>

#include "platform/platform.h"

namespace platform::qt {

/// Mouse states in arrival order. Moves with no button held replace a move
/// that is still waiting, so hovering never builds up a backlog; presses,
/// releases and moves during a drag are all kept.
class MouseQueue {
public:
  /// A press, move or release: the position (canvas pixels) and the buttons
  /// held after it.
  void push(MouseReading state, bool is_move);
  /// Makes the next queued state current; false when none is waiting.
  bool advance();
  /// Drops every waiting state; the last one becomes current.
  void skip_to_latest();
  /// Starts afresh after a dialogue: every waiting state is dropped, the
  /// current one is the last position with no button held, and the buttons
  /// still held from the dialogue (held, as for MouseReading) count as up
  /// until they are released, so their release is no click.
  void start_released(int held);
  const MouseReading& current() const { return current_; }
  /// The last state that arrived (the current one when none is waiting).
  const MouseReading& latest() const { return queue_.empty() ? current_ : queue_.back().state; }
  std::size_t waiting() const { return queue_.size(); }

private:
  struct Entry {
    MouseReading state;
    bool is_move = false;
  };
  std::deque<Entry> queue_;
  MouseReading current_;
  int ignored_buttons_ = 0; ///< held since a dialogue, not yet released
};

/// A key press meant for the program: the Qt key code, the text it types,
/// the modifiers held, and whether it repeats a key held down.
struct KeyStroke {
  int key = 0;
  QString text;
  Qt::KeyboardModifiers modifiers;
  bool repeated = false;
};

/// Key presses in arrival order.
class KeyQueue {
public:
  void push(const KeyStroke& key) { queue_.push_back(key); }
  std::optional<KeyStroke> take();
  void clear() { queue_.clear(); }
  bool empty() const { return queue_.empty(); }

private:
  std::deque<KeyStroke> queue_;
};

} // namespace platform::qt
