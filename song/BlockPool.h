// Fixed-size records taken from 64 KiB slabs, for the classes of which a song holds one per
// event: the general heap spends a header and a slow path on each, and a large song's lists
// are built and freed in long runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <vector>

class CBlockPool {
 public:
  /// A pool of records of `size` bytes (a multiple of 8, at most 1 KiB).
  explicit CBlockPool(std::size_t size);
  /// Frees every slab: records not given back by then are gone with them.
  ~CBlockPool();
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  /// A record of the pool's size; another size comes from the general heap. Throws
  /// std::bad_alloc.
  void* Allocate(std::size_t size);
  /// Gives back what Allocate gave for the same size. A slab whose records are all free goes
  /// back to the heap, unless it is the one records are taken from.
  void Free(void* record, std::size_t size) noexcept;

 private:
  struct Slab;
  Slab* TakeSlab();
  /// The slab holding the record, or null.
  Slab* SlabOf(const void* record) const;
  void Forget(Slab* slab) noexcept;

  // Held for a few instructions and all but never contended: there a spin lock costs less than
  // half of a mutex, which a song's long runs of records feel.
  class Lock {
   public:
    explicit Lock(std::atomic_flag& flag);
    ~Lock() { m_flag.clear(std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::atomic_flag& m_flag;
  };

  std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
  std::size_t m_size;
  uint32_t m_perSlab;
  Slab* m_current = nullptr;  // where records are taken from
  Slab* m_partial = nullptr;  // other slabs with free records
  // Every slab by address. Slabs are not aligned to their size: an aligned block costs the
  // heap as much again in pieces that a large song then fills.
  std::vector<Slab*> m_slabs;
};

// With AddressSanitizer every record is its own heap block, so that it still sees a record used
// after it was freed.
#if defined(__SANITIZE_ADDRESS__)
#define TRILLOT_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRILLOT_BLOCK_POOL 0
#endif
#endif
#ifndef TRILLOT_BLOCK_POOL
#define TRILLOT_BLOCK_POOL 1
#endif
