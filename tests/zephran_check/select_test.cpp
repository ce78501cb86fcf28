// Which channels a run reports: patterns with wildcards, the moment an epoch
// must contain, only those with errors, and the known faults of an ignore
// file, which neither print nor count.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zephran_check/run.h"
#include "tools/zephran_check/select.h"

namespace {

using zephran_check::ChannelPattern;
using zephran_check::read_channel_pattern;
using zephran_check::wildcard_match;

// Tables of small cases check the wildcard matcher, the pattern reader, the epoch test and the
// ignore file reader on their own. The last test then drives a whole check over three real inputs
// through run(), which hands back both streams and the summary. It adds to one Options value step
// by step, so each later run there keeps the selection and the moment set before it. Its expected
// numbers rest on the content of the real files.
const std::string data = TZ_REAL_DATA;

// Sets only the four codes that patterns are matched against; the other fields stay as
// ChannelEpoch makes them.
metadata::ChannelEpoch channel(const char* net, const char* sta, const char* loc, const char* cha) {
  metadata::ChannelEpoch c;
  c.network = net;
  c.station = sta;
  c.location = loc;
  c.channel = cha;
  return c;
}

// A pattern must cover the whole text, in either case of letters. "*O*O" on "OOOO" shows that a
// star must be able to grow: the first O can match at once, but then the second star has to take
// two more so that the last O meets the end of the text.
TEST(Select, WildcardsStandForAnyCharactersOrOne) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"BHZ", "BHZ", true},      {"BHZ", "BHN", false},
      {"bhz", "BHZ", true},      {"BH?", "BHZ", true},
      {"BH?", "BH", false},      {"BH?", "BHZZ", false},
      {"*", "", true},           {"*", "ANMO", true},
      {"A*O", "ANMO", true},     {"A*O", "ANMOX", false},
      {"*M*", "ANMO", true},     {"**Z", "BHZ", true},
      {"?", "", false},          {"", "", true},
      {"", "00", false},         {"*O*O", "OOOO", true},
      {"A*B*C", "AXBXXC", true}, {"A*B*C", "AXBXXD", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(Select, ChannelPatternsAndTheEmptyLocation) {
  const struct {
    const char* pattern;
    metadata::ChannelEpoch c;
    bool match;
  } cases[] = {
      {"IU.ANMO.10.BH?", channel("IU", "ANMO", "10", "BHZ"), true},
      {"IU.ANMO.10.BH?", channel("IU", "ANMO", "00", "BHZ"), false},
      {"*.*.*.*", channel("TM", "SKLT", "", "BHZ"), true},
      {"*.*.--.*", channel("TM", "SKLT", "", "BHZ"), true},
      {"*.*..*", channel("TM", "SKLT", "  ", "BHZ"), true},  // blanks as written
      {"*.*.--.*", channel("OP", "AAA", "??", "BHE"), true}, // RESP's empty location
      {"*.*.--.*", channel("XX", "A", "--", "BHE"), true},   // written as "--"
      {"*.*.--.*", channel("IU", "ANMO", "00", "BHZ"), false},
      {"*.*.??.*", channel("IU", "ANMO", "00", "BHZ"), true},
      {"*.*.??.*", channel("OP", "AAA", "??", "BHE"), false}, // empty: not two characters
      {"iu.anmo.*.bhz", channel("IU", "ANMO", "00", "BHZ"), true},
  };
  for (const auto& c : cases) {
    const auto p = read_channel_pattern(c.pattern);
    // Stops the test here on a refused pattern, because the next line dereferences p.
    ASSERT_TRUE(p) << c.pattern << ": " << p.error();
    EXPECT_EQ(zephran_check::matches(*p, c.c), c.match) << c.pattern << " ~ " << c.c.id();
  }
  // Too few parts, too many and an empty text are refused; "IU.AN/MO.00.BHZ" has its four parts
  // and is refused for the slash.
  for (const char* refused : {"IU.ANMO.BHZ", "IU.ANMO.00.BHZ.X", "IU ANMO", "IU.AN/MO.00.BHZ", ""})
    EXPECT_FALSE(read_channel_pattern(refused)) << refused;
}

// The end is exclusive, so of two epochs that meet at one moment only the later contains it. Dates
// may give the day of the year: 2007,150 is 30 May 2007, which puts 2007-05-30T19:49:59 one second
// before that start. An empty start or end leaves that side open, while a start that cannot be
// read makes the epoch contain nothing.
TEST(Select, AnEpochContainsTheMomentsFromItsStartToBeforeItsEnd) {
  metadata::ChannelEpoch c;
  const struct {
    const char* start;
    const char* end;
    const char* t;
    bool contains;
  } cases[] = {
      {"2012-03-13T08:10:00", "2014-08-12T00:00:00", "2013-01-01", true},
      {"2012-03-13T08:10:00", "2014-08-12T00:00:00", "2012-03-13T08:10:00", true},  // its start
      {"2012-03-13T08:10:00", "2014-08-12T00:00:00", "2014-08-12T00:00:00", false}, // its end
      {"2012-03-13T08:10:00", "2014-08-12T00:00:00", "2012-03-13T08:09:59.9", false},
      {"2007,150,19:50:00", "2008,182,00:00:00", "2008-01-01T00:00:00Z", true},
      {"2007,150,19:50:00", "No Ending Time", "2599-01-01", true},
      {"2007,150,19:50:00", "", "2007-05-30T19:49:59", false},
      {"", "", "1900-01-01", true},
      {"soon", "", "2020-01-01", false}, // a start that is no date
  };
  for (const auto& k : cases) {
    c.start_date = k.start;
    c.end_date = k.end;
    const auto t = zephran_check::read_date(k.t);
    ASSERT_TRUE(t) << k.t;
    EXPECT_EQ(zephran_check::epoch_contains(c, *t), k.contains)
        << k.start << " to " << k.end << " at " << k.t;
  }
}

TEST(Select, IgnoreFilesHoldAChannelAndACodePerLine) {
  const auto rules = zephran_check::read_ignore_rules("# known faults of our network\n"
                                                      "\n"
                                                      "IU.ANMO.10.BH? a0-off\n"
                                                      "  *.*.--.*\tchain-*   # every chain\r\n"
                                                      "TM.SKLT..BHZ sensitivity-vs-gains");
  ASSERT_TRUE(rules) << rules.error();
  // Must hold before the rules are indexed below.
  ASSERT_EQ(rules->size(), 3u);
  EXPECT_EQ((*rules)[0].channel.channel, "BH?");
  EXPECT_EQ((*rules)[1].code, "chain-*");
  EXPECT_EQ((*rules)[1].channel.location, "");
  EXPECT_EQ((*rules)[2].code, "sensitivity-vs-gains");
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"IU.ANMO.10.BHZ\n", "line 1: not a channel and a finding code"},
      {"# a\nIU.ANMO.10.BHZ a0-off extra\n", "line 2: not a channel and a finding code"},
      {"\n\nIU.ANMO.BHZ a0-off\n", "line 3: \"IU.ANMO.BHZ\" is not NET.STA.LOC.CHA"},
  };
  for (const auto& r : refused) {
    const auto got = zephran_check::read_ignore_rules(r.text);
    ASSERT_FALSE(got) << r.text;
    // rfind from position 0 can only match at the start, so this asks that the message begins with
    // the expected text and lets more follow.
    EXPECT_EQ(got.error().rfind(r.error, 0), 0u) << got.error();
  }
}

struct Outcome {
  std::string out, err;
  zephran_check::Summary summary;
};

// Each call collects the inputs again and writes to streams of its own, so two outcomes differ
// only by the options given.
Outcome run(const zephran_check::Options& o) {
  const auto files = zephran_check::collect_inputs(
      {data + "/stationxml/IU_ANMO_BH.xml", data + "/stationxml/TM.SKLT.__.BHZ_faulty_response.xml",
       data + "/resp/RESP.OB.AAA._.BH_"});
  std::ostringstream out, err;
  Outcome r;
  r.summary = zephran_check::run_check(files, o, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Counting "\n" gives the lines of a CSV output, and a code with a comma before it counts only
// where a field begins. The search resumes one character after each hit, so overlapping hits count
// too.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

TEST(Select, ARunReportsTheSelectedChannelsAndCountsWhatIsNotIgnored) {
  ASSERT_TRUE(std::filesystem::exists(data + "/stationxml")) << "real data missing: " << data;
  zephran_check::Options o;
  o.format = zephran_check::Format::csv;
  const Outcome all = run(o);
  // These two totals are the baseline for the errors-only run at the end, which expects the same
  // 12 channels and one row for each of the 6 with errors.
  ASSERT_EQ(all.summary.channels, 12u) << all.err;
  ASSERT_EQ(all.summary.with_errors, 6u) << all.err;

  // A channel is selected when either pattern matches it: six by the first and one by the second
  // make 7.
  o.select = {*read_channel_pattern("IU.ANMO.10.BH?"), *read_channel_pattern("*.*.--.BHZ")};
  const Outcome selected = run(o);
  EXPECT_EQ(selected.summary.channels, 7u) << selected.out; // six of IU.ANMO.10, TM.SKLT
  EXPECT_EQ(count(selected.out, ",IU.ANMO.10.BH"), 6u);
  EXPECT_EQ(count(selected.out, ",TM.SKLT."), 1u);

  o.has_time = true;
  o.time = *zephran_check::read_date("2013-06-01T00:00:00Z");
  const Outcome at = run(o);
  EXPECT_EQ(at.summary.channels, 4u) << at.out; // the 2012 epochs of IU.ANMO.10 and TM.SKLT
  EXPECT_EQ(count(at.out, ",2012-03-13T08:10:00Z,2014-08-12T00:00:00Z,"), 3u) << at.out;
  EXPECT_EQ(at.summary.with_errors, 4u);
  EXPECT_EQ(at.summary.exit_status(), 1);

  // IU.ANMO.10's fnorm-off and TM.SKLT's chain, gains and units findings are known: nothing
  // is left.
  o.ignore = *zephran_check::read_ignore_rules("IU.ANMO.10.* fnorm-off\n"
                                               "TM.SKLT.--.BHZ *-vs-*\n"
                                               "TM.SKLT.--.BHZ stage-units\n");
  // The rules above remove every error of the four channels, so no row is left, yet the summary
  // still counts 4 channels: it counts what was checked, not what was printed.
  o.errors_only = true;
  const Outcome known = run(o);
  EXPECT_EQ(known.summary.channels, 4u);
  EXPECT_EQ(known.summary.with_errors, 0u) << known.out;
  EXPECT_EQ(known.summary.exit_status(), 0);
  EXPECT_EQ(count(known.out, "\n"), 1u) << known.out; // the heading only

  // Only the channels with an error, and each with all its findings.
  zephran_check::Options errors;
  // A new Options value, so the selection, the moment and the ignore rules above do not apply
  // here.
  errors.format = zephran_check::Format::csv;
  errors.errors_only = true;
  const Outcome only = run(errors);
  EXPECT_EQ(only.summary.channels, 12u);
  EXPECT_EQ(count(only.out, "\n"), 1u + 6u) << only.out;
  // Equal counts show that leaving out channels loses no error.
  EXPECT_EQ(count(only.out, "error "), count(all.out, "error "));
  // The notes of the channels with an error (IU.ANMO.00.BH1's not-high-pass and
  // sensitivity-not-flat), not those of the others (IU.ANMO.00.BH2 and BHZ).
  EXPECT_EQ(count(all.out, "note "), 6u);
  EXPECT_EQ(count(only.out, "note "), 2u);
}

} // namespace
