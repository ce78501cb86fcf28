// The floor of cutting a window from a miniSEED file with libmseed alone:
// reads the records with libmseed's record reader, headers only, up to the
// record that holds the window's first sample, then decodes the records the
// window needs and stops. Prints the sum of the window's samples.
//
//   mseed_window_reference FILE START-ISO-TIME [SAMPLES]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <libmseed.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mseed_window_reference FILE START [SAMPLES]\n");
    return 2;
  }
  const hptime_t start = ms_timestr2hptime(argv[2]);
  const long want = argc > 3 ? std::atol(argv[3]) : 256;
  MSFileParam* msfp = nullptr;
  MSRecord* msr = nullptr;
  std::vector<double> window;
  bool decoding = false;
  int rc = MS_NOERROR;
  off_t position = 0;
  while (static_cast<long>(window.size()) < want) {
    rc = ms_readmsr_r(&msfp, &msr, argv[1], 0, &position, nullptr, 1, decoding ? 1 : 0, 0);
    if (rc != MS_NOERROR)
      break;
    if (!decoding && msr_endtime(msr) >= start) {
      // This record holds the start: read on from it again, with the samples.
      decoding = true;
      ms_readmsr_r(&msfp, &msr, nullptr, 0, nullptr, nullptr, 0, 0, 0);
      position = -position;
      continue;
    }
    if (!decoding)
      continue;
    const double period = HPTMODULUS / msr_samprate(msr);
    for (std::int64_t i = 0; i < msr->numsamples && static_cast<long>(window.size()) < want; ++i)
      if (msr->starttime + static_cast<hptime_t>(i * period) >= start - period / 2)
        window.push_back(static_cast<const std::int32_t*>(msr->datasamples)[i]);
  }
  ms_readmsr_r(&msfp, &msr, nullptr, 0, nullptr, nullptr, 0, 0, 0);
  if (static_cast<long>(window.size()) < want) {
    std::fprintf(stderr, "mseed_window_reference: %ld samples of %ld (%s)\n",
                 static_cast<long>(window.size()), want, ms_errorstr(rc));
    return 1;
  }
  double sum = 0;
  for (double v : window)
    sum += v;
  std::printf("%.17g\n", sum);
  return 0;
}
