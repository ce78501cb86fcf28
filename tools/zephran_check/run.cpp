#include "tools/zephran_check/run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "metadata/resp_channels.h"
#include "metadata/resp_writer.h"
#include "metadata/stationxml.h"
#include "platform/files.h"
#include "tools/zephran_check/report.h"

namespace zephran_check {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t head_size = 4096;

std::string file_head(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(head_size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

/// The first character other than a byte order mark and blanks opens a tag.
bool starts_as_xml(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF")
    head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && head[first] == '<';
}

bool wanted_in_folder(const fs::path& p) {
  const std::string head = file_head(p.string());
  return metadata::looks_like_stationxml(head) || metadata::looks_like_resp(head) ||
         p.extension() == ".xml";
}

/// Output of the files in input order while they are read in parallel: the
/// first unfinished file writes straight through, later ones are held until
/// all before them are finished. Items of a list may each begin with the
/// separator ",\n"; the separator of the very first item is dropped.
class OrderedOutput {
public:
  OrderedOutput(std::ostream& out, std::size_t files) : out_(out), held_(files), done_(files) {}

  void write(std::size_t index, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (index == head_) {
      emit(text);
    } else {
      held_[index] += text;
    }
  }

  void finish(std::size_t index) {
    std::lock_guard lock(mutex_);
    done_[index] = true;
    while (head_ < done_.size() && done_[head_]) {
      ++head_;
      if (head_ < held_.size()) {
        emit(held_[head_]);
        std::string().swap(held_[head_]);
      }
    }
    out_.flush();
  }

private:
  void emit(const std::string& text) {
    if (text.empty())
      return;
    if (first_item_ && text.rfind(",\n", 0) == 0) {
      out_ << std::string_view(text).substr(2);
    } else {
      out_ << text;
    }
    first_item_ = false;
  }

  std::ostream& out_;
  bool first_item_ = true;
  std::mutex mutex_;
  std::vector<std::string> held_;
  std::vector<bool> done_;
  std::size_t head_ = 0;
};

class Run {
public:
  Run(const std::vector<std::string>& files, const Options& o, std::ostream& out, std::ostream& err)
      : files_(files), options_(o), out_(out, files.size()), err_(err) {}

  Summary go(std::ostream& out) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned jobs = std::min<std::size_t>(options_.jobs ? options_.jobs : cores,
                                                std::max<std::size_t>(files_.size(), 1));
    if (options_.format == Format::table)
      out << table_heading();
    if (options_.format == Format::csv)
      out << csv_heading();
    if (options_.format == Format::json)
      out << "{\"channels\":[\n";
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i)
      workers.emplace_back([this] { work(); });
    if (options_.progress)
      show_progress();
    for (std::thread& t : workers)
      t.join();
    if (options_.progress)
      std::fputs("\r\033[K", stderr);
    return summary_;
  }

  const std::vector<std::pair<std::string, std::string>>& unreadable() const { return unreadable_; }

private:
  void work() {
    for (;;) {
      const std::size_t i = next_++;
      if (i >= files_.size())
        break;
      check_file(i);
      out_.finish(i);
      ++finished_;
      progress_cv_.notify_one();
    }
  }

  void check_file(std::size_t index) {
    const std::string& path = files_[index];
    if (options_.format == Format::table)
      out_.write(index, table_file_line(path));
    std::string pending;
    Counts counts;
    auto sink = [&](metadata::ChannelEpoch& c) {
      const ChannelReport r = check_channel(c, path, options_.tolerance);
      counts.add(r);
      pending += format(r);
      if (!options_.write_resp_dir.empty() && r.checkable)
        write_resp(c);
      if (pending.size() > (1u << 16)) {
        out_.write(index, pending);
        pending.clear();
      }
      ++channels_seen_;
    };
    const metadata::ReadResult result = read_channels(path, sink);
    out_.write(index, pending);
    std::lock_guard lock(mutex_);
    counts.into(summary_);
    ++summary_.files;
    if (!result.ok) {
      ++summary_.unreadable;
      err_ << "zephran-check: " << result.message << "\n";
      unreadable_.emplace_back(path, result.message);
    }
  }

  std::string format(const ChannelReport& r) {
    switch (options_.format) {
    case Format::table:
      return table_row(r);
    case Format::csv:
      return csv_row(r);
    case Format::json:
      break;
    }
    return ",\n" + json_object(r);
  }

  /// Writes the channel's sensor stage as a RESP file through the file
  /// layer's writer; a file that cannot be written is named with its reason.
  void write_resp(const metadata::ChannelEpoch& c) {
    const std::vector<std::string> lines = metadata::sensor_stage_resp_lines(c);
    if (lines.empty())
      return;
    std::string name = metadata::resp_file_name(c);
    {
      std::lock_guard lock(mutex_);
      const std::string base = name;
      for (int n = 2; !names_.insert(name).second; ++n)
        name = base + "." + std::to_string(n);
    }
    std::string text;
    for (const std::string& l : lines)
      text += l + "\n";
    const std::string path = (fs::path(options_.write_resp_dir) / name).string();
    const platform::FileResult written = platform::write_text_file(path, text);
    std::lock_guard lock(mutex_);
    if (written.ok) {
      ++summary_.resp_written;
    } else {
      ++summary_.resp_failed;
      err_ << "zephran-check: " << path << ": " << written.error << "\n";
    }
  }

  void show_progress() {
    std::unique_lock lock(progress_mutex_);
    while (finished_ < files_.size()) {
      progress_cv_.wait_for(lock, std::chrono::milliseconds(500));
      std::fprintf(stderr, "\r\033[Kchecked %zu of %zu files, %zu channel epochs", finished_.load(),
                   files_.size(), channels_seen_.load());
    }
  }

  struct Counts {
    std::size_t channels = 0, errors = 0, notes = 0, not_checkable = 0;
    void add(const ChannelReport& r) {
      ++channels;
      errors += r.has_error();
      notes += r.has_note();
      not_checkable += !r.checkable;
    }
    void into(Summary& s) const {
      s.channels += channels;
      s.with_errors += errors;
      s.with_notes += notes;
      s.not_checkable += not_checkable;
    }
  };

  const std::vector<std::string>& files_;
  const Options& options_;
  OrderedOutput out_;
  std::ostream& err_;
  std::mutex mutex_;
  Summary summary_;
  std::vector<std::pair<std::string, std::string>> unreadable_;
  std::set<std::string> names_;
  std::atomic<std::size_t> next_{0}, finished_{0}, channels_seen_{0};
  std::mutex progress_mutex_;
  std::condition_variable progress_cv_;
};

} // namespace

metadata::ReadResult read_channels(const std::string& path, const metadata::ChannelSink& sink) {
  const std::string head = file_head(path);
  if (metadata::looks_like_stationxml(head))
    return metadata::read_stationxml_file(path, sink);
  if (metadata::looks_like_resp(head))
    return metadata::read_resp_file(path, sink);
  // Other XML goes to the StationXML reader, which names what is wrong with it.
  if (starts_as_xml(head))
    return metadata::read_stationxml_file(path, sink);
  metadata::ReadResult result;
  result.ok = false;
  result.message = path + ": neither StationXML nor RESP";
  return result;
}

int Summary::exit_status() const {
  if (unreadable > 0 || resp_failed > 0)
    return 2;
  return with_errors > 0 ? 1 : 0;
}

namespace {

/// "1 channel epoch", "2 channel epochs".
std::string counted(std::size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string summary_line(const Summary& s) {
  std::string line = counted(s.channels, "channel epoch", "channel epochs") + " read, " +
                     std::to_string(s.with_errors) + " with errors, " +
                     std::to_string(s.with_notes) + " with notes, " +
                     std::to_string(s.not_checkable) + " not checkable";
  if (s.unreadable > 0)
    line += "; " + counted(s.unreadable, "input", "inputs") + " could not be read";
  if (s.resp_written > 0 || s.resp_failed > 0)
    line += "; " + counted(s.resp_written, "RESP file", "RESP files") + " written";
  if (s.resp_failed > 0)
    line += ", " + std::to_string(s.resp_failed) + " could not be written";
  return line;
}

std::vector<std::string> collect_inputs(const std::vector<std::string>& args,
                                        std::vector<std::string>& missing) {
  std::vector<std::string> files;
  for (const std::string& a : args) {
    std::error_code ec;
    if (fs::is_directory(a, ec)) {
      std::vector<std::string> found;
      for (auto it = fs::recursive_directory_iterator(a, ec); !ec && it != fs::end(it);
           it.increment(ec)) {
        if (it->is_regular_file(ec) && wanted_in_folder(it->path())) {
          found.push_back(it->path().string());
        }
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::exists(a, ec)) {
      files.push_back(a);
    } else {
      missing.push_back(a);
    }
  }
  return files;
}

Summary run_check(const std::vector<std::string>& files, const Options& options, std::ostream& out,
                  std::ostream& err) {
  Run run(files, options, out, err);
  Summary s = run.go(out);
  if (options.format == Format::json) {
    out << "\n],\"unreadable\":[";
    for (std::size_t i = 0; i < run.unreadable().size(); ++i) {
      out << (i ? "," : "") << "{\"file\":" << json_string(run.unreadable()[i].first)
          << ",\"message\":" << json_string(run.unreadable()[i].second) << "}";
    }
    out << "],\"summary\":{\"channels\":" << s.channels << ",\"with_errors\":" << s.with_errors
        << ",\"with_notes\":" << s.with_notes << ",\"not_checkable\":" << s.not_checkable
        << ",\"unreadable\":" << s.unreadable << ",\"resp_written\":" << s.resp_written
        << ",\"resp_not_written\":" << s.resp_failed << ",\"exit_status\":" << s.exit_status()
        << "}}\n";
  } else if (options.format == Format::table) {
    out << "\n" << summary_line(s) << "\n";
  } else {
    err << summary_line(s) << "\n";
  }
  return s;
}

} // namespace zephran_check
