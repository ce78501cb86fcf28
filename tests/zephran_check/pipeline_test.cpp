// zephran-check in a pipeline, run as the program itself: its version, the
// same bytes whatever the number of jobs, CSV and JSON that state the same
// numbers and dates, the exit status as bits, and RESP files written with
// RESP's own dates.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/zephran_check/test_files.h"
#include "tools/zephran_check/report.h"

namespace {

namespace fs = std::filesystem;

using zephran_check_test::bytes_of;
const std::string& data = zephran_check_test::real_data;

class Pipeline : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(data + "/stationxml")) << "real data missing: " << data;
    dir_ = zephran_check_test::fresh_folder("zephran_check_pipeline");
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Outcome {
    int status = -1;
    std::string out, err;
  };
  /// Runs the program with arguments as a shell would take them (quoted by
  /// the caller where needed); stdin is what follows "<" in them, if any.
  Outcome run(const std::string& args) const {
    const std::string command = "'" + std::string(TZ_ZEPHRAN_CHECK_BIN) + "' --no-progress " +
                                args + " >'" + (dir_ / "out").string() + "' 2>'" +
                                (dir_ / "err").string() + "'";
    Outcome r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = bytes_of(dir_ / "out");
    r.err = bytes_of(dir_ / "err");
    return r;
  }
  /// Runs a Python script with the folder as its argument; true when it ends well.
  bool python(const std::string& script) const {
    std::ofstream(dir_ / "check.py") << script;
    const std::string command =
        "/usr/bin/python3 '" + (dir_ / "check.py").string() + "' '" + dir_.string() + "'";
    return std::system(command.c_str()) == 0;
  }
  void write(const fs::path& to, const std::string& text) const {
    std::ofstream(to, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(Pipeline, TheVersionIsTheProjectsOwn) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "zephran-check " + std::string(zephran_check::version()) + "\n");
  EXPECT_EQ(r.out.find_first_not_of("zephran-check 0123456789."), r.out.size() - 1) << r.out;
}

// Every real file, and inputs that cannot be read between them, in each form:
// the report and the messages are the same bytes with one job and with 15.
TEST_F(Pipeline, TheSameBytesWhateverTheJobs) {
  write(dir_ / "truncated.xml", bytes_of(data + "/stationxml/IU_ANMO_BH.xml").substr(0, 3000));
  const std::string inputs = "'" + data + "' '" + (dir_ / "absent.xml").string() + "' '" + data +
                             "/waveforms/test.mseed' '" + (dir_ / "truncated.xml").string() +
                             "' '" + data + "/stationxml/empty_channel.xml' '" +
                             (dir_ / "absent2").string() + "'";
  for (const char* form : {"", "--csv", "--json"}) {
    const Outcome one = run(std::string(form) + " --jobs 1 " + inputs);
    const Outcome many = run(std::string(form) + " --jobs 15 " + inputs);
    EXPECT_EQ(one.status, 3) << form << one.err;
    EXPECT_GT(one.out.size(), 10000u) << form;
    EXPECT_EQ(one.out, many.out) << form;
    EXPECT_EQ(one.err, many.err) << form;
    // The messages of the inputs that cannot be read come in input order.
    const std::size_t absent = one.err.find("absent.xml"), mseed = one.err.find("test.mseed"),
                      truncated = one.err.find("truncated.xml"), last = one.err.find("absent2");
    EXPECT_LT(absent, mseed) << one.err;
    EXPECT_LT(mseed, truncated) << one.err;
    EXPECT_LT(truncated, last) << one.err;
    EXPECT_NE(last, std::string::npos) << one.err;
  }
}

// The CSV and the JSON of every real file state the same numbers as the same
// text, and the same dates: ISO 8601, an open end empty in CSV and null in
// JSON.
TEST_F(Pipeline, CsvAndJsonStateTheSameNumbersAndDates) {
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 (packaging/packages-test.txt) missing";
  const std::string inputs = "'" + data + "/stationxml' '" + data + "/resp'";
  const Outcome csv = run("--csv " + inputs);
  write(dir_ / "out.csv", csv.out);
  const Outcome json = run("--json " + inputs);
  write(dir_ / "out.json", json.out);
  ASSERT_EQ(csv.status, 1) << csv.err;
  ASSERT_EQ(json.status, 1) << json.err;
  EXPECT_TRUE(python(R"(import csv, json, re, sys
d = sys.argv[1]
rows = list(csv.DictReader(open(d + '/out.csv')))
doc = json.load(open(d + '/out.json'), parse_float=str, parse_int=str)
channels = doc['channels']
assert len(rows) == len(channels) == 77, (len(rows), len(channels))
numbers = ['zeros', 'poles', 'a0_stated', 'a0_exact', 'a0_deviation', 'fnorm', 'gain',
           'gain_frequency', 'gain_response', 'gain_at_fnorm', 'chain_amplitude', 'chain_phase',
           'chain_rate']
iso = re.compile(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d*[1-9])?Z$')
compared = 0
for row, c in zip(rows, channels):
    assert row['channel'] == c['channel'] and row['file'] == c['file'], (row, c)
    for key in numbers:
        assert row[key] == (c[key] or ''), (c['channel'], key, row[key], c[key])
        compared += row[key] != ''
    hp = c['high_pass'] or {}
    for key, name in [('hp_period', 'period'), ('hp_damping', 'damping'),
                      ('asymptotic_gain', 'asymptotic_gain')]:
        assert row[key] == (hp.get(name) or ''), (c['channel'], key, row[key], hp)
    assert c['start'] is None or iso.match(c['start']), c['start']
    assert row['start'] == (c['start'] or ''), (row['start'], c['start'])
    assert c['end'] is None or iso.match(c['end']), c['end']
    assert row['end'] == (c['end'] or ''), (row['end'], c['end'])
assert compared > 400, compared
assert any(c['end'] is None for c in channels)
)"));
  // The stage gain of IU.ANMO.00.BH1 is 2060.3 as written, not all seventeen
  // digits of the double nearest to it.
  EXPECT_NE(csv.out.find(",2060.3,"), std::string::npos);
  EXPECT_NE(json.out.find("\"gain\":2060.3,"), std::string::npos);
  EXPECT_EQ(csv.out.find("2060.3000"), std::string::npos);
}

// The JSON of every real file, with inputs that cannot be read among them,
// is valid against the documented schema, and so is that of no channel.
TEST_F(Pipeline, JsonIsValidAgainstTheDocumentedSchema) {
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 (packaging/packages-test.txt) missing";
  const std::string schema = std::string(TZ_SOURCE_DIR) + "/docs/zephran-check.schema.json";
  ASSERT_TRUE(fs::exists(schema)) << schema;
  const Outcome all = run("--json '" + data + "' '" + (dir_ / "absent.xml").string() + "'");
  EXPECT_EQ(all.status, 3) << all.err;
  write(dir_ / "all.json", all.out);
  const Outcome none = run("--json --select 'XX.NONE.*.*' '" + data + "'");
  EXPECT_EQ(none.status, 0) << none.err;
  write(dir_ / "none.json", none.out);
  const Outcome response = run("--json --response 0.01:100:5 --as displacement '" + data + "'");
  EXPECT_EQ(response.status, 1) << response.err;
  write(dir_ / "response.json", response.out);
  EXPECT_TRUE(python(R"(import json, sys
import jsonschema
d = sys.argv[1]
schema = json.load(open(')" +
                     schema + R"('))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
for name, channels in [('all.json', 77), ('none.json', 0), ('response.json', 77)]:
    doc = json.load(open(d + '/' + name))
    errors = list(validator.iter_errors(doc))
    assert not errors, (name, [(list(e.path), e.message) for e in errors[:5]])
    assert len(doc['channels']) == channels, (name, len(doc['channels']))
doc = json.load(open(d + '/all.json'))
assert doc['unreadable'][0]['file'].endswith('absent.xml'), doc['unreadable']
# A document with a member of no known name, or a date of the wrong type, is refused.
doc['channels'][0]['extra'] = 1
assert list(validator.iter_errors(doc))
del doc['channels'][0]['extra']
doc['channels'][0]['start'] = 2001
assert list(validator.iter_errors(doc))
)"));
}

// Exit status bits: 1 errors in channels, 2 an input that cannot be read.
TEST_F(Pipeline, TheExitStatusIsBits) {
  const std::string good = "'" + data + "/stationxml/IU_ANMO_00_BHZ.xml'";
  const std::string faulty = "'" + data + "/resp/RESP.BW.FURT..EHZ'";
  const std::string absent = "'" + (dir_ / "absent.xml").string() + "'";
  const struct {
    std::string inputs;
    int status;
  } cases[] = {
      {good, 0},
      {faulty, 1},
      {good + " " + absent, 2},
      {faulty + " " + absent, 3},
  };
  for (const auto& c : cases) {
    for (const char* form : {"", "--csv", "--json"})
      EXPECT_EQ(run(std::string(form) + " " + c.inputs).status, c.status) << c.inputs << form;
  }
  const Outcome json = run("--json " + faulty + " " + absent);
  EXPECT_NE(json.out.find("\"exit_status\":3}"), std::string::npos) << json.out;
}

// Known faults of an ignore file neither print nor count for the exit status;
// what is left still does.
TEST_F(Pipeline, KnownFaultsAreLeftOut) {
  const std::string known =
      "--ignore '" + std::string(TZ_TEST_DATA) + "/zephran_check/known_faults.txt' ";
  const std::string files = "'" + data + "/stationxml/IU_ANMO_BH.xml' '" + data +
                            "/stationxml/TM.SKLT.__.BHZ_faulty_response.xml'";
  const Outcome all = run("--errors-only " + files);
  EXPECT_EQ(all.status, 1);
  EXPECT_NE(all.out.find("IU.ANMO.10.BHZ "), std::string::npos) << all.out;
  const Outcome left = run("--errors-only " + known + files);
  EXPECT_EQ(left.status, 1) << left.out; // IU.ANMO.00.BH1's A0 is not a known fault
  EXPECT_EQ(left.out.find("IU.ANMO.10."), std::string::npos) << left.out;
  EXPECT_EQ(left.out.find("TM.SKLT"), std::string::npos) << left.out;
  EXPECT_NE(left.out.find("IU.ANMO.00.BH1 "), std::string::npos) << left.out;
  EXPECT_NE(left.out.find("1 with errors"), std::string::npos) << left.out;
  const Outcome none = run("--select 'IU.ANMO.10.*' --select '*.SKLT.*.*' " + known + files);
  EXPECT_EQ(none.status, 0) << none.out;
  EXPECT_NE(none.out.find("7 channel epochs read, 0 with errors"), std::string::npos) << none.out;
}

// RESP files written carry RESP's own dates, whatever form the input wrote
// them in, and "No Ending Time" for an open end.
TEST_F(Pipeline, RespFilesWrittenCarryRespDates) {
  const fs::path resp = dir_ / "resp";
  const Outcome r = run("--write-resp '" + resp.string() + "' '" + data +
                        "/stationxml/IU_ANMO_00_BHZ.xml' '" + data + "/resp/RESP.BW.FURT..EHZ'");
  ASSERT_EQ(r.status, 1) << r.err;
  const struct {
    const char* file;
    const char* start;
    const char* end;
  } cases[] = {
      {"RESP.IU.ANMO.00.BHZ.2012-03-12T20-28-00", "2012,072,20:28:00", "2599,365,23:59:59"},
      {"RESP.BW.FURT..EHZ.2001-001", "2001,001,00:00:00", "No Ending Time"},
  };
  for (const auto& c : cases) {
    const std::string text = bytes_of(resp / c.file);
    ASSERT_FALSE(text.empty()) << c.file << " in " << r.out;
    EXPECT_NE(text.find("\nB052F22     Start date:  " + std::string(c.start) + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nB052F23     End date:    " + std::string(c.end) + "\n"),
              std::string::npos)
        << text;
  }
}

} // namespace
