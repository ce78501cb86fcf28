/*
 * Turns error numbers and file modes into a FileFault or a phrase for the user. fault_of_errno
 * alone groups the error numbers, and both functions that word an errno start from its answer, so
 * fault and phrase stay in step.
 */
#include "platform/file_faults.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

FileFault fault_of_errno(int error) {
  switch (error) {
  case ENOENT:
    return FileFault::missing;
  case EACCES:
  case EPERM:
    return FileFault::permission_denied;
  case ELOOP:
    return FileFault::too_many_links;
  case ENOTDIR:
    return FileFault::not_a_folder;
  case ENAMETOOLONG:
    return FileFault::name_too_long;
  case EISDIR:
    return FileFault::is_directory;
  default:
    return FileFault::other;
  }
}

std::string path_fault_text(int error) {
  switch (fault_of_errno(error)) {
  case FileFault::missing:
    return "the file does not exist";
  case FileFault::permission_denied:
    return "a folder on its path may not be entered (permission denied)";
  case FileFault::too_many_links:
    return "its path runs through too many symbolic links (a loop of links)";
  case FileFault::not_a_folder:
    return "a part of its path is not a folder";
  case FileFault::name_too_long:
    return "its path is too long for the system";
  // Faults without a phrase of their own, such as is_directory from EISDIR, end here with the
  // system's wording.
  default:
    return std::string("it cannot be opened (") + std::strerror(error) + ")";
  }
}

// The S_IS macros look at the type bits alone, so a whole st_mode and one masked with S_IFMT give
// the same answer.
std::string special_file_text(mode_t mode) {
  if (S_ISFIFO(mode))
    return "it is a named pipe, not a file";
  if (S_ISSOCK(mode))
    return "it is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "it is a device, not a file";
  return "it is not a regular file";
}

std::string open_fault_text(int error) {
  // In open_regular a stat of the same path succeeded just before, so a refusal now concerns the
  // file itself, not a folder on the way.
  if (fault_of_errno(error) == FileFault::permission_denied)
    return "it may not be read (permission denied)";
  return path_fault_text(error);
}

} // namespace platform
