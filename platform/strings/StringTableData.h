// Layout of the string tables that the build compiles from res/strings/*.tsv.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::strings_data {

// Keys and texts are offsets into the language's texts, where each ends with a NUL: tables of
// pointers would be relocated, page by page, in every module that links them, at each load.
struct IdEntry {
  int id;
  uint32_t text;
};

struct KeyEntry {
  uint32_t key;
  uint32_t text;
};

/// One language; ids ascending, keys in byte order.
struct LanguageData {
  const char* code;
  const char* texts;
  const IdEntry* ids;
  size_t idCount;
  const KeyEntry* keys;
  size_t keyCount;
};

extern const LanguageData kLanguages[];
extern const size_t kLanguageCount;

}  // namespace platform::strings_data
