// tealwave-cut: writes a signal file of 256 samples cut from a miniSEED or
// SAC recording.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/result.h"
#include "platform/files.h"
#include "recordings/record_index.h"
#include "recordings/sensitivity.h"
#include "recordings/signal_text.h"
#include "recordings/trace.h"
#include "recordings/window.h"

namespace {

// Cuts a window from a recording and writes it as text, with all checks made before the output
// file is touched. The arguments choose the window; open_and_cut gives the source together with
// the window, by way of the record index where there is one. main then finds the scaling for that
// window, has the values checked, has the output path checked, and writes the finished text in one
// go. Every failure ends with status 2 and a message on standard error.
constexpr int bad_input = 2;

const char* const usage =
    "usage: tealwave-cut INPUT [-o data/NAME.sig] [--replace] [--channel NET.STA.LOC.CHA]\n"
    "                    [--start TIME | --at-peak] [--step N] [--sensitivity STATIONXML]\n"
    "                    [--lowpass HZ] [--no-index]\n"
    "Writes 256 samples of a miniSEED or SAC recording as a Tealwave signal file\n"
    "(by default data/NAME.sig for the input NAME.EXT). TIME is an ISO time\n"
    "(2015-07-18T02:40:00) or seconds after the first sample; --at-peak centres the\n"
    "window on the largest value; --step N keeps every Nth sample after a low-pass;\n"
    "--sensitivity divides the counts by the channel's overall sensitivity;\n"
    "--lowpass HZ smooths the recording first (zero phase, Butterworth of order 4);\n"
    "an existing output is replaced only with --replace. The records of a long\n"
    "miniSEED file are indexed in $XDG_CACHE_HOME/tealwave-cut (else\n"
    "~/.cache/tealwave-cut) so that later cuts from it skip reading every header;\n"
    "--no-index neither reads nor writes that index.\n";

struct Arguments {
  std::string input;
  // Empty when -o was not given; main then derives the path, and output_refusal makes the folder
  // data/ only in that case.
  std::string output;
  // Empty for no sensitivity, which leaves the scaling at its default.
  std::string stationxml;
  bool replace = false; ///< an existing output may be replaced
  bool help = false;
  bool use_index = true; ///< the record index in the cache may be read and written
  recordings::WindowChoice choice;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "tealwave-cut: %s\n", message.c_str());
  return bad_input;
}

// Leaves step as it was when the text is refused; the upper bound is largest_step.
bool parse_step(const std::string& text, int& step) {
  const auto v = base::read_whole_number(text, 1, recordings::largest_step);
  if (v)
    step = static_cast<int>(*v);
  return v.ok();
}

// A number that is not above 0 is stored in hz and still refused, so hz counts only when this
// returns true.
bool parse_frequency(const std::string& text, double& hz) {
  const auto v = base::read_number(text);
  if (v)
    hz = *v;
  return v && *v > 0;
}

/// Reads the command line; a message for the user when it is not right.
base::Result<Arguments, std::string> parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--at-peak") {
      a.choice.at_peak = true;
    } else if (arg == "--replace") {
      a.replace = true;
    } else if (arg == "--no-index") {
      a.use_index = false;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, so help needs no input file and what follows it is not looked at.
      a.help = true;
      return a;
    } else if (arg == "-o" || arg == "--channel" || arg == "--start" || arg == "--step" ||
               arg == "--sensitivity" || arg == "--lowpass") {
      if (!has_value)
        return base::fail(arg + " needs a value");
      // The next argument is taken whatever it looks like, so a value may begin with a dash.
      const std::string& value = args[++i];
      if (arg == "-o")
        a.output = value;
      else if (arg == "--channel")
        a.choice.channel = value;
      else if (arg == "--start")
        a.choice.start = value;
      else if (arg == "--sensitivity")
        a.stationxml = value;
      else if (arg == "--lowpass") {
        if (!parse_frequency(value, a.choice.lowpass_hz))
          return base::fail("--lowpass needs a frequency in Hz above 0");
      } else if (!parse_step(value, a.choice.step)) {
        // The last branch stands for --step because it is the only name left from the list above.
        // A new option with a value needs its own branch before this one, or its value would be
        // read as a step.
        return base::fail("--step needs a whole number from 1 to " +
                          std::to_string(recordings::largest_step));
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and is taken as the input's name.
      return base::fail("unknown option " + arg);
    } else if (a.input.empty()) {
      a.input = arg;
    } else {
      return base::fail("one input file only (" + a.input + " and " + arg + ")");
    }
  }
  if (a.input.empty())
    return base::fail("no input file");
  // Checked after the loop, so the order of the two options does not matter.
  if (a.choice.at_peak && a.choice.start)
    return base::fail("--start and --at-peak exclude each other");
  return a;
}

// Only the last extension goes: "in/ANMO.BHZ.mseed" becomes "data/ANMO.BHZ.sig", relative to the
// current directory.
std::string default_output(const std::string& input) {
  return "data/" + std::filesystem::path(input).stem().string() + ".sig";
}

/// Why the output cannot be written: the default folder data/ cannot be
/// made, or the output exists and --replace was not given.
base::Result<void, std::string> output_refusal(const Arguments& a, const std::string& output) {
  std::error_code ec;
  if (a.output.empty() && !std::filesystem::is_directory("data", ec)) {
    std::filesystem::create_directories("data", ec);
    // create_directories sets ec anew, so this tests its own outcome and not what is_directory
    // left there.
    if (ec)
      return base::fail("data: the folder for the output cannot be made (" + ec.message() + ")");
  }
  // symlink_status looks at the link itself, so a link whose target is missing still counts as an
  // existing output. Following it would report the path as free.
  if (!a.replace && std::filesystem::exists(std::filesystem::symlink_status(output, ec)))
    return base::fail(output + ": it exists; give --replace to write over it");
  return {};
}

/// Why the window's values cannot be written, naming the option that made
/// them so, unless every value is a finite number Tealwave reads back.
base::Result<void, std::string> values_refusal(const Arguments& a, const recordings::Window& w,
                                               const recordings::Scaling& scaling) {
  if (recordings::values_fit(w, scaling))
    return {};
  // Trying the same window with the default scaling tells the causes apart: if it fails even so, a
  // low-pass made the bad values, otherwise the division by the sensitivity did. A corner above 0
  // means that --lowpass was given, as the command line accepts no other.
  if (!recordings::values_fit(w, recordings::Scaling{}))
    return base::fail(
        a.choice.lowpass_hz > 0
            ? "--lowpass: the low-pass gives values that are not finite numbers; choose a "
              "higher corner"
            : "--step: the low-pass before thinning gives values that are not finite "
              "numbers; choose a smaller step");
  return base::fail("--sensitivity: dividing by the overall sensitivity gives values beyond " +
                    std::string("1e300, which a signal file does not hold"));
}

/// The opened recording and the window cut from it.
struct Cut {
  std::unique_ptr<recordings::Source> recording;
  // Holds an error with an empty text until open_and_cut assigns the real result.
  base::Result<recordings::Window, std::string> window = base::fail(std::string());
};

/// Opens the input (through the record index unless --no-index) and cuts the
/// window; the message of a file that cannot be read. What a source opened
/// from an index gives that is not a window, or where a record it decoded
/// disagreed with the index, is done again after a scan, so that the index
/// changes nothing but the time taken; an index that disagreed is removed.
base::Result<Cut, std::string> open_and_cut(const Arguments& a) {
  const recordings::IndexCache cache(a.use_index ? recordings::IndexCache::default_folder()
                                                 : std::string());
  // An empty folder means no index, whether because of --no-index or because no default folder was
  // found; the null pointer then has the file opened without one.
  const recordings::IndexCache* used = cache.folder().empty() ? nullptr : &cache;
  auto opened = recordings::open_recording_file(a.input, used);
  if (!opened)
    return base::fail(a.input + ": " + opened.error());
  Cut cut{std::move(*opened)};
  cut.window = recordings::cut_window(*cut.recording, a.choice);
  // A scanned source is final, even when its window failed. One from the index is final only with
  // a window and no disagreement; a start time that fails there, for instance, is tried again on a
  // scan, and the user sees the scan's message.
  if (!cut.recording->from_index || (cut.window && !cut.recording->index_disagrees))
    return cut;
  // Must come before the source is replaced below, since the flag belongs to the one opened from
  // the index. An index that merely gave no window is kept.
  if (cut.recording->index_disagrees)
    cache.drop(a.input);
  // No cache is passed this time, so the answer comes from the recording itself.
  auto scanned = recordings::open_recording_file(a.input);
  if (!scanned)
    return base::fail(a.input + ": " + scanned.error());
  cut.recording = std::move(*scanned);
  cut.window = recordings::cut_window(*cut.recording, a.choice);
  return cut;
}

} // namespace

int main(int argc, char** argv) {
  const auto parsed = parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::fprintf(stderr, "tealwave-cut: %s\n%s", parsed.error().c_str(), usage);
    return bad_input;
  }
  const Arguments& a = *parsed;
  if (a.help) {
    std::fputs(usage, stdout);
    return 0;
  }
  const auto opened = open_and_cut(a);
  if (!opened)
    return fail(opened.error());
  const std::unique_ptr<recordings::Source>& recording = opened->recording;
  // Only a notice: the cut goes on. It is printed before the window is looked at, so it also
  // appears when the cut failed.
  if (!recording->left_out.empty())
    std::fprintf(stderr, "tealwave-cut: %s: %s\n", a.input.c_str(), recording->left_out.c_str());
  const auto& cut = opened->window;
  if (!cut)
    return fail(a.input + ": " + cut.error());
  const recordings::Window& window = *cut;
  recordings::Scaling scaling;
  if (!a.stationxml.empty()) {
    // The sensitivity is a divisor for counts, so samples already in another unit are refused.
    if (window.units != "counts")
      return fail(a.input + ": its samples are in " + window.units +
                  ", not counts: a sensitivity does not apply");
    // Looked up by the channel and start of the window that was cut, not by what the user typed,
    // so it also works when neither was given.
    const auto found = recordings::find_sensitivity(a.stationxml, window.channel, window.start);
    if (!found)
      return fail("--sensitivity " + found.error());
    scaling = *found;
  }
  const std::string output = a.output.empty() ? default_output(a.input) : a.output;
  // Comes before output_refusal because that may create data/; a window whose values are refused
  // thus leaves no new folder behind.
  if (const auto fits = values_refusal(a, window, scaling); !fits)
    return fail(a.input + ": " + fits.error());
  if (const auto writable = output_refusal(a, output); !writable)
    return fail(writable.error());
  // Passes on the input's file name without its folders.
  const std::string text = recordings::signal_file_text(
      window, recording->format, std::filesystem::path(a.input).filename().string(), scaling);
  const platform::FileDone written = platform::write_text_file(output, text);
  if (!written)
    return fail(output + ": " + written.error().message);
  // window_samples is printed with %d, so the format must change if its type does.
  std::printf("%s: %s from %s, %d samples %s s apart\n", output.c_str(), window.channel.c_str(),
              recordings::iso_text(window.start).c_str(), recordings::window_samples,
              base::significant(window.interval, 6).c_str());
  return 0;
}
