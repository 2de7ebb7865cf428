// Moves event ticks onto another time grid across the song's tempo changes.
#include "plugins/velkgate/TickRescaler.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "plugins/velkgate/TempoMessage.h"

namespace velkgate {

CTickRescaler::CTickRescaler(const CEventArray& events, RateOf rate, uint64_t unitsPerTick)
    : m_rate(std::move(rate)), m_unitsPerTick(unitsPerTick == 0 ? 1 : unitsPerTick) {
  TempoChange change{};
  for (CSeqEvent* e : events)
    if (ChangeOf(*e, change)) m_changes.push_back(change);
  Start();
}

CTickRescaler::CTickRescaler(std::vector<TempoChange> changes, RateOf rate, uint64_t unitsPerTick)
    : m_rate(std::move(rate)),
      m_unitsPerTick(unitsPerTick == 0 ? 1 : unitsPerTick),
      m_changes(std::move(changes)) {
  Start();
}

void CTickRescaler::Start() {
  // A tempo of 0 would divide by zero: the first one falls back to the default, later ones
  // keep the tempo in force.
  m_firstTempo = (m_changes.empty() || m_changes.front().tempo == 0) ? kDefaultTempo
                                                                     : m_changes.front().tempo;
  m_tempo = m_firstTempo;
  m_current = RateAt(m_tempo);
  m_steps = m_segmentUnits.StepsOf(m_current.mul, m_current.div, m_unitsPerTick);
}

bool CTickRescaler::ChangeOf(const CSeqEvent& event, TempoChange& change) {
  if (event.GetExtra() != 0 || !IsTempoMessage(event.GetData(), event.GetLength())) return false;
  change = {event.GetTick(), TempoOf(event)};
  return true;
}

uint32_t CTickRescaler::TempoOf(const CSeqEvent& event) {
  uint32_t tempo = 0;
  if (event.GetExtra() != 0 || !IsTempoMessage(event.GetData(), event.GetLength())) return 0;
  if (!ReadTempoMessage(event.GetData(), event.GetLength(), tempo)) return 0;
  return tempo;
}

CTickRescaler::Rate CTickRescaler::RateAt(uint32_t tempo) const {
  Rate r = m_rate(tempo);
  const uint64_t common = std::gcd(r.mul, r.div);
  if (common > 1) {
    r.mul /= common;
    r.div /= common;
  }
  return r;
}

TickFraction CTickRescaler::After(const TickFraction& from, uint32_t ticks, const Rate& rate) {
  return from.Plus(ticks, rate.mul, rate.div);
}

uint32_t CTickRescaler::Clamped(uint64_t ticks) {
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  return ticks >= kMax ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ticks);
}

uint32_t CTickRescaler::ToTarget(const TickFraction& units) const {
  return Clamped(units.Round(m_unitsPerTick));
}

size_t CTickRescaler::SeekChangeAfter(uint32_t tick) {
  size_t first = m_nextChange;
  if (tick < m_lastTick) {
    // Out of order: searched afresh.
    first = static_cast<size_t>(
        std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                         [](uint32_t t, const Change& c) { return t < c.tick; }) -
        m_changes.begin());
  } else {
    // In tick order the first change after the tick only moves forward: a search per note
    // would cost more than the few steps it takes in all.
    while (first < m_changes.size() && m_changes[first].tick <= tick) ++first;
  }
  m_nextChange = first;
  m_lastTick = tick;
  return first;
}

inline bool CTickRescaler::NextInSegment(uint32_t fromSegment, uint32_t tick,
                                         uint32_t endTick, uint32_t& start, uint32_t& end) {
  // Most events lie in the segment with no tempo change inside them, where both ends are spans
  // from the segment's start at one rate and 64 bits hold the sums: the same exact values as
  // below, without the wide arithmetic.
  const bool hasLength = endTick > tick;
  if (hasLength) {
    const size_t next = FirstChangeAfter(tick);
    // A change after the event in its own tick, or one inside it: the general way.
    if (m_passed < next) return false;
    if (next < m_changes.size() && m_changes[next].tick < endTick) return false;
  }
  uint64_t startTicks = 0;
  if (!m_steps.Round(fromSegment, startTicks)) return false;
  uint64_t endTicks = startTicks;
  if (hasLength && !m_steps.Round(uint64_t{fromSegment} + (endTick - tick), endTicks))
    return false;
  start = Clamped(startTicks);
  end = hasLength ? Clamped(endTicks) : start;
  m_endMoved = hasLength && end <= start;
  if (m_endMoved) end = start + 1;
  return true;
}

void CTickRescaler::Pass(const CSeqEvent& event) {
  if (m_passed < m_changes.size() && event.GetExtra() == 0 &&
      IsTempoMessage(event.GetData(), event.GetLength()))
    ++m_passed;
}

CTickRescaler::Rate CTickRescaler::RateAtStart(size_t after) const {
  // Changes from m_passed up to the first one after the tick all stand at the tick itself.
  for (size_t i = after; i-- > m_passed;)
    if (m_changes[i].tempo != 0) return RateAt(m_changes[i].tempo);
  return m_current;
}

void CTickRescaler::Next(const CSeqEvent& event, uint32_t& start, uint32_t& end) {
  Pass(event);
  const uint32_t tick = event.GetTick();
  const uint32_t endTick = event.GetEndTick();
  // The array is in tick order: nothing lies before the segment's start.
  const uint32_t fromSegment = tick > m_segmentTick ? tick - m_segmentTick : 0;
  // Only a tempo message can start a segment; the general way reads its tempo.
  if (!IsTempoMessage(event.GetData(), event.GetLength()) &&
      NextInSegment(fromSegment, tick, endTick, start, end))
    return;
  NextInGeneral(event, fromSegment, start, end);
}

void CTickRescaler::NextInGeneral(const CSeqEvent& event, uint32_t fromSegment,
                                  uint32_t& start, uint32_t& end) {
  const uint32_t tick = event.GetTick();
  const uint32_t endTick = event.GetEndTick();
  const uint32_t tempo = TempoOf(event);
  const TickFraction startUnits = After(m_segmentUnits, fromSegment, m_current);
  TickFraction endUnits = startUnits;
  if (endTick > tick) {
    uint32_t from = tick;
    const size_t after = FirstChangeAfter(tick);
    Rate rate = RateAtStart(after);
    auto it = m_changes.begin() + static_cast<std::ptrdiff_t>(after);
    for (; it != m_changes.end() && it->tick < endTick; ++it) {
      if (it->tempo == 0) continue;
      endUnits = After(endUnits, it->tick - from, rate);
      from = it->tick;
      rate = RateAt(it->tempo);
    }
    endUnits = After(endUnits, endTick - from, rate);
  }
  start = ToTarget(startUnits);
  end = endTick > tick ? ToTarget(endUnits) : start;
  m_endMoved = endTick > tick && end <= start;
  if (m_endMoved) end = start + 1;

  if (tempo != 0 && tempo != m_tempo) {
    m_segmentTick = tick;
    m_segmentUnits = startUnits;
    m_tempo = tempo;
    m_current = RateAt(tempo);
    m_steps = m_segmentUnits.StepsOf(m_current.mul, m_current.div, m_unitsPerTick);
  }
}

}  // namespace velkgate
