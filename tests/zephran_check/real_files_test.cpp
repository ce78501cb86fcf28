// The check on every shared StationXML and RESP file: A0 against the NumPy
// table, the deviations the data README states, and each channel's findings.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zephran_check/check.h"
#include "tools/zephran_check/run.h"
#include "zephran/normalization.h"
#include "zephran/pole_zero.h"
#include "zephran/resp_reader.h"

namespace {

using zephran_check::ChannelReport;

const std::string data = TZ_REAL_DATA;

// Runs the check with the default tolerance on each channel epoch as the reader hands it over, so
// the reports stand in the order of the file. The tables below rely on this: their index is a
// zero-based position in the returned vector.
std::vector<ChannelReport> check_file(const std::string& relative) {
  std::vector<ChannelReport> out;
  const std::string path = data + "/" + relative;
  const auto result = zephran_check::read_channels(path, [&](metadata::ChannelEpoch& c) {
    out.push_back(zephran_check::check_channel(c, path, zephran_check::default_tolerance));
  });
  // A failed read marks the test as failed but doesn't end it, since a gtest ASSERT can't be used
  // in a function that returns a value. The caller then gets whatever was collected before the
  // failure, perhaps nothing, so check the size before indexing.
  EXPECT_TRUE(result) << result.error().message;
  return out;
}

// Each test asserts this first, so that a missing data folder gives one clear message instead of a
// failure for every file.
bool shared_present() {
  return std::filesystem::exists(data + "/stationxml") && std::filesystem::exists(data + "/resp");
}

// Each row of the table names a file, a channel's position in it, the channel's id and the
// reference A0. The row is matched to a report by file and position, and the id confirms the
// match.
TEST(CheckRealFiles, ExactA0AgreesWithNumPyOnEveryCheckableChannel) {
  ASSERT_TRUE(shared_present()) << "real data missing: " << data;
  std::ifstream table(std::string(TZ_TEST_DATA) + "/metadata/a0_reference.csv");
  ASSERT_TRUE(table) << "reference table missing";
  std::string line;
  // The first line holds the column names and is dropped; otherwise std::stoul would throw on its
  // index column.
  std::getline(table, line);
  // Keeps the reports of each file, as the table has a row per channel: a file with nine channels
  // is read and checked once, not nine times.
  std::map<std::string, std::vector<ChannelReport>> reports;
  int rows = 0, compared = 0;
  while (std::getline(table, line)) {
    std::stringstream s(line);
    std::string file, index, id, value;
    std::getline(s, file, ',');
    std::getline(s, index, ',');
    std::getline(s, id, ',');
    std::getline(s, value, ',');
    if (!reports.count(file))
      reports[file] = check_file(file);
    const auto& channels = reports[file];
    const std::size_t i = std::stoul(index);
    ASSERT_LT(i, channels.size()) << line;
    const ChannelReport& r = channels[i];
    // Guards the position: if the reader skipped or reordered a channel, the id differs here and
    // explains a wrong A0 further down.
    EXPECT_EQ(r.id, id) << line;
    ++rows;
    // Complex roots without a neighbouring conjugate (the random test file)
    // are not evaluated by Zephran; the check says so instead.
    if (r.findings.size() > 0 && std::isnan(r.a0_exact)) {
      // A NaN is accepted only when an "unpaired-root" finding explains it. A NaN with no findings
      // at all doesn't enter this branch and fails the comparison below, because NaN is near
      // nothing.
      bool unpaired = false;
      for (const auto& f : r.findings)
        unpaired = unpaired || f.code == "unpaired-root";
      EXPECT_TRUE(unpaired) << line;
      continue;
    }
    const double expected = std::stod(value);
    // The ratio makes the tolerance relative, so 1e-9 means the same for a very small A0 as for a
    // very large one.
    EXPECT_NEAR(r.a0_exact / expected, 1.0, 1e-9) << line << " got " << r.a0_exact;
    ++compared;
  }
  // Lower bounds, so that a cut or empty table can't pass by comparing nothing. With exactly 50
  // rows, at most three may be skipped for unpaired roots.
  EXPECT_GE(rows, 50);
  EXPECT_GE(compared, 47);
}

TEST(CheckRealFiles, A0DeviationsOfTheDataReadme) {
  ASSERT_TRUE(shared_present()) << "real data missing: " << data;
  // One channel's expected deviation. The tolerance is set by the digits stated: 1.0e-6 within
  // 0.1e-6 accepts 0.9e-6 to 1.1e-6.
  struct Case {
    std::string file;
    std::size_t index;
    double deviation; // stated / exact - 1
    double within;    // absolute
  };
  // A deviation is the ratio of stated to exact A0, less one. A ratio of 1.60 is thus entered as
  // 0.60, and one of 2.9e-11 as just above -1; there the tolerance of 1e-12 accepts ratios from
  // 2.8e-11 to 3.0e-11.
  const std::vector<Case> cases = {
      {"stationxml/AU.MEEK.xml", 0, 1.0e-6, 0.1e-6},
      {"stationxml/DK.BSD..BHZ.xml", 0, 1.0e-7, 0.1e-7},
      {"stationxml/G_CAN__LHZ.xml", 0, 1.4e-6, 0.1e-6},
      {"stationxml/IRIS_single_channel_with_response.xml", 0, 0.0185, 0.0001},
      {"stationxml/IU_ANMO_00_BHZ.xml", 0, -2.1e-6, 0.1e-6},
      {"stationxml/IU_ANMO_BH.xml", 0, -0.094, 0.001},
      {"stationxml/IU_ANMO_BH.xml", 3, 0.0185, 0.0001},
      {"stationxml/IU_ANMO_BH.xml", 5, 0.0189, 0.0001},
      {"stationxml/IU_ANMO_BH.xml", 7, 0.0185, 0.0001},
      {"stationxml/hydrophone_response_PA.xml", 0, 1 / 1.00019 - 1, 0.00001},
      // |A0 * H| = 1.60 for the altered BHE channel, 2.9e-11 for WR0.
      {"resp/RESP.OB.AAA._.BH_", 0, 0.60, 0.005},
      {"resp/RESP.BN.WR0..SHZ", 0, 2.9e-11 - 1, 1e-12},
  };
  for (const Case& c : cases) {
    const auto reports = check_file(c.file);
    ASSERT_LT(c.index, reports.size()) << c.file;
    EXPECT_NEAR(reports[c.index].a0_deviation, c.deviation, c.within) << c.file << " " << c.index;
  }
  // The rest of IU_ANMO_BH lies "within 3e-06" as the README rounds it
  // (00.BH2 is at -3.13e-06).
  const auto anmo = check_file("stationxml/IU_ANMO_BH.xml");
  // These are the channels of the file that have no row of their own above (0, 3, 5 and 7 do). The
  // sign is dropped, as the limit holds both ways.
  for (std::size_t i : {1u, 2u, 4u, 6u, 8u})
    EXPECT_LT(std::fabs(anmo[i].a0_deviation), 3.5e-6) << i;
}

TEST(CheckRealFiles, FindingsOfEveryChannel) {
  ASSERT_TRUE(shared_present()) << "real data missing: " << data;
  using Codes = std::vector<std::string>;
  // Each file maps to one list of codes per channel, in file order. An inner {} is a channel
  // without findings, while {} in place of the whole list, as for version20.xml, is a file that
  // yields no channel.
  const std::map<std::string, std::vector<Codes>> expected = {
      {"stationxml/AU.MEEK.xml", {{"stage-gain-off", "chain-vs-sensitivity"}}},
      {"stationxml/DK.BSD..BHZ.xml",
       {{"fir-gain-off", "chain-vs-sensitivity", "sensitivity-not-flat"}}},
      {"stationxml/G_CAN__LHZ.xml", {{}}},
      {"stationxml/IRIS_single_channel_with_response.xml", {{"fnorm-off"}}},
      {"stationxml/IU_ANMO_00_BHZ.xml", {{"not-high-pass", "sensitivity-not-flat"}}},
      {"stationxml/IU_ANMO_BH.xml",
       {{"a0-off", "not-high-pass", "chain-vs-sensitivity", "sensitivity-not-flat"},
        {"not-high-pass", "sensitivity-not-flat"},
        {"not-high-pass", "sensitivity-not-flat"},
        {"fnorm-off"},
        {},
        {"fnorm-off"},
        {},
        {"fnorm-off"},
        {}}},
      {"stationxml/IU_ULN_00_LH1.xml", {{"chain-vs-sensitivity"}}},
      {"stationxml/TM.SKLT.__.BHZ_faulty_response.xml",
       {{"sensitivity-vs-gains", "stage-units", "stage-units", "chain-vs-sensitivity"}}},
      {"stationxml/empty_channel.xml", {{"not-laplace"}}},
      {"stationxml/full_random_stationxml.xml",
       {{"not-laplace", "stage-units", "stage-units", "stage-units", "fir-gain-off",
         "chain-not-evaluated"},
        {"not-laplace", "decimation-vs-sample-rate", "stage-units", "stage-gain-off"},
        {"negative-frequency", "negative-frequency", "pole-right-half-plane",
         "pole-right-half-plane", "zero-right-half-plane", "sensitivity-units", "sensitivity-units",
         "unpaired-root", "stage-units", "stage-gain-off", "chain-vs-sensitivity",
         "sensitivity-not-flat"},
        {"negative-frequency", "negative-frequency", "sensitivity-units", "sensitivity-units",
         "unpaired-root", "decimation-vs-sample-rate", "stage-units", "sensitivity-above-nyquist",
         "chain-not-evaluated"},
        {"not-laplace", "decimation-vs-sample-rate", "stage-units", "fir-gain-off",
         "stage-gain-off"},
        {"not-laplace", "stage-units", "stage-gain-off", "chain-not-evaluated"},
        {"negative-frequency", "pole-right-half-plane", "pole-right-half-plane",
         "sensitivity-units", "sensitivity-units", "unpaired-root", "stage-units", "stage-gain-off",
         "chain-vs-sensitivity"},
        {"not-laplace", "stage-units", "fir-gain-off", "sensitivity-above-nyquist",
         "chain-not-evaluated"}}},
      {"stationxml/hydrophone_response_PA.xml",
       {{"decimation-vs-sample-rate", "sensitivity-above-nyquist", "chain-vs-sensitivity",
         "sensitivity-not-flat"}}},
      {"stationxml/only_soh.xml", {{"not-laplace"}, {"sensitivity-above-nyquist"}}},
      {"stationxml/polynomial_response.xml",
       {{"not-laplace", "decimation-vs-sample-rate", "chain-not-evaluated"}}},
      {"stationxml/response_radian_per_second.xml",
       {{"pole-right-half-plane", "zero-right-half-plane"}}},
      {"stationxml/stationxml_no_units_in_stage_1.xml",
       {{"not-laplace", "decimation-vs-sample-rate"}}},
      {"stationxml/version20.xml", {}},
      {"stationxml/ffbx.stationxml", std::vector<Codes>(18, Codes{"not-laplace"})},
      {"resp/6D6-Trillium-250sps.resp", {{"a0-off", "chain-vs-sensitivity"}}},
      {"resp/CMG-3T_LP120_HF50_SG1500_STgroundVel.resp", {{}}},
      {"resp/RESP.ANMO.IU._.BH_",
       {{"not-high-pass", "sensitivity-not-flat"},
        {"not-high-pass", "sensitivity-not-flat"},
        {"not-high-pass", "sensitivity-not-flat"},
        {"chain-vs-sensitivity"},
        {"chain-vs-sensitivity"},
        {"chain-vs-sensitivity"},
        {"chain-vs-sensitivity"},
        {"chain-vs-sensitivity"},
        {"chain-vs-sensitivity"}}},
      {"resp/RESP.BN.WR0..SHZ",
       {{"a0-reciprocal", "chain-vs-sensitivity", "sensitivity-not-flat"}}},
      {"resp/RESP.BW.FURT..EHZ", {{"a0-off", "fir-gain-off", "chain-vs-sensitivity"}}},
      {"resp/RESP.IU.ANMO..BHZ",
       {{},
        {},
        {},
        {},
        {"not-high-pass", "sensitivity-not-flat"},
        {"not-high-pass", "sensitivity-not-flat"}}},
      {"resp/RESP.JM.NMIA0.00.HHN", {{"pole-right-half-plane", "pole-right-half-plane"}}},
      {"resp/RESP.NZ.CRLZ.10.HHZ",
       {{"zero-right-half-plane", "zero-right-half-plane", "fir-gain-off", "stage-gain-off",
         "chain-vs-sensitivity"}}},
      {"resp/RESP.NZ.CRLZ.10.HHZ.mac",
       {{"zero-right-half-plane", "zero-right-half-plane", "fir-gain-off", "stage-gain-off",
         "chain-vs-sensitivity"}}},
      {"resp/RESP.NZ.CRLZ.10.HHZ.windows",
       {{"zero-right-half-plane", "zero-right-half-plane", "fir-gain-off", "stage-gain-off",
         "chain-vs-sensitivity"}}},
      {"resp/RESP.OB.AAA._.BH_", {{"a0-off", "chain-vs-sensitivity"}, {}}},
      {"resp/RESP.XX.NS007..BHZ.CMG3T.120.1500", {{}}},
      {"resp/RESP.XX.NS085..BHZ.STS2_gen3.120.1500", {{}}},
      {"resp/RESP.XX.NS306..SHZ.GS13.1.2180", {{}}},
  };
  for (const auto& [file, channels] : expected) {
    const auto reports = check_file(file);
    // Ends the test on a different number of channels, as the loop below uses one index for both
    // vectors.
    ASSERT_EQ(reports.size(), channels.size()) << file;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      // The codes are compared as a sequence, so order and repeats count: the SKLT file must give
      // "stage-units" twice, between its two other codes. A change in the order in which the check
      // reports its findings fails here too.
      Codes got;
      for (const auto& f : reports[i].findings)
        got.push_back(f.code);
      EXPECT_EQ(got, channels[i]) << file << " channel " << i << " " << reports[i].id;
    }
  }
  // Every shared file is in the table above.
  for (const char* folder : {"stationxml", "resp"}) {
    // The loop above goes from table to folder, this one from folder to table: a file added to
    // either folder fails until it has a row.
    for (const auto& e : std::filesystem::directory_iterator(data + "/" + folder)) {
      const std::string name = e.path().filename().string();
      if (name == "README.md")
        continue;
      EXPECT_TRUE(expected.count(std::string(folder) + "/" + name)) << name;
    }
  }
}

TEST(CheckRealFiles, GainAndHighPassOfAChannelWithTwoFrequencies) {
  ASSERT_TRUE(shared_present()) << "real data missing: " << data;
  // IU.ANMO.10: normalized at 0.1 Hz, gain stated at 0.02 Hz.
  const auto r = check_file("resp/RESP.ANMO.IU._.BH_")[3];
  EXPECT_EQ(r.gain, 20000);
  EXPECT_EQ(r.gain_frequency, 0.02);
  EXPECT_EQ(r.gain_kind, "gain frequency");
  // The gain is carried from its own frequency to fnorm by dividing by the response there relative
  // to fnorm. The tolerance scales with the gain: 1e-9 of 20000 is 2e-5.
  EXPECT_NEAR(r.gain_at_fnorm, r.gain / r.gain_response, 1e-9 * r.gain);
  // A second-order high-pass of 120 s and damping 0.7071 passes about 0.985 at 0.02 Hz, 2.4 times
  // its corner frequency, which puts the gain at fnorm near 20300.
  EXPECT_GT(r.gain_response, 0.95);
  EXPECT_LT(r.gain_response, 1.0);
  ASSERT_TRUE(r.has_high_pass);
  EXPECT_NEAR(r.hp_period, 120, 0.5);
  EXPECT_NEAR(r.hp_damping, 0.7071, 0.0001);
  // The asymptotic gain of the high-pass section lies above the gain at fnorm.
  EXPECT_GT(r.asymptotic_gain, r.gain_at_fnorm);
}

} // namespace

namespace {

// Computes A0 a second way, through Zephran's RESP parser and normalization called directly, and
// expects the check to arrive at the same values for the first channel of each file.
TEST(CheckRealFiles, FirstChannelOfEachRespFileHasTheA0OfZephransOwnReading) {
  ASSERT_TRUE(shared_present()) << "real data missing: " << data;
  int compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(data + "/resp")) {
    const std::string name = e.path().filename().string();
    if (name == "README.md")
      continue;
    // The program's reading of the file: the first stage up to its B058F06.
    std::ifstream in(e.path(), std::ios::binary);
    // Binary mode and stream buffer iterators keep every byte, so the .mac and .windows copies
    // reach resp_lines with their own line ends.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto parse = zephran::parse_resp(zephran::resp_lines(text));
    ASSERT_TRUE(parse) << name << ": " << parse.error().what;
    zephran::Record rec;
    zephran::merge_parsed_file(parse->resp, rec);
    // The order matters from here on: the frequency factor and the two frequencies, taken without
    // their sign, must be in the record, and the roots classified, before compute_normalization
    // works from it.
    rec.freq_factor = metadata::frequency_factor(parse->resp.transfer_kind.value);
    rec.fnorm = std::fabs(rec.fnorm);
    rec.fsens = std::fabs(rec.fsens);
    ASSERT_TRUE(zephran::classify_roots(rec).ok) << name;
    zephran::compute_normalization(rec);
    const auto reports = check_file("resp/" + name);
    ASSERT_FALSE(reports.empty()) << name;
    // Compared without a tolerance, so even a different order of operations that changes the last
    // bit of the rounding fails.
    EXPECT_EQ(reports[0].a0_exact, rec.a0_exact) << name; // the same double
    EXPECT_EQ(reports[0].a0_stated, parse->resp.a0.value) << name;
    ++compared;
  }
  // Shows that the walk met all the files, and matches the 14 RESP rows of the findings table; a
  // new RESP file changes both.
  EXPECT_EQ(compared, 14);
}

} // namespace
