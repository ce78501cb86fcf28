/*
 * Turns script text into a flat list of ScriptLine entries, one source line at a time.
 * Script::parse splits the text; parse_line trims a line, finds its first word in the commands
 * table and hands a LineParse to the parser listed there. Each parser checks the words before it
 * appends through add(), so a refused line leaves no entries, while one accepted line may leave
 * several. The first wrong line ends the whole parse with its number and the reason, which
 * Script::from throws as an exception.
 */
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/scripted/scripted_platform.h"
#include "platform/text.h"

namespace platform::scripted {

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w)
    words.push_back(w);
  return words;
}

// The values combine as bits: left 1, right 2, both 3. An unknown word leaves buttons as it was.
bool parse_button(const std::string& word, int& buttons) {
  if (word == "left")
    buttons = 1;
  else if (word == "right")
    buttons = 2;
  else if (word == "both")
    buttons = 3;
  else if (word == "none")
    buttons = 0;
  else
    return false;
  return true;
}

/// One script line being parsed: its words and what it adds to the script.
struct LineParse {
  const std::string& raw;            ///< the line as written
  const std::string& line;           ///< without trailing blanks
  const std::vector<std::string>& w; ///< its words; w[0] is the command
  std::vector<ScriptLine>& out;
  // Copied by add() into each entry, so all entries of one line carry the same source_line.
  ScriptLine base;

  /// count finite numbers from word from on into values; false if absent.
  bool reals(std::size_t from, std::size_t count, double* values) const {
    // Word 0 is the command, so reals(1, 3, v) needs at least four words. Surplus words pass here;
    // callers check the exact count.
    if (w.size() < from + count)
      return false;
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = read_typed_number(w[from + i]);
      if (!value)
        return false;
      values[i] = *value;
    }
    return true;
  }
  // The reference points into out and the next add() may move the entries, so fill it in before
  // adding another.
  ScriptLine& add(ScriptLine::Kind kind) {
    out.push_back(base);
    out.back().kind = kind;
    return out.back();
  }
  void mouse(double x, double y, int buttons) {
    ScriptLine& m = add(ScriptLine::Kind::mouse);
    m.x = x;
    m.y = y;
    m.buttons = buttons;
  }
};

/// What parsing a line gives: nothing, or why the line is wrong.
using LineFault = base::Result<void, std::string>;

/// Parses the line of one command, or says why it cannot.
using CommandParser = LineFault (*)(LineParse&);

LineFault parse_mouse(LineParse& p) {
  double v[3];
  // The range is tested before the cast, which is undefined for a double that does not fit an int.
  // 2.5 casts to 2, differs and is refused.
  if (p.w.size() != 4 || !p.reals(1, 3, v) || v[2] < 0 || v[2] > 7 ||
      v[2] != static_cast<int>(v[2]))
    return base::fail("mouse takes X Y BUTTONS (a whole number 0 to 7)");
  p.mouse(v[0], v[1], static_cast<int>(v[2]));
  return {};
}

/// count numbers after the command into v, then an optional button word
/// (left when there is none); false when the line has other words.
bool numbers_and_button(const LineParse& p, std::size_t count, double* v, int& buttons) {
  // Set first because the button word may be absent. With count 2, "press 10 20" has three words
  // and stays left; "press 10 20 right" has four, and word 3 makes it 2.
  buttons = 1;
  const std::size_t words = p.w.size();
  return (words == count + 1 || words == count + 2) && p.reals(1, count, v) &&
         (words == count + 1 || parse_button(p.w[count + 1], buttons));
}

LineFault parse_press_or_click(LineParse& p) {
  double v[2];
  int buttons = 1;
  if (!numbers_and_button(p, 2, v, buttons))
    return base::fail(p.w[0] + " takes X Y [left|right|both|none]");
  p.mouse(v[0], v[1], buttons);
  // A click is a press and a release at the same point, so it adds two entries.
  if (p.w[0] == "click")
    p.mouse(v[0], v[1], 0);
  return {};
}

LineFault parse_release(LineParse& p) {
  double v[2];
  if (p.w.size() == 1) {
    // Without coordinates the entry is marked keep_position rather than given a point.
    p.add(ScriptLine::Kind::mouse).keep_position = true;
    return {};
  }
  if (p.w.size() != 3 || !p.reals(1, 2, v))
    return base::fail("release takes [X Y]");
  p.mouse(v[0], v[1], 0);
  return {};
}

LineFault parse_drag(LineParse& p) {
  double v[5];
  int buttons = 1;
  if (!numbers_and_button(p, 5, v, buttons))
    return base::fail("drag takes X1 Y1 X2 Y2 STEPS [left|right|both]");
  const double steps = v[4];
  if (steps < 1 || steps > 100000 || steps != static_cast<int>(steps))
    return base::fail("drag STEPS must be a whole number from 1 to 100000");
  const int n = static_cast<int>(steps);
  p.mouse(v[0], v[1], buttons);
  // Starts at 1 because the press already stands at the start point; at i = n, t is 1. "drag 0 0
  // 10 20 2" gives a press at 0,0, moves to 5,10 and 10,20, then a release at 10,20: STEPS + 2
  // entries.
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    p.mouse(v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t, buttons);
  }
  p.mouse(v[2], v[3], 0);
  return {};
}

LineFault parse_answer(LineParse& p) {
  double v[1];
  if (p.w.size() != 2 || !p.reals(1, 1, v) || v[0] != static_cast<int>(v[0]))
    return base::fail("answer takes a whole number");
  p.add(ScriptLine::Kind::answer).number = static_cast<int>(v[0]);
  return {};
}

LineFault parse_file(LineParse& p) {
  // The path is cut from the line, not taken from the words, so blanks inside it survive: "file my
  // data.txt" gives "my data.txt".
  const std::size_t start = p.line.find("file") + 4;
  const std::size_t path_start = p.line.find_first_not_of(" \t", start);
  if (path_start == std::string::npos)
    return base::fail("file takes a PATH");
  p.add(ScriptLine::Kind::file).text = p.line.substr(path_start);
  return {};
}

LineFault parse_type(LineParse& p) {
  // Everything after "type " is the typed text, blanks included.
  const std::size_t at = p.raw.find("type");
  // Reads raw, since line has lost its trailing blanks. Only the first blank separates; further
  // ones are typed text, and "type" alone gives an empty text.
  if (p.raw.size() > at + 4 && p.raw[at + 4] != ' ')
    return base::fail("type takes the text after one blank");
  std::string text = p.raw.size() > at + 5 ? p.raw.substr(at + 5) : std::string();
  if (!text.empty() && text.back() == '\r')
    text.pop_back();
  p.add(ScriptLine::Kind::type).text = std::move(text);
  return {};
}

/// cancel, key and close: the command alone.
LineFault parse_single_word(LineParse& p) {
  const std::string& cmd = p.w[0];
  if (p.w.size() != 1)
    return base::fail("unknown command \"" + cmd + "\"");
  // The last branch takes whatever is left, so another command sent to this parser needs its own
  // case or becomes a close.
  p.add(cmd == "cancel" ? ScriptLine::Kind::cancel
        : cmd == "key"  ? ScriptLine::Kind::key
                        : ScriptLine::Kind::close);
  return {};
}

// Names are compared with the whole first word, case included. A parser serving several names
// tells them apart by w[0].
struct Command {
  std::string_view name;
  CommandParser parse;
};

/// Every command of a script and its parser.
constexpr Command commands[] = {
    {"mouse", parse_mouse},
    {"press", parse_press_or_click},
    {"click", parse_press_or_click},
    {"release", parse_release},
    {"drag", parse_drag},
    {"answer", parse_answer},
    {"file", parse_file},
    {"type", parse_type},
    {"cancel", parse_single_word},
    {"key", parse_single_word},
    {"close", parse_single_word},
};

/// Parses one line into out, or says why it cannot.
LineFault parse_line(const std::string& raw, int number, std::vector<ScriptLine>& out) {
  std::string line = raw;
  while (!line.empty() && is_blank(line.back()))
    line.pop_back();
  const std::size_t first = line.find_first_not_of(" \t");
  // Blank and comment lines succeed without adding anything. A # counts only as the first
  // character after the indent.
  if (first == std::string::npos || line[first] == '#')
    return {};
  const std::vector<std::string> w = words_of(line);
  // Holds references to the locals line and w, so a parser must not keep it beyond its call.
  LineParse parse{raw, line, w, out, ScriptLine{}};
  parse.base.source_line = number;
  for (const Command& command : commands)
    if (command.name == w[0])
      return command.parse(parse);
  return base::fail("unknown command \"" + w[0] + "\"");
}

} // namespace

base::Result<Script, std::string> Script::parse(const std::string& text) {
  Script out;
  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (const LineFault why = parse_line(lines[i], number, out.lines); !why)
      return base::fail("line " + std::to_string(number) + ": " + why.error());
  }
  return out;
}

Script Script::from(const std::string& text) {
  auto script = parse(text);
  if (!script)
    throw std::invalid_argument(script.error());
  // The explicit move is needed because the value sits inside the result, where a plain return
  // would copy it.
  return std::move(*script);
}

} // namespace platform::scripted
