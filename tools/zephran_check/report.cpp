/*
 * Turns a finished channel report into text for three outputs: padded table lines, CSV records and
 * JSON objects. The functions return strings and keep no state, so the caller sets the order: a
 * heading first, then one piece per channel, and for JSON also the commas between objects and the
 * closing of the list. Values that are NaN or infinite pass through number_or, which puts in the
 * missing mark of each form: "-", an empty field or null.
 */
#include "tools/zephran_check/report.h"

#include <cmath>
#include <cstdio>

#include "base/number_text.h"
#include "metadata/numbers.h"
#include "tools/zephran_check/dates.h"

namespace zephran_check {
namespace {

enum class Digits { six, deviation, shortest };

/// The text of v with six significant digits, as a signed deviation with
/// three, or the shortest that reads back as v; missing when v is NaN or
/// infinite.
std::string number_or(double v, Digits digits, const char* missing) {
  // Tested before any formatting, so the calls below see finite values alone.
  if (!std::isfinite(v))
    return missing;
  switch (digits) {
  case Digits::six:
    return base::significant(v, 6);
  case Digits::deviation:
    return base::exponent_form(v, 2, true);
  case Digits::shortest:
    // Leaves the switch instead of returning, so the function ends in a return whatever value
    // digits holds.
    break;
  }
  return metadata::exact_text(v);
}

std::string g(double v) { return number_or(v, Digits::six, "-"); }
std::string deviation(double v) { return number_or(v, Digits::deviation, "-"); }
std::string csv_number(double v) { return number_or(v, Digits::shortest, ""); }

/// A date in the table: ISO 8601, "open" for an open end.
std::string table_date(const std::string& written) {
  const std::string d = report_date(written);
  return d.empty() ? "open" : d;
}

std::string high_pass(const ChannelReport& r) {
  // Period and damping are shown together or not at all: one non-finite value hides the other too.
  if (!r.has_high_pass || !std::isfinite(r.hp_period) || !std::isfinite(r.hp_damping))
    return "-";
  return "T=" + base::significant(r.hp_period, 4) + " s h=" + base::significant(r.hp_damping, 4);
}

/// Appends text padded to width (at least one blank after it).
void cell(std::string& line, const std::string& text, std::size_t width) {
  line += text;
  // Text as long as its column or longer still gets one blank: 18 characters in a width of 19 get
  // one, and so do 19, which shifts the rest of that row by one but keeps the cells apart.
  line.append(text.size() < width ? width - text.size() : 1, ' ');
}

const char* level_name(Level l) { return l == Level::error ? "error" : "note"; }

struct Column {
  const char* heading;
  std::size_t width;
};

// The order here must be that of the values array in table_row, which is indexed by the position
// in this list. Width 0 suits the last column: its text gets a single blank, which is then trimmed
// from the line.
constexpr Column columns[] = {
    {"CHANNEL", 19},   {"START", 21},      {"END", 21},       {"TYPE", 16},    {"Z/P", 6},
    {"A0 STATED", 13}, {"A0 EXACT", 13},   {"A0 DEV", 11},    {"FNORM", 9},    {"GAIN", 12},
    {"AT HZ", 9},      {"GAIN@FNORM", 12}, {"GAIN KIND", 17}, {"HIGH-PASS", 0}};

std::string csv_field(const std::string& s) {
  // A comma, a quote or a line feed would be read as the structure of the CSV; other text goes out
  // unquoted.
  if (s.find_first_of(",\"\n") == std::string::npos)
    return s;
  std::string out = "\"";
  for (char c : s) {
    // A quote inside a quoted field is written twice: a"b becomes "a""b".
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

std::string findings_text(const ChannelReport& r) {
  std::string out;
  for (const Finding& f : r.findings) {
    // Each finding adds at least its level name, so out is empty just before the first one.
    if (!out.empty())
      out += "; ";
    out += std::string(level_name(f.level)) + " " + f.code + ": " + f.text;
  }
  return out;
}

} // namespace

std::string table_heading() {
  std::string line;
  for (const Column& c : columns)
    cell(line, c.heading, c.width);
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return line + "\n";
}

std::string table_file_line(const std::string& file) { return "# " + file + "\n"; }

std::string table_row(const ChannelReport& r) {
  const bool c = r.checkable;
  // The zero and pole counts are turned to text without a test for a missing value, so checkable
  // decides whether they show. a0_exact, a0_deviation and gain_at_fnorm do not look at it: they
  // show "-" when they are not finite.
  const std::string values[] = {
      r.id,
      table_date(r.start_date),
      table_date(r.end_date),
      r.stage_kind,
      c ? std::to_string(r.zeros) + "/" + std::to_string(r.poles) : "-",
      c ? g(r.a0_stated) : "-",
      g(r.a0_exact),
      deviation(r.a0_deviation),
      c ? g(r.fnorm) : "-",
      c && r.has_gain ? g(r.gain) : "-",
      c && r.has_gain ? g(r.gain_frequency) : "-",
      g(r.gain_at_fnorm),
      r.gain_kind.empty() ? "-" : r.gain_kind,
      high_pass(r),
  };
  std::string line;
  // Runs over the columns, so values needs an entry for each of them; the compiler does not check
  // that the two arrays agree.
  for (std::size_t i = 0; i < std::size(columns); ++i)
    cell(line, values[i], columns[i].width);
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  line += "\n";
  for (const Finding& f : r.findings) {
    line += std::string("    ") + level_name(f.level) + " " + f.code + ": " + f.text + "\n";
  }
  return line;
}

// These 27 names stand in the order of the fields array in csv_row; a field added, moved or
// dropped there needs the same change here.
std::string csv_heading() {
  return "file,channel,start,end,sensor,type,checkable,zeros,poles,a0_stated,a0_exact,"
         "a0_deviation,fnorm,gain,gain_frequency,gain_response,gain_at_fnorm,gain_kind,"
         "hp_period,hp_damping,asymptotic_gain,chain_amplitude,chain_phase,chain_rate,errors,notes,"
         "findings\n";
}

std::string csv_row(const ChannelReport& r) {
  std::size_t errors = 0, notes = 0;
  // What is not an error counts as a note, the same split as in level_name.
  for (const Finding& f : r.findings)
    (f.level == Level::error ? errors : notes) += 1;
  const bool c = r.checkable;
  const std::string fields[] = {
      csv_field(r.file),
      csv_field(r.id),
      csv_field(report_date(r.start_date)),
      csv_field(report_date(r.end_date)),
      csv_field(r.sensor),
      csv_field(r.stage_kind),
      c ? "yes" : "no",
      c ? std::to_string(r.zeros) : "",
      c ? std::to_string(r.poles) : "",
      c ? csv_number(r.a0_stated) : "",
      csv_number(r.a0_exact),
      csv_number(r.a0_deviation),
      c ? csv_number(r.fnorm) : "",
      c && r.has_gain ? csv_number(r.gain) : "",
      c && r.has_gain ? csv_number(r.gain_frequency) : "",
      csv_number(r.gain_response),
      csv_number(r.gain_at_fnorm),
      csv_field(r.gain_kind),
      csv_number(r.hp_period),
      csv_number(r.hp_damping),
      csv_number(r.asymptotic_gain),
      csv_number(r.chain_amplitude),
      csv_number(r.chain_phase),
      csv_number(r.chain_rate),
      std::to_string(errors),
      std::to_string(notes),
      csv_field(findings_text(r)),
  };
  std::string line;
  for (const std::string& f : fields) {
    if (!line.empty())
      line += ",";
    line += f;
  }
  return line + "\n";
}

namespace {

/// The length of the well-formed UTF-8 character at s[i] (1 to 4 bytes), or
/// 0 when the bytes there are not one.
std::size_t utf8_length(const std::string& s, std::size_t i) {
  // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80)
    return 1;
  // 0xC0 and 0xC1 could only start overlong forms and 0xF5 and above lie beyond U+10FFFF, so they
  // get 0, as does a continuation byte in first place.
  std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  // Must come before the loop, which reads up to s[i + n - 1]; a character cut off by the end of
  // the string counts as malformed.
  if (n == 0 || i + n > s.size())
    return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
  // There is a second byte here, since one-byte characters have returned above. Its range is
  // narrower after four lead bytes: ED A0 80, for one, would encode the surrogate U+D800.
  const unsigned char second = byte(i + 1);
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || // overlong, surrogate
      (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))   // overlong, beyond U+10FFFF
    return 0;
  return n;
}

} // namespace

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = utf8_length(s, i);
    // ASCII has length 1, so c is at least 0x80 here and takes two bytes: 0xE9 gives 0xC0 | 3 =
    // 0xC3 and 0x80 | 0x29 = 0xA9.
    if (n == 0) { // not UTF-8: the byte taken as Latin-1
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
    } else {
      out.append(s, i, n);
    }
    // After a malformed byte only that byte is passed over, so the next one is judged afresh: in
    // C3 28 the 28 is still read as "(".
    i += n == 0 ? 1 : n;
  }
  return out + "\"";
}

std::string json_number(double v) { return number_or(v, Digits::shortest, "null"); }

const char* version() { return TZ_VERSION; }

// Leaves the channel array and the outer object open; the text is valid JSON only once "]}"
// follows the last channel.
std::string json_heading() {
  return std::string("{\"schema\":") + json_string(json_schema) +
         ",\"version\":" + json_string(version()) + ",\"channels\":[\n";
}

namespace {

/// A date in JSON: ISO 8601, null for an open end.
std::string json_date(const std::string& written) {
  const std::string d = report_date(written);
  return d.empty() ? "null" : json_string(d);
}

} // namespace

// Missing values become null, but an empty sensor or type stays an empty string. Unlike the table,
// a high-pass with a non-finite period keeps its object and has null in that member alone.
std::string json_object(const ChannelReport& r) {
  const bool c = r.checkable;
  // A value that does not apply is null even when it holds a finite number, such as the gain of a
  // channel without one.
  auto num = [&](double v, bool applies) { return applies ? json_number(v) : "null"; };
  std::string out =
      "{\"file\":" + json_string(r.file) + ",\"channel\":" + json_string(r.id) +
      ",\"start\":" + json_date(r.start_date) + ",\"end\":" + json_date(r.end_date) +
      ",\"sensor\":" + json_string(r.sensor) + ",\"type\":" + json_string(r.stage_kind) +
      ",\"checkable\":" + (c ? "true" : "false") +
      ",\"zeros\":" + (c ? std::to_string(r.zeros) : "null") +
      ",\"poles\":" + (c ? std::to_string(r.poles) : "null") +
      ",\"a0_stated\":" + num(r.a0_stated, c) + ",\"a0_exact\":" + json_number(r.a0_exact) +
      ",\"a0_deviation\":" + json_number(r.a0_deviation) + ",\"fnorm\":" + num(r.fnorm, c) +
      ",\"gain\":" + num(r.gain, c && r.has_gain) +
      ",\"gain_frequency\":" + num(r.gain_frequency, c && r.has_gain) +
      ",\"gain_response\":" + json_number(r.gain_response) +
      ",\"gain_at_fnorm\":" + json_number(r.gain_at_fnorm) +
      ",\"gain_kind\":" + (r.gain_kind.empty() ? "null" : json_string(r.gain_kind)) +
      ",\"high_pass\":" +
      (r.has_high_pass ? "{\"period\":" + json_number(r.hp_period) +
                             ",\"damping\":" + json_number(r.hp_damping) +
                             ",\"asymptotic_gain\":" + json_number(r.asymptotic_gain) + "}"
                       : "null") +
      ",\"chain_amplitude\":" + json_number(r.chain_amplitude) +
      ",\"chain_phase\":" + json_number(r.chain_phase) +
      ",\"chain_rate\":" + json_number(r.chain_rate) + ",\"findings\":[";
  for (std::size_t i = 0; i < r.findings.size(); ++i) {
    const Finding& f = r.findings[i];
    // The level needs no escaping, as level_name returns one of two fixed words; code and text go
    // through json_string.
    out += std::string(i ? "," : "") + "{\"level\":\"" + level_name(f.level) +
           "\",\"code\":" + json_string(f.code) + ",\"text\":" + json_string(f.text) + "}";
  }
  return out + "]}";
}

} // namespace zephran_check
