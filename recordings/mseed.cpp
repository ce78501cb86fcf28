#include "recordings/mseed.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

#include <libmseed.h>

namespace recordings {
namespace {

/// The last message libmseed printed (it prints rather than returns its
/// diagnostics); cleared before each call.
std::string& library_message() {
  static std::string text;
  return text;
}

void keep_message(char* text) {
  std::string& m = library_message();
  m = text ? text : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
    m.pop_back();
}

void quiet_library() {
  static const bool done = [] {
    ms_loginit(&keep_message, nullptr, &keep_message, nullptr);
    return true;
  }();
  (void)done;
}

/// One data record's channel, timing and samples.
struct Piece {
  std::string channel;
  Microseconds start = 0;
  double rate = 0;
  std::vector<double> samples;
};

/// Owns a record parsed by libmseed.
struct Parsed {
  MSRecord* msr = nullptr;
  ~Parsed() { msr_free(&msr); }
};

std::string at_offset(std::size_t offset) { return "the record at byte " + std::to_string(offset); }

std::string library_says() {
  const std::string& m = library_message();
  return m.empty() ? std::string() : " (" + m + ")";
}

/// Parses the record at offset, header only or with its samples; the
/// record's length is found by libmseed, or is the rest of the file for a
/// last record that does not say.
int parse(std::string& bytes, std::size_t offset, Parsed& p, bool data) {
  char* at = bytes.data() + offset;
  const int rest = static_cast<int>(std::min<std::size_t>(bytes.size() - offset, INT_MAX));
  library_message().clear();
  int rc = msr_parse(at, rest, &p.msr, 0, data ? 1 : 0, 0);
  if (rc > 0 && ms_detect(at, rest) == 0)
    rc = msr_parse(at, rest, &p.msr, rest, data ? 1 : 0, 0);
  return rc;
}

bool fault(int rc, std::size_t offset, std::size_t size, std::string& error) {
  constexpr std::size_t header_bytes = 48; // the fixed header
  if (rc > 0)
    error = at_offset(offset) + " is truncated: the file ends " + std::to_string(rc) +
            " bytes before its end";
  else if (rc == MS_NOTSEED && offset > 0 && size - offset < header_bytes)
    error = at_offset(offset) + " is truncated: " + std::to_string(size - offset) +
            " bytes are left, fewer than its header needs";
  else if (rc == MS_NOTSEED)
    error = offset == 0 ? "it is not a recording (neither miniSEED nor SAC)"
                        : "byte " + std::to_string(offset) + " of " + std::to_string(size) +
                              " does not start a miniSEED record (a broken record)";
  else if (rc == MS_UNKNOWNFORMAT)
    error = at_offset(offset) + " has an unknown encoding" + library_says();
  else
    error = at_offset(offset) + " cannot be decoded: " + ms_errorstr(rc) + library_says();
  return false;
}

/// The decoded samples of p as doubles; false with a message.
bool samples_of(const MSRecord& msr, std::size_t offset, std::vector<double>& out,
                std::string& error) {
  if (msr.numsamples != msr.samplecnt) {
    error = at_offset(offset) + " decodes to " + std::to_string(msr.numsamples) +
            " samples, its header says " + std::to_string(msr.samplecnt);
    return false;
  }
  const auto n = static_cast<std::size_t>(msr.numsamples);
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (msr.sampletype == 'i')
      out[i] = static_cast<const std::int32_t*>(msr.datasamples)[i];
    else if (msr.sampletype == 'f')
      out[i] = static_cast<const float*>(msr.datasamples)[i];
    else if (msr.sampletype == 'd')
      out[i] = static_cast<const double*>(msr.datasamples)[i];
    else {
      error = at_offset(offset) + " holds text, not samples";
      return false;
    }
    if (!std::isfinite(out[i])) {
      error =
          "sample " + std::to_string(i) + " of " + at_offset(offset) + " is not a finite number";
      return false;
    }
  }
  return true;
}

/// Bytes per sample of the encodings stored sample by sample; 0 for the
/// compressed ones (whose decoders keep to the record) and unknown ones.
int bytes_per_sample(int encoding) {
  switch (encoding) {
  case DE_ASCII:
    return 1;
  case DE_INT16:
  case DE_GEOSCOPE163:
  case DE_GEOSCOPE164:
  case DE_CDSN:
  case DE_SRO:
  case DE_DWWSSN:
    return 2;
  case DE_GEOSCOPE24:
    return 3;
  case DE_INT32:
  case DE_FLOAT32:
    return 4;
  case DE_FLOAT64:
    return 8;
  default:
    return 0;
  }
}

/// False with a message when the header promises more samples than the data
/// part of the record can hold (libmseed would read past the record).
bool samples_fit(const MSRecord& msr, std::size_t offset, std::string& error) {
  const std::int64_t data_offset = msr.fsdh ? msr.fsdh->data_offset : 0;
  const std::int64_t room = msr.reclen - data_offset;
  const std::int64_t need = msr.samplecnt * bytes_per_sample(msr.encoding);
  if (data_offset >= 48 && room >= 0 && need <= room)
    return true;
  error = at_offset(offset) + " says it holds " + std::to_string(msr.samplecnt) +
          " samples, more than its " + std::to_string(std::max<std::int64_t>(room, 0)) +
          " bytes of data can";
  return false;
}

/// Reads the record at offset into piece (empty when it carries no series)
/// and its length; false with a message.
bool read_record(std::string& bytes, std::size_t offset, Piece& piece, std::size_t& length,
                 std::string& error) {
  Parsed head;
  int rc = parse(bytes, offset, head, false);
  if (rc != MS_NOERROR)
    return fault(rc, offset, bytes.size(), error);
  length = static_cast<std::size_t>(head.msr->reclen);
  piece = Piece{};
  const double rate = msr_samprate(head.msr);
  if (head.msr->samplecnt <= 0 || !(rate > 0) || !std::isfinite(rate))
    return true;
  if (!samples_fit(*head.msr, offset, error))
    return false;
  Parsed full;
  rc = parse(bytes, offset, full, true);
  if (rc != MS_NOERROR)
    return fault(rc, offset, bytes.size(), error);
  const MSRecord& m = *full.msr;
  piece.channel = std::string(m.network) + "." + m.station + "." + m.location + "." + m.channel;
  piece.start = m.starttime;
  piece.rate = rate;
  return samples_of(m, offset, piece.samples, error);
}

/// Joins the pieces of one channel, in time order, into segments.
std::vector<Segment> join(std::vector<Piece>& pieces) {
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.start < b.start; });
  std::vector<Segment> segments;
  double rate = 0;
  for (Piece& p : pieces) {
    bool joins = false;
    if (!segments.empty() && std::fabs(1.0 - p.rate / rate) < 1e-4) {
      const Segment& last = segments.back();
      joins = std::llabs(p.start - last.end()) <= std::llround(0.5e6 / rate);
    }
    if (!joins) {
      rate = p.rate;
      segments.push_back(Segment{p.start, 1.0 / p.rate, {}});
    }
    std::vector<double>& s = segments.back().samples;
    s.insert(s.end(), p.samples.begin(), p.samples.end());
  }
  return segments;
}

bool blank_padding(const std::string& bytes, std::size_t from) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [](char c) { return c == '\0' || c == ' '; });
}

} // namespace

bool looks_like_mseed(const std::string& bytes) {
  quiet_library();
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
  return size >= 48 && ms_detect(bytes.data(), size) >= 0;
}

bool read_mseed(const std::string& input, Recording& out, std::string& error) {
  quiet_library();
  std::string bytes = input; // libmseed may swap a record's bytes in place
  std::map<std::string, std::vector<Piece>> by_channel;
  std::vector<std::string> order;
  std::size_t offset = 0;
  while (offset < bytes.size() && !(offset > 0 && blank_padding(bytes, offset))) {
    Piece piece;
    std::size_t length = 0;
    if (!read_record(bytes, offset, piece, length, error))
      return false;
    offset += length;
    if (piece.samples.empty())
      continue;
    auto& list = by_channel[piece.channel];
    if (list.empty())
      order.push_back(piece.channel);
    list.push_back(std::move(piece));
  }
  out.format = "miniSEED";
  out.traces.clear();
  for (const std::string& channel : order)
    out.traces.push_back(Trace{channel, "counts", join(by_channel[channel])});
  if (out.traces.empty()) {
    error = "it holds no samples of any channel";
    return false;
  }
  return true;
}

} // namespace recordings
