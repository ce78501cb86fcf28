/*
 * Turns a text of frequencies in Hz into a table of gain and phase and stores it in the directory
 * the input came from. The data runs one way: parse_frequencies gives the numbers, response_lines
 * evaluates the record at each, first_unrepresentable looks for results that are not finite, and
 * format_response_list makes the text. These steps touch no file; store_response_list joins them
 * to the reading and the writing. write_response_list has to set the directory first, because both
 * file names are relative, and it ends in a pause whether or not a list was stored.
 */
#include "zephran/response_list.h"

#include <cmath>

#include "platform/console.h"
#include "platform/text.h"
#include "zephran/response.h"

namespace zephran {

namespace {

const char* const frequency_file = "frequencies.lst";
const char* const response_file = "response.lst";
const char* const indent = "          ";

} // namespace

base::Result<std::vector<double>, std::string> parse_frequencies(const std::string& text) {
  std::vector<double> frequencies;
  const std::vector<std::string> lines = platform::split_lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    platform::TextItemReader reader(lines[n]);
    double value = 0;
    std::string item;
    for (;;) {
      const auto got = reader.next_number(value, item);
      if (got == platform::TextItemReader::Number::end_of_text)
        break;
      if (got != platform::TextItemReader::Number::ok)
        return base::fail("line " + std::to_string(n + 1) + " holds \"" + item + "\", " +
                          (got == platform::TextItemReader::Number::not_finite
                               ? "a number too large for a frequency"
                               : "which is not a number"));
      frequencies.push_back(value);
    }
  }
  return frequencies;
}

std::vector<ResponseLine> response_lines(const Record& r, const std::vector<double>& frequencies) {
  std::vector<ResponseLine> lines;
  lines.reserve(frequencies.size());
  for (double f : frequencies) {
    // The evaluation takes w in the unit of the poles and zeros, while the list keeps f in Hz:
    // with a freq_factor of 6.28, f = 0.5 is evaluated at 3.14.
    const ResponseValue v = evaluate_response(r, r.freq_factor * f);
    lines.push_back({f, r.a0 * r.sens_norm * v.ratio, v.phase});
  }
  return lines;
}

// The result points into lines, so it holds only while that vector lives unchanged.
const ResponseLine* first_unrepresentable(const std::vector<ResponseLine>& lines) {
  for (const ResponseLine& line : lines)
    if (!std::isfinite(line.amplitude) || !std::isfinite(line.phase))
      return &line;
  return nullptr;
}

std::string format_response_list(const std::vector<ResponseLine>& lines) {
  std::string text = platform::PrintLine()
                         .text("frequency")
                         .zone()
                         .text("amplitude")
                         .zone()
                         .text("phase in rad")
                         .str();
  text += '\n';
  text.reserve(text.size() + lines.size() * 48);
  for (const ResponseLine& line : lines) {
    // Rounding affects the printed text only; gain and phase were computed at the unrounded
    // frequency.
    text += platform::PrintLine()
                .number(platform::round_to_decimals(line.f, 6))
                .zone()
                .text(format_value(line.amplitude))
                .zone()
                .number(platform::round_to_decimals(line.phase, 6))
                .str();
    text += '\n';
  }
  return text;
}

std::string response_list_text(const Record& r, const std::vector<double>& frequencies) {
  return format_response_list(response_lines(r, frequencies));
}

namespace {

/// An empty line and a message, indented.
void say(platform::Platform& p, const std::string& message) {
  p.console_print("", true);
  p.console_print(indent + message, true);
}

/// A message and the note that no list was written.
void say_not_written(platform::Platform& p, const std::string& message) {
  say(p, message);
  p.console_print(std::string(indent) + "response.lst was not written", true);
}

/// Computes the response at the frequencies of frequencies.lst and writes
/// response.lst, or says why not.
void store_response_list(platform::Platform& p, const Record& r) {
  const platform::FileRead input = p.read_file(frequency_file);
  if (!input && input.error().fault == platform::FileFault::missing)
    return say(p, "No file frequencies.lst was found");
  if (!input)
    return say_not_written(p, "The file frequencies.lst cannot be read (" + input.error().message +
                                  ")");
  const auto frequencies = parse_frequencies(input->text);
  if (!frequencies)
    return say_not_written(p, "Error in frequencies.lst: " + frequencies.error());
  const std::vector<ResponseLine> lines = response_lines(r, *frequencies);
  // This check comes before the write, so one infinite or NaN value leaves an existing
  // response.lst untouched.
  if (const ResponseLine* bad = first_unrepresentable(lines))
    return say_not_written(p, "The response at" + platform::number_print_text(bad->f) +
                                  "Hz (frequencies.lst) lies beyond the range of numbers");
  // An empty frequencies.lst passes the checks above and gives a file that holds only the header.
  const platform::FileDone output = p.write_file(response_file, format_response_list(lines));
  if (output)
    return say(p, "Response was stored in file response.lst");
  say(p, "Response could not be stored in file response.lst (" + output.error().message + ")");
  p.console_print(std::string(indent) + "an earlier response.lst is left as it was", true);
}

} // namespace

void write_response_list(platform::Platform& p, const Record& r) {
  // After a failed change neither file is touched, since their relative names would be looked up
  // in whatever directory is current.
  if (!p.change_directory(r.start_dir))
    say(p, "Cannot return to the start directory " + r.start_dir + "; no response list written");
  else
    store_response_list(p, r);
  p.console_print(std::string(indent) + "ok? ", false);
  p.console_input();
}

} // namespace zephran
