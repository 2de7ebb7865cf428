// Moves event ticks onto another time grid across the song's tempo changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "plugins/velkgate/MidiList.h"
#include "song/TickFraction.h"

namespace velkgate {

class CTickRescaler {
 public:
  /// The target's units that one source tick lasts at a tempo, as the fraction mul / div.
  struct Rate {
    uint64_t mul;
    uint64_t div;
  };
  using RateOf = std::function<Rate(uint32_t tempo)>;
  struct TempoChange {
    uint32_t tick;
    uint32_t tempo;
  };

  /// Collects the tempo messages of the tick-ordered array that lie outside phrase sections.
  /// A target tick is the span from tick 0 divided by unitsPerTick, rounded once (add one half
  /// and truncate) from the exact value.
  CTickRescaler(const CEventArray& events, RateOf rate, uint64_t unitsPerTick);
  /// The same over the changes collected with ChangeOf, in the events' order: a caller that
  /// walks a large song anyway need not have it walked again.
  CTickRescaler(std::vector<TempoChange> changes, RateOf rate, uint64_t unitsPerTick);

  /// True, with the change, for a tempo message outside a phrase section (its tempo 0 when it
  /// holds none).
  static bool ChangeOf(const CSeqEvent& event, TempoChange& change);

  /// The first tempo message's tempo; 500000 when there is none or it is 0.
  uint32_t GetFirstTempo() const { return m_firstTempo; }
  /// The target start and end of the next event of the array; every event is given in array
  /// order, since a tempo message with a new tempo starts a new segment. The end counts every
  /// tempo change strictly inside the event at its own tempo, and the tempo messages of its own
  /// start tick that come after it in the array (the events of one tick happen at once, so their
  /// order carries no time): the last of them holds from that tick on. An event with a length
  /// never ends on its start: one whose end rounds to its start ends a tick later.
  void Next(const CSeqEvent& event, uint32_t& start, uint32_t& end);
  /// True when the last event given to Next was made to end a tick after its start.
  bool LastEndMoved() const { return m_endMoved; }
  /// Steps over an event of the array that the caller leaves out, so that the tempo messages
  /// after it in its tick are still known as such.
  void Pass(const CSeqEvent& event);

  /// The tempo of a tempo message outside a phrase section, or 0 for any other event.
  static uint32_t TempoOf(const CSeqEvent& event);

 private:
  using Change = TempoChange;
  void Start();
  /// The rate at a tempo, in lowest terms: the same value, in fractions that stay small.
  Rate RateAt(uint32_t tempo) const;
  static TickFraction After(const TickFraction& from, uint32_t ticks, const Rate& rate);
  uint32_t ToTarget(const TickFraction& units) const;
  static uint32_t Clamped(uint64_t ticks);
  /// Next for an event that is not a tempo message, when no change lies inside it and 64 bits
  /// hold its sums; false when it needs the general way.
  bool NextInSegment(uint32_t fromSegment, uint32_t tick, uint32_t endTick, uint32_t& start,
                     uint32_t& end);
  /// The index of the first change after the tick. In tick order it only moves forward and
  /// mostly stays where it is.
  size_t FirstChangeAfter(uint32_t tick) {
    if (tick >= m_lastTick &&
        (m_nextChange == m_changes.size() || m_changes[m_nextChange].tick > tick)) {
      m_lastTick = tick;
      return m_nextChange;
    }
    return SeekChangeAfter(tick);
  }
  size_t SeekChangeAfter(uint32_t tick);
  /// The rate an event's end starts from: the current one, or that of the last tempo message of
  /// the event's tick that comes after it (those stand before `after`).
  Rate RateAtStart(size_t after) const;
  /// Next for any event, across tempo changes, in the wide sums.
  void NextInGeneral(const CSeqEvent& event, uint32_t fromSegment, uint32_t& start,
                     uint32_t& end);

  RateOf m_rate;
  /// The rate at the tempo in force, asked for once per tempo.
  Rate m_current{1, 1};
  uint64_t m_unitsPerTick;
  std::vector<Change> m_changes;
  uint32_t m_firstTempo;
  uint32_t m_tempo;
  uint32_t m_segmentTick = 0;
  /// The changes whose messages have been given: those from here on come later in the array.
  size_t m_passed = 0;
  /// FirstChangeAfter's last answer and the tick it was for.
  size_t m_nextChange = 0;
  uint32_t m_lastTick = 0;
  bool m_endMoved = false;
  TickFraction m_segmentUnits;
  /// The segment's start and rate, for the events that fit 64 bits.
  TickFraction::Stepper m_steps;
};

}  // namespace velkgate
