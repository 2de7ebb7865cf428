// Fixed-size records taken from 64 KiB slabs.
#include "song/BlockPool.h"

#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kHeaderBytes = 64;
}  // namespace

// The header sits at the start of its aligned slab, so a record finds it by masking its address.
struct CBlockPool::Slab {
  CBlockPool* pool;
  Slab* prev;  // in the pool's partial list
  Slab* next;
  void* free;  // freed records, linked through their first bytes
  uint32_t used;  // records handed out from the untouched end, freed ones included
  uint32_t live;
  bool partial;

  uint8_t* Records() { return reinterpret_cast<uint8_t*>(this) + kHeaderBytes; }
  static Slab* Of(void* record) {
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(record) & ~(kSlabBytes - 1));
  }
};
CBlockPool::CBlockPool(std::size_t size)
    : m_size(size), m_perSlab(static_cast<uint32_t>((kSlabBytes - kHeaderBytes) / size)) {
  static_assert(sizeof(Slab) <= kHeaderBytes);
}

CBlockPool::Slab* CBlockPool::TakeSlab() {
  if (Slab* slab = m_partial) {
    m_partial = slab->next;
    if (m_partial) m_partial->prev = nullptr;
    slab->partial = false;
    return slab;
  }
  void* raw = std::aligned_alloc(kSlabBytes, kSlabBytes);
  if (!raw) throw std::bad_alloc();
  return new (raw) Slab{this, nullptr, nullptr, nullptr, 0, 0, false};
}

void* CBlockPool::Allocate(std::size_t size) {
  if (size != m_size) return ::operator new(size);
  std::lock_guard<std::mutex> hold(m_lock);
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
  // The slab's own pool: a record may be freed through another copy of this code.
  Slab* slab = Slab::Of(record);
  slab->pool->Release(slab, record);
}

void CBlockPool::Release(Slab* slab, void* record) noexcept {
  std::lock_guard<std::mutex> hold(m_lock);
  *static_cast<void**>(record) = slab->free;
  slab->free = record;
  --slab->live;
  if (slab == m_current) return;
  if (slab->live == 0) {
    if (slab->partial) {
      (slab->prev ? slab->prev->next : m_partial) = slab->next;
      if (slab->next) slab->next->prev = slab->prev;
    }
    slab->~Slab();
    std::free(slab);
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
