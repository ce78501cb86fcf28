/*
 * Turns the sensor stage of a channel epoch into RESP lines, and the epoch's codes and start date
 * into a file name. sensor_stage_resp_lines first decides whether the stage can be written and
 * which gain goes with it, then builds the lines with small helpers that put values in fixed
 * columns. An empty list is its one sign that nothing can be written; no message comes with it.
 */
#include "metadata/resp_writer.h"

#include <cstdio>

#include "metadata/numbers.h"

namespace metadata {
namespace {

/// A header line (B050, B052): the label, then the value from the 26th character.
std::string header_line(const std::string& label, const std::string& value) {
  std::string line = label;
  // resize pads with blanks but would also cut a longer label, so a label must stay below 25
  // characters; "B052F22     Start date:" has 23.
  line.resize(25, ' ');
  return line + value;
}

/// A stage line: the label, then the value from the 52nd character.
std::string field_line(const std::string& label, const std::string& value) {
  std::string line = label;
  line.resize(51, ' ');
  return line + value;
}

std::string units_text(const Units& u) {
  if (u.description.empty())
    return u.name;
  return u.name + " - " + u.description;
}

std::string root_line(const char* key, std::size_t index, const Root& r) {
  char head[32];
  // The key takes 10 characters, so after two blanks the index fills characters 13 to 15, and
  // read_resp_root, which starts at the 12th, finds it as its first item. The two zeros at the end
  // fill the error columns.
  std::snprintf(head, sizeof head, "%s  %3zu  ", key, index);
  return std::string(head) + exact_text(r.re) + "  " + exact_text(r.im) + "  0  0";
}

std::string code_for_name(const std::string& code) {
  std::string out;
  for (char c : code) {
    // Spelled-out ranges keep the result independent of the locale. "2012-03-12T20:28:00" becomes
    // "2012-03-12T20-28-00".
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (c != ' ')
      out += keep ? c : '-';
  }
  return out;
}

} // namespace

std::vector<std::string> sensor_stage_resp_lines(const ChannelEpoch& c) {
  const Stage* s = c.sensor_stage();
  // The null test must come first, as the others read the stage. An unreadable sensitivity matters
  // only when the stage has no gain of its own, because only then would it be written as the gain.
  if (s == nullptr || (s->kind != StageKind::laplace_rad && s->kind != StageKind::laplace_hz) ||
      s->unreadable || (!s->has_gain && c.sensitivity.present && c.sensitivity.unreadable)) {
    return {};
  }
  // Gain and frequency are replaced together, since a gain holds at the frequency it was given
  // for.
  double gain = 1, gain_frequency = s->normalization_frequency;
  if (s->has_gain) {
    gain = s->gain;
    gain_frequency = s->gain_frequency;
  } else if (c.sensitivity.present) {
    gain = c.sensitivity.value;
    gain_frequency = c.sensitivity.frequency;
  }
  // Both blockettes carry stage number 1 whatever the stage's own number, which is kept in the
  // comment line at the top. The two must agree, or the gain would belong to another stage than
  // the poles and zeros.
  std::vector<std::string> lines = {
      "#",
      "# " + c.id() + ", stage " + std::to_string(s->number) + " (the sensor)",
      "#",
      header_line("B050F03     Station:", c.station),
      header_line("B050F16     Network:", c.network),
      header_line("B052F03     Location:", c.location.empty() ? "??" : c.location),
      header_line("B052F04     Channel:", c.channel),
      header_line("B052F22     Start date:", c.start_date),
      header_line("B052F23     End date:", c.end_date.empty() ? "No Ending Time" : c.end_date),
      "#",
      field_line("B053F03     Transfer function type:", s->kind == StageKind::laplace_rad
                                                            ? "A [Laplace Transform (Rad/sec)]"
                                                            : "B [Analog (Hz)]"),
      field_line("B053F04     Stage sequence number:", "1"),
      field_line("B053F05     Response in units lookup:", units_text(s->input)),
      field_line("B053F06     Response out units lookup:", units_text(s->output)),
      field_line("B053F07     A0 normalization factor:", exact_text(s->normalization_factor)),
      field_line("B053F08     Normalization frequency:", exact_text(s->normalization_frequency)),
      field_line("B053F09     Number of zeroes:", std::to_string(s->zeros.size())),
      field_line("B053F14     Number of poles:", std::to_string(s->poles.size())),
      "#              Complex zeroes:",
      "#              i  real  imag  real_error  imag_error",
  };
  for (std::size_t k = 0; k < s->zeros.size(); ++k)
    lines.push_back(root_line("B053F10-13", k, s->zeros[k]));
  lines.push_back("#              Complex poles:");
  lines.push_back("#              i  real  imag  real_error  imag_error");
  for (std::size_t k = 0; k < s->poles.size(); ++k)
    lines.push_back(root_line("B053F15-18", k, s->poles[k]));
  lines.push_back("#");
  lines.push_back(field_line("B058F03     Stage sequence number:", "1"));
  lines.push_back(field_line("B058F04     Sensitivity:", exact_text(gain)));
  // The unit follows a blank, where read_resp_number ends its item, so it does not disturb the
  // number.
  lines.push_back(
      field_line("B058F05     Frequency of sensitivity:", exact_text(gain_frequency) + " HZ"));
  lines.push_back(field_line("B058F06     Number of calibrations:", "0"));
  return lines;
}

std::string resp_file_name(const ChannelEpoch& c) {
  // An empty location keeps both its points, as in "RESP.IU.ANMO..BHZ", while a missing start date
  // drops its point too.
  return "RESP." + code_for_name(c.network) + "." + code_for_name(c.station) + "." +
         code_for_name(c.location == "??" ? "" : c.location) + "." + code_for_name(c.channel) +
         (c.start_date.empty() ? "" : "." + code_for_name(c.start_date));
}

} // namespace metadata
