// The example signals cut from the real recordings of examples/recordings/:
// they are what the committed script makes with today's tealwave-cut, and
// whole scripted Tealwave sessions read them, show every text line, filter
// them and show the reference beside the output where there is one.
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "recordings_fixture.h"
#include "tealwave/shell/signal_file.h"

namespace {

using namespace recordings_test;

const fs::path examples = fs::path(TZ_SOURCE_DIR) / "examples";
const char* const cut_examples[] = {"uln_p.sig", "uln_surface.sig", "cdv_onset.sig",
                                    "cdv_local.sig", "uln_p.ref"};

/// A text as the session tool quotes it.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

TEST(RecordingExamples, AreWhatTheScriptMakesToday) {
  const fs::path made = fs::temp_directory_path() / ("tz-examples-" + std::to_string(::getpid()));
  fs::remove_all(made);
  const fs::path bin = fs::path(TZ_CUT_BIN).parent_path();
  const Output out =
      run("'" + (fs::path(TZ_SOURCE_DIR) / "tools/make_example_recordings.sh").string() + "' '" +
          bin.parent_path().string() + "' '" + made.string() + "' 2>&1");
  ASSERT_EQ(out.status, 0) << out.text;
  for (const char* name : cut_examples)
    EXPECT_EQ(bytes_of(made / name), bytes_of(examples / "data" / name))
        << name << " differs from what tools/make_example_recordings.sh makes now";
  fs::remove_all(made);
}

TEST(RecordingExamples, WholeSessionsReadFilterAndZoomThem) {
  // A working copy of the examples' committed files, as a user's folder.
  const fs::path work =
      fs::temp_directory_path() / ("tz-examples-work-" + std::to_string(::getpid()));
  fs::remove_all(work);
  const Output copied = run("'" + (fs::path(TZ_SOURCE_DIR) / "tools/copy_examples.sh").string() +
                            "' '" + examples.string() + "' '" + work.string() + "' 2>&1");
  ASSERT_EQ(copied.status, 0) << copied.text;
  for (const char* name : cut_examples) {
    const std::string file = name;
    if (file.substr(file.size() - 4) != ".sig")
      continue;
    const auto parsed_signal = tealwave::parse_signal_text(bytes_of(examples / "data" / file));
    ASSERT_TRUE(parsed_signal) << file << ": " << parsed_signal.error();
    const tealwave::SignalText& signal = *parsed_signal;
    ASSERT_GE(signal.text_items.size(), 5u) << file;
    ASSERT_LE(signal.text_items.size(), static_cast<std::size_t>(tealwave::most_text_lines));
    // Start screen, the file, its text, the panels; a second-order low-pass,
    // the output at full width, back, and the end panel.
    const std::string script = "click 500 300\\nfile data/" + file +
                               "\\nclick 500 300\\nclick 600 100\\ntype lp2\\ntype 16\\n"
                               "type 0.7071\\nclick 100 600\\nclick 100 600\\nclick 900 700\\n";
    const Output out =
        run("printf '" + script + "' | QT_QPA_PLATFORM=offscreen '" + TZ_SESSION_BIN +
            "' tealwave - --screen 1366x768 --dir '" + work.string() + "' 2>/dev/null");
    ASSERT_EQ(out.status, 0) << file;
    for (const std::string& item : signal.text_items)
      EXPECT_NE(out.text.find(" " + quoted(item) + "\n"), std::string::npos)
          << file << ": the line " << item << " is not shown";
    const bool has_reference =
        fs::exists(examples / "data" / (file.substr(0, file.size() - 3) + "ref"));
    EXPECT_EQ(out.text.find(" \"original\"\n") != std::string::npos, has_reference) << file;
    EXPECT_NE(out.text.find(" \"output\"\n"), std::string::npos) << file;
    EXPECT_EQ(out.text.substr(out.text.size() - 12), "end_program\n") << file;
  }
  fs::remove_all(work);
}

} // namespace
