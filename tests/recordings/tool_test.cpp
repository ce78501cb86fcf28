// The tealwave-cut program as a user runs it: its exit statuses, messages,
// the file it writes and the files it leaves alone.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recordings_fixture.h"
#include "tealwave/shell/signal_file.h"

namespace {

using namespace recordings_test;

// Gives the tests a folder of their own to run the tool in: relative names such as keep.sig on a
// command line and dir / "keep.sig" in a check mean the same file.
class CutTool : public ToolFolder {
protected:
  Output cut(const std::string& args) const { return run_tool(args); }
  // The single quotes keep a path with spaces together as one argument. They belong on the command
  // line alone; expected messages are built from the bare path.
  static std::string shared(const char* name) { return "'" + (waveforms / name).string() + "'"; }
};

TEST_F(CutTool, WritesASignalFileThatTealwaveReads) {
  REQUIRE_WAVEFORMS();
  // The recording starts at 10:38:23.459999, so an offset of 1.5 s gives 10:38:24.959999, and
  // taking every 2nd sample widens the interval from 0.01 s to 0.02 s.
  const Output run = cut(shared("seism.sac") + " --step 2 --start 1.5");
  ASSERT_EQ(run.status, 0) << run.text;
  // Without -o the output goes to data/ under the input's name with the ending .sig, and the tool
  // creates that folder itself.
  EXPECT_EQ(run.text, "data/seism.sig: .CDV..Q from 1981-03-29T10:38:24.959999, 256 samples "
                      "0.02 s apart\n");
  const auto parsed = tealwave::parse_signal_text(bytes_of(dir / "data/seism.sig"));
  ASSERT_TRUE(parsed) << parsed.error();
  const tealwave::SignalText& back = *parsed;
  // This has to stop the test on a mismatch, because the lines below index up to item 5.
  ASSERT_EQ(back.text_items.size(), 6u);
  EXPECT_EQ(back.text_items[0], ".CDV..Q");
  EXPECT_EQ(back.text_items[2], "interval 0.02 s: every 2nd sample of 0.01 s");
  EXPECT_EQ(back.text_items[5], "from seism.sac (SAC)");
  // The output may be named, and the channel given.
  const Output named = cut(shared("test.mseed") + " -o here.sig --channel NL.HGN.00.BHZ --at-peak");
  ASSERT_EQ(named.status, 0) << named.text;
  EXPECT_TRUE(fs::exists(dir / "here.sig"));
}

TEST_F(CutTool, EveryRealFileGivesItsWindowOrItsMessage) {
  REQUIRE_WAVEFORMS();
  // The wording of outcome selects the check: text beginning with "start " means success and must
  // equal the second text item of the output, while other text is the end of a refusal.
  struct Case {
    const char* file;
    const char* outcome; ///< the start line of the window, or the end of the message
  };
  // A window takes 256 samples, so the files with 50 or 100 are refused as too short. In
  // gaps.mseed the 412 samples before the first gap are enough for the default window.
  const Case cases[] = {
      {"BW.BGLD.__.EHE.D.2008.001.first_10_records", "start 2007-12-31T23:59:59.915000 UTC"},
      {"CH.BALST..LHE.D.2025.314", "start 2025-11-10T00:02:53.205000 UTC"},
      {"IU_ULN_00_LH1_2015-07-18T02.mseed", "start 2015-07-18T02:27:33.069538 UTC"},
      {"gaps.mseed", "start 2007-12-31T23:59:59.915000 UTC"}, // 412 samples before the first gap
      {"test.mseed", "start 2003-05-29T02:13:22.043400 UTC"},
      {"seism.sac", "start 1981-03-29T10:38:23.459999 UTC"},
      {"not.mseed", ": it is not a recording (neither miniSEED nor SAC)"},
      {"brokenlastrecord.mseed", "start 2003-05-29T02:13:22.043400 UTC"}, // its first record
      {"float64_Float64_bigEndian.mseed", "(50 samples from 2004-12-15T00:00:00.000000)"},
      {"int32_Steim2_littleEndian.mseed", "(50 samples from 2004-12-15T00:00:00.000000)"},
      {"test.sac", "(100 samples from 1978-07-18T08:00:10.000000)"},
      {"test.sac.swap", "(100 samples from 1978-07-18T08:00:10.000000)"},
      {"LMOW.BHE.SAC", "(100 samples from 2001-04-10T00:23:00.465000)"},
  };
  std::size_t files = 0;
  // The comparison adds 1 for each entry except the README. A file added to the folder without a
  // row in the table makes the counts differ, so new data can't go untested unnoticed.
  for (const auto& entry : fs::directory_iterator(waveforms))
    files += entry.path().filename() != "README.md";
  EXPECT_EQ(files, std::size(cases)) << "a file of " << waveforms << " is not in the table";
  for (const Case& c : cases) {
    const std::string outcome = c.outcome;
    const Output run = cut(shared(c.file) + " -o out.sig");
    if (outcome.rfind("start ", 0) == 0) {
      ASSERT_EQ(run.status, 0) << c.file << ": " << run.text;
      const auto parsed = tealwave::parse_signal_text(bytes_of(dir / "out.sig"));
      ASSERT_TRUE(parsed) << parsed.error();
      const tealwave::SignalText& back = *parsed;
      EXPECT_EQ(back.text_items.at(1), outcome) << c.file;
    } else {
      EXPECT_EQ(run.status, 2) << c.file;
      // Just the tail is compared, since the message begins with a path that depends on the
      // machine. The extra 1 in the offset is for the line break that ends the output.
      EXPECT_EQ(run.text.substr(run.text.size() - outcome.size() - 1), outcome + "\n") << c.file;
      EXPECT_FALSE(fs::exists(dir / "out.sig")) << c.file;
    }
    // The name is reused by the next run, which would be refused because the output exists if this
    // one were left behind.
    fs::remove(dir / "out.sig");
  }
}

TEST_F(CutTool, BadInputsExitWithTwoAndWriteNothing) {
  REQUIRE_WAVEFORMS();
  // Opening and closing the stream creates the file with no bytes in it.
  std::ofstream(dir / "empty.sac").close();
  fs::create_directories(dir / "folder");
  // This output exists and no case gives --replace, yet the messages expected below are about the
  // input. A fault of the input must therefore be reported ahead of the existing output.
  std::ofstream(dir / "keep.sig") << "earlier contents\n";
  struct Case {
    std::string args;
    std::string message; ///< the message after "tealwave-cut: "
  };
  const std::string gaps = (waveforms / "gaps.mseed").string();
  // The numbers belong together: 4096 + 2206 = 6302, the size of the file.
  const std::string broken_note = "its last 2206 bytes, from byte 4096, were left out: byte "
                                  "4096 of 6302 does not start a miniSEED record (a broken record)";
  // A window of 256 samples ends 255 intervals after its start. For gaps.mseed, 1.5 s after
  // 23:59:59.915 is 00:00:01.415, and 255 x 0.005 s more gives 00:00:02.690, beyond the gap that
  // opens at 00:00:01.970. For test.sac, 255 intervals of 1 s reach 08:04:25, but its 100 samples
  // end 99 s after the start, at 08:01:49.
  const Case cases[] = {
      {shared("not.mseed"),
       (waveforms / "not.mseed").string() + ": it is not a recording (neither miniSEED nor SAC)"},
      // A window into the broken end, after the note of what was left out.
      {shared("brokenlastrecord.mseed") + " --start 145",
       (waveforms / "brokenlastrecord.mseed").string() + ": " + broken_note +
           "\ntealwave-cut: " + (waveforms / "brokenlastrecord.mseed").string() +
           ": the window from 2003-05-29T02:15:47.043400 to 2003-05-29T02:15:53.418400 runs "
           "past the end of the data at 2003-05-29T02:15:51.518400 (5980 samples from "
           "2003-05-29T02:13:22.043400); the file from byte 4096 on could not be read"},
      {shared("gaps.mseed") + " --start 1.5",
       gaps + ": the window from 2008-01-01T00:00:01.415000 to 2008-01-01T00:00:02.690000 "
              "crosses the gap of 2.065 s between 2008-01-01T00:00:01.970000 and "
              "2008-01-01T00:00:04.035000"},
      {shared("test.sac"), (waveforms / "test.sac").string() +
                               ": the window from 1978-07-18T08:00:10.000000 to "
                               "1978-07-18T08:04:25.000000 runs past the end of the data at "
                               "1978-07-18T08:01:49.000000 (100 samples from "
                               "1978-07-18T08:00:10.000000)"},
      {"empty.sac", "empty.sac: it is empty"},
      {"folder", "folder: it is a directory, not a file"},
      {"missing.mseed", "missing.mseed: the file does not exist"},
      {shared("seism.sac") + " --start 0x10",
       (waveforms / "seism.sac").string() +
           ": the start \"0x10\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number "
           "of seconds"},
      {shared("seism.sac") + " --channel XX.CDV..Q",
       (waveforms / "seism.sac").string() + ": it has no channel XX.CDV..Q; it holds .CDV..Q"},
  };
  for (const Case& c : cases) {
    const Output run = cut(c.args + " -o keep.sig");
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.text, "tealwave-cut: " + c.message + "\n") << c.args;
    // Checked after each run, so the case that damaged the file is the one named.
    EXPECT_EQ(bytes_of(dir / "keep.sig"), "earlier contents\n") << c.args;
  }
  EXPECT_FALSE(fs::exists(dir / "data")); // the default output was never made
}

TEST_F(CutTool, SensitivityTurnsCountsIntoVelocity) {
  REQUIRE_WAVEFORMS();
  const std::string xml = (fs::path(TZ_REAL_DATA) / "stationxml/IU_ULN_00_LH1.xml").string();
  ASSERT_TRUE(fs::exists(xml)) << "real data file missing: " << xml;
  // Both runs share this input and start, so sample i of one output is the same instant as sample
  // i of the other.
  const std::string input = shared("IU_ULN_00_LH1_2015-07-18T02.mseed") + " --start 900";
  ASSERT_EQ(cut(input + " -o counts.sig").status, 0);
  const Output run = cut(input + " -o velocity.sig --sensitivity '" + xml + "'");
  ASSERT_EQ(run.status, 0) << run.text;
  const auto parsed_counts = tealwave::parse_signal_text(bytes_of(dir / "counts.sig"));
  ASSERT_TRUE(parsed_counts) << parsed_counts.error();
  const auto parsed_velocity = tealwave::parse_signal_text(bytes_of(dir / "velocity.sig"));
  ASSERT_TRUE(parsed_velocity) << parsed_velocity.error();
  const tealwave::SignalText& counts = *parsed_counts;
  const tealwave::SignalText& velocity = *parsed_velocity;
  // Multiplying back by the sensitivity must restore the counts. The tolerance is relative for
  // large samples, with a floor of 1e-6 for those near zero, where a relative bound alone would
  // shrink to nothing.
  for (std::size_t i = 0; i < 256; ++i)
    ASSERT_NEAR(velocity.samples[i] * 3.39571, counts.samples[i],
                1e-8 * std::fabs(counts.samples[i]) + 1e-6)
        << i;
  ASSERT_EQ(velocity.text_items.size(), 5u);
  // Item 3 records how the samples were made. Only its beginning is compared, as the mean that
  // follows depends on the data.
  EXPECT_EQ(velocity.text_items[3].rfind("nm/s at 0.05 Hz: (counts - ", 0), 0u)
      << velocity.text_items[3];
  EXPECT_EQ(counts.text_items[3].rfind("counts minus the mean ", 0), 0u) << counts.text_items[3];
  // Samples that are not counts take no sensitivity.
  const Output sac = cut(shared("seism.sac") + " --sensitivity '" + xml + "'");
  EXPECT_EQ(sac.status, 2);
  // The message is searched for inside the output, so the path in front of it needs no spelling
  // out.
  EXPECT_NE(sac.text.find("its samples are in V, not counts"), std::string::npos) << sac.text;
}

TEST_F(CutTool, SeveralChannelsAreListed) {
  REQUIRE_WAVEFORMS();
  // miniSEED is a run of self-contained records, so two files joined end to end form a valid file
  // with two channels. The stream closes at the end of the statement, before the tool reads it.
  std::ofstream(dir / "two.mseed", std::ios::binary)
      << bytes_of(waveforms / "test.mseed")
      << bytes_of(waveforms / "IU_ULN_00_LH1_2015-07-18T02.mseed");
  const Output run = cut("two.mseed");
  EXPECT_EQ(run.status, 2);
  // The channels are listed in the order of the file, not of the alphabet: NL comes before IU
  // because test.mseed was written first.
  EXPECT_EQ(run.text, "tealwave-cut: two.mseed: it holds 2 channels: NL.HGN.00.BHZ and "
                      "IU.ULN.00.LH1; choose one with --channel\n");
  const Output chosen = cut("two.mseed --channel IU.ULN.00.LH1 --start 2015-07-18T02:40");
  EXPECT_EQ(chosen.status, 0) << chosen.text;
  EXPECT_TRUE(fs::exists(dir / "data/two.sig"));
}

// None of the named inputs is created here, so the usage text must come from checking the
// arguments before a file is opened. The hexadecimal forms and inf are listed because C's own
// number parsing would accept them, and --start with --at-peak because each picks the window's
// place.
TEST_F(CutTool, CommandLineMistakes) {
  for (const char* args : {"", "a.sac b.sac", "x.sac --bogus", "x.sac --step", "x.sac --step 0",
                           "x.sac --step 2.5", "x.sac --step 0x10", "x.sac --lowpass 0x1p-3",
                           "x.sac --lowpass inf", "x.sac --start 3 --at-peak", "x.sac -o"}) {
    const Output run = cut(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.text.find("usage: tealwave-cut INPUT"), std::string::npos) << args;
  }
}

// What must not be written is refused with a message and exit status 2,
// and what was there is kept: an existing output without --replace, a
// device or pipe in the output's place, a data/ that is a file.
TEST_F(CutTool, OutputsThatMustNotBeWrittenAreRefused) {
  REQUIRE_WAVEFORMS();
  std::ofstream(dir / "keep.sig") << "earlier contents\n";
  // The link leads to a device. Without --replace the existing name is reason enough to refuse;
  // with it, the target's type is what refuses.
  fs::create_symlink("/dev/null", dir / "null.sig");
  ASSERT_EQ(::mkfifo((dir / "pipe.sig").c_str(), 0644), 0);
  const std::string input = shared("seism.sac");
  const struct {
    std::string args, message;
  } cases[] = {
      {"-o keep.sig", "keep.sig: it exists; give --replace to write over it"},
      {"-o null.sig", "null.sig: it exists; give --replace to write over it"},
      {"-o null.sig --replace", "null.sig: it is a device, not a file"},
      {"-o pipe.sig --replace", "pipe.sig: it is a named pipe, not a file"},
  };
  for (const auto& c : cases) {
    const Output run = cut(input + " " + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.text, "tealwave-cut: " + c.message + "\n") << c.args;
  }
  EXPECT_EQ(bytes_of(dir / "keep.sig"), "earlier contents\n");
  // A tool that replaced its output by renaming a new file over it would turn the link or the pipe
  // into a regular file. is_symlink looks at the link itself, while fs::status follows links to
  // their target.
  EXPECT_TRUE(fs::is_symlink(dir / "null.sig"));
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  EXPECT_EQ(fs::status(dir / "pipe.sig").type(), fs::file_type::fifo);
  // The same name that was refused above is now accepted, which shows that the refusal depended on
  // the missing option and not on the file.
  const Output replaced = cut(input + " -o keep.sig --replace");
  EXPECT_EQ(replaced.status, 0) << replaced.text;
  EXPECT_NE(bytes_of(dir / "keep.sig"), "earlier contents\n");
  // The default output's folder cannot be made: a message, not an abort.
  std::ofstream(dir / "data") << "a file, not a folder\n";
  const Output no_folder = cut(input);
  EXPECT_EQ(no_folder.status, 2);
  // The reason in brackets is the system's text for a path component that is no folder.
  EXPECT_EQ(no_folder.text,
            "tealwave-cut: data: the folder for the output cannot be made (Not a directory)\n");
}

// No file holds a value that is not a finite number Tealwave reads back:
// the message names the option that would have made one.
TEST_F(CutTool, ValuesThatAreNotFiniteNumbersAreNeverWritten) {
  REQUIRE_WAVEFORMS();
  const std::string xml = bytes_of(fs::path(TZ_REAL_DATA) / "stationxml/IU_ULN_00_LH1.xml");
  // The replacements below rely on finding this number, so a changed data file stops the test here
  // with a clear failure.
  ASSERT_NE(xml.find("<Value>3.39571E9</Value>"), std::string::npos);
  // These are per m/s, and per nm/s they shrink by another 1e9. 1e-290 becomes 1e-299, still
  // usable as a divisor, but a sample of more than 10 counts then passes 1e300. 1e-300 becomes
  // 1e-309, below the smallest normal double, and 4e-320 is below it from the start.
  for (const char* value : {"1e-290", "1e-300", "4e-320"}) {
    std::string tiny = xml;
    tiny.replace(tiny.find("3.39571E9"), 9, value);
    std::ofstream(dir / (std::string(value) + ".xml")) << tiny;
  }
  const std::string uln = shared("IU_ULN_00_LH1_2015-07-18T02.mseed") + " --start 900 -o out.sig";
  // Faults that arise while computing the samples are reported under the recording's path; a
  // sensitivity refused before any division is reported under the option and its XML file instead.
  const std::string where = (waveforms / "IU_ULN_00_LH1_2015-07-18T02.mseed").string() + ": ";
  // The last message shows 3.99996e-320 for a value written as 4e-320, because doubles this small
  // keep just a few significant digits.
  const struct {
    std::string args, message;
  } cases[] = {
      {uln + " --lowpass 1e-10",
       where + "--lowpass: the low-pass gives values that are not finite numbers; choose a "
               "higher corner"},
      {uln + " --sensitivity 1e-290.xml",
       where + "--sensitivity: dividing by the overall sensitivity gives values beyond 1e300, "
               "which a signal file does not hold"},
      {uln + " --sensitivity 1e-300.xml",
       "--sensitivity 1e-300.xml: the overall sensitivity 1e-300 of IU.ULN.00.LH1 is too small "
       "to divide by"},
      {uln + " --sensitivity 4e-320.xml",
       "--sensitivity 4e-320.xml: the overall sensitivity 3.99996e-320 of IU.ULN.00.LH1 is too "
       "small "
       "to divide by"},
  };
  for (const auto& c : cases) {
    const Output run = cut(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.text, "tealwave-cut: " + c.message + "\n") << c.args;
    // No file left behind also means the next case can't be refused merely because its output
    // exists.
    EXPECT_FALSE(fs::exists(dir / "out.sig")) << c.args;
  }
}

TEST_F(CutTool, HelpPrintsTheUsage) {
  // In the last form x.sac doesn't exist in the folder, so help must take precedence over reading
  // the input, and it exits with 0 where mistakes exit with 2.
  for (const char* args : {"--help", "-h", "x.sac --help"}) {
    const Output run = cut(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.text.rfind("usage: tealwave-cut INPUT", 0), 0u) << args << ": " << run.text;
  }
}

} // namespace
