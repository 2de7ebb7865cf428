// The converted-sequence event.
#include "song/SeqEvent.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "song/BlockPool.h"
#include "song/MemStream.h"
#include "song/MidiMsg.h"
#include "song/ShortBytes.h"
#include "song/SmfDialect.h"

void* CSeqEvent::operator new(std::size_t size) { return PooledRecords<CSeqEvent>::New(size); }

void* CSeqEvent::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return PooledRecords<CSeqEvent>::NewOrNull(size);
}

void CSeqEvent::operator delete(void* p, std::size_t size) noexcept {
  PooledRecords<CSeqEvent>::Delete(p, size);
}

// Runs only when a constructor throws after a nothrow new; the size passed back is the class's
// own, as class-specific allocation of this type gives.
void CSeqEvent::operator delete(void* p, const std::nothrow_t&) noexcept {
  PooledRecords<CSeqEvent>::Delete(p, sizeof(CSeqEvent));
}

CSeqEvent::CSeqEvent(uint32_t tick, uint32_t length, const uint8_t* bytes, uint32_t valueA,
                     uint32_t valueB)
    : m_tick(tick), m_valueA(valueA), m_valueB(valueB) {
  // A new event has no bytes of its own that these could be, and no block to free.
  if (length <= kInlineBytes) {
    // A null bytes pointer leaves the inline bytes zero while the length is still stored.
    if (bytes) CopyShortBytes(m_inline, bytes, length);
    m_length = length;
    return;
  }
  Assign(bytes, length);
}

CSeqEvent::CSeqEvent(const CSeqEvent& other)
    : m_tick(other.m_tick),
      m_valueA(other.m_valueA),
      m_valueB(other.m_valueB),
      m_dropped(other.m_dropped) {
  Assign(other.GetData(), other.m_length);
}

CSeqEvent& CSeqEvent::operator=(const CSeqEvent& other) {
  if (this == &other) return *this;
  // Data first: if Assign throws for lack of memory, tick, values and dropped flag keep their old
  // contents.
  Assign(other.GetData(), other.m_length);
  m_tick = other.m_tick;
  m_valueA = other.m_valueA;
  m_valueB = other.m_valueB;
  m_dropped = other.m_dropped;
  return *this;
}

void CSeqEvent::Assign(const uint8_t* bytes, uint32_t length) {
  if (length <= kInlineBytes) {
    // Read whole before the store: the bytes may be this event's own.
    uint8_t copy[kInlineBytes] = {};
    if (bytes) CopyShortBytes(copy, bytes, length);
    // All 16 inline bytes are written, so bytes past the new length are zero rather than left from
    // older data.
    std::memcpy(m_inline, copy, kInlineBytes);
    // Only now: the bytes may have been in the old block.
    if (m_heap) m_heap.reset();
    m_length = length;
    return;
  }
  // The old block is replaced only after the new one is filled, so copying from this event's own
  // heap data still reads valid bytes; a failed allocation throws and leaves the event unchanged.
  std::unique_ptr<uint8_t[]> heap(new (std::nothrow) uint8_t[length]);
  if (!heap) throw kErrOutOfMemory;
  if (bytes) std::memcpy(heap.get(), bytes, length);
  m_heap = std::move(heap);
  m_length = length;
}

int CSeqEvent::GetKind() const {
  const uint8_t* d = GetData();
  // A 9n status yields 6 before any other test, whatever else the data holds.
  if (m_length >= 1 && (d[0] & 0xF0) == 0x90) return 6;
  if (m_length >= 3 && d[0] == 0xFF && d[1] == 0x51 && d[2] == 0x03) return 1;
  if (m_length < 2 || d[0] != 0xF0) return 0;
  // F0, a variable-length size, then 43 79 06, the group and the command.
  uint32_t i = 1;
  while (i < m_length && (d[i] & 0x80) && i < 5) ++i;
  ++i;
  if (i + 5 > m_length) return 0;
  if (d[i] != kDialectMakerId || d[i + 1] != 0x79 || d[i + 2] != 0x06) return 0;
  uint8_t group = d[i + 3];
  uint8_t command = d[i + 4];
  if (group == 0x7F && command == 0x08) return 2;
  if (group == 0x7D && command == 0x10) return 3;
  if (group == 0x7F && command == 0x0B) return 4;
  if (group == 0x7F && command == 0x00) return 5;
  return 0;
}

bool IsSameEvent(const CMidiMsg& message, const CSeqEvent& event) {
  if (message.GetTick() != event.GetTick() || message.GetLength() != event.GetLength())
    return false;
  if (message.GetEndTick() != event.GetValue() || message.GetExtra() != event.GetExtra())
    return false;
  // Lengths are already equal, so reading message-length bytes from the event stays within its
  // data.
  return std::equal(message.GetData(), message.GetData() + message.GetLength(), event.GetData());
}
