/*
 * Reads files whole, in part or at an offset through POSIX descriptors, and turns each failure
 * into a fault kind with a text for the user. Every read starts in open_regular, which checks the
 * path, opens it and then checks the descriptor; the stat data it hands back describes the file
 * that was opened. The text reader builds on the binary one, while ReadableFile keeps its
 * descriptor between calls and needs a successful open before read_at. The functions at the end
 * deal with paths only and open nothing.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_faults.h"

namespace platform {

namespace {

base::Failure<FileError> too_large(std::uintmax_t size, std::size_t limit) {
  return base::fail(FileError{FileFault::too_large,
                              "it is " + std::to_string(size) + " bytes long; at most " +
                                  std::to_string(limit) + " bytes are read",
                              size});
}

/// The kind of file at path; a failure when it is not a regular file of at
/// most limit bytes.
FileDone check_readable(const std::string& path, std::size_t limit, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    return file_failure(fault_of_errno(error), path_fault_text(error));
  }
  if (S_ISDIR(st.st_mode))
    return file_failure(FileFault::is_directory, "it is a directory, not a file");
  if (!S_ISREG(st.st_mode))
    return file_failure(FileFault::not_regular, special_file_text(st.st_mode));
  // An early refusal by the reported size alone; the file can still grow, so read_binary_file
  // checks again after reading.
  if (static_cast<std::uintmax_t>(st.st_size) > limit)
    return too_large(static_cast<std::uintmax_t>(st.st_size), limit);
  return {};
}

/// Reads at most limit + 1 bytes of an open file into text; false on a read error.
bool read_bounded(int fd, std::size_t limit, std::size_t expected, std::string& text) {
  // The spare byte lets a file of the expected length meet its end without growing the buffer: for
  // 100 bytes the buffer holds 101, the first read can give 100 and the next gives 0.
  text.resize(std::min(expected, limit) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      // Holding limit + 1 bytes proves the file too long, so reading stops; the result is still
      // true, and the caller must compare the length with limit.
      if (got > limit)
        break;
      // A file that reports size 0 but has content grows the buffer from 1 to 65536 bytes, then
      // doubles it; with a limit of 100000 the second step stops at 100001.
      text.resize(std::min(limit + 1, std::max<std::size_t>(2 * got, 65536)));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return true;
}

} // namespace

namespace {

/// Opens a regular file of at most limit bytes for reading: what is not one
/// is refused before it is opened. The descriptor, or why not.
base::Result<int, FileError> open_regular(const std::string& path, std::size_t limit,
                                          struct stat& st) {
  if (auto readable = check_readable(path, limit, st); !readable)
    return base::fail(readable.error());
  // O_NONBLOCK: should the name have become a pipe since, open does not wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    return file_failure(fault_of_errno(error), open_fault_text(error));
  }
  // The name may lead to another file since the check by path, so the descriptor itself is tested,
  // and st is refilled from it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return file_failure(FileFault::not_regular, "it is not a regular file");
  }
  return fd;
}

base::Failure<FileError> read_failure(int error) {
  return file_failure(FileFault::other,
                      std::string("it cannot be read (") + std::strerror(error) + ")");
}

} // namespace

FileRead read_binary_file(const std::string& path, std::size_t limit) {
  struct stat st {};
  const auto opened = open_regular(path, limit, st);
  if (!opened)
    return base::fail(opened.error());
  const int fd = *opened;
  FileBytes result;
  const bool read = read_bounded(fd, limit, static_cast<std::size_t>(st.st_size), result.text);
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(fd);
  if (!read)
    return read_failure(error);
  if (result.text.size() > limit)
    return too_large(
        std::max<std::uintmax_t>(result.text.size(), static_cast<std::uintmax_t>(st.st_size)),
        limit);
  result.size = result.text.size();
  return result;
}

FileRead read_file_head(const std::string& path, std::size_t n) {
  struct stat st {};
  // The largest size_t as limit lets a file of any length through, since at most n bytes are read.
  const auto opened = open_regular(path, static_cast<std::size_t>(-1), st);
  if (!opened)
    return base::fail(opened.error());
  const int fd = *opened;
  FileBytes result;
  result.text.resize(n);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, result.text.data() + got, n - got);
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0) {
      const int error = errno;
      ::close(fd);
      return read_failure(error);
    }
    if (r == 0)
      break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  result.text.resize(got);
  // The size of the whole file, not of the head: 16 bytes read from a file of 4000 give size 4000.
  result.size = static_cast<std::uintmax_t>(st.st_size);
  return result;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

FileDone ReadableFile::open(const std::string& path) {
  struct stat st {};
  const auto opened = open_regular(path, static_cast<std::size_t>(-1), st);
  if (!opened)
    return base::fail(opened.error());
  // The earlier file is closed only once the new one is open, so a failed open leaves descriptor,
  // size and stamp as they were.
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = *opened;
  size_ = static_cast<std::uint64_t>(st.st_size);
  constexpr std::int64_t ns = 1000000000;
  stamp_ = FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     size_, std::int64_t{st.st_mtim.tv_sec} * ns + st.st_mtim.tv_nsec,
                     std::int64_t{st.st_ctim.tv_sec} * ns + st.st_ctim.tv_nsec};
  return {};
}

// pread leaves the descriptor's position alone, so calls may come in any order. On failure the
// start of the buffer may already be overwritten.
FileDone ReadableFile::read_at(std::uint64_t offset, std::size_t n, char* to) const {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, to + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0)
      return read_failure(errno);
    // A short range is a failure: 50 bytes from offset 100 of a 120-byte file end with "it ended
    // at byte 120".
    if (r == 0)
      return file_failure(FileFault::other, "it ended at byte " + std::to_string(offset + got) +
                                                " while it was read");
    got += static_cast<std::size_t>(r);
  }
  return {};
}

FileRead read_text_file(const std::string& path, std::size_t limit) {
  FileRead result = read_binary_file(path, limit);
  // The mark counts towards limit and stays counted in size, as it is removed only after the read.
  if (result && std::string_view(result->text).substr(0, byte_order_mark.size()) == byte_order_mark)
    result->text.erase(0, byte_order_mark.size());
  return result;
}

std::string absolute_path(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  if (ec)
    return path;
  // Works on the text alone, so "/a/b/../c" becomes "/a/c" even where b is a symbolic link.
  return abs.lexically_normal().string();
}

std::string working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

bool change_working_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

// Follows symbolic links, and is false whenever stat fails, not only for a missing file.
bool regular_file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace platform
