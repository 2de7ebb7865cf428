// The containers the converter keeps a song's events in: storage handed between them, and a
// list that frees its elements as it is walked.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "plugins/velkgate/OwnedList.h"
#include "plugins/velkgate/PtrArray.h"

namespace velkgate {
namespace {

/// An element that counts the live ones.
struct Counted {
  static inline int live = 0;
  explicit Counted(int v) : value(v) { ++live; }
  ~Counted() { --live; }
  int value;
};

TEST(CPtrArray, TakesOverAndHandsBackItsStorageWithoutACopy) {
  int items[3] = {};
  std::vector<int*> storage;
  storage.reserve(1000);
  for (int& i : items) storage.push_back(&i);
  int* const* data = storage.data();
  CPtrArray<int> array(std::move(storage));
  ASSERT_EQ(array.GetCount(), 3);
  EXPECT_EQ(array.begin(), data);
  array.Extend(5);
  EXPECT_EQ(array.begin(), data);  // it had the room
  EXPECT_EQ(array.GetCount(), 5);
  EXPECT_EQ(array[2], &items[2]);
  EXPECT_EQ(array[4], nullptr);
  array.Truncate(2);
  std::vector<int*> back = array.Release();
  EXPECT_EQ(back.data(), data);
  EXPECT_EQ(back, (std::vector<int*>{&items[0], &items[1]}));
  EXPECT_EQ(array.GetCount(), 0);
}

TEST(COwnedList, ConsumeEachFreesEachElementBeforeTheNext) {
  Counted::live = 0;
  COwnedList<Counted> list;
  for (int i = 0; i < 4; ++i) list.Add(new Counted(i));
  std::vector<int> liveAtVisit;
  list.ConsumeEach([&](Counted*) { liveAtVisit.push_back(Counted::live); });
  EXPECT_EQ(liveAtVisit, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(Counted::live, 0);
}

TEST(COwnedList, ConsumeEachKeepsTheElementsNotDoneWhenTheVisitThrows) {
  Counted::live = 0;
  {
    COwnedList<Counted> list;
    for (int i = 0; i < 5; ++i) list.Add(new Counted(i));
    EXPECT_THROW(list.ConsumeEach([](Counted* c) {
      if (c->value == 2) throw std::runtime_error("full");
    }),
                 std::runtime_error);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Items()[0]->value, 2);
    EXPECT_EQ(Counted::live, 3);
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace velkgate
