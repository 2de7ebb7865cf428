// Walks the tracks of a Standard MIDI File in merged order: by tick, then track, then file order.
#include "plugins/velkgate/SmfTrackWalker.h"

#include <cstring>

#include "plugins/velkgate/ByteHelpers.h"
#include "plugins/velkgate/VelkgateFlags.h"

namespace velkgate {

namespace {

constexpr uint32_t kHeaderSize = 14;
constexpr uint32_t kTrackHeaderSize = 8;

uint32_t BE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

/// Data bytes of a channel message by its status.
uint32_t ChannelDataBytes(uint8_t status) {
  return (status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure
}

}  // namespace

void SmfWalkEvent::CopyStored(uint8_t* out) const {
  out[0] = status;
  if (bodySize > 0) std::memcpy(out + 1, body, bodySize);
}

CSmfTrackWalker::CSmfTrackWalker(const uint8_t* smf, uint32_t size) {
  if (!smf || size < kHeaderSize || std::memcmp(smf, "MThd", 4) != 0) throw kErrNotSmf;
  m_format = BE16(smf + 8);
  if (m_format > 1) throw kErrNotSmf;
  m_trackCount = BE16(smf + 10);
  m_division = BE16(smf + 12);
  // The header length field is not read: the first track starts at byte 14.
  const uint8_t* end = smf + size;
  const uint8_t* p = smf + kHeaderSize;
  m_tracks.resize(m_trackCount);
  for (Track& track : m_tracks) {
    if (end - p < static_cast<ptrdiff_t>(kTrackHeaderSize)) throw kErrEndOfData;
    if (std::memcmp(p, "MTrk", 4) != 0) throw kErrNotSmf;
    uint32_t length = BE32(p + 4);
    track.start = p + kTrackHeaderSize;
    uint64_t room = static_cast<uint64_t>(end - track.start);
    track.end = track.start + (length < room ? length : room);
    p = track.end;
  }
  Rewind();
}

void CSmfTrackWalker::Rewind() {
  for (Track& track : m_tracks) {
    track.cursor = track.start;
    track.nextTick = 0;
    track.runningStatus = 0;
    track.active = true;
    ReadNextDelta(track);
  }
  m_globalTick = 0;
  m_current = 0;
  m_inRound = false;
  m_rounds = 0;
}

void CSmfTrackWalker::ReadNextDelta(Track& track) {
  // A track ends with its data, even without an end-of-track event.
  if (track.cursor >= track.end) {
    track.active = false;
    return;
  }
  // Most deltas are one byte.
  if (*track.cursor < 0x80) {
    track.nextTick += *track.cursor++;
    return;
  }
  track.nextTick += ReadVlq(track.cursor, track.end);
}

bool CSmfTrackWalker::StartRound() {
  bool any = false;
  uint64_t earliest = 0;
  for (const Track& track : m_tracks) {
    if (!track.active) continue;
    if (!any || track.nextTick < earliest) earliest = track.nextTick;
    any = true;
  }
  if (!any) return false;
  // Jumps over silences at once, whether or not a track has ended.
  if (earliest > m_globalTick) m_globalTick = earliest;
  m_current = 0;
  m_inRound = true;
  ++m_rounds;
  return true;
}

bool CSmfTrackWalker::NextOfMany(SmfWalkEvent& out) {
  Track* const tracks = m_tracks.data();
  const size_t count = m_tracks.size();
  for (;;) {
    if (m_inRound) {
      // Locals, so that the stores into out need not reload them.
      const uint64_t globalTick = m_globalTick;
      size_t current = m_current;
      for (; current < count; ++current) {
        Track& track = tracks[current];
        if (track.active && track.nextTick <= globalTick) {
          m_current = current;
          return Read(track, static_cast<int>(current), out);
        }
      }
      m_current = current;
      m_inRound = false;
      m_globalTick = globalTick + 1;
    }
    if (!StartRound()) return false;
  }
}

void CSmfTrackWalker::ReadEvent(Track& track, SmfWalkEvent& out) {
  const uint8_t* p = track.cursor;
  const uint8_t* const end = track.end;
  if (p >= end) throw kErrEndOfData;
  out.tick = static_cast<uint32_t>(track.nextTick);
  const uint8_t first = *p;
  bool endOfTrack = false;
  if (first < 0xF0) {
    // A channel message: the common case, checked once for its whole length.
    uint8_t status = first;
    out.stored = nullptr;
    if (first >= 0x80) {
      track.runningStatus = first;
      out.stored = p;
      ++p;
    } else {
      status = track.runningStatus;
      if (status == 0) throw kErrNotSmf;  // a data byte without running status
    }
    const uint32_t size = ChannelDataBytes(status);
    if (size > static_cast<uint64_t>(end - p)) throw kErrEndOfData;
    out.SetChannel(status, p, size);
    p += size;
  } else {
    out.stored = p;
    ++p;
    out.status = first;
    out.metaType = 0;
    out.body = p;
    if (first == 0xFF) out.metaType = ReadByteAt(p, end);
    const uint32_t length = ReadVlq(p, end);
    if (length > static_cast<uint64_t>(end - p)) throw kErrEndOfData;
    out.declaredLength = length;
    out.data = p;
    out.dataSize = length;
    p += length;
    out.bodySize = static_cast<uint32_t>(p - out.body);
    endOfTrack = first == 0xFF && out.metaType == 0x2F;
  }
  if (endOfTrack) {
    track.cursor = p;
    track.active = false;
  } else if (p < end && *p < 0x80) {
    // Most deltas are one byte.
    track.nextTick += *p;
    track.cursor = p + 1;
  } else {
    track.cursor = p;
    ReadNextDelta(track);
  }
  out.endsTrack = !track.active;
}

}  // namespace velkgate
