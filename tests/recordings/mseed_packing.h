/*
 * Packs doubles into the consecutive miniSEED records of one channel. The samples are laid out as
 * 32-bit integers, floats and doubles, and the encoding decides which of these the packer reads.
 * Each finished record is appended to one string, so outputs of several calls can be joined into
 * one file.
 */
#pragma once
// Shared by the recordings tests: miniSEED records made by libmseed's packer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <libmseed.h>

#include "recordings/time.h"

namespace recordings_test {

/// Packs samples into records with libmseed's packer.
inline std::string pack(const char* station, const char* channel, const std::string& start,
                        double rate, int encoding, int record_length, std::vector<double> values) {
  std::vector<std::int32_t> ints(values.begin(), values.end());
  std::vector<float> floats(values.begin(), values.end());
  MSRecord* msr = msr_init(nullptr);
  std::strcpy(msr->network, "XX");
  std::strcpy(msr->station, station);
  std::strcpy(msr->channel, channel);
  msr->dataquality = 'D';
  msr->starttime = *recordings::parse_iso(start);
  msr->samprate = rate;
  msr->reclen = record_length;
  msr->encoding = static_cast<std::int8_t>(encoding);
  msr->byteorder = 1;
  msr->numsamples = static_cast<std::int64_t>(values.size());
  if (encoding == DE_FLOAT64) {
    msr->datasamples = values.data();
    msr->sampletype = 'd';
  } else if (encoding == DE_FLOAT32) {
    msr->datasamples = floats.data();
    msr->sampletype = 'f';
  } else {
    msr->datasamples = ints.data();
    msr->sampletype = 'i';
  }
  std::string out;
  std::int64_t packed = 0;
  // The 1 asks for a flush: the last samples get a record even when they do not fill it.
  msr_pack(
      msr,
      [](char* record, int length, void* into) {
        static_cast<std::string*>(into)->append(record, static_cast<std::size_t>(length));
      },
      &out, &packed, 1, 0);
  // msr_free also frees datasamples, which here points into a vector, so the pointer is taken out
  // first.
  msr->datasamples = nullptr;
  msr_free(&msr);
  return out;
}

} // namespace recordings_test
