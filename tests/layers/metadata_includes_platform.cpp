// Compiled with the include roots of metadata/: the metadata readers know nothing of the
// platform, so this include must not be found.
#include "platform/platform.h"
