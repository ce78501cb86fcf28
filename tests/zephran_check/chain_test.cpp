// The whole response chain: every channel epoch of the real StationXML files
// against an independent NumPy/SciPy evaluation, and the faults that lie
// across the chain (the sample rate at its end, the Nyquist frequency, the
// amplitude at the sensitivity's frequency).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/resp_channels.h"
#include "metadata/stationxml.h"
#include "tools/zephran_check/chain.h"
#include "tools/zephran_check/chain_check.h"
#include "tools/zephran_check/check.h"
#include "tools/zephran_check/run.h"

namespace {

using metadata::ChannelEpoch;

// The root of the real files, a string literal supplied by the build. Paths below it, such as
// "resp/..." or "stationxml/...", are also the first column of the reference table, so both must
// keep the same relative form.
const std::string data = TZ_REAL_DATA;

/// The channel epochs of a StationXML or RESP file, told apart by content.
std::vector<ChannelEpoch> channels_of(const std::string& relative) {
  std::vector<ChannelEpoch> out;
  // The callback appends the epochs in the order the reader hands them over, and that position is
  // the index the table's second column refers to. A reader that changed its order would pair rows
  // with the wrong epochs.
  const metadata::ReadResult r = zephran_check::read_channels(
      data + "/" + relative, [&](ChannelEpoch& c) { out.push_back(c); });
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. After
  // a failed read the caller still gets the epochs collected so far, so callers assert the size
  // before they index.
  EXPECT_TRUE(r) << r.error().message;
  return out;
}

// Works in two directions: each table row is compared with the program's value, then the folders
// are walked to find epochs that the program evaluates but the table lacks. The second pass keeps
// a newly added file from going untested.
TEST(Chain, EveryChannelAgreesWithTheIndependentEvaluation) {
  std::ifstream table(std::string(TZ_TEST_DATA) + "/metadata/chain_reference.csv");
  ASSERT_TRUE(table) << "reference table missing";
  std::string line;
  // The first line is dropped unparsed as the heading. A data row in its place would not be
  // compared.
  std::getline(table, line);
  std::map<std::string, std::vector<ChannelEpoch>> files;
  std::set<std::string> listed; // "file,index"
  int rows = 0, resp_rows = 0;
  double worst = 0, worst_phase = 0;
  std::string worst_row;
  while (std::getline(table, line)) {
    std::stringstream s(line);
    std::string file, index, id, frequency, amplitude, phase;
    for (std::string* field : {&file, &index, &id, &frequency, &amplitude, &phase})
      std::getline(s, *field, ',');
    // Each file is parsed once and kept for its later rows. The test is on the key and not on an
    // empty list, so a file that gave no epochs is not read again.
    if (!files.count(file))
      files[file] = channels_of(file);
    // The same "file,index" key is rebuilt in the folder walk below, so the two spellings must
    // stay identical.
    listed.insert(file + "," + index);
    const std::size_t i = std::stoul(index);
    // Must stop the test here, since the next line indexes the vector without a check of its own.
    ASSERT_LT(i, files[file].size()) << line;
    const ChannelEpoch& c = files[file][i];
    EXPECT_EQ(c.id(), id) << line;
    const zephran_check::ChainValue v = zephran_check::chain_response(c, std::stod(frequency));
    EXPECT_EQ(v.not_evaluated, "") << line;
    // The relative difference of the amplitudes: a ratio of 1.000002 gives 2e-6 and fails the
    // limit of 1e-6. The phase is compared separately, as std::abs drops it.
    const double d = std::fabs(std::abs(v.value) / std::stod(amplitude) - 1);
    EXPECT_LE(d, 1e-6) << line;
    // The phase within 1e-6 rad, across the wrap at +-180 degrees.
    const double turn = std::arg(v.value) - std::stod(phase) * std::numbers::pi / 180;
    // std::remainder brings the difference into -pi to pi. With 179.9 degrees computed and -179.9
    // in the table, the raw difference of 359.8 degrees becomes -0.2, which is 0.0035 rad after
    // fabs.
    const double phase_d = std::fabs(std::remainder(turn, 2 * std::numbers::pi));
    EXPECT_LE(phase_d, 1e-6) << line;
    worst_phase = std::max(worst_phase, phase_d);
    // Strictly greater, so the first of equal rows is kept for the printed line. These maxima are
    // only reported; the limits are applied row by row above.
    if (d > worst) {
      worst = d;
      worst_row = line;
    }
    ++rows;
    // rfind with start 0 can match only at the beginning, so this adds 1 for a path that starts
    // with "resp/" and 0 otherwise.
    resp_rows += file.rfind("resp/", 0) == 0;
  }
  // Every evaluable channel epoch of both formats, at its sensitivity's
  // frequency and over 0.001-100 Hz below its Nyquist frequency.
  EXPECT_GE(rows, 600);
  // A lower bound for the RESP rows by themselves, because the total could be reached with
  // StationXML rows alone.
  EXPECT_GE(resp_rows, 300);
  std::printf("worst relative difference %.3g (%s), worst phase difference %.3g rad\n", worst,
              worst_row.c_str(), worst_phase);
  // And no channel epoch the program evaluates is missing from the table.
  for (const char* folder : {"stationxml", "resp"})
    for (const auto& e : std::filesystem::directory_iterator(data + "/" + folder)) {
      const std::string file = std::string(folder) + "/" + e.path().filename().string();
      if (e.path().filename() == "README.md" || file.ends_with(".md"))
        continue;
      const auto channels = channels_of(file);
      for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto& c = channels[i];
        // An epoch is excused when it has no readable sensitivity, which leaves no frequency to
        // try, or when the chain gives a reason for not being evaluated. The order matters: the
        // frequency is used only after the two flags have been tested.
        if (!c.sensitivity.present || c.sensitivity.unreadable ||
            !zephran_check::chain_response(c, c.sensitivity.frequency).not_evaluated.empty())
          continue;
        EXPECT_TRUE(listed.count(file + "," + std::to_string(i)))
            << file << " " << i << " " << c.id();
      }
    }
}

// Keeps four codes, each joined to its text, in the order of the report. Other findings are
// dropped, so an empty result does not mean a report without findings. It includes
// "sensitivity-vs-gains", which the check tests count among the sensor stage's findings and not
// the chain's.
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
  // The tolerance is absolute: 10 in 1.6 million is about 6e-6 relative.
  EXPECT_NEAR(h.chain_amplitude, 1.6059719e6, 1e1);
  EXPECT_EQ(h.chain_rate, 50);
  // The whole vector is compared, so the order and the exact wording are fixed as well as the
  // codes. The last percentage is 2558.93 / 1.60597e+06 - 1 = -0.998, the stated value measured
  // against the computed one.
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
  // Only the number of findings is fixed here, not their codes or wording.
  EXPECT_EQ(chain_codes(zephran_check::check_channel(sklt[0], "s", 1e-3)).size(), 2u);
  // A good channel: the chain gives the stated sensitivity.
  const auto anmo = channels_of("stationxml/IU_ANMO_00_BHZ.xml");
  ASSERT_EQ(anmo.size(), 1u);
  const auto a = zephran_check::check_channel(anmo[0], "a", 1e-3);
  // front() is reached only when the expectation fails, and then the vector has an element.
  EXPECT_TRUE(chain_codes(a).empty()) << chain_codes(a).front();
  EXPECT_NEAR(a.chain_amplitude / anmo[0].sensitivity.value, 1, 1e-3);
}

/// A RESP channel of every kind of stage: an empty Laplace stage in Hz
/// (A0 1), a FIR of odd symmetry over two blockettes (0.1 0.2 0.4 0.2 0.1 at
/// 40 samples/s, gain 4e5, decimated by 2), a digital IIR 0.5 / (1 - 0.5
/// z^-1) at the 20 samples/s after it, a response list (2 at 0.1 Hz, -90
/// degrees; 8 at 10 Hz, +90 degrees) and a polynomial.
const char* const every_stage = "B050F03     Station:     ABC\n"
                                "B052F04     Channel:     BHZ\n"
                                "B053F03     Transfer function type:                B\n"
                                "B053F04     Stage sequence number:                 1\n"
                                "B053F07     A0 normalization factor:               1.0\n"
                                "B053F08     Normalization frequency:               1.0\n"
                                "B053F09     Number of zeroes:                      0\n"
                                "B053F14     Number of poles:                       0\n"
                                "B061F03     Stage sequence number:                 2\n"
                                "B061F05     Symmetry type:                         B\n"
                                "B061F08     Number of numerators:                  2\n"
                                "B061F09       0  1.000000E-01\n"
                                "B061F09       1  2.000000E-01\n"
                                "B061F03     Stage sequence number:                 2\n"
                                "B061F05     Symmetry type:                         B\n"
                                "B061F08     Number of numerators:                  1\n"
                                "B061F09       0  4.000000E-01\n"
                                "B057F03     Stage sequence number:                 2\n"
                                "B057F04     Input sample rate:                     4.000000E+01\n"
                                "B057F05     Decimation factor:                     2\n"
                                "B058F03     Stage sequence number:                 2\n"
                                "B058F04     Sensitivity:                           4.0E+05\n"
                                "B058F05     Frequency of sensitivity:              0.0 HZ\n"
                                "B054F03     Transfer function type:                D\n"
                                "B054F04     Stage sequence number:                 3\n"
                                "B054F07     Number of numerators:                  1\n"
                                "B054F08-09    0  5.000000E-01  0.000000E+00\n"
                                "B054F10     Number of denominators:                2\n"
                                "B054F11-12    0  1.000000E+00  0.000000E+00\n"
                                "B054F11-12    1 -5.000000E-01  0.000000E+00\n"
                                "B055F03     Stage sequence number:                 4\n"
                                "B055F06     Number of responses listed:            2\n"
                                "B055F07-11    0  1.0E-01  2.0E+00  0.0E+00  -9.0E+01  0.0E+00\n"
                                "B055F07-11    1  1.0E+01  8.0E+00  0.0E+00   9.0E+01  0.0E+00\n"
                                "B062F03     Transfer function type:                P\n"
                                "B062F04     Stage sequence number:                 5\n";

// Each stage's response is worked out by hand from the coefficients above and compared alone, then
// as a product, so a failure shows whether one stage or their combination is wrong.
TEST(Chain, EveryKindOfRespStageIsEvaluated) {
  std::vector<ChannelEpoch> channels;
  ASSERT_TRUE(metadata::read_resp_buffer(every_stage, "t", [&](ChannelEpoch& c) {
                channels.push_back(c);
              }).ok());
  ASSERT_EQ(channels.size(), 1u);
  const ChannelEpoch& c = channels[0];
  using Complex = std::complex<double>;
  const double pi = std::numbers::pi;
  for (const double f : {0.5, 1.0, 3.0}) {
    SCOPED_TRACE(f);
    // FIR: e^(-2jw) (0.4 + 0.4 cos w + 0.2 cos 2w), w = 2 pi f / 40.
    const double w = 2 * pi * f / 40;
    // Coefficients at equal distance from the middle one add up to twice a cosine: 2 x 0.2 cos w
    // and 2 x 0.1 cos 2w. The factor of -2w is the delay of two samples, which the evaluated phase
    // must keep: -18 degrees at 1 Hz. The coefficients sum to 1, so 4e5 is the response at 0 Hz.
    const Complex fir = std::polar(0.4 + 0.4 * std::cos(w) + 0.2 * std::cos(2 * w), -2 * w) * 4e5;
    // Stage 3 states no rate of its own, so its 20 samples/s must follow from stage 2, 40 / 2.
    // With 40 here the angle at 1 Hz would be -9 degrees and not -18.
    const Complex iir = 0.5 / (1.0 - 0.5 * std::polar(1.0, -2 * pi * f / 20));
    // The list: log amplitude linear in log f, phase linear in f.
    const double t = std::log10(f / 0.1) / 2, u = (f - 0.1) / 9.9;
    const Complex list = std::polar(2 * std::pow(4.0, t), (-90 + 180 * u) * pi / 180);
    // Ranges go by stage number and include both ends. {1, 4} leaves out the polynomial, which
    // would prevent evaluation, and takes in stage 1, whose response is 1, so the product needs no
    // factor for it.
    const struct {
      zephran_check::StageRange range;
      Complex expected;
    } ranges[] = {{{2, 2}, fir}, {{3, 3}, iir}, {{4, 4}, list}, {{1, 4}, fir * iir * list}};
    for (const auto& r : ranges) {
      const auto v = zephran_check::chain_response(c, f, r.range);
      ASSERT_EQ(v.not_evaluated, "") << r.range.first << "-" << r.range.last;
      // The complex ratio minus 1 is near 0 only when amplitude and phase both agree, so one
      // comparison covers both.
      EXPECT_NEAR(std::abs(v.value / r.expected - 1.0), 0, 1e-12)
          << r.range.first << "-" << r.range.last;
    }
  }
  // Without a range all the stages count, so the polynomial stops the evaluation that succeeded
  // for 1 to 4.
  EXPECT_EQ(zephran_check::chain_response(c, 1).not_evaluated, "stage 5 is polynomial");
  // 20 Hz lies beyond the list's last entry at 10 Hz. The range singles out stage 4, so that the
  // polynomial cannot be the reason given.
  EXPECT_EQ(zephran_check::chain_response(c, 20, {4, 4}).not_evaluated,
            "stage 4 is a response list that does not reach this frequency");
  // A range that holds no stage must give a reason, not the value 1 of an empty product.
  EXPECT_EQ(zephran_check::chain_response(c, 1, {7, 9}).not_evaluated, "no stage within the range");
}

/// A flat sensor (1500 V per m/s), a FIR 0.25 0.5 0.25 at 1000 samples/s
/// decimated to 500, the sensitivity 1500 counts per m/s at 1 Hz.
ChannelEpoch flat_channel() {
  // The base for the rule cases below, with its values consistent: 1000 / 2 gives the SampleRate
  // 500, the units join at V, and the chain at 1 Hz is 1500 x 0.99999, well within the tolerance
  // of 1e-3. A change here can add findings to many cases at once.
  ChannelEpoch c;
  c.network = "XX";
  c.station = "FLAT";
  c.channel = "HHZ";
  c.sample_rate = 500;
  metadata::Stage s;
  s.number = 1;
  s.kind = metadata::StageKind::laplace_rad;
  s.input.name = "M/S";
  s.output.name = "V";
  s.has_normalization = true;
  s.normalization_factor = 1;
  s.normalization_frequency = 1;
  s.has_gain = true;
  s.gain = 1500;
  s.gain_frequency = 1;
  c.stages.push_back(s);
  metadata::Stage fir;
  fir.number = 2;
  fir.kind = metadata::StageKind::fir;
  fir.input.name = "V";
  fir.output.name = "COUNTS";
  fir.numerators = {0.25, 0.5, 0.25};
  // All three coefficients are listed, so nothing is mirrored and a case can change one of them
  // alone.
  fir.symmetry = "NONE";
  fir.has_decimation = true;
  fir.decimation_input_rate = 1000;
  fir.decimation_factor = 2;
  fir.has_gain = true;
  fir.gain = 1;
  // At 0 Hz a FIR's response is the sum of its coefficients, here 1, which matches the gain.
  fir.gain_frequency = 0;
  c.stages.push_back(fir);
  c.sensitivity.present = true;
  c.sensitivity.value = 1500;
  c.sensitivity.frequency = 1;
  return c;
}

// Codes only, chosen by the program's own is_chain_code, so a new chain code shows up in the cases
// below without a change here.
std::vector<std::string> all_chain_codes(const zephran_check::ChannelReport& r) {
  std::vector<std::string> out;
  for (const auto& f : r.findings)
    if (zephran_check::is_chain_code(f.code))
      out.push_back(f.code);
  return out;
}

TEST(Chain, EachChainRuleGivesItsFindingNamingTheField) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas must capture nothing, and each case changes only the
    // channel passed to it.
    void (*change)(ChannelEpoch&);
    std::vector<std::string> codes;
    std::string text; ///< a part of the first finding's text
  };
  // One change can break two rules. With 0.26 the FIR sums to 1.01, so the chain gives about 1515
  // against the stated 1500, 1 % off, and both codes are expected in that order.
  const std::vector<Case> cases = {
      {"good", [](ChannelEpoch&) {}, {}, ""},
      {"FIR sum off",
       [](ChannelEpoch& c) { c.stages[1].numerators[2] = 0.26; },
       {"fir-gain-off", "chain-vs-sensitivity"},
       "the coefficients of stage 2 sum to 1.01, not 1"},
      {"IIR gain off at its frequency",
       [](ChannelEpoch& c) {
         metadata::Stage iir;
         iir.number = 3;
         iir.kind = metadata::StageKind::coefficients;
         iir.transfer_type = "DIGITAL";
         iir.numerators = {1};
         // The response at 0 Hz is 1 / (1 - 0.5) = 2 while the gain frequency is 0 and the gain 1.
         // The chain doubles to about 3000 against 1500, which brings the second code.
         iir.denominators = {1, -0.5};
         iir.has_gain = true;
         iir.gain = 1;
         iir.gain_frequency = 0;
         c.stages.push_back(iir);
       },
       {"stage-gain-off", "chain-vs-sensitivity"},
       "stage 3's response at its gain frequency 0 Hz is 2, not its gain 1 (StageGain Value, "
       "B058F04)"},
      {"units broken",
       [](ChannelEpoch& c) { c.stages[1].input.name = "A"; },
       {"stage-units"},
       "stage 2's input units (InputUnits, RESP response in units lookup) are A where stage 1's "
       "output units are V"},
      {"an amplifier written as analogue coefficients without any",
       [](ChannelEpoch& c) {
         metadata::Stage amplifier;
         amplifier.number = 3;
         amplifier.kind = metadata::StageKind::coefficients;
         amplifier.transfer_type = "ANALOG (RADIANS/SECOND)";
         amplifier.input.name = amplifier.output.name = "COUNTS";
         amplifier.has_gain = true;
         amplifier.gain = 2;
         c.stages.push_back(amplifier);
         // Without coefficients the stage must count as its gain alone. The stated sensitivity is
         // doubled with it to 3000, so a finding would mean that the empty stage was not taken as
         // flat.
         c.sensitivity.value *= 2;
       },
       {},
       ""},
      {"units differ only in case", [](ChannelEpoch& c) { c.stages[1].input.name = "v"; }, {}, ""},
      {"sensitivity where the FIR falls",
       [](ChannelEpoch& c) {
         // Rate and factor change together: 1000 / 1 still equals the SampleRate, and the Nyquist
         // frequency of 500 Hz stays above 400, so those rules keep quiet.
         c.sample_rate = 1000;
         c.stages[1].decimation_factor = 1;
         c.sensitivity.frequency = 400;
         // The FIR's own amplitude at 400 / 1000 of the rate, 0.5 + 0.5 cos(0.8 pi) = 0.0955,
         // makes 143.2. The stated value thus agrees with the chain, and only the slope at that
         // frequency is left to report.
         c.sensitivity.value = 1500 * (0.5 + 0.5 * std::cos(2 * std::numbers::pi * 0.4));
       },
       {"sensitivity-not-flat"},
       "the overall sensitivity's frequency 400 Hz (InstrumentSensitivity Frequency, stage 0 "
       "B058F05) lies where the response is not flat"},
      {"rate off",
       [](ChannelEpoch& c) { c.sample_rate = 1000; },
       {"decimation-vs-sample-rate"},
       "the decimation chain ends at 500 samples/s (stage 2: 1000 samples/s in, factor 2) while "
       "the channel's SampleRate is 1000"},
      {"polynomial sensor",
       [](ChannelEpoch& c) { c.stages[0].kind = metadata::StageKind::polynomial; },
       {"chain-not-evaluated"},
       "the whole chain is not evaluated: stage 1 is polynomial"},
      {"polynomial without a sensitivity",
       [](ChannelEpoch& c) {
         c.stages[0].kind = metadata::StageKind::polynomial;
         // Even with no sensitivity to compare, the chain must still be reported as not evaluated.
         c.sensitivity.present = false;
       },
       {"chain-not-evaluated"},
       "the whole chain is not evaluated: stage 1 is polynomial"},
  };
  for (const Case& k : cases) {
    ChannelEpoch c = flat_channel();
    k.change(c);
    const auto r = zephran_check::check_channel(c, "f", 1e-3);
    EXPECT_EQ(all_chain_codes(r), k.codes) << k.name;
    std::string first;
    for (const auto& f : r.findings)
      if (zephran_check::is_chain_code(f.code) && first.empty())
        first = f.text;
    // An empty expected text is found in every string, so the cases without findings pass here and
    // are decided by their list of codes.
    EXPECT_NE(first.find(k.text), std::string::npos) << k.name << ": " << first;
  }
}

} // namespace
