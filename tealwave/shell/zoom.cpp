// Temporary until this unit lands.
#include "tealwave/shell/zoom.h"
namespace tealwave {
void show_zoom(State&) {}
} // namespace tealwave
