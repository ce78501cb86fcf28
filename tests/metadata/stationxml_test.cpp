/*
 * Checks how StationXML is turned into channel epochs, covering good documents, broken ones, size
 * limits, recognition by content and real data files. Most tests build a small document in memory
 * with document(), often alter it by searching for a piece of text and inserting or replacing
 * there, and pass it to read_text(), which returns the channels together with the outcome. Two
 * kinds of trouble are kept apart: a fault that ends the reading shows in the outcome, while an
 * unusable number is recorded in the channel's own faults and the reading goes on. The real-file
 * tests read from disk under TZ_REAL_DATA instead.
 */
#include "metadata/stationxml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using metadata::ChannelEpoch;
using metadata::ReadResult;
using metadata::StageKind;

// TZ_REAL_DATA must be supplied by the build as a string; the name is appended below its
// stationxml directory.
std::string shared(const std::string& name) {
  return std::string(TZ_REAL_DATA) + "/stationxml/" + name;
}

// A macro rather than a function because FAIL() returns from the function it stands in: here that
// ends the test itself, where in a helper it would end just the helper and the test would go on
// without its file. It therefore fits only functions returning void.
#define REQUIRE_SHARED(path)                                                                       \
  if (!std::filesystem::exists(path)) {                                                            \
    FAIL() << "real data file missing: " << path;                                                  \
  }

/// The channels of a document held in memory, named "test.xml", and the outcome.
metadata::ChannelList read_text(const std::string& xml) {
  // Filled by the callback while the reading runs, so channels delivered before a fault are still
  // returned beside the failed result. ChannelsBeforeAFaultAreKept relies on this.
  std::vector<ChannelEpoch> out;
  ReadResult result =
      metadata::read_stationxml_buffer(xml, "test.xml", [&](ChannelEpoch& c) { out.push_back(c); });
  return {std::move(out), std::move(result)};
}

// A small document with one channel whose stage 1 is given as the test says.
std::string document(const std::string& stage1, const std::string& version = "1.1",
                     const std::string& ns = "http://www.fdsn.org/xml/station/1") {
  return "<?xml version=\"1.0\"?>\n<FDSNStationXML xmlns=\"" + ns + "\" schemaVersion=\"" +
         version +
         "\">\n<Network code=\"XX\"><Station code=\"ABC\">\n"
         "<Channel code=\"BHZ\" locationCode=\"00\" startDate=\"2020-01-01T00:00:00\">\n"
         "<Sensor><Description>test sensor</Description></Sensor>\n"
         "<Response><InstrumentSensitivity><Value>1500</Value><Frequency>1</Frequency>"
         "<InputUnits><Name>M/S</Name></InputUnits><OutputUnits><Name>V</Name></OutputUnits>"
         "</InstrumentSensitivity>\n<Stage number=\"1\">" +
         stage1 + "</Stage></Response>\n</Channel></Station></Network></FDSNStationXML>\n";
}

// Other tests edit this text by searching it, so some of its wording is fixed: the first "2.5"
// must be the normalization factor, and the first "<Pole " (with the space, which passes over
// "<PolesZeros>") must be the first pole. It is kept free of newlines so that the whole stage
// stays on one line of the document. The plusError attribute checks that an uncertainty does not
// disturb the value.
const std::string good_stage =
    "<PolesZeros><InputUnits><Name>M/S</Name></InputUnits><OutputUnits><Name>V</Name>"
    "</OutputUnits><PzTransferFunctionType>LAPLACE (RADIANS/SECOND)</PzTransferFunctionType>"
    "<NormalizationFactor>2.5</NormalizationFactor><NormalizationFrequency>1"
    "</NormalizationFrequency><Zero number=\"0\"><Real>0</Real><Imaginary>0</Imaginary></Zero>"
    "<Pole number=\"0\"><Real plusError=\"0.1\">-0.037</Real><Imaginary>0.037</Imaginary></Pole>"
    "<Pole number=\"1\"><Real>-0.037</Real><Imaginary>-0.037</Imaginary></Pole></PolesZeros>"
    "<StageGain><Value>1500</Value><Frequency>1</Frequency></StageGain>";

TEST(StationXmlReader, TakesEveryFieldOfAChannel) {
  const auto [channels, r] = read_text(document(good_stage));
  // The streamed message is evaluated just when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->schema_version, "1.1");
  ASSERT_EQ(channels.size(), 1u);
  const ChannelEpoch& c = channels[0];
  EXPECT_EQ(c.id(), "XX.ABC.00.BHZ");
  EXPECT_EQ(c.start_date, "2020-01-01T00:00:00");
  // The document gives no endDate, which reads as an empty string and not as a fault.
  EXPECT_EQ(c.end_date, "");
  EXPECT_EQ(c.sensor, "test sensor");
  // The line of the Channel start tag in the text laid out by document().
  EXPECT_EQ(c.line, 4);
  ASSERT_TRUE(c.sensitivity.present);
  EXPECT_EQ(c.sensitivity.value, 1500);
  EXPECT_EQ(c.sensitivity.input.name, "M/S");
  EXPECT_EQ(c.sensitivity.output.name, "V");
  ASSERT_EQ(c.stages.size(), 1u);
  const auto& s = c.stages[0];
  EXPECT_EQ(s.kind, StageKind::laplace_rad);
  EXPECT_EQ(s.normalization_factor, 2.5);
  EXPECT_EQ(s.normalization_frequency, 1);
  ASSERT_EQ(s.zeros.size(), 1u);
  ASSERT_EQ(s.poles.size(), 2u);
  // EXPECT_EQ on doubles is exact, so the parsed text must give the very double the compiler makes
  // of the same literal.
  EXPECT_EQ(s.poles[1].re, -0.037);
  EXPECT_EQ(s.poles[1].im, -0.037);
  EXPECT_TRUE(s.has_gain);
  EXPECT_EQ(s.gain, 1500);
  EXPECT_EQ(s.input.name, "M/S");
  EXPECT_TRUE(c.faults.empty());
}

TEST(StationXmlReader, NamespacePrefixesAndForeignElementsAreHandled) {
  // A prefixed document with an element of another namespace holding a
  // Stage of its own: that stage is not the channel's.
  std::string xml = document(good_stage);
  // The inner Stage has no prefix, so it is still in the document's default StationXML namespace.
  // What disqualifies it is the foreign element around it, which means the reader has to skip the
  // whole subtree and not just test each element's own namespace.
  const std::string foreign =
      "<x:Extra xmlns:x=\"urn:other\"><Stage number=\"1\"><StageGain><Value>7</Value>"
      "</StageGain></Stage></x:Extra>";
  // Placed inside the Channel, ahead of its Response: a reader that took the stray stage would
  // report two stages, or a first gain of 7 instead of 1500.
  xml.insert(xml.find("<Sensor>"), foreign);
  auto [channels, r] = read_text(xml);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].stages.size(), 1u);
  EXPECT_EQ(channels[0].stages[0].gain, 1500);
}

TEST(StationXmlReader, StageKindsAreNamed) {
  struct Case {
    std::string stage;
    StageKind kind;
  };
  // Each text becomes the content of stage 1. For PolesZeros the kind depends on the transfer
  // function type inside it, while empty FIR, Polynomial and ResponseList elements are enough by
  // themselves. A stage holding just a gain has kind none.
  const std::vector<Case> cases = {
      {"<PolesZeros><PzTransferFunctionType>LAPLACE (HERTZ)</PzTransferFunctionType></PolesZeros>",
       StageKind::laplace_hz},
      {"<PolesZeros><PzTransferFunctionType>DIGITAL (Z-TRANSFORM)</PzTransferFunctionType>"
       "</PolesZeros>",
       StageKind::digital},
      {"<Coefficients><CfTransferFunctionType>DIGITAL</CfTransferFunctionType></Coefficients>",
       StageKind::coefficients},
      {"<ResponseList/>", StageKind::response_list},
      {"<FIR/>", StageKind::fir},
      {"<Polynomial/>", StageKind::polynomial},
      {"<StageGain><Value>3</Value><Frequency>1</Frequency></StageGain>", StageKind::none},
  };
  for (const Case& c : cases) {
    auto [channels, r] = read_text(document(c.stage));
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(channels.size(), 1u);
    ASSERT_EQ(channels[0].stages.size(), 1u);
    EXPECT_EQ(channels[0].stages[0].kind, c.kind) << c.stage;
  }
  EXPECT_STREQ(metadata::stage_kind_name(StageKind::none), "gain only");
  EXPECT_STREQ(metadata::stage_kind_name(StageKind::response_list), "response list");
}

TEST(StationXmlReader, ResponseListRowsAreKept) {
  const auto [channels, r] =
      read_text(document("<ResponseList><InputUnits><Name>M/S</Name></InputUnits>"
                         "<ResponseListElement><Frequency>0.1</Frequency><Amplitude>2</Amplitude>"
                         "<Phase>-90</Phase></ResponseListElement>"
                         "<ResponseListElement><Frequency>10</Frequency><Amplitude>8</Amplitude>"
                         "<Phase>x</Phase></ResponseListElement></ResponseList>"
                         "<StageGain><Value>3</Value><Frequency>5</Frequency></StageGain>"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(channels.size(), 1u);
  const auto& s = channels[0].stages[0];
  ASSERT_EQ(s.response_list.size(), 2u);
  EXPECT_EQ(s.response_list[0].frequency, 0.1);
  EXPECT_EQ(s.response_list[0].amplitude, 2);
  EXPECT_EQ(s.response_list[0].phase, -90);
  EXPECT_EQ(s.response_list[1].frequency, 10);
  // NaN is unequal even to itself, so isnan is needed here. The row stays in the list with its
  // good frequency of 10, and the bad phase is marked on the stage.
  EXPECT_TRUE(std::isnan(s.response_list[1].phase));
  EXPECT_TRUE(s.unreadable);      // the phase that is not a number
  EXPECT_EQ(s.gain_frequency, 5); // the row's Frequency is not the gain's
  // The sensitivity has a Frequency of its own, 1 from document(), which neither the rows' 0.1 and
  // 10 nor the gain's 5 may overwrite.
  EXPECT_EQ(channels[0].sensitivity.frequency, 1);
}

TEST(StationXmlReader, BadDocumentsNameTheFileAndThePlace) {
  struct Case {
    std::string xml;
    std::string message; // expected part of the message
    int line;
  };
  const std::string good = document(good_stage);
  const std::vector<Case> cases = {
      {good.substr(0, good.size() / 2), "test.xml:", 0},
      {good.substr(0, good.find("</Channel>")), "truncated file", 0},
      {document(good_stage, "3.0"), "unknown schema version \"3.0\"", 2},
      {document(good_stage, "1.1", "urn:not-stationxml"),
       "unknown namespace \"urn:not-stationxml\"", 2},
      {"<?xml version=\"1.0\"?>\n<html></html>", "not StationXML: the root element is <html>", 2},
      {"", "empty file", 0},
      {"<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\" schemaVersion=\"1.0\">\n"
       "<Network code=\"X\"><Station></Network></FDSNStationXML>",
       "test.xml:2:", 2},
      {"<!DOCTYPE d [<!ENTITY a \"aaaa\">]><FDSNStationXML/>", "entity declarations", 1},
  };
  for (const Case& c : cases) {
    const ReadResult r = read_text(c.xml).result;
    EXPECT_FALSE(r.ok()) << c.xml;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
    // rfind with position 0 can match just at the start, so this asks that the message begin with
    // the file's name, not merely contain it.
    EXPECT_EQ(r.error().message.rfind("test.xml", 0), 0u) << r.error().message;
    if (c.line > 0) {
      EXPECT_EQ(r.error().line, c.line) << r.error().message;
    }
  }
}

TEST(StationXmlReader, ChannelsBeforeAFaultAreKept) {
  std::string xml = document(good_stage);
  const std::size_t cut = xml.find("</Station>");
  // Keeps the first channel whole and appends a copy of it without its end tag, where the text
  // stops. Both searches run on the uncut text, since the assignment happens after the right side
  // is built. The first channel must be delivered and the unfinished second one must not, hence
  // the count of 1 in both the list and the error.
  xml = xml.substr(0, cut) +
        xml.substr(xml.find("<Channel"), xml.find("</Channel>") - xml.find("<Channel"));
  auto [channels, r] = read_text(xml);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(channels.size(), 1u);
  EXPECT_EQ(r.error().channels, 1u);
}

TEST(StationXmlReader, NumbersThatAreNotNumbersAreFaultsOfTheChannel) {
  struct Case {
    std::string text;
    std::string why;
  };
  // Text that C's number parsing would accept is refused too: NaN and infinities as not finite,
  // and hexadecimal as no number. Values beyond a double's range fail in both directions, so
  // 1e-999 is a fault and does not quietly become 0.
  const std::vector<Case> cases = {
      {"abc", "is not a number"},        {"NaN", "is not a finite number"},
      {"INF", "is not a finite number"}, {"-inf", "is not a finite number"},
      {"1e999", "is out of range"},      {"", "is not a number"},
      {"1.5.2", "is not a number"},      {"1e-999", "is out of range"},
      {"0x10", "is not a number"},       {"+-5", "is not a number"}};
  for (const Case& c : cases) {
    std::string stage = good_stage;
    // The search includes the start tag and the "<" of the end tag, so exactly the element's text
    // is exchanged; the empty case leaves an element with no text.
    const std::string from = "<NormalizationFactor>2.5<";
    stage.replace(stage.find(from), from.size(), "<NormalizationFactor>" + c.text + "<");
    auto [channels, r] = read_text(document(stage));
    // The reading as a whole succeeds: a bad number costs a channel one fault, not the document.
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(channels.size(), 1u);
    ASSERT_EQ(channels[0].faults.size(), 1u) << c.text;
    EXPECT_NE(channels[0].faults[0].find("<NormalizationFactor>"), std::string::npos);
    EXPECT_NE(channels[0].faults[0].find(c.why), std::string::npos) << channels[0].faults[0];
    EXPECT_EQ(channels[0].faults[0].rfind("line 7:", 0), 0u) << channels[0].faults[0];
  }
  // Signs and exponents in either case are numbers.
  std::string stage = good_stage;
  // Blanks around the number, a leading plus and a capital E are accepted, and the value is still
  // 2.5.
  stage.replace(stage.find("2.5"), 3, " +2.5E0 ");
  auto [channels, r] = read_text(document(stage));
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_TRUE(channels[0].faults.empty());
  EXPECT_EQ(channels[0].stages[0].normalization_factor, 2.5);
}

TEST(StationXmlReader, AnOverlongElementTextStopsTheReading) {
  std::string stage = good_stage;
  // One digit more than an element's text may hold. Unlike an unusable number, this ends the
  // reading instead of becoming a fault of the channel.
  stage.replace(stage.find("2.5"), 3, std::string(metadata::max_element_text + 1, '1'));
  const ReadResult r = read_text(document(stage)).result;
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("bytes of text"), std::string::npos) << r.error().message;
}

// What would make the memory grow stops the reading with a message: nesting
// beyond the depth limit, markup the parser must hold whole beyond its
// limit, a stage of more roots than a channel may have. At the limits
// themselves the document is read.
TEST(StationXmlReader, LimitsThatBoundTheMemory) {
  const std::size_t depth = metadata::max_element_depth;
  // The added elements have no prefix and so share the document's namespace; the channel inside
  // them must still be found. The return type is deduced as a plain std::string, so the result is
  // a copy and not a reference to the local xml.
  auto nested = [&](std::size_t n) { // n elements around the Network
    std::string open, close;
    for (std::size_t i = 0; i < n; ++i)
      open += "<a>", close += "</a>";
    std::string xml = document(good_stage);
    xml.insert(xml.find("</FDSNStationXML>"), close);
    return xml.insert(xml.find("<Network"), open);
  };
  // The stage already has one zero, so it ends up with zeros + 1 of them: max_channel_items - 1
  // lands exactly on the limit and max_channel_items goes one over. The two poles do not count
  // towards the zeros, or the first of these would already fail.
  auto with_roots = [&](std::size_t zeros) {
    std::string stage = good_stage;
    std::string many;
    for (std::size_t i = 0; i < zeros; ++i)
      many += "<Zero number=\"" + std::to_string(i + 1) +
              "\"><Real>0</Real><Imaginary>0</Imaginary></Zero>";
    return document(stage.insert(stage.find("<Pole "), many));
  };
  std::string long_tag = document(good_stage);
  // Four times the limit, so the test shows that such markup is refused without fixing the exact
  // byte at which that happens.
  long_tag.insert(long_tag.find("<Network"),
                  "<Comment note=\"" + std::string(4 * metadata::max_markup_bytes, 'x') + "\"/>");
  std::string long_comment = document(good_stage);
  long_comment.insert(long_comment.find("<Network"),
                      "<!--" + std::string(4 * metadata::max_markup_bytes, 'x') + "-->");
  const struct {
    std::string what, xml, message; // message empty: read
  } cases[] = {
      // The document's own deepest element (Real of a Pole) lies 9 deep.
      {"deepest", nested(depth - 9), ""},
      {"too deep", nested(depth - 8), "elements nested deeper than " + std::to_string(depth)},
      {"long tag", long_tag,
       "a tag, comment or other markup longer than " + std::to_string(metadata::max_markup_bytes) +
           " bytes"},
      {"long comment", long_comment, "a tag, comment or other markup longer than"},
      {"most roots", with_roots(metadata::max_channel_items - 1), ""}, // with the stage's own zero
      {"too many roots", with_roots(metadata::max_channel_items),
       "more than " + std::to_string(metadata::max_channel_items) + " zeros or poles in a stage"},
  };
  for (const auto& c : cases) {
    const auto [channels, r] = read_text(c.xml);
    if (c.message.empty()) {
      EXPECT_TRUE(r.ok()) << c.what << ": " << r.error().message;
      EXPECT_EQ(channels.size(), 1u) << c.what;
    } else {
      EXPECT_FALSE(r.ok()) << c.what;
      EXPECT_NE(r.error().message.find(c.message), std::string::npos)
          << c.what << ": " << r.error().message;
    }
  }
}

TEST(StationXmlReader, RecognisedByContent) {
  EXPECT_TRUE(metadata::looks_like_stationxml("<?xml version=\"1.0\"?>\n<FDSNStationXML x=\"1\">"));
  // A UTF-8 byte order mark, a comment before the root and a namespace prefix on the root must not
  // hide it.
  EXPECT_TRUE(metadata::looks_like_stationxml("\xEF\xBB\xBF<!-- c -->\n<s:FDSNStationXML>"));
  EXPECT_FALSE(metadata::looks_like_stationxml("<?xml version=\"1.0\"?><quakeml>"));
  // The opening of a RESP file, the other format of channel responses, must not be taken for XML.
  EXPECT_FALSE(metadata::looks_like_stationxml("B050F03     Station:     ANMO\n"));
  EXPECT_FALSE(metadata::looks_like_stationxml(""));
  // UTF-16 in either byte order, with or without its byte order mark.
  auto wide = [](const std::string& text, bool big_endian, bool mark) {
    std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : text)
      out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<FDSNStationXML x=\"1\">";
  for (bool big_endian : {false, true})
    for (bool mark : {false, true})
      EXPECT_TRUE(metadata::looks_like_stationxml(wide(head, big_endian, mark)))
          << big_endian << mark;
  // Being UTF-16 is not enough by itself; the root element still decides.
  EXPECT_FALSE(
      metadata::looks_like_stationxml(wide("<?xml version=\"1.0\"?><quakeml>", false, true)));
}

TEST(StationXmlRealFiles, ChannelCountsVersionsAndStageKinds) {
  struct Case {
    std::string file;
    std::string version;
    std::size_t channels;
    StageKind first_stage;
  };
  // The last column is compared just when the first channel has stages, so for version20.xml,
  // which yields no channels, its value has no effect. That file also shows that version 2.0 is
  // read without an error, while 3.0 is refused as unknown.
  const std::vector<Case> cases = {
      {"AU.MEEK.xml", "1.0", 1, StageKind::laplace_rad},
      {"G_CAN__LHZ.xml", "1.1", 1, StageKind::laplace_hz},
      {"IU_ANMO_BH.xml", "1.0", 9, StageKind::laplace_rad},
      {"hydrophone_response_PA.xml", "1.2", 1, StageKind::laplace_rad},
      {"polynomial_response.xml", "1.2", 1, StageKind::polynomial},
      {"stationxml_no_units_in_stage_1.xml", "1.0", 1, StageKind::none},
      {"version20.xml", "2.0", 0, StageKind::none},
      {"full_random_stationxml.xml", "1.2", 8, StageKind::none},
      {"ffbx.stationxml", "1.0", 18, StageKind::none},
      {"TM.SKLT.__.BHZ_faulty_response.xml", "1.0", 1, StageKind::laplace_rad},
  };
  for (const Case& c : cases) {
    const std::string path = shared(c.file);
    REQUIRE_SHARED(path);
    const auto [channels, r] = metadata::read_stationxml_channels(path);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->schema_version, c.version) << c.file;
    ASSERT_EQ(channels.size(), c.channels) << c.file;
    // Keeps channels[0] from being indexed in an empty list and sensor_stage() from being
    // dereferenced when there are no stages.
    if (c.channels > 0 && !channels[0].stages.empty()) {
      EXPECT_EQ(channels[0].sensor_stage()->kind, c.first_stage) << c.file;
    }
  }
}

TEST(StationXmlRealFiles, AnmoChannelsAsWritten) {
  const std::string path = shared("IU_ANMO_BH.xml");
  REQUIRE_SHARED(path);
  const auto [channels, r] = metadata::read_stationxml_channels(path);
  ASSERT_EQ(channels.size(), 9u);
  // Channels come in the order of the file, so the indexes here and below stand for fixed
  // channels: 0 is location 00 and 4 is location 10.
  EXPECT_EQ(channels[0].id(), "IU.ANMO.00.BH1");
  EXPECT_EQ(channels[4].id(), "IU.ANMO.10.BH1");
  EXPECT_EQ(channels[4].start_date, "2014-08-12T00:00:00");
  EXPECT_EQ(channels[4].sensor, "T120 post hole, quiet");
  const auto& s = *channels[4].sensor_stage();
  EXPECT_EQ(s.zeros.size(), 6u);
  EXPECT_EQ(s.poles.size(), 11u);
  EXPECT_EQ(channels[0].sensitivity.frequency, 0.02);
  EXPECT_EQ(channels[0].sensitivity.output.name, "COUNTS");

  // The faulty file states its overall sensitivity in M/S over M/S; the
  // ISO-8859-1 declaration is read.
  const std::string faulty = shared("TM.SKLT.__.BHZ_faulty_response.xml");
  const auto [sklt, sklt_read] = metadata::read_stationxml_channels(faulty);
  ASSERT_TRUE(sklt_read) << sklt_read.error().message;
  ASSERT_EQ(sklt.size(), 1u);
  // The reader reports the units as the file states them, without correcting an output unit that
  // merely repeats the input.
  EXPECT_EQ(sklt[0].sensitivity.input.name, "M/S");
  EXPECT_EQ(sklt[0].sensitivity.output.name, "M/S");
}

TEST(StationXmlRealFiles, AFileThatCannotBeOpenedIsNamed) {
  // A file that cannot be opened comes back as an ordinary failed result, with the path leading
  // the message, just as faults in the content do.
  const ReadResult r = metadata::read_stationxml_channels("/nonexistent/dir/x.xml").result;
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.rfind("/nonexistent/dir/x.xml: cannot be opened", 0), 0u)
      << r.error().message;
}

} // namespace

namespace {

// The stage must still be delivered, since it is indexed below, but with both root lists empty:
// the 5 and 7 in the stray elements may not reach them.
TEST(StationXmlReader, RootsOutsidePolesZerosAreIgnored) {
  // A Zero straight under the stage or under another element is no root of it.
  const std::string stray = "<Zero><Real>5</Real><Imaginary>1</Imaginary></Zero>"
                            "<Coefficients><Pole><Real>7</Real></Pole></Coefficients>";
  const auto [channels, r] = read_text(document(stray));
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_TRUE(channels[0].stages[0].zeros.empty());
  EXPECT_TRUE(channels[0].stages[0].poles.empty());
}

} // namespace
