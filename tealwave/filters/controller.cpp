// Temporary until this unit lands.
#include "tealwave/filters/controller.h"
namespace tealwave {
void filter_action(State&) {}
} // namespace tealwave
