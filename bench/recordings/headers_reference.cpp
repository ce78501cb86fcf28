// The floor of reading every record header of a miniSEED file with libmseed
// alone: its record reader over the whole file, no samples decoded. Prints
// the number of data records and of samples their headers give.
//
//   mseed_headers_reference FILE
#include <cstdint>
#include <cstdio>

#include <libmseed.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mseed_headers_reference FILE\n");
    return 2;
  }
  MSFileParam* msfp = nullptr;
  MSRecord* msr = nullptr;
  long records = 0;
  std::int64_t samples = 0;
  int rc = MS_NOERROR;
  while ((rc = ms_readmsr_r(&msfp, &msr, argv[1], 0, nullptr, nullptr, 1, 0, 0)) == MS_NOERROR) {
    ++records;
    samples += msr->samplecnt;
  }
  ms_readmsr_r(&msfp, &msr, nullptr, 0, nullptr, nullptr, 0, 0, 0);
  if (rc != MS_ENDOFFILE) {
    std::fprintf(stderr, "mseed_headers_reference: %s after %ld records\n", ms_errorstr(rc),
                 records);
    return 1;
  }
  std::printf("%ld records, %lld samples\n", records, static_cast<long long>(samples));
  return 0;
}
