// The output file being built.
#include "plugins/midigate/SmfImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "plugins/midigate/TrackCursor.h"
#include "song/MemStream.h"
#include "song/SmfDialect.h"

namespace midigate {

namespace {

// The image is handed on with 32-bit sizes whose top bit marks an error.
constexpr uint64_t kMaxImageSize = std::numeric_limits<int32_t>::max();

}  // namespace

// Builds the fixed front of the file: the header chunk, the "MTrk" tag and four zero bytes that
// stand for the track length until Finish overwrites them.
CSmfImage::CSmfImage(uint16_t division) {
  CMemStream header;
  WriteSmfHeader(header, 0, 1, division);
  Append(header.GetData(), static_cast<uint32_t>(header.GetSize()));
  Append(kSmfTrackId, sizeof kSmfTrackId);
  const uint8_t length[4] = {0, 0, 0, 0};  // patched by Finish
  Append(length, sizeof length);
  // Events start here, so Finish measures the track length from this offset and finds the
  // placeholder four bytes before it.
  m_trackStart = m_size;
}

CSmfImage::~CSmfImage() { std::free(m_data); }

// The new capacity is the largest of needed, twice the old capacity (capped at the limit) and 64;
// for example, 100 bytes needing 130 grows to 200, and an empty image gets 64.
void CSmfImage::Grow(uint64_t needed) {
  if (needed > kMaxImageSize) Fail();
  uint64_t capacity = std::max<uint64_t>({needed, std::min<uint64_t>(uint64_t{m_capacity} * 2, kMaxImageSize), 64});
  auto* grown = static_cast<uint8_t*>(std::realloc(m_data, static_cast<size_t>(capacity)));
  if (!grown) Fail();
  m_data = grown;
  m_capacity = static_cast<uint32_t>(capacity);
}

// Takes the slow path for long deltas and full buffers; m_size counts only the delta bytes, and
// the caller adds its n bytes after storing them.
uint8_t* CSmfImage::PutAnyDelta(uint64_t tick, uint64_t n) {
  if (tick < m_lastTick) Fail();
  uint64_t delta = tick - m_lastTick;
  // A longer delta has no four-byte quantity; readers of the file could not take it.
  if (delta > kMaxVarLenValue) Fail();
  uint32_t deltaBytes = VarLenBytes(static_cast<uint32_t>(delta));
  // m_size never exceeds m_capacity, so this subtraction cannot wrap.
  if (deltaBytes + n > m_capacity - m_size) Grow(m_size + deltaBytes + n);
  uint8_t* p = PutVarLen(m_data + m_size, static_cast<uint32_t>(delta));
  m_size += deltaBytes;
  m_lastTick = tick;
  return p;
}

void CSmfImage::Append(const uint8_t* bytes, uint32_t n) {
  // The sum is widened to 64 bits so a large n cannot wrap before Grow checks it against the
  // limit.
  if (n > m_capacity - m_size) Grow(uint64_t{m_size} + n);
  if (n > 0) std::memcpy(m_data + m_size, bytes, n);
  m_size += n;
}

void CSmfImage::WriteEvent(uint64_t tick, const uint8_t* bytes, uint32_t n) {
  uint8_t* p = PutDelta(tick, n);
  if (n > 0) std::memcpy(p, bytes, n);
  m_size += n;
}

void CSmfImage::WriteSysEx(uint64_t tick, const uint8_t* raw, uint32_t n) {
  // raw[0] is replaced by F0 and the rest of the stored event is copied behind it; an n of 0 or 1
  // writes a lone F0.
  uint32_t body = n > 1 ? n - 1 : 0;
  uint8_t* p = PutDelta(tick, uint64_t{body} + 1);
  p[0] = kStatusSysEx;
  if (body > 0) std::memcpy(p + 1, raw + 1, body);
  m_size += body + 1;
}

void CSmfImage::WriteMeta(uint64_t tick, uint8_t type, const uint8_t* data, uint32_t n) {
  // Layout is FF, type, length, data; for example, n = 200 needs a two-byte length, so 204 bytes
  // are reserved.
  uint32_t lengthBytes = VarLenBytes(n);
  uint8_t* p = PutDelta(tick, uint64_t{n} + 2 + lengthBytes);
  p[0] = kStatusMeta;
  p[1] = type;
  p = PutVarLen(p + 2, n);
  if (n > 0) std::memcpy(p, data, n);
  m_size += n + 2 + lengthBytes;
}

void CSmfImage::Finish(uint64_t endTick) {
  // Taking the later of the two ticks keeps the end event from moving backwards, which PutDelta
  // would reject.
  WriteMeta(endTick > m_lastTick ? endTick : m_lastTick, kMetaEndOfTrack, nullptr, 0);
  uint32_t length = m_size - m_trackStart;
  uint8_t* p = m_data + m_trackStart - 4;
  p[0] = static_cast<uint8_t>(length >> 24);
  p[1] = static_cast<uint8_t>(length >> 16);
  p[2] = static_cast<uint8_t>(length >> 8);
  p[3] = static_cast<uint8_t>(length);
}

uint32_t CSmfImage::CopyTo(CnvParam& param) const {
  uint32_t size = m_size;
  // A size at or above CNVERR_FAILED could not be told apart from that error in the 32-bit result.
  if (size >= CNVERR_FAILED) Fail();
  if (!param.dst || size > param.dstSize) return CNVERR_DSTSIZE;
  std::memcpy(param.dst, m_data, size);
  param.dstSize = size;
  return size;
}

}  // namespace midigate
