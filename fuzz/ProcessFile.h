// A file of the fuzzing process, for the targets whose readers take a path: the input is written
// to it before each run, and it is removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

class ProcessFile {
 public:
  /// A file in the temporary folder whose name holds the process id and ends in `suffix`, so
  /// that fuzzers running side by side never share it.
  explicit ProcessFile(const std::string& suffix)
      : m_path((std::filesystem::temp_directory_path() / ("trillot_fuzz_" + std::to_string(getpid()) + suffix))
                   .string()) {}
  ~ProcessFile() { std::remove(m_path.c_str()); }
  ProcessFile(const ProcessFile&) = delete;
  ProcessFile& operator=(const ProcessFile&) = delete;

  const std::string& Path() const { return m_path; }

  /// Makes the bytes the file's whole contents; false when that fails.
  bool Write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
  }

 private:
  std::string m_path;
};

}  // namespace fuzz
