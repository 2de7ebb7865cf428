// The sequence event: inline and heap data, values, kinds and the comparison with song events.
#include "song/SeqEvent.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "song/MidiMsg.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Up to 16 bytes of data stay inside the event; a length of 17 moves the data to the heap.
TEST(SeqEvent, SixteenBytesStayInlineSeventeenGoToTheHeap) {
  Bytes sixteen(16, 0x11);
  CSeqEvent inlineEvent(10, 16, sixteen.data(), 20, 0);
  EXPECT_FALSE(inlineEvent.IsHeap());
  Bytes seventeen(17, 0x22);
  seventeen[16] = 0x99;
  CSeqEvent heapEvent(10, 17, seventeen.data(), 20, 0);
  EXPECT_TRUE(heapEvent.IsHeap());
  EXPECT_EQ(heapEvent.GetDataByte(16), 0x99);
  EXPECT_EQ(heapEvent.GetDataByte(17), 0);  // past the length
  // A copy of a heap event holds its data at another address, with the same bytes.
  CSeqEvent copy = heapEvent;
  EXPECT_NE(copy.GetData(), heapEvent.GetData());
  EXPECT_EQ(copy.GetDataByte(16), 0x99);
  // Assigning an inline event over a heap copy brings the copy back to inline data.
  copy = inlineEvent;
  EXPECT_FALSE(copy.IsHeap());
  EXPECT_EQ(copy.GetDataByte(15), 0x11);
}

TEST(SeqEvent, EveryLengthKeepsEveryByteInItsPlace) {
  // Short data is copied in pieces of a fixed size: each length must come out whole, also when
  // an event takes another's data over its own, inline or not.
  Bytes longest(18);
  for (size_t i = 0; i < longest.size(); ++i) longest[i] = static_cast<uint8_t>(0xA0 + i);
  // held is a heap event whose bytes are those of longest shifted by one, so any byte left over
  // from it after an assignment would differ from the expected one.
  CSeqEvent held(0, 17, longest.data() + 1, 0, 0);
  for (uint32_t n = 0; n <= 17; ++n) {
    SCOPED_TRACE(n);
    // n runs from 0, an empty event, up to 17, the first length kept on the heap.
    CSeqEvent event(1, n, longest.data(), 2, 0);
    ASSERT_EQ(event.GetLength(), n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(event.GetData()[i], longest[i]) << i;
    CSeqEvent over = held;
    over = event;
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(over.GetData()[i], longest[i]) << i;
    EXPECT_EQ(over.IsHeap(), n > 16);
  }
}

// The fourth argument is read back as the value; with tick 480 and value 960 the duration is 480,
// so it acts as the end tick, and after SetEndTick(500) the duration is 20.
TEST(SeqEvent, ValuesAndDuration) {
  const uint8_t note[] = {0x90, 60, 100};
  CSeqEvent event(480, 3, note, 960, 7);
  EXPECT_EQ(event.GetValue(), 960u);
  EXPECT_EQ(event.GetDuration(), 480u);
  EXPECT_EQ(event.GetExtra(), 7u);
  EXPECT_FALSE(event.IsDropped());
  event.SetDropped(true);
  event.SetEndTick(500);
  EXPECT_TRUE(event.IsDropped());
  EXPECT_EQ(event.GetDuration(), 20u);
}

TEST(SeqEvent, KindsOfEvents) {
  const struct {
    const char* name;
    Bytes bytes;
    int kind;
  } cases[] = {
      {"tempo meta", {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 1},
      {"stream pair", {0xF0, 0x09, 0x43, 0x79, 0x06, 0x7F, 0x08, 0x00, 0x01, 0x02, 0xF7}, 2},
      {"device tempo", {0xF0, 0x09, 0x43, 0x79, 0x06, 0x7D, 0x10, 0x1E, 0x42, 0x20, 0xF7}, 3},
      {"slot setting", {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x0B, 0x00, 0xF7}, 4},
      {"master volume", {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7}, 5},
      {"note-on", {0x95, 64, 0}, 6},
      {"note-off", {0x85, 64, 0}, 0},
      {"other maker", {0xF0, 0x07, 0x41, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7}, 0},
      {"two-byte size", {0xF0, 0x81, 0x00, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x64}, 5},
      {"cut short", {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F}, 0},
      {"empty", {}, 0},
  };
  // Each byte list becomes an event at tick 0 with its own length; cut short and empty messages
  // give kind 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSeqEvent event(0, static_cast<uint32_t>(c.bytes.size()), c.bytes.data(), 0, 0);
    EXPECT_EQ(event.GetKind(), c.kind);
  }
}

// CMidiMsg takes the value before the length and data while CSeqEvent takes it after them; each
// false case changes a single field by one.
TEST(SeqEvent, IsSameEventComparesEveryField) {
  const uint8_t note[] = {0x90, 60, 100};
  CMidiMsg message(100, 200, 3, note, 4);
  EXPECT_TRUE(IsSameEvent(message, CSeqEvent(100, 3, note, 200, 4)));
  EXPECT_FALSE(IsSameEvent(message, CSeqEvent(101, 3, note, 200, 4)));
  EXPECT_FALSE(IsSameEvent(message, CSeqEvent(100, 2, note, 200, 4)));
  EXPECT_FALSE(IsSameEvent(message, CSeqEvent(100, 3, note, 201, 4)));
  EXPECT_FALSE(IsSameEvent(message, CSeqEvent(100, 3, note, 200, 5)));
  const uint8_t other[] = {0x90, 60, 101};
  EXPECT_FALSE(IsSameEvent(message, CSeqEvent(100, 3, other, 200, 4)));
}

// Odd indexes use the non-throwing new and even ones the plain new; both must give events that
// keep their tick and data.
TEST(SeqEvent, ManyTakenWithAndWithoutThrowingKeepTheirValues) {
  std::vector<CSeqEvent*> events;
  const uint8_t note[3] = {0x90, 60, 100};
  for (uint32_t i = 0; i < 3000; ++i) {
    auto* e = i % 2 ? new (std::nothrow) CSeqEvent(i, 3, note, i + 1, 0)
                    : new CSeqEvent(i, 3, note, i + 1, 0);
    ASSERT_NE(e, nullptr);
    events.push_back(e);
  }
  for (uint32_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]->GetTick(), i);
    EXPECT_EQ(events[i]->GetDataByte(1), 60);
  }
  for (CSeqEvent* e : events) delete e;
}

}  // namespace
