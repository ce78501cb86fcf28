// The whole response chain: every channel epoch of the real StationXML files
// against an independent NumPy/SciPy evaluation, and the faults that lie
// across the chain (the sample rate at its end, the Nyquist frequency, the
// amplitude at the sensitivity's frequency).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/stationxml.h"
#include "tools/zephran_check/chain.h"
#include "tools/zephran_check/check.h"

namespace {

using metadata::ChannelEpoch;

const std::string data = TZ_REAL_DATA;

// Collects the epochs in the order the reader delivers them; the index column of the reference
// table counts in that order. A read error is reported with EXPECT, as ASSERT cannot be used in a
// function that returns a value.
std::vector<ChannelEpoch> channels_of(const std::string& relative) {
  std::vector<ChannelEpoch> out;
  const metadata::ReadResult r = metadata::read_stationxml_file(
      data + "/" + relative, [&](ChannelEpoch& c) { out.push_back(c); });
  EXPECT_TRUE(r.ok) << r.message;
  return out;
}

TEST(Chain, EveryChannelAgreesWithTheIndependentEvaluation) {
  std::ifstream table(std::string(TZ_TEST_DATA) + "/metadata/chain_reference.csv");
  ASSERT_TRUE(table) << "reference table missing";
  std::string line;
  std::getline(table, line);
  // Each file is read once and kept, however many rows of the table name it.
  std::map<std::string, std::vector<ChannelEpoch>> files;
  int rows = 0;
  while (std::getline(table, line)) {
    std::stringstream s(line);
    std::string file, index, id, frequency, amplitude;
    for (std::string* field : {&file, &index, &id, &frequency, &amplitude})
      std::getline(s, *field, ',');
    if (!files.count(file))
      files[file] = channels_of(file);
    const std::size_t i = std::stoul(index);
    // Has to stop the test, since the next line indexes with i.
    ASSERT_LT(i, files[file].size()) << line;
    const ChannelEpoch& c = files[file][i];
    EXPECT_EQ(c.id(), id) << line;
    const zephran_check::ChainValue v = zephran_check::chain_response(c, std::stod(frequency));
    EXPECT_EQ(v.not_evaluated, "") << line;
    // Compared as a ratio, so 1e-6 is a relative limit and holds alike for small and large
    // amplitudes.
    EXPECT_NEAR(std::abs(v.value) / std::stod(amplitude), 1, 1e-6) << line;
    ++rows;
  }
  // An empty or cut-off table would otherwise pass without a comparison.
  EXPECT_GE(rows, 100);
}

// Keeps the findings of these four codes only, in the order of the report, so other findings of
// the same channel do not disturb the exact comparisons.
std::vector<std::string> chain_codes(const zephran_check::ChannelReport& r) {
  std::vector<std::string> out;
  for (const auto& f : r.findings)
    if (f.code == "chain-vs-sensitivity" || f.code == "decimation-vs-sample-rate" ||
        f.code == "sensitivity-above-nyquist" || f.code == "sensitivity-vs-gains")
      out.push_back(f.code + ": " + f.text);
  return out;
}

TEST(Chain, TheFaultsAcrossTheChainAreNamed) {
  const auto hydrophone = channels_of("stationxml/hydrophone_response_PA.xml");
  ASSERT_EQ(hydrophone.size(), 1u);
  const auto h = zephran_check::check_channel(hydrophone[0], "h", 1e-3);
  EXPECT_NEAR(h.chain_amplitude, 1.6059719e6, 1e1);
  EXPECT_EQ(h.chain_rate, 50);
  // 100 samples/s divided by the factor 2 gives the 50 of the first text, and half of the stated
  // rate 100 gives the Nyquist frequency 50. The last text is (2558.93 - 1605970) / 1605970 =
  // -0.998, that is -99.8 %.
  EXPECT_EQ(chain_codes(h),
            (std::vector<std::string>{
                "decimation-vs-sample-rate: the decimation chain ends at 50 samples/s (stage 8: "
                "100 samples/s in, factor 2) while the channel's SampleRate is 100",
                "sensitivity-above-nyquist: the overall sensitivity is stated at 100 Hz, above "
                "the Nyquist frequency 50 Hz of 100 samples/s",
                "chain-vs-sensitivity: the whole chain's amplitude at 100 Hz is 1.60597e+06, the "
                "stated overall sensitivity 2558.93 differs from it by -99.8 %"}));
  // Here the product of the stage gains shows it too; the chain says by how much.
  const auto sklt = channels_of("stationxml/TM.SKLT.__.BHZ_faulty_response.xml");
  ASSERT_EQ(sklt.size(), 1u);
  EXPECT_EQ(chain_codes(zephran_check::check_channel(sklt[0], "s", 1e-3)).size(), 2u);
  // A good channel: the chain gives the stated sensitivity.
  const auto anmo = channels_of("stationxml/IU_ANMO_00_BHZ.xml");
  ASSERT_EQ(anmo.size(), 1u);
  const auto a = zephran_check::check_channel(anmo[0], "a", 1e-3);
  // front() is evaluated only when the check fails, so it is not called on an empty vector.
  EXPECT_TRUE(chain_codes(a).empty()) << chain_codes(a).front();
  EXPECT_NEAR(a.chain_amplitude / anmo[0].sensitivity.value, 1, 1e-3);
}

} // namespace
