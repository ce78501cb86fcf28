// Fuzzes the reading of frequencies.lst and the text of response.lst for a
// fixed response (two zeros at 0 and a pole pair near 1 Hz, in Hz): a list
// without a frequency beyond the range of numbers holds no "nan" or "inf".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zephran/pole_zero.h"
#include "zephran/response_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto list = zephran::parse_frequencies(text);
  if (!list && list.error().empty())
    __builtin_trap(); // a refusal must say why
  if (!list)
    return 0;
  zephran::Record r;
  r.nz = 2;
  r.np = 2;
  r.pole_re[1] = r.pole_re[2] = -0.7;
  r.pole_im[1] = 0.7;
  r.pole_im[2] = -0.7;
  r.freq_factor = 1;
  r.a0 = 1;
  r.sens_norm = 1;
  (void)zephran::classify_roots(r);
  const std::vector<zephran::ResponseLine> lines = zephran::response_lines(r, *list);
  const std::string out = zephran::format_response_list(lines);
  if (out.empty())
    __builtin_trap();
  if (!zephran::first_unrepresentable(lines) &&
      (out.find("nan") != std::string::npos || out.find("inf") != std::string::npos))
    __builtin_trap(); // a figure that is no number went into the list
  return 0;
}
