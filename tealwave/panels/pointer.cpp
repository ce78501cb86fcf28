#include "tealwave/panels/pointer.h"

#include <cmath>

namespace tealwave {

int nearest_pixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

int read_pointer(State& s) {
  const platform::MouseReading m = s.platform.read_mouse();
  s.mouse_x = nearest_pixel(m.x);
  s.mouse_y = nearest_pixel(m.y);
  return m.buttons;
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
