/*
 * Passes each file service to the file layer between two backend hooks. A non-empty text from the
 * first hook stops a read, a write or a change of directory; the second hook hears the outcome of
 * the latter two.
 */
#include "platform/platform.h"

namespace platform {

std::string Platform::current_directory() {
  // The returned reason is dropped, so a query cannot be refused, though the hook may still throw.
  before_file_service(FileService::query, "");
  return working_directory();
}

bool Platform::change_directory(const std::string& path) {
  // A refusal returns before after_file_service, unlike in write_file, which reports refused
  // writes too.
  if (!before_file_service(FileService::change_directory, path).empty())
    return false;
  FileResult result;
  result.ok = change_working_directory(path);
  after_file_service(FileService::change_directory, path, result);
  return result.ok;
}

bool Platform::file_exists(const std::string& name) {
  before_file_service(FileService::query, name);
  return regular_file_exists(name);
}

FileResult Platform::read_file(const std::string& path, std::size_t limit) {
  std::string why = before_file_service(FileService::read, path);
  return why.empty() ? read_text_file(path, limit)
                     : FileResult::failed(FileFault::other, std::move(why));
}

FileResult Platform::write_file(const std::string& path, const std::string& text) {
  std::string why = before_file_service(FileService::write, path);
  FileResult result = why.empty() ? write_text_file(path, text)
                                  : FileResult::failed(FileFault::other, std::move(why));
  after_file_service(FileService::write, path, result);
  return result;
}

} // namespace platform
