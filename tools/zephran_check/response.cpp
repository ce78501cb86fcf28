/*
 * Reads the frequency, stage and quantity options, evaluates a channel's response and writes it as
 * table rows, CSV rows or JSON. The readers return either a value or a message for the user.
 * evaluate_response takes the units from the stage range, works out the power of j 2 pi f that
 * leads to the quantity asked for, and applies it to the chain's value at each frequency. A
 * frequency without a value stays in the result with NaN and a reason, so the writers give a row
 * or element for it too.
 */
#include "tools/zephran_check/response.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "base/number_text.h"
#include "metadata/numbers.h"
#include "metadata/units.h"
#include "tools/zephran_check/dates.h"
#include "tools/zephran_check/report.h"

namespace zephran_check {
namespace {

using metadata::ChannelEpoch;
using metadata::Stage;

base::Result<double, std::string> positive_frequency(std::string_view text) {
  // Written as a negated "greater than" so that NaN is refused as well; a test for "at most 0"
  // would let it through.
  const auto v = base::read_number(metadata::trim(text));
  if (!v || !(*v > 0))
    return base::fail("\"" + std::string(text) + "\" is not a frequency above 0 Hz");
  return *v;
}

/// The units of the stages of the range: the input of the first, the output
/// of the last.
void range_units(const ChannelEpoch& c, StageRange range, ChannelResponse& r) {
  // First and last mean the order of c.stages, not the stage numbers. When no stage lies in the
  // range, both units stay empty.
  bool first = true;
  for (const Stage& s : c.stages) {
    if (s.number < range.first || s.number > range.last)
      continue;
    if (first)
      r.input_units = s.input.name;
    first = false;
    r.output_units = s.output.name;
  }
}

/// A unit of ground motion: its length ("M", "NM", ...) and the power of the
/// second it is divided by (0 displacement, 1 velocity, 2 acceleration);
/// power -1 when the unit is none of these.
struct Motion {
  std::string length;
  int power = -1;
};

// The lengths and suffixes are in upper case, so a match relies on unit_key giving that form.
Motion motion_of(const std::string& units) {
  const std::string key = metadata::unit_key(units);
  for (const char* length : {"NM", "UM", "MM", "CM", "M"}) {
    const std::string l = length;
    if (key.rfind(l, 0) != 0)
      continue;
    // The whole rest must be a known suffix, so a shorter length cannot claim a longer one: MM/S
    // tried as M leaves M/S, which matches nothing.
    const std::string rest = key.substr(l.size());
    if (rest.empty())
      return {l, 0};
    if (rest == "/S" || rest == "/SEC")
      return {l, 1};
    if (rest == "/S**2" || rest == "/S2" || rest == "/S/S" || rest == "/S^2" || rest == "/SEC**2")
      return {l, 2};
  }
  return {};
}

// Not to be called with as_file, which has no power of its own; evaluate_response tests for it
// first.
int power_of(Quantity q) {
  return q == Quantity::displacement ? 0 : q == Quantity::velocity ? 1 : 2;
}

// Gives one spelling per power, so NM/SEC asked for as velocity is reported as NM/S. The length is
// kept, and no scale factor is needed.
std::string motion_units(const std::string& length, int power) {
  return length + (power == 0 ? "" : power == 1 ? "/S" : "/S**2");
}

std::string six(double v) {
  if (!std::isfinite(v))
    return "-";
  return base::significant(v, 6);
}

std::string shortest(double v, const char* missing) {
  return std::isfinite(v) ? metadata::exact_text(v) : missing;
}

// Reads as "COUNTS per M/S", with "?" for a unit that is empty.
std::string units_text(const ChannelResponse& r) {
  return (r.output_units.empty() ? "?" : r.output_units) + " per " +
         (r.input_units.empty() ? "?" : r.input_units);
}

std::string csv_text(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos)
    return s;
  std::string out = "\"";
  for (const char c : s)
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

} // namespace

base::Result<std::vector<double>, std::string> read_frequencies(std::string_view text) {
  std::vector<double> out;
  // A single colon anywhere selects the log range; a text without one is read as a comma list.
  if (text.find(':') != std::string_view::npos) {
    const std::size_t a = text.find(':'), b = text.find(':', a + 1);
    if (b == std::string_view::npos)
      return base::fail(std::string("a log range is A:B:N (from A to B Hz, N frequencies)"));
    const auto low = positive_frequency(text.substr(0, a));
    const auto high = positive_frequency(text.substr(a + 1, b - a - 1));
    const auto n = base::read_whole_number(metadata::trim(text.substr(b + 1)), 1, 100000);
    // The messages come in the order of the parts, so with several wrong the first is reported.
    // Both bounds must hold values before they are compared below.
    if (!low)
      return base::fail(low.error());
    if (!high)
      return base::fail(high.error());
    if (!n)
      return base::fail(std::string("the count of a log range is a whole number from 1 to 100000"));
    if (*high < *low)
      return base::fail(std::string("a log range runs from the lower frequency to the higher"));
    // 0.1:10:3 has the ratio 100 and the exponents 0, 1/2 and 1, which gives 0.1, 1 and 10. A
    // count of 1 is handled apart, because its exponent would be 0/0.
    for (long long k = 0; k < *n; ++k)
      out.push_back(*n == 1 ? *low
                            : *low * std::pow(*high / *low, static_cast<double>(k) /
                                                                static_cast<double>(*n - 1)));
    return out;
  }
  // The "<=" lets an empty item after a trailing comma be read too: for "1," pos is 2, equal to
  // the size, and positive_frequency gets an empty text. After the last item pos is the size plus
  // 1, which ends the loop.
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find(',', pos);
    if (end == std::string_view::npos)
      end = text.size();
    const auto f = positive_frequency(text.substr(pos, end - pos));
    if (!f)
      return base::fail(f.error());
    out.push_back(*f);
    pos = end + 1;
  }
  return out;
}

base::Result<StageRange, std::string> read_stage_range(std::string_view text) {
  // The search starts at the second character, so a leading minus is not taken for the separator:
  // "-3" is read as one number and refused as below 0. Without a dash, substr takes the whole text
  // and the same number serves as both ends.
  const std::size_t dash = text.find('-', 1);
  const auto first = base::read_whole_number(metadata::trim(text.substr(0, dash)), 0, 1000000);
  const auto last =
      dash == std::string_view::npos
          ? first
          : base::read_whole_number(metadata::trim(text.substr(dash + 1)), 0, 1000000);
  // Equal ends are allowed, so "4-4" means the same as "4", while "5-2" is refused.
  if (!first || !last || *last < *first)
    return base::fail("\"" + std::string(text) +
                      "\" is not a range of stages A-B (stage numbers, A up to B) or one stage");
  // The limit of 1000000 set above keeps both numbers within a 32-bit int.
  return StageRange{static_cast<int>(*first), static_cast<int>(*last)};
}

base::Result<Quantity, std::string> read_quantity(std::string_view text) {
  if (text == "displacement")
    return Quantity::displacement;
  if (text == "velocity")
    return Quantity::velocity;
  if (text == "acceleration")
    return Quantity::acceleration;
  return base::fail("\"" + std::string(text) +
                    "\" is none of displacement, velocity and acceleration");
}

// Works on the frequencies passed in and does not read request.frequencies, so a caller such as
// the plot can use a list of its own.
ChannelResponse evaluate_response(const ChannelEpoch& c, const std::vector<double>& frequencies,
                                  const ResponseRequest& request) {
  ChannelResponse r;
  // Must run first: the conversion below starts from the input units it sets.
  range_units(c, request.stages, r);
  std::string not_converted;
  int change = 0; // the power of j 2 pi f the response is multiplied by
  if (request.as != Quantity::as_file) {
    const Motion m = motion_of(r.input_units);
    // The units stay as the file has them, and the reason is given to every frequency in the loop.
    if (m.power < 0) {
      not_converted = "input units " + (r.input_units.empty() ? "(none)" : r.input_units) +
                      " are not displacement, velocity or acceleration";
    } else {
      // From M/S to acceleration the change is 1 - 2 = -1, a division by j 2 pi f: at 1 Hz the
      // amplitude falls by a factor of 6.28 and the phase turns by -90 degrees. From M/S to
      // displacement it is +1, a multiplication. A negative change needs f above 0.
      change = m.power - power_of(request.as);
      r.input_units = motion_units(m.length, power_of(request.as));
    }
  }
  for (const double f : frequencies) {
    ResponseValue v;
    v.frequency = f;
    const ChainValue h = chain_response(c, f, request.stages);
    // The units are judged before the chain, so their reason hides one that chain_response may
    // give.
    v.not_evaluated = !not_converted.empty() ? not_converted : h.not_evaluated;
    if (v.not_evaluated.empty()) {
      const std::complex<double> value =
          h.value * std::pow(std::complex<double>(0, 2 * std::numbers::pi * f), change);
      v.amplitude = std::abs(value);
      v.phase = std::arg(value) * 180 / std::numbers::pi;
    } else {
      // The writers turn NaN into their missing mark; left at 0, the values would look like a real
      // response of zero.
      v.amplitude = v.phase = std::nan("");
    }
    r.values.push_back(v);
  }
  return r;
}

// The blanks follow the field widths in response_table_rows: 18, 20 and 20 on the first line, 15
// and 13 after the indent on the second. Change both together.
std::string response_table_heading() {
  return "CHANNEL            START                END                  UNITS\n"
         "    FREQUENCY (Hz)  AMPLITUDE     PHASE (degrees)\n";
}

std::string response_table_rows(const ChannelEpoch& c, const ChannelResponse& r) {
  auto date = [](const std::string& d) {
    const std::string iso = report_date(d);
    return iso.empty() ? std::string("open") : iso;
  };
  char line[512];
  std::snprintf(line, sizeof line, "%-18s %-20s %-20s %s\n", c.id().c_str(),
                date(c.start_date).c_str(), date(c.end_date).c_str(), units_text(r).c_str());
  std::string out = line;
  for (const ResponseValue& v : r.values) {
    // The strings behind the c_str() calls are temporaries that live until the end of this
    // statement, so the pointers hold for the whole call. The reason takes the place of the phase,
    // the last column, where its length does not disturb the others.
    std::snprintf(line, sizeof line, "    %-15s %-13s %s\n", six(v.frequency).c_str(),
                  v.not_evaluated.empty() ? six(v.amplitude).c_str() : "-",
                  v.not_evaluated.empty() ? six(v.phase).c_str()
                                          : ("- (" + v.not_evaluated + ")").c_str());
    out += line;
  }
  return out;
}

std::string response_csv_heading() {
  return "file,channel,start,end,input_units,output_units,frequency,amplitude,phase,"
         "not_evaluated\n";
}

std::string response_csv_rows(const std::string& file, const ChannelEpoch& c,
                              const ChannelResponse& r) {
  // These seven fields are the same on every row, so they are built once, with the comma that
  // leads to the frequency.
  const std::string head = csv_text(file) + "," + csv_text(c.id()) + "," +
                           report_date(c.start_date) + "," + report_date(c.end_date) + "," +
                           csv_text(r.input_units) + "," + csv_text(r.output_units) + ",";
  std::string out;
  // Without values the result is empty, with no row for the channel.
  for (const ResponseValue& v : r.values)
    out += head + shortest(v.frequency, "") + "," + shortest(v.amplitude, "") + "," +
           shortest(v.phase, "") + "," + csv_text(v.not_evaluated) + "\n";
  return out;
}

std::string response_json_object(const std::string& file, const ChannelEpoch& c,
                                 const ChannelResponse& r) {
  auto date = [](const std::string& d) {
    const std::string iso = report_date(d);
    return iso.empty() ? std::string("null") : json_string(iso);
  };
  std::string out = "{\"file\":" + json_string(file) + ",\"channel\":" + json_string(c.id()) +
                    ",\"start\":" + date(c.start_date) + ",\"end\":" + date(c.end_date) +
                    ",\"input_units\":" + json_string(r.input_units) +
                    ",\"output_units\":" + json_string(r.output_units) + ",\"response\":[";
  // Either amplitude and phase are null and not_evaluated holds the reason, or not_evaluated is
  // null. Units that are empty stay empty strings.
  for (std::size_t k = 0; k < r.values.size(); ++k) {
    const ResponseValue& v = r.values[k];
    out +=
        std::string(k ? "," : "") + "{\"frequency\":" + json_number(v.frequency) +
        ",\"amplitude\":" + json_number(v.amplitude) + ",\"phase\":" + json_number(v.phase) +
        ",\"not_evaluated\":" + (v.not_evaluated.empty() ? "null" : json_string(v.not_evaluated)) +
        "}";
  }
  return out + "]}";
}

} // namespace zephran_check
