/*
 * Prepares the window, the console and an empty record, then takes the user's choice of file into
 * that record. start_up has to run before select_resp_file, because it resets the whole record and
 * would wipe a path already chosen.
 */
#include "zephran/startup.h"

namespace zephran {

namespace {

// The file names given here are the ones response_list.cpp opens; change them together.
const char* const help_text[] = {
    "",
    " ZEPHRAN evaluates a SEED-format RESP file (the text version of headerless SEED)",
    " for the response of the sensor ('stage 1'). It produces a graph of the amplitude",
    " and phase response on the screen, a file with the numerical values of the response",
    " at frequencies of your choice, and will help to determine the correct entries for",
    " the normalization factor and the sensitivity.",
    " Usage:",
    " Start from an existing RESP file. It must be in a subdirectory RESPfiles of your",
    " working directory. Edit zeros, poles, and sensitivity in the RESP file as far as",
    " you know their values from a calibration or from a manual. If you don't know what",
    " to enter as the sensitivity of a broadband seismometer, enter the nominal generator",
    " constant although this is in general not the correct entry here. The 'frequency of",
    " calibration' should be in the middle of the passband and agree with the normalization",
    " frequency, but this is not essential if the sensitivity parameter is correct.",
    "",
    " Prepare a list of frequencies, one per line, with the name 'frequencies.lst' in the",
    " working directory if you need numerical values of the response. They will be stored",
    " in a file 'response.lst' in the working directory.",
    "",
    " Ctrl+S saves the window with the response graph as a PNG picture in the working directory.",
    "",
};

} // namespace

void start_up(platform::Platform& p, Record& r) {
  p.open_window(canvas_width, canvas_height, "Zephran");
  p.set_font("Courier");
  p.set_font_size(10);
  // The reset comes before start_dir is set, or it would erase it. write_response_list later
  // returns to this directory.
  r = Record{};
  r.start_dir = p.current_directory();
  for (const char* line : help_text)
    p.console_print(line, true);
}

void select_resp_file(platform::Platform& p, Record& r) {
  p.console_print("", true);
  r.resp_path = p.select_file("RESPfiles\\*");
  if (r.resp_path.empty()) {
    p.console_print("no file selected", true);
    p.end_program();
  }
  // RESP.NET.STA.LOC.CHA names a channel; anything after it is left out.
  std::string name = r.resp_path.substr(r.resp_path.find_last_of('/') + 1);
  // The fifth dot ends the channel name: "RESP.IU.ANMO.00.BHZ.txt" becomes "RESP.IU.ANMO.00.BHZ".
  // The cut also shortens name.size(), which ends the loop. Other names are shown whole.
  for (std::size_t at = 0, dots = 0; name.starts_with("RESP.") && at < name.size(); ++at)
    if (name[at] == '.' && ++dots == 5)
      name.resize(at);
  p.set_window_detail(name);
}

} // namespace zephran
