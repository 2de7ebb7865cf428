// Small readers and writers of bytes, big-endian numbers and variable-length quantities.
#include "plugins/velkgate/ByteHelpers.h"

#include <new>

#include "plugins/velkgate/VelkgateFlags.h"
#include "song/MemStream.h"

namespace velkgate {

int GetChipGeneration() { return 3; }

uint32_t ReadVlq(CMemStream& stream) {
  uint32_t value = 0;
  uint8_t b = 0;
  do {
    stream.ReadByte(b);
    value = (value << 7) | (b & 0x7F);
  } while (b & 0x80);
  return value;
}

// Running out of memory reaches callers as kErrOutOfMemory, the plug-in's thrown error value,
// instead of std::bad_alloc.
void AppendBytes(std::vector<uint8_t>& buffer, const uint8_t* bytes, uint32_t n) {
  try {
    buffer.insert(buffer.end(), bytes, bytes + n);
  } catch (const std::bad_alloc&) {
    throw kErrOutOfMemory;
  }
}

void AppendByteGrowing(std::vector<uint8_t>& buffer, uint8_t value) {
  AppendBytes(buffer, &value, 1);
}

void AppendBE16(std::vector<uint8_t>& buffer, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  AppendBytes(buffer, bytes, 2);
}

void AppendBE32(std::vector<uint8_t>& buffer, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  AppendBytes(buffer, bytes, 4);
}

void AppendLongVlq(std::vector<uint8_t>& buffer, uint32_t value) {
  uint8_t bytes[5];
  // EncodeVlq returns the one to five bytes it used, and AppendShort copies just those.
  AppendShort(buffer, bytes, EncodeVlq(value, bytes));
}

void WriteVlq(CMemStream& stream, uint32_t value) {
  uint8_t bytes[5];
  stream.Write(bytes, EncodeVlq(value, bytes));
}

// Reverses the byte order; for example, 0x11223344 becomes 0x44332211.
uint32_t SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

bool IsValidStreamPcmRate(uint32_t rate) {
  constexpr uint32_t kFirst = 4125;
  constexpr uint32_t kLast = 48000;
  constexpr uint32_t kStep = 375;
  // Accepts 4125 plus a whole number of steps up to 48000; for example, 4500 passes and 4200
  // fails. (48000 - 4125) / 375 = 117 steps, giving 118 rates.
  return rate >= kFirst && rate <= kLast && (rate - kFirst) % kStep == 0;
}

}  // namespace velkgate
