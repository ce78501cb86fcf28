#include "recordings/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/number_text.h"
#include "recordings/lowpass.h"

namespace recordings {
namespace {

/// Where a window starts: a segment and the index of its first sample there.
struct Place {
  std::size_t segment = 0;
  std::size_t first = 0;
};

/// A number with six significant digits.
std::string number_text(double v) { return base::significant(v, 6); }

Microseconds last_sample(const Segment& s) {
  return s.time_of(static_cast<double>(s.samples.size() - 1));
}

Result<const Trace*> pick_trace(const Recording& r, const std::string& channel) {
  if (channel.empty()) {
    if (r.traces.size() == 1)
      return &r.traces.front();
    return base::fail("it holds " + std::to_string(r.traces.size()) +
                      " channels: " + channel_list(r) + "; choose one with --channel");
  }
  for (const Trace& t : r.traces)
    if (t.channel == channel)
      return &t;
  return base::fail("it has no channel " + channel + "; it holds " + channel_list(r));
}

/// The start given as an ISO time or as a decimal number of seconds after the first sample.
Result<Microseconds> start_time(const Trace& trace, const std::string& text) {
  if (const auto iso = parse_iso(text))
    return *iso;
  const auto seconds = base::read_number(text);
  if (!seconds || std::fabs(*seconds) > 1e12)
    return base::fail(
        "the start \"" + text +
        "\" is neither an ISO time (like 2015-07-18T02:40:00) nor a number of seconds");
  return trace.segments.front().start + std::llround(*seconds * 1e6);
}

/// A message naming the gap or the end when the window from place does not lie inside
/// its segment.
Result<void> fits(const Trace& trace, const Place& p, int step) {
  const Segment& seg = trace.segments[p.segment];
  const std::size_t last = p.first + static_cast<std::size_t>(window_samples - 1) * step;
  if (last < seg.samples.size())
    return {};
  std::string error;
  const std::string span = "the window from " +
                           iso_text(seg.time_of(static_cast<double>(p.first))) + " to " +
                           iso_text(seg.time_of(static_cast<double>(last)));
  if (p.segment + 1 < trace.segments.size()) {
    const Segment& next = trace.segments[p.segment + 1];
    const double gap = static_cast<double>(next.start - last_sample(seg)) / 1e6;
    const std::string between =
        " between " + iso_text(last_sample(seg)) + " and " + iso_text(next.start);
    if (gap <= 0)
      error = span + " crosses an overlap of " + number_text(-gap) + " s" + between;
    else if (std::fabs(next.interval - seg.interval) > 1e-4 * seg.interval)
      error = span + " crosses a change of the sample interval from " + number_text(seg.interval) +
              " s to " + number_text(next.interval) + " s" + between;
    else
      error = span + " crosses the gap of " + number_text(gap) + " s" + between;
  } else {
    error = span + " runs past the end of the data at " + iso_text(last_sample(seg)) + " (" +
            std::to_string(seg.samples.size()) + " samples from " + iso_text(seg.start) + ")";
  }
  return base::fail(error);
}

/// The place of the sample nearest to t; a message when t lies outside the data or in a
/// gap.
Result<Place> place_at(const Trace& trace, Microseconds t) {
  for (std::size_t k = 0; k < trace.segments.size(); ++k) {
    const Segment& seg = trace.segments[k];
    const auto half = std::llround(seg.interval * 0.5e6);
    if (t < seg.start - half)
      return base::fail("the start " + iso_text(t) +
                        (k == 0 ? " lies before the first sample at " + iso_text(seg.start)
                                : " lies in the gap between " +
                                      iso_text(last_sample(trace.segments[k - 1])) + " and " +
                                      iso_text(seg.start)));
    if (t <= last_sample(seg) + half) {
      const double i = std::round(static_cast<double>(t - seg.start) / 1e6 / seg.interval);
      return Place{k, static_cast<std::size_t>(std::clamp(i, 0.0, double(seg.samples.size() - 1)))};
    }
  }
  return base::fail("the start " + iso_text(t) + " lies past the end of the data at " +
                    iso_text(last_sample(trace.segments.back())));
}

/// The window centred on the largest deviation from its segment's mean, moved
/// inside the segment when it would stick out.
Place place_at_peak(const std::vector<Segment>& segments, int step, Microseconds& peak) {
  Place best;
  double largest = -1;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const std::vector<double>& x = segments[k].samples;
    double mean = 0;
    for (double v : x)
      mean += v / static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      if (std::fabs(x[i] - mean) > largest) {
        largest = std::fabs(x[i] - mean);
        best = {k, i};
      }
  }
  peak = segments[best.segment].time_of(static_cast<double>(best.first));
  const auto n = static_cast<long long>(segments[best.segment].samples.size());
  const long long span = static_cast<long long>(window_samples - 1) * step;
  long long first = static_cast<long long>(best.first) - (window_samples / 2) * step;
  first = std::min(first, n - 1 - span);
  best.first = static_cast<std::size_t>(std::max(first, 0LL));
  return best;
}

/// The low-pass the user asked for, then the one before thinning out, over
/// every segment; a message when the asked corner is out of range.
Result<void> filter_segments(std::vector<Segment>& segments, const WindowChoice& choice) {
  if (choice.lowpass_hz != 0) {
    for (Segment& s : segments) {
      const double nyquist = 0.5 / s.interval;
      if (!(choice.lowpass_hz > 0 && choice.lowpass_hz < nyquist))
        return base::fail(
            "the low-pass corner must lie above 0 and below the Nyquist frequency of " +
            number_text(nyquist) + " Hz");
      filter_zero_phase(butterworth_lowpass(smoothing_order, choice.lowpass_hz / nyquist),
                        s.samples);
    }
  }
  if (choice.step > 1) {
    const auto sections = butterworth_lowpass(lowpass_order, 2.0 * lowpass_corner / choice.step);
    for (Segment& s : segments)
      filter_zero_phase(sections, s.samples);
  }
  return {};
}

} // namespace

std::string channel_list(const Recording& r) {
  std::string list;
  for (std::size_t i = 0; i < r.traces.size(); ++i) {
    if (i > 0)
      list += i + 1 == r.traces.size() ? " and " : ", ";
    list += r.traces[i].channel;
  }
  return list;
}

Result<Window> cut_window(const Recording& r, const WindowChoice& choice) {
  const auto trace = pick_trace(r, choice.channel);
  if (!trace)
    return base::fail(trace.error());
  if (choice.step < 1 || choice.step > largest_step)
    return base::fail("the step must be a whole number from 1 to " + std::to_string(largest_step));
  std::vector<Segment> segments = (*trace)->segments;
  Window out;
  if (const auto filtered = filter_segments(segments, choice); !filtered)
    return base::fail(filtered.error());
  Place place;
  if (choice.at_peak) {
    place = place_at_peak(segments, choice.step, out.peak);
  } else if (choice.start) {
    const auto t = start_time(**trace, *choice.start);
    if (!t)
      return base::fail(t.error());
    const auto found = place_at(**trace, *t);
    if (!found)
      return base::fail(found.error());
    place = *found;
  }
  if (const auto fitting = fits(**trace, place, choice.step); !fitting)
    return base::fail(fitting.error());
  const Segment& seg = segments[place.segment];
  out.channel = (*trace)->channel;
  out.units = (*trace)->units;
  out.start = seg.time_of(static_cast<double>(place.first));
  out.source_interval = seg.interval;
  out.interval = seg.interval * choice.step;
  out.step = choice.step;
  if (choice.step > 1)
    out.corner_hz = lowpass_corner / out.interval;
  out.smoothing_hz = choice.lowpass_hz;
  out.at_peak = choice.at_peak;
  for (int k = 0; k < window_samples; ++k)
    out.values.push_back(seg.samples[place.first + static_cast<std::size_t>(k) * choice.step]);
  for (double v : out.values)
    out.mean += v / window_samples;
  for (double& v : out.values)
    v -= out.mean;
  return out;
}

} // namespace recordings
