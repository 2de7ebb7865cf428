// The song document's time conversions and cue-section end times.
#include <gtest/gtest.h>

#include "DocTestSupport.h"

namespace {

using doctest::AddEvent;

class KZ1DocTime : public doctest::DocTest {
 protected:
  // One millisecond per tick, notes up to tick 1000, cues set without validation.
  CKZ1Doc& MakeSong() {
    CKZ1Doc& d = Make(3);
    // 1000 per tick is the fixture's one millisecond a tick.
    d.GetTempoMap().Reset(1000, 0);
    AddEvent(*d.GetMidiList(), 0, 1000, {0x90, 60, 100});
    d.SetRefreshSuppress(1);
    return d;
  }
};

TEST_F(KZ1DocTime, ShortcutsUseTheMap) {
  CKZ1Doc& d = Make(3);
  d.GetTempoMap().Reset(2000, 0);
  // 2000 per tick is 2 ms, so 480 ticks give 960 ms and 960 ms give 480 ticks back.
  EXPECT_EQ(d.TickToMsByMap(480, 0), 960u);
  EXPECT_EQ(d.MsToTickByMap(960), 480u);
  d.GetTempoMap().Reset(1001, 0);
  // At 1.001 ms a tick, a single tick comes out as 2 ms when the second argument is 1.
  EXPECT_EQ(d.TickToMsByMap(1, 1), 2u);
}

TEST_F(KZ1DocTime, ChipModeFormulaUsesTempoAndResolution) {
  CKZ1Doc& d = Make(1);
  // ms = tick * 60000 / tempo / 480: 480 * 60000 / 200 / 480 = 300. A tempo of 0 gives 0 instead
  // of dividing by zero.
  EXPECT_DOUBLE_EQ(d.TickToMs(480), 300.0);  // tempo 200, 480 ticks per quarter
  EXPECT_DOUBLE_EQ(d.TickToMs(0), 0.0);
  d.SetTempo(0);
  EXPECT_DOUBLE_EQ(d.TickToMs(480), 0.0);
}

TEST_F(KZ1DocTime, ChipModeFormulaGoesThroughSinglePrecision) {
  CKZ1Doc& d = Make(1);
  // 16777217 is 2^24 + 1, one more than single precision holds exactly.
  const uint32_t tick = 16777217;  // not a single-precision value: it becomes 16777216
  EXPECT_DOUBLE_EQ(d.TickToMs(tick), 16777216.0 * 60000.0 / 200.0 / 480.0);
}

TEST_F(KZ1DocTime, TickToTimeTakesTheMapOrInvertsTheFormula) {
  CKZ1Doc& kz3 = Make(3);
  kz3.GetTempoMap().Reset(2000, 0);
  // Under the map, 960 ms at 2 ms a tick is tick 480.
  EXPECT_EQ(kz3.TickToTime(960), 480u);
  CKZ1Doc& kz1 = Make(1);  // tempo 200, 480 ticks per quarter: 0.625 ms a tick
  // 300 ms / 0.625 is exactly 480 ticks.
  EXPECT_EQ(kz1.TickToTime(300), 480u);
  EXPECT_EQ(kz1.TickToTime(301), 481u);  // 481.6, truncated
  EXPECT_EQ(kz1.TickToTime(0), 0u);
  kz1.SetTempo(0);
  EXPECT_EQ(kz1.TickToTime(300), 0u);
}

TEST_F(KZ1DocTime, SectionEndsAtTheNextCue) {
  CKZ1Doc& d = MakeSong();
  d.SetCuePoint(1, 100, 0);
  d.SetCuePoint(2, 400, 0);
  d.SetCuePoint(3, 700, 0);
  // A section's time is its end: the next cue's tick, or the last note's end for the last cue.
  EXPECT_EQ(d.GetCueSectionTime(1, 0), 400u);
  EXPECT_EQ(d.GetCueSectionTime(2, 0), 700u);
  EXPECT_EQ(d.GetCueSectionTime(3, 0), 1000u) << "the last section ends with the last note";
  EXPECT_EQ(d.GetCueSectionTime(0, 0), 1000u);
}

TEST_F(KZ1DocTime, SectionClampsToStartAndStop) {
  CKZ1Doc& d = MakeSong();
  d.SetCuePoint(1, 100, 0);
  d.SetCuePoint(2, 400, 0);
  d.SetCuePoint(8, 50, 0);
  d.SetCuePoint(9, 300, 0);
  // Cue 8 at 50 and cue 9 at 300 bound the play range. Section 1 would end at 400 but stops at
  // 300, and with the second argument 1 it is measured from 50: 300 - 50 = 250.
  EXPECT_EQ(d.GetCueSectionTime(1, 0), 300u);
  EXPECT_EQ(d.GetCueSectionTime(1, 1), 250u);
  d.SetCuePoint(8, 500, 0);
  d.SetCuePoint(9, 900, 0);
  // With the range now 500 to 900, section 1's end of 400 lies below the start. It comes out as
  // 500, and its length from the start is 0.
  EXPECT_EQ(d.GetCueSectionTime(1, 0), 500u);
  EXPECT_EQ(d.GetCueSectionTime(1, 1), 0u);
}

TEST_F(KZ1DocTime, SectionTimeIsWholeTimeBaseSteps) {
  CKZ1Doc& d = MakeSong();
  d.SetTimeBaseKZ3(20);
  d.SetCuePoint(1, 100, 0);
  d.SetCuePoint(2, 395, 0);
  // With a time base of 20, the 395 ms end truncates to whole steps: 19 * 20 = 380.
  EXPECT_EQ(d.GetCueSectionTime(1, 0), 380u) << "395 ms does not round up past its tick";
}

TEST_F(KZ1DocTime, OutputFormatFourSnapsTicksToTheTickUnit) {
  CKZ1Doc& d = MakeSong();
  host.profile.WriteProfileInt("Setting", "OutputFormat", 4);
  d.SetTimeBaseKZ3(20);
  d.SetBoardValue(480);  // steps of 10 ticks
  d.SetCuePoint(1, 100, 0);
  d.SetCuePoint(2, 395, 0);
  // The end snaps down to the 10-tick step, 395 to 390, in place of the 20 ms time-base step.
  EXPECT_EQ(d.GetCueSectionTime(1, 0), 390u);
  d.SetBoardValue(20);  // a step below 1 counts as 1
  EXPECT_EQ(d.GetCueSectionTime(1, 0), 395u);
}

TEST_F(KZ1DocTime, SongEndsWithTheLatestEndOfItsLastTickWhateverTheOrderThere) {
  // 1 ms a tick, then 2 ms from tick 500. The events of one tick happen at once: a note at the
  // last tick sounds to its end whether a tempo event or another note of that tick is listed
  // after it. Tick 1000 lies at 1500 ms.
  struct Event {
    uint32_t tick;
    uint32_t end;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> slower = {0xFF, 0x51, 0x03, 0x00, 0x07, 0xD0};   // 2000 a tick
  const std::vector<uint8_t> slowest = {0xFF, 0x51, 0x03, 0x00, 0x0B, 0xB8};  // 3000 a tick
  struct Row {
    const char* name;
    std::vector<Event> events;
  };
  const Row rows[] = {
      {"tempo after the note-on",
       {{0, 500, {0x90, 60, 100}}, {500, 1000, {0x90, 62, 100}}, {500, 500, slower}}},
      {"tempo before the note-on",
       {{0, 500, {0x90, 60, 100}}, {500, 500, slower}, {500, 1000, {0x90, 62, 100}}}},
      {"tempo inside the note",
       {{0, 1000, {0x90, 60, 100}}, {500, 500, slower}, {600, 1000, {0x90, 62, 100}}}},
      {"two tempo messages at one tick",
       {{0, 500, {0x90, 60, 100}},
        {500, 1000, {0x90, 62, 100}},
        {500, 500, slowest},
        {500, 500, slower}}},
      {"a chord split by a tempo message",
       {{0, 500, {0x90, 60, 100}},
        {500, 1000, {0x90, 62, 100}},
        {500, 500, slower},
        {500, 800, {0x90, 64, 100}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CKZ1Doc& d = Make(3);
    d.SetRefreshSuppress(1);
    CTempoMap& map = d.GetTempoMap();
    map.Reset(1000, 0);
    for (const Event& e : r.events) {
      d.GetMidiList()->push_back(std::make_unique<CMidiMsg>(
          e.tick, e.end, static_cast<uint32_t>(e.bytes.size()), e.bytes.data(), 0));
      // Tempo events also go into the map, with the value taken from the event's last two bytes.
      if (e.bytes[0] == 0xFF) map.AddTempo(e.tick, uint32_t{e.bytes[4]} << 8 | e.bytes[5]);
    }
    // 500 ticks at 1 ms plus 500 ticks at 2 ms give 1500 ms. The section starts at 0, so its
    // length is the same.
    EXPECT_EQ(d.GetCueSectionTime(0, 0), 1500u);
    EXPECT_EQ(d.GetCueSectionLength(0), 1500u);
  }
}

TEST_F(KZ1DocTime, EmptySongEndsAtTheStopPoint) {
  CKZ1Doc& d = Make(3);
  d.GetTempoMap().Reset(1000, 0);
  d.SetRefreshSuppress(1);
  d.SetCuePoint(8, 10, 0);
  d.SetCuePoint(9, 200, 0);
  // With no notes, the song ends at the stop point, and its length from the start is 200 - 10 =
  // 190.
  EXPECT_EQ(d.GetCueSectionTime(1, 1), 190u);
}

}  // namespace
