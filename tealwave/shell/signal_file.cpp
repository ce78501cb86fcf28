// Temporary until this unit lands.
#include "tealwave/shell/signal_file.h"
namespace tealwave {
void read_input_file(State&) {}
void show_reference(State&) {}
void write_output_file(State&) {}
} // namespace tealwave
