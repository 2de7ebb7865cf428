// The device tempo message of the song data: F0 len 43 79 06 7D 10, 7-bit groups, F7.
#include "plugins/velkgate/TempoMessage.h"

#include "song/SmfDialect.h"

namespace velkgate {

namespace {

// The tempo bytes start after F0, the length byte and the five bytes 43 79 06 7D 10.
constexpr uint32_t kTempoAt = 7;
// Three 7-bit groups hold 21 bits; a larger tempo needs a fourth group.
constexpr uint32_t kThreeGroupMax = 0x1FFFFF;

// Joins 7-bit groups high first, dropping bit 7 of each: 1E 42 20 gives 491520 + 8448 + 32 =
// 500000.
uint32_t Groups(const uint8_t* p, uint32_t count) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) value = (value << 7) | (p[i] & 0x7F);
  return value;
}

}  // namespace

bool ReadTempoMessage(const uint8_t* bytes, uint32_t n, uint32_t& usPerQuarter) {
  if (n < kTempoAt + 3) return false;
  const uint8_t* p = bytes + kTempoAt;
  // With bit 7 set on byte 7, byte 9 decides the form; otherwise the length byte does.
  bool four = (p[0] & 0x80) ? (p[2] & 0x80) != 0 : bytes[1] == 10;
  uint32_t count = four ? 4 : 3;
  if (n < kTempoAt + count) return false;
  usPerQuarter = Groups(p, count);
  return true;
}

bool ReadTempoPayload(const uint8_t* payload, uint32_t n, uint32_t sysexLength,
                      uint32_t& usPerQuarter) {
  // Read as a variable-length number; false when no byte within n has bit 7 clear to end it.
  if (n > 0 && (payload[0] & 0x80)) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i) {
      value = (value << 7) | (payload[i] & 0x7F);
      if (!(payload[i] & 0x80)) {
        usPerQuarter = value;
        return true;
      }
    }
    return false;
  }
  uint32_t count = sysexLength == 10 ? 4 : 3;
  if (n < count) return false;
  usPerQuarter = Groups(payload, count);
  return true;
}

std::vector<uint8_t> MakeTempoMessage(uint32_t usPerQuarter) {
  // The length byte counts the five header bytes, the groups and F7.
  uint32_t count = usPerQuarter > kThreeGroupMax ? 4 : 3;
  std::vector<uint8_t> out = {0xF0, static_cast<uint8_t>(6 + count), kDialectMakerId,
                              kDialectModelId, kDialectDeviceId, kGroupSong, kSongTempo};
  for (uint32_t i = count; i-- > 0;) out.push_back(static_cast<uint8_t>((usPerQuarter >> (7 * i)) & 0x7F));
  out.push_back(0xF7);
  return out;
}

}  // namespace velkgate
