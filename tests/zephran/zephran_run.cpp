/*
 * Drives whole runs of the program from a script that supplies the user's answers, and hands back
 * the console lines and platform calls for comparison. A WorkDir has to exist first, because
 * run_zephran takes the process's current directory as the base for file names. The script and
 * RESP builders only make strings; the tests write the texts into the directory and pass the
 * script on. The current directory belongs to the whole process, so nested WorkDir objects must
 * end in reverse order.
 */
#include "zephran_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "platform/scripted/scripted_platform.h"
#include "zephran/program.h"

namespace zephran::testing {

namespace fs = std::filesystem;

WorkDir::WorkDir() : previous_(fs::current_path()) {
  // mkdtemp replaces the six X in place, so the pattern must be a writable string, and root_ can
  // be set only after the call.
  std::string pattern = (fs::temp_directory_path() / "zephran-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create a temporary directory");
  root_ = pattern;
  fs::create_directory(root_ / "RESPfiles");
  fs::current_path(root_);
}

WorkDir::~WorkDir() {
  std::error_code ec;
  // Leaves the directory before deleting it. The error_code overloads report file system errors
  // without throwing, as an exception leaving a destructor would end the process.
  fs::current_path(previous_, ec);
  fs::remove_all(root_, ec);
}

void WorkDir::write(const std::string& name, const std::string& text) const {
  std::ofstream out(root_ / name, std::ios::binary);
  out << text;
}

void WorkDir::copy_resp(const fs::path& from) const {
  fs::copy_file(from, root_ / "RESPfiles" / from.filename(), fs::copy_options::overwrite_existing);
}

std::string WorkDir::read(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunResult::find(const std::string& text) const {
  const auto it = std::find(console.begin(), console.end(), text);
  return it == console.end() ? -1 : static_cast<int>(it - console.begin());
}

bool RunResult::called(const std::string& line) const {
  return std::find(transcript.begin(), transcript.end(), line) != transcript.end();
}

RunResult run_zephran(const std::string& script) {
  platform::scripted::Options options;
  options.base_dir = fs::current_path().string();
  platform::scripted::ScriptedPlatform p(platform::scripted::Script::from(script), options);
  RunResult run;
  run.status = platform::scripted::run_program(p, &zephran::run);
  run.console = p.console_text();
  run.transcript = p.transcript();
  return run;
}

// With "one", "" and "y" the lines are "file RESPfiles/one", "type", "type", "type ", "type" and
// "type y". One line answers one wait, so a pause added to or removed from the program shifts all
// the later answers.
std::string file_script(const std::string& resp_name, const std::string& sensitivity_answer,
                        const std::string& graph_answer) {
  return "file RESPfiles/" + resp_name + "\ntype\ntype\ntype " + sensitivity_answer +
         "\ntype\ntype " + graph_answer + "\n";
}

std::string run_script(const std::string& resp_name, const std::string& sensitivity_answer) {
  return file_script(resp_name, sensitivity_answer) + "type\n";
}

std::string resp_field(const std::string& key_and_label, const std::string& value) {
  std::string line = key_and_label;
  // A label longer than 51 characters is kept whole, with the value directly behind it; a plain
  // resize to 51 would cut it.
  line.resize(std::max<std::size_t>(line.size(), 51), ' ');
  return line + value;
}

namespace {

std::string number_text(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6E", v);
  return buffer;
}

} // namespace

std::string resp_root(const char* key, const std::string& index, double re, double im) {
  std::string idx = index;
  // Right-aligned in five columns: "0" gets four blanks in front, and a longer index is not cut.
  if (idx.size() < 5)
    idx.insert(0, 5 - idx.size(), ' ');
  return std::string(key) + idx + "  " + number_text(re) + "  " + number_text(im) +
         "  0.000000E+00  0.000000E+00";
}

std::string resp_text(const FirstStage& s) {
  std::vector<std::string> lines = {
      "#\t\t<< test response >>",
      "B050F03     Station:     TEST",
      "B050F16     Network:     TZ",
      resp_field("B053F03     Transfer function type:", s.type),
      resp_field("B053F04     Stage sequence number:", "1"),
      resp_field("B053F05     Response in units lookup:", "M/S - Velocity in Meters Per Second"),
      resp_field("B053F06     Response out units lookup:", "V - Volts"),
      resp_field("B053F07     A0 normalization factor:", number_text(s.a0)),
      resp_field("B053F08     Normalization frequency:", number_text(s.fnorm)),
      resp_field("B053F09     Number of zeroes:", std::to_string(s.zeros.size())),
      resp_field("B053F14     Number of poles:", std::to_string(s.poles.size())),
  };
  // The counts above come from the same vectors, so they match the lines written here. Conjugates
  // are not added: a pair has to be in the stage as two entries, one for each sign.
  for (std::size_t k = 0; k < s.zeros.size(); ++k)
    lines.push_back(
        resp_root("B053F10-13", std::to_string(k), s.zeros[k].first, s.zeros[k].second));
  for (std::size_t k = 0; k < s.poles.size(); ++k)
    lines.push_back(
        resp_root("B053F15-18", std::to_string(k), s.poles[k].first, s.poles[k].second));
  lines.push_back(resp_field("B058F03     Stage sequence number:", "1"));
  lines.push_back(resp_field("B058F04     Sensitivity:", number_text(s.sens)));
  lines.push_back(
      resp_field("B058F05     Frequency of sensitivity:", number_text(s.fsens) + " HZ"));
  lines.push_back(resp_field("B058F06     Number of calibrations:", "0"));
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

std::string replace_line(const std::string& text, const std::string& key, const std::string& line) {
  std::string out;
  bool done = false;
  for (const std::string& l : lines_of(text)) {
    // Several lines can share a key, as the lines of the zeros do, so done limits the change to
    // the first.
    if (!done && l.rfind(key, 0) == 0) {
      done = true;
      if (!line.empty())
        out += line + "\n";
      continue;
    }
    out += l + "\n";
  }
  // An unmatched key throws, since a test would otherwise run on unchanged text and could pass for
  // the wrong reason.
  if (!done)
    throw std::invalid_argument("no line " + key);
  return out;
}

// A final LF adds no empty line: two lines that each end in LF give two entries, and an empty text
// gives none. A CR before the LF stays in the line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

} // namespace zephran::testing
