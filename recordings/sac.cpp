#include "recordings/sac.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace recordings {
namespace {

constexpr std::int32_t undefined_int = -12345;
constexpr float undefined_float = -12345.0f;

// Byte offsets of the header fields used here.
constexpr std::size_t at_delta = 0;
constexpr std::size_t at_b = 5 * 4;
constexpr std::size_t at_nzyear = 280;
constexpr std::size_t at_nvhdr = 280 + 6 * 4;
constexpr std::size_t at_npts = 280 + 9 * 4;
constexpr std::size_t at_iftype = 280 + 15 * 4;
constexpr std::size_t at_leven = 280 + 35 * 4;
constexpr std::size_t at_kstnm = 440;
constexpr std::size_t at_khole = 464;
constexpr std::size_t at_kcmpnm = 600;
constexpr std::size_t at_knetwk = 608;
constexpr std::size_t at_idep = 280 + 16 * 4;
constexpr std::int32_t time_series = 1; // IFTYPE of evenly spaced samples in time

/// The units that IDEP names.
std::string units_of(std::int32_t idep) {
  switch (idep) {
  case 6:
    return "nm";
  case 7:
    return "nm/s";
  case 8:
    return "nm/s/s";
  case 50:
    return "V";
  default:
    return "units of the file";
  }
}

/// The header's words in the file's byte order.
class Words {
public:
  Words(const std::string& bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

  std::uint32_t raw(std::size_t at) const {
    unsigned char b[4];
    std::memcpy(b, bytes_.data() + at, 4);
    if (swapped_)
      return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
             (std::uint32_t{b[2]} << 8) | b[3];
    return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) |
           b[0];
  }
  std::int32_t integer(std::size_t at) const { return static_cast<std::int32_t>(raw(at)); }
  float real(std::size_t at) const {
    const std::uint32_t r = raw(at);
    float f;
    std::memcpy(&f, &r, 4);
    return f;
  }
  /// An 8-byte string without trailing blanks and NULs; empty when undefined.
  std::string text(std::size_t at) const {
    std::string s(bytes_.data() + at, 8);
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos)
      s.resize(nul);
    while (!s.empty() && s.back() == ' ')
      s.pop_back();
    const std::size_t first = s.find_first_not_of(' ');
    s = first == std::string::npos ? std::string() : s.substr(first);
    return s == "-12345" ? std::string() : s;
  }

private:
  const std::string& bytes_;
  bool swapped_;
};

bool plausible_version(std::int32_t v) { return v >= 1 && v <= 20; }

/// The shortest decimal text that reads back as the same float: "0.01", "-5".
std::string shortest_text(float v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

/// The value a float of the header was written as: the number of its
/// shortest decimal text, so that a begin time of 23.96 s is 23.96 and not
/// 23.9599990845 (the float nearest to it).
double decimal_value(float v) {
  const std::string text = shortest_text(v);
  double d = static_cast<double>(v);
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

/// Whether the file is in the other byte order than little-endian; nothing
/// when the header version is implausible in both.
bool byte_order(const std::string& bytes, bool& swapped) {
  if (bytes.size() < sac_header_bytes)
    return false;
  for (bool s : {false, true})
    if (plausible_version(Words(bytes, s).integer(at_nvhdr))) {
      swapped = s;
      return true;
    }
  return false;
}

/// Reference time plus B, or a message when the fields cannot be a time.
Result<Microseconds> start_time(const Words& w) {
  std::int32_t f[6];
  for (int i = 0; i < 6; ++i) {
    f[i] = w.integer(at_nzyear + 4 * static_cast<std::size_t>(i));
    if (f[i] == undefined_int)
      f[i] = i == 0 ? 1970 : i == 1 ? 1 : 0;
  }
  if (f[0] < 1 || f[0] > 9999 || f[1] < 1 || f[1] > days_in_year(f[0]) || f[2] < 0 || f[2] > 23 ||
      f[3] < 0 || f[3] > 59 || f[4] < 0 || f[4] > 60 || f[5] < 0 || f[5] > 999)
    return base::fail("its reference time is not a time (NZYEAR " + std::to_string(f[0]) +
                      ", NZJDAY " + std::to_string(f[1]) + ")");
  float b = w.real(at_b);
  if (b == undefined_float)
    b = 0;
  if (!std::isfinite(b) || std::fabs(b) > 1e10f)
    return base::fail("its begin time B is not a number of seconds");
  return from_year_day(f[0], f[1], f[2], f[3], f[4], std::int64_t{f[5]} * 1000) +
         std::llround(decimal_value(b) * 1e6);
}

/// Checks the kind of data and the interval, or says what is wrong.
Result<void> check_kind(const Words& w) {
  const std::int32_t iftype = w.integer(at_iftype);
  if (iftype != time_series && iftype != undefined_int)
    return base::fail("it holds no time series (IFTYPE " + std::to_string(iftype) + ")");
  if (w.integer(at_leven) != 1)
    return base::fail("its samples are not evenly spaced (LEVEN is not true)");
  const float delta = w.real(at_delta);
  if (!std::isfinite(delta) || delta <= 0 || delta > 1e6f)
    return base::fail("its sample interval DELTA is " +
                      (std::isnan(delta) ? std::string("not a number") : shortest_text(delta)) +
                      ", not a positive number of seconds up to 1e6");
  return {};
}

/// Samples per piece read at once.
constexpr std::size_t piece_samples = 65536;

/// A SAC file whose header is read.
class SacSource final : public Source {
public:
  SacSource(std::unique_ptr<Bytes> bytes, std::string header, bool swapped)
      : bytes_(std::move(bytes)), header_(std::move(header)), swapped_(swapped) {}

  /// Checks the header and describes the trace, or says what is wrong.
  Result<void> describe();

  std::vector<std::size_t> pieces(std::size_t, std::size_t) const override {
    std::vector<std::size_t> counts;
    for (std::size_t left = traces[0].segments[0].count; left > 0;) {
      counts.push_back(std::min(left, piece_samples));
      left -= counts.back();
    }
    return counts;
  }

  Result<void> samples(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                       std::vector<double>& out) override;

private:
  std::unique_ptr<Bytes> bytes_;
  std::string header_;
  bool swapped_ = false;
  std::string raw_;
};

Result<void> SacSource::describe() {
  const Words w(header_, swapped_);
  const std::int32_t npts = w.integer(at_npts);
  if (npts <= 0)
    return base::fail("it holds no samples (NPTS " + std::to_string(npts) + ")");
  const std::uint64_t need = sac_header_bytes + 4 * static_cast<std::uint64_t>(npts);
  if (bytes_->size() < need)
    return base::fail("it is truncated: NPTS " + std::to_string(npts) + " needs " +
                      std::to_string(need) + " bytes, the file has " +
                      std::to_string(bytes_->size()));
  if (auto kind = check_kind(w); !kind)
    return kind;
  const Result<Microseconds> start = start_time(w);
  if (!start)
    return base::fail(start.error());
  SegmentShape seg;
  seg.start = *start;
  seg.interval = decimal_value(w.real(at_delta));
  seg.count = static_cast<std::size_t>(npts);
  const std::string channel =
      w.text(at_knetwk) + "." + w.text(at_kstnm) + "." + w.text(at_khole) + "." + w.text(at_kcmpnm);
  traces.push_back(TraceShape{channel, units_of(w.integer(at_idep)), {seg}});
  format = "SAC";
  return {};
}

Result<void> SacSource::samples(std::size_t, std::size_t, std::size_t from, std::size_t to,
                                std::vector<double>& out) {
  raw_.resize(4 * (to - from));
  out.clear();
  if (auto read =
          bytes_->read(sac_header_bytes + 4 * std::uint64_t{from}, raw_.size(), raw_.data());
      !read)
    return read;
  const Words w(raw_, swapped_);
  for (std::size_t i = from; i < to; ++i) {
    const float v = w.real(4 * (i - from));
    if (!std::isfinite(v))
      return base::fail("sample " + std::to_string(i) + " is not a finite number");
    out.push_back(static_cast<double>(v));
  }
  return {};
}

} // namespace

bool looks_like_sac(const std::string& head) {
  bool swapped = false;
  if (!byte_order(head, swapped))
    return false;
  // Any DELTA: one that is not a positive number is named when it is read.
  return Words(head, swapped).integer(at_npts) >= 0;
}

Result<std::unique_ptr<Source>> open_sac(std::unique_ptr<Bytes> bytes) {
  std::string header(sac_header_bytes, '\0');
  bool swapped = false;
  if (bytes->size() < sac_header_bytes)
    return base::fail("it is not a SAC file");
  if (auto read = bytes->read(0, sac_header_bytes, header.data()); !read)
    return base::fail(read.error().empty() ? "it is not a SAC file" : read.error());
  if (!byte_order(header, swapped))
    return base::fail("it is not a SAC file");
  auto source = std::make_unique<SacSource>(std::move(bytes), std::move(header), swapped);
  if (auto described = source->describe(); !described)
    return base::fail(described.error());
  return std::unique_ptr<Source>(std::move(source));
}

Result<Recording> read_sac(const std::string& bytes) {
  auto source = open_sac(std::make_unique<BytesInMemory>(bytes));
  if (!source)
    return base::fail(source.error());
  return read_all(**source);
}

} // namespace recordings
