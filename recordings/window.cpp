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

/// The index of the trace chosen, or why there is none.
Result<std::size_t> pick_trace(const std::vector<TraceShape>& traces, const std::string& channel) {
  if (channel.empty()) {
    if (traces.size() == 1)
      return std::size_t{0};
    return base::fail("it holds " + std::to_string(traces.size()) +
                      " channels: " + channel_list(traces) + "; choose one with --channel");
  }
  for (std::size_t t = 0; t < traces.size(); ++t)
    if (traces[t].channel == channel)
      return t;
  return base::fail("it has no channel " + channel + "; it holds " + channel_list(traces));
}

/// The start given as an ISO time or as a decimal number of seconds after the first sample.
Result<Microseconds> start_time(const TraceShape& trace, const std::string& text) {
  if (const auto iso = parse_iso(text))
    return *iso;
  const auto seconds = base::read_number(text);
  if (!seconds || std::fabs(*seconds) > 1e12)
    return base::fail(
        "the start \"" + text +
        "\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number of seconds");
  return trace.segments.front().start + std::llround(*seconds * 1e6);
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

/// A message naming the gap or the end when the window from place does not
/// lie inside its segment; the end names what was left out of the file.
Result<void> fits(const Source& source, const TraceShape& trace, const Place& p, int step) {
  const SegmentShape& seg = trace.segments[p.segment];
  const std::size_t last = p.first + static_cast<std::size_t>(window_samples - 1) * step;
  if (last < seg.count)
    return {};
  std::string error = "the window from " + iso_text(seg.time_of(static_cast<double>(p.first))) +
                      " to " + iso_text(seg.time_of(static_cast<double>(last)));
  if (p.segment + 1 < trace.segments.size())
    return base::fail(error + crossing(seg, trace.segments[p.segment + 1]));
  error += " runs past the end of the data at " + iso_text(seg.last()) + " (" +
           std::to_string(seg.count) + " samples from " + iso_text(seg.start) + ")";
  if (!source.left_out.empty())
    error +=
        "; the file from byte " + std::to_string(source.left_out_from) + " on could not be read";
  return base::fail(std::move(error));
}

/// The place of the sample nearest to t, or a message when t lies outside
/// the data or in a gap.
Result<Place> place_at(const TraceShape& trace, Microseconds t) {
  for (std::size_t k = 0; k < trace.segments.size(); ++k) {
    const SegmentShape& seg = trace.segments[k];
    const Microseconds half = rounded_microseconds(seg.interval * 0.5e6);
    if (t < seg.start - half) {
      return base::fail("the start " + iso_text(t) +
                        (k == 0 ? " lies before the first sample at " + iso_text(seg.start)
                                : " lies in the gap between " +
                                      iso_text(trace.segments[k - 1].last()) + " and " +
                                      iso_text(seg.start)));
    }
    if (t <= seg.last() + half) {
      const double i = std::round(static_cast<double>(t - seg.start) / 1e6 / seg.interval);
      return Place{k, static_cast<std::size_t>(std::clamp(i, 0.0, double(seg.count - 1)))};
    }
  }
  return base::fail("the start " + iso_text(t) + " lies past the end of the data at " +
                    iso_text(trace.segments.back().last()));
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

/// A message when the asked corner is not below every segment's Nyquist
/// frequency.
Result<void> corner_fits(const TraceShape& trace, const WindowChoice& choice) {
  if (choice.lowpass_hz == 0)
    return {};
  for (const SegmentShape& s : trace.segments) {
    const double nyquist = 0.5 / s.interval;
    if (!(choice.lowpass_hz > 0 && choice.lowpass_hz < nyquist))
      return base::fail("the low-pass corner must lie above 0 and below the Nyquist frequency of " +
                        number_text(nyquist) + " Hz");
  }
  return {};
}

void filter_held(const WindowChoice& choice, double interval, std::vector<double>& x) {
  for (const std::vector<Section>& sections : lowpasses(choice, interval))
    filter_zero_phase(sections, x);
}

/// The samples of segment k from..to - 1 into held, filtered; or why not.
Result<void> hold(Source& source, std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                  const WindowChoice& choice, Held& held) {
  held.from = from;
  if (auto read = source.samples(t, k, from, to, held.samples); !read)
    return read;
  filter_held(choice, source.traces[t].segments[k].interval, held.samples);
  return {};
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
Result<void> scan_segment(Source& source, std::size_t t, std::size_t k, Peak& best) {
  const std::vector<std::size_t> pieces = source.pieces(t, k);
  const double n = static_cast<double>(source.traces[t].segments[k].count);
  std::vector<std::pair<double, double>> extremes;
  std::vector<double> x;
  double mean = 0;
  std::size_t from = 0;
  for (const std::size_t count : pieces) {
    if (auto read = source.samples(t, k, from, from + count, x); !read)
      return read;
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
  return {};
}

/// The peak of a filtered segment, filtered whole; its samples kept in held
/// when it is the largest so far.
Result<void> scan_filtered(Source& source, std::size_t t, std::size_t k, const WindowChoice& choice,
                           Peak& best, Held& held) {
  Held seg;
  if (auto read = hold(source, t, k, 0, source.traces[t].segments[k].count, choice, seg); !read)
    return read;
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
  return {};
}

/// The window centred on the largest deviation from its segment's mean (the
/// peak's time into peak), or why not.
Result<Place> place_at_peak(Source& source, std::size_t t, const WindowChoice& choice,
                            Microseconds& peak, Held& held) {
  const TraceShape& trace = source.traces[t];
  const bool filtered = choice.lowpass_hz != 0 || choice.step > 1;
  Peak best;
  for (std::size_t k = 0; k < trace.segments.size(); ++k)
    if (auto scanned = filtered ? scan_filtered(source, t, k, choice, best, held)
                                : scan_segment(source, t, k, best);
        !scanned)
      return base::fail(scanned.error());
  if (!filtered) {
    std::vector<double> x;
    if (auto read = source.samples(t, best.at.segment, best.piece_from, best.piece_to, x); !read)
      return base::fail(read.error());
    std::size_t i = 0;
    while (i + 1 < x.size() && !(std::fabs(x[i] - best.mean) == best.largest))
      ++i;
    best.at.first = best.piece_from + i;
  }
  const SegmentShape& seg = trace.segments[best.at.segment];
  peak = seg.time_of(static_cast<double>(best.at.first));
  return Place{best.at.segment, centred_on(best.at.first, seg.count, choice.step)};
}

/// Decodes what the window from place needs (unless held holds its segment
/// already): its own samples, or the whole segment for a low-pass, which
/// runs from both ends of the segment (a pass started nearer would round
/// otherwise, and after the mean is removed that shows in the digits
/// written); or why not.
Result<void> hold_window(Source& source, std::size_t t, const Place& place,
                         const WindowChoice& choice, Held& held) {
  if (!held.samples.empty())
    return {};
  const SegmentShape& seg = source.traces[t].segments[place.segment];
  if (!lowpasses(choice, seg.interval).empty())
    return hold(source, t, place.segment, 0, seg.count, choice, held);
  const std::size_t last = place.first + static_cast<std::size_t>(window_samples - 1) * choice.step;
  return hold(source, t, place.segment, place.first, last + 1, choice, held);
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
  Result<void> samples(std::size_t t, std::size_t k, std::size_t from, std::size_t to,
                       std::vector<double>& out) override {
    const std::vector<double>& x = r_.traces[t].segments[k].samples;
    out.assign(x.begin() + static_cast<std::ptrdiff_t>(from),
               x.begin() + static_cast<std::ptrdiff_t>(to));
    return {};
  }

private:
  const Recording& r_;
};

/// Where the window of the choice starts in trace t (the peak's time into
/// peak and the samples decoded on the way into held), or why not.
Result<Place> choose_place(Source& source, std::size_t t, const WindowChoice& choice,
                           Microseconds& peak, Held& held) {
  const TraceShape& trace = source.traces[t];
  if (choice.at_peak)
    return place_at_peak(source, t, choice, peak, held);
  if (!choice.start)
    return Place{};
  const Result<Microseconds> time = start_time(trace, *choice.start);
  if (!time)
    return base::fail(time.error());
  return place_at(trace, *time);
}

} // namespace

Result<Window> cut_window(Source& source, const WindowChoice& choice) {
  const Result<std::size_t> t = pick_trace(source.traces, choice.channel);
  if (!t)
    return base::fail(t.error());
  const TraceShape& trace = source.traces[*t];
  if (choice.step < 1 || choice.step > largest_step)
    return base::fail("the step must be a whole number from 1 to " + std::to_string(largest_step));
  if (auto fitting = corner_fits(trace, choice); !fitting)
    return base::fail(fitting.error());
  Window out;
  Held held;
  const Result<Place> place = choose_place(source, *t, choice, out.peak, held);
  if (!place)
    return base::fail(place.error());
  if (auto inside = fits(source, trace, *place, choice.step); !inside)
    return base::fail(inside.error());
  if (auto read = hold_window(source, *t, *place, choice, held); !read)
    return base::fail(read.error());
  fill_window(trace, *place, choice, held, out);
  return out;
}

Result<Window> cut_window(const Recording& r, const WindowChoice& choice) {
  InMemory source(r);
  return cut_window(source, choice);
}

} // namespace recordings
