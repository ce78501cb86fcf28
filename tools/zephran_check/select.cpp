/*
 * Decides which channel epochs a run reports and which findings it drops. Patterns and ignore
 * rules are parsed from text first, and a malformed one comes back as a message; matching then
 * compares codes through one shared wildcard matcher that ignores case. No state is kept between
 * calls.
 */
#include "tools/zephran_check/select.h"

#include <algorithm>
#include <cctype>

namespace zephran_check {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

/// A location as written, with the forms of an empty one ("??", "--", blanks) made empty.
std::string_view location_code(std::string_view written) {
  const std::size_t first = written.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  written = written.substr(first, written.find_last_not_of(' ') - first + 1);
  return written == "??" || written == "--" ? std::string_view() : written;
}

bool pattern_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '*' ||
         c == '?';
}

// Stripping "\r" lets ignore rules with CRLF line ends read like those with plain ones.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

// On a mismatch the last "*" takes one more character and matching resumes after it. "B*Z" on
// "BHZZ": the star first takes nothing, then "H"; "Z" matches the third character, but text is
// left, so the star takes "HZ" and the last "Z" fits.
bool wildcard_match(std::string_view pattern, std::string_view text) {
  // Greedy with one point to go back to: the last "*" and where it stopped.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

base::Result<ChannelPattern, std::string> read_channel_pattern(std::string_view text) {
  // Starting with one field makes three dots give four, so "IU.ANMO..BHZ" is accepted with an
  // empty location.
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '.') {
      fields.emplace_back();
    } else if (!pattern_character(c)) {
      return base::fail("\"" + std::string(text) + "\" holds \"" + std::string(1, c) +
                        "\"; codes are letters, digits, \"-\", \"_\", \"*\" and \"?\"");
    } else {
      fields.back() += c;
    }
  }
  if (fields.size() != 4)
    return base::fail("\"" + std::string(text) +
                      "\" is not NET.STA.LOC.CHA (four codes split by \".\")");
  if (fields[2] == "--")
    fields[2].clear();
  return ChannelPattern{fields[0], fields[1], fields[2], fields[3]};
}

bool matches(const ChannelPattern& p, const metadata::ChannelEpoch& c) {
  return wildcard_match(p.network, c.network) && wildcard_match(p.station, c.station) &&
         wildcard_match(p.location, location_code(c.location)) &&
         wildcard_match(p.channel, c.channel);
}

// The start is included and the end is not, so an instant where one epoch ends and the next starts
// belongs to the later. A blank start sets no lower limit; a date that cannot be read excludes the
// epoch.
bool epoch_contains(const metadata::ChannelEpoch& c, const Moment& t) {
  if (!trimmed(c.start_date).empty()) {
    const auto start = read_date(c.start_date);
    if (!start || t < *start)
      return false;
  }
  if (open_date(c.end_date))
    return true;
  const auto end = read_date(c.end_date);
  return end && t < *end;
}

base::Result<std::vector<IgnoreRule>, std::string> read_ignore_rules(std::string_view text) {
  std::vector<IgnoreRule> rules;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so messages give the true line number.
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The clamp covers a last line without "\n", where end + 1 would exceed the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty())
      continue;
    const std::size_t gap = line.find_first_of(" \t");
    const std::string_view code =
        gap == std::string_view::npos ? std::string_view() : trimmed(line.substr(gap));
    if (code.empty() || code.find_first_of(" \t") != std::string_view::npos)
      return base::fail("line " + std::to_string(number) +
                        ": not a channel and a finding code (\"IU.ANMO.10.BH? a0-off\")");
    auto channel = read_channel_pattern(line.substr(0, gap));
    if (!channel)
      return base::fail("line " + std::to_string(number) + ": " + channel.error());
    rules.push_back({std::move(*channel), std::string(code)});
  }
  return rules;
}

// One rule must match both code and channel. Run::check_file calls this before counting the report
// and testing for errors.
void drop_ignored(const std::vector<IgnoreRule>& rules, const metadata::ChannelEpoch& c,
                  ChannelReport& r) {
  if (rules.empty())
    return;
  std::erase_if(r.findings, [&](const Finding& f) {
    return std::any_of(rules.begin(), rules.end(), [&](const IgnoreRule& rule) {
      return wildcard_match(rule.code, f.code) && matches(rule.channel, c);
    });
  });
}

} // namespace zephran_check
