#include "zephran/response_list.h"

#include "platform/console.h"
#include "platform/files.h"
#include "zephran/response.h"

namespace zephran {

namespace {

const char* const frequency_file = "frequencies.lst";
const char* const response_file = "response.lst";
const char* const indent = "          ";

} // namespace

FrequencyList parse_frequencies(const std::string& text) {
  FrequencyList list;
  const std::vector<std::string> lines = platform::split_lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    platform::TextItemReader reader(lines[n]);
    double value = 0;
    std::string item;
    for (;;) {
      const auto got = reader.next_number(value, item);
      if (got == platform::TextItemReader::Number::end_of_text)
        break;
      if (got != platform::TextItemReader::Number::ok) {
        list.ok = false;
        list.frequencies.clear();
        list.error = "line " + std::to_string(n + 1) + " holds \"" + item + "\", " +
                     (got == platform::TextItemReader::Number::not_finite
                          ? "a number too large for a frequency"
                          : "which is not a number");
        return list;
      }
      list.frequencies.push_back(value);
    }
  }
  return list;
}

std::string response_list_text(const Record& r, const std::vector<double>& frequencies) {
  std::string text = platform::PrintLine()
                         .text("frequency")
                         .zone()
                         .text("amplitude")
                         .zone()
                         .text("phase in rad")
                         .str();
  text += '\n';
  text.reserve(text.size() + frequencies.size() * 48);
  for (double f : frequencies) {
    const ResponseValue v = evaluate_response(r, r.freq_factor * f);
    const double amplitude = r.a0 * r.sens_norm * v.ratio;
    text += platform::PrintLine()
                .number(platform::round_to_decimals(f, 6))
                .zone()
                .text(format_value(amplitude))
                .zone()
                .number(platform::round_to_decimals(v.phase, 6))
                .str();
    text += '\n';
  }
  return text;
}

void write_response_list(platform::Platform& p, const Record& r) {
  auto say = [&p](const std::string& message) {
    p.console_print("", true);
    p.console_print(indent + message, true);
  };
  if (!p.change_directory(r.start_dir)) {
    say("Cannot return to the start directory " + r.start_dir + "; no response list written");
  } else if (const platform::FileResult input = p.read_file(frequency_file);
             input.fault == platform::FileFault::missing) {
    say("No file frequencies.lst was found");
  } else {
    const FrequencyList list = input.ok ? parse_frequencies(input.text) : FrequencyList{};
    if (!input.ok) {
      say("The file frequencies.lst cannot be read (" + input.error + ")");
      p.console_print(std::string(indent) + "response.lst was not written", true);
    } else if (!list.ok) {
      say("Error in frequencies.lst: " + list.error);
      p.console_print(std::string(indent) + "response.lst was not written", true);
    } else {
      const platform::FileResult output =
          p.write_file(response_file, response_list_text(r, list.frequencies));
      if (output.ok) {
        say("Response was stored in file response.lst");
      } else {
        say("Response could not be stored in file response.lst (" + output.error + ")");
        p.console_print(std::string(indent) + "an earlier response.lst is left as it was", true);
      }
    }
  }
  p.console_print(std::string(indent) + "ok? ", false);
  p.console_input();
}

} // namespace zephran
