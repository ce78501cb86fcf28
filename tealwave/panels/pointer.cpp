/*
 * Turns mouse readings into whole pixels and blocking waits; each wait polls events before it
 * looks at the buttons.
 */
#include "tealwave/panels/pointer.h"

#include <cmath>

namespace tealwave {

// Floor, not a plain cast, keeps rounding right below zero: -1.7 gives -2, a cast -1.
int nearest_pixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

Pointer read_pointer(platform::Platform& p) {
  const platform::MouseReading m = p.read_mouse();
  return {nearest_pixel(m.x), nearest_pixel(m.y), m.buttons};
}

int wait_for_press(platform::Platform& p) {
  for (;;) {
    p.poll_events();
    const int buttons = p.mouse_buttons();
    if (buttons > 0)
      return buttons;
  }
}

void wait_for_release(platform::Platform& p) {
  do {
    p.poll_events();
  } while (p.mouse_buttons() != 0);
}

void wait_click(platform::Platform& p) {
  wait_for_press(p);
  wait_for_release(p);
}

} // namespace tealwave
