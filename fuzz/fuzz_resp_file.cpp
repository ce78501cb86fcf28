// Fuzzes Zephran on a RESP file: reading, checks, classification,
// normalization, the graph and the list file, all answers given; and the
// parser alone, reading every response of the text one after another.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "metadata/resp_fields.h"
#include "zephran/program.h"
#include "zephran/resp_parser.h"

namespace {

bool roots_in_table(const std::vector<zephran::RespRoot>& roots) {
  for (const zephran::RespRoot& root : roots)
    if (root.index < 0 || root.index > metadata::max_resp_root_index || root.line <= 0)
      return false;
  return true;
}

/// parse_resp from each end to the next: it must make progress, stay within
/// the lines, and give every error a reason and a line inside what it read.
void parse_every_response(std::string_view text) {
  const std::vector<std::string> lines = zephran::resp_lines(text);
  std::size_t first = 0;
  while (first < lines.size()) {
    const auto parse = zephran::parse_resp(lines, first);
    const std::size_t end = parse ? parse->end : parse.error().end;
    if (end > lines.size() || end < first)
      __builtin_trap();
    if (!parse) {
      const auto line = static_cast<std::size_t>(parse.error().line);
      if (parse.error().what.empty() || (line != 0 && (line <= first || line > lines.size())))
        __builtin_trap();
      return;
    }
    if (!roots_in_table(parse->resp.zeros) || !roots_in_table(parse->resp.poles))
      __builtin_trap();
    if (end == first)
      __builtin_trap(); // no error, so at least one line was read
    first = end;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parse_every_response(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& dir = fuzz_support::work_dir();
  std::filesystem::create_directories(dir + "/RESPfiles");
  fuzz_support::write_file(dir + "/RESPfiles/input", reinterpret_cast<const char*>(data), size);
  fuzz_support::write_file(dir + "/frequencies.lst", "0.01\n1\n100\n", 12);
  std::string script = "file RESPfiles/input\n";
  for (int i = 0; i < 12; ++i)
    script += "type\n";
  script += "key\n";
  fuzz_support::run(script, &zephran::run);
  return 0;
}
