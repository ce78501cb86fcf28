/*
 * Lets the user pick one channel epoch of a StationXML file and turns its sensor stage into RESP
 * lines. The file is read twice through the same callback: listed_channels keeps a slim copy of
 * each epoch for the list and the question, and channel_at then fetches the chosen one with its
 * zeros and poles. unusable_reason is the one test of fitness, shared by the list, the count and
 * the answer, so an epoch marked as not evaluable cannot be picked. Faults that leave nothing to
 * choose end in stop_program, which does not return.
 */
#include "zephran/stationxml_choice.h"

#include "metadata/resp_writer.h"
#include "metadata/stationxml.h"
#include "zephran/stop.h"

namespace zephran {
namespace {

std::string epoch_text(const metadata::ChannelEpoch& c) {
  const std::string end = c.end_date.empty() ? "open" : c.end_date;
  return c.id() + "  " + (c.start_date.empty() ? "?" : c.start_date) + " to " + end;
}

void list_channels(platform::Platform& p, const std::vector<metadata::ChannelEpoch>& channels) {
  p.console_print(
      " The StationXML file holds " + std::to_string(channels.size()) + " channel epochs:", true);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const metadata::ChannelEpoch& c = channels[i];
    // The slim epochs still carry what this test reads: the sensor stage with its flags, the
    // sensitivity and the faults.
    const std::string reason = unusable_reason(c);
    std::string line = " " + std::to_string(i + 1) + ")  " + epoch_text(c);
    if (!c.sensor.empty())
      line += "  " + c.sensor;
    if (!reason.empty())
      line += "  -- " + reason + ", cannot be evaluated";
    p.console_print(line, true);
  }
}

} // namespace

// The checks go from coarse to fine, and the first that fails gives the reason: no stage, then the
// wrong kind, then unreadable values.
std::string unusable_reason(const metadata::ChannelEpoch& c) {
  const metadata::Stage* s = c.sensor_stage();
  if (s == nullptr)
    return "no response stages";
  const std::string stage = "stage " + std::to_string(s->number);
  if (s->kind != metadata::StageKind::laplace_rad && s->kind != metadata::StageKind::laplace_hz)
    return stage + " is " + metadata::stage_kind_name(s->kind);
  // An unreadable sensitivity counts only when the stage has no gain of its own.
  const bool gain_unreadable = !s->has_gain && c.sensitivity.unreadable;
  if (s->unreadable || gain_unreadable)
    return stage + " holds a value that cannot be read (" +
           (c.faults.empty() ? std::string("not a number") : c.faults.front()) + ")";
  return "";
}

int parse_channel_answer(const std::string& answer,
                         const std::vector<metadata::ChannelEpoch>& channels) {
  if (answer.empty()) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
      if (unusable_reason(channels[i]).empty())
        return static_cast<int>(i);
    }
    return -1;
  }
  // Six digits at most keep std::stoul within its range, and the digit test turns away signs and
  // blanks, so the conversion cannot throw.
  if (answer.size() > 6 || answer.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const std::size_t n = std::stoul(answer);
  // The range is tested before channels is indexed; an answer of 0 would otherwise wrap n - 1
  // round to a huge index.
  if (n < 1 || n > channels.size() || !unusable_reason(channels[n - 1]).empty())
    return -1;
  return static_cast<int>(n - 1);
}

namespace {

/// The channel epochs of a file for the list and the question: each keeps
/// only its sensor stage, without its zeros and poles, so that a file of any
/// size is listed in little memory.
std::vector<metadata::ChannelEpoch> listed_channels(platform::Platform& p,
                                                    const ChannelReading& read) {
  std::vector<metadata::ChannelEpoch> channels;
  const metadata::ReadResult result = read([&](metadata::ChannelEpoch& c) {
    const metadata::Stage* sensor = c.sensor_stage();
    std::vector<metadata::Stage> kept;
    if (sensor) {
      // The stage is copied before c.stages is replaced below, since sensor may point into that
      // vector.
      kept.push_back(*sensor);
      kept.back().zeros.clear();
      kept.back().poles.clear();
    }
    c.stages = std::move(kept);
    channels.push_back(std::move(c));
  });
  if (!result)
    stop_program(p, {" Error in the StationXML file " + result.error().message + ". STOP."});
  return channels;
}

/// The channel epoch at index of the file, read again in full.
metadata::ChannelEpoch channel_at(const ChannelReading& read, std::size_t index) {
  metadata::ChannelEpoch chosen;
  std::size_t i = 0;
  // The listing read the file without a fault; its outcome is not asked again.
  static_cast<void>(read([&](metadata::ChannelEpoch& c) {
    if (i++ == index)
      chosen = std::move(c);
  }));
  return chosen;
}

} // namespace

std::string channel_title(const metadata::ChannelEpoch& c) {
  const std::string end = c.end_date.empty() ? "open" : c.end_date;
  return "Network: " + c.network + "   Station: " + c.station +
         "   Location: " + (c.location.empty() ? "--" : c.location) + "   Channel: " + c.channel +
         "   " + (c.start_date.empty() ? "?" : c.start_date) + " to " + end;
}

StationXmlChoice stationxml_resp_lines(platform::Platform& p, const std::string& path,
                                       const std::string& text) {
  // The lambda refers to text and path, which outlive it because both readings finish within this
  // call.
  return stationxml_resp_lines(p, path, [&](const metadata::ChannelSink& sink) {
    return metadata::read_stationxml_buffer(text, path, sink);
  });
}

StationXmlChoice stationxml_resp_lines(platform::Platform& p, const std::string& path,
                                       const ChannelReading& read) {
  const std::vector<metadata::ChannelEpoch> channels = listed_channels(p, read);
  int usable = 0;
  for (const auto& c : channels)
    usable += unusable_reason(c).empty();
  if (usable == 0) {
    // The list is shown here even for a single epoch, as it gives the reason why each one was
    // refused.
    list_channels(p, channels);
    stop_program(
        p, {" No channel epoch of " + path + " has a stage 1 of Laplace poles and zeros. STOP."});
  }
  // At least one epoch is usable at this point, so the empty answer gives a valid index. With
  // three epochs of which only the second is usable, chosen is 1, the list is printed and no
  // question follows.
  int chosen = parse_channel_answer("", channels);
  if (channels.size() > 1)
    list_channels(p, channels);
  if (usable > 1) {
    p.console_print(" Number of the channel epoch to evaluate (<cr> for " +
                        std::to_string(chosen + 1) + "): ",
                    false);
    // Each answer overwrites chosen, and a refused one makes it -1, so the loop has to run until
    // an answer is accepted. An empty answer still takes the default offered above.
    while ((chosen = parse_channel_answer(p.console_input(), channels)) < 0) {
      p.console_print(" ? ", false);
    }
  }
  p.console_print(" Channel epoch " + epoch_text(channels[chosen]) + ", stage 1 as RESP lines:",
                  true);
  // The listed copy has lost its zeros and poles, so the RESP lines must come from this second
  // reading.
  const metadata::ChannelEpoch epoch = channel_at(read, static_cast<std::size_t>(chosen));
  return {metadata::sensor_stage_resp_lines(epoch), channel_title(epoch)};
}

} // namespace zephran
