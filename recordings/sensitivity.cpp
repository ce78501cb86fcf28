#include "recordings/sensitivity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "metadata/stationxml.h"
#include "platform/files.h"

namespace recordings {
namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

/// The usual spelling of a unit that StationXML writes in capitals.
std::string unit_text(const std::string& name) {
  const std::string u = upper(name);
  const struct {
    const char* written;
    const char* shown;
  } table[] = {{"M", "m"},         {"M/S", "m/s"},   {"M/S**2", "m/s**2"}, {"M/S/S", "m/s**2"},
               {"M/S2", "m/s**2"}, {"NM", "nm"},     {"NM/S", "nm/s"},     {"NM/S**2", "nm/s**2"},
               {"PA", "Pa"},       {"HPA", "hPa"},   {"V", "V"},           {"RAD", "rad"},
               {"RAD/S", "rad/s"}};
  for (const auto& t : table)
    if (u == t.written)
      return t.shown;
  return name.empty() ? std::string("input units") : name;
}

/// Whether an epoch's dates, as written, hold the time (an absent or
/// unreadable date leaves that side open).
bool holds(const metadata::ChannelEpoch& e, Microseconds at) {
  const auto start = parse_iso(e.start_date.substr(0, 26));
  const auto end = parse_iso(e.end_date.substr(0, 26));
  return (!start || *start <= at) && (!end || at < *end);
}

std::string list(const std::vector<std::string>& ids) {
  std::string s;
  for (std::size_t i = 0; i < ids.size() && i < 12; ++i)
    s += (i ? " " : "") + ids[i];
  return ids.size() > 12 ? s + " ..." : s;
}

} // namespace

bool find_sensitivity(const std::string& path, const std::string& channel, Microseconds at,
                      Scaling& out, std::string& error) {
  std::string text;
  if (!platform::read_whole_file(path, text, error)) {
    error = path + ": " + error;
    return false;
  }
  if (!metadata::looks_like_stationxml(text)) {
    error = path + ": it is not a StationXML file";
    return false;
  }
  std::vector<std::string> ids;
  std::vector<metadata::ChannelEpoch> kept; // at most one: the epoch that holds the time
  bool named = false;
  const metadata::ReadResult result =
      metadata::read_stationxml_buffer(text, path, [&](metadata::ChannelEpoch& e) {
        if (std::find(ids.begin(), ids.end(), e.id()) == ids.end())
          ids.push_back(e.id());
        if (e.id() != channel)
          return;
        named = true;
        if (kept.empty() && holds(e, at))
          kept.push_back(std::move(e));
      });
  if (!result.ok) {
    error = result.message;
    return false;
  }
  const metadata::ChannelEpoch* found = kept.empty() ? nullptr : &kept.front();
  const std::string where = path + ": ";
  if (!named) {
    error = where + "it has no channel " + channel + (ids.empty() ? "" : "; it holds " + list(ids));
    return false;
  }
  if (!found) {
    error = where + "no epoch of " + channel + " holds " + iso_text(at);
    return false;
  }
  const metadata::Sensitivity& s = found->sensitivity;
  if (!s.present || !std::isfinite(s.value) || s.value == 0) {
    error = where + channel + " (line " + std::to_string(found->line) +
            ") has no overall sensitivity";
    return false;
  }
  const std::string output = upper(s.output.name);
  if (!output.empty() && output != "COUNTS" && output != "COUNT") {
    error = where + "the sensitivity of " + channel + " gives " + s.output.name +
            ", not counts";
    return false;
  }
  out = Scaling{s.value, unit_text(s.input.name), s.frequency};
  return true;
}

} // namespace recordings
