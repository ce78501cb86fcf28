/*
 * Plays back preset mouse states, typed lines, numbers and one button answer in place of a user.
 * Polls, message boxes and console reads first go through paint_before_waiting, so painting or
 * comparing changes is part of the action's cost. Mouse states run out, after which idle polls
 * count towards a limit, while typed input wraps round.
 */
#include "bench/canned_platform.h"

#include <utility>

#include "platform/console.h"

namespace bench {

namespace {
/// Polls of a wait that finds no canned mouse state left before the action
/// is taken as stuck (the program would wait for ever).
constexpr int stuck_poll_limit = 100000;
} // namespace

CannedPlatform::CannedPlatform(bool painted, platform::ScreenArea screen) : screen_(screen) {
  if (painted)
    canvas_ = platform::qt::make_offscreen_canvas(canvas());
}

CannedPlatform::~CannedPlatform() = default;

void CannedPlatform::set_mouse_track(std::vector<platform::MouseReading> track) {
  track_ = std::move(track);
  next_mouse_ = 0;
}

void CannedPlatform::set_typed(std::vector<std::string> lines, std::vector<double> numbers) {
  lines_ = std::move(lines);
  numbers_ = std::move(numbers);
  next_line_ = next_number_ = 0;
}

void CannedPlatform::paint_before_waiting() {
  // An offscreen canvas takes precedence: with one, changed_areas_ does not grow, even after
  // take_compared_changes.
  if (canvas_) // what the window paints before it waits
    canvas_->paint_drawn();
  else if (compared_)
    changed_areas_ += canvas().take_changes().areas.size();
}

void CannedPlatform::take_compared_changes() {
  compared_ = true;
  canvas().compare_changes(true);
}

void CannedPlatform::echo_typed(const std::string& line) {
  canvas().begin_input_line();
  canvas().echo_input(line);
}

void CannedPlatform::poll_events() {
  paint_before_waiting();
  if (next_mouse_ < track_.size()) {
    mouse_ = track_[next_mouse_++];
    polls_without_input_ = 0;
    return;
  }
  // Each canned reading resets the count, so it takes 100001 polls in a row without one to throw.
  if (++polls_without_input_ > stuck_poll_limit)
    throw platform::ProgramEnd{};
}

int CannedPlatform::message_box(const std::string& /*text*/, int /*x*/, int /*y*/) {
  paint_before_waiting();
  return answer_;
}

std::string CannedPlatform::console_input() {
  paint_before_waiting();
  if (lines_.empty())
    return "";
  const std::string& line = lines_[next_line_++ % lines_.size()];
  echo_typed(line);
  return line;
}

double CannedPlatform::console_input_number() {
  paint_before_waiting();
  if (numbers_.empty())
    return 0;
  // The index only grows and the remainder wraps it: {20, 0.7} gives 20, 0.7, then 20 again.
  const double v = numbers_[next_number_++ % numbers_.size()];
  echo_typed(platform::decimal_text(v));
  return v;
}

CannedPlatform::ServiceCheck CannedPlatform::before_file_service(FileService service,
                                                                 const std::string& /*path*/) {
  if (service == FileService::write)
    return base::fail(std::string("benchmarks write no files"));
  // An empty Result means success, so services other than writing go ahead.
  return {};
}

} // namespace bench
