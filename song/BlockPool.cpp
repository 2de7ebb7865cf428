// Fixed-size records taken from 64 KiB slabs.
#include "song/BlockPool.h"

#include <algorithm>
#include <functional>
#include <pthread.h>
#include <new>
#include <thread>

namespace {
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kRecordBytes = kSlabBytes - kHeaderBytes;
constexpr uint32_t kCacheWays = 4;  // pools a thread keeps records of at once, by serial
constexpr uint32_t kBatch = 32;     // records taken from or given back to a pool at once
constexpr uint32_t kCacheLimit = 3 * kBatch;

std::atomic<uint64_t> g_nextSerial{1};

// The thread pointer: one load, where a thread-local lookup in a plug-in is a call. No two live
// threads share it.
inline std::uintptr_t ThisThread() noexcept {
#if defined(__x86_64__) && defined(__linux__)
  std::uintptr_t self;
  asm("mov %%fs:0, %0" : "=r"(self));
  return self;
#else
  return static_cast<std::uintptr_t>(pthread_self());
#endif
}

// A free record's link to the next, in its first bytes. Under AddressSanitizer a free record is
// poisoned whole, and its link opened only while it is read or written.
inline void* NextOf(void* record) {
  platform::UnpoisonKept(record, sizeof(void*));
  void* next = *static_cast<void**>(record);
  platform::PoisonKept(record, sizeof(void*));
  return next;
}
inline void SetNext(void* record, void* next) {
  platform::UnpoisonKept(record, sizeof(void*));
  *static_cast<void**>(record) = next;
  platform::PoisonKept(record, sizeof(void*));
}

// Pools alive, linked through themselves: a thread that ends gives its records back only to a
// pool still there. Plain data with no destructor and no heap block, as a thread may end after
// every static object, and a plug-in's copy goes with it.
constinit std::atomic_flag g_liveLock = ATOMIC_FLAG_INIT;
constinit CBlockPool* g_live = nullptr;
}  // namespace

// A thread's free records, a list per pool. Plain data, so that reaching it costs no guard;
// the first record it keeps arms the flush at the thread's end.
struct BlockPoolThreadCache {
  uint64_t serial[kCacheWays];  // 0: the way is unused
  CBlockPool* pool[kCacheWays];
  void* head[kCacheWays];
  uint32_t count[kCacheWays];
  bool armed;

  /// The way of the pool, claimed when another pool has it.
  uint32_t WayOf(const CBlockPool& owner) {
    auto way = static_cast<uint32_t>(owner.m_serial % kCacheWays);
    if (serial[way] != owner.m_serial) Claim(way, owner);
    return way;
  }
  void Claim(uint32_t way, const CBlockPool& owner);
  /// Gives the way's records back to its pool if the pool is still there, and frees the way.
  void Flush(uint32_t way) noexcept;
};

namespace {
thread_local BlockPoolThreadCache t_cache;

void FlushAtThreadEnd(void* cache) {
  auto* own = static_cast<BlockPoolThreadCache*>(cache);
  for (uint32_t i = 0; i < kCacheWays; ++i) own->Flush(i);
}

// A thread-specific key rather than a thread_local destructor: that would keep a plug-in that
// uses the pools loaded for good. Deleted with the module, after which no thread calls back.
struct ThreadEndKey {
  pthread_key_t key{};
  bool made = pthread_key_create(&key, &FlushAtThreadEnd) == 0;
  ~ThreadEndKey() {
    if (made) pthread_key_delete(key);
  }
};

ThreadEndKey& EndKey() {
  static ThreadEndKey key;
  return key;
}
}  // namespace

void BlockPoolThreadCache::Claim(uint32_t way, const CBlockPool& owner) {
  if (!armed) {
    ThreadEndKey& end = EndKey();
    // Without a key the records stay with the thread when it ends.
    if (end.made) pthread_setspecific(end.key, this);
    armed = true;
  }
  // Pools are numbered in turn, so that the few a program keeps for good never meet here.
  Flush(way);
  serial[way] = owner.m_serial;
  pool[way] = const_cast<CBlockPool*>(&owner);
}

void BlockPoolThreadCache::Flush(uint32_t way) noexcept {
  if (serial[way] == 0) return;
  if (head[way]) {
    CBlockPool::Lock hold(g_liveLock);
    // A pool destroyed since took the records' slabs with it.
    for (CBlockPool* p = g_live; p; p = p->m_nextLive) {
      if (p == pool[way] && p->m_serial == serial[way]) {
        p->m_cached.fetch_sub(count[way], std::memory_order_relaxed);
        p->GiveBack(head[way], count[way]);
        break;
      }
    }
  }
  serial[way] = 0;
  pool[way] = nullptr;
  head[way] = nullptr;
  count[way] = 0;
}



struct CBlockPool::Slab {
  Slab* prev;  // in the pool's partial list
  Slab* next;
  void* free;     // freed records, linked through their first bytes
  uint32_t used;  // records handed out from the untouched end, freed ones included
  uint32_t live;
  bool partial;

  uint8_t* Records() { return reinterpret_cast<uint8_t*>(this) + kHeaderBytes; }
};

CBlockPool::Lock::Lock(std::atomic_flag& flag) : m_flag(flag) {
  while (m_flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

CBlockPool::CBlockPool(std::size_t size)
    : m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)),
      m_size(size),
      m_perSlab(static_cast<uint32_t>(kRecordBytes / size)) {
  static_assert(sizeof(Slab) <= kHeaderBytes);
  Lock hold(g_liveLock);
  m_nextLive = g_live;
  g_live = this;
}

CBlockPool::~CBlockPool() {
  {
    Lock hold(g_liveLock);
    CBlockPool** at = &g_live;
    while (*at != this) at = &(*at)->m_nextLive;
    *at = m_nextLive;
  }
  // Records this thread keeps would be gone with the slabs; other threads' lists are dropped
  // when they next look at them.
  for (uint32_t i = 0; i < kCacheWays; ++i) {
    if (t_cache.serial[i] == m_serial) {
      t_cache.serial[i] = 0;
      t_cache.pool[i] = nullptr;
      t_cache.head[i] = nullptr;
      t_cache.count[i] = 0;
    }
  }
  for (Slab* slab : m_slabs) DeleteSlab(slab);
}

void CBlockPool::DeleteSlab(Slab* slab) noexcept {
  platform::UnpoisonKept(slab->Records(), kRecordBytes);
  slab->~Slab();
  ::operator delete(slab);
}

std::size_t CBlockPool::CountRecordsOut() {
  Lock hold(m_lock);
  int64_t out = 0;
  for (const Slab* slab : m_slabs) out += slab->live;
  out -= m_ownCount + m_cached.load(std::memory_order_relaxed);
  return out > 0 ? static_cast<std::size_t>(out) : 0;
}

CBlockPool::Slab* CBlockPool::TakeSlab() {
  if (Slab* slab = m_partial) {
    m_partial = slab->next;
    if (m_partial) m_partial->prev = nullptr;
    slab->partial = false;
    return slab;
  }
  // Grown first, so that the insert below cannot throw once the slab is had.
  if (m_slabs.size() == m_slabs.capacity())
    m_slabs.reserve(std::max<std::size_t>(16, m_slabs.size() * 2));
  void* raw = ::operator new(kSlabBytes);
  auto* slab = new (raw) Slab{nullptr, nullptr, nullptr, 0, 0, false};
  platform::PoisonKept(slab->Records(), kRecordBytes);
  m_slabs.insert(std::upper_bound(m_slabs.begin(), m_slabs.end(), slab, std::less<>()), slab);
  return slab;
}

CBlockPool::Slab* CBlockPool::SlabOf(const void* record) const {
  const auto* address = static_cast<const uint8_t*>(record);
  auto after = std::upper_bound(m_slabs.begin(), m_slabs.end(), address,
                                [](const uint8_t* a, const Slab* s) {
                                  return std::less<>()(a, reinterpret_cast<const uint8_t*>(s));
                                });
  if (after == m_slabs.begin()) return nullptr;
  Slab* slab = *(after - 1);
  const auto* start = reinterpret_cast<const uint8_t*>(slab);
  return std::less<>()(address, start + kSlabBytes) ? slab : nullptr;
}

void* CBlockPool::Allocate(std::size_t size) {
  // The common case, kept free of calls and of saved registers: a record the owner keeps.
  if (size == m_size && m_owner.load(std::memory_order_relaxed) == ThisThread()) {
    if (void* record = m_ownHead) {
      m_ownHead = NextOf(record);
      --m_ownCount;
      platform::UnpoisonKept(record, m_size);
      return record;
    }
  }
  return AllocateSlow(size);
}

bool CBlockPool::IsOwner(std::uintptr_t thread) noexcept {
  std::uintptr_t owner = m_owner.load(std::memory_order_relaxed);
  if (owner == 0 && m_owner.compare_exchange_strong(owner, thread, std::memory_order_relaxed)) {
    return true;
  }
  return owner == thread;
}

void* CBlockPool::AllocateSlow(std::size_t size) {
  if (size != m_size) return ::operator new(size);
  if (!IsOwner(ThisThread())) return AllocateMore();
  void* record = m_ownHead;
  if (!record) {
    uint32_t taken = 0;
    record = TakeRecords(kBatch, taken);
    m_ownCount = taken;
  }
  m_ownHead = NextOf(record);
  --m_ownCount;
  platform::UnpoisonKept(record, m_size);
  return record;
}

void* CBlockPool::AllocateMore() {
  BlockPoolThreadCache& cache = t_cache;
  uint32_t way = cache.WayOf(*this);
  void* record = cache.head[way];
  if (record) {
    cache.head[way] = NextOf(record);
    --cache.count[way];
    m_cached.fetch_sub(1, std::memory_order_relaxed);
  } else {
    uint32_t taken = 0;
    record = TakeRecords(kBatch, taken);
    cache.head[way] = NextOf(record);
    cache.count[way] = taken - 1;
    m_cached.fetch_add(taken - 1, std::memory_order_relaxed);
  }
  platform::UnpoisonKept(record, m_size);
  return record;
}

void* CBlockPool::TakeRecords(uint32_t count, uint32_t& taken) {
  Lock hold(m_lock);
  void* list = nullptr;
  taken = 0;
  while (taken < count) {
    Slab* slab = m_current;
    if (!slab || (!slab->free && slab->used == m_perSlab)) {
      try {
        slab = TakeSlab();
      } catch (const std::bad_alloc&) {
        if (taken > 0) break;  // the records had are enough for now
        throw;
      }
      m_current = slab;
    }
    // Freed records of the slab first, then a run of untouched ones.
    while (taken < count && slab->free) {
      void* record = slab->free;
      slab->free = NextOf(record);
      ++slab->live;
      SetNext(record, list);
      list = record;
      ++taken;
    }
    uint32_t run = std::min(count - taken, m_perSlab - slab->used);
    // Linked from the last down, so that the run is handed out in rising addresses: a list
    // built record by record then lies in memory in its own order, and a walk of it reads on.
    uint8_t* first = slab->Records() + std::size_t{slab->used} * m_size;
    for (uint32_t i = run; i > 0; --i) {
      uint8_t* record = first + std::size_t{i - 1} * m_size;
      SetNext(record, list);
      list = record;
    }
    slab->used += run;
    slab->live += run;
    taken += run;
  }
  return list;
}

void CBlockPool::Free(void* record, std::size_t size) noexcept {
  if (record && size == m_size && m_owner.load(std::memory_order_relaxed) == ThisThread() &&
      m_ownCount < kCacheLimit) {
    platform::PoisonKept(record, m_size);
    SetNext(record, m_ownHead);
    m_ownHead = record;
    ++m_ownCount;
    return;
  }
  FreeSlow(record, size);
}

void CBlockPool::FreeSlow(void* record, std::size_t size) noexcept {
  if (!record) return;
  if (size != m_size) {
    ::operator delete(record);
    return;
  }
  platform::PoisonKept(record, m_size);
  if (!IsOwner(ThisThread())) {
    FreeMore(record);
    return;
  }
  SetNext(record, m_ownHead);
  m_ownHead = record;
  if (++m_ownCount > kCacheLimit) GiveBackBatch(m_ownHead, m_ownCount);
}

void CBlockPool::FreeMore(void* record) noexcept {
  BlockPoolThreadCache& cache = t_cache;
  uint32_t way = cache.WayOf(*this);
  SetNext(record, cache.head[way]);
  cache.head[way] = record;
  m_cached.fetch_add(1, std::memory_order_relaxed);
  if (++cache.count[way] > kCacheLimit) {
    GiveBackBatch(cache.head[way], cache.count[way]);
    m_cached.fetch_sub(kBatch, std::memory_order_relaxed);
  }
}

void CBlockPool::GiveBackBatch(void*& head, uint32_t& count) noexcept {
  // Too many kept: a batch goes back, so that emptied slabs can go back to the heap.
  void* back = head;
  void* last = back;
  for (uint32_t i = 1; i < kBatch; ++i) last = NextOf(last);
  head = NextOf(last);
  SetNext(last, nullptr);
  count -= kBatch;
  GiveBack(back, kBatch);
}

namespace {
bool IsIn(const void* record, const void* slab) {
  return reinterpret_cast<std::uintptr_t>(record) - reinterpret_cast<std::uintptr_t>(slab) < kSlabBytes;
}
}  // namespace

void CBlockPool::GiveBack(void* records, uint32_t count) noexcept {
  Lock hold(m_lock);
  uint32_t i = 0;
  while (i < count && records) {
    // Records go back in runs from one slab: the last one found is tried first, and the run
    // is counted off the slab at once.
    Slab* slab = m_lastFound && IsIn(records, m_lastFound) ? m_lastFound : (m_lastFound = SlabOf(records));
    void* next = NextOf(records);
    if (!slab) {
      platform::UnpoisonKept(records, m_size);
      ::operator delete(records);
      records = next;
      ++i;
      continue;
    }
    uint32_t run = 0;
    do {
      SetNext(records, slab->free);
      slab->free = records;
      ++run;
      records = next;
      if (i + run == count || !records || !IsIn(records, slab)) break;
      next = NextOf(records);
    } while (true);
    i += run;
    slab->live -= run;
    if (slab == m_current) continue;
    if (slab->live == 0) {
      Forget(slab);
      continue;
    }
    if (!slab->partial) {
      slab->partial = true;
      slab->prev = nullptr;
      slab->next = m_partial;
      if (m_partial) m_partial->prev = slab;
      m_partial = slab;
    }
  }
}

void CBlockPool::Forget(Slab* slab) noexcept {
  if (slab == m_lastFound) m_lastFound = nullptr;
  if (slab->partial) {
    (slab->prev ? slab->prev->next : m_partial) = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
  }
  m_slabs.erase(std::lower_bound(m_slabs.begin(), m_slabs.end(), slab, std::less<>()));
  DeleteSlab(slab);
}
