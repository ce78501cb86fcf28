// Temporary until the response evaluator lands.
#include "zephran/program.h"
namespace zephran {
void run(platform::Platform& platform) { platform.end_program(); }
} // namespace zephran
