#include "tealwave/spectral/spectrum_entry.h"

#include <algorithm>
#include <cmath>

#include "tealwave/dsp/spectrum.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/panels/refresh.h"
#include "tealwave/spectral/phase.h"

namespace tealwave {

namespace {

constexpr const char* confirmation_text =
    "Is this what you wanted?|NO, try again ==>|YES, Zero Phase|YES, Minimum Delay";

/// Frequency column under the pointer (may lie outside 0..128).
int column_at(const State& s, const Pointer& pointer) {
  return static_cast<int>(std::floor(static_cast<double>(pointer.x - s.freq_origin) / s.scale));
}

/// The pointer height clamped to the filter spectrum panel: from
/// filter_plot_top down to the base line.
double clamped_height(const State& s, const Pointer& pointer, int base_line) {
  return std::max(s.filter_plot_top, std::min(pointer.y, base_line));
}

/// Columns of one stroke, first and last.
struct Stroke {
  int start = 0;
  int last = 0;
};

/// One stroke into drawn (screen y per column): the press on a
/// column left of 128, then only moves to the right up to column 128, skipped
/// columns on a straight line; ends at the release or at column 128.
Stroke draw_stroke(const State& s, Signal& drawn, int base_line) {
  auto& p = s.platform;
  int c = 0;
  Pointer pointer;
  for (;;) {
    p.poll_events();
    pointer = read_pointer(p);
    c = column_at(s, pointer);
    if (c >= 0 && c < half_length && pointer.buttons > 0)
      break;
  }
  Stroke stroke{c, c};
  drawn[c] = clamped_height(s, pointer, base_line);
  for (;;) {
    p.poll_events();
    pointer = read_pointer(p);
    if (stroke.last == half_length || pointer.buttons == 0)
      return stroke;
    c = column_at(s, pointer);
    const int last = stroke.last;
    if (c <= last || c > half_length)
      continue;
    drawn[c] = clamped_height(s, pointer, base_line);
    const double from = drawn[last];
    const double to = drawn[c];
    for (int i = last + 1; i < c; ++i)
      drawn[i] = from + static_cast<double>(i - last) / static_cast<double>(c - last) * (to - from);
    p.draw_line(s.freq_origin + last * s.scale, from, s.freq_origin + c * s.scale, to);
    stroke.last = c;
  }
}

} // namespace

void draw_spectrum_filter(State& s) {
  auto& p = s.platform;
  const int base_line = s.filter_plot_bottom - measure::spectrum_base * s.scale;
  Signal drawn{}; // the amplitude drawn with the mouse, indices 0..128 (pixels)
  for (;;) {
    // The input spectrum as a guide.
    show_spectrum_panel(s, PanelRow::filter, {s.input_spectrum_re, s.input_spectrum_im});
    drawn = Signal{};
    Stroke stroke;
    {
      const platform::WaitHint hint(p, draw_hint);
      stroke = draw_stroke(s, drawn, base_line);
      wait_for_release(p);
    }

    // Screen y to height above the base line.
    for (int i = stroke.start; i <= stroke.last; ++i)
      drawn[i] = base_line - drawn[i];

    s.phase_choice =
        phase_of_button(p.message_box(confirmation_text, s.time_centre - 40, s.filter_middle - 20));
    if (s.phase_choice != PhaseChoice::draw_again)
      break;
  }
  build_spectrum_filter(s, drawn);
}

void enter_spectrum_filter(State& s) {
  draw_spectrum_filter(s);

  // The output of a real filter: the product at 1..127, the filter's real
  // part alone at 0 and 128, and 129..255 the conjugates of 127..1.
  multiply_spectra({s.input_spectrum_re, s.input_spectrum_im},
                   {s.filter_spectrum_re, s.filter_spectrum_im}, s.output_spectrum_re,
                   s.output_spectrum_im);
  for (int k : {0, half_length}) {
    s.output_spectrum_re[k] = s.input_spectrum_re[k] * s.filter_spectrum_re[k];
    s.output_spectrum_im[k] = s.input_spectrum_im[k] * s.filter_spectrum_re[k];
  }
  mirror_conjugate(s.output_spectrum_re, s.output_spectrum_im);

  show_filter_spectrum(s);
  show_filter_response(s);
  show_output_spectrum(s);
  show_output_signal(s);
}

} // namespace tealwave
