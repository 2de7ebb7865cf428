// The song data's own time form moved onto a grid of 480 ticks a quarter note.
#include "plugins/midigate/TickRetimer.h"

#include "plugins/midigate/Failure.h"

namespace midigate {

CTickRetimer::Wide CTickRetimer::SourceTime(uint64_t tick) const {
  const uint64_t ticks = tick > m_segmentTick ? tick - m_segmentTick : 0;
  if (ticks == 0) return m_segmentTime;
  // Without a tick length the song's times are unknown: nothing is written.
  if (m_usPerTick == 0) Fail();
  return m_segmentTime + Wide{ticks} * m_usPerTick * kDivision;
}

uint64_t CTickRetimer::ToNew(uint64_t tick) const {
  // The events of a change's tick happen at once: all of them go where its tempo event went.
  if (tick <= m_tempoSourceTick) return m_tempoTick;
  const Wide time = SourceTime(tick);
  // A source tick that the rounding of the tempo event's tick passed cannot come before it.
  if (time <= m_tempoTime) return m_tempoTick;
  // Rounded by adding one half and truncating.
  const Wide twice = 2 * (time - m_tempoTime) + m_tempo;
  const Wide divisor = 2 * Wide{m_tempo};
  const Wide ticks = (twice >> 64) == 0 ? Wide{static_cast<uint64_t>(twice) / static_cast<uint64_t>(divisor)}
                                        : twice / divisor;
  return m_tempoTick + static_cast<uint64_t>(ticks);
}

void CTickRetimer::SetTickLength(uint64_t tick, uint32_t usPerTick) {
  if (usPerTick == m_usPerTick) return;
  m_segmentTime = SourceTime(tick);
  if (tick > m_segmentTick) m_segmentTick = tick;
  m_usPerTick = usPerTick;
}

void CTickRetimer::SetTempo(uint64_t tick, uint32_t usPerQuarter) {
  if (usPerQuarter == 0 || usPerQuarter == m_tempo) return;
  // The reader moves to the new tempo at the rounded tick, not at the exact one: the rest of the
  // song is timed from there, or every change would add its rounding to all that follows.
  const uint64_t at = ToNew(tick);
  m_tempoTime += Wide{at - m_tempoTick} * m_tempo;
  m_tempoTick = at;
  if (tick > m_tempoSourceTick) m_tempoSourceTick = tick;
  m_tempo = usPerQuarter;
}

}  // namespace midigate
