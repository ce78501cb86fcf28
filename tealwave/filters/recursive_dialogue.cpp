#include "tealwave/filters/recursive_dialogue.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "tealwave/filters/catalogue.h"

namespace tealwave {

namespace {

const char* const scales_text =
    "Signal: 256 samples, 32 per division. Spectrum: 1 div. = 1/16 period per sample.";
const char* const type_prompt =
    " select filter type: dif, int, lp1, hp1, lp2, hp2, bp2, le1, he1, le2, he2 ";
const char* const illegal_type_text = "illegal filter type - do nothing. ok?";

std::string lower_case(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// Top-left of console line n (1 to 5) in the filter row (pixels).
double line_x(const State& s) { return s.time_left + s.label_indent; }
double line_y(const State& s, int n) {
  return s.filter_plot_top + s.label_gap + 10.0 * n * s.scale;
}

/// Width of the frame's lines (pixels): 2 from scale 3 on, 1 below.
int frame_line_width(const State& s) { return s.scale >= 3 ? 2 : 1; }

/// The whole filter row (both panels and the gap) in the window background,
/// and the line between the columns over the row's full height, between the
/// row's top and bottom lines, so that no piece of it is left standing while
/// the console covers the row.
void erase_filter_row(State& s) {
  auto& p = s.platform;
  const int w = frame_line_width(s);
  p.set_colour(platform::background_palette_index);
  p.fill_rectangle(s.column_split - w, s.filter_row_top + 1, s.column_split + w,
                   s.output_row_top - w / 2 - 1);
  p.fill_rectangle(s.time_left, s.filter_plot_top, s.freq_right, s.filter_plot_bottom);
  p.set_colour(0);
}

/// Erases the strip of console line n from x to the right end of the row.
void erase_line(State& s, int n, double x) {
  auto& p = s.platform;
  const double y = line_y(s, n);
  p.set_colour(platform::background_palette_index);
  p.fill_rectangle(x, y, s.freq_right, y + 10.0 * s.scale - 1.0);
  p.set_colour(0);
}

/// Prints the prompt on console line n and reads a number. A corner period
/// must lie above 2 samples, the shortest period 256 samples carry: anything
/// else is refused with a note beside the line and asked for again; the note
/// goes once a valid period is typed.
double read_value(State& s, const Prompt& prompt, int n) {
  auto& p = s.platform;
  const bool is_period =
      prompt.value == AskedValue::corner_period || prompt.value == AskedValue::old_corner_period;
  bool refused = false;
  for (;;) {
    p.console_print(prompt.text, false);
    const double value = p.console_input_number();
    if (!is_period || value > 2.0) {
      if (refused)
        erase_line(s, n, s.freq_left);
      return value;
    }
    refused = true;
    erase_line(s, n, s.time_left);
    p.draw_text(s.freq_left + s.label_indent, line_y(s, n), period_refused_text);
    p.set_console_position(line_x(s), line_y(s, n));
  }
}

void store(RecursiveDesign& d, AskedValue which, double value) {
  switch (which) {
  case AskedValue::corner_period:
    d.corner_period = value;
    return;
  case AskedValue::old_corner_period:
    d.old_corner_period = value;
    return;
  case AskedValue::damping:
    d.damping = value;
    return;
  case AskedValue::old_damping:
    d.old_damping = value;
    return;
  }
}

} // namespace

double prewarp_period(double period) {
  constexpr double pi = std::numbers::pi;
  return pi / std::tan(pi / period);
}

void select_recursive_filter(State& s) {
  auto& p = s.platform;
  erase_filter_row(s);
  p.draw_text(line_x(s), s.filter_plot_top + s.label_gap, scales_text);

  p.set_console_position(line_x(s), line_y(s, 1));
  p.console_print(type_prompt, false);
  {
    const platform::WaitHint hint(p, "Type a filter name and press Enter");
    s.filter_type_name = lower_case(p.console_input());
  }
  p.set_console_position(line_x(s), line_y(s, 2));

  RecursiveDesign& d = s.recursive;
  d.old_corner_period = default_corner_period;
  d.corner_period = default_corner_period;

  const FilterType* chosen = find_filter_type(s.filter_type_name);
  if (chosen) {
    int line = 2;
    for (const Prompt& prompt : chosen->prompts) {
      if (line > 2)
        p.set_console_position(line_x(s), line_y(s, line));
      store(d, prompt.value, read_value(s, prompt, line));
      ++line;
    }
  } else {
    p.console_print(illegal_type_text, false);
    const platform::WaitHint hint(p, "Press Enter to continue");
    (void)p.console_input(); // only confirms with Enter
    chosen = &no_filter_type();
  }
  d.code = chosen->code;
  d.zero_gain = chosen->zero_gain;

  d.corner_period = prewarp_period(d.corner_period);
  d.old_corner_period = prewarp_period(d.old_corner_period);
  erase_filter_row(s);
}

} // namespace tealwave
