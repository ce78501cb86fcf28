// Fuzzes the StationXML reader (and the RESP channel reader on text that
// looks like RESP): every fault is named, every number delivered is finite
// unless its stage (or the sensitivity) is marked unreadable,
// every checkable channel epoch goes through the check, and its sensor stage
// written as RESP lines reads back through Zephran's parser as the same
// values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "metadata/resp_channels.h"
#include "metadata/resp_writer.h"
#include "metadata/stationxml.h"
#include "tools/zephran_check/check.h"
#include "zephran/resp_parser.h"

namespace {

void require(bool condition) {
  if (!condition)
    __builtin_trap();
}

void finite_stage(const metadata::Stage& s) {
  if (s.unreadable)
    return; // NaN stands for what could not be read; nothing is computed from it
  require(std::isfinite(s.normalization_factor) && std::isfinite(s.normalization_frequency));
  require(std::isfinite(s.gain) && std::isfinite(s.gain_frequency));
  for (const auto* roots : {&s.zeros, &s.poles}) {
    for (const metadata::Root& r : *roots)
      require(std::isfinite(r.re) && std::isfinite(r.im));
  }
}

void same_after_writing(const metadata::ChannelEpoch& c) {
  const metadata::Stage* s = c.sensor_stage();
  if (s == nullptr || s->unreadable || s->zeros.size() > 99 || s->poles.size() > 99)
    return;
  const auto lines = metadata::sensor_stage_resp_lines(c);
  if (lines.empty())
    return;
  for (const std::string& l : lines) {
    // Codes and units with control characters cannot be RESP text; the
    // numbers must still read back.
    if (!zephran::check_resp_line(l))
      return;
  }
  const auto parse = zephran::parse_resp(lines);
  require(parse.ok());
  const zephran::ParsedResp& p = parse->resp;
  require(p.stage_ended());
  require(p.a0.value == s->normalization_factor && p.fnorm.value == s->normalization_frequency);
  require(p.nz.value == static_cast<int>(s->zeros.size()));
  require(p.np.value == static_cast<int>(s->poles.size()));
  for (std::size_t k = 0; k < s->poles.size(); ++k) {
    require(p.poles[k].re == s->poles[k].re && p.poles[k].im == s->poles[k].im);
  }
  for (std::size_t k = 0; k < s->zeros.size(); ++k) {
    require(p.zeros[k].re == s->zeros[k].re && p.zeros[k].im == s->zeros[k].im);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t delivered = 0;
  auto sink = [&](metadata::ChannelEpoch& c) {
    ++delivered;
    for (const metadata::Stage& s : c.stages)
      finite_stage(s);
    require(c.sensitivity.unreadable ||
            (std::isfinite(c.sensitivity.value) && std::isfinite(c.sensitivity.frequency)));
    for (const std::string& f : c.faults)
      require(f.rfind("line ", 0) == 0);
    const zephran_check::ChannelReport r = zephran_check::check_channel(c, "input", 1e-3);
    require(r.checkable || !r.findings.empty());
    same_after_writing(c);
  };
  const metadata::ReadResult result =
      metadata::looks_like_resp(text) && text.find('<') == std::string_view::npos
          ? metadata::read_resp_buffer(text, "input", sink)
          : metadata::read_stationxml_buffer(text, "input", sink);
  require((result ? result->channels : result.error().channels) == delivered);
  require(result || result.error().message.rfind("input", 0) == 0);
  return 0;
}
