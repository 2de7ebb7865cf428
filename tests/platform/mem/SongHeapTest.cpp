// The heap of a conversion run: its growth asked to be in huge pages, freed memory kept for reuse.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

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

/// What a run's heap shows once prepared.
struct PreparedHeap {
  bool measured = false;
  uint64_t hugePageBytes = 0;
  size_t keptAfterASong = 0;  // free bytes the heap keeps once a song's records are freed
};

/// Gives the heap's free end `room` bytes to spare: a block that size, freed, joins it.
void GiveTheHeapRoom(size_t room) {
  if (room == 0) return;
  ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Kept in sight of the compiler, which would otherwise drop the pair.
  void* volatile block = std::malloc(room);
  std::free(block);
}

/// A process of its own, as a run is, whose heap has `room` to spare before it is prepared: the
/// preparation holds for the rest of a process and cannot be undone.
PreparedHeap PrepareInAProcessOfItsOwn(size_t room) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    GiveTheHeapRoom(room);
    platform::PrepareSongHeap();
    PreparedHeap seen{true, HugePageHeapBytes(), 0};
    // A song's worth of small records, all freed: the heap keeps them for the next song.
    std::vector<void*> records;
    for (int i = 0; i < 40 * 256; ++i) records.push_back(std::malloc(4000));
    for (void* r : records) std::free(r);
    seen.keptAfterASong = mallinfo2().fordblks;
    const bool written = ::write(pipeFds[1], &seen, sizeof seen) == static_cast<ssize_t>(sizeof seen);
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeFds[1]);
  PreparedHeap seen;
  if (child > 0 && ::read(pipeFds[0], &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen)) seen = {};
  ::close(pipeFds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return seen;
}

// Where the heap's free end already has room for the blocks that find it, they come from that
// room and the heap does not grow by them; the growth is asked for all the same.
TEST(SongHeap, AsksForHugePagesOverTheHeapsGrowthAndKeepsFreedMemory) {
  if (platform::kAddressSanitizer) GTEST_SKIP() << "under AddressSanitizer the heap is the sanitizer's";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this system has no transparent huge pages";
  }
  const struct {
    const char* name;
    size_t room;
  } cases[] = {
      {"the heap as a run starts", 0},
      {"room for the filler", size_t{3} << 20},
      {"room of many huge pages", size_t{24} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedHeap seen = PrepareInAProcessOfItsOwn(c.room);
    ASSERT_TRUE(seen.measured) << "the run's process said nothing";
    EXPECT_GE(seen.hugePageBytes, uint64_t{32} << 20);
    EXPECT_GE(seen.keptAfterASong, size_t{40} << 20);
  }
}

}  // namespace
