#include "metadata/resp_channels.h"

#include <fstream>
#include <optional>
#include <vector>

#include "metadata/numbers.h"

namespace metadata {
namespace {

bool is_key(std::string_view line) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return line.size() >= 7 && line[0] == 'B' && digit(line[1]) && digit(line[2]) && digit(line[3]) &&
         line[4] == 'F' && digit(line[5]) && digit(line[6]);
}

/// The value of a field line: what follows the label's colon, or for lines
/// without a label (zero and pole rows) what follows the key and its range.
std::string_view field_value(std::string_view line) {
  const std::size_t colon = line.find(':', 7);
  if (colon != std::string_view::npos)
    return trim(line.substr(colon + 1));
  return trim(line.size() > 11 ? line.substr(11) : std::string_view());
}

std::string_view first_token(std::string_view v) {
  const std::size_t blank = v.find_first_of(" \t");
  return blank == std::string_view::npos ? v : v.substr(0, blank);
}

Units units_of(std::string_view v) {
  Units u;
  const std::size_t dash = v.find(" - ");
  if (dash == std::string_view::npos) {
    const bool dash_at_end = !v.empty() && v.back() == '-';
    u.name = std::string(trim(dash_at_end ? v.substr(0, v.size() - 1) : v));
  } else {
    u.name = std::string(trim(v.substr(0, dash)));
    u.description = std::string(trim(v.substr(dash + 3)));
  }
  return u;
}

StageKind kind_of_letter(std::string_view v) {
  switch (v.empty() ? ' ' : v.front()) {
  case 'A':
    return StageKind::laplace_rad;
  case 'B':
    return StageKind::laplace_hz;
  case 'D':
    return StageKind::digital;
  default:
    return StageKind::analog_other;
  }
}

class RespReader {
public:
  RespReader(const std::string& name, const ChannelSink& sink) : name_(name), sink_(sink) {}

  /// Handles one line; false when reading must stop.
  bool line(std::string_view text, int number) {
    line_ = number;
    if (!is_key(text))
      return true;
    const std::string_view key = text.substr(0, 7);
    const std::string_view value = field_value(text);
    if (key.substr(0, 4) == "B050" || key.substr(0, 4) == "B052") {
      header(key, value);
      return true;
    }
    return stage_line(key, value, text);
  }

  ReadResult finish() {
    if (result_.ok)
      emit();
    return result_;
  }

private:
  void header(std::string_view key, std::string_view value) {
    if (key == "B050F03" && (has_channel_ || has_stages()))
      emit();
    if (key == "B052F03" && has_stages()) {
      const std::string network = ch_.network, station = ch_.station;
      emit();
      ch_.network = network;
      ch_.station = station;
    }
    if (ch_.line == 0)
      ch_.line = line_;
    const std::string v(value);
    if (key == "B050F03")
      ch_.station = v;
    if (key == "B050F16")
      ch_.network = v;
    if (key.substr(0, 4) == "B052")
      has_channel_ = true;
    if (key == "B052F03")
      ch_.location = v;
    if (key == "B052F04")
      ch_.channel = v;
    if (key == "B052F22")
      ch_.start_date = v;
    if (key == "B052F23")
      ch_.end_date = v;
  }

  bool has_stages() const { return !ch_.stages.empty() || ch_.sensitivity.present; }

  void emit() {
    if (has_channel_ || has_stages()) {
      ch_.has_response = has_stages();
      ++result_.channels;
      sink_(ch_);
    }
    ch_ = ChannelEpoch{};
    has_channel_ = false;
    current_ = -1;
    gain_target_ = std::nullopt;
  }

  Stage& stage_numbered(int n) {
    for (Stage& s : ch_.stages) {
      if (s.number == n)
        return s;
    }
    Stage s;
    s.number = n;
    ch_.stages.push_back(std::move(s));
    return ch_.stages.back();
  }

  int stage_index(int n) {
    const Stage* s = &stage_numbered(n);
    return static_cast<int>(s - ch_.stages.data());
  }

  Stage* current() { return current_ < 0 ? nullptr : &ch_.stages[current_]; }

  bool real(std::string_view key, std::string_view text, double& v) {
    std::string why;
    if (parse_real(text, v, why))
      return true;
    ch_.faults.push_back("line " + std::to_string(line_) + ": " + std::string(key) + " \"" +
                         std::string(text.substr(0, 40)) + "\" " + why);
    return false;
  }

  bool whole(std::string_view key, std::string_view text, int& n) {
    double v = 0;
    if (!real(key, first_token(text), v))
      return false;
    if (v < 0 || v > max_resp_root_index) {
      ch_.faults.push_back("line " + std::to_string(line_) + ": " + std::string(key) + " value " +
                           std::string(first_token(text)) + " is beyond " +
                           std::to_string(max_resp_root_index));
      return false;
    }
    n = static_cast<int>(v);
    return true;
  }

  void open_stage(std::string_view key, std::string_view value, StageKind kind) {
    int n = 0;
    if (!whole(key, value, n))
      return;
    current_ = stage_index(n);
    Stage& s = ch_.stages[current_];
    if (s.kind == StageKind::none) {
      s.kind = kind;
      s.transfer_type = pending_type_;
    }
  }

  void set_units(bool input, std::string_view value) {
    Stage* s = current();
    if (s == nullptr)
      return;
    Units& u = input ? s->input : s->output;
    if (u.name.empty())
      u = units_of(value);
  }

  bool stage_line(std::string_view key, std::string_view value, std::string_view text) {
    if (key == "B053F03" || key == "B054F03" || key == "B062F03") {
      pending_type_ = std::string(value);
      pending_kind_ = key == "B053F03"   ? kind_of_letter(value)
                      : key == "B054F03" ? StageKind::coefficients
                                         : StageKind::polynomial;
      current_ = -1;
    } else if (key == "B053F04" || key == "B054F04" || key == "B062F04") {
      open_stage(key, value, pending_kind_);
    } else if (key == "B055F03" || key == "B061F03") {
      pending_type_.clear();
      open_stage(key, value, key == "B055F03" ? StageKind::response_list : StageKind::fir);
    } else if (key == "B053F05" || key == "B054F05" || key == "B062F05" || key == "B055F04" ||
               key == "B061F06") {
      set_units(true, value);
    } else if (key == "B053F06" || key == "B054F06" || key == "B062F06" || key == "B055F05" ||
               key == "B061F07") {
      set_units(false, value);
    } else if (key.substr(0, 4) == "B053") {
      return pole_zero_line(key, value, text);
    } else if (key.substr(0, 4) == "B058") {
      gain_line(key, value);
    }
    return true;
  }

  bool pole_zero_line(std::string_view key, std::string_view value, std::string_view text) {
    Stage* s = current();
    if (s == nullptr)
      return true;
    double v = 0;
    if (key == "B053F07" && real(key, first_token(value), v)) {
      s->normalization_factor = v;
      s->has_normalization = true;
    } else if (key == "B053F08" && real(key, first_token(value), v)) {
      s->normalization_frequency = v;
      s->has_normalization = true;
    } else if (key == "B053F09" || key == "B053F14") {
      int n = 0;
      if (whole(key, value, n))
        (key == "B053F09" ? s->zeros : s->poles).resize(n);
    } else if (key == "B053F10" || key == "B053F15") {
      return root_line(key, text.size() > 11 ? text.substr(11) : std::string_view(), *s);
    }
    return true;
  }

  bool root_line(std::string_view key, std::string_view rest, Stage& s) {
    std::vector<Root>& roots = key == "B053F10" ? s.zeros : s.poles;
    double index = 0, re = 0, im = 0;
    rest = trim(rest);
    const std::string_view a = first_token(rest);
    rest = trim(rest.substr(a.size()));
    const std::string_view b = first_token(rest);
    rest = trim(rest.substr(b.size()));
    const std::string_view c = first_token(rest);
    if (!real(key, a, index) || !real(key, b, re) || !real(key, c, im))
      return true;
    if (index < 0 || index > max_resp_root_index) {
      fail(std::string(key) + " index " + std::string(a) + " is beyond " +
           std::to_string(max_resp_root_index));
      return false;
    }
    const std::size_t k = static_cast<std::size_t>(index);
    if (k >= roots.size())
      return true; // beyond the stated count: not part of the stage
    roots[k] = Root{re, im};
    return true;
  }

  void gain_line(std::string_view key, std::string_view value) {
    int n = 0;
    double v = 0;
    if (key == "B058F03") {
      gain_target_ = whole(key, value, n) ? std::optional<int>(n) : std::nullopt;
      if (gain_target_ && n == 0)
        ch_.sensitivity.present = true;
      return;
    }
    if (!gain_target_ || (key != "B058F04" && key != "B058F05"))
      return;
    if (!real(key, first_token(value), v))
      return;
    const bool is_value = key == "B058F04";
    if (*gain_target_ == 0) {
      (is_value ? ch_.sensitivity.value : ch_.sensitivity.frequency) = v;
    }
    // Stage 0 is a stage of its own only in files whose sole pole-zero
    // blockette is numbered 0.
    bool has_stage = *gain_target_ != 0;
    for (const Stage& s : ch_.stages)
      has_stage = has_stage || s.number == 0;
    if (!has_stage)
      return;
    Stage& s = stage_numbered(*gain_target_);
    s.has_gain = true;
    (is_value ? s.gain : s.gain_frequency) = v;
  }

  void fail(std::string what) { fail_at(line_, std::move(what)); }

public:
  /// Stops the reading with what is wrong in line number (from 1).
  void fail_at(int number, std::string what) {
    result_.ok = false;
    result_.line = number;
    result_.message = name_ + ":" + std::to_string(number) + ": " + what;
  }

private:
  std::string name_;
  const ChannelSink& sink_;
  ReadResult result_;
  ChannelEpoch ch_;
  bool has_channel_ = false;
  int current_ = -1;
  int line_ = 0;
  std::string pending_type_;
  StageKind pending_kind_ = StageKind::analog_other;
  std::optional<int> gain_target_;
};

} // namespace

bool looks_like_resp(std::string_view head) {
  // A key line, or a head of nothing but comment lines (a long comment box
  // before the first blockette).
  bool comments = false;
  std::size_t pos = 0;
  while (pos < head.size()) {
    std::size_t end = head.find_first_of("\r\n", pos);
    if (end == std::string_view::npos)
      end = head.size();
    const std::string_view line = head.substr(pos, end - pos);
    if (is_key(line))
      return true;
    if (!trim(line).empty() && line.front() != '#')
      return false;
    comments = comments || !line.empty();
    pos = end + 1;
  }
  return comments;
}

namespace {

/// Splits text fed in chunks into lines ended by LF, CRLF or CR and hands
/// each to the reader; a line longer than max_resp_line stops the reading.
class LineFeeder {
public:
  explicit LineFeeder(RespReader& reader) : reader_(reader) {}

  /// False once reading has stopped.
  bool feed(std::string_view chunk) {
    for (std::size_t pos = 0; pos < chunk.size();) {
      if (after_cr_ && chunk[pos] == '\n')
        ++pos; // the LF of a CRLF
      after_cr_ = false;
      const std::size_t end = chunk.find_first_of("\r\n", pos);
      const std::size_t stop = end == std::string_view::npos ? chunk.size() : end;
      line_.append(chunk.substr(pos, stop - pos));
      if (line_.size() > max_resp_line) {
        reader_.fail_at(number_ + 1,
                        "the line is longer than " + std::to_string(max_resp_line) + " characters");
        return false;
      }
      if (end == std::string_view::npos)
        break;
      after_cr_ = chunk[end] == '\r';
      pos = end + 1;
      if (!take())
        return false;
    }
    return true;
  }

  /// Hands over a last line without a line end.
  void finish() {
    if (!line_.empty())
      take();
  }

private:
  bool take() {
    const bool going = reader_.line(line_, ++number_);
    line_.clear();
    return going;
  }

  RespReader& reader_;
  std::string line_;
  bool after_cr_ = false;
  int number_ = 0;
};

} // namespace

ReadResult read_resp_buffer(std::string_view text, const std::string& name,
                            const ChannelSink& sink) {
  RespReader reader(name, sink);
  LineFeeder lines(reader);
  if (lines.feed(text))
    lines.finish();
  return reader.finish();
}

ReadResult read_resp_file(const std::string& path, const ChannelSink& sink) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReadResult r;
    r.ok = false;
    r.message = path + ": cannot be opened";
    return r;
  }
  RespReader reader(path, sink);
  LineFeeder lines(reader);
  std::vector<char> buffer(1 << 16);
  bool going = true;
  while (going && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    going = lines.feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (going)
    lines.finish();
  return reader.finish();
}

} // namespace metadata
