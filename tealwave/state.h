#pragma once
/// \file
/// Everything Tealwave keeps for one run: the signal sizes, the sixteen
/// arrays, the screen layout, the plot parameters and the values of the main
/// loop, the signal files and the filter dialogues. Operations are free
/// functions over it; nothing is allocated after start-up.

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tealwave {

/// Samples per signal and points per spectrum.
inline constexpr int signal_length = 256;

/// One signal, one spectrum half (re or im), or one transform table.
using Signal = std::array<double, signal_length>;

/// The fill colour of every plot area, packed with red in the low byte.
inline constexpr std::uint32_t plot_background = 0xD0E8E8;

struct State {
  explicit State(platform::Platform& p) : platform(p) {}

  platform::Platform& platform;

  // Sizes (set at start-up, never changed).
  int sample_exponent = 8;
  int sample_count = signal_length;
  int last_index = signal_length - 1;
  int half_count = signal_length / 2;

  // The sixteen arrays, zero at start, never freed.
  Signal cos_table{};                          ///< cos(i * 2 pi / 256)
  Signal sin_table{};                          ///< sin(i * 2 pi / 256)
  std::array<std::int32_t, signal_length> bit_reverse_table{}; ///< i with its 8 bits reversed
  Signal work_re{};            ///< transform work array, real parts; spectrum plot input
  Signal work_im{};            ///< transform work array, imaginary parts
  Signal drawn_amplitude{};    ///< amplitude spectrum, indices 0..128 (pixels when drawn)
  Signal plot_buffer{};        ///< the time signal handed to the time plots
  Signal input_signal{};       ///< the input as read from a file
  Signal input_spectrum_re{};  ///< spectrum of the input
  Signal input_spectrum_im{};
  Signal filter_response{};    ///< impulse response of the current filter (index = time)
  Signal filter_spectrum_re{}; ///< spectrum of the current filter
  Signal filter_spectrum_im{};
  Signal output_signal{};      ///< the filtered signal
  Signal output_spectrum_re{}; ///< spectrum of the output
  Signal output_spectrum_im{};

  // Screen (pixels).
  int screen_height = 0;  ///< desktop height
  int scale = 0;          ///< display scale k, 1 to 4 in use
  std::uint32_t background_colour = 0;

  // Layout values (pixels), from compute_layout. L = frame_left, k = scale.
  int frame_left = 0;     ///< L = (screen_height - 250 k) / 2, rounded
  int time_left = 0;      ///< L + 15 k
  int time_origin = 0;    ///< L + 16 k
  int zoom_left = 0;      ///< L + 45 k
  int time_centre = 0;    ///< L + 80 k
  int time_right = 0;     ///< L + 145 k
  int column_split = 0;   ///< L + 160 k
  int freq_left = 0;      ///< L + 175 k
  int freq_origin = 0;    ///< L + 176 k
  int freq_right = 0;     ///< L + 305 k
  int frame_right = 0;    ///< L + 320 k
  int frame_top = 0;      ///< L
  int input_row_top = 0;  ///< L + 15 k
  int input_plot_top = 0; ///< L + 20 k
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

  // Main loop.
  int panel_choice = 0; ///< panel last clicked (may lie outside 1..6)
  int entry_mode = 0;   ///< 2 recursive filter, 1 drawn impulse response
  int mouse_x = 0;      ///< mouse position at the accepted press (pixels)
  int mouse_y = 0;
  int mouse_k = 0;      ///< buttons at the accepted press

  // Plot parameters (pixels), set by the caller of a plotter.
  int plot_x = 0;        ///< x of sample 0 / frequency index 0
  int plot_base_y = 0;   ///< zero line of plot_time_signal
  int plot_bottom_y = 0; ///< bottom of the plot area of plot_spectrum
  int axis_y = 0;        ///< y of the axis of draw_panel_axis
  int zoom_base_y = 0;   ///< zero line of plot_zoom_signal

  // Signal files.
  std::string input_path;     ///< the file selected last
  std::string output_name;    ///< where the output is stored (current directory)
  std::string reference_path; ///< the reference next to the input
  std::string text_line;      ///< the text item just read

  // Filters.
  int phase_choice = 0; ///< 1 draw again, 2 zero phase, 3 minimum delay
  std::string filter_words; ///< the filter in use in words, for the title ("" none)
  std::string filter_type_name;
  int filter_type_code = 0;
  double corner_period = 0;     ///< samples (pre-warped after the dialogue)
  double old_corner_period = 0; ///< samples (pre-warped after the dialogue)
  double damping = 0;           ///< fraction of critical
  double old_damping = 0;
  double f0 = 0, f1 = 0, f2 = 0, g1 = 0, g2 = 0; ///< recursion coefficients
};

/// Copies all 256 elements.
inline void copy_array(const Signal& from, Signal& to) { to = from; }

/// Sets all 256 elements to zero.
inline void clear_array(Signal& a) { a.fill(0.0); }

} // namespace tealwave
