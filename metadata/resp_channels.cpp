#include "metadata/resp_channels.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "metadata/numbers.h"
#include "metadata/resp_fields.h"

namespace metadata {
namespace {

constexpr double not_read = std::numeric_limits<double>::quiet_NaN();

class RespReader {
public:
  RespReader(const std::string& name, const ChannelSink& sink) : name_(name), sink_(sink) {}

  /// Handles one line; false when reading must stop.
  bool line(std::string_view text, int number) {
    line_ = number;
    if (!is_resp_key(text))
      return true;
    const std::string_view key = text.substr(0, 7);
    const std::string_view value = resp_field_value(text);
    if (key.substr(0, 4) == "B050" || key.substr(0, 4) == "B052") {
      header(key, value);
      if (key == "B052F18")
        ch_.sample_rate = this->number(key, text, nullptr);
      return true;
    }
    return stage_line(key, value, text);
  }

  ReadResult finish() {
    if (!fault_)
      emit();
    return read_outcome(summary_, fault_);
  }

private:
  void header(std::string_view key, std::string_view value) {
    if (key == "B050F03" && (has_channel_ || has_stages()))
      emit();
    // A channel header after stages starts a new epoch under the same station. emit() clears ch_,
    // so the two codes are copied first and put back.
    if (key == "B052F03" && has_stages()) {
      const std::string network = ch_.network, station = ch_.station;
      emit();
      ch_.network = network;
      ch_.station = station;
    }
    // Must follow the emit() calls above: they reset the line to 0, and the first header line of
    // the new block then sets it.
    if (ch_.line == 0)
      ch_.line = line_;
    const std::string v(value);
    if (key == "B050F03")
      ch_.station = v;
    if (key == "B050F16")
      ch_.network = v;
    // One B052 line is enough for the epoch to be delivered, even without a stage.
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
    check_tables();
    if (has_channel_ || has_stages()) {
      ch_.has_response = has_stages();
      ++summary_.channels;
      sink_(ch_);
    }
    ch_ = ChannelEpoch{};
    has_channel_ = false;
    current_ = -1;
    decimation_target_ = -1;
    table_values_ = 0;
    gain_target_ = std::nullopt;
  }

  // Finds the stage by its number or appends it, so stages stand in order of first mention.
  // Appending may move the vector, which ends earlier references and pointers to stages.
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

  // Made afresh from the index for each line, because a stored pointer would not survive the
  // adding of a stage.
  Stage* current() { return current_ < 0 ? nullptr : &ch_.stages[current_]; }

  /// Records a value that cannot be read; the stage it belongs to (if any)
  /// is marked so that nothing is computed from it.
  void unreadable(Stage* s, const std::string& what) {
    ch_.faults.push_back("line " + std::to_string(line_) + ": " + what);
    if (s != nullptr)
      s->unreadable = true;
  }

  /// The number of a field line by its rule; NaN and a fault when it
  /// cannot be read.
  double number(std::string_view key, std::string_view text, Stage* s) {
    const RespNumberField* field = find_resp_number_field(key);
    if (field == nullptr)
      return not_read;
    const auto v = read_resp_field(text, *field);
    if (!v) {
      unreadable(s, v.error());
      return not_read;
    }
    return *v;
  }

  void open_stage(std::string_view key, std::string_view text, StageKind kind) {
    const double n = number(key, text, nullptr);
    if (std::isnan(n)) {
      // With no stage open, the remaining lines of this blockette are skipped instead of changing
      // the stage before.
      current_ = -1;
      return;
    }
    current_ = stage_index(static_cast<int>(n));
    Stage& s = ch_.stages[current_];
    // The first blockette to name a kind keeps it: a B054 for a stage already opened by B053
    // leaves the kind as it is. A stage made by its gain lines alone is still none and takes the
    // kind here.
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
      u = read_units(value);
  }

  bool stage_line(std::string_view key, std::string_view value, std::string_view text) {
    if (key == "B053F03" || key == "B054F03" || key == "B062F03") {
      pending_type_ = std::string(value);
      pending_kind_ = key == "B053F03"   ? resp_transfer_kind(value)
                      : key == "B054F03" ? StageKind::coefficients
                                         : StageKind::polynomial;
      current_ = -1;
    } else if (key == "B053F04" || key == "B054F04" || key == "B062F04") {
      open_stage(key, text, pending_kind_);
    } else if (key == "B055F03" || key == "B061F03") {
      pending_type_.clear();
      open_stage(key, text, key == "B055F03" ? StageKind::response_list : StageKind::fir);
    } else if (key == "B053F05" || key == "B054F05" || key == "B062F05" || key == "B055F04" ||
               key == "B061F06") {
      set_units(true, value);
    } else if (key == "B053F06" || key == "B054F06" || key == "B062F06" || key == "B055F05" ||
               key == "B061F07") {
      set_units(false, value);
    } else if (key.substr(0, 4) == "B053") {
      pole_zero_line(key, text);
    } else if (key.substr(0, 4) == "B054" || key.substr(0, 4) == "B061" ||
               key.substr(0, 4) == "B055") {
      table_line(key, text);
    } else if (key.substr(0, 4) == "B057") {
      decimation_line(key, text);
    } else if (key.substr(0, 4) == "B058") {
      gain_line(key, text);
    }
    return true;
  }

  /// A table of a stage: its stated length and the rows listed so far. A
  /// blockette of a stage whose table is complete continues it (long FIR
  /// filters come in several blockettes of one stage, each counting its rows
  /// from 0): its rows are placed after offset.
  struct Table {
    int stage = 0;
    const char* what; ///< "numerators", "denominators", "coefficients", "responses"
    int stated = 0, listed = 0;
    int offset = 0;
    int line = 0; ///< the line of the latest count, 1-based
  };

  Table* table_of(const Stage& s, const char* what) {
    for (Table& t : tables_)
      if (t.stage == s.number && std::string_view(t.what) == what)
        return &t;
    return nullptr;
  }

  /// A count of a table: the table is made that much longer, its rows placed
  /// by index.
  void table_count(std::string_view key, std::string_view text, Stage& s, const char* what) {
    const double n = number(key, text, &s);
    const int count = std::isnan(n) ? 0 : static_cast<int>(n);
    Table* t = table_of(s, what);
    if (t == nullptr) {
      tables_.push_back(Table{s.number, what, 0, 0, 0, 0});
      t = &tables_.back();
    }
    t->line = line_;
    t->offset = t->listed >= t->stated ? t->stated : t->offset;
    t->stated = t->offset + count;
    t->listed = t->offset;
  }

  /// Makes a table at least size long, within the channel's limit of
  /// max_resp_table_count values (memory follows the rows listed, not the
  /// counts stated); false with a fault beyond it.
  template <class T>
  bool grow(std::vector<T>& table, std::size_t size, Stage& s) {
    if (size <= table.size())
      return true;
    if (table_values_ + (size - table.size()) > std::size_t(max_resp_table_count)) {
      unreadable(&s, "the tables of the channel hold more than " +
                         std::to_string(max_resp_table_count) + " values");
      return false;
    }
    table_values_ += size - table.size();
    table.resize(size);
    return true;
  }

  /// Places one row of a table; a row before its count or beyond it is a fault.
  void table_row(std::string_view text, Stage& s, const char* what) {
    Table* t = table_of(s, what);
    const bool list = std::string_view(what) == "responses";
    const std::vector<std::string> names =
        list ? std::vector<std::string>{"frequency", "amplitude", "amplitude error", "phase"}
             : std::vector<std::string>{"value"};
    if (t != nullptr)
      ++t->listed; // listed, whether it can be read or not
    const auto read =
        read_resp_row(text, list ? "response" : "coefficient", max_resp_table_count - 1, names);
    if (!read)
      return unreadable(&s, read.error());
    const RespTableRow& row = *read;
    if (t == nullptr || t->offset + row.index >= t->stated)
      return unreadable(&s, std::string(list ? "response " : "coefficient ") +
                                std::to_string(row.index) + " lies beyond the stated number of " +
                                what + " (" +
                                std::to_string(t == nullptr ? 0 : t->stated - t->offset) + ")");
    const auto k = static_cast<std::size_t>(t->offset + row.index);
    std::vector<double>& values =
        std::string_view(what) == "denominators" ? s.denominators : s.numerators;
    if (list && grow(s.response_list, k + 1, s))
      s.response_list[k] = ResponsePoint{row.values[0], row.values[1], row.values[3]};
    else if (!list && grow(values, k + 1, s))
      values[k] = row.values[0];
  }

  /// Coefficients (B054), FIR (B061) and response list (B055) lines.
  void table_line(std::string_view key, std::string_view text) {
    Stage* s = current();
    if (s == nullptr)
      return;
    if (key == "B061F05")
      return fir_symmetry(resp_field_value(text), *s);
    static constexpr struct {
      std::string_view count, row;
      const char* what;
    } tables[] = {{"B054F07", "B054F08", "numerators"},
                  {"B054F10", "B054F11", "denominators"},
                  {"B061F08", "B061F09", "coefficients"},
                  {"B055F06", "B055F07", "responses"}};
    for (const auto& t : tables) {
      if (key == t.count)
        table_count(key, text, *s, t.what);
      if (key == t.row)
        table_row(text, *s, t.what);
    }
  }

  /// B061F05: A no symmetry, B odd, C even.
  void fir_symmetry(std::string_view value, Stage& s) {
    const char code = value.empty() ? ' ' : value.front();
    s.symmetry = code == 'A'   ? "NONE"
                 : code == 'B' ? "ODD"
                 : code == 'C' ? "EVEN"
                               : std::string(value);
  }

  /// Decimation (B057): input rate and factor of the stage it names.
  void decimation_line(std::string_view key, std::string_view text) {
    if (key == "B057F03") {
      const double n = number(key, text, nullptr);
      decimation_target_ = std::isnan(n) ? -1 : stage_index(static_cast<int>(n));
      return;
    }
    if (decimation_target_ < 0 || (key != "B057F04" && key != "B057F05"))
      return;
    Stage& s = ch_.stages[decimation_target_];
    const double v = number(key, text, &s);
    s.has_decimation = true;
    if (key == "B057F04")
      s.decimation_input_rate = v;
    else
      s.decimation_factor = std::isnan(v) ? 0 : static_cast<int>(v);
  }

  /// Tables with fewer rows than stated, as faults of their stages at the line
  /// of their count.
  void check_tables() {
    for (const Table& t : tables_) {
      if (t.listed >= t.stated)
        continue;
      for (Stage& s : ch_.stages)
        if (s.number == t.stage) {
          s.unreadable = true;
          ch_.faults.push_back("line " + std::to_string(t.line) + ": stage " +
                               std::to_string(t.stage) + ": " + std::to_string(t.listed) +
                               " of the " + std::to_string(t.stated) + " " + t.what +
                               " stated are listed");
        }
    }
    tables_.clear();
  }

  void pole_zero_line(std::string_view key, std::string_view text) {
    Stage* s = current();
    if (s == nullptr)
      return;
    if (key == "B053F07" || key == "B053F08") {
      (key == "B053F07" ? s->normalization_factor : s->normalization_frequency) =
          number(key, text, s);
      s->has_normalization = true;
    } else if (key == "B053F09" || key == "B053F14") {
      // The stated count sizes the table before its rows come. With an unreadable count the table
      // is empty, and rows are then counted but not placed.
      const double n = number(key, text, s);
      (key == "B053F09" ? s->zeros : s->poles).resize(std::isnan(n) ? 0 : std::size_t(n));
      (key == "B053F09" ? s->listed_zeros : s->listed_poles) = 0;
    } else if (key == "B053F10" || key == "B053F15") {
      root_line(key == "B053F10", text, *s);
    }
  }

  void root_line(bool zero, std::string_view text, Stage& s) {
    std::vector<Root>& roots = zero ? s.zeros : s.poles;
    int& listed = zero ? s.listed_zeros : s.listed_poles;
    listed = std::max(listed, 0) + 1;
    const auto row = read_resp_root(text, zero ? "zero" : "pole");
    if (!row) {
      unreadable(&s, row.error());
      return;
    }
    const auto k = static_cast<std::size_t>(row->index);
    if (k < roots.size()) // a row beyond the stated count is counted, not placed
      roots[k] = Root{row->re, row->im};
  }

  void gain_line(std::string_view key, std::string_view text) {
    if (key == "B058F03") {
      const double n = number(key, text, nullptr);
      // An unreadable stage number clears the target, so the gain and frequency lines after it are
      // ignored and not credited to the stage before.
      gain_target_ = std::isnan(n) ? std::nullopt : std::optional<int>(static_cast<int>(n));
      if (gain_target_ && *gain_target_ == 0)
        ch_.sensitivity.present = true;
      return;
    }
    if (!gain_target_ || (key != "B058F04" && key != "B058F05"))
      return;
    const bool is_value = key == "B058F04";
    // Stage 0 is a stage of its own only in files whose sole pole-zero
    // blockette is numbered 0.
    bool has_stage = *gain_target_ != 0;
    for (const Stage& s : ch_.stages)
      has_stage = has_stage || s.number == 0;
    // A target of 3 creates stage 3 if needed, as a gain-only stage. A target of 0 gives null
    // unless a stage 0 exists; if it does, the value goes to both the sensitivity and that stage.
    Stage* stage = has_stage ? &stage_numbered(*gain_target_) : nullptr;
    const double v = number(key, text, stage);
    if (*gain_target_ == 0) {
      (is_value ? ch_.sensitivity.value : ch_.sensitivity.frequency) = v;
      // Joined with the earlier state, so a readable frequency does not clear the mark left by an
      // unreadable value.
      ch_.sensitivity.unreadable = ch_.sensitivity.unreadable || std::isnan(v);
    }
    if (stage == nullptr)
      return;
    stage->has_gain = true;
    (is_value ? stage->gain : stage->gain_frequency) = v;
  }

public:
  /// Stops the reading with what is wrong in line number (from 1).
  void fail_at(int number, std::string what) {
    fault_ = ReadFault{name_ + ":" + std::to_string(number) + ": " + what, number};
  }

  /// Stops the reading with what is wrong with the text as a whole.
  void fail_whole(const std::string& what) { fault_ = ReadFault{name_ + ": " + what}; }

private:
  std::string name_;
  const ChannelSink& sink_;
  ReadSummary summary_;
  std::optional<ReadFault> fault_;
  ChannelEpoch ch_;
  bool has_channel_ = false;
  int current_ = -1;
  int line_ = 0;
  std::string pending_type_;
  StageKind pending_kind_ = StageKind::analog_other;
  std::optional<int> gain_target_;
  int decimation_target_ = -1; ///< index of the stage of the B057 lines, -1 none
  std::vector<Table> tables_;
  std::size_t table_values_ = 0; ///< values in the tables of the channel so far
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
    if (is_resp_key(line))
      return true;
    // A line that is not blank has a first character, so front() is valid here.
    if (!trim(line).empty() && line.front() != '#')
      return false;
    comments = comments || !line.empty();
    // The LF of a CRLF shows up as an empty line, which changes nothing.
    pos = end + 1;
  }
  return comments;
}

namespace {

/// Splits text fed in chunks into lines ended by LF, CRLF or CR and hands
/// each to the reader; a line longer than max_resp_line_length stops the reading.
class LineFeeder {
public:
  explicit LineFeeder(RespReader& reader) : reader_(reader) {}

  /// False once reading has stopped.
  bool feed(std::string_view chunk) {
    for (std::size_t pos = 0; pos < chunk.size();) {
      // The flag outlives a chunk: "A\r" followed by "\nB" gives two lines, not three. If the LF
      // was the last character, the rest of the pass appends nothing and ends.
      if (after_cr_ && chunk[pos] == '\n')
        ++pos; // the LF of a CRLF
      after_cr_ = false;
      const std::size_t end = chunk.find_first_of("\r\n", pos);
      const std::size_t stop = end == std::string_view::npos ? chunk.size() : end;
      line_.append(chunk.substr(pos, stop - pos));
      // Tested after each append, so a file without line ends cannot fill the memory. The
      // unfinished line is number_ + 1, as number_ counts lines handed over.
      if (line_.size() > max_resp_line_length) {
        reader_.fail_at(number_ + 1, "the line is longer than " +
                                         std::to_string(max_resp_line_length) + " characters");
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
  // After a stop the overlong text is still in the feeder, so finish() must not hand it over.
  if (lines.feed(text))
    lines.finish();
  return reader.finish();
}

ReadResult read_resp_stream(const ByteSource& source, const std::string& name,
                            const ChannelSink& sink) {
  RespReader reader(name, sink);
  LineFeeder lines(reader);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::string error;
    const std::size_t n = source(buffer.data(), buffer.size(), error);
    if (!error.empty()) {
      reader.fail_whole("read error: " + error);
      return reader.finish();
    }
    if (n == 0)
      break;
    if (!lines.feed(std::string_view(buffer.data(), n)))
      return reader.finish();
  }
  lines.finish();
  return reader.finish();
}

ReadResult read_resp_file(const std::string& path, const ChannelSink& sink) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return base::fail(ReadFault{path + ": cannot be opened"});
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
