// Temporary until this unit lands.
#include "tealwave/spectral/spectrum_entry.h"
namespace tealwave {
void enter_spectrum_filter(State&) {}
} // namespace tealwave
