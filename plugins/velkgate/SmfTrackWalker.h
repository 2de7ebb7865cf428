// Walks the tracks of a Standard MIDI File in merged order: by tick, then track, then file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkgate {

/// One event as the walker hands it out; the pointers point into the caller's bytes.
struct SmfWalkEvent {
  uint32_t tick = 0;
  int track = 0;
  /// Resolved status: 0x80..0xEF, 0xF0, 0xF7 or 0xFF.
  uint8_t status = 0;
  /// The meta type of an FF event.
  uint8_t metaType = 0;
  /// The bytes after the status as they stand in the file: data bytes of a channel message,
  /// type + length + data of a meta event, length + data of a SysEx.
  const uint8_t* body = nullptr;
  uint32_t bodySize = 0;
  /// The data after the length of a meta or SysEx event (the data bytes of a channel message).
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  /// The length field of a meta or SysEx event.
  uint32_t declaredLength = 0;
  /// True when the track ended with this event (end-of-track or the end of its data).
  bool endsTrack = false;
  /// The status and body where they stand together in the bytes (StoredSize of them); null
  /// under running status, where the status is not there.
  const uint8_t* stored = nullptr;

  bool IsMeta() const { return status == 0xFF; }
  bool IsSysEx() const { return status == 0xF0 || status == 0xF7; }
  /// Status plus body: the event as the song lists keep it.
  uint32_t StoredSize() const { return 1 + bodySize; }
  void CopyStored(uint8_t* out) const;
  /// A channel message: its status and `size` data bytes at `bytes`.
  void SetChannel(uint8_t channelStatus, const uint8_t* bytes, uint32_t size) {
    status = channelStatus;
    metaType = 0;
    declaredLength = 0;
    body = bytes;
    bodySize = size;
    data = bytes;
    dataSize = size;
  }
};

class CSmfTrackWalker {
 public:
  /// Checks the header and finds the tracks. Throws 0 for fewer than 14 bytes, no "MThd", a
  /// format above 1 or a track without "MTrk"; -48 when a track header runs past the bytes.
  /// A track's data ends at its declared end or the end of the bytes, whichever comes first.
  CSmfTrackWalker(const uint8_t* smf, uint32_t size);

  uint16_t GetFormat() const { return m_format; }
  uint16_t GetTrackCount() const { return m_trackCount; }
  uint16_t GetDivision() const { return m_division; }

  /// Starts again at the first event.
  void Rewind();
  /// The next event in merged order; false when every track has ended. Throws 0 for a data
  /// byte without running status, -48 for an event that runs past its track.
  bool Next(SmfWalkEvent& out) {
    if (m_tracks.size() != 1) return NextOfMany(out);
    // The rounds of NextOfMany for one track, here so that a reader's loop takes them in line:
    // its events come in file order, and a round starts at each new tick.
    Track& track = m_tracks.front();
    if (!m_inRound || !track.active || track.nextTick > m_globalTick) {
      if (m_inRound) {
        m_inRound = false;
        ++m_globalTick;
      }
      if (!track.active) return false;
      if (track.nextTick > m_globalTick) m_globalTick = track.nextTick;
      m_current = 0;
      m_inRound = true;
      ++m_rounds;
    }
    return Read(track, 0, out);
  }
  /// The tick of the round in progress (the global tick).
  uint32_t GetGlobalTick() const { return static_cast<uint32_t>(m_globalTick); }
  /// Rounds started since the last Rewind: each takes at least one event, so a long silence
  /// costs one round, not one per tick.
  uint64_t GetRounds() const { return m_rounds; }

 private:
  struct Track {
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* cursor = nullptr;
    uint64_t nextTick = 0;
    uint8_t runningStatus = 0;
    bool active = false;
  };

  bool NextOfMany(SmfWalkEvent& out);
  bool Read(Track& track, int index, SmfWalkEvent& out) {
    out.track = index;
    if (!ReadChannelMessage(track, out)) ReadEvent(track, out);
    return true;
  }
  /// ReadEvent for the common case, a channel message whose next delta is one byte; false,
  /// with nothing read, for anything else (ReadEvent then reads it, or throws).
  static bool ReadChannelMessage(Track& track, SmfWalkEvent& out) {
    const uint8_t* p = track.cursor;
    const uint8_t* const end = track.end;
    if (p >= end) return false;
    const uint8_t* const at = p;
    uint8_t status = *p;
    if (status >= 0xF0) return false;
    if (status >= 0x80)
      ++p;
    else
      status = track.runningStatus;
    if (status == 0) return false;
    // Program change and channel pressure have one data byte, the others two.
    const uint32_t size = (status & 0xE0) == 0xC0 ? 1 : 2;
    // The data bytes and the delta after them, all before the end.
    if (static_cast<uint64_t>(end - p) <= size || p[size] >= 0x80) return false;
    track.runningStatus = status;
    out.tick = static_cast<uint32_t>(track.nextTick);
    out.SetChannel(status, p, size);
    out.endsTrack = false;
    out.stored = p != at ? at : nullptr;
    track.nextTick += p[size];
    track.cursor = p + size + 1;
    return true;
  }
  void ReadEvent(Track& track, SmfWalkEvent& out);
  void ReadNextDelta(Track& track);
  bool StartRound();

  uint16_t m_format = 0;
  uint16_t m_trackCount = 0;
  uint16_t m_division = 0;
  std::vector<Track> m_tracks;
  uint64_t m_globalTick = 0;
  size_t m_current = 0;
  bool m_inRound = false;
  uint64_t m_rounds = 0;
};

}  // namespace velkgate
