// The event-density curve of a song: bytes of MIDI data per second over time, measured in two
// series of windows offset by half a window, with the maximum, total and average.
#pragma once

#include <cstdint>
#include <vector>

#include "song/MsgKey.h"
#include "song/SmfTrackCursor.h"

class CSmfTimedEventList {
 public:
  /// Used in place of a window of 0 ms: the default of the "DensWidth" setting.
  static constexpr uint32_t kFallbackWindowMs = 500;
  /// An event later than this ends the analysis with a failure.
  static constexpr uint64_t kLastAllowedMs = 5999999;

  CSmfTimedEventList() = default;
  virtual ~CSmfTimedEventList() = default;

  /// Analyses an SMF of format 0 or 1 with windows of windowMs milliseconds and returns 1.
  /// Throws kSmfMalformed for a malformed image or an event after 5999999 ms. Of a run of
  /// empty windows the curve keeps the first and the last point, so its size follows the
  /// events, not the song's length.
  int AnalyseDensity(const uint8_t* image, uint32_t size, uint32_t windowMs);

  // The same analysis over a walk of the image that the caller makes itself, in the order of
  // CSmfMultiTrackWalk: Begin; the meta and SysEx events to FirstTempos until it returns true
  // or the walk ends; Start; every event to Count (which throws as AnalyseDensity does); Finish.
  /// Begin takes the header's division word; a time code it cannot time throws kSmfMalformed.
  void Begin(uint16_t division, uint32_t windowMs);
  /// True once the first FF 51 and the first 7D 10 tempo have been seen, at once for a time
  /// code, whose ticks no tempo event times.
  bool FirstTempos(const SmfEvent& event);
  /// endTick, when known, is where the song ends: the curve's room is taken for it at once, so
  /// that it does not grow in steps among the caller's own allocations.
  void Start(uint32_t endTick = 0);
  void Count(const SmfEvent& event) {
    if (event.IsChannel()) {
      CountChannel(event.tick, event.Kind());
    } else {
      CountEvent(event);
    }
  }
  /// Count for a channel event of the kind (status & 0xF0) at the tick.
  void CountChannel(uint32_t tick, uint8_t kind) {
    const uint64_t t = TimeOf(tick);
    const uint32_t bytes = ChannelBytes(kind);
    // Nearly every event: one that closes no window.
    if (t < m_a.end && t < m_b.end && t < (kLastAllowedMs + 1) * 1000) {
      if (m_a.start <= t) m_a.count += bytes;
      if (m_b.start <= t) m_b.count += bytes;
      m_total += bytes;
      m_lastTime = t;
      return;
    }
    CountAt(t, bytes);
  }
  void Finish();
  /// Bytes of MIDI data that a channel event of the kind costs the chip.
  static uint32_t ChannelBytes(uint8_t kind) {
    switch (kind) {
      case 0x80: case 0x90: case 0xB0: case 0xE0: return 3;
      case 0xC0: return 2;
      default: return 0;  // key and channel pressure
    }
  }
  /// Appends a point (window start in ms, density in bytes per second, tick at the start).
  int AddPoint(uint32_t ms, uint32_t density, uint32_t tick);
  /// Appends a copy of every point to an empty target and returns 1; 0 when it was not empty.
  int CopyItems(std::vector<CMsgKey>& target) const;

  uint32_t GetMaxDensity() const { return m_maxDensity; }
  uint32_t GetMaxTime() const { return m_maxTime; }
  uint32_t GetTotalBytes() const { return m_totalBytes; }
  uint32_t GetLength() const { return m_length; }
  uint32_t GetAverageDensity() const { return m_averageDensity; }
  const std::vector<CMsgKey>& GetPoints() const { return m_points; }

 private:
  struct Window {
    uint64_t start = 0;  // microseconds
    uint64_t end = 0;
    uint32_t count = 0;  // bytes
    uint32_t startTick = 0;
  };
  struct TempoState {
    uint32_t tickLength = 0;    // microseconds per tick (FF 51)
    uint32_t quarterLength = 0; // microseconds per quarter (7D 10)
    uint32_t division = 0;
    uint64_t accumulated = 0;   // microseconds at the last change
    uint32_t lastChangeTick = 0;
    bool fixed = false;         // a time code: no tempo event changes the time of a tick
  };

  uint64_t TimeOf(uint32_t tick) const {
    const uint64_t ticks = tick - m_tempo.lastChangeTick;
    // The product first: a tick of 500000 / 480 us taken as 1041 would run a long song short
    // enough to lift its average density over the limit.
    const uint64_t span = m_tempo.division != 0 ? ticks * m_tempo.quarterLength / m_tempo.division
                                                : ticks * m_tempo.tickLength;
    return m_tempo.accumulated + span;
  }
  uint32_t StartTickAt(uint64_t us) const;
  void ApplyTempoChange(const SmfEvent& event);
  void CountEvent(const SmfEvent& event);
  /// Counts bytes at time t, closing the windows that end by then first.
  void CountAt(uint64_t t, uint32_t bytes);
  /// True when the last two points are empty windows.
  bool InZeroRun() const;
  void CloseWindow(Window& window);
  void SkipEmptyWindows(uint64_t t);
  void CloseDueWindows(uint64_t t);

  uint32_t m_maxDensity = 0;
  uint32_t m_maxTime = 0;
  uint32_t m_totalBytes = 0;
  uint32_t m_length = 0;
  uint32_t m_averageDensity = 0;
  std::vector<CMsgKey> m_points;

  // State of one analysis.
  TempoState m_tempo;
  bool m_tickTempoFound = false;
  bool m_quarterTempoFound = false;
  uint32_t m_windowMs = 0;
  uint64_t m_windowUs = 0;
  Window m_a, m_b;
  uint32_t m_maxCount = 0;
  uint64_t m_maxStart = 0;
  uint64_t m_lastTime = 0;
  uint64_t m_total = 0;
};
