#pragma once
/// \file
/// The headless backend: input from a script, a transcript of every platform
/// call that shows, asks or ends something. Used by the session tool and by
/// tests of whole sessions and of single operations.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace platform::scripted {

/// One parsed script line.
struct ScriptLine {
  enum class Kind { mouse, answer, file, cancel, type, key, close };
  Kind kind = Kind::mouse;
  int source_line = 0;        ///< line number in the script (from 1)
  double x = 0, y = 0;        ///< mouse position (canvas pixels)
  int buttons = 0;            ///< mouse buttons (1 left, 2 right, 3 both)
  bool keep_position = false; ///< a release without a position: the mouse stays
  int number = 0;             ///< answer
  std::string text;           ///< file path or typed text
};

/// A parsed script; click and drag lines are expanded into mouse states.
class Script {
public:
  /// Parses a script, or says which line cannot be parsed ("line N: ...").
  static base::Result<Script, std::string> parse(const std::string& text);
  /// Parses a script that is known to be valid (tests); throws
  /// std::invalid_argument otherwise.
  static Script from(const std::string& text);

  std::vector<ScriptLine> lines;
};

/// The program waited for input the script does not have any more (exit 0).
struct ScriptEnded {};
/// The program asked for one kind of input while the script had another (exit 3).
struct ScriptMismatch {};
/// The script's line cannot be given to the program, e.g. the answer names a
/// button the box does not have (exit 2, as for a line that cannot be parsed).
struct ScriptInvalid {};

struct Options {
  ScreenArea screen{0, 0, 1280, 1024};
  /// Directory that written file names are shown relative to ("" = none).
  std::string base_dir;
  /// Polls without consuming a mouse line before the run stops.
  int idle_poll_limit = 2000;
};

class ScriptedPlatform final : public Platform {
public:
  ScriptedPlatform(Script script, Options options);

  /// The full transcript, one entry per line.
  const std::vector<std::string>& transcript() const { return transcript_; }
  /// The canvas model the run drew (for a picture of the session).
  using Platform::canvas;
  /// The console text of the canvas model: zones expanded, one entry per
  /// console line.
  std::vector<std::string> console_text() const { return canvas().console_text(); }
  /// Script lines not consumed yet.
  std::size_t remaining_lines() const { return script_.lines.size() - next_; }

  // Platform
  ScreenArea screen_size() override;
  void poll_events() override;
  MouseReading read_mouse() override;
  void pause(int milliseconds) override;
  int message_box(const std::string& text, int x, int y) override;
  std::string select_file(const std::string& mask) override;
  void wait_key() override;
  std::string console_input() override;
  double console_input_number() override;
  [[noreturn]] void end_program() override;
  /// Kept for tests (window_detail), never in the transcript.
  void set_window_detail(const std::string& detail) override { window_detail_ = detail; }
  const std::string& window_detail() const { return window_detail_; }
  /// Kept for tests, never in the transcript.
  void set_wait_hint(const std::string& hint) override { wait_hint_ = hint; }
  /// Kept for tests; the scripted run never reads the pointer for words.
  void set_pointer_readout(const PointerReadout* readout) override { readout_ = readout; }
  const PointerReadout* pointer_readout() const override { return readout_; }
  /// The program's hint when the script ended (at the wait it ended in).
  const std::string& wait_hint_at_end() const { return wait_hint_at_end_; }
  /// What the readout registered then said of the mouse's last position.
  const std::string& readout_at_end() const { return readout_at_end_; }

  /// Why the run stopped with status 2: a script line the program cannot be
  /// given ("line 7: answer 4, but the box has 2 buttons"); "" otherwise.
  const std::string& script_error() const { return script_error_; }

protected:
  /// Records each drawing call.
  void on_drawing(const DrawingCall& call) override;
  /// Records each change of directory and each file written.
  void after_file_service(FileService service, const std::string& path,
                          const FileDone& result) override;

private:
  void record(std::string line);
  const ScriptLine* head() const;
  /// Ends the program when the head line is close; called by every wait.
  void check_close();
  /// The head line for a dialogue of this kind, or the stop of the run.
  const ScriptLine& take(ScriptLine::Kind kind, const char* waiting_for);
  /// take() for a dialogue whose line is recorded with its answer.
  const ScriptLine& take_shown(ScriptLine::Kind kind, const char* waiting_for,
                               const std::string& shown);
  [[noreturn]] void stop_script_ended(const char* waiting_for);
  [[noreturn]] void stop_mismatch(const char* waiting_for, const ScriptLine& got);
  [[noreturn]] void stop_invalid(const ScriptLine& line, const std::string& why);

  Script script_;
  std::size_t next_ = 0;
  Options options_;
  MouseReading mouse_{};
  int idle_polls_ = 0;
  std::vector<std::string> transcript_;
  std::string window_detail_;
  std::string wait_hint_;
  std::string wait_hint_at_end_;
  std::string readout_at_end_;
  const PointerReadout* readout_ = nullptr;
  std::string script_error_;
};

/// Runs a program on a scripted platform and returns the session's exit
/// status: 0 ended or script ran out, 2 a script line the program cannot be
/// given (see script_error), 3 input of the wrong kind.
int run_program(ScriptedPlatform& platform, const std::function<void(Platform&)>& program);

/// Text of a number as the transcript shows it: whole numbers without a point,
/// reals with at most 6 decimals and no trailing zeros.
std::string transcript_number(double value);

/// A text in double quotes with \" and \\ escaped.
std::string quote_text(std::string_view text);

/// The transcript line of a drawing call ("draw_box 9 9 969 729 64": a line
/// is kind 0, an outline 64, a filled box 128).
std::string transcript_line(const DrawingCall& call);

} // namespace platform::scripted
