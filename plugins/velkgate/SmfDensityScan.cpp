// The event-density scan over a song-data Standard MIDI File: bytes per second in windows.
#include "plugins/velkgate/SmfDensityScan.h"

#include "plugins/velkgate/SmfTrackWalker.h"
#include "plugins/velkgate/TempoMessage.h"
#include "plugins/velkgate/VelkgateFlags.h"
#include "song/SmfDialect.h"
#include "song/SmfDivision.h"

namespace velkgate {

namespace {

constexpr uint32_t kDefaultTickTempo = 1042;

// This is the 24-bit big-endian tempo in the first three data bytes. Callers check IsMetaTempo
// first, which makes sure those bytes exist.
uint32_t MetaTempo(const SmfWalkEvent& e) {
  return (uint32_t{e.data[0]} << 16) | (uint32_t{e.data[1]} << 8) | e.data[2];
}
bool IsMetaTempo(const SmfWalkEvent& e) {
  return e.IsMeta() && e.metaType == 0x51 && e.dataSize >= 3;
}

/// Bytes an event costs the device.
uint32_t CountedBytes(const SmfWalkEvent& e) {
  // Channel messages count at their full size, and aftertouch counts nothing. Any other status
  // falls through to the exclusive check below.
  switch (e.status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xB0:
    case 0xE0: return 3;
    case 0xC0: return 2;
    case 0xA0:
    case 0xD0: return 0;
    default: break;
  }
  // Only this dialect's device messages with one of the four listed commands count, at their
  // declared length plus one. For example, a declared length of 7 counts 8 bytes.
  if (e.status != 0xF0 || e.dataSize < 5) return 0;
  const uint8_t* d = e.data;
  if (d[0] != kDialectMakerId || d[1] != kDialectModelId || d[2] != kDialectDeviceId ||
      d[3] != kGroupDevice)
    return 0;
  uint8_t command = d[4];
  if (command == kDeviceMasterVolume || command == kDeviceStreamPair ||
      command == kDeviceStreamSlot || command == kDeviceSongValue)
    return e.declaredLength + 1;
  return 0;
}

/// Ticks rounded as (x * 10 + 5) / 10 on a tenth of a tick.
uint32_t RoundedTicks(uint64_t numerator, uint64_t denominator) {
  if (denominator == 0) return 0;
  // Two worked cases: 25 over 10 gives 250/10 = 25, then 30/10 = 3, so 2.5 rounds up; 24 over 10
  // gives 29/10 = 2.
  return static_cast<uint32_t>((numerator * 10 / denominator + 5) / 10);
}

}  // namespace

bool CSmfDensityScan::ReadDeviceTempo(const SmfWalkEvent& e, uint32_t& tempo) {
  // 43 79 06 7D 10 ...
  if (e.status != 0xF0 || e.dataSize < 5) return false;
  const uint8_t* d = e.data;
  if (d[0] != kDialectMakerId || d[1] != kDialectModelId || d[2] != kDialectDeviceId ||
      d[3] != kGroupSong || d[4] != kSongTempo)
    return false;
  // The tempo payload starts after the five header bytes checked above.
  return ReadTempoPayload(d + 5, e.dataSize - 5, e.declaredLength, tempo);
}

bool CSmfDensityScan::ReadMetaTempo(const SmfWalkEvent& e, uint32_t& tempo) {
  if (!IsMetaTempo(e)) return false;
  tempo = MetaTempo(e);
  return true;
}

bool CSmfDensityScan::Run(const uint8_t* smf, uint32_t size) {
  m_points.clear();
  m_result = DensityResult{};
  try {
    Scan(smf, size);
    return true;
  } catch (int) {
    m_points.clear();
    return false;
  }
}

uint32_t CSmfDensityScan::TickAtUs(uint64_t us) const {
  uint64_t since = us - m_segment.startUs;
  // Ticks are counted from the current segment's start. For example, with division 480, a quarter
  // tempo of 500000 and 250000 µs elapsed, 250000 * 480 / 500000 gives 240 ticks.
  uint32_t ticks = m_division != 0 ? RoundedTicks(since * m_division, m_quarterTempo)
                                   : RoundedTicks(since, m_tickTempo);
  return m_segment.startTick + ticks;
}

void CSmfDensityScan::CloseWindow(Window& window) {
  uint64_t widthUs = uint64_t{m_windowMs} * 1000;
  uint64_t endUs = window.startUs + widthUs;
  // For example, a 500 ms window holding 300 bytes records 600 bytes per second, with the tick at
  // the window's end.
  m_points.push_back(DensityPoint{static_cast<uint32_t>(window.startUs / 1000),
                                  window.count * 1000 / m_windowMs, TickAtUs(endUs)});
  // The first closed window is always taken as the largest. On a tie, the earlier window stays.
  if (!m_anyClosed || window.count > m_largestCount) {
    m_largestCount = window.count;
    m_largestStartUs = window.startUs;
  }
  m_anyClosed = true;
  window.count = 0;
  window.startUs = endUs;
}

void CSmfDensityScan::AddToWindow(Window& window, uint64_t timeUs, uint32_t bytes) {
  uint64_t widthUs = uint64_t{m_windowMs} * 1000;
  while (timeUs >= window.startUs + widthUs) CloseWindow(window);
  window.count += bytes;
}

void CSmfDensityScan::Scan(const uint8_t* smf, uint32_t size) {
  // Fourteen bytes is the size of a Standard MIDI File header chunk.
  if (!smf || size < 14) throw kErrNotSmf;
  CSmfTrackWalker walker(smf, size);
  SmfWalkEvent e;
  bool haveTick = false;
  bool haveQuarter = false;
  uint32_t tickTempo = 0;
  uint32_t quarterTempo = 0;
  // The first pass only finds the first meta tempo and the first device tempo, and stops once it
  // has both.
  while (walker.Next(e) && !(haveTick && haveQuarter)) {
    uint32_t tempo = 0;
    if (!haveTick && IsMetaTempo(e)) {
      haveTick = true;
      tickTempo = MetaTempo(e);
    } else if (!haveQuarter && ReadDeviceTempo(e, tempo)) {
      haveQuarter = true;
      quarterTempo = tempo;
    }
  }

  walker.Rewind();
  Begin(walker.GetDivision(), tickTempo, quarterTempo);
  while (walker.Next(e))
    if (!Add(e)) throw kErrRejected;
  Finish();
}

void CSmfDensityScan::Begin(uint16_t division, uint32_t firstTickTempo,
                            uint32_t firstQuarterTempo) {
  m_points.clear();
  m_result = DensityResult{};
  SmfDivision timing;
  if (!SmfDivision::Read(division, timing)) throw kErrNotSmf;
  m_division = timing.ticksPerQuarter;
  m_fixedTempo = timing.IsTimeCode();
  // A zero tempo would stop time and divide by zero below: the default stands instead.
  m_tickTempo = firstTickTempo != 0 ? firstTickTempo : kDefaultTickTempo;
  m_quarterTempo = firstQuarterTempo != 0 ? firstQuarterTempo : kDefaultTempo;
  // With a time-code division, fixed values replace both tempos, and Add then ignores tempo
  // events.
  if (m_fixedTempo) {
    m_tickTempo = timing.RoundedTickUs();
    m_quarterTempo = timing.fixedQuarterUs;
  }
  m_segment = Segment{};
  m_largestCount = 0;
  m_largestStartUs = 0;
  m_anyClosed = false;
  uint64_t widthUs = uint64_t{m_windowMs} * 1000;
  m_first = Window{0, 0};
  // The two sets of windows overlap by half a width, one starting at 0 and the other at half a
  // width.
  m_second = Window{widthUs / 2, 0};
  m_timeUs = 0;
  m_totalBytes = 0;
}

bool CSmfDensityScan::Add(const SmfWalkEvent& e) {
  uint64_t ticks = e.tick - m_segment.startTick;
  // Time is measured from the segment's start time and tick, so rounding does not build up across
  // tempo changes. For example, 960 ticks at division 480 and tempo 500000 give 1000000 µs.
  m_timeUs = m_segment.startUs + (m_division != 0 ? ticks * m_quarterTempo / m_division
                                                  : ticks * m_tickTempo);
  if (m_timeUs / 1000 > kMaxSongMs) {
    m_points.clear();
    return false;
  }
  uint32_t tempo = 0;
  if (e.status < 0xF0 || m_fixedTempo) {
    // A channel message changes no tempo, nor does any event a time code's ticks.
  } else if (ReadDeviceTempo(e, tempo) && tempo != 0 && tempo != m_quarterTempo) {
    // The new segment starts at this event's time under the old tempo. Repeated or zero tempos are
    // skipped so that no segment restarts.
    m_segment = Segment{m_timeUs, e.tick};
    m_quarterTempo = tempo;
  } else if (IsMetaTempo(e) && MetaTempo(e) != 0 && MetaTempo(e) != m_tickTempo) {
    m_segment = Segment{m_timeUs, e.tick};
    m_tickTempo = MetaTempo(e);
  }
  uint32_t bytes = CountedBytes(e);
  m_totalBytes += bytes;
  AddToWindow(m_first, m_timeUs, bytes);
  // The second window only takes events from its first start onward, so early events do not land
  // in a window that begins later.
  if (m_timeUs >= m_second.startUs) AddToWindow(m_second, m_timeUs, bytes);
  return true;
}

void CSmfDensityScan::Finish() {
  bool firstIsEarlier = m_first.startUs <= m_second.startUs;
  // The earlier-starting window closes first, so the points stay in start order.
  CloseWindow(firstIsEarlier ? m_first : m_second);
  CloseWindow(firstIsEarlier ? m_second : m_first);

  m_result.totalBytes = static_cast<uint32_t>(m_totalBytes);
  m_result.totalMs = static_cast<uint32_t>((m_timeUs + 500) / 1000);
  m_result.peakBytesPerSecond = m_largestCount * 1000 / m_windowMs;
  m_result.peakMs = static_cast<uint32_t>(m_largestStartUs / 1000);
  // The average uses the total time rounded to whole milliseconds. A length of 0 ms gives an
  // average of 0 instead of a division by zero.
  m_result.averageBytesPerSecond =
      m_result.totalMs ? static_cast<uint32_t>(m_totalBytes * 1000 / m_result.totalMs) : 0;
}

}  // namespace velkgate
