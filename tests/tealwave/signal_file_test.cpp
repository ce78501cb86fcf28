/*
 * Checks how signal files are named, parsed, read, written and shown as a reference. The first
 * tests call the pure text functions directly with tables of cases. The later ones play a script
 * of clicks, file choices and answers into a scene, run one action on its state, and compare the
 * transcript of drawing and dialogue lines along with the state left behind. Script entries must
 * stand in the order in which the program asks for them. Files live in scratch directories, and
 * failed reads and writes are also checked for what they must leave untouched: the old signal, the
 * screen or the previous output file.
 */
#include <cmath>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "fixture.h"
#include "tealwave/filters/controller.h"
#include "tealwave/panels/panels.h"
#include "tealwave/shell/signal_file.h"

namespace {

using tealwave::SignalText;
using tealwave_test::contains;
using tealwave_test::index_of;
using tealwave_test::Lines;
using tealwave_test::Scene;
using tealwave_test::ScratchDir;
using tealwave_test::signal_text;

/// A text as the transcript quotes it.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The transcript puts a backslash before each quote and backslash inside a quoted text, so a
    // fault naming "x" can only be matched after the same change.
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

TEST(SignalFileNames, OutputAndReferenceFromTheSelection) {
  struct Case {
    const char* input;
    const char* output;
    const char* reference;
  };
  // The output name cuts three characters from the bare file name, the reference path cuts them
  // from the whole path. The dot is no special case: "x.sg" loses it and gives "xOUT". With
  // "/d/ab" the name is too short and leaves just "OUT", while the path loses "/ab", slash
  // included, and becomes "/dref".
  const Case cases[] = {
      {"/work/data/quake.sig", "quake.OUT", "/work/data/quake.ref"},
      {"data/x.sg", "xOUT", "data/xref"},
      {"quake.sig", "quake.OUT", "quake.ref"},
      {"/a.dir/signal", "sigOUT", "/a.dir/sigref"}, // only three characters go
      {"/d/ab", "OUT", "/dref"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tealwave::derive_output_name(c.input), c.output) << c.input;
    EXPECT_EQ(tealwave::derive_reference_path(c.input), c.reference) << c.input;
  }
}

TEST(WrittenSample, PlainDecimalRoundedToThreePlaces) {
  struct Case {
    double value;
    const char* text;
  };
  // Trailing zeros and a bare decimal point are dropped, a value that rounds to zero loses its
  // minus sign (-0.0001 gives "0"), and large values are written out in full, never with an
  // exponent.
  const Case cases[] = {
      {0.12345, "0.123"}, {1e-7, "0"},  {-1.5, "-1.5"},           {0, "0"},
      {-0.0001, "0"},     {2, "2"},     {1234.56789, "1234.568"}, {-0.1239, "-0.124"},
      {1e6, "1000000"},   {0.1, "0.1"}, {-7.0004, "-7"},          {1e20, "100000000000000000000"},
  };
  // Twelve table values followed by i = 12 to 255 make exactly the 256 numbers a signal needs, so
  // a row's place in the table is also its sample index: -0.1239 is sample 7.
  std::string file;
  for (const Case& c : cases) {
    EXPECT_EQ(tealwave::written_sample_text(c.value), c.text) << c.value;
    file += tealwave::written_sample_text(c.value) + "\n";
  }
  // Written numbers read back as a signal.
  for (int i = 12; i < 256; ++i)
    file += tealwave::written_sample_text(i * -0.0137) + "\n";
  const auto parsed = tealwave::parse_signal_text(file);
  ASSERT_TRUE(parsed) << parsed.error();
  const SignalText& back = *parsed;
  EXPECT_EQ(back.samples[0], 0.123);
  EXPECT_EQ(back.samples[7], -0.124);
  // The expected value is rounded as a whole number of thousandths and then divided: 200 * -13.7
  // gives -2740, hence -2.74. That is the double nearest to the written decimal, so an exact
  // comparison holds.
  EXPECT_EQ(back.samples[200], std::round(200 * -13.7) / 1000);
  EXPECT_TRUE(back.text_items.empty());
}

TEST(SignalText, LineEndsSeparatorsAndTextItems) {
  // Sample 0 is -3 and sample 255 is 255 * 0.5 - 3 = 124.5. Every case below carries these same
  // numbers, so one pair of checks serves them all.
  const std::string numbers = signal_text([](int i) { return i * 0.5 - 3; });
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  // The same text with its line ends rewritten, once as CR LF and once as CR alone. Both must
  // parse alike, without CR LF counting as an extra line or leaving a CR in an item.
  std::string crlf, cr;
  for (char c : numbers + "first line\nsecond, with a comma\n") {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  std::string packed; // several numbers a line, blanks, tabs and commas
  for (int i = 0; i < 256; ++i)
    packed += std::to_string(i * 0.5 - 3) + (i % 4 == 3 ? "\n" : i % 2 ? ",\t" : "  ");
  // After the numbers, a comma still separates, so "second, with a comma" becomes two items.
  // Blanks around an item are trimmed and blank lines add none, but blanks and quotes within an
  // item stay.
  const Case cases[] = {
      {numbers, {}},
      {numbers + "\n\n  \n", {}},
      {crlf, {"first line", "second", "with a comma"}},
      {cr, {"first line", "second", "with a comma"}},
      {packed + "  \"quoted\" text  \n", {"\"quoted\" text"}},
  };
  for (const Case& c : cases) {
    const auto parsed_out = tealwave::parse_signal_text(c.text);
    ASSERT_TRUE(parsed_out) << parsed_out.error();
    const SignalText& out = *parsed_out;
    EXPECT_EQ(out.samples[0], -3);
    EXPECT_EQ(out.samples[255], 124.5);
    EXPECT_EQ(out.text_items, c.items);
  }
}

TEST(SignalText, FaultsNameTheItemAndLine) {
  const std::string lines = signal_text([](int i) { return i; });
  auto with_item = [&](int index, const std::string& item) {
    std::string text;
    for (int i = 0; i < 256; ++i)
      text += (i == index ? item : std::to_string(i)) + "\n";
    return text;
  };
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(5);
  std::string garbage;
  for (int i = 0; i < 4000; ++i)
    garbage += static_cast<char>(random() % 256);
  // Forces an unprintable first byte, so that the fault is certain to lie in item 1 and its quoted
  // text must begin with "?".
  garbage[0] = '\x01';
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "it holds no numbers; a signal needs 256"},
      {"\n \r\n", "it holds no numbers; a signal needs 256"},
      {"4.5\n", "it holds only 1 number; a signal needs 256"},
      {lines.substr(0, lines.rfind("255")), "it holds only 255 numbers; a signal needs 256"},
      {with_item(16, "abc"), "item 17 (line 17) is \"abc\", not a number"},
      {with_item(2, "1e999"), "item 3 (line 3) is \"1e999\", a number too large to hold"},
      {with_item(2, "-1e999"), "item 3 (line 3) is \"-1e999\", a number too large to hold"},
      {with_item(9, "1e200"),
       "item 10 (line 10) is \"1e200\", too large: a sample may not exceed 1E+100 in size"},
      {with_item(3, "nan"), "item 4 (line 4) is \"nan\", not a number"},
      {"1 2 3\n\n4 x 6\n", "item 5 (line 3) is \"x\", not a number"},
      {"1\r2\rword\r", "item 3 (line 3) is \"word\", not a number"},
      {"1\r\n2\r\n3,,4\r\n", "item 4 (line 3) is empty where a number is due"},
      {"1 2 3 " + std::string(100, 'z'),
       "item 4 (line 1) is \"zzzzzzzzzzzzzzzzzzzzzzzz...\", not a number"},
      {garbage, "item 1 (line 1) is \"?"},
      {std::string(10 * 1024 * 1024, '7'), "it is 10485760 bytes long, far more than"},
  };
  for (const Case& c : cases) {
    const auto parsed = tealwave::parse_signal_text(c.text);
    ASSERT_FALSE(parsed) << c.error;
    const std::string& error = parsed.error();
    // Only the start is compared, as long as the expected text, because the garbage and oversize
    // cases give just the beginning of their message.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    for (char ch : error)
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.error; // readable in a message box
  }
}

// read_input_file on a scale-3 layout: "Input" 8 pixels above the zero line
// at 135, text items from filter_plot_top 294 on, 30 pixels apart.
struct ReadInput : ::testing::Test {
  // GoogleTest builds a new fixture object for each test, so files written by one test are not
  // seen by another.
  ScratchDir dir;
  std::string file(const std::string& name, const std::string& text) {
    return dir.write("data/" + name, text);
  }
};

TEST_F(ReadInput, ShowsTheSignalItsTextAndReturnsToThePanels) {
  const std::string path = file("quake.sig", signal_text([](int i) { return i == 10 ? -3.0 : 0.0; },
                                                         "P at 40\nS at 100, noisy\n"));
  // The first entry answers the file dialogue; the click answers the "continue?" prompt.
  Scene scene("file " + path + "\nclick 300 300\n");
  bool read = false;
  const Lines t = scene.run([&](tealwave::State& s) { read = tealwave::read_input_file(s); });
  EXPECT_TRUE(read);
  // The dialogue comes before the window is cleared. The test for bad files relies on this order,
  // since a refused file must leave the screen as it was.
  const Lines expected_start = {
      "select_file \"data\\\\*.sig\" -> \"" + path + "\"",
      "clear_window",
      "draw_box 9 9 969 729 64",
      "draw_text 54 127 \"Input\"",
      "draw_box 144 135 912 135 0",
  };
  ASSERT_GT(t.size(), 5u);
  EXPECT_EQ(Lines(t.begin(), t.begin() + 5), expected_start);
  EXPECT_TRUE(contains(t, "draw_box 171 135 174 225 0")); // the spike at full width
  // The comma splits the second text line, so three items take the rows at 294, 324 and 354 and
  // the prompt follows at 384. One click appears as two mouse lines, pressed and then released,
  // and only then are the panels drawn.
  const auto first = index_of(t, "draw_text 54 294 \"P at 40\"");
  ASSERT_GT(first, 0);
  EXPECT_EQ(t[first + 1], "draw_text 54 324 \"S at 100\"");
  EXPECT_EQ(t[first + 2], "draw_text 54 354 \"noisy\"");
  EXPECT_EQ(t[first + 3], "draw_text 54 384 \"continue? (click)\"");
  EXPECT_EQ(t[first + 4], "mouse 300 300 1");
  EXPECT_EQ(t[first + 5], "mouse 300 300 0");
  EXPECT_EQ(t[first + 6], "clear_window");
  EXPECT_TRUE(contains(t, "draw_box 534 69 924 249 128")); // the input spectrum panel
  EXPECT_EQ(scene.s.input_signal[10], -3);
  EXPECT_EQ(scene.s.input_path, path);
  EXPECT_EQ(scene.s.output_name, "quake.OUT");
  // Sample 10 is the only one that is not zero, so the term at frequency 0, the plain sum of the
  // samples, is -3. It is not divided by 256.
  EXPECT_EQ(scene.s.input_spectrum_re[0], -3);
}

TEST_F(ReadInput, PromptPlacesForNoTextAndForLongTexts) {
  std::string many;
  for (int i = 1; i <= 20; ++i)
    many += "line " + std::to_string(i) + "\n";
  struct Case {
    std::string after;
    std::vector<std::string> shown; // text lines, then the prompt
  };
  // There is room for thirteen rows above the prompt: the last is at 294 + 12 * 30 = 654 and the
  // prompt at 684. With twenty lines the thirteenth row is given to the notice, so twelve are
  // shown and 20 - 12 = 8 are reported. The blank lines after "m" take no row.
  const Case cases[] = {
      {"", {"draw_text 54 294 \"continue? (click)\""}},
      {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\n\n\n", {}},
      {many, {}},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    const std::string path = file("t.sig", signal_text([](int i) { return i; }, c.after));
    Scene scene("file " + path + "\nclick 300 300\n");
    // Keeps the texts of the left column only. "Input" is at index 0, so index n holds text row n.
    const Lines texts = tealwave_test::starting_with(
        scene.run([](tealwave::State& s) { tealwave::read_input_file(s); }), "draw_text 54 ");
    // "Input", the text lines, the prompt, then the panel labels.
    if (n == 0) {
      EXPECT_EQ(texts[1], c.shown[0]);
    } else if (n == 1) {
      EXPECT_EQ(texts[13], "draw_text 54 654 \"m\""); // all thirteen lines fit
      EXPECT_EQ(texts[14], "draw_text 54 684 \"continue? (click)\"");
    } else {
      EXPECT_EQ(texts[12], "draw_text 54 624 \"line 12\"");
      EXPECT_EQ(texts[13], "draw_text 54 654 \"(8 more text lines not shown)\"");
      EXPECT_EQ(texts[14], "draw_text 54 684 \"continue? (click)\"");
    }
  }
}

TEST_F(ReadInput, BadFilesKeepTheSignalAndTheScreen) {
  const std::string good = signal_text([](int i) { return i; });
  // A directory with the name of a signal file, for the case that opens x.sig.
  std::filesystem::create_directories(dir.path / "data" / "x.sig");
  std::mt19937 random(11);
  std::string binary;
  for (int i = 0; i < 3000; ++i)
    binary += static_cast<char>(random() % 256);
  binary[0] = '\0';
  struct Case {
    std::string name;
    std::string text; // "-" for none written
    std::string fault;
  };
  // Cutting the good text at its last "255" leaves the numbers 0 to 254, one short of a signal. In
  // the other numeric cases a fault near the start must be named even though a full signal follows
  // it.
  const Case cases[] = {
      {"missing.sig", "-", "the file does not exist"},
      {"x.sig", "-", "it is a directory, not a file"},
      {"empty.sig", "", "it holds no numbers; a signal needs 256"},
      {"short.sig", good.substr(0, good.rfind("255")), "it holds only 255 numbers"},
      {"word.sig", "1\n2\nthree\n" + good, "item 3 (line 3) is \"three\", not a number"},
      {"huge.sig", "1e999\n" + good, "item 1 (line 1) is \"1e999\", a number too large to hold"},
      {"binary.sig", binary, "item 1 (line 1) is \"?"},
      {"digits.sig", std::string(10 * 1024 * 1024, '3'), "it is 10485760 bytes long"},
  };
  for (const Case& c : cases) {
    const std::string path =
        c.text == "-" ? (dir.path / "data" / c.name).string() : file(c.name, c.text);
    Scene scene("file " + path + "\nanswer 1\n");
    // Recognisable old values: if reading changed the state before the whole file was accepted,
    // one of the checks at the end would show it.
    scene.s.input_signal.fill(4.25);
    scene.s.input_path = "/before/old.sig";
    scene.s.output_name = "old.OUT";
    bool read = true;
    const Lines t = scene.run([&](tealwave::State& s) { read = tealwave::read_input_file(s); });
    EXPECT_FALSE(read) << c.name;
    ASSERT_EQ(t.size(), 2u) << c.name; // the dialogue and the message: nothing drawn
    // The fault is escaped because the transcript quotes the whole box text. The box must start
    // with this text; the rest of a longer message is left open.
    const std::string box =
        "message_box 209 364 \"Cannot use the signal file " + path + ": " + escaped(c.fault);
    EXPECT_EQ(t[1].substr(0, box.size()), box) << t[1];
    // The last ten characters show that the message ends with a full stop and that OK is the only
    // button after it.
    EXPECT_EQ(t[1].substr(t[1].size() - 10), ".|OK\" -> 1") << t[1];
    EXPECT_EQ(scene.s.input_signal[0], 4.25) << c.name;
    EXPECT_EQ(scene.s.input_path, "/before/old.sig");
    EXPECT_EQ(scene.s.output_name, "old.OUT");
  }
}

TEST_F(ReadInput, CancelEndsTheProgram) {
  Scene scene("cancel\n");
  const Lines t = scene.run([](tealwave::State& s) { tealwave::read_input_file(s); });
  // A cancelled dialogue yields an empty path, and the program is ended from within
  // read_input_file. Status 0 marks this as a normal end, not an error.
  const Lines expected = {"select_file \"data\\\\*.sig\" -> \"\"", "clear_window",
                          "set_font_size 32", "console_print \"no file selected\" newline",
                          "end_program"};
  EXPECT_EQ(t, expected);
  EXPECT_EQ(scene.status, 0);
}

TEST_F(ReadInput, AtStartUpABadFileAsksAgain) {
  const std::string bad = file("bad.sig", "1 2 3\n");
  const std::string good = file("good.sig", signal_text([](int i) { return i % 5; }));
  // Runs the whole program rather than one action: a start click, the bad file, OK on its message,
  // the good file, the click to continue and a last click that leads to the end.
  platform::scripted::ScriptedPlatform p(
      platform::scripted::Script::from("click 500 300\nfile " + bad + "\nanswer 1\nfile " + good +
                                       "\nclick 300 300\nclick 900 700\n"),
      {{0, 0, 1366, 768}, "", 50});
  EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0);
  const Lines& t = p.transcript();
  const auto message = index_of(t, "message_box 209 364 \"Cannot use the signal file " + bad +
                                       ": it holds only 3 numbers; a signal needs 256.|OK\" -> 1");
  ASSERT_GT(message, 0);
  // The dialogue must come back directly after the message box, with nothing drawn between them.
  EXPECT_EQ(t[message + 1], "select_file \"data\\\\*.sig\" -> \"" + good + "\"");
  EXPECT_EQ(t.back(), "end_program");
}

TEST_F(ReadInput, CancelAtStartUpEndsToo) {
  platform::scripted::ScriptedPlatform p(
      platform::scripted::Script::from("click 500 300\ncancel\n"), {{0, 0, 1366, 768}, "", 50});
  EXPECT_EQ(platform::scripted::run_program(p, &tealwave::run), 0);
  const Lines& t = p.transcript();
  // Guards the index below: size() is unsigned, so subtracting 2 from a shorter transcript would
  // wrap round.
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[t.size() - 2], "console_print \"no file selected\" newline");
  EXPECT_EQ(t.back(), "end_program");
}

struct WriteOutput : ::testing::Test {
  ScratchDir dir;
  // Must be declared after dir: members are initialised in the order of declaration, and this one
  // uses dir.path.
  Scene scene{"", 768, dir.path.string()};
  void SetUp() override {
    scene.s.output_name = "quake.OUT";
    for (int i = 0; i < 256; ++i)
      scene.s.output_signal[i] = std::sin(0.1 * i) * 7.77777 + (i == 3 ? 0.0000001 : 0);
  }
};

TEST_F(WriteOutput, TwoHundredFiftySixLinesReadableBackAndReplaced) {
  std::filesystem::path out = dir.path / "quake.OUT";
  // An existing file is put in the way, so the test covers replacing as well as creating.
  dir.write("quake.OUT", "old contents\n");
  const Lines t = scene.run(tealwave::write_output_file);
  EXPECT_EQ(t, (Lines{"clear_window", "write_file \"quake.OUT\""}));
  const std::string text = tealwave_test::read_text(out.string());
  const auto parsed = tealwave::parse_signal_text(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const SignalText& back = *parsed;
  EXPECT_TRUE(back.text_items.empty());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
  // Rounding to three places moves a value by at most 0.0005; the extra 1e-12 allows for
  // floating-point error in the comparison.
  for (int i = 0; i < 256; ++i)
    EXPECT_NEAR(back.samples[i], scene.s.output_signal[i], 0.0005 + 1e-12) << i;
  EXPECT_EQ(text.substr(0, 14), "0\n0.776\n1.545\n"); // plain, no leading blank
}

TEST_F(WriteOutput, FailureIsReportedAndLeavesTheTargetAlone) {
  // A directory in the way of the file: the rename cannot replace it.
  std::filesystem::create_directories(dir.path / "quake.OUT");
  // The file inside shows afterwards that the directory in the way was neither emptied nor
  // replaced.
  dir.write("quake.OUT/inside", "kept");
  // A scene of its own, because the fixture's script is empty and the failure message needs an
  // answer.
  Scene failing("answer 1\n", 768, dir.path.string());
  failing.s.output_name = "quake.OUT";
  const Lines t = failing.run(tealwave::write_output_file);
  ASSERT_EQ(t.size(), 3u);
  // rfind with position 0 tests only the start of the line, so the reason that follows, which may
  // differ between systems, is not compared.
  EXPECT_EQ(t[1].rfind("write_file \"quake.OUT\" failed", 0), 0u) << t[1];
  EXPECT_EQ(t[2].rfind("message_box 209 364 \"The output could not be stored as quake.OUT: ", 0),
            0u)
      << t[2];
  EXPECT_NE(t[2].find("A file of that name is left as it was.|OK\" -> 1"), std::string::npos);
  EXPECT_EQ(tealwave_test::read_text((dir.path / "quake.OUT" / "inside").string()), "kept");
  // The iterator does not descend, so the one entry expected is quake.OUT itself; "inside" is not
  // counted.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path))
    ++entries;
  EXPECT_EQ(entries, 1); // no temporary file left behind
}

TEST_F(WriteOutput, ReadOnlyDirectoryIsReportedAndLeavesTheTargetAlone) {
  if (::geteuid() == 0)
    GTEST_SKIP()
        << "permissions do not stop the superuser, so a read-only directory takes the write";
  dir.write("quake.OUT", "previous\n");
  // Without write permission on the directory no entry can be created or renamed in it, whatever
  // the mode of quake.OUT. Read and search permission remain, so the old contents can still be
  // checked.
  std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
  Scene read_only("answer 1\n", 768, dir.path.string());
  read_only.s.output_name = "quake.OUT";
  const Lines r = read_only.run(tealwave::write_output_file);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(tealwave_test::read_text((dir.path / "quake.OUT").string()), "previous\n");
}

TEST_F(WriteOutput, WhatCouldNotBeReadBackIsNotStored) {
  const std::string refused =
      "message_box 209 364 \"The output was not stored as quake.OUT: it holds values beyond "
      "1E+100, which a signal file may not hold.|OK\" -> 1";
  struct Case {
    double value;
    bool stored;
  };
  // The limit itself is allowed in both signs, while the very next double above 1e100 is refused.
  // This ties the writer to the same bound as the parser.
  for (const Case c :
       {Case{1e100, true}, Case{-1e100, true}, Case{std::nextafter(1e100, 2e100), false},
        Case{-9e101, false}, Case{1.7e308, false}}) {
    // Written again for each case, since a stored case has replaced it.
    dir.write("quake.OUT", "previous\n");
    Scene one("answer 1\n", 768, dir.path.string());
    one.s.output_name = "quake.OUT";
    one.s.output_signal = scene.s.output_signal;
    one.s.output_signal[100] = c.value;
    const Lines t = one.run(tealwave::write_output_file);
    const std::string text = tealwave_test::read_text((dir.path / "quake.OUT").string());
    if (!c.stored) {
      // No write_file line appears: the values are checked before any writing starts, which is why
      // the previous file survives.
      EXPECT_EQ(t, (Lines{"clear_window", refused})) << c.value;
      EXPECT_EQ(text, "previous\n") << c.value;
      continue;
    }
    const auto parsed = tealwave::parse_signal_text(text);
    ASSERT_TRUE(parsed) << c.value << ": " << parsed.error();
    const SignalText& back = *parsed;
    EXPECT_EQ(back.samples[100], c.value);
  }

  // 256 samples of 1E+100 through the integrator: a running sum far beyond.
  Scene summed("type int\nanswer 1\n", 768, dir.path.string());
  summed.s.output_name = "quake.OUT";
  summed.s.input_signal.fill(1e100);
  const Lines t = summed.run([](tealwave::State& s) {
    tealwave::filter_action(s, tealwave::EntryMode::recursive);
    tealwave::write_output_file(s);
  });
  EXPECT_EQ(t.back(), refused);
  // The last case of the loop was refused, so the file still holds "previous" when this part
  // begins. A stored case at the end of that list would break this check.
  EXPECT_EQ(tealwave_test::read_text((dir.path / "quake.OUT").string()), "previous\n");
}

TEST_F(WriteOutput, DiskFullKeepsThePreviousFile) {
  // A file size limit makes the writes fail part-way, as a full disk does
  // (and stops the superuser too).
  dir.write("quake.OUT", "previous\n");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
  // ignored, the write fails with an error that the program can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. 256 lines of at
  // least two bytes make 512 bytes or more, so 300 is certain to be passed part-way.
  small.rlim_cur = 300;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Scene full("answer 1\n", 768, dir.path.string());
  full.s.output_name = "quake.OUT";
  full.s.output_signal = scene.s.output_signal;
  const Lines t = full.run(tealwave::write_output_file);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  // The limit and the handler are put back before this check, because a failed ASSERT leaves the
  // test at once and later tests in the same process would keep the 300-byte limit.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].rfind("write_file \"quake.OUT\" failed", 0), 0u) << t[1];
  EXPECT_EQ(t[2].rfind("message_box 209 364 \"The output could not be stored as quake.OUT: ", 0),
            0u);
  EXPECT_EQ(tealwave_test::read_text((dir.path / "quake.OUT").string()), "previous\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path))
    ++entries;
  EXPECT_EQ(entries, 1); // the partial temporary file is gone
}

TEST(ShowReference, OriginalBandWhenTheFileExists) {
  ScratchDir dir;
  const std::string input = dir.write("data/quake.sig", signal_text([](int i) { return i; }));
  // The same spike as in the input test. In the output row the zero line is at 585, so -3 again
  // reaches 90 pixels down, to 675. The text after the numbers must not be drawn.
  dir.write("data/quake.ref", signal_text([](int i) { return i == 10 ? -3.0 : 0.0; }, "ignored\n"));
  Scene scene;
  scene.s.input_path = input;
  const auto show_reference = [](tealwave::State& s) {
    tealwave::show_reference(s, tealwave::PanelRow::output);
  };
  const Lines t = scene.run(show_reference);
  ASSERT_GT(t.size(), 2u);
  EXPECT_EQ(t[0], "draw_text 54 577 \"original\"");
  EXPECT_EQ(t[1], "draw_box 144 585 912 585 0");
  EXPECT_TRUE(contains(t, "draw_box 171 585 174 675 0"));

  // A reference is optional: when there is none, nothing is drawn and no message appears. Only the
  // path is changed here; other.sig itself does not exist either.
  scene.s.input_path = dir.path.string() + "/data/other.sig"; // no other.ref
  EXPECT_TRUE(scene.run(show_reference).empty());
}

TEST(ShowReference, BadReferenceIsReported) {
  ScratchDir dir;
  const std::string input = dir.write("data/quake.sig", "");
  const std::string ref = dir.write("data/quake.ref", "1, 2, x\n");
  Scene scene("answer 1\n");
  scene.s.input_path = input;
  const Lines t = scene.run(
      [](tealwave::State& s) { tealwave::show_reference(s, tealwave::PanelRow::output); });
  // The message is the only line, so the reference is read and checked before its label or zero
  // line is drawn. The empty input file causes no complaint, as only its path matters here.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], "message_box 209 364 \"Cannot show the reference file " + ref +
                      ": item 3 (line 1) is \\\"x\\\", not a number.|OK\" -> 1");
}

} // namespace
