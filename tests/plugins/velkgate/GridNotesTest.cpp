// Tests of the spacing of notes and program changes on the VELK grid before they are encoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VelkgateFixture.h"
#include "plugins/velkgate/GridNotes.h"

namespace velkgate {
namespace {

using testing::Hex;

// One input event: its start tick, its bytes in hex, and its end tick.
struct In {
  uint32_t tick;
  const char* bytes;
  uint32_t end;
  /// A note that the grid made a tick long: its end rounded to its start.
  bool lengthened = false;
};

// Builds a list from the inputs, runs SeparateNotesOnGrid on it with the lengthened positions, and
// returns each event as "start-end bytes" in the list's order afterwards. The expected rows
// therefore show both moved ticks and any reordering.
std::vector<std::string> Separated(const std::vector<In>& events) {
  CEventList list;
  std::vector<uint32_t> lengthened;
  for (const In& e : events) {
    // The count just before Add is this event's position in the list, so lengthened names
    // positions in the list passed with it.
    if (e.lengthened) lengthened.push_back(static_cast<uint32_t>(list.GetCount()));
    list.Add(testing::Event(e.tick, Hex(e.bytes), e.end));
  }
  SeparateNotesOnGrid(list, lengthened);
  std::vector<std::string> out;
  for (CSeqEvent* e : list.Items())
    out.push_back(std::to_string(e->GetTick()) + "-" + std::to_string(e->GetEndTick()) + " " +
                  testing::ToHex(testing::EventBytes(*e)));
  return out;
}

// One named scenario: the events fed in and the rows expected back.
struct Case {
  const char* name;
  std::vector<In> in;
  std::vector<std::string> out;
};

// Each case builds and separates its own list, so no case sees another's events.
void ExpectSeparated(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Separated(c.in), c.out);
  }
}

TEST(SeparateNotesOnGrid, EveryNoteOfAKeyKeepsATickOfItsOwn) {
  // Moves cascade. Three starts at tick 0 become 0, 1 and 2, and the note at tick 1 goes to 3. An
  // earlier note of a key whose end passes a later start is cut there, so 0-3 becomes 0-2. A moved
  // note keeps a later end, so 4-9 becomes 5-9. A note whose end equals its start takes no tick,
  // so the second note of that key stays at 0. In the first moved case, the volume at tick 0 and
  // the change at tick 1 both go to tick 2, the end of the note moved to 1-2.
  ExpectSeparated({
      {"apart already", {{0, "90 3C 64", 2}, {2, "90 3C 5A", 5}}, {"0-2 90 3C 64", "2-5 90 3C 5A"}},
      {"the earlier one ends where the next starts",
       {{0, "90 3C 64", 3}, {2, "90 3C 5A", 5}},
       {"0-2 90 3C 64", "2-5 90 3C 5A"}},
      {"one start: the second moves a tick on, behind that tick's predecessors only, and the "
       "values behind it, and the change of that tick, follow its end",
       {{0, "90 3C 64", 1}, {0, "90 3C 5A", 1}, {0, "B0 07 50", 0}, {1, "C0 05", 1}},
       {"0-1 90 3C 64", "1-2 90 3C 5A", "2-2 B0 07 50", "2-2 C0 05"}},
      {"a moved note keeps its end when it lies later",
       {{4, "90 3C 64", 5}, {4, "90 3C 5A", 9}},
       {"4-5 90 3C 64", "5-9 90 3C 5A"}},
      {"three on one tick follow one another",
       {{0, "92 3C 64", 1}, {0, "92 3C 64", 1}, {0, "92 3C 64", 1}, {1, "92 3C 64", 2}},
       {"0-1 92 3C 64", "1-2 92 3C 64", "2-3 92 3C 64", "3-4 92 3C 64"}},
      {"five on one tick, moved ten times in all, behind a change that waits for them",
       {{0, "92 3C 01", 1}, {0, "92 3C 02", 1}, {0, "92 3C 03", 1}, {0, "92 3C 04", 1}, {0, "92 3C 05", 1},
        {1, "C2 05", 1}},
       {"0-1 92 3C 01", "1-2 92 3C 02", "2-3 92 3C 03", "3-4 92 3C 04", "4-5 92 3C 05", "5-5 C2 05"}},
      {"other keys and channels stay",
       {{0, "90 3C 64", 1}, {0, "91 3C 64", 1}, {0, "90 3D 64", 1}},
       {"0-1 90 3C 64", "0-1 91 3C 64", "0-1 90 3D 64"}},
      {"a note of no length is not written and counts for nothing",
       {{0, "90 3C 64", 0}, {0, "90 3C 5A", 2}},
       {"0-0 90 3C 64", "0-2 90 3C 5A"}},
  });
}

// A reader refuses a program change while a note of its channel sounds: a change that a note
// lengthened or moved onto the grid would sound across waits for that note's end, with the
// events of its channel behind it in its tick; what the song itself had stays.
TEST(SeparateNotesOnGrid, AProgramChangeFollowsTheNotesBeforeIt) {
  // In the mixed-channel case the change at tick 0 moves to tick 1, and the channel-0 events
  // behind it (the volume, and the note 0-6, now 1-6) follow in order. They are placed ahead of
  // the note already at tick 1, while the channel-1 note stays 0-3. Bank selects before a change
  // stay at their tick while the change moves. A change the song placed under a longer note, such
  // as tick 2 under 0-5, stays.
  ExpectSeparated({
      {"a note lengthened to a tick, the change behind it in that tick",
       {{0, "90 3C 64", 1}, {0, "C0 05", 0}, {4, "90 3E 64", 8}},
       {"0-1 90 3C 64", "1-1 C0 05", "4-8 90 3E 64"}},
      {"the bank select before the change stays where the encoder keeps it for the change",
       {{0, "90 3C 64", 1}, {0, "B0 00 7D", 0}, {0, "C0 05", 0}},
       {"0-1 90 3C 64", "0-0 B0 00 7D", "1-1 C0 05"}},
      {"the channel's events behind the change go with it in their order; other channels stay",
       {{0, "90 3C 64", 1}, {0, "C0 05", 0}, {0, "B0 07 50", 0}, {0, "91 40 64", 3}, {0, "90 3E 64", 6},
        {1, "90 41 64", 2}},
       {"0-1 90 3C 64", "0-3 91 40 64", "1-1 C0 05", "1-1 B0 07 50", "1-6 90 3E 64", "1-2 90 41 64"}},
      {"a note of a tick behind the change keeps a tick of its own, and apart from its key",
       {{0, "90 3C 64", 1}, {0, "C0 05", 0}, {0, "90 3E 64", 1}, {1, "90 3E 5A", 3}},
       {"0-1 90 3C 64", "1-1 C0 05", "1-2 90 3E 64", "2-3 90 3E 5A"}},
      {"a second change behind a note that went with the first follows that note",
       {{0, "90 3C 64", 1}, {0, "C0 05", 0}, {0, "90 3E 64", 1}, {0, "C0 06", 0}},
       {"0-1 90 3C 64", "1-1 C0 05", "1-2 90 3E 64", "2-2 C0 06"}},
      {"a change on the tick where the note ends, or before it, stays",
       {{0, "C0 05", 0}, {0, "90 3C 64", 1}, {1, "C0 06", 1}},
       {"0-0 C0 05", "0-1 90 3C 64", "1-1 C0 06"}},
      {"another channel's change stays",
       {{0, "90 3C 64", 1}, {0, "C1 05", 0}},
       {"0-1 90 3C 64", "0-0 C1 05"}},
      {"a change that the song itself has under a longer note stays",
       {{0, "90 3C 64", 5}, {2, "C0 05", 2}},
       {"0-5 90 3C 64", "2-2 C0 05"}},
  });
}

// A note struck and released in one tick sounds a step with the values its channel set before
// it there: a value of the same kind set again behind it waits for its end, with the channel's
// events behind it; a value set once in a tick stays.
TEST(SeparateNotesOnGrid, AValueSetAgainBehindANoteOfAStepWaitsForItsEnd) {
  // Only a value of the same kind set both before and behind a one-step note moves, to the note's
  // end: volume 14, then 64, around the 0-1 note puts the 64 at tick 1. Behind a chord of three
  // one-step drum notes, the second volume also waits at tick 1. With a value between two strikes
  // of one key, the first bend stays at 0, the second strike moves to 1-2 and hears it, and the
  // second bend and the next note go to 2. A note longer than a step, or a value set only once,
  // leaves both values in place.
  ExpectSeparated({
      {"a volume before and behind the note",
       {{0, "B0 07 14", 0}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}, {4, "90 40 64", 8}},
       {"0-0 B0 07 14", "0-1 90 3E 5A", "1-1 B0 07 64", "4-8 90 40 64"}},
      {"a pitch bend before and behind the note",
       {{0, "E0 00 00", 0}, {0, "90 3E 5A", 1}, {0, "E0 00 40", 0}},
       {"0-0 E0 00 00", "0-1 90 3E 5A", "1-1 E0 00 40"}},
      {"bank and program before and behind the note: the bank selects go with the change",
       {{0, "B0 00 7C", 0}, {0, "B0 20 00", 0}, {0, "C0 35", 0}, {0, "90 3E 5A", 1}, {0, "B0 00 7D", 0},
        {0, "B0 20 01", 0}, {0, "C0 18", 0}},
       {"0-0 B0 00 7C", "0-0 B0 20 00", "0-0 C0 35", "0-1 90 3E 5A", "1-1 B0 00 7D", "1-1 B0 20 01",
        "1-1 C0 18"}},
      {"a chord of such notes: the value waits for them all",
       {{0, "B9 07 14", 0}, {0, "99 24 64", 1}, {0, "99 26 64", 1}, {0, "99 2A 64", 1}, {0, "B9 07 64", 0}},
       {"0-0 B9 07 14", "0-1 99 24 64", "0-1 99 26 64", "0-1 99 2A 64", "1-1 B9 07 64"}},
      {"beside a longer note of the tick, whose start hears the first value too",
       {{0, "B0 07 14", 0}, {0, "90 3E 5A", 1}, {0, "90 40 64", 6}, {0, "B0 07 64", 0}},
       {"0-0 B0 07 14", "0-1 90 3E 5A", "0-6 90 40 64", "1-1 B0 07 64"}},
      {"the channel's events behind the value go with it in their order; other channels stay",
       {{0, "B0 07 14", 0}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}, {0, "E0 00 40", 0}, {0, "91 3E 5A", 1},
        {0, "90 40 64", 6}},
       {"0-0 B0 07 14", "0-1 90 3E 5A", "0-1 91 3E 5A", "1-1 B0 07 64", "1-1 E0 00 40", "1-6 90 40 64"}},
      {"a second note behind the moved value hears it, and the third value waits for that one",
       {{0, "B0 07 14", 0}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}, {0, "90 40 5A", 1}, {0, "B0 07 70", 0}},
       {"0-0 B0 07 14", "0-1 90 3E 5A", "1-1 B0 07 64", "1-2 90 40 5A", "2-2 B0 07 70"}},
      {"two of one key: the value waits for the second, a step on",
       {{0, "B0 07 14", 0}, {0, "90 3E 5A", 1}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}},
       {"0-0 B0 07 14", "0-1 90 3E 5A", "1-2 90 3E 5A", "2-2 B0 07 64"}},
      {"a value between two of one key: the second hears it, and the next value waits for it",
       {{0, "90 3E 5A", 1}, {0, "E0 00 10", 0}, {0, "90 3E 5A", 1}, {0, "E0 00 50", 0}, {0, "90 40 5A", 1}},
       {"0-1 90 3E 5A", "0-0 E0 00 10", "1-2 90 3E 5A", "2-2 E0 00 50", "2-3 90 40 5A"}},
      {"a note behind the moved value keeps what it heard before it: the pan behind it waits",
       {{0, "B0 0A 28", 0}, {0, "B0 07 14", 0}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}, {0, "90 40 5A", 1},
        {0, "B0 0A 32", 0}},
       {"0-0 B0 0A 28", "0-0 B0 07 14", "0-1 90 3E 5A", "1-1 B0 07 64", "1-2 90 40 5A", "2-2 B0 0A 32"}},
      {"a value set only behind the note stays",
       {{0, "90 3E 5A", 1}, {0, "B0 07 64", 0}, {0, "E0 00 40", 0}},
       {"0-1 90 3E 5A", "0-0 B0 07 64", "0-0 E0 00 40"}},
      {"another controller before the note stays apart",
       {{0, "B0 0A 40", 0}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}},
       {"0-0 B0 0A 40", "0-1 90 3E 5A", "0-0 B0 07 64"}},
      {"another channel's value before the note stays apart",
       {{0, "B1 07 14", 0}, {0, "90 3E 5A", 1}, {0, "B0 07 64", 0}},
       {"0-0 B1 07 14", "0-1 90 3E 5A", "0-0 B0 07 64"}},
      {"a value of an earlier tick stays apart",
       {{0, "B0 07 14", 0}, {1, "90 3E 5A", 2}, {1, "B0 07 64", 1}},
       {"0-0 B0 07 14", "1-2 90 3E 5A", "1-1 B0 07 64"}},
      {"a note longer than a step between the two: both stay",
       {{0, "B0 07 14", 0}, {0, "90 3E 5A", 3}, {0, "B0 07 64", 0}},
       {"0-0 B0 07 14", "0-3 90 3E 5A", "0-0 B0 07 64"}},
      {"two values before the note and none behind it",
       {{0, "B0 07 14", 0}, {0, "B0 07 20", 0}, {0, "90 3E 5A", 1}},
       {"0-0 B0 07 14", "0-0 B0 07 20", "0-1 90 3E 5A"}},
  });
}

// A note that the grid lengthened (its end rounded to its start) or moved a tick on sounds
// without the values its channel set after it in the song: each waits for the note's end, or
// for a moved note's start, with the channel's events behind it; a note of a tick that the song
// had so, and other channels and ticks, keep their values where they are.
TEST(SeparateNotesOnGrid, AValueSetBehindANoteTheGridLengthenedOrMovedFollowsIt) {
  // Marks a note as lengthened by the grid, the case handled apart from notes the song itself made
  // a tick long.
  constexpr bool kLonger = true;
  // Here a single value behind a lengthened note moves: to tick 1 after a 0-1 note, or to tick 3
  // behind three strikes moved to 0-1, 1-2 and 2-3. For a long note moved on, 0-9 becoming 1-9,
  // the bend follows its new start, tick 1, not its end. An unmarked one-tick note, a value before
  // the note, another channel's value, or a value already at the note's end all stay where they
  // are.
  ExpectSeparated({
      {"the pedal set once behind a lengthened note",
       {{0, "B0 40 00", 0}, {0, "90 3E 5A", 1, kLonger}, {0, "B0 40 7F", 0}, {4, "90 40 64", 8}},
       {"0-0 B0 40 00", "0-1 90 3E 5A", "1-1 B0 40 7F", "4-8 90 40 64"}},
      {"a volume and a bend set once behind a lengthened drum hit",
       {{0, "99 26 64", 1, kLonger}, {0, "B9 07 64", 0}, {0, "E9 00 50", 0}},
       {"0-1 99 26 64", "1-1 B9 07 64", "1-1 E9 00 50"}},
      {"a program change behind a lengthened chord",
       {{0, "90 3E 5A", 1, kLonger}, {0, "90 41 5A", 1, kLonger}, {0, "90 45 5A", 1, kLonger}, {0, "C0 18", 0}},
       {"0-1 90 3E 5A", "0-1 90 41 5A", "0-1 90 45 5A", "1-1 C0 18"}},
      {"a value between two lengthened notes: the second goes with it and hears it",
       {{0, "90 3C 5A", 1, kLonger}, {0, "B0 07 14", 0}, {0, "90 40 5A", 1, kLonger}, {0, "B0 07 64", 0}},
       {"0-1 90 3C 5A", "1-1 B0 07 14", "1-2 90 40 5A", "2-2 B0 07 64"}},
      {"a bend set once behind three strikes of one key waits for the last",
       {{0, "90 3C 5A", 1, kLonger}, {0, "90 3C 5A", 1, kLonger}, {0, "90 3C 5A", 1, kLonger}, {0, "E0 00 50", 0}},
       {"0-1 90 3C 5A", "1-2 90 3C 5A", "2-3 90 3C 5A", "3-3 E0 00 50"}},
      {"a strike moved on behind another note struck first in its new tick",
       {{0, "90 3C 5A", 1, kLonger}, {0, "90 3C 5A", 1, kLonger}, {1, "90 40 5A", 2, kLonger}, {1, "E0 00 50", 1}},
       {"0-1 90 3C 5A", "1-2 90 3C 5A", "1-2 90 40 5A", "2-2 E0 00 50"}},
      {"a long strike moved on: the bend behind it follows its start",
       {{0, "90 3C 5A", 1, kLonger}, {0, "90 3C 64", 9}, {0, "E0 00 50", 0}},
       {"0-1 90 3C 5A", "1-9 90 3C 64", "1-1 E0 00 50"}},
      {"the channel's events behind the value go with it; other channels stay",
       {{0, "90 3E 5A", 1, kLonger}, {0, "B0 07 14", 0}, {0, "90 40 64", 6}, {0, "91 3E 5A", 6}},
       {"0-1 90 3E 5A", "0-6 91 3E 5A", "1-1 B0 07 14", "1-6 90 40 64"}},
      {"behind a note of a tick that the song had so, a value set once stays",
       {{0, "90 3E 5A", 1}, {0, "B0 40 7F", 0}},
       {"0-1 90 3E 5A", "0-0 B0 40 7F"}},
      {"a value before the lengthened note stays",
       {{0, "B0 40 7F", 0}, {0, "90 3E 5A", 1, kLonger}},
       {"0-0 B0 40 7F", "0-1 90 3E 5A"}},
      {"another channel's value stays",
       {{0, "90 3E 5A", 1, kLonger}, {0, "B1 07 14", 0}},
       {"0-1 90 3E 5A", "0-0 B1 07 14"}},
      {"a value of the tick where the note ends stays",
       {{0, "90 3E 5A", 1, kLonger}, {1, "B0 07 14", 1}},
       {"0-1 90 3E 5A", "1-1 B0 07 14"}},
  });
}

}  // namespace
}  // namespace velkgate
