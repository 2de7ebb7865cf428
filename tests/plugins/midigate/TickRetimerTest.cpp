// Source ticks of the song data's own time form onto 480 ticks a quarter note, checked by the
// clock of a reader that times the new ticks from the tempo events where they are written.
#include "plugins/midigate/TickRetimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TempoChange {
  uint64_t tick;  // source tick
  uint32_t usPerQuarter;
};

struct Written {
  uint64_t tick;  // new tick
  uint32_t usPerQuarter;
};

// A reader's time of a new tick, in microseconds x 480: each tempo event holds from its own
// tick on, 500000 before the first.
uint64_t ReaderTime(const std::vector<Written>& tempos, uint64_t tick) {
  uint64_t time = 0;
  uint64_t from = 0;
  uint32_t tempo = 500000;
  for (const Written& w : tempos) {
    if (w.tick > tick) break;
    time += (w.tick - from) * tempo;
    from = w.tick;
    tempo = w.usPerQuarter;
  }
  return time + (tick - from) * tempo;
}

std::vector<TempoChange> Alternating(int changes, uint32_t slow, uint64_t slowTicks, uint32_t fast,
                                     uint64_t fastTicks) {
  std::vector<TempoChange> out;
  uint64_t tick = 0;
  for (int i = 0; i < changes; ++i) {
    const bool isSlow = i % 2 == 0;
    out.push_back({tick, isSlow ? slow : fast});
    tick += isSlow ? slowTicks : fastTicks;
  }
  return out;
}

std::vector<TempoChange> Ramp(int changes, uint32_t first, uint32_t step, uint64_t ticks) {
  std::vector<TempoChange> out;
  for (int i = 0; i < changes; ++i) out.push_back({i * ticks, first + static_cast<uint32_t>(i) * step});
  return out;
}

}  // namespace

TEST(TickRetimer, EverySourceTickKeepsItsTimeByTheReadersClockAcrossAnyNumberOfChanges) {
  struct Row {
    std::string name;
    uint32_t usPerTick;
    std::vector<TempoChange> changes;  // the first at tick 0
  };
  const Row rows[] = {
      // 12 ms are 11.52 new ticks at 500000 a quarter: the change is written at 12.
      {"one change", 4000, {{0, 500000}, {3, 1600000}}},
      // 8 ms at 1,600,000 are 2.4 new ticks, 12 ms at 100,000 57.6: every change is rounded.
      {"twenty alternating changes", 4000, Alternating(20, 1600000, 2, 100000, 3)},
      {"a thousand alternating changes", 4000, Alternating(1000, 1600000, 2, 100000, 3)},
      {"a steady ramp of two hundred", 5000, Ramp(200, 300000, 7919, 3)},
      // A new tick of 33 ms spans eight source ticks: 20 ms at the slow tempo end on 0.6 of
      // one, and the fast span that follows is shorter than the rounding took it forward.
      {"a slow tempo over the source ticks", 4000, Alternating(40, 16000000, 5, 100000, 2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    uint32_t slowest = 500000;
    for (const TempoChange& c : row.changes) slowest = std::max(slowest, c.usPerQuarter);
    midigate::CTickRetimer retimer;
    retimer.SetTickLength(0, row.usPerTick);
    std::vector<Written> tempos;
    const uint64_t end = row.changes.back().tick + 10;
    size_t next = 0;
    uint64_t last = 0;
    int64_t worst = 0;
    uint64_t worstTick = 0;
    for (uint64_t tick = 0; tick <= end; ++tick) {
      SCOPED_TRACE(tick);
      const uint64_t before = retimer.ToNew(tick);
      for (; next < row.changes.size() && row.changes[next].tick == tick; ++next) {
        tempos.push_back({retimer.ToNew(tick), row.changes[next].usPerQuarter});
        retimer.SetTempo(tick, row.changes[next].usPerQuarter);
      }
      // The events of a tick go together, whether before its tempo event or after it.
      const uint64_t newTick = retimer.ToNew(tick);
      ASSERT_EQ(newTick, before);
      ASSERT_GE(newTick, last);
      last = newTick;
      const int64_t off =
          static_cast<int64_t>(ReaderTime(tempos, newTick)) - static_cast<int64_t>(tick * row.usPerTick * 480);
      if (std::abs(off) > std::abs(worst)) {
        worst = off;
        worstTick = tick;
      }
    }
    // Within half a new tick at the slowest tempo.
    EXPECT_LE(std::abs(worst), static_cast<int64_t>(slowest / 2))
        << "off by " << worst / 480 << " us at source tick " << worstTick;
  }
}
