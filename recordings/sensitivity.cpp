#include "recordings/sensitivity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "base/number_text.h"
#include "metadata/stationxml.h"
#include "metadata/units.h"
#include "platform/files.h"

namespace recordings {
namespace {

/// The units shown for a unit that StationXML writes in capitals, and how
/// many of them one written unit is. Ground motion in metres becomes
/// nanometres, so that the values of a seismogram are not lost when Tealwave
/// stores them with three decimals.
struct ShownUnit {
  std::string name;
  double per_written = 1;
};

ShownUnit shown_unit(const std::string& name) {
  const std::string u = metadata::unit_key(name);
  const struct {
    const char* written;
    const char* shown;
    double per_written;
  } table[] = {{"M", "nm", 1e9},
               {"M/S", "nm/s", 1e9},
               {"M/S**2", "nm/s**2", 1e9},
               {"M/S/S", "nm/s**2", 1e9},
               {"M/S2", "nm/s**2", 1e9},
               {"NM", "nm", 1},
               {"NM/S", "nm/s", 1},
               {"NM/S**2", "nm/s**2", 1},
               {"PA", "Pa", 1},
               {"HPA", "hPa", 1},
               {"V", "V", 1},
               {"RAD", "rad", 1},
               {"RAD/S", "rad/s", 1}};
  for (const auto& t : table)
    if (u == t.written)
      return {t.shown, t.per_written};
  return {name.empty() ? std::string("input units") : name, 1};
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

Result<Scaling> find_sensitivity(const std::string& path, const std::string& channel,
                                 Microseconds at) {
  // The file is read as a stream, whatever its size: its head tells what it is.
  const platform::FileRead head = platform::read_file_head(path, 4096);
  if (!head)
    return base::fail(path + ": " + head.error().message);
  if (!metadata::looks_like_stationxml(head->text))
    return base::fail(path + ": it is not a StationXML file");
  std::vector<std::string> ids;
  std::vector<metadata::ChannelEpoch> kept; // at most one: the epoch that holds the time
  bool named = false;
  const metadata::ReadResult result =
      metadata::read_stationxml_file(path, [&](metadata::ChannelEpoch& e) {
        if (std::find(ids.begin(), ids.end(), e.id()) == ids.end())
          ids.push_back(e.id());
        if (e.id() != channel)
          return;
        named = true;
        if (kept.empty() && holds(e, at))
          kept.push_back(std::move(e));
      });
  if (!result)
    return base::fail(result.error().message);
  const metadata::ChannelEpoch* found = kept.empty() ? nullptr : &kept.front();
  const std::string where = path + ": ";
  if (!named) {
    return base::fail(where + "it has no channel " + channel +
                      (ids.empty() ? "" : "; it holds " + list(ids)));
  }
  if (!found)
    return base::fail(where + "no epoch of " + channel + " holds " + iso_text(at));
  const metadata::Sensitivity& s = found->sensitivity;
  if (!s.present || !std::isfinite(s.value) || s.value == 0)
    return base::fail(where + channel + " (line " + std::to_string(found->line) +
                      ") has no overall sensitivity");
  if (!s.output.name.empty() && !metadata::is_counts(s.output.name))
    return base::fail(where + "the sensitivity of " + channel + " gives " + s.output.name +
                      ", not counts");
  const ShownUnit unit = shown_unit(s.input.name);
  const Scaling out{s.value / unit.per_written, unit.name, s.frequency};
  if (!std::isnormal(out.sensitivity)) { // a denormal one, or one lost in the units' factor
    return base::fail(where + "the overall sensitivity " + base::significant(s.value, 6) + " of " +
                      channel + " is too small to divide by");
  }
  return out;
}

} // namespace recordings
