#pragma once
// Helpers for tests of whole Zephran runs on the scripted platform: a
// temporary working directory with a RESPfiles folder, RESP texts built from
// zeros and poles, and a run that returns the console text and transcript.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zephran::testing {

/// A fresh working directory with a RESPfiles subfolder; the process works in
/// it while the object lives.
class WorkDir {
public:
  WorkDir();
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  /// Writes a file below the root (name relative to it).
  void write(const std::string& name, const std::string& text) const;
  /// Copies a file into RESPfiles under its own name.
  void copy_resp(const std::filesystem::path& from) const;
  /// The text of a file below the root ("" when missing).
  std::string read(const std::string& name) const;

private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

/// The outcome of one run.
struct RunResult {
  int status = 0;
  std::vector<std::string> console;    ///< console lines, zones expanded
  std::vector<std::string> transcript; ///< every platform call
  /// Index of the first console line equal to text, or -1.
  int find(const std::string& text) const;
  /// True when the transcript holds this line.
  bool called(const std::string& line) const;
};

/// Runs Zephran in the current directory on a script.
RunResult run_zephran(const std::string& script);

/// Script lines for one file: its selection below RESPfiles, the two pauses
/// of the interpretation, the sensitivity answer, the pause after the summary
/// and the answer under the graph (empty: on to the list file).
std::string file_script(const std::string& resp_name, const std::string& sensitivity_answer = "",
                        const std::string& graph_answer = "");
/// A whole run of one file, to the list file's last pause.
std::string run_script(const std::string& resp_name, const std::string& sensitivity_answer = "");

/// A first stage in RESP text, values from character 52 as real files write
/// them.
struct FirstStage {
  std::string type = "A [Laplace Transform (Rad/sec)]";
  double a0 = 1;
  double fnorm = 1;
  std::vector<std::pair<double, double>> zeros;
  std::vector<std::pair<double, double>> poles;
  double sens = 1000;
  double fsens = 1;
};
std::string resp_text(const FirstStage& stage);

/// A RESP field line: key and label padded to 51 characters, then the value.
std::string resp_field(const std::string& key_and_label, const std::string& value);
/// A zero ("B053F10-13") or pole ("B053F15-18") line.
std::string resp_root(const char* key, const std::string& index, double re, double im);

/// Replaces the first line that starts with key by line (or removes it when
/// line is empty).
std::string replace_line(const std::string& text, const std::string& key, const std::string& line);

/// The lines of a text (LF).
std::vector<std::string> lines_of(const std::string& text);

} // namespace zephran::testing
