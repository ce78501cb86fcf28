// Writes a recording for the cutting benchmark: one channel (XX.BENCH..HHZ)
// at 100 Hz from 2020-01-01, Steim-2 in records of 4096 bytes, packed by
// libmseed, until the file holds at least the megabytes asked for. The
// samples are a seismogram-like mixture (microseism, noise, a few bursts), so
// that the records compress as real ones do.
//
//   make_bench_recording FILE MEGABYTES
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <libmseed.h>

namespace {

struct Output {
  std::FILE* file = nullptr;
  std::uint64_t bytes = 0;
};

void write_record(char* record, int length, void* into) {
  auto* out = static_cast<Output*>(into);
  out->bytes += std::fwrite(record, 1, static_cast<std::size_t>(length), out->file);
}

/// The next chunk of samples, continuing from sample first.
void fill(std::vector<std::int32_t>& chunk, std::int64_t first, std::mt19937& random) {
  std::normal_distribution<double> noise(0.0, 40.0);
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const double t = static_cast<double>(first + static_cast<std::int64_t>(i)) / 100.0;
    const double burst =
        std::fmod(t, 3600.0) < 120.0 ? 4000.0 * std::exp(-std::fmod(t, 3600.0) / 30.0) : 0.0;
    const double v = 800.0 * std::sin(2.0 * M_PI * t / 6.5) +
                     burst * std::sin(2.0 * M_PI * t * 1.3) + noise(random);
    chunk[i] = static_cast<std::int32_t>(std::lround(v));
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_recording FILE MEGABYTES\n");
    return 2;
  }
  Output out;
  out.file = std::fopen(argv[1], "wb");
  if (!out.file) {
    std::perror(argv[1]);
    return 2;
  }
  const std::uint64_t want = static_cast<std::uint64_t>(std::atof(argv[2]) * 1e6);
  MSRecord* msr = msr_init(nullptr);
  std::strcpy(msr->network, "XX");
  std::strcpy(msr->station, "BENCH");
  std::strcpy(msr->channel, "HHZ");
  msr->dataquality = 'D';
  msr->samprate = 100.0;
  msr->reclen = 4096;
  msr->encoding = DE_STEIM2;
  msr->byteorder = 1;
  msr->sampletype = 'i';
  std::mt19937 random(20200101);
  std::vector<std::int32_t> chunk(100000);
  std::int64_t first = 0;
  const hptime_t start = ms_time2hptime(2020, 1, 0, 0, 0, 0);
  while (out.bytes < want) {
    fill(chunk, first, random);
    msr->starttime = start + first * (HPTMODULUS / 100);
    msr->datasamples = chunk.data();
    msr->numsamples = static_cast<std::int64_t>(chunk.size());
    std::int64_t packed = 0;
    // Whole chunks: the last record of each is flushed, so a chunk ends a record.
    if (msr_pack(msr, write_record, &out, &packed, 1, 0) < 0) {
      std::fprintf(stderr, "make_bench_recording: libmseed could not pack the samples\n");
      return 1;
    }
    first += static_cast<std::int64_t>(chunk.size());
  }
  msr->datasamples = nullptr;
  msr_free(&msr);
  std::fclose(out.file);
  std::printf("%llu bytes %lld samples\n", static_cast<unsigned long long>(out.bytes),
              static_cast<long long>(first));
  return 0;
}
