// The song-data dialect of Standard MIDI Files: header, device frame, packing and tempo rules.
#include "song/SmfDialect.h"

#include <algorithm>
#include <cstring>

#include "song/MemStream.h"
#include "song/SmfStreamReaders.h"

// ---- Header --------------------------------------------------------------------------------

bool ReadSmfHeader(const uint8_t* image, uint32_t size, SmfHeader& out) {
  // The 14-byte minimum covers every read below; the 32-bit length field at bytes 4..7 is not
  // checked.
  if (!image || size < kSmfHeaderSize) return false;
  if (std::memcmp(image, kSmfHeaderId, 4) != 0) return false;
  uint16_t format = GetBE16(image + 8);
  if (format > kDialectMaxFormat) return false;
  out.format = format;
  out.trackCount = GetBE16(image + 10);
  out.division = GetBE16(image + 12);
  return true;
}

void WriteSmfHeader(CMemStream& out, uint16_t format, uint16_t trackCount, uint16_t division) {
  out.Write(kSmfHeaderId, 4);
  out.WriteBE32(kSmfHeaderLength);
  out.WriteBE16(format);
  out.WriteBE16(trackCount);
  out.WriteBE16(division);
}

// ---- Meta events ---------------------------------------------------------------------------

bool IsValidTimeSignature(const uint8_t* data, uint32_t n) {
  if (!data || n < 2) return false;
  // The denominator is a power of two, so 1..5 allows 2 to 32.
  return data[0] >= 1 && data[0] <= 64 && data[1] >= 1 && data[1] <= 5;
}

bool IsValidKeySignature(const uint8_t* data, uint32_t n) {
  if (!data || n < 1) return false;
  int key = static_cast<int8_t>(data[0]);
  return key >= -7 && key <= 7;
}

namespace {

// High nibble 0..6 and low nibble 1..7: 0x31 passes, 0x30 and 0x78 fail.
bool IsChordNote(uint8_t b) { return (b >> 4) <= 6 && (b & 0x0F) >= 1 && (b & 0x0F) <= 7; }

bool IsStreamSlot(uint8_t s) { return s >= kFirstDialectStreamSlot && s <= kLastDialectStreamSlot; }

}  // namespace

bool IsValidChord(const uint8_t* data, uint32_t n) {
  // Indexes start at 3 because the data begins 43 7B 01; six bytes reach the bass, and a bass of
  // 7F needs no seventh byte.
  if (!data || n < 6 || !IsChordNote(data[3]) || data[4] > 34) return false;
  if (data[5] == 0x7F) return true;
  return IsChordNote(data[5]) && n >= 7 && data[6] <= 34;
}

// ---- Device records as the readers take them -----------------------------------------------

bool IsValidStreamSetting(const DialectMessage& m) {
  const uint8_t* p = m.payload;
  switch (m.command) {
    case kDeviceStreamPair: return m.payloadSize >= 3 && p[0] <= 1 && IsStreamSlot(p[1]) && IsStreamSlot(p[2]);
    case kDeviceStreamSwitch: return m.payloadSize >= 1 && p[0] <= 1;
    case kDeviceStreamSlot: return m.payloadSize >= 3 && IsStreamSlot(p[0]) && p[1] <= 2;
    default: return false;
  }
}

bool ClampVoicePcmRate(uint16_t& rate) {
  // 1000 becomes 1500 and 50000 becomes 48000, each returning true; a rate already in range is
  // left and gives false.
  if (rate >= kMinDialectPcmRate && rate <= kMaxDialectPcmRate) return false;
  rate = rate < kMinDialectPcmRate ? kMinDialectPcmRate : kMaxDialectPcmRate;
  return true;
}

std::vector<uint8_t> UnpackDialectBytes(const uint8_t* packed, uint32_t n) {
  std::vector<uint8_t> plain(UnpackedSize7In8(n));
  // The resize keeps only what Unpack7In8 wrote: 9 packed bytes give 7 plain ones, the lone ninth
  // byte being a header without data.
  if (!plain.empty()) plain.resize(Unpack7In8(packed, n, plain.data()));
  return plain;
}

std::vector<uint8_t> TakeVoiceBlock(const std::vector<uint8_t>& plain, size_t& pos, uint32_t size) {
  std::vector<uint8_t> block(size, 0);
  // A pos at or past the end copies nothing and leaves pos as it is; a block of 10 with 4 bytes
  // left copies 4, keeps 6 zero and moves pos by 4.
  const size_t n = pos < plain.size() ? std::min<size_t>(size, plain.size() - pos) : 0;
  std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(pos), n, block.begin());
  pos += n;
  return block;
}

// ---- Tempo ---------------------------------------------------------------------------------

namespace {

constexpr uint64_t kMinBpm = 20;
constexpr uint64_t kMaxBpm = 255;
constexpr uint32_t kSlowestQuarter = 3000000;  // 20 beats per minute
constexpr uint32_t kFastestQuarter = 235294;   // 255 beats per minute

// Rounded beats per minute of a quarter length; a zero length is taken as infinitely fast.
uint64_t BeatsPerMinute(uint64_t usPerQuarter) {
  if (usPerQuarter == 0) return UINT64_MAX;
  // Rounded to nearest: 500000 gives (250000 + 60000000) / 500000 = 120, and the limits 3000000
  // and 235294 round to 20 and 255.
  return (usPerQuarter / 2 + 60000000) / usPerQuarter;
}

}  // namespace

uint32_t ClampTickTempo(uint32_t usPerTick, uint32_t division, bool* clamped) {
  if (clamped) *clamped = false;
  // Without a division no quarter length can be formed, so nothing is checked and clamped stays
  // false.
  if (division == 0) return usPerTick;
  uint64_t bpm = BeatsPerMinute(QuarterTempoOfTickTempo(usPerTick, division));
  uint32_t result = usPerTick;
  if (bpm < kMinBpm) {
    // The limit quarter is divided back into ticks, rounded: at division 480, 10000 us per tick is
    // 4800000 per quarter, 13 bpm, and becomes (240 + 3000000) / 480 = 6250.
    result = (division / 2 + kSlowestQuarter) / division;
  } else if (bpm > kMaxBpm) {
    result = (division / 2 + kFastestQuarter) / division;
  }
  // Set from the result, not from the branch, so a limit that rounds back to the input reports
  // false.
  if (clamped) *clamped = result != usPerTick;
  return result;
}

uint32_t ClampQuarterTempo(uint32_t usPerQuarter, bool* clamped) {
  uint64_t bpm = BeatsPerMinute(usPerQuarter);
  uint32_t result = usPerQuarter;
  if (bpm < kMinBpm) {
    result = kSlowestQuarter;
  } else if (bpm > kMaxBpm) {
    result = kFastestQuarter;
  }
  if (clamped) *clamped = result != usPerQuarter;
  return result;
}

// ---- Device messages -----------------------------------------------------------------------

bool ParseDialectMessage(const uint8_t* data, uint32_t size, DialectMessage& out) {
  if (!data || size < 5) return false;
  if (data[0] != kDialectMakerId || data[1] != kDialectModelId) return false;
  uint8_t device = data[2];
  if (device != kDialectDeviceId) {
    // Device 07 passes only in the voice-definition form, group 7F command 01.
    bool voiceForm = device == kDialectVoiceDeviceId && data[3] == kGroupDevice &&
                     data[4] == kDeviceVoice;
    if (!voiceForm) return false;
  }
  out.device = device;
  out.group = data[3];
  out.command = data[4];
  out.payload = data + 5;
  out.payloadSize = size - 5;
  // Only one trailing F7 is dropped, and a payload of just F7 ends up empty.
  if (out.payloadSize > 0 && out.payload[out.payloadSize - 1] == 0xF7) --out.payloadSize;
  return true;
}

std::vector<uint8_t> MakeDialectMessage(uint8_t group, uint8_t command, const uint8_t* payload,
                                        uint32_t n) {
  std::vector<uint8_t> event;
  // Twelve covers F0, a length of up to five bytes, the five frame bytes and F7.
  event.reserve(n + 12);
  event.push_back(0xF0);
  // The length counts the payload and the six bytes around it: a one-byte payload gives F0 07 43
  // 79 06 7F 00 vv F7.
  AppendVarLen(event, n + kDialectFrameOverhead);
  event.insert(event.end(), {kDialectMakerId, kDialectModelId, kDialectDeviceId, group, command});
  if (n > 0) event.insert(event.end(), payload, payload + n);
  event.push_back(0xF7);
  return event;
}

std::vector<uint8_t> MakePackedDialectMessage(uint8_t group, uint8_t command, const uint8_t* head,
                                              uint32_t headSize, const uint8_t* plain, uint32_t n) {
  // The head stays plain and comes first; 9 plain bytes after it take 8 + 3 = 11 packed bytes.
  std::vector<uint8_t> payload(headSize + PackedSize7In8(n));
  if (headSize > 0) std::memcpy(payload.data(), head, headSize);
  if (n > 0) Pack7In8(plain, n, payload.data() + headSize);
  return MakeDialectMessage(group, command, payload.data(), static_cast<uint32_t>(payload.size()));
}

void WriteDialectMessage(CMemStream& out, const std::vector<uint8_t>& event) {
  out.Write(event.data(), static_cast<uint32_t>(event.size()));
}

uint32_t EncodeDialectTempo(uint32_t usPerQuarter, uint8_t (&groups)[4]) {
  // 500000 fits three groups: 500000 >> 14 = 30, (500000 >> 7) & 7F = 66 and 500000 & 7F = 32,
  // stored as 1E 42 20.
  uint32_t count = usPerQuarter > kTempoThreeGroupMax ? 4 : 3;
  for (uint32_t i = 0; i < count; ++i) {
    groups[i] = static_cast<uint8_t>((usPerQuarter >> (7 * (count - 1 - i))) & 0x7F);
  }
  return count;
}

std::vector<uint8_t> MakeTempoMessage(uint32_t usPerQuarter) {
  uint8_t groups[4];
  uint32_t count = EncodeDialectTempo(usPerQuarter, groups);
  return MakeDialectMessage(kGroupSong, kSongTempo, groups, count);
}

bool DecodeDialectTempo(const uint8_t* payload, uint32_t payloadSize, uint32_t messageLength,
                        uint32_t& usPerQuarter) {
  if (!payload || payloadSize == 0) return false;
  // A first byte with bit 7 set is read as a variable-length number; an int thrown from ReadVarLen
  // turns into false.
  if (payload[0] & 0x80) {
    const uint8_t* p = payload;
    try {
      usPerQuarter = ReadVarLen(&p, payload + payloadSize);
    } catch (int) {
      return false;
    }
    return true;
  }
  // A length field of 10 is four groups plus the six frame bytes; any other is taken as three, so
  // 1E 42 20 gives back 500000.
  uint32_t count = messageLength == 10 ? 4 : 3;
  if (payloadSize < count) return false;
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) value = (value << 7) | (payload[i] & 0x7F);
  usPerQuarter = value;
  return true;
}

std::vector<uint8_t> MakeMasterVolumeMessage(uint8_t volume) {
  return MakeDialectMessage(kGroupDevice, kDeviceMasterVolume, &volume, 1);
}

// ---- 7-in-8 packing ------------------------------------------------------------------------

uint32_t Pack7In8(const uint8_t* bytes, uint32_t n, uint8_t* out) {
  uint32_t written = 0;
  for (uint32_t i = 0; i < n; i += 7) {
    // The last group may be short: 9 bytes pack as 8 bytes for the first seven and 3 for the last
    // two, 11 in all.
    uint32_t group = n - i < 7 ? n - i : 7;
    uint8_t header = 0;
    for (uint32_t k = 0; k < group; ++k) {
      // Bit 6 of the header carries bit 7 of the group's first byte, and so on down.
      if (bytes[i + k] & 0x80) header |= static_cast<uint8_t>(0x40 >> k);
    }
    out[written++] = header;
    for (uint32_t k = 0; k < group; ++k) out[written++] = bytes[i + k] & 0x7F;
  }
  return written;
}

uint32_t Unpack7In8(const uint8_t* bytes, uint32_t n, uint8_t* out) {
  uint32_t written = 0;
  for (uint32_t i = 0; i < n; i += 8) {
    uint32_t group = n - i < 8 ? n - i : 8;
    if (group < 2) break;  // a lone header byte carries no data
    uint8_t header = bytes[i];
    for (uint32_t k = 1; k < group; ++k) {
      // Header bit 6 goes back onto the first data byte, bit 5 onto the second, mirroring
      // Pack7In8.
      uint8_t high = (header & (0x40 >> (k - 1))) ? 0x80 : 0;
      out[written++] = static_cast<uint8_t>((bytes[i + k] & 0x7F) | high);
    }
  }
  return written;
}
