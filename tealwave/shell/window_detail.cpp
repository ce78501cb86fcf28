/*
 * Puts the loaded signal and its filter into words for the window title. note_filter stores the
 * filter's description in s.filter_words, and show_window_detail later joins it to the file name,
 * so a new filter must be noted before the title is set. The stored words don't follow later
 * changes to the filter settings.
 */
#include "tealwave/shell/window_detail.h"

#include <cmath>
#include <numbers>

#include "platform/console.h"

namespace tealwave {

namespace {

/// A number as the user typed it, written back: the console's decimal text
/// without its blank.
std::string typed_number(double value) {
  const std::string text = platform::decimal_text(value);
  return text.starts_with(' ') ? text.substr(1) : text;
}

/// The corner period the user typed, from the pre-warped one kept.
std::string period_words(double prewarped) {
  // Undoes the pre-warping pi / tan(pi / period): a typed 4 is kept as pi, atan(pi / pi) is pi /
  // 4, and the result is 4 again. This holds for periods above 2, where pi / period stays below pi
  // / 2.
  return typed_number(std::numbers::pi / std::atan(std::numbers::pi / prewarped));
}

std::string drawn_words(const State& s, const char* what) {
  return std::string("drawn ") + what +
         (s.phase_choice == PhaseChoice::minimum_delay ? ", minimum delay" : ", zero phase");
}

} // namespace

std::string recursive_filter_words(const State& s) {
  const std::string& name = s.filter_type_name;
  const std::string period = "period " + period_words(s.recursive.corner_period);
  const std::string damping = "damping " + typed_number(s.recursive.damping);
  if (name == "dif" || name == "int")
    return name;
  if (name == "lp1" || name == "hp1")
    return name + " (" + period + ")";
  if (name == "lp2" || name == "hp2" || name == "bp2")
    return name + " (" + period + ", " + damping + ")";
  // Only the four names below use the old settings, so the earlier returns come before this is
  // worked out.
  const std::string old_period = "old period " + period_words(s.recursive.old_corner_period);
  if (name == "le1" || name == "he1")
    return name + " (" + old_period + ", new " + period + ")";
  if (name == "le2" || name == "he2")
    return name + " (" + old_period + ", old damping " + typed_number(s.recursive.old_damping) +
           ", new " + period + ", new " + damping + ")";
  return "no filter (\"" + name + "\" is no filter name)";
}

void note_filter(State& s, Panel panel) {
  switch (panel) {
  case Panel::input_spectrum:
    s.filter_words = recursive_filter_words(s);
    break;
  case Panel::filter_response:
    s.filter_words = drawn_words(s, "impulse response");
    break;
  case Panel::filter_spectrum:
    s.filter_words = drawn_words(s, "spectrum");
    break;
  default:
    break;
  }
}

void show_window_detail(const State& s, Shown shown) {
  // Without a separator the whole path is the name; "data/a.sig" becomes "a.sig".
  const std::size_t cut = s.input_path.find_last_of('/');
  std::string detail = cut == std::string::npos ? s.input_path : s.input_path.substr(cut + 1);
  if (shown == Shown::signal_and_filter && !s.filter_words.empty())
    detail += " — " + s.filter_words;
  s.platform.set_window_detail(detail);
}

} // namespace tealwave
