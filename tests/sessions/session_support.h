#pragma once
// Shared by the session tests: the whole of a file the session tool or a
// program wrote, for comparing.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace session_test {

/// The bytes of the file at path ("" when there is none).
inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace session_test
