// RESP files that Zephran cannot evaluate: each ends the run with a message
// that names the file and what is wrong, kept on screen until a key, and
// nothing is written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zephran_run.h"

namespace zephran::testing {
namespace {

/// The velocity sensor every case starts from: zeros 0, 0, poles -1 +- 1i.
FirstStage base_stage() {
  FirstStage s;
  s.zeros = {{0, 0}, {0, 0}};
  s.poles = {{-1, 1}, {-1, -1}};
  return s;
}

// The valid text that most cases spoil in a single line.
std::string base() { return resp_text(base_stage()); }

/// Replaces "{path}" in a text by the path.
std::string with_path(std::string text, const std::string& path) {
  // The search starts again from the front after each replacement, so the path must not contain
  // the mark itself, or the loop would not end.
  const std::string mark = "{path}";
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
    text.replace(at, mark.size(), path);
  return text;
}

// One spoiled file and the end of the console output it must cause. The message may hold "{path}",
// because the directory is known only once the test runs.
struct BadCase {
  const char* name;
  std::string text;
  std::vector<std::string> message; ///< the last console lines
};

// Cases either change one line of base() or build the text from a changed stage. The numbers sit
// just outside the limits where that matters: the table has indices 0 to 98, so index 99 and a
// count of 100 are the first ones refused. The long line has "#" plus 100000 letters, hence 100001
// characters. The binary text gives its length, 13, because it contains null characters that would
// otherwise end it, and its literal is split after 7f because the E that follows would be read as
// another hexadecimal digit.
std::vector<BadCase> bad_cases() {
  // Opens the messages about the file as a whole or a field in it; those about the type and the
  // roots have their own wording and name the path in their last line.
  const std::string in_line = " Error in the RESP file {path}";
  FirstStage unpaired_zero = base_stage();
  // The real parts agree but 2 and 3 are not opposite, so the second zero is not the conjugate of
  // the first.
  unpaired_zero.zeros = {{-1, 2}, {-1, 3}};
  FirstStage separated_zero = base_stage();
  // The conjugate of the first zero exists, but a real zero stands between them. Pairs are
  // recognized only between neighbours, so index 0 is reported although its partner comes later.
  separated_zero.zeros = {{-1, 2}, {-5, 0}, {-1, -2}};
  FirstStage last_pole = base_stage();
  last_pole.poles = {{-1, 0}, {-2, 3}};
  FirstStage integrator = base_stage();
  // A pole at 0 lies on the edge of the left half-plane and is refused, since Re s must be below
  // 0. The expected message lists the poles up to this one, so -3 does not appear.
  integrator.poles = {{-1, 0}, {0, 0}, {-3, 0}};
  FirstStage type_d = base_stage();
  type_d.type = "D";
  FirstStage a_behind = base_stage();
  // The first letter decides the type; an A further along must not make the file acceptable.
  a_behind.type = "X A";
  return {
      {"empty", "", {in_line, " the file is empty. STOP."}},
      {"blank lines only", "\n   \r\n\t\n", {in_line, " the file is empty. STOP."}},
      {"no type line",
       replace_line(base(), "B053F03", ""),
       {" ==> unknown response type , can handle only A and B",
        " ({path} has no line B053F03 with the transfer function type)"}},
      {"type D",
       resp_text(type_d),
       {" ==> unknown response type  D, can handle only A and B", " (line 4 of {path})"}},
      {"an A behind another letter",
       resp_text(a_behind),
       {" ==> unknown response type  X , can handle only A and B", " (line 4 of {path})"}},
      {"zero index 99",
       replace_line(base(), "B053F10-13    1", resp_root("B053F10-13", "99", 0, 0)),
       {in_line, " line 13: the zero index 99 lies outside the table (indices 0 to 98). STOP."}},
      {"pole index far beyond",
       replace_line(base(), "B053F15-18    0", resp_root("B053F15-18", "1E12", -1, 1)),
       {in_line, " line 14: the pole index 1E12 lies outside the table (indices 0 to 98). STOP."}},
      {"negative index",
       replace_line(base(), "B053F10-13    0", resp_root("B053F10-13", "-1", 0, 0)),
       {in_line, " line 12: the zero index -1 lies outside the table (indices 0 to 98). STOP."}},
      {"count 100",
       replace_line(base(), "B053F09", resp_field("B053F09     Number of zeroes:", "100")),
       {in_line, " line 10: the number of zeros is 100; it must lie between 0 and 99. STOP."}},
      {"a field without a number",
       replace_line(base(), "B053F07", resp_field("B053F07     A0 normalization factor:", "abc")),
       {in_line, " line 8: the A0 normalization factor holds no number: "
                 "\"abc\". STOP."}},
      {"a line too short for its field",
       replace_line(base(), "B058F05", "B058F05     Frequency of sensitivity:"),
       {in_line, " line 18: the frequency of sensitivity holds no number: "
                 "\"\". STOP."}},
      {"a number beyond any double",
       replace_line(base(), "B058F04", resp_field("B058F04     Sensitivity:", "1E999")),
       {in_line, " line 17: the sensitivity 1E999 is too large for a number. STOP."}},
      {"a number nearer to 0 than any double",
       replace_line(base(), "B058F04", resp_field("B058F04     Sensitivity:", "1.5E-400")),
       {in_line, " line 17: the sensitivity 1.5E-400 is too small for a number. STOP."}},
      {"a hexadecimal number",
       replace_line(base(), "B058F04", resp_field("B058F04     Sensitivity:", "0x10")),
       {in_line, " line 17: the sensitivity is \"0x10\", which is not a number. STOP."}},
      {"a pole line without its imaginary part",
       replace_line(base(), "B053F15-18    1", "B053F15-18    1 -1.000000E+00"),
       {in_line, " line 15: the imaginary part of pole 1 holds no number: \"\". STOP."}},
      {"a typo in the real part of a pole",
       replace_line(base(), "B053F15-18    0",
                    "B053F15-18    0 -7.07O000E-01  7.070000E-01  0.000000E+00  0.000000E+00"),
       {in_line, " line 14: the real part of pole 0 is \"-7.07O000E-01\", which is not a "
                 "number. STOP."}},
      {"a letter right after the number of poles",
       replace_line(base(), "B053F14", resp_field("B053F14     Number of poles:", "2x")),
       {in_line, " line 11: the number of poles is \"2x\", which is not a number. STOP."}},
      {"a line of 100 kB",
       "#" + std::string(100000, 'x') + "\n" + base(),
       {in_line, " line 1: the line is 100001 characters long; a RESP line has at most 4096. "
                 "STOP."}},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0\x93\xff\n",
                   13) +
           base(),
       {in_line, " line 1: the control character 0x7F at character 1 shows that this is not a "
                 "text file. STOP."}},
      {"unpaired complex zeros",
       resp_text(unpaired_zero),
       {"A single zero must be real: stop",
        " (zero index 0 = (-1, 2) in line 12 of {path} has no conjugate right after it)"}},
      {"a conjugate that is not the neighbour",
       resp_text(separated_zero),
       {"A single zero must be real: stop",
        " (zero index 0 = (-1, 2) in line 12 of {path} has no conjugate right after it)"}},
      {"a complex pole in the last entry",
       resp_text(last_pole),
       {"A single pole must be real: STOP",
        " (pole index 1 = (-2, 3) in line 15 of {path} has no conjugate right after it)"}},
      {"a pole at 0",
       resp_text(integrator),
       {" Poles (re and im parts):", " -1            0 ", "  0            0 ", "",
        " Error in the RESP file. Poles must lie in the left halfplane (Re s<0). STOP.",
        " (pole index 1 in line 15 of {path})"}},
  };
}

TEST(BadInput, EachRespFileEndsWithItsMessage) {
  for (const BadCase& c : bad_cases()) {
    SCOPED_TRACE(c.name);
    // A new directory for each case; it has to exist before the run, because the script names the
    // file by a relative path.
    WorkDir dir;
    dir.write("RESPfiles/bad", c.text);
    const std::string path = (dir.root() / "RESPfiles" / "bad").string();
    const RunResult run = run_zephran("file RESPfiles/bad\nkey\n");
    // A refused file still ends the program in the regular way, with status 0.
    ASSERT_EQ(run.status, 0);
    // Keeps the iterator below from reaching in front of the first line when the console is too
    // short.
    ASSERT_GE(run.console.size(), c.message.size());
    // Only the end is compared, because lines of the file echoed before the fault come first and
    // their number differs from case to case.
    std::vector<std::string> tail(run.console.end() - static_cast<long>(c.message.size()),
                                  run.console.end());
    std::vector<std::string> expected;
    for (const std::string& line : c.message)
      expected.push_back(with_path(line, path));
    EXPECT_EQ(tail, expected);
    // The message stays until the key; the program then ends.
    ASSERT_GE(run.transcript.size(), 2u);
    EXPECT_EQ(run.transcript[run.transcript.size() - 2], "wait_key -> key");
    EXPECT_EQ(run.transcript.back(), "end_program");
  }
}

TEST(BadInput, UnreadableFileIsNamed) {
  // Nothing is written here: the RESPfiles directory itself is given as the file to read.
  WorkDir dir;
  const RunResult run = run_zephran("file RESPfiles\nkey\n");
  const std::vector<std::string> tail(run.console.end() - 2, run.console.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{" Error: the RESP file " +
                                          (dir.root() / "RESPfiles").string() + " cannot be read",
                                      " (it is a directory, not a file). STOP."}));
  EXPECT_EQ(run.transcript.back(), "end_program");
}

TEST(BadInput, LinesBeforeTheBadOneAreEchoedNotTheBadOne) {
  WorkDir dir;
  // A good first line, then one of 5001 characters, which is over the limit of 4096.
  dir.write("RESPfiles/long", lines_of(base())[0] + "\n#" + std::string(5000, 'y') + "\n");
  const RunResult run = run_zephran("file RESPfiles/long\nkey\n");
  EXPECT_GE(run.find("#\t\t<< test response >>"), 0);
  // An echo of the long line would exceed 200 characters; the message about it gives only its
  // length.
  for (const std::string& line : run.console)
    EXPECT_LT(line.size(), 200u);
}

TEST(BadInput, FileEndingBeforeB058F06IsEvaluatedWithANote) {
  WorkDir dir;
  dir.write("RESPfiles/short", replace_line(base(), "B058F06", ""));
  const RunResult run = run_zephran(run_script("short"));
  ASSERT_EQ(run.status, 0);
  const int note = run.find(" Note: the file ends before line B058F06; the values read are used.");
  ASSERT_GE(note, 0);
  // The note comes directly after the echo of the last line present.
  EXPECT_EQ(run.console[static_cast<std::size_t>(note) - 1],
            resp_field("B058F05     Frequency of sensitivity:", "1.000000E+00 HZ"));
  // The sensitivity 1000 and its frequency 1 come from lines before the missing one.
  EXPECT_GE(run.find(" nss,sens,fsens,ncal:    1  1000  1  0 "), 0);
  // The run gets as far as its closing question instead of stopping with an error.
  EXPECT_EQ(run.console.back(), "          ok? ");
}

TEST(BadInput, AStopAtALaterFileKeepsTheEarlierList) {
  WorkDir dir;
  dir.write("RESPfiles/good", base());
  dir.write("RESPfiles/untyped", replace_line(base(), "B053F03", ""));
  dir.write("frequencies.lst", "1\n");
  // Known content that would show if the run wrote the list at any point.
  dir.write("response.lst", "earlier list\n");
  // The second file has no type line: the first file's type is not used for it.
  const RunResult run = run_zephran(file_script("good", "", "n") + "file RESPfiles/untyped\nkey\n");
  ASSERT_EQ(run.status, 0);
  // The last line but one; the line after it names the file that lacks B053F03.
  EXPECT_EQ(run.console.end()[-2], " ==> unknown response type , can handle only A and B");
  EXPECT_EQ(run.transcript.back(), "end_program");
  // The first file was accepted, yet the list is untouched: a stop at a later file comes before
  // anything is written.
  EXPECT_EQ(dir.read("response.lst"), "earlier list\n");
}

} // namespace
} // namespace zephran::testing
