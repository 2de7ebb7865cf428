// The heap settings of a run that converts a song and ends.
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
// Room left before the boundary for what the heap keeps beside its blocks, whatever its size.
constexpr uintptr_t kMargin = 4096;
// Above the sizes of the heap's lists of small freed blocks, so that it comes from the free end.
constexpr size_t kMarkBytes = 64 << 10;

uintptr_t Break() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }
uintptr_t HugeUp(uintptr_t a) { return (a + kHugePage - 1) & ~(kHugePage - 1); }

// All kept for good and never touched past their first bytes: their pages cost no memory.
void* g_mark = nullptr;
void* g_filler = nullptr;
void* g_extra = nullptr;

/// Makes `block` from `from` to shortly before the first huge page boundary past `past`; the
/// block's end, or 0 when there was no memory for it or `from` is past that point.
uintptr_t FillTo(uintptr_t from, uintptr_t past, void*& block) {
  const uintptr_t to = HugeUp(past + 2 * kMargin) - kMargin;
  if (to <= from) return 0;
  block = std::malloc(to - from);
  return block ? reinterpret_cast<uintptr_t>(block) + (to - from) : 0;
}

void LetGo() {
  std::free(g_extra);
  std::free(g_filler);
  std::free(g_mark);
  g_extra = g_filler = g_mark = nullptr;
}

}  // namespace

void PrepareSongHeap() {
  ::mallopt(M_TOP_PAD, kTopPad);
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // A huge page serves only a range none of whose pages is in use yet. A block at the heap's
  // free end shows where that end is; a second one fills the heap from there to shortly before
  // a huge page's boundary and makes it grow by the pad. The song's blocks then start in the
  // last small page before the boundary, and the growth from the boundary on is asked to be
  // huge. Where blocks land is learnt by making them, never from the C library's layout: its
  // few bytes beside each block fall in the margin, and a block that lands elsewhere (another
  // allocator) only moves the start of the advice or skips it.
  const uintptr_t before = Break();
  g_mark = std::malloc(kMarkBytes);
  if (!g_mark) return;
  const uintptr_t here = reinterpret_cast<uintptr_t>(g_mark) + kMarkBytes;
  uintptr_t end = FillTo(here, here, g_filler);
  // A heap whose free end had room for both served them from it and did not grow: a third block
  // takes the rest of that room and reaches past the break, so that it must. (Blocks of another
  // allocator lie elsewhere and leave the break where it was.)
  if (end && end <= before && Break() == before) end = FillTo(end, before, g_extra);
  const uintptr_t after = Break();
  if (!end || after <= before || end <= here || end > after) return LetGo();
  const uintptr_t from = HugeUp(end);
  const uintptr_t to = after & ~(kHugePage - 1);
  // Only advice: without transparent huge pages the heap stays as it is.
  if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace platform
