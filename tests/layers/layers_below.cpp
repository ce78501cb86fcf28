// The control of the wrong includes beside it: with the same include roots, what each
// layer may include is found.
#include <tealwave/dsp/signal.h>

#include "metadata/stationxml.h"
#include "platform/platform.h"
#include "zephran/record.h"
