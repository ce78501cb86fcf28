#include "recordings/window.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "recordings/lowpass.h"

namespace recordings {
namespace {

/// Where a window starts: a segment and the index of its first sample there.
struct Place {
  std::size_t segment = 0;
  std::size_t first = 0;
};

/// Samples of a segment from index from on, filtered as the choice asks.
struct Held {
  std::size_t from = 0;
  std::vector<double> samples;
};

/// A number with six significant digits.
std::string number_text(double v) { return base::significant(v, 6); }

/// "A, B and C": the channels of a recording, for a message.
std::string channel_list(const std::vector<TraceShape>& traces) {
  std::string list;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    if (i > 0)
      list += i + 1 == traces.size() ? " and " : ", ";
    list += traces[i].channel;
  }
  return list;
}

/// The index of the trace chosen; traces.size() with a message when there is none.
std::size_t pick_trace(const std::vector<TraceShape>& traces, const std::string& channel,
                       std::string& error) {
  if (channel.empty()) {
    if (traces.size() == 1)
      return 0;
    error = "it holds " + std::to_string(traces.size()) + " channels: " + channel_list(traces) +
            "; choose one with --channel";
    return traces.size();
  }
  for (std::size_t t = 0; t < traces.size(); ++t)
    if (traces[t].channel == channel)
      return t;
  error = "it has no channel " + channel + "; it holds " + channel_list(traces);
  return traces.size();
}

/// The start given as an ISO time or as a decimal number of seconds after the first sample.
bool start_time(const TraceShape& trace, const std::string& text, Microseconds& t,
                std::string& error) {
  if (const auto iso = parse_iso(text)) {
    t = *iso;
    return true;
  }
  const auto seconds = base::read_number(text);
  if (!seconds || std::fabs(*seconds) > 1e12) {
    error = "the start \"" + text +
            "\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number of seconds";
    return false;
  }
  t = trace.segments.front().start + std::llround(*seconds * 1e6);
  return true;
}

/// The message of a window from place that crosses into the next segment.
std::string crossing(const SegmentShape& seg, const SegmentShape& next) {
  const double gap = static_cast<double>(next.start - seg.last()) / 1e6;
  const std::string between = " between " + iso_text(seg.last()) + " and " + iso_text(next.start);
  if (gap <= 0)
    return " crosses an overlap of " + number_text(-gap) + " s" + between;
  if (std::fabs(next.interval - seg.interval) > 1e-4 * seg.interval)
    return " crosses a change of the sample interval from " + number_text(seg.interval) + " s to " +
           number_text(next.interval) + " s" + between;
  return " crosses the gap of " + number_text(gap) + " s" + between;
}

/// False with a message naming the gap or the end when the window from place
/// does not lie inside its segment; the end names what was left out of the file.
bool fits(const Source& source, const TraceShape& trace, const Place& p, int step,
          std::string& error) {
  const SegmentShape& seg = trace.segments[p.segment];
  const std::size_t last = p.first + static_cast<std::size_t>(window_samples - 1) * step;
  if (last < seg.count)
    return true;
  error = "the window from " + iso_text(seg.time_of(static_cast<double>(p.first))) + " to " +
          iso_text(seg.time_of(static_cast<double>(last)));
  if (p.segment + 1 < trace.segments.size()) {
    error += crossing(seg, trace.segments[p.segment + 1]);
    return false;
  }
  error += " runs past the end of the data at " + iso_text(seg.last()) + " (" +
           std::to_string(seg.count) + " samples from " + iso_text(seg.start) + ")";
  if (!source.left_out.empty())
    error +=
        "; the file from byte " + std::to_string(source.left_out_from) + " on could not be read";
  return false;
}

/// The place of the sample nearest to t; false with a message when t lies
/// outside the data or in a gap.
bool place_at(const TraceShape& trace, Microseconds t, Place& place, std::string& error) {
  for (std::size_t k = 0; k < trace.segments.size(); ++k) {
    const SegmentShape& seg = trace.segments[k];
    const auto half = std::llround(seg.interval * 0.5e6);
    if (t < seg.start - half) {
      error = "the start " + iso_text(t) +
              (k == 0 ? " lies before the first sample at " + iso_text(seg.start)
                      : " lies in the gap between " + iso_text(trace.segments[k - 1].last()) +
                            " and " + iso_text(seg.start));
      return false;
    }
    if (t <= seg.last() + half) {
      const double i = std::round(static_cast<double>(t - seg.start) / 1e6 / seg.interval);
      place = {k, static_cast<std::size_t>(std::clamp(i, 0.0, double(seg.count - 1)))};
      return true;
    }
  }
  error = "the start " + iso_text(t) + " lies past the end of the data at " +
          iso_text(trace.segments.back().last());
  return false;
}

/// The first sample of the window centred on sample i of a segment of n,
/// moved inside the segment when it would stick out.
std::size_t centred_on(std::size_t i, std::size_t n, int step) {
  const long long span = static_cast<long long>(window_samples - 1) * step;
  long long first = static_cast<long long>(i) - (window_samples / 2) * step;
  first = std::min(first, static_cast<long long>(n) - 1 - span);
  return static_cast<std::size_t>(std::max(first, 0LL));
}

/// The low-passes of the choice: the one asked for, then the one before thinning out.
std::vector<std::vector<Section>> lowpasses(const WindowChoice& choice, double interval) {
  std::vector<std::vector<Section>> chain;
  if (choice.lowpass_hz != 0)
    chain.push_back(butterworth_lowpass(smoothing_order, choice.lowpass_hz / (0.5 / interval)));
  if (choice.step > 1)
    chain.push_back(butterworth_lowpass(lowpass_order, 2.0 * lowpass_corner / choice.step));
  return chain;
}

/// False with a message when the asked corner is not below every segment's
/// Nyquist frequency.
bool corner_fits(const TraceShape& trace, const WindowChoice& choice, std::string& error) {
  if (choice.lowpass_hz == 0)
    return true;
  for (const SegmentShape& s : trace.segments) {
    const double nyquist = 0.5 / s.interval;
    if (!(choice.lowpass_hz > 0 && choice.lowpass_hz < nyquist)) {
      error = "the low-pass corner must lie above 0 and below the Nyquist frequency of " +
              number_text(nyquist) + " Hz";
      return false;
    }
  }
  return true;
}

void filter_held(const WindowChoice& choice, double interval, std::vector<double>& x) {
  for (const std::vector<Section>& sections : lowpasses(choice, interval))
    filter_zero_phase(sections, x);
}

/// The samples of segment k from..to - 1, filtered; false with a message.
bool hold(Source& source, std::size_t t, std::size_t k, std::size_t from, std::size_t to,
          const WindowChoice& choice, Held& held, std::string& error) {
  held.from = from;
  if (!source.samples(t, k, from, to, held.samples, error))
    return false;
  filter_held(choice, source.traces[t].segments[k].interval, held.samples);
  return true;
}

/// The largest deviation from its segment's mean, and where.
struct Peak {
  double largest = -1;
  Place at;
  double mean = 0;
  std::size_t piece_from = 0, piece_to = 0; ///< the piece that holds it
};

/// The largest |x - mean| over the unfiltered segment k of trace t, piece by
/// piece: the mean first, then each piece's largest from its extremes (|x -
/// mean| grows with x on either side of the mean, rounding included), so
/// that only the piece holding the peak is decoded again.
bool scan_segment(Source& source, std::size_t t, std::size_t k, Peak& best, std::string& error) {
  const std::vector<std::size_t> pieces = source.pieces(t, k);
  const double n = static_cast<double>(source.traces[t].segments[k].count);
  std::vector<std::pair<double, double>> extremes;
  std::vector<double> x;
  double mean = 0;
  std::size_t from = 0;
  for (const std::size_t count : pieces) {
    if (!source.samples(t, k, from, from + count, x, error))
      return false;
    for (double v : x)
      mean += v / n;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    extremes.emplace_back(*lo, *hi);
    from += count;
  }
  from = 0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const double d =
        std::max(std::fabs(extremes[p].second - mean), std::fabs(extremes[p].first - mean));
    if (d > best.largest)
      best = Peak{d, {k, 0}, mean, from, from + pieces[p]};
    from += pieces[p];
  }
  return true;
}

/// The peak of a filtered segment, filtered whole; its samples kept in held
/// when it is the largest so far.
bool scan_filtered(Source& source, std::size_t t, std::size_t k, const WindowChoice& choice,
                   Peak& best, Held& held, std::string& error) {
  Held seg;
  if (!hold(source, t, k, 0, source.traces[t].segments[k].count, choice, seg, error))
    return false;
  const std::vector<double>& x = seg.samples;
  double mean = 0;
  for (double v : x)
    mean += v / static_cast<double>(x.size());
  bool larger = false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i] - mean) > best.largest) {
      best = Peak{std::fabs(x[i] - mean), {k, i}, mean, 0, 0};
      larger = true;
    }
  if (larger)
    held = std::move(seg);
  return true;
}

/// The window centred on the largest deviation from its segment's mean;
/// false with a message.
bool place_at_peak(Source& source, std::size_t t, const WindowChoice& choice, Place& place,
                   Microseconds& peak, Held& held, std::string& error) {
  const TraceShape& trace = source.traces[t];
  const bool filtered = choice.lowpass_hz != 0 || choice.step > 1;
  Peak best;
  for (std::size_t k = 0; k < trace.segments.size(); ++k)
    if (!(filtered ? scan_filtered(source, t, k, choice, best, held, error)
                   : scan_segment(source, t, k, best, error)))
      return false;
  if (!filtered) {
    std::vector<double> x;
    if (!source.samples(t, best.at.segment, best.piece_from, best.piece_to, x, error))
      return false;
    std::size_t i = 0;
    while (i + 1 < x.size() && !(std::fabs(x[i] - best.mean) == best.largest))
      ++i;
    best.at.first = best.piece_from + i;
  }
  const SegmentShape& seg = trace.segments[best.at.segment];
  peak = seg.time_of(static_cast<double>(best.at.first));
  place = {best.at.segment, centred_on(best.at.first, seg.count, choice.step)};
  return true;
}

/// Decodes what the window from place needs (unless held holds its segment
/// already): its own samples, or the whole segment for a low-pass, which
/// runs from both ends of the segment (a pass started nearer would round
/// otherwise, and after the mean is removed that shows in the digits
/// written); false with a message.
bool hold_window(Source& source, std::size_t t, const Place& place, const WindowChoice& choice,
                 Held& held, std::string& error) {
  if (!held.samples.empty())
    return true;
  const SegmentShape& seg = source.traces[t].segments[place.segment];
  if (!lowpasses(choice, seg.interval).empty())
    return hold(source, t, place.segment, 0, seg.count, choice, held, error);
  const std::size_t last = place.first + static_cast<std::size_t>(window_samples - 1) * choice.step;
  return hold(source, t, place.segment, place.first, last + 1, choice, held, error);
}

/// The window's values from held, with the mean removed, and its description.
void fill_window(const TraceShape& trace, const Place& place, const WindowChoice& choice,
                 const Held& held, Window& out) {
  const SegmentShape& seg = trace.segments[place.segment];
  out.channel = trace.channel;
  out.units = trace.units;
  out.start = seg.time_of(static_cast<double>(place.first));
  out.source_interval = seg.interval;
  out.interval = seg.interval * choice.step;
  out.step = choice.step;
  if (choice.step > 1)
    out.corner_hz = lowpass_corner / out.interval;
  out.smoothing_hz = choice.lowpass_hz;
  out.at_peak = choice.at_peak;
  for (int k = 0; k < window_samples; ++k)
    out.values.push_back(
        held.samples[place.first - held.from + static_cast<std::size_t>(k) * choice.step]);
  for (double v : out.values)
    out.mean += v / window_samples;
  for (double& v : out.values)
    v -= out.mean;
}

/// A recording in memory as a source.
class InMemory final : public Source {
public:
  explicit InMemory(const Recording& r) : r_(r) {
    format = r.format;
    left_out = r.left_out;
    left_out_from = r.left_out_from;
    for (const Trace& t : r.traces) {
      traces.push_back(TraceShape{t.channel, t.units, {}});
      for (const Segment& s : t.segments)
        traces.back().segments.push_back(SegmentShape{s.start, s.interval, s.samples.size()});
    }
  }
  std::vector<std::size_t> pieces(std::size_t t, std::size_t k) const override {
    return {r_.traces[t].segments[k].samples.size()};
  }
  bool samples(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
               std::vector<double>& out, std::string&) override {
    const std::vector<double>& x = r_.traces[t].segments[k].samples;
    out.assign(x.begin() + static_cast<std::ptrdiff_t>(from),
               x.begin() + static_cast<std::ptrdiff_t>(to));
    return true;
  }

private:
  const Recording& r_;
};

} // namespace

Result<Window> cut_window(Source& source, const WindowChoice& choice) {
  std::string error;
  const std::size_t t = pick_trace(source.traces, choice.channel, error);
  if (t == source.traces.size())
    return base::fail(error);
  const TraceShape& trace = source.traces[t];
  if (choice.step < 1 || choice.step > largest_step)
    return base::fail("the step must be a whole number from 1 to " + std::to_string(largest_step));
  if (!corner_fits(trace, choice, error))
    return base::fail(error);
  Window out;
  Place place;
  Held held;
  if (choice.at_peak) {
    if (!place_at_peak(source, t, choice, place, out.peak, held, error))
      return base::fail(error);
  } else if (choice.start) {
    Microseconds time = 0;
    if (!start_time(trace, *choice.start, time, error) || !place_at(trace, time, place, error))
      return base::fail(error);
  }
  if (!fits(source, trace, place, choice.step, error) ||
      !hold_window(source, t, place, choice, held, error))
    return base::fail(error);
  fill_window(trace, place, choice, held, out);
  return out;
}

Result<Window> cut_window(const Recording& r, const WindowChoice& choice) {
  InMemory source(r);
  return cut_window(source, choice);
}

} // namespace recordings
