#include "recordings/trace.h"

#include <cmath>

#include "platform/files.h"

#include "recordings/mseed.h"
#include "recordings/sac.h"

namespace recordings {

Microseconds Segment::time_of(double i) const { return start + std::llround(i * interval * 1e6); }

bool read_recording(const std::string& bytes, Recording& out, std::string& error) {
  if (bytes.empty()) {
    error = "it is empty";
    return false;
  }
  if (looks_like_mseed(bytes))
    return read_mseed(bytes, out, error);
  if (looks_like_sac(bytes))
    return read_sac(bytes, out, error);
  error = "it is not a recording (neither miniSEED nor SAC)";
  return false;
}

bool read_recording_file(const std::string& path, Recording& out, std::string& error) {
  const platform::FileResult file = platform::read_binary_file(path, largest_recording_file);
  if (!file.ok) {
    error = file.error;
    return false;
  }
  return read_recording(file.text, out, error);
}

} // namespace recordings
