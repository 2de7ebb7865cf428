// Test helper: outputs compared byte for byte with stored files, which a run with
// TRILLOT_GOLDEN_UPDATE=1 (scripts/update-goldens) rewrites when a change of output is meant.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace goldentest {

inline bool Updating() {
  const char* v = std::getenv("TRILLOT_GOLDEN_UPDATE");
  return v && *v && std::string(v) != "0";
}

/// Compares the bytes with the file `name` in `dir`, or stores them there when updating.
inline void ExpectGolden(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = dir / name;
  if (Updating()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing: run scripts/update-goldens";
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (stored == bytes) return;
  size_t at = 0;
  while (at < stored.size() && at < bytes.size() && stored[at] == bytes[at]) ++at;
  ADD_FAILURE() << name << ": " << bytes.size() << " bytes, stored " << stored.size() << ", first difference at byte "
                << at << " (scripts/update-goldens rewrites the stored files when a change is meant)";
}

}  // namespace goldentest
