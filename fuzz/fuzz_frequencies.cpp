// Fuzzes the reading of frequencies.lst and the text of response.lst for a
// fixed response (two zeros at 0 and a pole pair near 1 Hz, in Hz).
#include <cstddef>
#include <cstdint>
#include <string>

#include "zephran/pole_zero.h"
#include "zephran/response_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const zephran::FrequencyList list = zephran::parse_frequencies(text);
  if (!list.ok && list.error.empty())
    __builtin_trap(); // a refusal must say why
  if (!list.ok)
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
  const std::string out = zephran::response_list_text(r, list.frequencies);
  if (out.empty())
    __builtin_trap();
  return 0;
}
