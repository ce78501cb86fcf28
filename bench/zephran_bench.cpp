// Zephran's numerical work without a window: the response over the two
// frequency sweeps of the graph, and the RESP reader on the largest file of
// the real RESP files of tests/data/real/resp.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"
#include "platform/scripted/scripted_platform.h"
#include "zephran/graph.h"
#include "zephran/normalization.h"
#include "zephran/pole_zero.h"
#include "zephran/record.h"
#include "zephran/resp_reader.h"
#include "zephran/response.h"

namespace {

namespace fs = std::filesystem;

const fs::path resp_dir = fs::path(TZ_REAL_DATA) / "resp";
const char* const sts2_file = "RESP.XX.NS085..BHZ.STS2_gen3.120.1500";

/// Reads a RESP file on a scripted platform (the echo goes to its
/// transcript); false when the program stopped on the file.
bool read_on_scripted(const std::string& path, zephran::Record& r) {
  platform::scripted::ScriptedPlatform p(platform::scripted::Script{}, {});
  r.resp_path = path;
  try {
    zephran::read_resp_file(p, r);
  } catch (const platform::ProgramEnd&) {
    return false;
  }
  return true;
}

/// The record as the graph sees it: read, classified, normalized, the
/// sensitivity taken as given at its own frequency.
base::Result<zephran::Record, std::string> sts2_record() {
  const fs::path path = resp_dir / sts2_file;
  if (!fs::exists(path))
    return base::fail("missing " + path.string());
  zephran::Record r;
  if (!read_on_scripted(path.string(), r))
    return base::fail("the reader stopped on " + path.string());
  if (!zephran::classify_roots(r).ok)
    return base::fail("unpaired root in " + path.string());
  zephran::compute_normalization(r);
  r.sens_norm = zephran::sensitivity_at_fnorm(r, zephran::SensitivityKind::at_fsens);
  r.a0 = r.a0_exact;
  return r;
}

/// The graph's arithmetic without its drawing: the coarse sweep (401
/// frequencies, the largest log gain) and the fine sweep (801 frequencies,
/// log gain and phase), frequencies computed as the graph computes them.
void BM_response_sweeps_401_801(benchmark::State& bs) {
  const auto record = sts2_record();
  if (!record) {
    bs.SkipWithError(record.error().c_str());
    return;
  }
  const zephran::Record& r = *record;
  for (auto _ : bs) {
    const double max_log = zephran::max_log_gain(r);
    double sum = max_log;
    for (int i = 0; i <= 800; ++i) {
      const double f = std::pow(10.0, i / 100.0 - 4);
      const zephran::ResponseValue v = zephran::evaluate_response(r, r.freq_factor * f);
      sum += std::log10(r.a0 * r.sens_norm * v.ratio) + v.phase;
    }
    benchmark::DoNotOptimize(sum);
  }
  bs.SetItemsProcessed(bs.iterations() * (401 + 801));
  bs.counters["zeros"] = r.nz;
  bs.counters["poles"] = r.np;
}

/// evaluate_response alone at the same 1202 s-plane values, computed once.
void BM_evaluate_response_1202(benchmark::State& bs) {
  const auto record = sts2_record();
  if (!record) {
    bs.SkipWithError(record.error().c_str());
    return;
  }
  const zephran::Record& r = *record;
  std::array<double, 401 + 801> w{};
  for (int i = 0; i <= 400; ++i)
    w[static_cast<std::size_t>(i)] = r.freq_factor * std::pow(10.0, i / 50.0 - 4);
  for (int i = 0; i <= 800; ++i)
    w[static_cast<std::size_t>(401 + i)] = r.freq_factor * std::pow(10.0, i / 100.0 - 4);
  for (auto _ : bs) {
    double sum = 0;
    for (const double wi : w) {
      const zephran::ResponseValue v = zephran::evaluate_response(r, wi);
      sum += v.ratio + v.phase;
    }
    benchmark::DoNotOptimize(sum);
  }
  bs.SetItemsProcessed(bs.iterations() * static_cast<std::int64_t>(w.size()));
}

/// The largest regular file of the RESP collection, or "" when there is none.
std::string largest_resp_file() {
  std::error_code ec;
  if (!fs::is_directory(resp_dir, ec))
    return "";
  std::string best;
  std::uintmax_t best_size = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(resp_dir, ec)) {
    if (!e.is_regular_file(ec))
      continue;
    const std::uintmax_t size = e.file_size(ec);
    if (!ec && size > best_size) {
      best_size = size;
      best = e.path().string();
    }
  }
  return best;
}

/// read_resp_file as Zephran runs it: the whole file read and split into
/// lines, the first stage parsed and echoed, the listing printed. Each
/// iteration gets a fresh scripted platform, whose transcript takes the echo.
void BM_resp_reader_largest_file(benchmark::State& bs) {
  const std::string path = largest_resp_file();
  if (path.empty()) {
    bs.SkipWithError(("no RESP files in " + resp_dir.string()).c_str());
    return;
  }
  bs.SetLabel(fs::path(path).filename().string());
  const auto bytes = static_cast<std::int64_t>(fs::file_size(path));
  for (auto _ : bs) {
    zephran::Record r;
    if (!read_on_scripted(path, r)) {
      bs.SkipWithError(("the reader stopped on " + path).c_str());
      return;
    }
    benchmark::DoNotOptimize(r.a0);
  }
  bs.SetBytesProcessed(bs.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_response_sweeps_401_801);
BENCHMARK(BM_evaluate_response_1202);
BENCHMARK(BM_resp_reader_largest_file);
