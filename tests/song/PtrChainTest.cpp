// The list's index rules and its tail hint.
#include "song/PtrChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the list's values in walk order through a fresh iterator, so each test can compare the
// whole list with one vector; an empty list gives an empty vector.
std::vector<CPtrChain::Value> Values(const CPtrChain& list) {
  std::vector<CPtrChain::Value> out;
  CPtrChainIter it(list);
  CPtrChain::Value v;
  while (it.Next(v)) out.push_back(v);
  return out;
}

TEST(PtrChain, RemovingTheTailThenAddingWalksFromTheHead) {
  CPtrChain list;
  list.AddTail(1);
  list.AddTail(2);
  list.AddTail(3);
  // After the tail is removed, AddTail(4) must land right behind 2, both in the walk from the head
  // and for GetAt(-1), which reads the tail.
  list.Remove(3);
  list.AddTail(4);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{1, 2, 4}));
  CPtrChain::Value v = 0;
  ASSERT_TRUE(list.GetAt(-1, v));
  EXPECT_EQ(v, 4u);
}

// Positions are 1-based and a value goes before the element at that position, while a position
// outside the list appends: [1], InsertAt(2,2) gives [1,2], InsertAt(1,0) gives [0,1,2],
// InsertAt(0,9) gives [0,1,2,9], InsertAt(3,5) gives [0,1,5,2,9].
TEST(PtrChain, InsertAtPositions) {
  CPtrChain list;
  list.AddTail(1);
  list.InsertAt(2, 2);
  list.InsertAt(1, 0);
  list.InsertAt(0, 9);
  list.InsertAt(3, 5);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{0, 1, 5, 2, 9}));
  EXPECT_EQ(list.GetCount(), 5);
  // The inserts that appended must have moved the tail along, so AddTail lands after 9.
  list.AddTail(10);
  EXPECT_EQ(Values(list).back(), 10u);
}

// GetAt is 1-based: 1 reads the head and the count reads the tail, while 0 or an index past the
// count fails, also on an empty list.
TEST(PtrChain, GetAtBounds) {
  CPtrChain list;
  CPtrChain::Value v = 0;
  EXPECT_FALSE(list.GetAt(1, v));
  list.AddTail(7);
  list.AddTail(8);
  EXPECT_FALSE(list.GetAt(0, v));
  EXPECT_FALSE(list.GetAt(3, v));
  ASSERT_TRUE(list.GetAt(2, v));
  EXPECT_EQ(v, 8u);
}

TEST(PtrChain, InsertAtOneMakesTheHeadAndKeepsTheTail) {
  CPtrChain list;
  list.AddTail(1);
  list.AddTail(2);
  list.AddTail(3);
  // Inserting at the head leaves the tail where it was, so AddTail(4) still follows 3.
  list.InsertAt(1, 0);
  list.AddTail(4);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{0, 1, 2, 3, 4}));
}

// With two elements, 0, a negative position and positions beyond the count all append, so 7
// becomes the tail and 8 follows it.
TEST(PtrChain, InsertAtOutOfRangeAppendsAsTheTail) {
  for (int32_t position : {0, -3, 4, 99}) {
    SCOPED_TRACE(position);
    CPtrChain list;
    list.AddTail(1);
    list.AddTail(2);
    list.InsertAt(position, 7);
    list.AddTail(8);
    EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{1, 2, 7, 8}));
    EXPECT_EQ(list.GetCount(), 4);
  }
}

TEST(PtrChain, InsertIntoAnEmptyListMakesHeadAndTail) {
  CPtrChain list;
  // An empty list takes the value at any position as both head and tail, so AddTail(4) follows it.
  list.InsertAt(5, 3);
  list.AddTail(4);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{3, 4}));
}

TEST(PtrChain, InsertAfterARemovedTailWalksToTheEnd) {
  CPtrChain list;
  list.AddTail(1);
  list.AddTail(2);
  list.Remove(2);
  // Position 0 appends after 1, the tail left by the removal, and AddTail(6) then follows 5.
  list.InsertAt(0, 5);
  list.AddTail(6);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{1, 5, 6}));
}

// Remove takes only the first equal value met from the head, and RemoveAll empties the list while
// leaving it ready for new values.
TEST(PtrChain, RemoveTakesTheFirstMatchOnly) {
  CPtrChain list;
  for (CPtrChain::Value v : {5, 6, 5, 7}) list.AddTail(v);
  list.Remove(5);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{6, 5, 7}));
  list.Remove(42);  // absent: nothing happens
  EXPECT_EQ(list.GetCount(), 3);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(Values(list).empty());
  list.AddTail(1);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{1}));
}

// Any negative index reads the tail: on three elements -1 and -7 both give 30, while 0 and 4 fail.
TEST(PtrChain, GetAtIndexTable) {
  CPtrChain list;
  list.AddTail(10);
  list.AddTail(20);
  list.AddTail(30);
  struct Case {
    int32_t index;
    bool found;
    CPtrChain::Value value;
  };
  const Case cases[] = {{1, true, 10}, {3, true, 30}, {-1, true, 30}, {-7, true, 30},
                        {0, false, 0}, {4, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CPtrChain::Value v = 0;
    EXPECT_EQ(list.GetAt(c.index, v), c.found);
    if (c.found) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(PtrChain, HoldsPointerSizedValues) {
  int object = 0;
  CPtrChain list;
  list.AddTail(reinterpret_cast<CPtrChain::Value>(&object));
  CPtrChain::Value v = 0;
  ASSERT_TRUE(list.GetAt(1, v));
  EXPECT_EQ(reinterpret_cast<int*>(v), &object);
  // A value holds a pointer without loss, so a list can carry object addresses cast to values and
  // give them back.
  static_assert(sizeof(CPtrChain::Value) == sizeof(void*));
}

TEST(PtrChainIter, ResetStartsAgainFromTheHead) {
  CPtrChain list;
  list.AddTail(1);
  list.AddTail(2);
  CPtrChainIter it(list);
  CPtrChain::Value v = 0;
  ASSERT_TRUE(it.Next(v));
  ASSERT_TRUE(it.Next(v));
  EXPECT_FALSE(it.Next(v));
  // Reset after the walk has returned false starts again at the head, so the next value is 1.
  it.Reset();
  ASSERT_TRUE(it.Next(v));
  EXPECT_EQ(v, 1u);
}

// Trace: 5000 values added, the 1666 multiples of 3 removed leave 3334, 1000 more appended make
// 4334, and 42 put at position 1 makes 4335.
TEST(PtrChain, KeepsOrderAcrossNodeBlocksWhileNodesAreRemovedAndReused) {
  // Enough values to fill several node blocks; every third one removed and its node reused.
  CPtrChain list;
  std::vector<CPtrChain::Value> expected;
  for (CPtrChain::Value v = 1; v <= 5000; ++v) list.AddTail(v);
  for (CPtrChain::Value v = 1; v <= 5000; ++v) {
    if (v % 3 == 0) {
      list.Remove(v);
    } else {
      expected.push_back(v);
    }
  }
  for (CPtrChain::Value v = 6000; v < 7000; ++v) {
    list.AddTail(v);
    expected.push_back(v);
  }
  list.InsertAt(1, 42);
  expected.insert(expected.begin(), 42);
  EXPECT_EQ(Values(list), expected);
  EXPECT_EQ(list.GetCount(), static_cast<int32_t>(expected.size()));
  // Emptied by removals, the list starts again from nothing.
  for (CPtrChain::Value v : expected) list.Remove(v);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(Values(list).empty());
  // After being emptied by removals the list takes a new head and tail from nothing.
  list.AddTail(5);
  list.AddTail(6);
  EXPECT_EQ(Values(list), (std::vector<CPtrChain::Value>{5, 6}));
}

}  // namespace
