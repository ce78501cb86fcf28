// The overall sensitivity of a channel from StationXML: the real IU.ULN file,
// and small documents for each way it is refused.
#include <array>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "recordings/sensitivity.h"
#include "recordings_fixture.h"

namespace {

using namespace recordings_test;
using recordings::parse_iso;
using recordings::Scaling;

// This test opens the file by a path fixed at build time through TZ_REAL_DATA. Its absence is
// caught by an assertion in the first test, so a missing data file is a failure there.
const fs::path uln_xml = fs::path(TZ_REAL_DATA) / "stationxml/IU_ULN_00_LH1.xml";

// The outcome flattened into plain members: ok tells which of scaling and error was filled, and
// the other keeps its default. The tests can then compare error directly without reading a result
// that may hold a value instead.
struct Found {
  bool ok = false;
  Scaling scaling;
  std::string error;
};

// The text in time is dereferenced unchecked, so callers must pass one that parse_iso accepts; an
// empty optional here would be undefined behaviour.
Found find(const fs::path& xml, const std::string& channel, const char* time) {
  Found f;
  const auto found = recordings::find_sensitivity(xml.string(), channel, *parse_iso(time));
  f.ok = found.ok();
  if (found)
    f.scaling = *found;
  else
    f.error = found.error();
  return f;
}

TEST(Sensitivity, TheRealChannelAtTheTimeOfTheRecording) {
  ASSERT_TRUE(fs::exists(uln_xml)) << "real data file missing: " << uln_xml;
  const Found f = find(uln_xml, "IU.ULN.00.LH1", "2015-07-18T02:40:00");
  ASSERT_TRUE(f.ok) << f.error;
  // The document states 3.39571E9 counts per m/s. A nanometre is 1e-9 m, so per nm/s the same
  // sensitivity is 3.39571.
  EXPECT_DOUBLE_EQ(f.scaling.sensitivity, 3.39571); // counts per nm/s
  EXPECT_DOUBLE_EQ(f.scaling.frequency_hz, 0.05);
  EXPECT_EQ(f.scaling.units, "nm/s");
  // Before the epoch began, and a channel the file does not hold.
  EXPECT_EQ(find(uln_xml, "IU.ULN.00.LH1", "2010-01-01").error,
            uln_xml.string() + ": no epoch of IU.ULN.00.LH1 holds 2010-01-01T00:00:00.000000");
  // Location 10 instead of 00 is enough to miss, and the message then lists what the file does
  // hold.
  EXPECT_EQ(find(uln_xml, "IU.ULN.10.LH1", "2015-07-18").error,
            uln_xml.string() + ": it has no channel IU.ULN.10.LH1; it holds IU.ULN.00.LH1");
}

/// A StationXML document of one channel with the given sensitivity element.
std::string document(const std::string& sensitivity) {
  return "<?xml version=\"1.0\"?>\n"
         "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.1\">\n"
         "<Source>test</Source><Created>2020-01-01T00:00:00</Created>\n"
         "<Network code=\"XX\"><Station code=\"ONE\"><Latitude>0</Latitude>"
         "<Longitude>0</Longitude><Elevation>0</Elevation>"
         "<Site><Name>here</Name></Site>\n"
         "<Channel code=\"HHZ\" locationCode=\"\" startDate=\"2019-01-01T00:00:00\">"
         "<Latitude>0</Latitude><Longitude>0</Longitude><Elevation>0</Elevation>"
         "<Depth>0</Depth><SampleRate>100</SampleRate>\n<Response>" +
         sensitivity + "</Response></Channel></Station></Network></FDSNStationXML>\n";
}

// The value is inserted as text, so a case controls its exact spelling, such as 6.2E8 or 0.
std::string sensitivity(const char* value, const char* input, const char* output) {
  return std::string("<InstrumentSensitivity><Value>") + value +
         "</Value><Frequency>1</Frequency><InputUnits><Name>" + input +
         "</Name></InputUnits><OutputUnits><Name>" + output +
         "</Name></OutputUnits></InstrumentSensitivity>";
}

TEST(Sensitivity, RefusedDocumentsSayWhy) {
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's document.
  const fs::path xml =
      fs::temp_directory_path() / ("tz-sens-" + std::to_string(::getpid()) + ".xml");
  struct Case {
    std::string text;
    std::string message; ///< after the path; empty: accepted
    const char* units = "";
  };
  // Accepted units come back on a nano scale for M/S**2 and merely respelled for PA, and the
  // output unit counts in either case of letters. A Value of 0 is reported just like a missing
  // element, since nothing can be divided by it.
  const Case cases[] = {
      {document(sensitivity("6.2E8", "M/S**2", "COUNTS")), "", "nm/s**2"},
      {document(sensitivity("1E5", "PA", "counts")), "", "Pa"},
      {document(sensitivity("3E2", "V", "V")),
       ": the sensitivity of XX.ONE..HHZ gives V, not counts"},
      {document(sensitivity("0", "M/S", "COUNTS")),
       ": XX.ONE..HHZ (line 5) has no overall sensitivity"},
      {document(""), ": XX.ONE..HHZ (line 5) has no overall sensitivity"},
      {"<html><body>no</body></html>\n", ": it is not a StationXML file"},
  };
  for (const Case& c : cases) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before find reads it. Opening it again truncates the previous case's text.
    std::ofstream(xml) << c.text;
    const Found f = find(xml, "XX.ONE..HHZ", "2020-06-01");
    if (c.message.empty()) {
      EXPECT_TRUE(f.ok) << c.text << f.error;
      EXPECT_EQ(f.scaling.units, c.units);
    } else {
      EXPECT_FALSE(f.ok) << c.text;
      EXPECT_EQ(f.error, xml.string() + c.message);
    }
  }
  fs::remove(xml);
  // The path was valid until the removal just above, so this refusal comes from the missing file
  // alone.
  EXPECT_EQ(find(xml, "XX.ONE..HHZ", "2020-06-01").error,
            xml.string() + ": the file does not exist");
}

/// Channel elements of XX.ONE..HHZ, each epoch its dates and sensitivity value.
std::string epochs(const std::vector<std::array<const char*, 3>>& list) {
  std::string text = "<?xml version=\"1.0\"?>\n"
                     "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" "
                     "schemaVersion=\"1.1\">\n<Source>test</Source>"
                     "<Created>2020-01-01T00:00:00</Created>\n<Network code=\"XX\">"
                     "<Station code=\"ONE\"><Latitude>0</Latitude><Longitude>0</Longitude>"
                     "<Elevation>0</Elevation><Site><Name>here</Name></Site>\n";
  // Each entry becomes a Channel element of its own with the same codes, which is how one channel
  // gets several epochs. The values are per m/s.
  for (const auto& [start, end, value] : list)
    text += std::string("<Channel code=\"HHZ\" locationCode=\"\" startDate=\"") + start +
            "\" endDate=\"" + end +
            "\"><Latitude>0</Latitude><Longitude>0</Longitude><Elevation>0</Elevation>"
            "<Depth>0</Depth><SampleRate>100</SampleRate>\n<Response>" +
            sensitivity(value, "M/S", "COUNTS") + "</Response></Channel>\n";
  return text + "</Station></Network></FDSNStationXML>\n";
}

// An epoch ends where the next begins: the time of its end belongs to the
// next one. A file beyond 16 MiB is read as a stream; what is not a regular
// file is refused before it is opened.
TEST(Sensitivity, TheEpochThatHoldsTheTimeOfAFileOfAnySize) {
  const fs::path xml =
      fs::temp_directory_path() / ("tz-epochs-" + std::to_string(::getpid()) + ".xml");
  // The two epochs share the instant 2020-06-01T00:00:00. Their values 1E9 and 2E9 per m/s come
  // back as 1 and 2 per nm/s, so the result itself tells which epoch was chosen.
  std::string text = epochs({{"2019-01-01T00:00:00", "2020-06-01T00:00:00", "1E9"},
                             {"2020-06-01T00:00:00", "2021-01-01T00:00:00", "2E9"}});
  // Searching from the root tag's name skips the closing bracket of the XML declaration; adding 1
  // gives the position just inside the root element, where blank lines are allowed.
  const std::size_t root_end = text.find('>', text.find("<FDSNStationXML")) + 1;
  text.insert(root_end, std::string(std::size_t{17} << 20, '\n')); // blank lines
  std::ofstream(xml) << text;
  // Guards the premise of the test: 17 MiB of line breaks must really push the file past the 16
  // MiB limit.
  ASSERT_GT(fs::file_size(xml), std::size_t{16} << 20);
  const struct {
    const char* time;
    double counts_per_nm_s;
  } cases[] = {
      {"2020-05-31T23:59:59.999999", 1},
      {"2020-06-01T00:00:00", 2}, // the end of the first epoch: the second holds it
      {"2020-12-31T23:59:59", 2},
  };
  for (const auto& c : cases) {
    const Found f = find(xml, "XX.ONE..HHZ", c.time);
    ASSERT_TRUE(f.ok) << c.time << ": " << f.error;
    EXPECT_EQ(f.scaling.sensitivity, c.counts_per_nm_s) << c.time;
  }
  // The end is exclusive for the last epoch too, and with no following epoch this instant belongs
  // to none.
  EXPECT_EQ(find(xml, "XX.ONE..HHZ", "2021-01-01").error,
            xml.string() + ": no epoch of XX.ONE..HHZ holds 2021-01-01T00:00:00.000000");
  fs::remove(xml);
  // The path has to be free first, because mkfifo fails on an existing name. Nobody writes to this
  // pipe, so a reader that opened it in the usual blocking way would hang here instead of failing.
  ASSERT_EQ(::mkfifo(xml.c_str(), 0644), 0);
  EXPECT_EQ(find(xml, "XX.ONE..HHZ", "2020-06-01").error,
            xml.string() + ": it is a named pipe, not a file");
  fs::remove(xml);
}

} // namespace
