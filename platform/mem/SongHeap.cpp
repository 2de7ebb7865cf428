#include "platform/mem/SongHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kTopPad = 64 << 20;
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 128 << 20;
// More than a new heap holds free: the block makes the heap grow.
constexpr size_t kProbe = 1 << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void PrepareSongHeap() {
  ::mallopt(M_TOP_PAD, kTopPad);
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // The heap's next growth takes the whole pad; one block now makes it grow here, so that
  // the range is known. (A heap of another allocator does not move the break: nothing to do.)
  const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
  void* volatile probe = std::malloc(kProbe);
  std::free(probe);
  const auto after = reinterpret_cast<uintptr_t>(::sbrk(0));
  const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = after & ~(kHugePage - 1);
  // Only advice: without transparent huge pages the heap stays as it is.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace platform
