// Fixed-size records taken from 64 KiB slabs, for the classes of which a song holds one per
// event: the general heap spends a header and a slow path on each, and a large song's lists
// are built and freed in long runs. The first thread to use a pool (the one that reads and
// writes songs) keeps a few dozen free records in the pool itself, reached with no lock and no
// thread-local lookup; every other thread keeps as many of its own. Either way a run of
// records takes the pool's lock once a batch, not once a record.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mem/AddressCheck.h"

class CBlockPool {
 public:
  /// A pool of records of `size` bytes (a multiple of 8, at most 1 KiB). Under
  /// AddressSanitizer the records it keeps are poisoned, so that a use after Free is reported.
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
  /// Records handed out and not given back; free ones that a thread keeps for reuse are not out.
  /// Only exact while no other thread takes or gives back records.
  std::size_t CountRecordsOut();

 private:
  struct Slab;
  friend struct BlockPoolThreadCache;

  /// Allocate and Free when the owner's list cannot serve: another size, another thread, or
  /// no record to hand out, or too many.
  void* AllocateSlow(std::size_t size);
  void FreeSlow(void* record, std::size_t size) noexcept;
  /// Whether the calling thread owns the pool's list, claiming it when no thread does yet.
  bool IsOwner(std::uintptr_t thread) noexcept;
  /// Allocate and Free for a thread other than the owner, through its own list.
  void* AllocateMore();
  void FreeMore(void* record) noexcept;
  /// Takes a batch back from a list holding more than the cache limit.
  void GiveBackBatch(void*& head, uint32_t& count) noexcept;
  /// Takes up to `count` records under the lock, linked through their first bytes; at least one
  /// or throws std::bad_alloc.
  void* TakeRecords(uint32_t count, uint32_t& taken);
  /// Gives back `count` records linked through their first bytes, under the lock.
  void GiveBack(void* records, uint32_t count) noexcept;
  Slab* TakeSlab();
  static void DeleteSlab(Slab* slab) noexcept;
  /// The slab holding the record, or null.
  Slab* SlabOf(const void* record) const;
  void Forget(Slab* slab) noexcept;

  // Held for a batch of records and all but never contended: there a spin lock costs less than
  // half of a mutex.
  class Lock {
   public:
    explicit Lock(std::atomic_flag& flag);
    ~Lock() { m_flag.clear(std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::atomic_flag& m_flag;
  };

  // The owner's free records, linked through their first bytes: touched by the owner only.
  // The owner is named by its thread pointer, which no other live thread shares; 0: none yet.
  std::atomic<std::uintptr_t> m_owner{0};
  void* m_ownHead = nullptr;
  uint32_t m_ownCount = 0;
  // Never reused, unlike an address: a thread's cache of records names its pool by it.
  uint64_t m_serial;
  // Free records in other threads' caches, changed on those threads' paths only.
  std::atomic<int64_t> m_cached{0};
  CBlockPool* m_nextLive = nullptr;  // in the list of pools alive, under its lock
  std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
  std::size_t m_size;
  uint32_t m_perSlab;
  Slab* m_current = nullptr;    // where records are taken from
  Slab* m_partial = nullptr;    // other slabs with free records
  Slab* m_lastFound = nullptr;  // where the last record given back was
  // Every slab by address. Slabs are not aligned to their size: an aligned block costs the
  // heap as much again in pieces that a large song then fills.
  std::vector<Slab*> m_slabs;
};

// With AddressSanitizer every record is its own heap block: a record freed is then held back
// from reuse for a while, so that a use after free is reported even once more records are made.
#if TRILLOT_ADDRESS_SANITIZER
#define TRILLOT_BLOCK_POOL 0
#else
#define TRILLOT_BLOCK_POOL 1
#endif

/// The allocation operators of a class a song holds one of per event: its records come from a
/// pool of the class's own.
template <typename Record>
struct PooledRecords {
  static void* New(std::size_t size) {
#if TRILLOT_BLOCK_POOL
    return Pool().Allocate(size);
#else
    return ::operator new(size);
#endif
  }
  static void* NewOrNull(std::size_t size) noexcept {
    try {
      return New(size);
    } catch (...) {
      return nullptr;
    }
  }
  static void Delete(void* p, std::size_t size) noexcept {
#if TRILLOT_BLOCK_POOL
    Pool().Free(p, size);
#else
    // Unsized: clang before 19 offers the sized form only with -fsized-deallocation.
    (void)size;
    ::operator delete(p);
#endif
  }

 private:
#if TRILLOT_BLOCK_POOL
  static CBlockPool& Pool() {
    // Once made, one load: a guarded static would spend saved registers on every record.
    if (CBlockPool* pool = s_pool.load(std::memory_order_acquire)) return *pool;
    return MakePool();
  }
  [[gnu::noinline]] static CBlockPool& MakePool() {
    static Release release;
    auto made = std::make_unique<CBlockPool>(sizeof(Record));
    CBlockPool* had = nullptr;
    if (!s_pool.compare_exchange_strong(had, made.get(), std::memory_order_acq_rel)) return *had;
    return *made.release();
  }
  // A plug-in is loaded for one conversion: its pools must go with it, or every load keeps a
  // slab. The pool goes when the module does (its static objects end), unless records are
  // still out then: those may outlive every static object, and are freed into the pool later.
  struct Release {
    ~Release() {
      CBlockPool* pool = s_pool.load(std::memory_order_acquire);
      if (!pool || pool->CountRecordsOut() != 0) return;
      s_pool.store(nullptr, std::memory_order_release);
      delete pool;
    }
  };
  static inline std::atomic<CBlockPool*> s_pool{nullptr};
#endif
};

/// The allocator of a node-based container that holds one node per event: single nodes come
/// from a pool of the node type, anything else from the general heap. All are equal, so
/// containers of it splice and swap freely.
template <typename T>
struct PooledAllocator {
  using value_type = T;

  PooledAllocator() noexcept = default;
  template <typename U>
  PooledAllocator(const PooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1 && kPooled) return static_cast<T*>(PooledRecords<T>::New(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1 && kPooled) {
      PooledRecords<T>::Delete(p, sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }
  template <typename U>
  bool operator==(const PooledAllocator<U>&) const noexcept {
    return true;
  }

 private:
  // A pool's records are multiples of 8 bytes, aligned to 8.
  static constexpr bool kPooled = sizeof(T) % 8 == 0 && sizeof(T) <= 1024 && alignof(T) <= 8;
};
