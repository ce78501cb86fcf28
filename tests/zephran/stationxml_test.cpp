// StationXML files in RESPfiles: the channel epoch is chosen on the console
// and its stage 1 read as RESP lines, after which the run is the one of the
// same channel written as a RESP file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "metadata/stationxml.h"
#include "zephran/stationxml_choice.h"
#include "zephran_run.h"

namespace zephran::testing {
namespace {

namespace fs = std::filesystem;

const fs::path shared_xml = fs::path(TZ_REAL_DATA) / "stationxml";

// A macro, since FAIL() returns from the function it stands in: inside a helper it would leave
// only the helper, and the test would go on without its data. Missing files count as a failure,
// not as a skip.
#define REQUIRE_SHARED_XML()                                                                       \
  if (!fs::exists(shared_xml)) {                                                                   \
    FAIL() << "real StationXML files missing: " << shared_xml;                                     \
  }

/// The console from the parameters on, with the file's path taken out of the
/// interpretation heading.
std::vector<std::string> after_echo(const RunResult& run, const std::string& name) {
  // find() gives -1 when the heading is absent. ASSERT cannot be used in a function that returns a
  // value, so the run goes on after a failed EXPECT, and the max() below keeps the start from
  // lying before begin(); the whole console is then returned.
  const int from = run.find(" parameters read:");
  EXPECT_GE(from, 0);
  std::vector<std::string> out(run.console.begin() + std::max(from, 0), run.console.end());
  // Replaces the first occurrence in each line. The file name is enough, since the compared runs
  // share one working directory and the rest of the path is equal.
  for (std::string& line : out) {
    const std::size_t at = line.find(name);
    if (at != std::string::npos)
      line.replace(at, name.size(), "FILE");
  }
  return out;
}

TEST(StationXmlInZephran, RunEqualsTheRunOfItsRespTwin) {
  REQUIRE_SHARED_XML();
  const std::string twin = "RESP.IU.ANMO.00.BHZ.2012-072";
  // Each answer goes to the sensitivity question and gets a fresh directory, so no list of an
  // earlier round can be read.
  for (const char* answer : {"", "n", "a"}) {
    WorkDir dir;
    dir.copy_resp(shared_xml / "IU_ANMO_00_BHZ.xml");
    dir.copy_resp(fs::path(TZ_TEST_DATA) / "zephran" / twin);
    dir.write("frequencies.lst", "0.001\n0.02\n1\n5\n100\n");
    const RunResult xml = run_zephran(run_script("IU_ANMO_00_BHZ.xml", answer));
    // Must be read before the second run, which writes its list to the same file.
    const std::string xml_list = dir.read("response.lst");
    const RunResult resp = run_zephran(run_script(twin, answer));
    const std::string resp_list = dir.read("response.lst");
    ASSERT_EQ(xml.status, 0);
    ASSERT_EQ(resp.status, 0);
    EXPECT_EQ(after_echo(xml, "IU_ANMO_00_BHZ.xml"), after_echo(resp, twin)) << answer;
    EXPECT_EQ(xml_list, resp_list) << answer;
    EXPECT_EQ(lines_of(xml_list).size(), 6u);
    // The transcript of the graph (every drawing call) is the same too, but
    // for the title: the RESP file's names network and station, the
    // channel's from the StationXML file its location, channel and epoch.
    const std::string resp_title = "draw_text 340 25 \"Network:  IU   Station:  ANMO\"";
    const std::string xml_title = "draw_text 120 25 \"Network: IU   Station: ANMO   Location: 00"
                                  "   Channel: BHZ   2012-03-12T20:28:00 to 2599-12-31T23:59:59\"";
    // Keeps the drawing calls in order and swaps the one expected StationXML title, position
    // included, for the RESP title. A title that differs in anything else is not swapped and makes
    // the comparison fail.
    auto graph = [&](const RunResult& r) {
      std::vector<std::string> calls;
      for (const std::string& c : r.transcript) {
        if (c.rfind("draw_", 0) == 0)
          calls.push_back(c == xml_title ? resp_title : c);
      }
      return calls;
    };
    // Without these two checks a title absent from both runs would pass the comparison.
    EXPECT_TRUE(xml.called(xml_title));
    EXPECT_TRUE(resp.called(resp_title));
    EXPECT_EQ(graph(xml), graph(resp));
    // The echo shows the RESP lines made from the channel.
    EXPECT_GE(xml.find(" Channel epoch IU.ANMO.00.BHZ  2012-03-12T20:28:00 to "
                       "2599-12-31T23:59:59, stage 1 as RESP lines:"),
              0);
    EXPECT_GE(xml.find("B053F07     A0 normalization factor:               83826"), 0);
    EXPECT_GE(xml.find("B053F15-18    4  -0.0737098  0  0  0"), 0);
  }
}

// A StationXML file beyond the 16 MiB a RESP file may have is read as a
// stream: the run is the run of the same file without its padding.
TEST(StationXmlInZephran, AFileOverSixteenMebibytesIsStreamed) {
  REQUIRE_SHARED_XML();
  WorkDir dir;
  dir.copy_resp(shared_xml / "IU_ANMO_BH.xml");
  std::string text = dir.read("RESPfiles/IU_ANMO_BH.xml");
  // First position after the root element's start tag. Padding put there is white space between
  // elements, so it adds bytes without changing a channel.
  const std::size_t root_end = text.find('>', text.find("<FDSNStationXML")) + 1;
  text.insert(root_end, std::string(std::size_t{17} << 20, '\n')); // blank lines
  dir.write("RESPfiles/big.xml", text);
  // The padding alone is 17 << 20 = 17825792 bytes, above the limit of 16 << 20 = 16777216
  // whatever the size of the copied file.
  ASSERT_GT(fs::file_size(dir.root() / "RESPfiles" / "big.xml"), std::size_t{16} << 20);
  // The 5 chooses the channel epoch; the six answers after it are the ones run_script gives, from
  // the first pause to the last.
  const std::string answers = "type 5\ntype\ntype\ntype\ntype\ntype\ntype\n";
  const RunResult big = run_zephran("file RESPfiles/big.xml\n" + answers);
  const RunResult small = run_zephran("file RESPfiles/IU_ANMO_BH.xml\n" + answers);
  ASSERT_EQ(big.status, 0);
  EXPECT_GE(big.find(" The StationXML file holds 9 channel epochs:"), 0);
  EXPECT_EQ(after_echo(big, "big.xml"), after_echo(small, "IU_ANMO_BH.xml"));
  EXPECT_GE(big.find(" a0,fnorm,nz,np:  8.44416E+17  0.02  6  11 "), 0);
}

TEST(StationXmlInZephran, SeveralChannelEpochsAreListedAndOneIsChosen) {
  REQUIRE_SHARED_XML();
  WorkDir dir;
  dir.copy_resp(shared_xml / "IU_ANMO_BH.xml");
  // Refused answers first: 0, beyond the list, a word; then the fifth epoch.
  const std::string script = "file RESPfiles/IU_ANMO_BH.xml\ntype 0\ntype 10\ntype x\ntype 5\n" +
                             std::string("type\ntype\ntype\ntype\ntype\ntype\n");
  // With nine epochs, 10 is the first number beyond the list. Each refused answer uses up one
  // script line, so the question has to stay open until the 5 is taken.
  const RunResult run = run_zephran(script);
  ASSERT_EQ(run.status, 0);
  EXPECT_GE(run.find(" The StationXML file holds 9 channel epochs:"), 0);
  EXPECT_GE(run.find(" 1)  IU.ANMO.00.BH1  2012-03-12T20:28:00 to 2599-12-31T23:59:59  "
                     "Geotech KS-54000 Borehole Seismometer"),
            0);
  EXPECT_GE(run.find(" 5)  IU.ANMO.10.BH1  2014-08-12T00:00:00 to 2599-12-31T23:59:59  "
                     "T120 post hole, quiet"),
            0);
  EXPECT_TRUE(
      run.called("console_print \" Number of the channel epoch to evaluate (<cr> for 1): \""))
      << "question missing";
  int refused = 0;
  for (const std::string& c : run.transcript)
    refused += c == "console_print \" ? \"";
  EXPECT_GE(refused, 3);
  EXPECT_GE(run.find(" Channel epoch IU.ANMO.10.BH1  2014-08-12T00:00:00 to "
                     "2599-12-31T23:59:59, stage 1 as RESP lines:"),
            0);
  EXPECT_GE(run.find(" a0,fnorm,nz,np:  8.44416E+17  0.02  6  11 "), 0)
      << "the sixth epoch's stage: 6 zeros, 11 poles";
}

TEST(StationXmlInZephran, UnusableEpochsAreListedWithTheirReason) {
  REQUIRE_SHARED_XML();
  {
    // One usable epoch of two: taken without a question.
    WorkDir dir;
    dir.copy_resp(shared_xml / "only_soh.xml");
    // run_script has no line for a channel number, so this script fits only when the single usable
    // epoch is taken unasked.
    const RunResult run = run_zephran(run_script("only_soh.xml"));
    EXPECT_GE(run.find(" 1)  TA.034A..ACE  2010-01-08T00:00:00.000000Z to "
                       "2011-11-17T17:05:00.000000Z  Quanterra 330 Linear Phase Composite  -- no "
                       "response stages, cannot be evaluated"),
              0);
    // The question would offer 2 as its default, since epoch 1 is unusable; it must not appear.
    EXPECT_FALSE(
        run.called("console_print \" Number of the channel epoch to evaluate (<cr> for 2): \""));
    EXPECT_GE(run.find(" a0,fnorm,nz,np:  1  0.1  0  0 "), 0);
  }
  {
    WorkDir dir;
    dir.copy_resp(shared_xml / "polynomial_response.xml");
    // The "key" answers the wait that keeps the message on screen before the program ends.
    const RunResult run = run_zephran("file RESPfiles/polynomial_response.xml\nkey\n");
    // The message holds the absolute path. current_path() is the directory of the WorkDir as long
    // as dir lives, and run_zephran hands the same path to the platform.
    EXPECT_GE(run.find(" No channel epoch of " +
                       (fs::current_path() / "RESPfiles/polynomial_response.xml").string() +
                       " has a stage 1 of Laplace poles and zeros. STOP."),
              0)
        << run.console.back();
    EXPECT_TRUE(run.called("end_program"));
  }
}

TEST(StationXmlInZephran, PolesAndZerosInHertzAndAPrefixedFile) {
  REQUIRE_SHARED_XML();
  WorkDir dir;
  dir.copy_resp(shared_xml / "G_CAN__LHZ.xml");
  dir.write("frequencies.lst", "0.01\n");
  const RunResult run = run_zephran(run_script("G_CAN__LHZ.xml"));
  ASSERT_EQ(run.status, 0);
  EXPECT_GE(run.find(" poles and zeros given as common frequencies (Hz)"), 0);
  EXPECT_GE(run.find("B053F03     Transfer function type:                B [Analog (Hz)]"), 0);
  // A0 of the file is within 1.4e-6 of the exact value at 0.01 Hz.
  EXPECT_GE(run.find(" the normalized response at 0.01 Hz is  1"), 0);
  EXPECT_EQ(lines_of(dir.read("response.lst")).size(), 2u);
}

TEST(StationXmlInZephran, ABrokenFileEndsTheProgramWithWhereItIsBroken) {
  WorkDir dir;
  dir.write("RESPfiles/broken.xml",
            "<?xml version=\"1.0\"?>\n<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" "
            "schemaVersion=\"1.0\">\n<Network code=\"X\">\n");
  const RunResult run = run_zephran("file RESPfiles/broken.xml\nkey\n");
  // RunResult::find compares whole lines, and this one carries text that the test does not fix, so
  // it is searched for by its parts. Both parts have to be in the same line.
  bool found = false;
  for (const std::string& line : run.console) {
    found = found || (line.find("broken.xml:") != std::string::npos &&
                      line.find("truncated file") != std::string::npos);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(run.called("end_program"));
}

TEST(StationXmlInZephran, ChannelAnswers) {
  std::vector<metadata::ChannelEpoch> channels(3);
  channels[1].stages.resize(1);
  channels[1].stages[0].number = 1;
  channels[1].stages[0].kind = metadata::StageKind::laplace_hz;
  channels[2].stages = channels[1].stages;
  // Answers count from 1 and results from 0, with -1 for a refusal. Channel 0 has no stages, so
  // the empty answer takes the first usable one, index 1, and "3" gives 2. "1" is in range but
  // refused, "4" lies beyond the three channels, and "2 " fails for its trailing space although
  // channel 2 is usable.
  EXPECT_EQ(parse_channel_answer("", channels), 1);
  EXPECT_EQ(parse_channel_answer("3", channels), 2);
  EXPECT_EQ(parse_channel_answer("1", channels), -1); // no stages
  EXPECT_EQ(parse_channel_answer("4", channels), -1);
  EXPECT_EQ(parse_channel_answer("-2", channels), -1);
  EXPECT_EQ(parse_channel_answer("2 ", channels), -1);
  EXPECT_EQ(unusable_reason(channels[0]), "no response stages");
  channels[0].stages = channels[1].stages;
  channels[0].stages[0].kind = metadata::StageKind::digital;
  EXPECT_EQ(unusable_reason(channels[0]), "stage 1 is digital");
}

} // namespace
} // namespace zephran::testing
