// The division word of a Standard MIDI File header: ticks a quarter note, or a time code.
#pragma once

#include <cstdint>

/// How a header's division word times its ticks. A time code (bit 15 set: minus the frames a
/// second in the high byte, 29 standing for 29.97, and the ticks a frame in the low byte) has
/// no quarter note of its own. It is read as the division and the fixed quarter-note length
/// that give every tick the same time, so that whatever times ticks by a division and a tempo
/// times it unchanged: frames x ticks a frame ticks a quarter note of one second (30 frames
/// of 1.001 s at 29.97). The song's own tempo events then time nothing.
struct SmfDivision {
  /// Ticks a quarter note; for a time code, the ticks of one quarter-note length.
  uint16_t ticksPerQuarter = 0;
  /// A time code's quarter-note length in microseconds; 0 for ticks a quarter note, whose
  /// tempo the song's own events give.
  uint32_t fixedQuarterUs = 0;

  bool IsTimeCode() const { return fixedQuarterUs != 0; }
  /// The microseconds of one tick of a time code, rounded half up: the song data's FF 51.
  uint32_t RoundedTickUs() const;

  /// Reads a division word. False for a time code whose frame rate is not 24, 25, 29.97 or 30,
  /// or that has no ticks a frame: no time can be given to its ticks.
  static bool Read(uint16_t word, SmfDivision& division);
};
