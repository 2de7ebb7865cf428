// Tests of the spacing of same-key notes on the VELK grid before they are encoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VelkgateFixture.h"
#include "plugins/velkgate/SameKeyNotes.h"

namespace velkgate {
namespace {

using testing::Hex;

// One input event for Separated: its start tick, its bytes as hex text, and its end tick.
struct In {
  uint32_t tick;
  const char* bytes;
  uint32_t end;
};

// Adds the events to a CEventList in the order given, runs SeparateSameKeyNotes over the whole
// list, then renders each event as "start-end hex" in the list's final order, so a case checks
// both the moved ticks and where a moved note ends up among its neighbours.
std::vector<std::string> Separated(const std::vector<In>& events) {
  CEventList list;
  for (const In& e : events) list.Add(testing::Event(e.tick, Hex(e.bytes), e.end));
  SeparateSameKeyNotes(list);
  std::vector<std::string> out;
  for (CSeqEvent* e : list.Items())
    out.push_back(std::to_string(e->GetTick()) + "-" + std::to_string(e->GetEndTick()) + " " +
                  testing::ToHex(testing::EventBytes(*e)));
  return out;
}

TEST(SeparateSameKeyNotes, EveryNoteOfAKeyKeepsATickOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<In> in;
    std::vector<std::string> out;
  };
  // Worked numbers from the cases: a note 0-3 followed by the same key at 2 is cut to 0-2; three
  // notes of one key at tick 0 become 0, 1 and 2, which pushes the one already at tick 1 on to 3,
  // each keeping its length of one tick.
  const Case cases[] = {
      {"apart already", {{0, "90 3C 64", 2}, {2, "90 3C 5A", 5}}, {"0-2 90 3C 64", "2-5 90 3C 5A"}},
      {"the earlier one ends where the next starts",
       {{0, "90 3C 64", 3}, {2, "90 3C 5A", 5}},
       {"0-2 90 3C 64", "2-5 90 3C 5A"}},
      {"one start: the second moves a tick on, behind that tick's predecessors only",
       {{0, "90 3C 64", 1}, {0, "90 3C 5A", 1}, {0, "B0 07 50", 0}, {1, "C0 05", 1}},
       {"0-1 90 3C 64", "0-0 B0 07 50", "1-2 90 3C 5A", "1-1 C0 05"}},
      {"a moved note keeps its end when it lies later",
       {{4, "90 3C 64", 5}, {4, "90 3C 5A", 9}},
       {"4-5 90 3C 64", "5-9 90 3C 5A"}},
      {"three on one tick follow one another",
       {{0, "92 3C 64", 1}, {0, "92 3C 64", 1}, {0, "92 3C 64", 1}, {1, "92 3C 64", 2}},
       {"0-1 92 3C 64", "1-2 92 3C 64", "2-3 92 3C 64", "3-4 92 3C 64"}},
      {"other keys and channels stay",
       {{0, "90 3C 64", 1}, {0, "91 3C 64", 1}, {0, "90 3D 64", 1}},
       {"0-1 90 3C 64", "0-1 91 3C 64", "0-1 90 3D 64"}},
      {"a note of no length is not written and counts for nothing",
       {{0, "90 3C 64", 0}, {0, "90 3C 5A", 2}},
       {"0-0 90 3C 64", "0-2 90 3C 5A"}},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case name, since all the cases share one test.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Separated(c.in), c.out);
  }
}

}  // namespace
}  // namespace velkgate
