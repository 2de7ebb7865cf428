// The decoder of format-0 score-track sequences: notes, short and long controls, exclusives,
// cue records at byte offsets and note merging.
#include "velk/ScoreSequenceReader.h"
#include "velk/Format12Sequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "SeqRecords.h"
#include "VelkBytes.h"

namespace {

using velktest::Bytes;
using velktest::Cue;
using velktest::Rec;
using velktest::RecordList;

// The records plus value and priority as they stand after Decode, which takes both in and can
// change them.
struct Result {
  std::vector<Rec> records;
  uint8_t value;
  int priority;
};

// Decodes the events followed by the four closing zero bytes.
Result Decode(const Bytes& events, uint8_t track = 1, const CTrackBuild* seek = nullptr, uint8_t value = 0,
              int priority = 0, bool closing = true) {
  Bytes body = events;
  // With closing false the body is exactly as given, which the four-byte test and the every-cut
  // test need.
  if (closing) body.insert(body.end(), 4, 0x00);
  RecordList list;
  CScoreSequenceReader reader(body.data(), static_cast<uint32_t>(body.size()));
  // value and priority go in as locals that Decode may rewrite. The report pointer is not passed
  // here, unlike in the lambda further down.
  reader.Decode(value, list.List(), seek, priority, track);
  return {list.Records(), value, priority};
}

// An expected plain event: start tick, message bytes and end tick, with the last field left 0.
Rec Event(uint32_t tick, Bytes bytes, uint32_t end) { return Rec{tick, std::move(bytes), end, 0}; }

TEST(ScoreSequenceReader, NoteByteOnTrackTwo) {
  // Delta 0, note byte 0x15 (channel 0 of the track, block 1, key 5), gate 5.
  EXPECT_EQ(Decode({0x00, 0x15, 0x05}, 2).records, std::vector<Rec>({Event(0, {0x94, 53, 100}, 5)}));
}

TEST(ScoreSequenceReader, ChannelsByTrackNumber) {
  struct Case {
    uint8_t track;
    uint8_t noteByte;
    uint8_t status;
    uint8_t note;
  };
  // The top two bits pick the channel within the track, bits 4 to 5 the block and the low nibble
  // the key. The channel is 4 * (track - 1) + the top bits, with track 0 counted as 1. 0xC1 on
  // track 4 is 12 + 3 = 0x9F with 1 + 3 * 12 = 37; 0x3C on track 4 is 0x9C with 12 + 6 * 12 = 84.
  const Case cases[] = {
      {0, 0x55, 0x91, 53}, {0, 0xC1, 0x93, 37}, {1, 0xC1, 0x93, 37},
      {3, 0x41, 0x99, 37}, {4, 0xC1, 0x9F, 37}, {4, 0x3C, 0x9C, 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.noteByte) + 256 * c.track);
    EXPECT_EQ(Decode({0x00, c.noteByte, 0x01}, c.track).records, std::vector<Rec>({Event(0, {c.status, c.note, 100}, 1)}));
  }
}

TEST(ScoreSequenceReader, TracksAboveFourDecodeNothing) {
  // Track 5 maps to no channel, so even a valid note gives nothing.
  EXPECT_TRUE(Decode({0x00, 0x15, 0x05}, 5).records.empty());
}

TEST(ScoreSequenceReader, ShortFormControls) {
  struct Case {
    uint8_t x;
    Bytes record;
  };
  // A zero in the note position is a control, and its next byte x holds three fields. The top bits
  // are the channel and bits 4 to 5 the kind: 0 is controller 0x0B, 1 pitch bend, 2 controller
  // 0x01. The low nibble is an index whose value each case pins; 0xD8 is channel 3, pitch bend,
  // index 8, giving 0x40.
  const Case cases[] = {
      {0x45, {0xB1, 0x0B, 0x38}},  // expression, channel 1, index 5
      {0x00, {0xB0, 0x0B, 0x00}},  {0x0E, {0xB0, 0x0B, 0x7F}},
      {0x1F, {0xE0, 0x00, 0x7F}},  // pitch, index 15
      {0xD8, {0xE3, 0x00, 0x40}},  {0x11, {0xE0, 0x00, 0x08}},
      {0xA2, {0xB2, 0x01, 0x08}},  // modulation, channel 2, index 2
      {0x2C, {0xB0, 0x01, 0x60}},  {0x2D, {0xB0, 0x01, 0x70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.x));
    // Delta 3: a control record starts and ends at tick 3.
    EXPECT_EQ(Decode({0x03, 0x00, c.x}).records, std::vector<Rec>({Event(3, c.record, 3)}));
  }
}

TEST(ScoreSequenceReader, LongFormControls) {
  struct Case {
    uint8_t x;
    Bytes record;  // empty: nothing emitted
  };
  // Bits 4 to 5 set to 3 make the long form, with a value byte of its own. Low nibble 0 is
  // program, 1 controller 0, 3 controller 1, 4 pitch bend, and 7, A and B are controllers 7, 10
  // and 11. 5, 6, 8 and F give nothing, and 2 is the octave shift tested apart.
  const Case cases[] = {
      {0x30, {0xC0, 0x21}},        {0x71, {0xB1, 0x00, 0x21}}, {0xB3, {0xB2, 0x01, 0x21}},
      {0xF4, {0xE3, 0x00, 0x21}},  {0x37, {0xB0, 0x07, 0x21}}, {0x3A, {0xB0, 0x0A, 0x21}},
      {0x3B, {0xB0, 0x0B, 0x21}},  {0x35, {}},                 {0x36, {}},
      {0x38, {}},                  {0x3F, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.x));
    // A note behind the control shows the stream stayed in step.
    std::vector<Rec> expected;
    if (!c.record.empty()) expected.push_back(Event(0, c.record, 0));
    // Note byte 0x01 is key 1, block 0: 1 + 3 * 12 = 37 at tick 0 + 2 with gate 1. The tick shows
    // the value byte 0x21 was used even when nothing is emitted.
    expected.push_back(Event(2, {0x90, 37, 100}, 3));
    EXPECT_EQ(Decode({0x00, 0x00, c.x, 0x21, 0x02, 0x01, 0x01}).records, expected);
  }
}

TEST(ScoreSequenceReader, AValueWithBitSevenLeavesItsRecordOutAndIsReported) {
  struct Case {
    const char* name;
    Bytes events;  // at tick 0, before a note that stays
  };
  // Each value byte has bit 7 set. In the pair, 0x85 is the second value, and the first message
  // alone gives no record.
  const Case cases[] = {
      {"program", {0x00, 0x00, 0x30, 0xA1}},
      {"bank", {0x00, 0x00, 0x71, 0xFC}},
      {"volume", {0x00, 0x00, 0x37, 0xE4}},
      {"pan", {0x00, 0x00, 0x3A, 0x80}},
      {"channel value", {0x00, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x91, 0xE0, 0xE4, 0xF7}},
      {"channel pair", {0x00, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x90, 0xC0, 0x85, 0xF7,
                        0x00, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x90, 0xB2, 0x09, 0xF7}},
  };
  // The records and the report of the events before a note, and the closing bytes.
  auto decode = [](Bytes body, uint32_t& report) {
    // Delta 2, note 0x01 gated 1, then the four closing zeros.
    body.insert(body.end(), {0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
    RecordList list;
    CScoreSequenceReader reader(body.data(), static_cast<uint32_t>(body.size()));
    uint8_t value = 0;
    int priority = 0;
    reader.Decode(value, list.List(), nullptr, priority, 1, &report);
    return list.Records();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t report = 0;
    EXPECT_EQ(decode(c.events, report), std::vector<Rec>({Event(2, {0x90, 37, 100}, 3)}));
    EXPECT_EQ(report, kReportValueDropped);
  }
  // The octave shift's bit 7 is its sign, not a value out of range.
  uint32_t report = 0;
  // 0x81 is down one octave: 1 + (0 - 1 + 3) * 12 = 25, and no report is set.
  EXPECT_EQ(decode({0x00, 0x00, 0x32, 0x81}, report), std::vector<Rec>({Event(2, {0x90, 25, 100}, 3)}));
  EXPECT_EQ(report, 0u);
}

TEST(ScoreSequenceReader, OctaveShiftMovesLaterNotesOfItsChannel) {
  Bytes events = {
      0x00, 0x00, 0x32, 0x01,  // channel 0 up one octave
      0x00, 0x00, 0x72, 0x82,  // channel 1 down two
      0x00, 0x01, 0x01,        // channel 0: 1 + (0 + 1 + 3) * 12
      0x00, 0x41, 0x01,        // channel 1: 1 + (0 - 2 + 3) * 12
      0x00, 0x81, 0x01,        // channel 2 is unshifted
  };
  // Each shift stays with its channel for later notes. Byte 0x01 becomes 49 and channel 1's 0x41
  // becomes 13, while channel 2, never shifted, keeps 37.
  EXPECT_EQ(Decode(events).records, std::vector<Rec>({Event(0, {0x90, 49, 100}, 1), Event(0, {0x91, 13, 100}, 1),
                                                      Event(0, {0x92, 37, 100}, 1)}));
}

TEST(ScoreSequenceReader, NotesOutsideTheMidiRangeAreDropped) {
  Bytes events = {
      0x00, 0x00, 0x32, 0x7F,  // up 127 octaves
      0x00, 0x00, 0x72, 0xFF,  // channel 1 down 127
      0x00, 0x01, 0x81, 0x00,  // gate of two bytes, still read
      0x00, 0x41, 0x05,
      0x00, 0x81, 0x05,
  };
  // Up 127 octaves puts channel 0's key 1 at 1 + 130 * 12; down 127 puts channel 1's at 1 - 124 *
  // 12. Both fall outside 0 to 127 and drop. The two-byte gate is still read, so channel 2's note
  // keeps tick 0 and gate 5.
  EXPECT_EQ(Decode(events).records, std::vector<Rec>({Event(0, {0x92, 37, 100}, 5)}));
  // The highest note the byte can name with shift 0 is 12 + 6 * 12 = 84; with shift 3 it is 120.
  EXPECT_EQ(Decode({0x00, 0x00, 0x32, 0x03, 0x00, 0x3C, 0x01}).records,
            std::vector<Rec>({Event(0, {0x90, 120, 100}, 1)}));
}

TEST(ScoreSequenceReader, DurationsAddUp) {
  // 80 00 is 128, 81 00 is 256, 80 80 00 is 16511.
  Bytes events = {0x80, 0x00, 0x01, 0x01, 0x81, 0x00, 0x01, 0x80, 0x00, 0x80, 0x80, 0x00, 0x01, 0x01};
  // Gates use the same coding as deltas. The second note's 80 00 gate ends it at 384 + 128 = 512,
  // and 128 + 256 + 16511 = 16895 is the third start.
  EXPECT_EQ(Decode(events).records,
            std::vector<Rec>({Event(128, {0x90, 37, 100}, 129), Event(384, {0x90, 37, 100}, 512),
                              Event(16895, {0x90, 37, 100}, 16896)}));
}

TEST(ScoreSequenceReader, OverlappingNotesMerge) {
  Bytes events = {
      0x00, 0x01, 0x0A,  // tick 0, ends 10
      0x05, 0x01, 0x0A,  // tick 5 still sounds: the first now ends 15
      0x01, 0x01, 0x02,  // tick 6, ends 8: the first keeps 15
      0x01, 0x02, 0x0A,  // another note number: its own record
      0x08, 0x01, 0x01,  // tick 15: the first has ended
  };
  // A note merges only while the earlier one still sounds. At tick 15 the first ended at 15, so a
  // new record starts. Key byte 0x02 (38) starts at 5 + 1 + 1 = 7 and ends at 7 + 10 = 17.
  EXPECT_EQ(Decode(events).records,
            std::vector<Rec>({Event(0, {0x90, 37, 100}, 15), Event(7, {0x90, 38, 100}, 17),
                              Event(15, {0x90, 37, 100}, 16)}));
}

TEST(ScoreSequenceReader, CueRecordsAtByteOffsets) {
  Bytes events = {
      0x00, 0x01, 0x05,  // offset 0
      0x0A, 0xFF, 0x00,  // offset 3
      0x00, 0x02, 0x05,  // offset 6
  };
  CTrackBuild seek;
  seek.SetStartPoint(0);
  seek.SetStopPoint(6);
  auto a = std::make_unique<CPhraseMark>();
  a->kind = 'A';
  a->start = 3;
  seek.AddMark(std::move(a));
  auto b = std::make_unique<CPhraseMark>();
  b->kind = 'B';
  b->start = 6;
  seek.AddMark(std::move(b));
  // Start point 0 gives code 8 at tick 0. Mark A at offset 3 gives code 3, still at tick 0 since
  // that event's delta 0x0A is not yet added, and FF 00 gives no record. At offset 6 the stop's
  // code 9 and then mark B's code 4 come at tick 10, ahead of the note.
  EXPECT_EQ(Decode(events, 1, &seek).records,
            std::vector<Rec>({Cue(0, 8), Event(0, {0x90, 37, 100}, 5), Cue(0, 3), Cue(10, 9), Cue(10, 4),
                              Event(10, {0x90, 38, 100}, 15)}));
}

TEST(ScoreSequenceReader, StartPointZeroGivesStartCueFirst) {
  CTrackBuild seek;
  seek.SetStartPoint(0);
  // Delta 7 is not yet added when the start cue comes, so the cue is at tick 0.
  std::vector<Rec> records = Decode({0x07, 0x01, 0x05}, 1, &seek).records;
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], Cue(0, 8));
}

TEST(ScoreSequenceReader, PhraseKindsGiveTheirCodes) {
  // Kinds I, E, A, B, S, K and R give codes 1 to 7 in that order, and Z gives 0. No start point is
  // set and FF 00 gives no record, so the mark's cue is the only record.
  const char kinds[] = "IEABSKRZ";
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(kinds[i]);
    CTrackBuild seek;
    auto mark = std::make_unique<CPhraseMark>();
    mark->kind = static_cast<uint8_t>(kinds[i]);
    seek.AddMark(std::move(mark));
    EXPECT_EQ(Decode({0x00, 0xFF, 0x00}, 1, &seek).records, std::vector<Rec>({Cue(0, i < 7 ? i + 1 : 0)}));
  }
}

TEST(ScoreSequenceReader, BodiesOfFourBytesOrLessGiveNothing) {
  CTrackBuild seek;
  seek.SetStartPoint(0);
  for (size_t n = 0; n <= 4; ++n) {
    SCOPED_TRACE(n);
    Bytes body = {0x00, 0x01, 0x05, 0x00};
    body.resize(n);
    // Without closing bytes the body is exactly n bytes. Up to four give no record at all, not
    // even the start cue.
    EXPECT_TRUE(Decode(body, 1, &seek, 0, 0, false).records.empty());
  }
}

TEST(ScoreSequenceReader, ExclusiveValuesByPriority) {
  const Bytes id1 = {0x00, 0xFF, 0xF0, 0x06, 0x43, 0x01, 0x80, 0x31, 0x22, 0xF7};
  const Bytes id2 = {0x00, 0xFF, 0xF0, 0x05, 0x43, 0x02, 0x80, 0x33, 0xF7};
  const Bytes id1b = {0x00, 0xFF, 0xF0, 0x06, 0x43, 0x01, 0x80, 0x31, 0x44, 0xF7};
  const Bytes id3 = {0x00, 0xFF, 0xF0, 0x06, 0x43, 0x03, 0x80, 0x31, 0x14, 0xF7};
  struct Case {
    const char* name;
    Bytes events;
    int priorityIn;
    uint8_t value;
    int priority;
  };
  // Each message has maker 0x43, an id, 0x80 and 0x31 (0x33 for id 2), then the value. Id 1 sets
  // priority 1, id 2 priority 2, and id 3 counts as id 1. A message is taken when its priority is
  // not below the current one. Id 1 after id 1 replaces 0x22 with 0x44, but after id 2, or under
  // priority 2, it changes nothing.
  const Case cases[] = {
      {"id 1", id1, 0, 0x22, 1},
      {"id 1 then id 2", velktest::Builder().Raw(id1).Raw(id2), 0, 0x33, 2},
      {"id 2 then id 1", velktest::Builder().Raw(id2).Raw(id1b), 0, 0x33, 2},
      {"id 1 twice", velktest::Builder().Raw(id1).Raw(id1b), 0, 0x44, 1},
      {"id 1 under priority 2", id1, 2, 0x99, 2},
      {"id 2 under priority 3", id2, 3, 0x99, 3},
      {"other maker", {0x00, 0xFF, 0xF0, 0x06, 0x44, 0x01, 0x80, 0x31, 0x22, 0xF7}, 0, 0x99, 0},
      {"id 1 without 31", {0x00, 0xFF, 0xF0, 0x06, 0x43, 0x01, 0x80, 0x30, 0x22, 0xF7}, 0, 0x99, 0},
      // The header of tracks 1 to 4 carries its tempo under id 3, read as id 1.
      {"id 3 header", id3, 0, 0x14, 1},
      {"id 3 header under priority 2", id3, 2, 0x99, 2},
      {"id 2 then id 3 header", velktest::Builder().Raw(id2).Raw(id3), 0, 0x33, 2},
      {"id 3 without 31", {0x00, 0xFF, 0xF0, 0x06, 0x43, 0x03, 0x80, 0x30, 0x22, 0xF7}, 0, 0x99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 0x99 goes in as the value, so an untouched value reads 0x99; no case gives a record.
    Result r = Decode(c.events, 1, nullptr, 0x99, c.priorityIn);
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.priority, c.priority);
  }
}

TEST(ScoreSequenceReader, ChannelExclusivesGiveTheirRecords) {
  Bytes events = {
      0x00, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x90, 0xC0, 0x05, 0xF7,  // first value 5: arms
      0x04, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x90, 0xB2, 0x09, 0xF7,  // second value 9: emits
      0x01, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x91, 0xE0, 0x64, 0xF7,  // a & 0x0F = 0
      0x01, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x91, 0xE1, 0x65, 0xF7,  // a & 0x0F = 1: nothing
  };
  // The two 0x90 messages give one record, at the second's tick 4, with values 09 then 05. On
  // track 2 the first 0x91 message gives F4 F0 64; tracks 1 and 0 give F0 F0 64.
  EXPECT_EQ(Decode(events, 2).records,
            std::vector<Rec>({Event(4, {0xF2, 0xF1, 0x09, 0x05}, 4), Event(5, {0xF4, 0xF0, 0x64}, 5)}));
  EXPECT_EQ(Decode(events, 1).records[1], Event(5, {0xF0, 0xF0, 0x64}, 5));
  // Track 0 has no group of its own and names the first.
  EXPECT_EQ(Decode(events, 0).records[1], Event(5, {0xF0, 0xF0, 0x64}, 5));
}

TEST(ScoreSequenceReader, ShortExclusiveDoesNotSwallowTheNextEvent) {
  Bytes events = {
      0x00, 0xFF, 0xF0, 0x02, 0x43, 0xF7,        // ends after the maker byte
      0x00, 0xFF, 0xF0, 0x03, 0x43, 0x01, 0xF7,  // ends after the id
      0x00, 0xFF, 0x01,                          // FF and something other than F0
      0x02, 0x01, 0x01,
  };
  // Each F0 is bounded by its length byte and FF 01 uses two bytes, so the note still starts at
  // 0+0+0+2 = 2.
  EXPECT_EQ(Decode(events).records, std::vector<Rec>({Event(2, {0x90, 37, 100}, 3)}));
}

TEST(ScoreSequenceReader, EveryCutOfTheBodyGivesAPrefixOfTheRecords) {
  // Five records: program C0 05, the expression control, note 0x15 with gate 81 00, the channel
  // exclusive, and note 0x55 after an octave shift that gives no record. The body closes with its
  // own four zeros.
  Bytes body = {
      0x00, 0x00, 0x30, 0x05, 0x00, 0x00, 0x45, 0x03, 0x15, 0x81, 0x00,
      0x00, 0xFF, 0xF0, 0x07, 0x43, 0x03, 0x91, 0xE0, 0x64, 0xF7, 0x05,
      0x00, 0x32, 0x81, 0x00, 0x55, 0x02, 0x00, 0x00, 0x00, 0x00,
  };
  std::vector<Rec> whole = Decode(body, 1, nullptr, 0, 0, false).records;
  ASSERT_EQ(whole.size(), 5u);
  // Each cut from 0 to the whole length must decode to a prefix of the five; closing false keeps
  // the cut exact.
  for (size_t n = 0; n <= body.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<Rec> part = Decode(Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n)), 1,
                                   nullptr, 0, 0, false).records;
    ASSERT_LE(part.size(), whole.size());
    for (size_t i = 0; i < part.size(); ++i) EXPECT_EQ(part[i], whole[i]);
  }
}

TEST(ScoreSequenceReader, KeepsTheSetupVoiceRecords) {
  Bytes body;
  // A reader over an empty body still keeps voice records. Index 3 reads back the pointer, index
  // 16 reads null though it was set, and the count reads 4.
  CScoreSequenceReader reader(body.data(), 0);
  int record = 0;
  reader.SetVoiceRecord(3, &record);
  reader.SetVoiceRecord(16, &record);
  reader.SetVoiceRecordCount(4);
  EXPECT_EQ(reader.GetVoiceRecord(3), &record);
  EXPECT_EQ(reader.GetVoiceRecord(16), nullptr);
  EXPECT_EQ(reader.GetVoiceRecordCount(), 4);
}

}  // namespace
