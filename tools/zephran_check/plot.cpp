/*
 * Draws the response of one channel epoch as SVG text, an amplitude panel above a phase panel on a
 * shared logarithmic frequency axis. response_svg evaluates the chain at plot_frequencies, derives
 * both axes from the results and then appends grids, frames, curves and marks; SVG paints in that
 * order, so later parts lie on top. LogAxis maps frequencies and amplitudes onto pixels, while
 * phases are mapped linearly. The caller gets strings only; nothing here writes a file.
 */
#include "tools/zephran_check/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/number_text.h"
#include "tools/zephran_check/chain.h"
#include "tools/zephran_check/dates.h"

namespace zephran_check {
namespace {

using metadata::ChannelEpoch;

/// Where the panels lie in the picture (pixels).
constexpr double width = 800, height = 620;
constexpr double left = 90, right = 770;
// In SVG y grows downwards, so a top is the smaller number. The rotation centres 185 and 460 of
// the axis titles are the middles of these spans, (50 + 320) / 2 and (360 + 560) / 2, and have to
// change with them.
constexpr double amp_top = 50, amp_bottom = 320;
constexpr double phase_top = 360, phase_bottom = 560;

std::string num(double v) { return base::fixed(v, 1); }

std::string six(double v) { return base::significant(v, 6); }

// Serves text between tags, where quotes may stand as they are.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s)
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

/// The rate the Nyquist frequency is half of: the channel's, else the end
/// of the decimation chain's; 0 when neither.
double channel_rate(const ChannelEpoch& c) {
  if (c.sample_rate > 0 && std::isfinite(c.sample_rate))
    return c.sample_rate;
  const ChainRate end = chain_output_rate(c);
  return end.last != nullptr && end.rate > 0 && std::isfinite(end.rate) ? end.rate : 0;
}

/// Decades of a log axis and the mapping of a value onto pixels.
struct LogAxis {
  double low = 0, high = 1; ///< log10 of the ends
  double from = 0, to = 1;  ///< pixels of the ends
  // v must be above 0 and the ends must differ. On an axis from -3 to 2 over pixels 90 to 770, 0.1
  // Hz lies at 90 + 2 / 5 * 680 = 362. The amplitude axis has from below to on the screen, so
  // larger values go up.
  double at(double v) const { return from + (std::log10(v) - low) / (high - low) * (to - from); }
};

std::string text(double x, double y, const std::string& s, const char* anchor = "middle",
                 const char* extra = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" + extra +
         ">" + escaped(s) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* style) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" " + style + "/>\n";
}

/// The frequency axis under both panels, with a tick and label per decade.
std::string frequency_axis(const LogAxis& x) {
  std::string out;
  // The casts lose nothing, since response_svg rounds both ends to whole decades.
  for (int d = static_cast<int>(x.low); d <= static_cast<int>(x.high); ++d) {
    const double px = x.at(std::pow(10.0, d));
    out += line(px, amp_top, px, amp_bottom, "stroke=\"#ddd\"");
    out += line(px, phase_top, px, phase_bottom, "stroke=\"#ddd\"");
    out += text(px, phase_bottom + 18, "1e" + std::to_string(d));
  }
  out += text((left + right) / 2, phase_bottom + 40, "frequency (Hz)");
  return out;
}

/// A polyline through the points that have a value, broken where one has none.
std::string curve(const ChannelResponse& r, const LogAxis& x, bool phase, const LogAxis& amp) {
  std::string d;
  bool open = false;
  double last_phase = 0;
  for (const ResponseValue& v : r.values) {
    const bool has = v.not_evaluated.empty() && (phase || v.amplitude > 0);
    if (!has) {
      open = false;
      continue;
    }
    if (phase && std::fabs(v.phase - last_phase) > 180)
      open = false; // wrapped at +-180 degrees: no line across the panel
    last_phase = v.phase;
    // A phase of 90 degrees lies at 360 + 90 / 360 * 200 = 410. Amplitudes beyond the axis are
    // held at its edge, so the curve cannot leave the panel.
    const double y =
        phase ? phase_top + (180 - v.phase) / 360 * (phase_bottom - phase_top)
              : amp.at(std::clamp(v.amplitude, std::pow(10.0, amp.low), std::pow(10.0, amp.high)));
    // "M" begins a new piece and "L" continues one, so a single path can hold all the gaps.
    d += (open ? " L" : " M") + num(x.at(v.frequency)) + " " + num(y);
    open = true;
  }
  return d.empty() ? "" : "<path d=\"" + d + "\" fill=\"none\" stroke=\"#1f5fa8\"/>\n";
}

/// The amplitude axis: whole decades around the values (at most 14 below
/// the largest).
LogAxis amplitude_axis(const ChannelResponse& r, const ChannelEpoch& c) {
  double low = INFINITY, high = -INFINITY;
  for (const ResponseValue& v : r.values)
    if (v.not_evaluated.empty() && v.amplitude > 0) {
      low = std::min(low, v.amplitude);
      high = std::max(high, v.amplitude);
    }
  // The stated sensitivity widens the range, so that its mark finds room even when it lies far
  // from the curve.
  if (c.sensitivity.present && std::fabs(c.sensitivity.value) > 0) {
    low = std::min(low, std::fabs(c.sensitivity.value));
    high = std::max(high, std::fabs(c.sensitivity.value));
  }
  if (!(high > 0)) // nothing evaluated
    return LogAxis{0, 1, amp_bottom, amp_top};
  // The 1e-9 pushes outwards: a largest value of exactly 1000 gives a top of 4, not 3, and so
  // keeps off the frame. Values from 2 to 500 give the decades 0 to 3.
  const double top = std::ceil(std::log10(high) + 1e-9);
  const double bottom = std::max(std::floor(std::log10(low) - 1e-9), top - 14);
  return LogAxis{bottom, std::max(top, bottom + 1), amp_bottom, amp_top};
}

std::string amplitude_panel(const ChannelResponse& r, const LogAxis& amp) {
  std::string out;
  for (int d = static_cast<int>(amp.low); d <= static_cast<int>(amp.high); ++d) {
    const double py = amp.at(std::pow(10.0, d));
    out += line(left, py, right, py, "stroke=\"#ddd\"");
    out += text(left - 6, py + 4, "1e" + std::to_string(d), "end");
  }
  out += text(24, (amp_top + amp_bottom) / 2,
              "amplitude (" + r.output_units + " per " + r.input_units + ")", "middle",
              " transform=\"rotate(-90 24 185)\"");
  return out;
}

std::string phase_panel() {
  std::string out;
  for (int deg = -180; deg <= 180; deg += 90) {
    // The same mapping as in curve; the two must change together or the grid no longer fits the
    // line.
    const double py = phase_top + (180.0 - deg) / 360 * (phase_bottom - phase_top);
    out += line(left, py, right, py, "stroke=\"#ddd\"");
    out += text(left - 6, py + 4, std::to_string(deg), "end");
  }
  out += text(24, (phase_top + phase_bottom) / 2, "phase (degrees)", "middle",
              " transform=\"rotate(-90 24 460)\"");
  return out;
}

/// The stated sensitivity as a mark (for the whole chain in the file's units
/// only) and the Nyquist frequency as a line.
std::string marks(const ChannelEpoch& c, const LogAxis& x, const LogAxis& amp, bool whole_chain) {
  std::string out;
  const double rate = channel_rate(c);
  const double nyquist = rate / 2;
  // A rate of 0 fails the first test, so x.at never takes the logarithm of 0. Half a pixel of
  // slack keeps a line that rounding puts just past the edge.
  if (nyquist > 0 && x.at(nyquist) >= left - 0.5 && x.at(nyquist) <= right + 0.5) {
    const double px = x.at(nyquist);
    out += line(px, amp_top, px, phase_bottom, "stroke=\"#b33\" stroke-dasharray=\"6 4\"");
    out += text(px - 4, amp_top + 14, "Nyquist " + six(nyquist) + " Hz", "end", " fill=\"#b33\"");
  }
  const metadata::Sensitivity& s = c.sensitivity;
  if (whole_chain && s.present && s.frequency > 0 && std::fabs(s.value) > 0) {
    const double px = x.at(s.frequency), py = amp.at(std::fabs(s.value));
    out += "<circle cx=\"" + num(px) + "\" cy=\"" + num(py) +
           "\" r=\"5\" fill=\"none\" stroke=\"#d80\" stroke-width=\"2\"/>\n";
    // Past the middle, at pixel 430, the label goes to the left of the mark, so that it does not
    // run out of the picture.
    const bool near_right = px > (left + right) / 2;
    out += text(near_right ? px - 8 : px + 8, py - 8,
                "stated sensitivity " + six(s.value) + " at " + six(s.frequency) + " Hz",
                near_right ? "end" : "start", " fill=\"#d80\"");
  }
  return out;
}

} // namespace

std::vector<double> plot_frequencies(const ChannelEpoch& c) {
  const double rate = channel_rate(c);
  const double fs =
      c.sensitivity.present && c.sensitivity.frequency > 0 && std::isfinite(c.sensitivity.frequency)
          ? c.sensitivity.frequency
          : 0;
  // The plot starts lower only for a sensitivity frequency under 0.01 Hz: 0.005 Hz gives 0.0005.
  const double low = fs > 0 ? std::min(0.001, fs / 10) : 0.001;
  double high = rate > 0 ? rate / 2 : 100;
  // Keeps the sensitivity frequency inside the plot: at 100 samples per second and 40 Hz the end
  // moves from 50 to 60 Hz.
  if (fs * 1.5 > high)
    high = fs * 1.5;
  std::vector<double> f;
  constexpr int n = 400;
  // Equal steps in the logarithm, with both ends included because k is divided by n - 1. From
  // 0.001 to 50 Hz each frequency is about 2.7 % above the one before.
  for (int k = 0; k < n; ++k)
    f.push_back(low * std::pow(high / low, static_cast<double>(k) / (n - 1)));
  return f;
}

std::string response_svg(const ChannelEpoch& c, const ResponseRequest& request) {
  const std::vector<double> f = plot_frequencies(c);
  const ChannelResponse r = evaluate_response(c, f, request);
  // Here the 1e-9 pulls inwards, unlike in amplitude_axis: an end that is a whole decade stays
  // there despite rounding in log10. From 0.001 to 50 Hz the axis runs from -3 to 2.
  const LogAxis x{std::floor(std::log10(f.front()) + 1e-9), std::ceil(std::log10(f.back()) - 1e-9),
                  left, right};
  const LogAxis amp = amplitude_axis(r, c);
  const std::string start = report_date(c.start_date);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) +
                    " " + num(height) +
                    "\" font-family=\"sans-serif\" font-size=\"12\">\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out += text(width / 2, 24,
              c.id() + "  " + (start.empty() ? "open" : start) + " to " +
                  (report_date(c.end_date).empty() ? "open" : report_date(c.end_date)),
              "middle", " font-size=\"14\"");
  out += amplitude_panel(r, amp) + phase_panel() + frequency_axis(x);
  out += "<rect x=\"" + num(left) + "\" y=\"" + num(amp_top) + "\" width=\"" + num(right - left) +
         "\" height=\"" + num(amp_bottom - amp_top) + "\" fill=\"none\" stroke=\"black\"/>\n";
  out += "<rect x=\"" + num(left) + "\" y=\"" + num(phase_top) + "\" width=\"" + num(right - left) +
         "\" height=\"" + num(phase_bottom - phase_top) + "\" fill=\"none\" stroke=\"black\"/>\n";
  // The stated sensitivity is the whole chain's, in the file's units.
  const StageRange all;
  const bool whole_chain = request.as == Quantity::as_file && request.stages.first == all.first &&
                           request.stages.last == all.last;
  out += curve(r, x, false, amp) + curve(r, x, true, amp) + marks(c, x, amp, whole_chain);
  // Only the first reason is shown, even where other points have a different one.
  for (const ResponseValue& v : r.values)
    if (!v.not_evaluated.empty()) {
      out += text(width / 2, height - 16, "not evaluated: " + v.not_evaluated, "middle",
                  " fill=\"#b33\"");
      break;
    }
  return out + "</svg>\n";
}

std::string plot_file_name(const ChannelEpoch& c) {
  std::string start = report_date(c.start_date);
  if (start.empty())
    start = "open";
  std::string name = c.id() + "." + start + ".svg";
  // report_date hands back text that is not a date as written, so slashes and blanks can turn up
  // here as well as the colons of a time. "2012-03-12T20:28:00Z" becomes "2012-03-12T20-28-00Z".
  for (char& ch : name)
    if (ch == ':')
      ch = '-';
    else if (ch == ' ' || ch == '/' || ch == '\\')
      ch = '_';
  return name;
}

} // namespace zephran_check
