// The song data's own time form, a division of 0 with FF 51 giving the microseconds of one
// tick, moved onto a grid of 480 ticks a quarter note at the song's device tempo.
#pragma once

#include <cstdint>

namespace midigate {

/// Maps source ticks, in order, onto the new grid. A reader times the new grid from each tempo
/// event at the tick it is written on, so every event is placed by that reader's clock: it lands
/// on the millisecond it had within half a new tick, however many tempo changes come before it.
class CTickRetimer {
 public:
  static constexpr uint16_t kDivision = 480;

  /// The new tick of a source tick at or after the last change; fails when the song has ticks
  /// before any tick length is known.
  uint64_t ToNew(uint64_t tick) const;
  /// FF 51 of the song data: the microseconds of one source tick from `tick` on.
  void SetTickLength(uint64_t tick, uint32_t usPerTick);
  /// The device tempo, microseconds a quarter note, from `tick` on, written at ToNew(tick);
  /// 0 keeps the one in force.
  void SetTempo(uint64_t tick, uint32_t usPerQuarter);

 private:
  // Times are kept in microseconds x kDivision: a source tick and a new tick at any tempo are
  // whole numbers of that unit, so no sum is ever rounded.
  using Wide = unsigned __int128;

  Wide SourceTime(uint64_t tick) const;

  uint64_t m_segmentTick = 0;
  Wide m_segmentTime = 0;
  uint32_t m_usPerTick = 0;
  // The last tempo change: its source tick, the new tick it went to, and the time a reader
  // gives that tick by the tempos written before it.
  uint64_t m_tempoSourceTick = 0;
  uint64_t m_tempoTick = 0;
  Wide m_tempoTime = 0;
  uint32_t m_tempo = 500000;
};

}  // namespace midigate
