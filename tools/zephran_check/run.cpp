#include "tools/zephran_check/run.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "metadata/resp_channels.h"
#include "metadata/resp_writer.h"
#include "metadata/stationxml.h"
#include "platform/files.h"
#include "tools/zephran_check/dates.h"
#include "tools/zephran_check/gzip.h"
#include "tools/zephran_check/plot.h"
#include "tools/zephran_check/report.h"

namespace zephran_check {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t head_size = 4096;
/// The most report text held for files that wait for those before them.
constexpr std::size_t held_output_limit = std::size_t{4} << 20;

/// The first character other than a byte order mark and blanks opens a tag.
bool starts_as_xml(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF")
    head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && head[first] == '<';
}

/// Whether the first bytes hold nothing but blanks (or nothing at all).
bool only_blanks(std::string_view head) {
  return head.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

/// The bytes of an open file descriptor, which stays open.
metadata::ByteSource descriptor_source(int fd) {
  return [fd](char* buffer, std::size_t size, std::string& error) -> std::size_t {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, size);
      if (n >= 0)
        return static_cast<std::size_t>(n);
      if (errno != EINTR) {
        error = std::strerror(errno);
        return 0;
      }
    }
  };
}

/// The first bytes of a source and the source that gives them again, then
/// the rest.
struct Peeked {
  std::string head;   ///< at most head_size bytes, fewer only when they are all
  bool whole = false; ///< the head is all of the source
  std::string error;  ///< why the source could not be read, empty when it could
  metadata::ByteSource source;
};

Peeked peek(metadata::ByteSource source) {
  Peeked p;
  p.head.resize(head_size);
  std::size_t got = 0;
  while (got < head_size) {
    const std::size_t n = source(p.head.data() + got, head_size - got, p.error);
    if (!p.error.empty())
      return p;
    if (n == 0) {
      p.whole = true;
      break;
    }
    got += n;
  }
  p.head.resize(got);
  auto given = std::make_shared<std::size_t>(0);
  p.source = [head = p.head, given, rest = std::move(source)](char* buffer, std::size_t size,
                                                              std::string& error) {
    if (*given < head.size()) {
      const std::size_t n = std::min(size, head.size() - *given);
      std::memcpy(buffer, head.data() + *given, n);
      *given += n;
      return n;
    }
    return rest(buffer, size, error);
  };
  return p;
}

/// The extension of p in lower case (".xml", ".gz", "" when it has none).
std::string lower_extension(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

/// Names of files that are StationXML whatever their first bytes show.
bool stationxml_name(const fs::path& p) {
  const std::string ext = lower_extension(p);
  return ext == ".xml" || ext == ".stationxml";
}

/// A gzip file found in a folder: taken when its decompressed first bytes
/// look like StationXML or RESP or its name without ".gz" ends in ".xml" or
/// ".stationxml"; one whose start cannot be decompressed is taken with its
/// fault.
void consider_compressed(const fs::path& p, std::vector<Input>& found) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return found.push_back(
        {p.string(), p.string() + ": it cannot be opened (" + std::strerror(errno) + ")"});
  const Peeked peeked = peek(gunzip(descriptor_source(fd)));
  ::close(fd);
  if (!peeked.error.empty())
    return found.push_back({p.string(), p.string() + ": " + peeked.error});
  if (metadata::looks_like_stationxml(peeked.head) || metadata::looks_like_resp(peeked.head) ||
      (lower_extension(p) == ".gz" && stationxml_name(p.stem())))
    found.push_back({p.string(), ""});
}

/// A file found in a folder: taken when its first bytes look like StationXML
/// or RESP or its name ends in ".xml" or ".stationxml"; one that cannot be
/// read is taken with its fault.
void consider_file(const fs::path& p, std::vector<Input>& found) {
  const platform::FileRead head = platform::read_file_head(p.string(), head_size);
  if (!head)
    return found.push_back({p.string(), p.string() + ": " + head.error().message});
  if (gzip_magic(head->text))
    return consider_compressed(p, found);
  if (metadata::looks_like_stationxml(head->text) || metadata::looks_like_resp(head->text) ||
      stationxml_name(p))
    found.push_back({p.string(), ""});
}

/// The files of a folder and its subfolders (symbolic links to folders are
/// not followed); a folder or entry that cannot be read is listed with its
/// fault, and the walk goes on.
void walk_folder(const fs::path& folder, std::vector<Input>& found) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  auto fault = [&](const fs::path& p) {
    found.push_back(
        {p.string(), p.string() + ": the folder cannot be read (" + ec.message() + ")"});
  };
  if (ec)
    return fault(folder);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_symlink(type_ec) ? false : it->is_directory(type_ec))
      walk_folder(it->path(), found);
    else if (it->is_regular_file(type_ec))
      consider_file(it->path(), found);
    if (ec)
      return fault(folder);
  }
  if (ec)
    fault(folder);
}

/// Whether path names standard input and that is a pipe: its bytes can be
/// read once only, so they are read from the open descriptor.
bool piped_standard_input(const std::string& path) {
  struct stat named {
  }, input{};
  if (::fstat(STDIN_FILENO, &input) != 0 || !S_ISFIFO(input.st_mode))
    return false;
  if (path == "-")
    return true;
  return ::stat(path.c_str(), &named) == 0 && named.st_dev == input.st_dev &&
         named.st_ino == input.st_ino;
}

metadata::ReadResult failed_read(const std::string& message) {
  return base::fail(metadata::ReadFault{message});
}

/// Output of the files in input order while they are read in parallel: the
/// first unfinished file writes straight through, later ones are held until
/// all before them are finished. Items of a list may each begin with the
/// separator ",\n"; the separator of the very first item is dropped. The
/// text held is bounded: a later file that would hold more than
/// held_output_limit waits until it is the first (the first never waits).
///
/// Outputs that share a mutex never write at once: a stream tied to another
/// (std::cerr to std::cout) flushes that one when written to.
class OrderedOutput {
public:
  OrderedOutput(std::ostream& out, std::size_t files, std::mutex& mutex)
      : out_(out), mutex_(mutex), held_(files), done_(files) {}

  void write(std::size_t index, const std::string& text) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock,
               [&] { return index == head_ || held_bytes_ + text.size() <= held_output_limit; });
    if (index == head_) {
      emit(text);
    } else {
      held_[index] += text;
      held_bytes_ += text.size();
    }
  }

  void finish(std::size_t index) {
    std::lock_guard lock(mutex_);
    done_[index] = true;
    while (head_ < done_.size() && done_[head_]) {
      ++head_;
      if (head_ < held_.size()) {
        emit(held_[head_]);
        held_bytes_ -= held_[head_].size();
        std::string().swap(held_[head_]);
      }
    }
    out_.flush();
    turn_.notify_all();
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
  std::mutex& mutex_;
  std::condition_variable turn_;
  std::vector<std::string> held_;
  std::size_t held_bytes_ = 0;
  std::vector<bool> done_;
  std::size_t head_ = 0;
};

/// The value of a RESP date field: RESP's own form ("2012,072,20:28:00"),
/// "No Ending Time" for an open end, the text as written when it is no date.
std::string resp_date_value(const std::string& written) {
  if (open_date(written))
    return "No Ending Time";
  const auto m = read_date(written);
  return m ? resp_text(*m) : written;
}

/// The start and end dates of the written lines (B052F22, B052F23) in RESP's
/// form, whatever form the channel's file wrote them in; the value stands
/// from the 26th character as in every header line.
void resp_dates(std::vector<std::string>& lines, const metadata::ChannelEpoch& c) {
  constexpr std::size_t value_column = 25;
  for (std::string& line : lines) {
    if (line.size() < value_column)
      continue;
    if (line.rfind("B052F22", 0) == 0)
      line = line.substr(0, value_column) + resp_date_value(c.start_date);
    else if (line.rfind("B052F23", 0) == 0)
      line = line.substr(0, value_column) + resp_date_value(c.end_date);
  }
}

class Run {
public:
  Run(const std::vector<Input>& files, const Options& o, std::ostream& out, std::ostream& err)
      : files_(files), options_(o), out_(out, files.size(), output_mutex_),
        err_(err, files.size(), output_mutex_) {}

  Summary go(std::ostream& out) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned jobs = std::min<std::size_t>(options_.jobs ? options_.jobs : cores,
                                                std::max<std::size_t>(files_.size(), 1));
    const bool response = !options_.response.frequencies.empty();
    if (options_.format == Format::table)
      out << (response ? response_table_heading() : table_heading());
    if (options_.format == Format::csv)
      out << (response ? response_csv_heading() : csv_heading());
    if (options_.format == Format::json)
      out << json_heading();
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

  /// The inputs that could not be read, in input order, each with its message.
  std::vector<std::pair<std::string, std::string>> unreadable() const {
    std::vector<Unreadable> sorted = unreadable_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Unreadable& a, const Unreadable& b) { return a.index < b.index; });
    std::vector<std::pair<std::string, std::string>> list;
    for (const Unreadable& u : sorted)
      list.emplace_back(u.path, u.message);
    return list;
  }

private:
  void work() {
    for (;;) {
      const std::size_t i = next_++;
      if (i >= files_.size())
        break;
      check_file(i);
      out_.finish(i);
      err_.finish(i);
      ++finished_;
      progress_cv_.notify_one();
    }
  }

  void check_file(std::size_t index) {
    const std::string& path = files_[index].path;
    // The table names each file before its channels; when channels are left
    // out, only a file with a channel to show.
    const bool filtered = options_.errors_only || !options_.select.empty() || options_.has_time;
    bool file_line_due = options_.format == Format::table;
    if (file_line_due && !filtered) {
      out_.write(index, table_file_line(path));
      file_line_due = false;
    }
    std::string pending;
    Counts counts;
    auto sink = [&](metadata::ChannelEpoch& c) {
      ++channels_seen_;
      if (!selected(c))
        return;
      ChannelReport r = check_channel(c, path, options_.tolerance);
      drop_ignored(options_.ignore, c, r);
      counts.add(r);
      if (!options_.errors_only || r.has_error()) {
        if (file_line_due)
          pending += table_file_line(path);
        file_line_due = false;
        pending += options_.response.frequencies.empty() ? format(r) : response_text(path, c);
      }
      if (!options_.write_resp_dir.empty() && r.checkable)
        write_resp(index, c);
      if (!options_.response.plot_dir.empty())
        write_plot(index, c);
      if (pending.size() > (1u << 16)) {
        out_.write(index, pending);
        pending.clear();
      }
    };
    const metadata::ReadResult result =
        files_[index].fault.empty() ? read_channels(path, sink) : failed_read(files_[index].fault);
    out_.write(index, pending);
    if (!result)
      err_.write(index, "zephran-check: " + result.error().message + "\n");
    std::lock_guard lock(mutex_);
    counts.into(summary_);
    ++summary_.files;
    if (!result) {
      ++summary_.unreadable;
      unreadable_.push_back({index, path, result.error().message});
    }
  }

  /// Whether the channel is one of --select (any of them) and contains --time.
  bool selected(const metadata::ChannelEpoch& c) const {
    const auto& patterns = options_.select;
    if (!patterns.empty() && std::none_of(patterns.begin(), patterns.end(),
                                          [&](const ChannelPattern& p) { return matches(p, c); }))
      return false;
    return !options_.has_time || epoch_contains(c, options_.time);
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

  /// The response rows of a channel epoch (--response) in the report's form.
  std::string response_text(const std::string& path, const metadata::ChannelEpoch& c) {
    const ChannelResponse r =
        evaluate_response(c, options_.response.frequencies, options_.response);
    switch (options_.format) {
    case Format::table:
      return response_table_rows(c, r);
    case Format::csv:
      return response_csv_rows(path, c, r);
    case Format::json:
      break;
    }
    return ",\n" + response_json_object(path, c, r);
  }

  /// Writes the picture of the channel's response (--plot); a name already
  /// taken in this run gets ".2", ".3", ... before ".svg".
  void write_plot(std::size_t index, const metadata::ChannelEpoch& c) {
    const std::string base = plot_file_name(c);
    std::string name = base;
    {
      std::lock_guard lock(mutex_);
      const std::string stem = base.substr(0, base.size() - 4);
      for (int n = 2; !names_.insert(name).second; ++n)
        name = stem + "." + std::to_string(n) + ".svg";
    }
    const std::string path = (fs::path(options_.response.plot_dir) / name).string();
    const platform::FileDone written =
        platform::write_text_file(path, response_svg(c, options_.response));
    if (written)
      return;
    err_.write(index, "zephran-check: " + path + ": " + written.error().message + "\n");
    std::lock_guard lock(mutex_);
    ++summary_.plots_failed;
  }

  /// Writes the channel's sensor stage as a RESP file through the file
  /// layer's writer; a file that cannot be written is named with its reason.
  void write_resp(std::size_t index, const metadata::ChannelEpoch& c) {
    std::vector<std::string> lines = metadata::sensor_stage_resp_lines(c);
    if (lines.empty())
      return;
    resp_dates(lines, c);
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
    const platform::FileDone written = platform::write_text_file(path, text);
    if (!written)
      err_.write(index, "zephran-check: " + path + ": " + written.error().message + "\n");
    std::lock_guard lock(mutex_);
    ++(written ? summary_.resp_written : summary_.resp_failed);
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

  struct Unreadable {
    std::size_t index;
    std::string path, message;
  };

  const std::vector<Input>& files_;
  const Options& options_;
  std::mutex output_mutex_; ///< of both outputs
  OrderedOutput out_;
  OrderedOutput err_; ///< messages of the inputs in input order too
  std::mutex mutex_;
  Summary summary_;
  std::vector<Unreadable> unreadable_;
  std::set<std::string> names_;
  std::atomic<std::size_t> next_{0}, finished_{0}, channels_seen_{0};
  std::mutex progress_mutex_;
  std::condition_variable progress_cv_;
};

} // namespace

namespace {

enum class Form { resp, stationxml };

/// The form of a file from its first bytes (whole: they are all of it), or
/// why it is neither.
base::Result<Form, std::string> form_of(std::string_view head, bool whole) {
  if (whole && head.empty())
    return base::fail(std::string("it is empty"));
  if (whole && only_blanks(head))
    return base::fail(std::string("it holds nothing but blanks"));
  if (!metadata::looks_like_stationxml(head) && metadata::looks_like_resp(head))
    return Form::resp;
  // Other XML goes to the StationXML reader, which names what is wrong with it.
  if (!metadata::looks_like_stationxml(head) && !starts_as_xml(head))
    return base::fail(std::string("neither StationXML nor RESP"));
  return Form::stationxml;
}

/// Reads what a source gives, gzip-compressed or not, told by its content.
metadata::ReadResult read_source(const std::string& path, metadata::ByteSource raw,
                                 const metadata::ChannelSink& sink) {
  Peeked p = peek(std::move(raw));
  if (!p.error.empty())
    return failed_read(path + ": it cannot be read (" + p.error + ")");
  if (gzip_magic(p.head)) {
    p = peek(gunzip(std::move(p.source)));
    if (!p.error.empty())
      return failed_read(path + ": " + p.error);
  }
  const auto form = form_of(p.head, p.whole);
  if (!form)
    return failed_read(path + ": " + form.error());
  return *form == Form::resp ? metadata::read_resp_stream(p.source, path, sink)
                             : metadata::read_stationxml_stream(p.source, path, sink);
}

/// A file descriptor closed when it goes.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0)
      ::close(fd);
  }
};

} // namespace

metadata::ReadResult read_channels(const std::string& path, const metadata::ChannelSink& sink) {
  if (path == "-" || piped_standard_input(path))
    return read_source(path, descriptor_source(STDIN_FILENO), sink);
  const platform::FileRead file = platform::read_file_head(path, head_size);
  if (!file)
    return failed_read(path + ": " + file.error().message);
  if (gzip_magic(file->text)) {
    OpenFile f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0)
      return failed_read(path + ": it cannot be opened (" + std::strerror(errno) + ")");
    return read_source(path, descriptor_source(f.fd), sink);
  }
  const auto form = form_of(file->text, file->size <= file->text.size());
  if (!form)
    return failed_read(path + ": " + form.error());
  return *form == Form::resp ? metadata::read_resp_file(path, sink)
                             : metadata::read_stationxml_file(path, sink);
}

int Summary::exit_status() const {
  return (with_errors > 0 ? 1 : 0) |
         (unreadable > 0 || resp_failed > 0 || plots_failed > 0 ? 2 : 0);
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

std::vector<Input> collect_inputs(const std::vector<std::string>& args) {
  std::vector<Input> inputs;
  for (const std::string& a : args) {
    std::error_code ec;
    const fs::file_status status = fs::status(a, ec);
    if (fs::is_directory(status)) {
      std::vector<Input> found;
      walk_folder(a, found);
      std::sort(found.begin(), found.end(),
                [](const Input& x, const Input& y) { return x.path < y.path; });
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else {
      inputs.push_back({a, ""}); // one that cannot be read says why when it is read
    }
  }
  return inputs;
}

Summary run_check(const std::vector<Input>& files, const Options& options, std::ostream& out,
                  std::ostream& err) {
  Run run(files, options, out, err);
  Summary s = run.go(out);
  if (options.format == Format::json) {
    out << "\n],\"unreadable\":[";
    const auto unreadable = run.unreadable();
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
      out << (i ? "," : "") << "{\"file\":" << json_string(unreadable[i].first)
          << ",\"message\":" << json_string(unreadable[i].second) << "}";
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
