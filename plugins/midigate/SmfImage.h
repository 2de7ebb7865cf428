// The output file being built: a format-0 header, one track, events placed by absolute tick.
#pragma once

#include <cstdint>

#include "app/CnvParam.h"
#include "plugins/midigate/Failure.h"
#include "plugins/midigate/SmfBytes.h"

namespace midigate {

/// Builds "MThd" (format 0, one track) and one "MTrk" whose length is patched at the end. Events
/// are given by absolute tick; the delta in front of each is the distance to the event written
/// before it, so a dropped event's delta is carried to the next written one. A tick before the
/// last one, a delta over kMaxVarLenValue or an image past 2 GiB - 1 fails (CNVERR_FAILED), as
/// does running out of memory.
class CSmfImage {
 public:
  explicit CSmfImage(uint16_t division);
  ~CSmfImage();
  CSmfImage(const CSmfImage&) = delete;
  CSmfImage& operator=(const CSmfImage&) = delete;

  /// Writes the delta up to tick (never backwards) and the given bytes.
  void WriteEvent(uint64_t tick, const uint8_t* bytes, uint32_t n);
  /// A SysEx stored from its status byte (F0 or F7), written with the status F0.
  void WriteSysEx(uint64_t tick, const uint8_t* raw, uint32_t n);
  void WriteChannel(uint64_t tick, uint8_t status, uint8_t data1) { WriteChannelMessage(tick, status, data1, 0, 1); }
  void WriteChannel(uint64_t tick, uint8_t status, uint8_t data1, uint8_t data2) {
    WriteChannelMessage(tick, status, data1, data2, 2);
  }
  /// A channel message of the status and its first `count` (1 or 2) data bytes.
  void WriteChannelMessage(uint64_t tick, uint8_t status, uint8_t data1, uint8_t data2, uint32_t count) {
    // Room for three bytes either way: one store pattern serves both lengths.
    uint8_t* p = PutDelta(tick, 3);
    p[0] = status;
    p[1] = data1;
    p[2] = data2;
    m_size = static_cast<uint32_t>(p + 1 + count - m_data);
  }
  void WriteMeta(uint64_t tick, uint8_t type, const uint8_t* data, uint32_t n);

  /// Number of bytes written so far.
  uint32_t Size() const { return m_size; }
  /// A byte already written (pos below Size()), for patching in place.
  uint8_t& ByteAt(uint32_t pos) { return m_data[pos]; }
  uint64_t LastTick() const { return m_lastTick; }

  /// Ends the track with one end-of-track event at tick (or at the last event when later)
  /// and patches the track length.
  void Finish(uint64_t endTick);

  /// Copies the finished image into the caller's buffer: its size, or CNVERR_DSTSIZE (nothing
  /// copied, dstSize unchanged) when it does not fit.
  uint32_t CopyTo(CnvParam& param) const;

 private:
  /// Writes the delta up to tick and makes room for n bytes behind it, which the caller stores
  /// at the returned position and then counts into m_size.
  uint8_t* PutDelta(uint64_t tick, uint64_t n) {
    // The common case in line: a one-byte delta into room the buffer has.
    if (tick >= m_lastTick && tick - m_lastTick < 0x80 && n < m_capacity - m_size) {
      uint8_t* p = m_data + m_size;
      *p = static_cast<uint8_t>(tick - m_lastTick);
      ++m_size;
      m_lastTick = tick;
      return p + 1;
    }
    return PutAnyDelta(tick, n);
  }
  uint8_t* PutAnyDelta(uint64_t tick, uint64_t n);
  void Append(const uint8_t* bytes, uint32_t n);
  /// Makes the capacity at least needed bytes, doubling it so that building stays linear.
  void Grow(uint64_t needed);

  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  uint32_t m_trackStart = 0;  // first byte behind the track length
  uint64_t m_lastTick = 0;
};

}  // namespace midigate
