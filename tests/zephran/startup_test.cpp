// Start-up, the help text, the file selection and the sequence of files: a
// cancelled selection ends at once, any answer under the graph asks for the
// next file, the empty answer goes on to the list file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zephran_run.h"

namespace zephran::testing {
namespace {

// Compared line for line with the console, so the blank entries count as printed lines too. Entry
// 1 doubles as a marker: a test below counts it to see how often the help was shown, which entry 0
// could not do because other blank lines would match it.
const std::vector<std::string> help_text = {
    "",
    " ZEPHRAN evaluates a SEED-format RESP file (the text version of headerless SEED)",
    " for the response of the sensor ('stage 1'). It produces a graph of the amplitude",
    " and phase response on the screen, a file with the numerical values of the response",
    " at frequencies of your choice, and will help to determine the correct entries for",
    " the normalization factor and the sensitivity.",
    " Usage:",
    " Start from an existing RESP file. It must be in a subdirectory RESPfiles of your",
    " working directory. Edit zeros, poles, and sensitivity in the RESP file as far as",
    " you know their values from a calibration or from a manual. If you don't know what",
    " to enter as the sensitivity of a broadband seismometer, enter the nominal generator",
    " constant although this is in general not the correct entry here. The 'frequency of",
    " calibration' should be in the middle of the passband and agree with the normalization",
    " frequency, but this is not essential if the sensitivity parameter is correct.",
    "",
    " Prepare a list of frequencies, one per line, with the name 'frequencies.lst' in the",
    " working directory if you need numerical values of the response. They will be stored",
    " in a file 'response.lst' in the working directory.",
    "",
    // The window's own key, not another program.
    " Ctrl+S saves the window with the response graph as a PNG picture in the working directory.",
    "",
};

TEST(Startup, CancelPrintsHelpAndEndsAtOnce) {
  WorkDir dir;
  const RunResult run = run_zephran("cancel\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> expected = help_text;
  expected.push_back("");
  expected.push_back("no file selected");
  EXPECT_EQ(run.console, expected);
  // Window and font have to be set up before anything else reaches the platform, so these must be
  // the first three calls.
  const std::vector<std::string> head(run.transcript.begin(), run.transcript.begin() + 3);
  EXPECT_EQ(head, (std::vector<std::string>{"open_window 1000 760 \"Zephran\"",
                                            "set_font \"Courier\"", "set_font_size 10"}));
  // The four backslashes of the literal are two in the transcript line; the empty text after the
  // arrow is how a cancelled selection is recorded.
  EXPECT_TRUE(run.called("select_file \"RESPfiles\\\\*\" -> \"\""));
  EXPECT_EQ(run.transcript.back(), "end_program");
  EXPECT_FALSE(run.called("wait_key -> key"));
}

// A double zero at the origin and one conjugate pole pair at -4.44 +- 4.44i, with both members
// listed. The other fields keep the defaults of FirstStage, so a0 is 1 and the sensitivity 1000 at
// 1 Hz.
FirstStage simple_sensor() {
  FirstStage s;
  s.zeros = {{0, 0}, {0, 0}};
  s.poles = {{-4.44, 4.44}, {-4.44, -4.44}};
  return s;
}

TEST(Startup, FilesFollowEachOtherUntilTheEmptyAnswer) {
  WorkDir dir;
  dir.write("RESPfiles/one", resp_text(simple_sensor()));
  FirstStage two = simple_sensor();
  // Differs from the 1000 of the first file, so the list shows which file it was made from. The
  // poles and zeros alone give about 0.708 at 1 Hz; the 3000 expected in the list is thus the
  // stated sensitivity, not a0 times the bare ratio.
  two.sens = 3000;
  dir.write("RESPfiles/two", resp_text(two));
  dir.write("frequencies.lst", "1\n");
  // "y" (not only "n") asks for the next file; the list is of the last one.
  const RunResult run = run_zephran(file_script("one", "", "y") + file_script("two") + "type\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.called("select_file \"RESPfiles\\\\*\" -> \"" +
                         (dir.root() / "RESPfiles/two").string() + "\""));
  // After a graph: one empty line, then the next selection; the help text once.
  EXPECT_EQ(
      run.console[static_cast<std::size_t>(run.find(" Type n for next or <cr> for end y")) + 1],
      "");
  int help_lines = 0;
  for (const std::string& line : run.console)
    help_lines += line == help_text[1];
  EXPECT_EQ(help_lines, 1);
  // The empty answer under the second graph leads to the list file: prompt, blank line, notice and
  // the last pause, which the script's final "type" answers.
  const std::vector<std::string> tail(run.console.end() - 4, run.console.end());
  EXPECT_EQ(tail, (std::vector<std::string>{" Type n for next or <cr> for end ", "",
                                            "          Response was stored in file response.lst",
                                            "          ok? "}));
  EXPECT_TRUE(run.called("write_file \"response.lst\""));
  // pi - atan((w - 4.44) / 4.44) - atan((w + 4.44) / 4.44) at w = 2 pi
  EXPECT_EQ(lines_of(dir.read("response.lst"))[1], " 1             3000          1.569878 ");
  EXPECT_EQ(run.transcript.back(), "end_program");
}

TEST(Startup, CancelAfterAGraphWritesNoList) {
  WorkDir dir;
  dir.write("RESPfiles/one", resp_text(simple_sensor()));
  dir.write("frequencies.lst", "1\n");
  const RunResult run = run_zephran(file_script("one", "", "n") + "cancel\n");
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> tail(run.console.end() - 3, run.console.end());
  EXPECT_EQ(tail, (std::vector<std::string>{" Type n for next or <cr> for end n", "",
                                            "no file selected"}));
  EXPECT_EQ(run.transcript.back(), "end_program");
  // read() gives an empty text for a missing file as well, so this holds when response.lst was not
  // created, although frequencies.lst is there and one graph was asked for.
  EXPECT_EQ(dir.read("response.lst"), "");
}

TEST(Startup, ClosingTheWindowEndsEveryWait) {
  WorkDir dir;
  dir.write("RESPfiles/one", resp_text(simple_sensor()));
  dir.write("RESPfiles/bad", "");
  dir.write("frequencies.lst", "1\n");
  const std::string one = "file RESPfiles/one\n";
  // Each "type" answers one wait in the order of file_script: two pauses, the sensitivity, the
  // pause after the summary, the graph's question, then the list's pause. Two of them therefore
  // put "close" on the sensitivity question, and four put it on the graph's.
  for (const std::string& script : {
           std::string("close\n"),                        // the file selection
           one + "close\n",                               // the first pause
           one + "type\ntype\nclose\n",                   // the sensitivity question
           one + "type\ntype\ntype\ntype\nclose\n",       // the graph's question
           one + "type\ntype\ntype\ntype\ntype\nclose\n", // the last pause
           std::string("file RESPfiles/bad\nclose\n"),    // a message kept on screen
       }) {
    const RunResult run = run_zephran(script);
    EXPECT_EQ(run.status, 0) << script;
    // Closing also gives status 0, but the last call is window_closed instead of the end_program
    // of a normal end.
    EXPECT_EQ(run.transcript.back(), "window_closed") << script;
  }
}

} // namespace
} // namespace zephran::testing
