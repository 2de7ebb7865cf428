// The heap of a conversion run: its growth asked to be in huge pages, freed memory kept for reuse.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mem/AddressCheck.h"
#include "platform/mem/SongHeap.h"

namespace {

/// Bytes of the heap's mappings that are marked for huge pages ("hg" among their flags).
uint64_t HugePageHeapBytes() {
  std::ifstream smaps("/proc/self/smaps");
  uint64_t bytes = 0;
  uint64_t size = 0;
  bool heap = false;
  std::string line;
  while (std::getline(smaps, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      heap = line.find("[heap]") != std::string::npos;
      size = 0;
    } else if (first == "Size:") {
      words >> size;
    } else if (first == "VmFlags:" && heap && (" " + line + " ").find(" hg ") != std::string::npos) {
      bytes += size * 1024;
    }
  }
  return bytes;
}

TEST(SongHeap, AsksForHugePagesOverTheHeapsGrowthAndKeepsFreedMemory) {
  if (platform::kAddressSanitizer) GTEST_SKIP() << "under AddressSanitizer the heap is the sanitizer's";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this system has no transparent huge pages";
  }
  platform::PrepareSongHeap();
  EXPECT_GE(HugePageHeapBytes(), uint64_t{32} << 20);

  // A song's worth of small records, all freed: the heap keeps them for the next song.
  std::vector<void*> records;
  for (int i = 0; i < 40 * 256; ++i) records.push_back(std::malloc(4000));
  for (void* r : records) std::free(r);
  EXPECT_GE(mallinfo2().fordblks, size_t{40} << 20);
}

}  // namespace
