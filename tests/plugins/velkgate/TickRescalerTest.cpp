// Re-timing across tempo changes: CnvFrom's grid of 480 a quarter and CnvTo's VELK ticks.
#include "plugins/velkgate/TickRescaler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VelkgateFixture.h"
#include "plugins/velkgate/TempoMessage.h"
#include "plugins/velkgate/VelkImport.h"

namespace velkgate {
namespace {

using testing::Event;
using testing::Hex;

struct Timed {
  uint32_t start;
  uint32_t end;
  bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Timed& t) { return os << t.start << ".." << t.end; }

/// Re-times owned events at 4 ms a tick and gives their new start and end.
std::vector<Timed> Retimed(const std::vector<CSeqEvent*>& events, uint32_t* firstTempo = nullptr) {
  CEventList owner;
  CEventArray array;
  for (CSeqEvent* e : events) {
    owner.Add(e);
    array.Add(e);
  }
  // The tempo changes collected as CnvFrom collects them, on its walk before the re-timing.
  std::vector<CTickRescaler::TempoChange> tempos;
  CTickRescaler::TempoChange change{};
  for (CSeqEvent* e : array)
    if (CTickRescaler::ChangeOf(*e, change)) tempos.push_back(change);
  uint32_t tempo = CVelkImport::RetimeTo480(owner.Elements(), std::move(tempos), 4);
  if (firstTempo) *firstTempo = tempo;
  std::vector<Timed> out;
  for (CSeqEvent* e : array) out.push_back({e->GetTick(), e->GetEndTick()});
  return out;
}

CSeqEvent* Tempo(uint32_t tick, uint32_t usPerQuarter) { return Event(tick, MakeTempoMessage(usPerQuarter)); }

TEST(CTickRescaler, RetimesAcrossTempoChangesInsideAnEvent) {
  // 25 ticks of 4 ms are 96 at 500000 and 120 at 400000; the note spans the change.
  std::vector<Timed> out = Retimed({Tempo(0, 500000), Event(10, Hex("90 3C 40"), 35),
                                    Tempo(25, 400000), Event(50, Hex("90 3E 40"), 75)});
  EXPECT_EQ(out, (std::vector<Timed>{{0, 0}, {38, 96 + 48}, {96, 96}, {216, 336}}));
}

TEST(CTickRescaler, ATempoOfZeroKeepsTheTempoInForce) {
  uint32_t first = 0;
  std::vector<Timed> out = Retimed({Tempo(0, 0), Event(25, Hex("90 3C 40"), 50), Tempo(50, 0),
                                    Event(75, Hex("90 3E 40"), 100)},
                                   &first);
  EXPECT_EQ(first, 500000u);
  EXPECT_EQ(out, (std::vector<Timed>{{0, 0}, {96, 192}, {192, 192}, {288, 384}}));
}

TEST(CTickRescaler, AnEventWithALengthNeverEndsOnItsStart) {
  // At 5000000 a quarter, one tick of 4 ms is 0.384 new ticks.
  std::vector<Timed> out = Retimed({Tempo(0, 5000000), Event(1, Hex("90 3C 40"), 2), Event(3, Hex("B0 07 40"))});
  EXPECT_EQ(out, (std::vector<Timed>{{0, 0}, {0, 1}, {1, 1}}));
}

TEST(CTickRescaler, TempoMessagesInsideAPhraseSectionAreNotFollowed) {
  std::vector<Timed> out = Retimed({Event(25, MakeTempoMessage(250000), 25, 3), Event(50, Hex("90 3C 40"), 50)});
  EXPECT_EQ(out, (std::vector<Timed>{{96, 96}, {192, 192}}));
}

/// SMF events at 480 a quarter put onto 4 ms VELK ticks by the division and their tempo.
std::vector<Timed> OnVelkGrid(const std::vector<CSeqEvent*>& events) {
  CEventList owner;
  CEventArray array;
  for (CSeqEvent* e : events) {
    owner.Add(e);
    array.Add(e);
  }
  CTickRescaler byDivision(
      array, [](uint32_t tempo) { return CTickRescaler::Rate{tempo, 480}; }, 4000);
  std::vector<Timed> out;
  for (CSeqEvent* e : array) {
    Timed t{};
    byDivision.Next(*e, t.start, t.end);
    out.push_back(t);
  }
  return out;
}

TEST(CTickRescaler, SmfTicksOntoVelkTicksWithTheDivisionOrItsMilliseconds) {
  std::vector<Timed> out = OnVelkGrid({Tempo(0, 500000), Event(96, Hex("90 3C 40"), 192), Tempo(960, 400000),
                                       Event(1056, Hex("90 3E 40"), 1152)});
  EXPECT_EQ(out, (std::vector<Timed>{{0, 0}, {25, 50}, {250, 250}, {270, 290}}));
}

TEST(CTickRescaler, EndsOnHalfATickRoundUp) {
  // Tick 48 at 500000 a quarter is 50000 us, exactly 12.5 ticks of 4 ms: it rounds up to 13,
  // whatever the start the end is counted from, also after a tempo change.
  std::vector<Timed> out = OnVelkGrid({Tempo(0, 500000), Event(0, Hex("90 3E 40"), 48), Event(10, Hex("90 3C 40"), 48),
                                       Event(47, Hex("90 40 40"), 48), Tempo(480, 250000),
                                       Event(490, Hex("90 3C 40"), 576)});
  // 480 ticks are 125 VELK ticks; 96 more at 250000 are 12.5.
  EXPECT_EQ(out, (std::vector<Timed>{{0, 0}, {0, 13}, {3, 13}, {12, 13}, {125, 125}, {126, 138}}));
}

TEST(CTickRescaler, SumsPast64BitsGiveTheWideValues) {
  // Rates of tempo x 2^24 / 7: the first events fit 64 bits, the later ones and the span across
  // the change do not. Every start and end is the exact sum from tick 0, rounded once.
  const uint64_t unit = uint64_t{1} << 40;
  auto rate = [](uint32_t tempo) { return CTickRescaler::Rate{uint64_t{tempo} << 24, 7}; };
  struct Change {
    uint32_t tick;
    uint32_t tempo;
  };
  const Change changes[] = {{0, 500000}, {1u << 21, 400000}};
  auto rounded = [&](uint32_t tick) {
    TickFraction units;
    uint32_t from = 0;
    CTickRescaler::Rate r = rate(changes[0].tempo);
    for (const Change& c : changes) {
      if (c.tick >= tick) break;
      units = units.Plus(c.tick - from, r.mul, r.div);
      from = c.tick;
      r = rate(c.tempo);
    }
    return static_cast<uint32_t>(units.Plus(tick - from, r.mul, r.div).Round(unit));
  };

  CEventList owner;
  CEventArray array;
  const std::vector<CSeqEvent*> events = {
      Tempo(0, 500000),
      Event(0, Hex("90 3C 40"), 1),
      Event(1000, Hex("90 3C 40"), 1003),
      Event(1u << 20, Hex("90 3C 40"), (1u << 21) + 5),  // across the change
      Tempo(1u << 21, 400000),
      Event((1u << 21) + 3, Hex("90 3E 40"), (1u << 22) + 1),
      Event(1u << 22, Hex("B0 07 40")),
  };
  for (CSeqEvent* e : events) {
    owner.Add(e);
    array.Add(e);
  }
  CTickRescaler rescaler(array, rate, unit);
  for (CSeqEvent* e : array) {
    Timed t{};
    rescaler.Next(*e, t.start, t.end);
    EXPECT_EQ(t, (Timed{rounded(e->GetTick()), rounded(e->GetEndTick())})) << e->GetTick();
  }
}

/// An event of a table row: a note-on of a key with its end, or a tempo message.
struct RowEvent {
  uint32_t tick;
  uint32_t end;  // the note's end; 0 for a tempo message
  uint32_t value;  // the key, or the tempo
};

CSeqEvent* Made(const RowEvent& e) {
  if (e.end == 0) return Tempo(e.tick, e.value);
  return Event(e.tick, {0x90, static_cast<uint8_t>(e.value), 0x40}, e.end);
}

TEST(CTickRescaler, TempoMessagesOfANotesOwnTickCountWhereverTheyStandInIt) {
  // The events of one tick happen at once: a tempo message after a note-on in its tick times
  // the note as one before it does. Rows at 500000 a quarter from tick 0: SMF ticks of 480 a
  // quarter onto 4 ms (125 VELK ticks a quarter), and 4 ms ticks onto 480 a quarter (one 4 ms
  // tick is 3.84 of those at 500000).
  struct Row {
    const char* name;
    std::vector<RowEvent> events;
    std::vector<Timed> onVelkGrid;
    std::vector<Timed> retimed;
  };
  const Row rows[] = {
      {"tempo after the note-on",
       {{0, 0, 500000}, {480, 960, 60}, {480, 0, 1000000}},
       {{0, 0}, {125, 375}, {125, 125}},
       {{0, 0}, {1843, 2765}, {1843, 1843}}},
      {"tempo before the note-on",
       {{0, 0, 500000}, {480, 0, 1000000}, {480, 960, 60}},
       {{0, 0}, {125, 125}, {125, 375}},
       {{0, 0}, {1843, 1843}, {1843, 2765}}},
      {"tempo inside the note",
       {{0, 0, 500000}, {240, 960, 60}, {480, 0, 1000000}},
       {{0, 0}, {63, 375}, {125, 125}},
       {{0, 0}, {922, 2765}, {1843, 1843}}},
      {"two tempo messages at the note's tick: the last holds",
       {{0, 0, 500000}, {480, 960, 60}, {480, 0, 250000}, {480, 0, 1000000}},
       {{0, 0}, {125, 375}, {125, 125}, {125, 125}},
       {{0, 0}, {1843, 2765}, {1843, 1843}, {1843, 1843}}},
      {"two tempo messages around the note: the last holds",
       {{0, 0, 500000}, {480, 0, 1000000}, {480, 960, 60}, {480, 0, 250000}},
       {{0, 0}, {125, 125}, {125, 188}, {125, 125}},
       {{0, 0}, {1843, 1843}, {1843, 5530}, {1843, 1843}}},
      {"a chord split by a tempo message",
       {{0, 0, 500000}, {480, 960, 60}, {480, 0, 1000000}, {480, 960, 64}},
       {{0, 0}, {125, 375}, {125, 125}, {125, 375}},
       {{0, 0}, {1843, 2765}, {1843, 1843}, {1843, 2765}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<CSeqEvent*> smf;
    std::vector<CSeqEvent*> velk;
    for (const RowEvent& e : row.events) {
      smf.push_back(Made(e));
      velk.push_back(Made(e));
    }
    EXPECT_EQ(OnVelkGrid(smf), row.onVelkGrid);
    EXPECT_EQ(Retimed(velk), row.retimed);
  }
}

TEST(CTickRescaler, ATempoMessageLeftOutIsPassedOver) {
  // A dropped message is given to Pass, not Next: it starts no segment, and a note after it in
  // its tick keeps the tempo that the kept message before it set.
  CEventList owner;
  CEventArray array;
  for (CSeqEvent* e : {Tempo(0, 500000), Tempo(480, 1000000), Tempo(480, 250000),
                       Event(480, Hex("90 3C 40"), 960)}) {
    owner.Add(e);
    array.Add(e);
  }
  CTickRescaler rescaler(array, [](uint32_t tempo) { return CTickRescaler::Rate{tempo, 480}; }, 4000);
  Timed t{};
  rescaler.Next(*array[0], t.start, t.end);
  rescaler.Next(*array[1], t.start, t.end);
  rescaler.Pass(*array[2]);
  rescaler.Next(*array[3], t.start, t.end);
  EXPECT_EQ(t, (Timed{125, 375}));
}

}  // namespace
}  // namespace velkgate
