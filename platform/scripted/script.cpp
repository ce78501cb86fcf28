#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/scripted/scripted_platform.h"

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

/// Parses one line into out; returns an error text or "" when fine.
std::string parse_line(const std::string& raw, int number, std::vector<ScriptLine>& out) {
  std::string line = raw;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#')
    return "";

  const std::vector<std::string> w = words_of(line);
  const std::string& cmd = w[0];
  ScriptLine base;
  base.source_line = number;

  auto reals = [&](std::size_t from, std::size_t count, double* values) {
    if (w.size() < from + count)
      return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!parse_finite_number(w[from + i], values[i]))
        return false;
    return true;
  };
  auto mouse = [&](double x, double y, int buttons) {
    ScriptLine m = base;
    m.kind = ScriptLine::Kind::mouse;
    m.x = x;
    m.y = y;
    m.buttons = buttons;
    out.push_back(m);
  };

  if (cmd == "mouse") {
    double v[3];
    if (w.size() != 4 || !reals(1, 3, v) || v[2] < 0 || v[2] > 7 || v[2] != static_cast<int>(v[2]))
      return "mouse takes X Y BUTTONS (a whole number 0 to 7)";
    mouse(v[0], v[1], static_cast<int>(v[2]));
    return "";
  }
  if (cmd == "press" || cmd == "click") {
    double v[2];
    int buttons = 1;
    if (w.size() < 3 || w.size() > 4 || !reals(1, 2, v) ||
        (w.size() == 4 && !parse_button(w[3], buttons)))
      return cmd + " takes X Y [left|right|both|none]";
    mouse(v[0], v[1], buttons);
    if (cmd == "click")
      mouse(v[0], v[1], 0);
    return "";
  }
  if (cmd == "release") {
    double v[2];
    if (w.size() == 1) {
      ScriptLine m = base;
      m.kind = ScriptLine::Kind::mouse;
      m.buttons = 0;
      m.keep_position = true;
      out.push_back(m);
      return "";
    }
    if (w.size() != 3 || !reals(1, 2, v))
      return "release takes [X Y]";
    mouse(v[0], v[1], 0);
    return "";
  }
  if (cmd == "drag") {
    double v[5];
    int buttons = 1;
    if (w.size() < 6 || w.size() > 7 || !reals(1, 5, v) ||
        (w.size() == 7 && !parse_button(w[6], buttons)))
      return "drag takes X1 Y1 X2 Y2 STEPS [left|right|both]";
    const double steps = v[4];
    if (steps < 1 || steps > 100000 || steps != static_cast<int>(steps))
      return "drag STEPS must be a whole number from 1 to 100000";
    const int n = static_cast<int>(steps);
    mouse(v[0], v[1], buttons);
    for (int i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      mouse(v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t, buttons);
    }
    mouse(v[2], v[3], 0);
    return "";
  }
  if (cmd == "answer") {
    double v[1];
    if (w.size() != 2 || !reals(1, 1, v) || v[0] != static_cast<int>(v[0]))
      return "answer takes a whole number";
    ScriptLine a = base;
    a.kind = ScriptLine::Kind::answer;
    a.number = static_cast<int>(v[0]);
    out.push_back(a);
    return "";
  }
  if (cmd == "file") {
    const std::size_t start = line.find("file") + 4;
    const std::size_t path_start = line.find_first_not_of(" \t", start);
    if (path_start == std::string::npos)
      return "file takes a PATH";
    ScriptLine f = base;
    f.kind = ScriptLine::Kind::file;
    f.text = line.substr(path_start);
    out.push_back(f);
    return "";
  }
  if (cmd == "type") {
    ScriptLine t = base;
    t.kind = ScriptLine::Kind::type;
    // Everything after "type " is the typed text, blanks included.
    const std::size_t at = raw.find("type");
    t.text = raw.size() > at + 5 ? raw.substr(at + 5) : std::string();
    if (!t.text.empty() && t.text.back() == '\r')
      t.text.pop_back();
    if (raw.size() > at + 4 && raw[at + 4] != ' ')
      return "type takes the text after one blank";
    out.push_back(t);
    return "";
  }
  if (w.size() == 1 && (cmd == "cancel" || cmd == "key" || cmd == "close")) {
    ScriptLine s = base;
    s.kind = cmd == "cancel" ? ScriptLine::Kind::cancel
             : cmd == "key"  ? ScriptLine::Kind::key
                             : ScriptLine::Kind::close;
    out.push_back(s);
    return "";
  }
  return "unknown command \"" + cmd + "\"";
}

} // namespace

bool Script::parse(const std::string& text, Script& out, std::string& error) {
  out.lines.clear();
  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string why = parse_line(lines[i], number, out.lines);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

Script Script::from(const std::string& text) {
  Script script;
  std::string error;
  if (!parse(text, script, error))
    throw std::invalid_argument(error);
  return script;
}

} // namespace platform::scripted
