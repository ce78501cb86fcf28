#pragma once
/// \file
/// The mouse as the panels read it: whole pixels, presses and releases.

#include "platform/platform.h"

namespace tealwave {

/// What the status line asks for while a filter is drawn with the mouse.
inline constexpr const char* draw_hint = "Press and draw from left to right; release to finish";

/// The whole pixel nearest to a mouse coordinate, halves up.
int nearest_pixel(double v);

/// The mouse in whole pixels and its buttons (1 left, 2 right).
struct Pointer {
  int x = 0;
  int y = 0;
  int buttons = 0;
};

/// Reads the mouse as a Pointer.
Pointer read_pointer(platform::Platform& p);

/// Polls until a button is down; returns the buttons then (1 left, 2 right).
int wait_for_press(platform::Platform& p);

/// Polls until no button is down.
void wait_for_release(platform::Platform& p);

/// A press, then its release.
void wait_click(platform::Platform& p);

} // namespace tealwave
