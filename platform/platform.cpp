/*
 * Wraps the file layer's calls in the backend's hooks: before_file_service runs first and may stop
 * a read, a write or a change of directory, and after_file_service then gets the outcome of the
 * latter two.
 */
#include "platform/platform.h"

namespace platform {

std::string Platform::current_directory() {
  static_cast<void>(before_file_service(FileService::query, ""));
  return working_directory();
}

bool Platform::change_directory(const std::string& path) {
  // A refusal here returns without calling after_file_service, whereas a refused write still
  // reports its failure there.
  if (!before_file_service(FileService::change_directory, path))
    return false;
  // change_working_directory gives only a bool, so the hook gets this one fixed reason for any
  // failure.
  const FileDone result = change_working_directory(path)
                              ? FileDone{}
                              : FileDone{file_failure(FileFault::other, "it cannot be entered")};
  after_file_service(FileService::change_directory, path, result);
  return result.ok();
}

bool Platform::file_exists(const std::string& name) {
  static_cast<void>(before_file_service(FileService::query, name));
  return regular_file_exists(name);
}

FileRead Platform::read_file(const std::string& path, std::size_t limit) {
  if (const ServiceCheck check = before_file_service(FileService::read, path); !check)
    return file_failure(FileFault::other, check.error());
  return read_text_file(path, limit);
}

FileDone Platform::write_file(const std::string& path, const std::string& text) {
  const ServiceCheck check = before_file_service(FileService::write, path);
  // When refused, nothing is written, and the backend's reason becomes the error's message with
  // fault other.
  const FileDone result =
      check ? write_text_file(path, text) : FileDone{file_failure(FileFault::other, check.error())};
  after_file_service(FileService::write, path, result);
  return result;
}

} // namespace platform
