// Small readers and writers of bytes, big-endian numbers and variable-length quantities.
#pragma once

#include <cstdint>
#include <vector>

#include "song/MemStream.h"

namespace velkgate {

/// One byte at the cursor; throws -48 at the end.
inline uint8_t ReadByteAt(const uint8_t*& cursor, const uint8_t* end) {
  if (cursor >= end) throw kErrEndOfData;
  return *cursor++;
}
/// A variable-length quantity (7 bits a byte, high bit on all but the last). No limit on the
/// count of bytes (the value keeps its low 32 bits), but never past end: throws -48 there.
inline uint32_t ReadVlq(const uint8_t*& cursor, const uint8_t* end) {
  uint32_t value = 0;
  uint8_t b = 0;
  do {
    b = ReadByteAt(cursor, end);
    value = (value << 7) | (b & 0x7F);
  } while (b & 0x80);
  return value;
}
/// The same from a stream (throws -48 when it ends first).
uint32_t ReadVlq(CMemStream& stream);

/// Appends to a growing buffer; throws -108 when memory runs out.
void AppendBE16(std::vector<uint8_t>& buffer, uint16_t value);
void AppendBE32(std::vector<uint8_t>& buffer, uint32_t value);
void AppendBytes(std::vector<uint8_t>& buffer, const uint8_t* bytes, uint32_t n);
/// The same when the buffer must grow first, or for a quantity of more than one byte.
void AppendByteGrowing(std::vector<uint8_t>& buffer, uint8_t value);
void AppendLongVlq(std::vector<uint8_t>& buffer, uint32_t value);
/// The one to five bytes of a variable-length quantity into out; returns their count.
inline uint32_t EncodeVlq(uint32_t value, uint8_t (&out)[5]) {
  if (value < 0x80) {
    out[0] = static_cast<uint8_t>(value);
    return 1;
  }
  uint8_t reversed[5];
  uint32_t n = 0;
  do {
    reversed[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b = reversed[n - 1 - i];
    out[i] = i + 1 < n ? static_cast<uint8_t>(b | 0x80) : b;
  }
  return n;
}

// Encoders append a few bytes per event: inline while the buffer has room.
inline void AppendByte(std::vector<uint8_t>& buffer, uint8_t value) {
  if (buffer.size() < buffer.capacity()) buffer.push_back(value);
  else AppendByteGrowing(buffer, value);
}
/// Small runs: the room is taken at once and filled byte by byte. A range insert, or a push
/// per byte, costs more than the few bytes.
inline void AppendShort(std::vector<uint8_t>& buffer, const uint8_t* bytes, uint32_t n) {
  const size_t at = buffer.size();
  if (buffer.capacity() - at < n) return AppendBytes(buffer, bytes, n);
  buffer.resize(at + n);
  uint8_t* out = buffer.data() + at;
  for (uint32_t i = 0; i < n; ++i) out[i] = bytes[i];
}
/// One to five bytes; 0 is a single 0x00.
inline void AppendVlq(std::vector<uint8_t>& buffer, uint32_t value) {
  if (value < 0x80) AppendByte(buffer, static_cast<uint8_t>(value));
  else AppendLongVlq(buffer, value);
}
void WriteVlq(CMemStream& stream, uint32_t value);

uint32_t SwapBytes32(uint32_t v);
/// One of the 118 stream-PCM rates 4125..48000 Hz in steps of 375.
bool IsValidStreamPcmRate(uint32_t rate);

}  // namespace velkgate
