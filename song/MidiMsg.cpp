// One event of a song's event list.
#include "song/MidiMsg.h"

#include <cstring>
#include <utility>

#include "song/BlockPool.h"
#include "song/ShortBytes.h"

// The size is passed on: the pool serves only sizeof(CMidiMsg), and any other size goes to the
// general heap.
void* CMidiMsg::operator new(std::size_t size) { return PooledRecords<CMidiMsg>::New(size); }

void* CMidiMsg::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return PooledRecords<CMidiMsg>::NewOrNull(size);
}

void CMidiMsg::operator delete(void* p, std::size_t size) noexcept {
  PooledRecords<CMidiMsg>::Delete(p, size);
}

// Called only when a constructor throws after the nothrow new. No size is given here, so the
// record's own size is passed.
void CMidiMsg::operator delete(void* p, const std::nothrow_t&) noexcept {
  PooledRecords<CMidiMsg>::Delete(p, sizeof(CMidiMsg));
}

CMidiMsg::CMidiMsg(uint32_t tick, uint32_t endTick, uint32_t length, const uint8_t* data,
                   uint32_t extra)
    : m_tick(tick), m_endTick(endTick), m_extra(extra) {
  // A new message has no block to free.
  if (length <= 16) {
    // Up to 16 bytes are copied inline with no heap work. Lengths from 17 to 20 also land inline,
    // but through Assign.
    if (data) CopyShortBytes(m_inline, data, length);
    m_length = length;
    return;
  }
  Assign(data, length);
}

CMidiMsg::CMidiMsg(const CMidiMsg& other)
    : m_tick(other.m_tick), m_endTick(other.m_endTick), m_extra(other.m_extra) {
  Assign(other.GetData(), other.m_length);
}

// The members start from their default initializers, so the move assignment sees no heap block to
// free and this never equals other.
CMidiMsg::CMidiMsg(CMidiMsg&& other) noexcept { *this = std::move(other); }

CMidiMsg& CMidiMsg::operator=(const CMidiMsg& other) {
  if (this != &other) {
    // The copy is built first, so a failed heap allocation throws before *this is changed.
    CMidiMsg copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CMidiMsg& CMidiMsg::operator=(CMidiMsg&& other) noexcept {
  if (this == &other) return *this;
  m_tick = other.m_tick;
  m_length = other.m_length;
  // All inline bytes are copied whatever the length. The source's length is set to 0, so its
  // GetData reads the inline bytes rather than the heap pointer it gave up.
  std::memcpy(m_inline, other.m_inline, kInlineBytes);
  m_heap = std::move(other.m_heap);
  m_endTick = other.m_endTick;
  m_extra = other.m_extra;
  m_spare = 0;
  other.m_length = 0;
  return *this;
}

// Any old heap block is freed first. Lengths over 20 get a zeroed block of exactly that size,
// which stays zero when data is null.
void CMidiMsg::Assign(const uint8_t* data, uint32_t length) {
  m_length = length;
  m_heap.reset();
  if (length > kInlineBytes) {
    m_heap.reset(new uint8_t[length]());
    if (data) std::memcpy(m_heap.get(), data, length);
  } else if (length > 0 && data) {
    std::memcpy(m_inline, data, length);
  }
  m_spare = 0;
}
