// The response itself (--response, --stages, --as) and its picture (--plot):
// the options' texts, the quantity conversions, the three forms with equal
// numbers, and one SVG per channel epoch.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tools/zephran_check/plot.h"
#include "tools/zephran_check/response.h"
#include "tools/zephran_check/run.h"

namespace {

namespace fs = std::filesystem;
using metadata::ChannelEpoch;
using zephran_check::Quantity;
using zephran_check::ResponseRequest;

// Works upwards from the option texts to whole runs: first the parsers of frequencies, stages and
// quantities, then evaluate_response on a small channel built by hand, then run_check on real
// files. The hand-built channel has a flat response, so expected values follow from its two gains
// and powers of the angular frequency. The run tests share a fixture that gives each one an empty
// folder for pictures and returns the report text, which is searched for exact pieces.
const std::string data = TZ_REAL_DATA;

TEST(ResponseOptions, FrequenciesStagesAndQuantities) {
  EXPECT_EQ(*zephran_check::read_frequencies("0.1,1,10"), (std::vector<double>{0.1, 1, 10}));
  // Five points spaced evenly in the logarithm, both ends included: 0.01, 0.1, 1, 10 and 100. The
  // ratio to each power of ten is compared, so the tolerance is relative at both ends of the
  // range.
  const auto range = zephran_check::read_frequencies("0.01:100:5");
  ASSERT_TRUE(range);
  ASSERT_EQ(range->size(), 5u);
  for (std::size_t k = 0; k < 5; ++k)
    EXPECT_NEAR((*range)[k] / std::pow(10.0, -2.0 + static_cast<double>(k)), 1, 1e-12);
  EXPECT_EQ(*zephran_check::read_frequencies("2:2:1"), std::vector<double>{2});
  // One bad item refuses the whole list, as "1,,2" shows. A range needs its count, a whole number
  // above 0, and may not run downwards.
  for (const char* bad :
       {"", "0", "-1", "1,,2", "1:x:3", "1:10", "1:10:0", "10:1:3", "1:10:2.5", "nan"})
    EXPECT_FALSE(zephran_check::read_frequencies(bad)) << bad;
  EXPECT_EQ(zephran_check::read_frequencies("1,0").error(), "\"0\" is not a frequency above 0 Hz");

  const auto stages = zephran_check::read_stage_range("2-4");
  ASSERT_TRUE(stages);
  EXPECT_EQ(stages->first, 2);
  EXPECT_EQ(stages->last, 4);
  EXPECT_EQ(zephran_check::read_stage_range("3")->last, 3);
  // Both ends of a range must be given and in order; "1-" and "-3" are not taken as open ranges.
  for (const char* bad : {"4-2", "x", "1-", "-3", ""})
    EXPECT_FALSE(zephran_check::read_stage_range(bad)) << bad;

  EXPECT_EQ(*zephran_check::read_quantity("acceleration"), Quantity::acceleration);
  EXPECT_FALSE(zephran_check::read_quantity("speed"));
}

/// A flat sensor of 1500 V per m/s and a digitizer of 4e5 counts per V.
ChannelEpoch flat_channel(const std::string& input_units) {
  ChannelEpoch c;
  c.network = "XX";
  c.station = "FLAT";
  c.channel = "HHZ";
  c.start_date = "2020,001";
  // No poles or zeros and a normalization of 1, so this stage contributes just its gain at every
  // frequency. With the second stage the chain gives 1500 * 4e5 = 6e8 counts per input unit.
  metadata::Stage s;
  s.number = 1;
  s.kind = metadata::StageKind::laplace_rad;
  s.input.name = input_units;
  s.output.name = "V";
  s.normalization_factor = 1;
  s.has_gain = true;
  s.gain = 1500;
  c.stages.push_back(s);
  metadata::Stage d;
  d.number = 2;
  d.input.name = "V";
  d.output.name = "COUNTS";
  d.has_gain = true;
  d.gain = 4e5;
  c.stages.push_back(d);
  return c;
}

TEST(Response, QuantitiesMultiplyByPowersOfJOmega) {
  const double f = 2, w = 2 * std::numbers::pi * f;
  struct Case {
    const char* units;
    Quantity as;
    double amplitude, phase;
    const char* input;
  };
  // Velocity is j*w times displacement, so a response per displacement is the one per velocity
  // times j*w: the amplitude grows by w and the phase by 90 degrees. Going to acceleration divides
  // instead. Two steps, as from nm/s**2 to displacement, give w squared and 180 degrees. The
  // prefix stays in the units, NM, so no factor of 1e9 enters the amplitude.
  const std::vector<Case> cases = {
      {"M/S", Quantity::as_file, 6e8, 0, "M/S"},
      {"M/S", Quantity::velocity, 6e8, 0, "M/S"},
      {"M/S", Quantity::displacement, 6e8 * w, 90, "M"},
      {"M/S", Quantity::acceleration, 6e8 / w, -90, "M/S**2"},
      {"nm/s**2", Quantity::displacement, 6e8 * w * w, 180, "NM"},
      {"M", Quantity::acceleration, 6e8 / (w * w), 180, "M/S**2"},
  };
  for (const Case& k : cases) {
    ResponseRequest request;
    request.as = k.as;
    const auto r = zephran_check::evaluate_response(flat_channel(k.units), {f}, request);
    ASSERT_EQ(r.values.size(), 1u);
    ASSERT_EQ(r.values[0].not_evaluated, "") << k.units;
    EXPECT_NEAR(r.values[0].amplitude / k.amplitude, 1, 1e-12) << k.units;
    // 180 and -180 degrees are the same angle and rounding may give either, so the sign is left
    // out here and checked below for the other cases.
    EXPECT_NEAR(std::fabs(r.values[0].phase), std::fabs(k.phase), 1e-9) << k.units;
    if (k.phase != 180) {
      EXPECT_NEAR(r.values[0].phase, k.phase, 1e-9) << k.units;
    }
    EXPECT_EQ(r.input_units, k.input);
    EXPECT_EQ(r.output_units, "COUNTS");
  }
  ResponseRequest request;
  request.as = Quantity::velocity;
  // Pressure has no conversion to ground motion. The frequency still gets its entry, with the
  // reason as text and NaN as amplitude, so the number of values stays that of the frequencies.
  const auto pa = zephran_check::evaluate_response(flat_channel("PA"), {1}, request);
  EXPECT_EQ(pa.values[0].not_evaluated,
            "input units PA are not displacement, velocity or acceleration");
  EXPECT_TRUE(std::isnan(pa.values[0].amplitude));
  // Only the sensor: volts per m/s.
  request = ResponseRequest{};
  // First and last stage, both included. The digitizer's 4e5 drops out, and the output units
  // become those of the last stage used.
  request.stages = {1, 1};
  const auto sensor = zephran_check::evaluate_response(flat_channel("M/S"), {1}, request);
  EXPECT_EQ(sensor.output_units, "V");
  EXPECT_DOUBLE_EQ(sensor.values[0].amplitude, 1500);
}

class ResponseRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(data + "/stationxml")) << "real data missing: " << data;
    // The process id keeps test processes running at the same time out of each other's folder;
    // what an earlier process with the same id left behind is removed first.
    dir_ = fs::temp_directory_path() / ("zephran_check_response_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns only the report. Messages go to a local stream and are dropped, so a test that expects
  // failures has to look at the summary.
  std::string run(const std::vector<std::string>& files, zephran_check::Options o,
                  zephran_check::Summary* summary = nullptr) {
    std::vector<std::string> paths;
    for (const std::string& f : files)
      paths.push_back(data + "/" + f);
    std::ostringstream out, err;
    const auto s = zephran_check::run_check(zephran_check::collect_inputs(paths), o, out, err);
    if (summary != nullptr)
      *summary = s;
    return out.str();
  }
  fs::path dir_;
};

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  std::string f;
  // getline gives no field after a trailing comma, so a row whose last column is empty yields one
  // field fewer than the heading has: 9 instead of 10.
  while (std::getline(s, f, ','))
    out.push_back(f);
  return out;
}

std::string csv_last_line(const std::string& text) {
  // For "a\nbc\n" the last character that is no newline is at 3 and the newline before it at 1,
  // which gives the 2 characters from position 2, "bc". With a single line rfind returns npos, and
  // the unsigned wrap-around makes the start 0 and the length end + 1.
  const std::size_t end = text.find_last_not_of('\n');
  return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
}

TEST_F(ResponseRun, CsvAndJsonCarryTheSameNumbersAndTheTableNamesTheUnits) {
  zephran_check::Options o;
  o.response.frequencies = *zephran_check::read_frequencies("0.01:40:9");
  o.format = zephran_check::Format::csv;
  const std::vector<std::string> files = {"resp/RESP.BW.FURT..EHZ",
                                          "stationxml/hydrophone_response_PA.xml"};
  const std::string csv = run(files, o);
  o.format = zephran_check::Format::json;
  const std::string json = run(files, o);
  std::stringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "file,channel,start,end,input_units,output_units,frequency,amplitude,phase,"
                  "not_evaluated");
  int rows = 0;
  while (std::getline(lines, line)) {
    const auto f = fields_of(line);
    ASSERT_EQ(f.size(), 9u) << line; // the empty last field
    // The CSV fields are searched for as text, without tolerance, so both forms must print the
    // very same digits.
    EXPECT_NE(json.find("{\"frequency\":" + f[6] + ",\"amplitude\":" + f[7] + ",\"phase\":" + f[8] +
                        ",\"not_evaluated\":null}"),
              std::string::npos)
        << line;
    ++rows;
  }
  // Nine frequencies for each of two channel epochs.
  EXPECT_EQ(rows, 18);
  // The check's chain_amplitude and chain_phase at the sensitivity's
  // frequency are the response's there.
  o.format = zephran_check::Format::csv;
  o.response.frequencies = {100};
  const auto at_100 = fields_of(csv_last_line(run({"stationxml/hydrophone_response_PA.xml"}, o)));
  ASSERT_EQ(at_100.size(), 9u);
  zephran_check::Options check;
  check.format = zephran_check::Format::json;
  const std::string report = run({"stationxml/hydrophone_response_PA.xml"}, check);
  // The comma after the phase makes the match end where the number ends; without it a longer
  // number with the same first digits would pass.
  EXPECT_NE(report.find("\"chain_amplitude\":" + at_100[7] + ",\"chain_phase\":" + at_100[8] + ","),
            std::string::npos)
      << report;
  // The hydrophone at 100 Hz: the chain passes almost nothing, and its sign
  // (stage 1's gain of -1.655e8) shows in the phase.
  o.format = zephran_check::Format::table;
  const std::string table = run({"stationxml/hydrophone_response_PA.xml"}, o);
  EXPECT_NE(
      table.find("3F.MRO01..HDH      2020-10-28T14:00:00Z 2021-11-13T02:47:00Z COUNTS per PA\n"
                 "    100             1.60597e+06"),
      std::string::npos)
      << table;
}

TEST_F(ResponseRun, APictureOfEveryChannelEpoch) {
  zephran_check::Options o;
  o.response.plot_dir = dir_.string();
  zephran_check::Summary s;
  // The same file twice: the second picture of a channel epoch gets ".2".
  run({"stationxml/hydrophone_response_PA.xml", "stationxml/hydrophone_response_PA.xml",
       "resp/RESP.ANMO.IU._.BH_"},
      o, &s);
  EXPECT_EQ(s.plots_failed, 0u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_))
    names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order. After sorting, ".2.svg" comes before ".svg" because
  // '2' is less than 's', so names[1] is the first picture drawn.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names[0], "3F.MRO01..HDH.2020-10-28T14-00-00Z.2.svg");
  EXPECT_EQ(names[1], "3F.MRO01..HDH.2020-10-28T14-00-00Z.svg");
  EXPECT_EQ(names[2], "IU.ANMO.00.BH1.2002-11-19T21-07-00Z.svg");
  std::ifstream in(dir_ / names[1]);
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* part : {"<svg xmlns=\"http://www.w3.org/2000/svg\"", "frequency (Hz)",
                           "amplitude (COUNTS per PA)", "phase (degrees)", "Nyquist 50 Hz",
                           "stated sensitivity 2558.93 at 100 Hz", "<path d=\"", "</svg>"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  // Of stage 1 only: its own units, and no mark of the whole chain's sensitivity.
  const fs::path sensor_dir = dir_ / "sensor";
  o.response.plot_dir = sensor_dir.string();
  o.response.stages = {1, 1};
  fs::create_directories(sensor_dir);
  run({"stationxml/hydrophone_response_PA.xml"}, o);
  std::ifstream sensor_in(sensor_dir / names[1]);
  const std::string sensor((std::istreambuf_iterator<char>(sensor_in)),
                           std::istreambuf_iterator<char>());
  EXPECT_NE(sensor.find("amplitude (V per PA)"), std::string::npos);
  EXPECT_EQ(sensor.find("stated sensitivity"), std::string::npos);
  o.response.stages = {};
  // The frequencies of the picture reach past the sensitivity's 100 Hz.
  const auto f = zephran_check::plot_frequencies([] {
    ChannelEpoch c;
    c.sample_rate = 100;
    c.sensitivity.present = true;
    c.sensitivity.frequency = 100;
    return c;
  }());
  EXPECT_DOUBLE_EQ(f.front(), 0.001);
  EXPECT_NEAR(f.back(), 150, 1e-9);
  // A folder that cannot be written to is named and counted.
  o.response.plot_dir = (dir_ / "missing" / "deeper").string();
  run({"stationxml/hydrophone_response_PA.xml"}, o, &s);
  EXPECT_EQ(s.plots_failed, 1u);
  // The sum of 2 for the picture not written and 1 for errors found in the channel itself.
  EXPECT_EQ(s.exit_status(), 3);
}

} // namespace
