// Compiled with the include roots of tealwave/dsp: State is above the kernels, so this
// include must not be found (tests/layers/CMakeLists.txt expects the build to fail).
#include <tealwave/state.h>
