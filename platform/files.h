#pragma once
/// \file
/// The file layer both backends share: reading a whole text file with a
/// bound on its size, the writer that never leaves a half-written or
/// stray file, and the directory queries. Every failure comes with a reason
/// (FileFault) and a text for the user's message.
///
/// The text helpers (lines, items) are in text.h, included here because the
/// programs read a file's text with them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "base/result.h"
#include "platform/text.h"

namespace platform {

/// Why a file service failed.
enum class FileFault {
  missing,           ///< no file of that name
  permission_denied, ///< a folder on the path may not be entered, or the file not read
  too_many_links,    ///< symbolic links on the path loop (or are too many)
  not_a_folder,      ///< a part of the path that must be a folder is a file
  name_too_long,     ///< the path or one of its names is longer than the system allows
  is_directory,      ///< a folder where a file is due
  not_regular,       ///< a device, a named pipe or a socket: never read
  too_large,         ///< more bytes than the reader was allowed to take
  write_protected,   ///< the output exists without its owner's write permission
  other,             ///< anything else (the text names the system's reason)
};

/// Why a file service failed: the fault, and the text for the user's message.
struct FileError {
  FileFault fault = FileFault::other;
  std::string message;     ///< what went wrong ("it is a directory, not a file")
  std::uintmax_t size = 0; ///< a file refused as too_large: its size in bytes
};

/// A file read.
struct FileBytes {
  std::string text;        ///< its bytes; a text file's without a leading byte-order mark
  std::uintmax_t size = 0; ///< its size in bytes (for read_file_head, of the whole file)
};

/// The outcome of a read: the bytes, or why not.
using FileRead = base::Result<FileBytes, FileError>;
/// The outcome of a write or of opening a file: done, or why not.
using FileDone = base::Result<void, FileError>;

/// The failure of a file service for fault, message saying why.
inline base::Failure<FileError> file_failure(FileFault fault, std::string message) {
  return base::fail(FileError{fault, std::move(message), 0});
}

/// The most a file is read by default (bytes): far above any RESP file or
/// frequency list, far below what would strain the memory.
inline constexpr std::size_t largest_text_file = std::size_t{16} << 20;

/// Reads a whole regular file of at most limit bytes. What is not a regular
/// file (a device, a named pipe) is refused before it is opened; at most
/// limit + 1 bytes are ever read. A UTF-8 byte-order mark at its start is
/// dropped.
FileRead read_text_file(const std::string& path, std::size_t limit = largest_text_file);

/// Reads a whole regular file of at most limit bytes as read_text_file does,
/// but keeps every byte: for recordings and other binary files.
FileRead read_binary_file(const std::string& path, std::size_t limit);

/// The first n bytes of a regular file of any size (all of a shorter one),
/// every byte kept; size is the file's size. Refused before opening as
/// read_binary_file refuses: a device, a named pipe, a socket, a folder.
/// For telling a file's format from its first bytes.
FileRead read_file_head(const std::string& path, std::size_t n);

/// What tells one state of a file's content from another without reading it:
/// the file (device and inode), its size, and the times of its last change of
/// content and of its entry. Any write changes the size or the times.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;       ///< in bytes
  std::int64_t modified_ns = 0; ///< content last changed, ns since 1970 (UTC)
  std::int64_t changed_ns = 0;  ///< entry (mode, links, content) last changed, ns since 1970
  bool operator==(const FileStamp&) const = default;
};

/// A regular file open for reading at any offset, without reading all of it:
/// for recordings, whose readers take only the parts they need.
class ReadableFile {
public:
  ReadableFile() = default;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  /// Opens path as read_binary_file would read it (what is not a regular file
  /// is refused before it is opened), or why not.
  FileDone open(const std::string& path);
  /// Its size in bytes when it was opened.
  std::uint64_t size() const { return size_; }
  /// Its stamp when it was opened (of the open file, not of whatever the path names since).
  const FileStamp& stamp() const { return stamp_; }
  /// Copies n bytes from offset into to, or why not (a read error, or the
  /// file is shorter now).
  FileDone read_at(std::uint64_t offset, std::size_t n, char* to) const;

private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  FileStamp stamp_;
};

/// Faults a test makes write_text_file meet.
struct InjectedWriteFaults {
  long full_after = -1;     ///< the disk is full after that many bytes; -1: never
  bool fsync_fails = false; ///< the flush to the disk before the rename fails (EIO)
};

/// Writes text to a hidden temporary file beside path and renames it over
/// path when all of it is on the disk. An existing path keeps its mode; one
/// whose owner may not write it (mode bits, for root too) is not replaced,
/// nor one that is a device, a named pipe or a socket (also through a
/// symbolic link): those are refused with fault not_regular.
/// On failure, or when a signal ends the process during the write (any
/// whose action is the default and ends the process), the temporary file
/// is removed and path is left as it was.
/// Threads may call it at once; their writes are done one after another.
/// faults, for tests, makes the writer meet a full disk or a failing fsync.
FileDone write_text_file(const std::string& path, const std::string& text,
                         const InjectedWriteFaults& faults = {});

/// The name of the hidden temporary file that write_text_file uses for a file
/// called name in a folder whose names may be name_max bytes long: "." + name
/// + "." + six characters, the name shortened (at a character boundary) so
/// that the whole fits.
std::string temporary_name(const std::string& name, const std::string& six, std::size_t name_max);

/// The absolute, normalised form of a path relative to the current directory.
std::string absolute_path(const std::string& path);

/// Current working directory ("" when it cannot be told, e.g. its path is too long).
std::string working_directory();

/// Makes path the current directory; false when it cannot.
bool change_working_directory(const std::string& path);

/// True when path names an existing regular file.
bool regular_file_exists(const std::string& path);

} // namespace platform
