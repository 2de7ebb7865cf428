// One track of an SMF image being walked: its read position, next tick and running status.
#pragma once

#include <cstdint>

#include "song/SmfStreamReaders.h"

/// One event as the walkers see it. Pointers point into the caller's image.
struct SmfEvent {
  uint32_t tick = 0;
  uint32_t delta = 0;  // ticks since the track's previous event
  uint32_t track = 0;
  uint8_t status = 0;  // with running status applied
  uint8_t metaType = 0;
  bool runningStatus = false;       // the stored event lacks its status byte
  const uint8_t* stored = nullptr;  // the event's bytes as stored in the track
  uint32_t storedSize = 0;
  const uint8_t* data = nullptr;  // channel: the data bytes; meta and SysEx: after the length
  uint32_t dataSize = 0;

  bool IsChannel() const { return status < 0xF0; }
  bool IsMeta() const { return status == 0xFF; }
  bool IsSysEx() const { return status == 0xF0; }
  uint8_t Kind() const { return status & 0xF0; }
  uint8_t Channel() const { return status & 0x0F; }
  uint8_t Data1() const { return dataSize > 0 ? data[0] : 0; }
  uint8_t Data2() const { return dataSize > 1 ? data[1] : 0; }
  /// Bytes of a channel event with its status: 3, or 2 for program change and channel pressure.
  uint32_t ChannelSize() const { return dataSize + 1; }
  /// A note on with velocity 0 or a note off.
  bool IsNoteRelease() const { return Kind() == 0x80 || (Kind() == 0x90 && Data2() == 0); }
  bool IsNoteOn() const { return Kind() == 0x90 && Data2() != 0; }
};

class CSmfTrackCursor {
 public:
  CSmfTrackCursor() = default;
  virtual ~CSmfTrackCursor() = default;

  /// Sets the cursor on a track's data and reads its first delta time. An empty track is
  /// inactive at once. Throws kSmfMalformed.
  void Start(const uint8_t* data, const uint8_t* end, uint32_t track);
  /// Reads the event at the position into `event` and moves past it; then reads the next delta
  /// time, or ends the track at the end of its data. A channel event whose data byte has bit 7
  /// set is the broken end of its track: the track ends there and false is returned (no event).
  /// Throws kSmfMalformed.
  bool ReadEvent(SmfEvent& event) {
    // Nearly every event is a channel event with its data and the next delta time well before
    // the track's end: one check covers them all (a status, two data bytes, a 4-byte delta).
    if (m_end - m_position > 7 && m_position[0] < 0xF0) return ReadChannelEvent(event);
    return ReadAnyEvent(event);
  }
  /// Reads past channel events up to the next meta or SysEx event, which ReadEvent reads next,
  /// or to the end of the track. The channel events are checked as ReadEvent checks them: a
  /// broken one ends the track there. Throws kSmfMalformed.
  void SkipChannelEvents();
  /// Reads the channel events up to the next meta or SysEx event while each, with the delta
  /// time after it, lies well before the track's end, handing each to
  /// each(tick, status, data) (data: its one or two data bytes); ReadEvent reads what follows.
  /// A broken one ends the track there, as in ReadEvent. Throws kSmfMalformed.
  template <typename Each>
  void ReadChannelRun(Each&& each);
  /// Ends the track early (the rest of its data is not read).
  void End() { m_active = false; }

  bool IsActive() const { return m_active; }
  uint32_t GetTick() const { return m_tick; }
  uint8_t GetRunningStatus() const { return m_runningStatus; }
  const uint8_t* GetPosition() const { return m_position; }
  const uint8_t* GetEnd() const { return m_end; }

  /// Ticks that the channel split still owes the output before this track's next written event.
  uint32_t GetPendingDelta() const { return m_pendingDelta; }
  void SetPendingDelta(uint32_t ticks) { m_pendingDelta = ticks; }

 private:
  void ReadDelta();
  /// ReadEvent for a channel event with room for it and a delta time before the end.
  bool ReadChannelEvent(SmfEvent& event);
  /// What every event gets from the cursor: its tick, delta, track and where it stands.
  void BeginEvent(SmfEvent& event, const uint8_t* start, uint8_t first) const {
    event.tick = m_tick;
    event.delta = m_delta;
    event.track = m_track;
    event.stored = start;
    event.metaType = 0;
    event.runningStatus = first < 0x80;
  }
  /// ReadEvent for any event, each byte checked against the end.
  bool ReadAnyEvent(SmfEvent& event);

  /// A delta time where at least kMaxVarLenBytes bytes are known to be there; most take one.
  static uint32_t ReadShortDelta(const uint8_t*& p) {
    uint32_t delta = *p++;
    if (delta & 0x80) {
      delta &= 0x7F;
      for (uint32_t i = 1;; ++i) {
        if (i == kMaxVarLenBytes) throw kSmfMalformed;
        uint8_t b = *p++;
        delta = (delta << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
      }
    }
    return delta;
  }

  const uint8_t* m_position = nullptr;
  const uint8_t* m_end = nullptr;
  uint32_t m_tick = 0;
  uint32_t m_delta = 0;
  uint32_t m_track = 0;
  uint8_t m_runningStatus = 0;
  bool m_active = false;
  uint32_t m_pendingDelta = 0;
};

template <typename Each>
void CSmfTrackCursor::ReadChannelRun(Each&& each) {
  if (!m_active) return;
  // As ReadChannelEvent, with the cursor's own state kept in locals while the run lasts.
  const uint8_t* p = m_position;
  const uint8_t* const end = m_end;
  uint32_t tick = m_tick;
  uint32_t delta = m_delta;
  uint8_t running = m_runningStatus;
  bool broken = false;
  while (end - p > 7 && p[0] < 0xF0) {
    const uint8_t* q = p;
    uint8_t status = q[0];
    if (status < 0x80) {
      if (running == 0) throw kSmfMalformed;
      status = running;
    } else {
      running = status;
      ++q;
    }
    uint8_t kind = status & 0xF0;
    bool one = kind == 0xC0 || kind == 0xD0;
    if ((q[0] & 0x80) || (!one && (q[1] & 0x80))) {
      broken = true;  // the track ends before this event
      break;
    }
    const uint8_t* data = q;
    q += one ? 1 : 2;
    uint32_t next = ReadShortDelta(q);
    if (next > UINT32_MAX - tick) throw kSmfMalformed;
    each(tick, status, data);
    p = q;
    delta = next;
    tick += next;
  }
  m_position = p;
  m_tick = tick;
  m_delta = delta;
  m_runningStatus = running;
  if (broken) m_active = false;
}
