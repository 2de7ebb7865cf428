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
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// A block's header before its bytes, as the heap lays it out.
constexpr uintptr_t kHeader = 8;
constexpr uintptr_t kTopHeader = 64;

uintptr_t Break() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

// Never used and never given back: its pages are never touched.
void* g_filler = nullptr;

}  // namespace

void PrepareSongHeap() {
  ::mallopt(M_TOP_PAD, kTopPad);
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // A huge page serves only a range of which no page is in use yet. One block, kept for good,
  // fills the heap's free end up to just before a huge page's boundary and makes the heap grow
  // by the pad: the heap's next blocks start at that boundary, in untouched pages, which are
  // then asked to be huge. (A heap of another allocator does not move the break: nothing to do.)
  const uintptr_t before = Break();
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t boundary = (before + 2 * page + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t topStart = before - mallinfo2().keepcost;
  g_filler = std::malloc(boundary - kTopHeader - topStart - kHeader);
  const uintptr_t after = Break();
  const uintptr_t to = after & ~(kHugePage - 1);
  if (after == before || to <= boundary) {
    std::free(g_filler);
    g_filler = nullptr;
    return;
  }
  // Only advice: without transparent huge pages the heap stays as it is.
  ::madvise(reinterpret_cast<void*>(boundary), to - boundary, MADV_HUGEPAGE);
}

}  // namespace platform
