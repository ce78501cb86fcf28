#include "zephran/resp_reader.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "metadata/stationxml.h"
#include "zephran/stationxml_choice.h"
#include "zephran/stop.h"

namespace zephran {

namespace {

template <class T>
void take(const Field<T>& field, T& target) {
  if (field.present())
    target = field.value;
}

void take_roots(const std::vector<RespRoot>& roots, Table& re, Table& im,
                std::array<int, table_size>& lines) {
  lines.fill(0);
  for (const RespRoot& root : roots) {
    const auto entry = static_cast<std::size_t>(root.index) + 1;
    re[entry] = root.re;
    im[entry] = root.im;
    lines[entry] = root.line;
  }
}

/// What Zephran says of the two Laplace kinds (the unit itself is
/// metadata::frequency_factor of the kind).
struct UnitRule {
  metadata::StageKind kind;
  const char* unit_flag;
  const char* line;
};
const UnitRule unit_rules[] = {
    {metadata::StageKind::laplace_rad, "r",
     " poles and zeros given as angular frequencies (rad/s)"},
    {metadata::StageKind::laplace_hz, "h", " poles and zeros given as common frequencies (Hz)"},
};

[[noreturn]] void stop_in_file(platform::Platform& p, const Record& r, const RespError& error) {
  const std::string where = error.line > 0 ? " line " + std::to_string(error.line) + ": " : " ";
  stop_program(p, {" Error in the RESP file " + r.resp_path, where + error.what + ". STOP."});
}

/// The lines of r.resp_path, and r.channel_title for a StationXML channel
/// ("" for a RESP file); ends the program when the file cannot be read.
std::vector<std::string> load_lines(platform::Platform& p, Record& r) {
  r.channel_title.clear();
  const platform::FileRead file = p.read_file(r.resp_path);
  const auto chosen = [&r](StationXmlChoice choice) {
    r.channel_title = std::move(choice.title);
    return std::move(choice.lines);
  };
  if (!file && file.error().fault == platform::FileFault::too_large &&
      metadata::looks_like_stationxml(
          platform::read_file_head(r.resp_path, 4096).value_or({}).text))
    return chosen(stationxml_resp_lines(p, r.resp_path, [&](const metadata::ChannelSink& sink) {
      return metadata::read_stationxml_file(r.resp_path, sink); // streamed: any size
    }));
  if (!file)
    stop_program(p, {" Error: the RESP file " + r.resp_path + " cannot be read",
                     " (" + file.error().message + "). STOP."});
  if (metadata::looks_like_stationxml(file->text))
    return chosen(stationxml_resp_lines(p, r.resp_path, file->text));
  return resp_lines(file->text);
}

/// Echoes the lines read; ends the program on a parse error.
void echo_lines(platform::Platform& p, const Record& r, const std::vector<std::string>& lines,
                const base::Result<RespParse, RespError>& parse) {
  if (!parse && parse.error().line == 0)
    stop_in_file(p, r, parse.error());
  const std::size_t end = parse ? parse->end : parse.error().end;
  for (std::size_t i = 0; i < end; ++i)
    p.console_print(lines[i], true);
  if (!parse)
    stop_in_file(p, r, parse.error());
  if (!parse->resp.stage_ended())
    p.console_print(" Note: the file ends before line B058F06; the values read are used.", true);
}

void print_parameters(platform::Platform& p, const Record& r) {
  p.console_print("", true);
  p.console_print(" parameters read:", true);
  p.console_print(" a0,fnorm,nz,np: ", false);
  for (const double value : {r.a0, r.fnorm, double(r.nz), double(r.np)})
    p.console_print_number(value);
  p.console_print("", true);
}

/// Sets unit_flag and freq_factor from the type and prints the unit; ends
/// the program when the file gives no type or one without "A" or "B".
void take_units(platform::Platform& p, Record& r, const Field<std::string>& type) {
  if (!type.present())
    stop_program(p, {" ==> unknown response type , can handle only A and B",
                     " (" + r.resp_path + " has no line B053F03 with the transfer function type)"});
  for (const UnitRule& rule : unit_rules)
    if (r.transfer_kind == rule.kind) {
      r.unit_flag = rule.unit_flag;
      r.freq_factor = metadata::frequency_factor(rule.kind);
      p.console_print(rule.line, true);
      return;
    }
  stop_program(p, {" ==> unknown response type " + r.response_type + ", can handle only A and B",
                   " (line " + std::to_string(type.line) + " of " + r.resp_path + ")"});
}

void print_root(platform::Platform& p, double re, double im) {
  p.console_print(" ", false);
  p.console_print_number(re);
  p.console_print_zone();
  p.console_print_number(im);
  p.console_print("", true);
}

/// Where a pole entry came from, for a message: its index in the file and
/// its line.
std::string pole_origin(int k, int line_number, const std::string& path) {
  const std::string text = " (pole index " + std::to_string(k - 1);
  if (line_number > 0)
    return text + " in line " + std::to_string(line_number) + " of " + path + ")";
  return text + ", not given in " + path + ")";
}

/// Lists the zeros and poles as read; ends the program right after the
/// first pole that is not in the left half plane.
void list_roots_as_read(platform::Platform& p, const Record& r) {
  p.console_print(" Zeros (re and im parts):", true);
  for (int k = 1; k <= r.nz; ++k)
    print_root(p, r.zero_re[k], r.zero_im[k]);
  p.console_print(" Poles (re and im parts):", true);
  for (int k = 1; k <= r.np; ++k) {
    print_root(p, r.pole_re[k], r.pole_im[k]);
    if (!(r.pole_re[k] < 0))
      stop_program(p, {"",
                       " Error in the RESP file. Poles must lie in the left halfplane (Re s<0). "
                       "STOP.",
                       pole_origin(k, r.pole_line[k], r.resp_path)});
  }
}

/// Prints the sensitivity line with the sign as read, then turns a negative
/// or zero sensitivity into a phase offset of pi.
void take_sensitivity_sign(platform::Platform& p, Record& r) {
  p.console_print(" nss,sens,fsens,ncal:   ", false);
  for (const double value : {double(r.nss), r.sens, r.fsens, double(r.ncal)})
    p.console_print_number(value);
  p.console_print("", true);
  if (r.sens > 0) {
    r.phase_offset = 0;
  } else {
    r.sens = -r.sens;
    r.phase_offset = pi;
    p.console_print(" Negative sensitivity will be expressed by the phase", true);
  }
  p.console_print("", true);
}

} // namespace

void merge_parsed_file(const ParsedResp& parsed, Record& r) {
  take(parsed.station, r.station);
  take(parsed.network, r.network);
  take(parsed.response_type, r.response_type);
  take(parsed.transfer_kind, r.transfer_kind);
  take(parsed.in_units, r.in_units);
  take(parsed.out_units, r.out_units);
  take(parsed.a0, r.a0);
  take(parsed.fnorm, r.fnorm);
  take(parsed.nz, r.nz);
  take(parsed.np, r.np);
  take(parsed.nss, r.nss);
  take(parsed.sens, r.sens);
  take(parsed.fsens, r.fsens);
  take(parsed.ncal, r.ncal);
  take_roots(parsed.zeros, r.zero_re, r.zero_im, r.zero_line);
  take_roots(parsed.poles, r.pole_re, r.pole_im, r.pole_line);
}

void read_resp_file(platform::Platform& p, Record& r) {
  const std::vector<std::string> lines = load_lines(p, r);
  const auto parse = parse_resp(lines);
  echo_lines(p, r, lines, parse);
  merge_parsed_file(parse->resp, r);
  r.a0 = std::fabs(r.a0);
  r.fnorm = std::fabs(r.fnorm);
  r.fsens = std::fabs(r.fsens);
  print_parameters(p, r);
  take_units(p, r, parse->resp.response_type);
  list_roots_as_read(p, r);
  take_sensitivity_sign(p, r);
}

} // namespace zephran
