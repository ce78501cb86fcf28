/*
 * Carries one record through selection, reading, interpretation, normalization and graph for each
 * file in turn; since it is created once, before the loop, what a file omits keeps its earlier
 * value.
 */
#include "zephran/program.h"

#include "zephran/graph.h"
#include "zephran/normalization.h"
#include "zephran/pole_zero.h"
#include "zephran/record.h"
#include "zephran/resp_reader.h"
#include "zephran/response_list.h"
#include "zephran/startup.h"

namespace zephran {

void run(platform::Platform& platform) {
  Record r;
  start_up(platform, r);
  bool next_file = true;
  while (next_file) {
    select_resp_file(platform, r);
    read_resp_file(platform, r);
    interpret_poles_and_zeros(platform, r);
    normalize_and_ask(platform, r);
    next_file = draw_response_graph(platform, r);
  }
  write_response_list(platform, r);
  platform.end_program();
}

} // namespace zephran
