#include "tealwave/shell/signal_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/number_text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tealwave/panels/panels.h"
#include "tealwave/panels/pointer.h"
#include "tealwave/panels/readout.h"
#include "tealwave/panels/refresh.h"
#include "tealwave/shell/window_detail.h"

namespace tealwave {

namespace {

/// The file dialogue's mask: the directory "data" and the pattern, "\" being
/// the platform's separator.
constexpr const char* input_mask = "data\\*.sig";

/// The separator of the paths select_file returns.
constexpr char path_separator = '/';

/// An item as it can be shown in a message: printable ASCII only, shortened.
std::string shown_item(const std::string& item) {
  constexpr std::size_t longest = 24;
  std::string out;
  for (std::size_t i = 0; i < item.size() && i < longest; ++i) {
    const unsigned char c = static_cast<unsigned char>(item[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (item.size() > longest)
    out += "...";
  return out;
}

/// A text item as it is drawn: control characters shown as "?", and no
/// longer than a line of the window can show (cut at a character boundary).
std::string drawn_item(const std::string& item) {
  constexpr std::size_t longest = 300;
  std::size_t length = item.size();
  if (length > longest) {
    length = longest;
    while (length > 0 && (static_cast<unsigned char>(item[length]) & 0xC0) == 0x80)
      --length;
  }
  std::string out = item.substr(0, length);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      c = '?';
  }
  return out;
}

/// Where an item stands, for a message: its index (from 1) and the line it
/// starts on.
std::string item_place(const platform::TextItemReader& reader, int index) {
  return "item " + std::to_string(index) + " (line " + std::to_string(reader.item_line()) + ")";
}

/// Why a file of this many bytes is not read as a signal.
std::string too_long_text(std::uintmax_t size) {
  return "it is " + std::to_string(size) +
         " bytes long, far more than a signal file of 256 numbers needs (at most " +
         std::to_string(largest_signal_file) + " bytes are read)";
}

/// A message box with an OK button over the filter row.
void show_message(const State& s, const std::string& message) {
  s.platform.message_box(message + "|OK", s.time_centre - 40, s.filter_middle - 20);
}

/// Reads and parses a signal file, or the reason why it cannot be used.
base::Result<SignalText, std::string> load_signal_file(const State& s, const std::string& path) {
  const platform::FileRead file = s.platform.read_file(path, largest_signal_file);
  if (!file)
    return base::fail(file.error().fault == platform::FileFault::too_large
                          ? too_long_text(file.error().size)
                          : file.error().message);
  return parse_signal_text(file->text);
}

/// The input at full width with the text after its numbers, one item a
/// line, as many as fit above the prompt inside the frame; then the prompt.
void show_read_input(State& s, const std::vector<std::string>& text_items) {
  auto& p = s.platform;
  const int k = s.scale;
  draw_full_width_frame(s);
  show_band(s, "Input", s.input_signal, PanelRow::input);

  int text_y = s.filter_plot_top;
  const std::size_t count = text_items.size();
  for (std::size_t i = 0; i < count; ++i) {
    const bool last_line = i + 1 == static_cast<std::size_t>(most_text_lines);
    const std::string line = last_line && count > i + 1
                                 ? "(" + std::to_string(count - i) + " more text lines not shown)"
                                 : text_items[i];
    p.draw_text(s.time_left, text_y, drawn_item(line));
    text_y += 10 * k;
    if (last_line)
      break;
  }
  p.draw_text(s.time_left, text_y, "continue? (click)");
}

} // namespace

double stated_interval(const std::vector<std::string>& text_items) {
  constexpr std::string_view key = "interval ";
  for (const std::string& item : text_items) {
    if (!item.starts_with(key))
      continue;
    const std::string_view rest = std::string_view(item).substr(key.size());
    const auto number = base::read_number_prefix(rest);
    if (!number)
      return 0;
    const double seconds = number->value;
    const std::string_view unit = rest.substr(number->end);
    const bool in_seconds = unit == " s" || unit.starts_with(" s:") || unit.starts_with(" s ");
    return in_seconds && seconds > 0 && std::isfinite(seconds) ? seconds : 0;
  }
  return 0;
}

std::string derive_output_name(const std::string& input_path) {
  const std::size_t cut = input_path.rfind(path_separator);
  const std::string name = cut == std::string::npos ? input_path : input_path.substr(cut + 1);
  return name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "OUT";
}

std::string derive_reference_path(const std::string& input_path) {
  return input_path.substr(0, input_path.size() >= 3 ? input_path.size() - 3 : 0) + "ref";
}

base::Result<SignalText, std::string> parse_signal_text(const std::string& text) {
  if (text.size() > largest_signal_file)
    return base::fail(too_long_text(text.size()));
  platform::TextItemReader reader(text);
  SignalText result;
  for (int i = 0; i < signal_length; ++i) {
    double value = 0;
    std::string item;
    const int index = i + 1;
    switch (reader.next_number(value, item)) {
    case platform::TextItemReader::Number::ok:
      if (std::fabs(value) > largest_sample)
        return base::fail(item_place(reader, index) + " is \"" + shown_item(item) +
                          "\", too large: a sample may not exceed 1E+100 in size");
      result.samples[static_cast<std::size_t>(i)] = value;
      continue;
    case platform::TextItemReader::Number::end_of_text:
      return base::fail(i == 0 ? std::string("it holds no numbers; a signal needs 256")
                               : "it holds only " + std::to_string(i) + " number" +
                                     (i == 1 ? "" : "s") + "; a signal needs 256");
    case platform::TextItemReader::Number::not_finite:
      return base::fail(item_place(reader, index) + " is \"" + shown_item(item) +
                        "\", a number too large to hold");
    case platform::TextItemReader::Number::not_a_number:
      return base::fail(item.empty() ? item_place(reader, index) + " is empty where a number is due"
                                     : item_place(reader, index) + " is \"" + shown_item(item) +
                                           "\", not a number");
    }
  }
  while (!reader.at_end())
    result.text_items.push_back(reader.next_text_item());
  return result;
}

std::string written_sample_text(double value) { return platform::trimmed_fixed_text(value, 3); }

bool read_input_file(State& s) {
  auto& p = s.platform;
  const std::string path = p.select_file(input_mask);
  if (path.empty()) {
    p.clear_window();
    p.set_font_size(32);
    p.console_print("no file selected", true);
    p.end_program();
  }

  // Nothing changes until the whole file has been read.
  const auto loaded = load_signal_file(s, path);
  if (!loaded) {
    show_message(s, "Cannot use the signal file " + path + ": " + loaded.error() + ".");
    return false;
  }
  const SignalText& signal = *loaded;
  s.input_path = path;
  s.filter_words.clear(); // a new input starts without a filter
  s.output_name = derive_output_name(path);
  s.input_signal = signal.samples;
  s.sample_interval = stated_interval(signal.text_items);
  show_window_detail(s, Shown::signal); // the signal alone, now and on the panels after

  show_read_input(s, signal.text_items);
  {
    const PanelReadout readout(s, true);
    const platform::ReadoutRegistration readout_shown(p, readout);
    wait_click(p);
  }
  draw_panel_frame(s);
  show_input(s);
  return true;
}

void show_reference(State& s, PanelRow row) {
  auto& p = s.platform;
  const std::string path = derive_reference_path(s.input_path);
  if (!p.file_exists(path))
    return;
  const auto reference = load_signal_file(s, path);
  if (!reference) {
    show_message(s, "Cannot show the reference file " + path + ": " + reference.error() + ".");
    return;
  }
  show_band(s, "original", reference->samples, row);
}

void write_output_file(const State& s) {
  auto& p = s.platform;
  p.clear_window();
  const auto& out = s.output_signal;
  if (!std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); })) {
    show_message(s, "The output was not stored as " + s.output_name +
                        ": it holds values that are not finite numbers.");
    return;
  }
  // What is written must read back as a signal.
  if (std::any_of(out.begin(), out.end(), [](double v) { return std::fabs(v) > largest_sample; })) {
    show_message(s, "The output was not stored as " + s.output_name +
                        ": it holds values beyond 1E+100, which a signal file may not hold.");
    return;
  }
  std::string text;
  for (double value : out) {
    text += written_sample_text(value);
    text += '\n';
  }
  const platform::FileDone result = p.write_file(s.output_name, text);
  if (!result)
    show_message(s, "The output could not be stored as " + s.output_name + ": " +
                        result.error().message + ". A file of that name is left as it was.");
}

} // namespace tealwave
