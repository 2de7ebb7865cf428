// Fixed-size records taken from 64 KiB slabs.
#include "song/BlockPool.h"

#include <algorithm>
#include <functional>
#include <new>
#include <thread>

namespace {
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kHeaderBytes = 64;
}  // namespace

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
    : m_size(size), m_perSlab(static_cast<uint32_t>((kSlabBytes - kHeaderBytes) / size)) {
  static_assert(sizeof(Slab) <= kHeaderBytes);
}

CBlockPool::~CBlockPool() {
  for (Slab* slab : m_slabs) {
    slab->~Slab();
    ::operator delete(slab);
  }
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
  if (size != m_size) return ::operator new(size);
  Lock hold(m_lock);
  Slab* slab = m_current;
  if (!slab || (!slab->free && slab->used == m_perSlab)) slab = m_current = TakeSlab();
  void* record = slab->free;
  if (record) {
    slab->free = *static_cast<void**>(record);
  } else {
    record = slab->Records() + std::size_t{slab->used++} * m_size;
  }
  ++slab->live;
  return record;
}

void CBlockPool::Free(void* record, std::size_t size) noexcept {
  if (!record) return;
  if (size != m_size) {
    ::operator delete(record);
    return;
  }
  Lock hold(m_lock);
  Slab* slab = SlabOf(record);
  if (!slab) {
    ::operator delete(record);
    return;
  }
  *static_cast<void**>(record) = slab->free;
  slab->free = record;
  --slab->live;
  if (slab == m_current) return;
  if (slab->live == 0) {
    Forget(slab);
    return;
  }
  if (!slab->partial) {
    slab->partial = true;
    slab->prev = nullptr;
    slab->next = m_partial;
    if (m_partial) m_partial->prev = slab;
    m_partial = slab;
  }
}

void CBlockPool::Forget(Slab* slab) noexcept {
  if (slab->partial) {
    (slab->prev ? slab->prev->next : m_partial) = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
  }
  m_slabs.erase(std::lower_bound(m_slabs.begin(), m_slabs.end(), slab, std::less<>()));
  slab->~Slab();
  ::operator delete(slab);
}
