#pragma once
/// \file
/// Which channel epochs a run reports and which findings it keeps: channel
/// patterns NET.STA.LOC.CHA with wildcards ("IU.ANMO.*.BH?", "*.*.--.LHZ"),
/// a moment the epoch must contain, and the known faults of an ignore file
/// (a channel pattern and a finding code per line).

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "metadata/channel.h"
#include "tools/zephran_check/check.h"
#include "tools/zephran_check/dates.h"

namespace zephran_check {

/// Whether text matches a pattern where "*" stands for any characters (none
/// too) and "?" for exactly one; letters compare without regard to case.
bool wildcard_match(std::string_view pattern, std::string_view text);

/// A pattern of the four codes of a channel. An empty location is written
/// "--" or left empty ("IU.ANMO..BHZ"); it matches only an empty location,
/// which RESP writes "??" and some files "--". "*" matches any location,
/// the empty one too; "??" any of two characters.
struct ChannelPattern {
  std::string network, station, location, channel;
};

/// Reads "NET.STA.LOC.CHA": four fields split by "."; each of letters,
/// digits, "-", "_", "*" and "?". The error says what is wrong.
base::Result<ChannelPattern, std::string> read_channel_pattern(std::string_view text);

/// Whether the channel's codes match the pattern.
bool matches(const ChannelPattern& p, const metadata::ChannelEpoch& c);

/// Whether the epoch contains the moment: it begins at or before it (an
/// epoch without a start date begins at any time) and ends after it, or has
/// an open end. An epoch with a date that is none contains no moment.
bool epoch_contains(const metadata::ChannelEpoch& c, const Moment& t);

/// A known fault: the findings of this code (wildcards as in channel
/// patterns) on the channels of this pattern are left out.
struct IgnoreRule {
  ChannelPattern channel;
  std::string code;
};

/// Reads the text of an ignore file: one rule "CHANNEL CODE" per line
/// (blanks or tabs between), "#" beginning a comment, blank lines skipped.
/// The error names the line: "line 3: ...".
base::Result<std::vector<IgnoreRule>, std::string> read_ignore_rules(std::string_view text);

/// Drops the findings of r that a rule ignores for the channel c.
void drop_ignored(const std::vector<IgnoreRule>& rules, const metadata::ChannelEpoch& c,
                  ChannelReport& r);

} // namespace zephran_check
