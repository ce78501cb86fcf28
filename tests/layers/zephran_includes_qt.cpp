// Compiled with the include roots of zephran/: only the Qt backend sees Qt, so this
// include must not be found.
#include <qstring.h>
