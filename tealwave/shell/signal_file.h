#pragma once
/// \file
/// Signal files: 256 numbers, then optional text items.

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"
#include "tealwave/panels/panels.h"
#include "tealwave/state.h"

namespace tealwave {

/// Longest signal file read, in bytes: 256 numbers and some lines of text
/// take a few kilobytes.
inline constexpr std::size_t largest_signal_file = 1 << 20;
/// Largest sample magnitude accepted from a file (in the file's units): keeps
/// every spectrum, power and filtered output far from overflow.
inline constexpr double largest_sample = 1e100;
/// Most text lines shown under a freshly read input (they fit in the frame
/// above the prompt); a longer text ends with a line that says how many more.
inline constexpr int most_text_lines = 13;

/// The action of the input time panel and of start-up: asks for a file,
/// reads it, shows it at full width with its text items, redraws the panels;
/// true then. Ends the program when nothing is selected. A file that cannot
/// be used gets a message box naming the file and the fault and changes
/// nothing (neither the signal nor the screen): false.
bool read_input_file(State& s);
/// Reads the reference file next to the input and, when it exists, plots it
/// at full width in the band over a row, labelled "original".
void show_reference(State& s, PanelRow row);
/// Clears the window and writes output_signal to output_name (3 decimals a
/// line, 256 lines). An output holding a value that is not finite or beyond
/// largest_sample, so that it could not be read back, is not written, and
/// neither is one whose write fails: a message box says why, and an existing
/// file of that name stays as it was.
void write_output_file(const State& s);

/// The sample interval (seconds) a signal file's text states: the first text
/// item that starts with "interval ", as tealwave-cut writes it ("interval 1
/// s", "interval 8 s: every 8th sample of 1 s"); 0 when no item says so or
/// the first that starts so gives no positive number of seconds.
double stated_interval(const std::vector<std::string>& text_items);

/// output_name for a selected path: the part after the last separator without
/// its last three characters, followed by "OUT".
std::string derive_output_name(const std::string& input_path);
/// reference_path for a selected path: without its last three characters,
/// followed by "ref".
std::string derive_reference_path(const std::string& input_path);

/// A signal file's contents.
struct SignalText {
  Signal samples{};
  std::vector<std::string> text_items; ///< the items after the 256th number
};

/// Parses a signal file's text, or a message for the user (which item is
/// wrong) when it holds fewer than 256 numbers or an item that is not a
/// finite number where a number is due.
base::Result<SignalText, std::string> parse_signal_text(const std::string& text);

/// The text of a written sample: rounded to 3 decimals, plain decimal form
/// ("0.123", "-1.5", "0").
std::string written_sample_text(double value);

} // namespace tealwave
