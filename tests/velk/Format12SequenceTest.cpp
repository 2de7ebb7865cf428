// The decoder of format-1/2 score sequences: notes with channel velocities, the controller
// whitelist, device records, the end of track and its stop cue.
#include "velk/Format12Sequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "SeqRecords.h"
#include "VelkBytes.h"

namespace {

using velktest::Builder;
using velktest::Bytes;
using velktest::Cue;
using velktest::Rec;
using velktest::RecordList;

// What one decode leaves behind: the records, the report bits, and channel 3's velocity and
// program plus the setting byte, all read back from the reader after the call.
struct Result {
  std::vector<Rec> records;
  uint32_t report;
  uint8_t velocity3;
  uint8_t program3;
  uint8_t setting;
};

// The reader gets a pointer into a copy of the body, not into the caller's const bytes. report
// starts at 0, so every bit in the result was set by this decode; seek stays null unless a test
// gives a stop point or marks.
Result Decode(const Bytes& body, const CTrackBuild* seek = nullptr) {
  Bytes copy = body;
  RecordList list;
  CFormat12Sequence reader(copy.data(), static_cast<uint32_t>(copy.size()));
  uint32_t report = 0;
  reader.DecodeFormat12Sequence(list.List(), seek, &report);
  return {list.Records(), report, reader.GetVelocity(3), reader.GetProgram(3), reader.GetSettingByte()};
}

// An expected plain event: start tick, message bytes and end tick, with the last field left 0.
Rec Event(uint32_t tick, Bytes bytes, uint32_t end) { return Rec{tick, std::move(bytes), end, 0}; }

TEST(Format12Sequence, NotesTakeTheChannelVelocity) {
  Bytes body = {
      0x00, 0x83, 0x3C, 0x0A,        // 8n: velocity of channel 3, still 0x40
      0x00, 0x93, 0x3E, 0x50, 0x0A,  // 9n: velocity 0x50, kept for the channel
      0x81, 0x00, 0x83, 0x40, 0x05,  // delta 128 (variable length), 8n takes 0x50
      0x00, 0x94, 0x3C, 0x00, 0x03,  // another channel; velocity 0 is a record as any other
  };
  Result r = Decode(body);
  // Every note comes out as a 9n record ending at its tick plus the gate byte. The third starts at
  // 0x81 0x00 = 1 * 128 + 0 = 128 and ends at 128 + 5 = 133. The 8n notes have no velocity byte,
  // so they take the channel's: 0x40 before any 9n, 0x50 after.
  EXPECT_EQ(r.records, std::vector<Rec>({Event(0, {0x93, 0x3C, 0x40}, 10), Event(0, {0x93, 0x3E, 0x50}, 10),
                                         Event(128, {0x93, 0x40, 0x50}, 133), Event(128, {0x94, 0x3C, 0x00}, 131)}));
  // Read after decoding: the 0x50 from the 9n note stayed stored for channel 3, the value the
  // third note took.
  EXPECT_EQ(r.velocity3, 0x50);
  EXPECT_EQ(r.report, 0u);
}

TEST(Format12Sequence, ControllerWhitelist) {
  // x is the controller number, v its value, and kept says whether a B5 record is expected.
  struct Case {
    uint8_t x;
    uint8_t v;
    bool kept;
  };
  // Controllers 0, 1, 6, 7, 10, 11, 32, 38, 64, 91, 100 and 101 pass with value 5, and the
  // neighbours tried here fail. 120, 121, 123 and 127 pass only with value 0, 126 passes with 1
  // and fails with 0, and 122, 124 and 125 fail.
  const Case cases[] = {
      {0, 5, true},    {1, 5, true},    {6, 5, true},    {7, 5, true},    {10, 5, true},   {11, 5, true},
      {32, 5, true},   {38, 5, true},   {64, 5, true},   {91, 5, true},   {100, 5, true},  {101, 5, true},
      {2, 5, false},   {5, 5, false},   {8, 5, false},   {12, 5, false},  {33, 5, false},  {65, 5, false},
      {93, 5, false},  {102, 5, false}, {120, 0, true},  {120, 1, false}, {121, 0, true},  {121, 2, false},
      {123, 0, true},  {123, 7, false}, {127, 0, true},  {127, 1, false}, {126, 1, true},  {126, 0, false},
      {122, 0, false}, {124, 0, false}, {125, 0, false},
  };
  for (const Case& c : cases) {
    // Tags a failure with x * 1000 + v, so controller 120 with value 1 shows as 120001.
    SCOPED_TRACE(static_cast<int>(c.x) * 1000 + c.v);
    std::vector<Rec> expected;
    // Delta 2 puts a kept controller at tick 2, and its end is also 2 because controllers carry no
    // length.
    if (c.kept) expected.push_back(Event(2, {0xB5, c.x, c.v}, 2));
    EXPECT_EQ(Decode({0x02, 0xB5, c.x, c.v}).records, expected);
  }
}

TEST(Format12Sequence, ChannelMessages) {
  Bytes body = {
      0x00, 0xC3, 0x07,        // program, kept for the channel
      0x01, 0xE1, 0x00, 0x40,  // pitch bend
      0x01, 0xA0, 0x3C, 0x10,  // polyphonic pressure: nothing
      0x01, 0xD0, 0x40,        // channel pressure: nothing, its byte read
      0x01, 0xF8,              // F1..FE: nothing
      0x01, 0x90, 0x3C, 0x40, 0x01,
  };
  // Cn and En are kept with end equal to start. An, Dn and F8 give nothing, yet each uses its data
  // bytes: the last note starts at 0+1+1+1+1+1 = 5 and ends at 6.
  Result r = Decode(body);
  EXPECT_EQ(r.records, std::vector<Rec>({Event(0, {0xC3, 0x07}, 0), Event(1, {0xE1, 0x00, 0x40}, 1),
                                         Event(5, {0x90, 0x3C, 0x40}, 6)}));
  // The program byte 0x07 on C3 is also stored as channel 3's program.
  EXPECT_EQ(r.program3, 0x07);
}

TEST(Format12Sequence, MetaEventsAndTheEndOfTrack) {
  Bytes body = {
      0x00, 0xFF, 0x00,                    // nothing, no length
      0x01, 0xFF, 0x01, 0x03, 'a', 'b', 'c',  // text: skipped by its length
      0x01, 0x90, 0x3C, 0x40, 0x01,
      0x02, 0xFF, 0x2F, 0x00,              // end of track
      0x00, 0x90, 0x3D, 0x40, 0x01,        // never read
  };
  // FF 00 takes no length byte and FF 01 skips its 3 text bytes, so the note lands at 0+1+1 = 2.
  // Decoding stops at FF 2F 00, so the note after it never appears.
  EXPECT_EQ(Decode(body).records, std::vector<Rec>({Event(2, {0x90, 0x3C, 0x40}, 3)}));
  // FF 2F 00 where a delta is due also ends the track.
  EXPECT_TRUE(Decode({0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3D, 0x40, 0x01}).records.empty());
}

TEST(Format12Sequence, StopCueAtTheEndOfTrack) {
  // The note takes offsets 0 to 4, the delta 5 sits at offset 5 and FF 2F 00 at 6 to 8, in 9
  // bytes. The track ends at tick 0 + 5 = 5.
  Bytes body = {0x00, 0x90, 0x3C, 0x40, 0x01, 0x05, 0xFF, 0x2F, 0x00};
  struct Case {
    const char* name;
    uint32_t stop;
    std::vector<Rec> expected;
  };
  // A stop at offset 5 gives its cue at tick 0, before that delta is added, and only once. A stop
  // at 8, the last byte, or at 100 gives it at the end of track, tick 5. Offset 2 is inside the
  // note and no record starts there, so it gives no cue.
  const Case cases[] = {
      // Offset 5 is where the last delta starts: the cue comes there, not again at the end.
      {"stop met on the way", 5, {Event(0, {0x90, 0x3C, 0x40}, 1), Cue(0, 9)}},
      // Past the end of track: emitted when the track ends.
      {"stop behind the end", 100, {Event(0, {0x90, 0x3C, 0x40}, 1), Cue(5, 9)}},
      {"stop at the end position", 8, {Event(0, {0x90, 0x3C, 0x40}, 1), Cue(5, 9)}},
      // Before the end but never met (inside an event): not emitted.
      {"stop inside an event", 2, {Event(0, {0x90, 0x3C, 0x40}, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh CTrackBuild per case, so one case's stop point cannot reach the next.
    CTrackBuild seek;
    seek.SetStopPoint(c.stop);
    EXPECT_EQ(Decode(body, &seek).records, c.expected);
  }
}

TEST(Format12Sequence, CuesAndMergedNotes) {
  CTrackBuild seek;
  seek.SetStartPoint(0);
  auto mark = std::make_unique<CPhraseMark>();
  mark->kind = 'S';
  mark->start = 5;
  seek.AddMark(std::move(mark));
  Bytes body = {0x00, 0x90, 0x3C, 0x40, 0x0A, 0x04, 0x90, 0x3C, 0x41, 0x0A};
  Result r = Decode(body, &seek);
  // Start point 0 gives code 8 first. The 'S' mark at offset 5, where the second delta starts,
  // gives code 5 at tick 0. The second note has the same channel and key and starts at tick 4
  // while the first sounds until 10, so it merges. The first record ends at 4 + 10 = 14, no record
  // shows the velocity 0x41, and kReportMergedNote is set.
  EXPECT_EQ(r.records, std::vector<Rec>({Cue(0, 8), Event(0, {0x90, 0x3C, 0x40}, 14), Cue(0, 5)}));
  EXPECT_EQ(r.report, kReportMergedNote);
}

TEST(Format12Sequence, NotesOutsideTheMidiRangeAreDropped) {
  Bytes body = {0x00, 0x90, 0x80, 0x40, 0x01, 0x00, 0x80, 0xFF, 0x01, 0x00, 0x90, 0x7F, 0x40, 0x01};
  // Key 0x80 in 90 80 40 and key 0xFF in 80 FF are dropped with their gates used. 0x7F is kept as
  // the highest key, still at tick 0.
  EXPECT_EQ(Decode(body).records, std::vector<Rec>({Event(0, {0x90, 0x7F, 0x40}, 1)}));
}

TEST(Format12Sequence, ADataByteWithBitSevenLeavesItsMessageOutAndIsReported) {
  struct Case {
    const char* name;
    Bytes message;  // at tick 3, between a note and a program change that stay
  };
  const Case cases[] = {
      {"velocity", {0x90, 0x3E, 0xE4, 0x05}},
      {"key", {0x80, 0xBE, 0x05}},
      {"controller", {0xB0, 0x87, 0x40}},
      {"controller value", {0xB0, 0x07, 0xC0}},
      {"program", {0xC1, 0x85}},
      {"bend", {0xE0, 0x00, 0xC0}},
      {"device header", {0xF0, 0x07, 0xC3, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7}},
      {"device value", {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x10, 0x85, 0xF7}},
      {"stream slot value", {0xF0, 0x09, 0x43, 0x79, 0x06, 0x7F, 0x0B, 0x01, 0x80, 0x00, 0xF7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = Builder().Raw({0x00, 0x90, 0x3C, 0x50, 0x0A, 0x03}).Raw(c.message).Raw({0x01, 0x80, 0x40, 0x02, 0x00, 0xC0, 0x02});
    // The body is a note at 0 gated 0x0A, delta 3, the case's message, delta 1, an 8n note on key
    // 0x40 gated 2, then delta 0 and program C0 02. Both later records sit at 0 + 3 + 1 = 4 in
    // every case, so a dropped message still uses all its bytes.
    Result r = Decode(body);
    // The note without a velocity takes the last one kept.
    EXPECT_EQ(r.records, std::vector<Rec>({Event(0, {0x90, 0x3C, 0x50}, 10), Event(4, {0x90, 0x40, 0x50}, 6),
                                           Event(4, {0xC0, 0x02}, 4)}));
    // The report is set for each case, including a bit-7 byte in a device message's header.
    EXPECT_EQ(r.report, kReportValueDropped);
  }
}

TEST(Format12Sequence, DeviceMessages) {
  struct Case {
    const char* name;
    Bytes message;  // after F0 and its length
    Bytes record;   // empty: none
    uint32_t report;
  };
  // The kind is the fifth message byte. 00 and 10 pass. 08 passes with slot 01 and fails,
  // reported, with 0x21 or 00. 0B passes with 0x20 and fails, reported, with 0x28. Kind 05 and
  // both cut-short messages are left out without a report.
  const Case cases[] = {
      {"kind 00", {0x43, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7}, {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7}, 0},
      {"kind 10", {0x43, 0x79, 0x06, 0x7F, 0x10, 0x05, 0xF7}, {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x10, 0x05, 0xF7}, 0},
      {"kind 08", {0x43, 0x79, 0x06, 0x7F, 0x08, 0x01, 0x01, 0x20, 0xF7},
       {0xF0, 0x09, 0x43, 0x79, 0x06, 0x7F, 0x08, 0x01, 0x01, 0x20, 0xF7}, 0},
      {"kind 08 slot 33", {0x43, 0x79, 0x06, 0x7F, 0x08, 0x01, 0x21, 0x02, 0xF7}, {}, kReportValueDropped},
      {"kind 08 slot 0", {0x43, 0x79, 0x06, 0x7F, 0x08, 0x00, 0x02, 0x00, 0xF7}, {}, kReportValueDropped},
      {"kind 0B", {0x43, 0x79, 0x06, 0x7F, 0x0B, 0x20, 0x02, 0x33, 0xF7},
       {0xF0, 0x09, 0x43, 0x79, 0x06, 0x7F, 0x0B, 0x20, 0x02, 0x33, 0xF7}, 0},
      {"kind 0B slot 40", {0x43, 0x79, 0x06, 0x7F, 0x0B, 0x28, 0x02, 0x33, 0xF7}, {}, kReportValueDropped},
      // The header bytes are carried unchecked.
      {"other header", {0x01, 0x02, 0x03, 0x04, 0x10, 0x05, 0xF7}, {0xF0, 0x07, 0x01, 0x02, 0x03, 0x04, 0x10, 0x05, 0xF7}, 0},
      {"other kind", {0x43, 0x79, 0x06, 0x7F, 0x05, 0x01, 0xF7}, {}, 0},
      {"cut short", {0x43, 0x79, 0xF7}, {}, 0},
      {"kind 0B cut short", {0x43, 0x79, 0x06, 0x7F, 0x0B, 0x02, 0x01, 0xF7}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The length byte is the message size counted through F7, so a kept record is F0, that length
    // and the message, at tick 3 with end 3.
    Bytes body = Builder().Raw({0x03, 0xF0, static_cast<uint8_t>(c.message.size())}).Raw(c.message).Raw({0x01, 0xC0, 0x02});
    Result r = Decode(body);
    std::vector<Rec> expected;
    if (!c.record.empty()) expected.push_back(Event(3, c.record, 3));
    expected.push_back(Event(4, {0xC0, 0x02}, 4));  // the stream stays in step
    EXPECT_EQ(r.records, expected);
    EXPECT_EQ(r.report, c.report);
  }
}

TEST(Format12Sequence, FirstSettingMessageIsKept) {
  Bytes body = {0x00, 0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x02, 0xF7,
                0x00, 0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x01, 0xF7};
  // Two kind-00 messages carry values 2 and 1. Both become records, but the setting byte keeps 2
  // from the first; a body with none reads 0xFF.
  Result r = Decode(body);
  EXPECT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.setting, 2);
  EXPECT_EQ(Decode({}).setting, 0xFF);
}

TEST(Format12Sequence, EveryCutOfTheBodyGivesAPrefixOfTheRecords) {
  // The whole body gives five records: the program, the note with a two-byte gate, controller 7,
  // the kind-10 device record and the bend. The text and the end of track give none.
  Bytes body = {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x05, 0xB0, 0x07, 0x64,
                0x00, 0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x10, 0x05, 0xF7, 0x00, 0xFF, 0x01, 0x01,
                0x20, 0x02, 0xE0, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<Rec> whole = Decode(body).records;
  ASSERT_EQ(whole.size(), 5u);
  // The body is cut after each n bytes, from 0 to the whole. A part may give fewer records, but
  // never a different or extra one, so a message cut midway is left out rather than emitted.
  for (size_t n = 0; n <= body.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<Rec> part = Decode(Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n))).records;
    ASSERT_LE(part.size(), whole.size());
    for (size_t i = 0; i < part.size(); ++i) EXPECT_EQ(part[i], whole[i]);
  }
}

}  // namespace
