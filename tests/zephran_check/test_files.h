#pragma once
/// \file
/// Files of zephran-check's tests run on the program itself: the real data,
/// a fresh folder of a test's own and the bytes of a file.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zephran_check_test {

/// The folder of the real files (tests/data/real/).
inline const std::string real_data = TZ_REAL_DATA;

/// The whole content of the file at p ("" when it cannot be read).
inline std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// An empty folder in the temporary directory named name with this
/// process's id, removed first if it was left by an earlier run.
inline std::filesystem::path fresh_folder(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

} // namespace zephran_check_test
