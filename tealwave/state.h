#pragma once
/// \file
/// What Tealwave's steps share for one run: the transform tables and the
/// signals and spectra in use, what the plots show, the screen layout, the
/// signal files and the filter dialogues' answers. Operations are free
/// functions over it; what is only handed from a caller to a callee (plot
/// positions, the curve to draw, the pointer, the panel clicked) is passed
/// as arguments or returned, and a step's scratch arrays are its own.

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "tealwave/dsp/recursive.h"
#include "tealwave/dsp/signal.h"
#include "tealwave/dsp/transform.h"

namespace tealwave {

/// The fill colour of every plot area, packed with red in the low byte.
inline constexpr std::uint32_t plot_background = 0xD0E8E8;

/// What a click on a filter panel of the time column or the input spectrum
/// enters.
enum class EntryMode { none, drawn_response, recursive };

/// The panel a click chose: the six panels, top to bottom and left to right,
/// or none (a click outside them, which does nothing).
enum class Panel {
  none,
  input_signal,
  input_spectrum,
  filter_response,
  filter_spectrum,
  output_signal,
  output_spectrum
};

/// The button chosen in a filter confirmation box.
enum class PhaseChoice { draw_again = 1, zero_phase = 2, minimum_delay = 3 };

/// The choice of a confirmation box's button (1-based): 1 or less draws
/// again, 3 is minimum delay, any other zero phase.
inline PhaseChoice phase_of_button(int button) {
  if (button <= 1)
    return PhaseChoice::draw_again;
  return button == 3 ? PhaseChoice::minimum_delay : PhaseChoice::zero_phase;
}

/// The layout's measures in units of the display scale k (pixels = measure
/// times k). compute_layout places the panels with them; the plotters, the
/// pointer readout and the panel click use the same ones.
namespace measure {
inline constexpr int frame_margin = 15; ///< frame edge or column split to a plot area
inline constexpr int plot_width = 130;  ///< width of a panel's plot area
inline constexpr int title_band = 15;   ///< frame top to the first row
inline constexpr int row_head = 5;      ///< a row's top line to its plot area
inline constexpr int plot_height = 60;  ///< height of a panel's plot area
inline constexpr int row_gap = 10;      ///< a plot area's bottom to the next row's top line
/// From one row's top line to the next's (75): a click's row is counted in it.
inline constexpr int row_pitch = row_head + plot_height + row_gap;
inline constexpr int time_peak = 25;     ///< a time curve's largest sample above its zero line
inline constexpr int spectrum_peak = 50; ///< a spectrum's largest line above its base line
inline constexpr int spectrum_base = 4;  ///< a spectrum's base line above the plot bottom
inline constexpr int band_peak = 30; ///< a full-width curve's largest sample above its zero line
inline constexpr int band_rise = 8;  ///< a band's zero line above its row's middle
} // namespace measure

/// What one plot on screen shows, for the pointer readout: the values of its
/// curve (time samples 0..255, or amplitudes at lines 0..128), or nothing.
struct ShownCurve {
  bool drawn = false;
  Signal values{};
  int zero_sample = 0; ///< the sample at time zero (128 for a zero-phase filter)
};

/// The curves on screen: the time and the spectrum panel of each row (input,
/// filter, output), and the full-width bands (input, output, reference).
struct ShownCurves {
  std::array<ShownCurve, 3> time{};
  std::array<ShownCurve, 3> spectrum{};
  std::array<ShownCurve, 3> band{};
};

struct State {
  explicit State(platform::Platform& p) : platform(p) {}

  platform::Platform& platform;

  // The arrays the steps share, zero at start, never freed. Scratch space of
  // one step is that step's own.
  TransformTables tables{};   ///< cos_table, sin_table, bit_reverse_table
  Signal input_signal{};      ///< the input as read from a file
  Signal input_spectrum_re{}; ///< spectrum of the input
  Signal input_spectrum_im{};
  Signal filter_response{};    ///< impulse response of the current filter (index = time)
  Signal filter_spectrum_re{}; ///< spectrum of the current filter
  Signal filter_spectrum_im{};
  Signal output_signal{};      ///< the filtered signal
  Signal output_spectrum_re{}; ///< spectrum of the output
  Signal output_spectrum_im{};
  ShownCurves shown{}; ///< what the plots on screen show, for the pointer readout

  // Screen (pixels).
  int screen_height = 0; ///< desktop height
  int scale = 0;         ///< display scale k, 1 to 4 in use
  std::uint32_t background_colour = 0;

  // Layout values (pixels), from compute_layout. L = frame_left, k = scale.
  int frame_left = 0;         ///< L = (screen_height - 250 k) / 2, rounded
  int time_left = 0;          ///< L + 15 k
  int time_origin = 0;        ///< L + 16 k
  int zoom_left = 0;          ///< L + 45 k
  int time_centre = 0;        ///< L + 80 k
  int time_right = 0;         ///< L + 145 k
  int column_split = 0;       ///< L + 160 k
  int freq_left = 0;          ///< L + 175 k
  int freq_origin = 0;        ///< L + 176 k
  int freq_right = 0;         ///< L + 305 k
  int frame_right = 0;        ///< L + 320 k
  int frame_top = 0;          ///< L
  int input_row_top = 0;      ///< L + 15 k
  int input_plot_top = 0;     ///< L + 20 k
  int input_plot_bottom = 0;  ///< L + 80 k
  int filter_row_top = 0;     ///< L + 90 k
  int filter_plot_top = 0;    ///< L + 95 k
  int filter_middle = 0;      ///< L + 125 k
  int filter_plot_bottom = 0; ///< L + 155 k
  int output_row_top = 0;     ///< L + 165 k
  int output_plot_top = 0;    ///< L + 170 k
  int output_plot_bottom = 0; ///< L + 230 k
  int frame_bottom = 0;       ///< L + 240 k
  int label_indent = 0;       ///< 2 k
  int label_gap = 0;          ///< k

  // Signal files.
  std::string input_path;     ///< the file selected last
  std::string output_name;    ///< where the output is stored (current directory)
  double sample_interval = 0; ///< seconds, as the input file's text states it; 0 unstated

  // Filters.
  PhaseChoice phase_choice = PhaseChoice::draw_again; ///< last confirmed filter drawing
  std::string filter_type_name;                       ///< as typed, lower case
  std::string filter_words;    ///< the filter in use in words, for the title ("" none)
  RecursiveDesign recursive{}; ///< type and parameters (periods pre-warped after the dialogue)
  RecursiveCoefficients coefficients{}; ///< f0, f1, f2, g1, g2 of the recursive filter
};

} // namespace tealwave
