#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"

namespace platform {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!is_line_end(c)) {
      ++i;
      continue;
    }
    lines.emplace_back(text, start, i - start);
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size())
    lines.emplace_back(text, start, text.size() - start);
  return lines;
}

void TextItemReader::skip_separator_after_item() {
  while (pos_ < text_.size() && is_blank(text_[pos_]))
    ++pos_;
  if (pos_ >= text_.size())
    return;
  const char c = text_[pos_];
  if (c == ',') {
    ++pos_;
  } else if (c == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n')
      ++pos_;
  } else if (c == '\n') {
    ++pos_;
  }
}

TextItemReader::Number TextItemReader::next_number(double& value, std::string& item) {
  while (pos_ < text_.size() && (is_blank(text_[pos_]) || is_line_end(text_[pos_])))
    ++pos_;
  if (pos_ >= text_.size())
    return Number::end_of_text;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !is_blank(text_[pos_]) && !is_line_end(text_[pos_]) &&
         text_[pos_] != ',')
    ++pos_;
  item.assign(text_, start, pos_ - start);
  skip_separator_after_item();
  switch (parse_number(item, value)) {
  case NumberParse::ok:
    return Number::ok;
  case NumberParse::not_finite:
    return Number::not_finite;
  case NumberParse::not_a_number:
    break;
  }
  return Number::not_a_number;
}

bool TextItemReader::at_end() const {
  for (std::size_t i = pos_; i < text_.size(); ++i)
    if (!is_blank(text_[i]) && !is_line_end(text_[i]))
      return false;
  return true;
}

std::string TextItemReader::next_text_item() {
  while (pos_ < text_.size() && is_blank(text_[pos_]))
    ++pos_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !is_line_end(text_[pos_]) && text_[pos_] != ',')
    ++pos_;
  std::string item(text_, start, pos_ - start);
  while (!item.empty() && is_blank(item.back()))
    item.pop_back();
  skip_separator_after_item();
  return item;
}

int TextItemReader::line_number() const {
  int line = 1;
  for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
    if (text_[i] == '\n')
      ++line;
    else if (text_[i] == '\r' && !(i + 1 < text_.size() && text_[i + 1] == '\n'))
      ++line;
  }
  return line;
}

bool read_whole_file(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "the file does not exist";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "it is a directory, not a file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::string("it cannot be opened (") + std::strerror(errno) + ")";
    return false;
  }
  text.clear();
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "it cannot be read";
    return false;
  }
  return true;
}

bool write_file_atomically(const std::string& path, const std::string& text,
                           std::string& error, long fail_after) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = std::string("cannot create a file in ") + dir.string() + " (" +
            std::strerror(errno) + ")";
    return false;
  }
  const std::string temp(name.data());
  auto fail = [&](const std::string& why) {
    ::close(fd);
    ::unlink(temp.c_str());
    error = why;
    return false;
  };
  std::size_t written = 0;
  while (written < text.size()) {
    std::size_t chunk = text.size() - written;
    if (fail_after >= 0) {
      if (written >= static_cast<std::size_t>(fail_after))
        return fail("the disk is full (No space left on device)");
      chunk = std::min(chunk, static_cast<std::size_t>(fail_after) - written);
    }
    const ssize_t n = ::write(fd, text.data() + written, chunk);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(std::string("cannot write (") + std::strerror(errno) + ")");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL)
    return fail(std::string("cannot write (") + std::strerror(errno) + ")");
  // Keep the permissions an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    error = std::string("cannot write (") + std::strerror(errno) + ")";
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::string("cannot replace the file (") + std::strerror(errno) + ")";
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::string absolute_path(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  if (ec)
    return path;
  return abs.lexically_normal().string();
}

std::string working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

bool regular_file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

} // namespace platform
