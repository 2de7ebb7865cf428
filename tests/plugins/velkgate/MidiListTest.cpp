// Tests of the converter's MIDI list: merging, repeated pans, tags, entry values and density.
#include "plugins/velkgate/MidiList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VelkgateFixture.h"
#include "plugins/velkgate/ByteHelpers.h"
#include "plugins/velkgate/SmfTrackWalker.h"
#include "plugins/velkgate/VelkgateFlags.h"

namespace velkgate {
namespace {

using testing::Bytes;
using testing::Event;
using testing::Hex;
using testing::Smf;

TEST(CMidiList, MergeTakesMainEventsFirstAtEqualTicks) {
  CEventList main;
  CEventList stream;
  CSeqEvent* main0 = Event(0, Hex("C0 01"));
  CSeqEvent* main10 = Event(10, Hex("C0 02"));
  CSeqEvent* stream0 = Event(0, Hex("C1 01"));
  CSeqEvent* stream5 = Event(5, Hex("C1 02"));
  main.Add(main0);
  main.Add(main10);
  stream.Add(stream0);
  stream.Add(stream5);
  CEventArray out;
  // Equal ticks take the main list first, and otherwise events interleave by tick. So main0
  // precedes stream0 at tick 0, and stream5 precedes main10.
  CMidiList::MergeEventLists(main, stream, out);
  ASSERT_EQ(out.GetCount(), 4);
  EXPECT_EQ(out[0], main0);
  EXPECT_EQ(out[1], stream0);
  EXPECT_EQ(out[2], stream5);
  EXPECT_EQ(out[3], main10);
}

TEST(CMidiList, MergeKeepsTheSecondListAfterTheFirstEnds) {
  CEventList first;
  CEventList second;
  first.Add(Event(4, Hex("FF 58 04 04 02 18 08")));
  for (uint32_t tick : {0u, 4u, 9u, 12u}) second.Add(Event(tick, Hex("90 3C 40")));
  CEventArray out;
  // MergeEvents works on item arrays. At tick 4 the first list's event goes before the second's.
  // Once the first list runs out, the rest of the second follows in order.
  CMidiList::MergeEvents(first.Items(), second.Items(), out);
  std::vector<CSeqEvent*> expected = {second.Items()[0], first.Items()[0], second.Items()[1],
                                      second.Items()[2], second.Items()[3]};
  EXPECT_EQ(std::vector<CSeqEvent*>(out.begin(), out.end()), expected);
}

TEST(CMidiList, MergeGrowsTheArrayInSteps) {
  CEventList main;
  for (uint32_t i = 0; i < 250; ++i) main.Add(Event(i, Hex("C0 01")));
  CEventList stream;
  CEventArray out;
  CMidiList::MergeEventLists(main, stream, out);
  EXPECT_EQ(out.GetCount(), 250);
  // 250 events leave the capacity at 300, not 250: the array grows by more than one slot at a
  // time.
  EXPECT_EQ(out.GetCapacity(), 300);
}

TEST(CMidiList, CheckMarksAllButTheLastOfRepeatedPans) {
  CEventList list;
  CEventArray events;
  for (const char* hex : {"B0 0A 40", "B0 0A 40", "B0 0A 40", "B0 0A 41"}) {
    CSeqEvent* e = Event(7, Hex(hex));
    list.Add(e);
    events.Add(e);
  }
  CSeqEvent* later = Event(8, Hex("B0 0A 41"));
  list.Add(later);
  events.Add(later);
  // checkMidiList marks events in place. Of a run of equal pans on one tick, it keeps the last and
  // marks the earlier ones dropped.
  CMidiList::checkMidiList(events);
  EXPECT_TRUE(events[0]->IsDropped());
  EXPECT_TRUE(events[1]->IsDropped());
  EXPECT_FALSE(events[2]->IsDropped());
  EXPECT_FALSE(events[3]->IsDropped());  // its repeat lies on a later tick
  EXPECT_FALSE(events[4]->IsDropped());
}

TEST(CMidiList, FindTagGivesTheTableIndex) {
  // Gives the table index of a two-letter tag. An unknown tag or a one-letter string gives -1.
  EXPECT_EQ(CMidiList::FindTag("DV"), 19);
  EXPECT_EQ(CMidiList::FindTag("ES"), 18);
  EXPECT_EQ(CMidiList::FindTag("ST"), 0);
  EXPECT_EQ(CMidiList::FindTag("XX"), -1);
  EXPECT_EQ(CMidiList::FindTag("T"), -1);
}

TEST(CMidiList, StreamPcmRatesAreStepsOf375From4125) {
  EXPECT_FALSE(IsValidStreamPcmRate(8000));
  EXPECT_TRUE(IsValidStreamPcmRate(8250));
  EXPECT_TRUE(IsValidStreamPcmRate(4125));
  EXPECT_TRUE(IsValidStreamPcmRate(48000));
  EXPECT_FALSE(IsValidStreamPcmRate(48375));
  EXPECT_FALSE(IsValidStreamPcmRate(3750));
  int count = 0;
  // Valid rates run from 4125 to 48000 in steps of 375. (48000 - 4125) / 375 = 117 steps, so there
  // are 118 rates. 8250 is 4125 + 11 * 375, while 8000 is off the grid and 3750 and 48375 lie
  // outside it.
  for (uint32_t rate = 0; rate <= 50000; ++rate) count += IsValidStreamPcmRate(rate);
  EXPECT_EQ(count, 118);
  EXPECT_EQ(GetChipGeneration(), 3);
}

TEST(CMidiList, ConstructsWithItsDefaults) {
  CMidiList list;
  EXPECT_EQ(list.GetDivision(), 480u);
  EXPECT_EQ(list.GetValue120(), 120u);
  EXPECT_TRUE(list.GetRamCheck());
  EXPECT_EQ(list.GetConversionKind(), 2);
  EXPECT_EQ(list.GetDensityWindowMs(), 1000u);
  EXPECT_EQ(list.GetContentsInfo().GetContentsType(), 0x32);
  // A fresh list fills its channel table with 0xFF.
  EXPECT_EQ(list.ChannelTable(15, 3), 0xFF);
}

TEST(CMidiList, ReadTagValueUnescapesAndStopsAtItsEnd) {
  CMidiList list;
  // The text is a\,b\\c,next. A backslash takes the next byte as it stands, and the first plain
  // comma ends the value.
  Bytes text = {'a', '\\', ',', 'b', '\\', '\\', 'c', ',', 'n', 'e', 'x', 't'};
  const uint8_t* p = text.data();
  std::string value;
  EXPECT_EQ(list.ReadTagValue(p, text.data() + text.size(), value), 1);
  EXPECT_EQ(value, "a,b\\c");
  // p stops one past the ending comma, at index 8, where the next value starts.
  EXPECT_EQ(p, text.data() + 8);
  // The last value has no ',' and a dangling backslash: the read ends at the end.
  Bytes tail = {'x', 'y', '\\'};
  p = tail.data();
  EXPECT_EQ(list.ReadTagValue(p, tail.data() + tail.size(), value), 1);
  EXPECT_EQ(value, "xy");
  EXPECT_EQ(p, tail.data() + tail.size());
  Bytes empty = {','};
  p = empty.data();
  // A value that is empty from its first byte returns 0.
  EXPECT_EQ(list.ReadTagValue(p, empty.data() + 1, value), 0);
}

TEST(CMidiList, ReadTagValueCutsToTheMaximum) {
  CMidiList list;
  Bytes text(300, 'q');
  const uint8_t* p = text.data();
  std::string value;
  // With no limit given the value stops at 255 bytes; with 10 it stops at 10.
  list.ReadTagValue(p, text.data() + text.size(), value);
  EXPECT_EQ(value.size(), 255u);
  p = text.data();
  list.ReadTagValue(p, text.data() + text.size(), value, 10);
  EXPECT_EQ(value, std::string(10, 'q'));
}

TEST(CMidiList, ReadEntryValueThrowsForALengthPastItsEnd) {
  CMidiList list;
  // An entry starts with a two-byte big-endian length. Here 0004 promises four bytes where only
  // three remain, so the read throws the int kErrEndOfData.
  Bytes entry = Hex("0004 41 42 43");
  const uint8_t* p = entry.data();
  std::string value;
  EXPECT_THROW(
      {
        try {
          list.ReadEntryValue(p, entry.data() + entry.size(), value);
        } catch (int e) {
          EXPECT_EQ(e, kErrEndOfData);
          throw;
        }
      },
      int);
  Bytes good = Hex("0003 41 42 43 FF");
  p = good.data();
  EXPECT_EQ(list.ReadEntryValue(p, good.data() + good.size(), value), 1);
  EXPECT_EQ(value, "ABC");
  // p moves past the length and the three text bytes, leaving FF for the next read.
  EXPECT_EQ(p, good.data() + 5);
}

TEST(CMidiList, ReadEntryValueOfUtf8KeepsWithinTheMaximum) {
  CMidiList list;
  list.SetTextCodeType(0x23);
  // Length 0x0258 is 600 bytes. The value keeps 255 of them, yet p skips all 600.
  Bytes entry = {0x02, 0x58};
  entry.resize(2 + 600, 'u');
  const uint8_t* p = entry.data();
  std::string value;
  EXPECT_EQ(list.ReadEntryValue(p, entry.data() + entry.size(), value), 1);
  EXPECT_EQ(value, std::string(255, 'u'));
  EXPECT_EQ(p, entry.data() + entry.size());
}

TEST(CMidiList, WriteEntryValueConvertsAndFailsOnNothing) {
  Bytes out;
  // Code type 0x23 copies the text unchanged after a byte-count length. Code 0x20 writes each
  // character in two bytes, low byte first, so two characters give length 0004.
  EXPECT_EQ(CMidiList::WriteEntryValue(out, "Song", 4, 0x23, true), 1);
  EXPECT_EQ(out, Hex("0004 536F6E67"));
  out.clear();
  EXPECT_EQ(CMidiList::WriteEntryValue(out, "ab", 2, 0x20, true), 1);
  EXPECT_EQ(out, Hex("0004 6100 6200"));
  out.clear();
  // Empty text fails with code 0x23. With code 0x01 it gives only the zero length.
  EXPECT_EQ(CMidiList::WriteEntryValue(out, "", 0, 0x23, true), 0);
  EXPECT_EQ(CMidiList::WriteEntryValue(out, "", 0, 0x01, true), 1);
  EXPECT_EQ(out, Hex("0000"));
}

TEST(CMidiList, DensityOfNineNotesHalfASecondApart) {
  // Division 480 and no tempo: 500000 us a quarter, so 480 ticks are 500 ms.
  Bytes track;
  // The first note is at tick 720 (750 ms), then one every 480 ticks. The ninth is at 720 + 8 *
  // 480 = 4560, which is 4750 ms.
  uint32_t delta = 720;
  for (int i = 0; i < 9; ++i) {
    AppendVlq(track, delta);
    AppendBytes(track, Hex("90 3C 64").data(), 3);
    delta = 480;
  }
  AppendBytes(track, Hex("00 FF 2F 00").data(), 4);
  Bytes smf = Smf(480, {track});
  CMidiList list;
  ASSERT_TRUE(list.ComputeDensity(smf.data(), static_cast<uint32_t>(smf.size())));
  const DensityResult& r = list.GetDensity();
  // Only the three bytes of each note-on count, 9 * 3 = 27; the end of track adds nothing.
  EXPECT_EQ(r.totalBytes, 27u);
  EXPECT_EQ(r.totalMs, 4750u);
  // 27 bytes over 4.75 s is 5.68 a second, truncated to 5. The busiest 1000 ms window holds two
  // notes, 6 bytes.
  EXPECT_EQ(r.averageBytesPerSecond, 5u);
  EXPECT_EQ(r.peakBytesPerSecond, 6u);
  EXPECT_FALSE(list.DensityScanFailed());
  ASSERT_FALSE(list.GetDensityPoints().empty());
  // The first window ends at 1000 ms: tick 960.
  EXPECT_EQ(list.GetDensityPoints()[0].endTick, 960u);
}

TEST(CMidiList, DensityWithAZeroTempoDoesNotDivideByZero) {
  // A zero tempo follows a device message, and a note comes 96 ticks later. With division 480 and
  // with division 0, the scan must still count that note's three bytes.
  Bytes track = Hex("00 F0 08 43 79 06 7D 10 00 00 00 F7  00 FF 51 03 00 00 00  60 90 3C 64  00 FF 2F 00");
  for (uint16_t division : {uint16_t{480}, uint16_t{0}}) {
    SCOPED_TRACE(division);
    Bytes smf = Smf(division, {track});
    CMidiList list;
    EXPECT_TRUE(list.ComputeDensity(smf.data(), static_cast<uint32_t>(smf.size())));
    EXPECT_EQ(list.GetDensity().totalBytes, 3u);
  }
}

TEST(CMidiList, DensityFailureKeepsTheEarlierResults) {
  Bytes track = Hex("00 90 3C 64 00 FF 2F 00");
  Bytes smf = Smf(480, {track});
  CMidiList list;
  ASSERT_TRUE(list.ComputeDensity(smf.data(), static_cast<uint32_t>(smf.size())));
  Bytes broken = Hex("4D546864 00000006");
  // A header with no body makes the second scan fail. The failure flag is set, but the first
  // result stays.
  EXPECT_FALSE(list.ComputeDensity(broken.data(), static_cast<uint32_t>(broken.size())));
  EXPECT_TRUE(list.DensityScanFailed());
  EXPECT_EQ(list.GetDensity().totalBytes, 3u);
}

TEST(CMidiList, DensityFailsForASongOverTheLimit) {
  // 0x0FFFFFFF ticks at 1042 us a tick (division 0) is far beyond 5,999,999 ms.
  Bytes smf = Smf(0, {Hex("FF FF FF 7F 90 3C 64 00 FF 2F 00")});
  CMidiList list;
  // ComputeDensity returns false instead of reporting the overlong song.
  EXPECT_FALSE(list.ComputeDensity(smf.data(), static_cast<uint32_t>(smf.size())));
}

TEST(CSmfTrackWalker, MergesByTickThenTrack) {
  // Track 0 has a program change and its end, both at tick 10. Track 1 has one change at 0 and one
  // at 10, before its end at 10.
  Bytes smf = Smf(480, {Hex("0A C0 01 00 FF 2F 00"), Hex("00 C1 02 0A C1 03 00 FF 2F 00")});
  CSmfTrackWalker walker(smf.data(), static_cast<uint32_t>(smf.size()));
  std::vector<std::pair<uint32_t, int>> order;
  SmfWalkEvent e;
  while (walker.Next(e)) order.emplace_back(e.tick, e.track);
  // At equal ticks the lower track goes first, and each track's events stay in file order.
  std::vector<std::pair<uint32_t, int>> expected = {{0, 1}, {10, 0}, {10, 0}, {10, 1}, {10, 1}};
  EXPECT_EQ(order, expected);
}

TEST(CSmfTrackWalker, LongSilencesCostRoundsByEventNotByTick) {
  Bytes track;
  // Each note waits 0x0FFFFFFF ticks, the largest four-byte delta. Two tracks of 20 notes and an
  // end of track give 42 events, and the rounds may not exceed twice that, 84.
  for (int i = 0; i < 20; ++i) AppendBytes(track, Hex("FF FF FF 7F 90 3C 64").data(), 7);
  AppendBytes(track, Hex("00 FF 2F 00").data(), 4);
  Bytes smf = Smf(480, {track, track});
  CSmfTrackWalker walker(smf.data(), static_cast<uint32_t>(smf.size()));
  SmfWalkEvent e;
  int events = 0;
  while (walker.Next(e)) ++events;
  EXPECT_EQ(events, 42);
  EXPECT_LE(walker.GetRounds(), 2u * 42u);
  // After one track ends the other still jumps.
  Bytes shortTrack = Hex("00 FF 2F 00");
  Bytes smf2 = Smf(480, {shortTrack, track});
  CSmfTrackWalker walker2(smf2.data(), static_cast<uint32_t>(smf2.size()));
  events = 0;
  while (walker2.Next(e)) ++events;
  // The short track gives one event and the long one 21: 22 events, at most 44 rounds.
  EXPECT_EQ(events, 22);
  EXPECT_LE(walker2.GetRounds(), 44u);
}

// Walks the whole file. Returns the int the walker throws, or 1 when the walk ends without one.
int WalkError(const Bytes& smf) {
  try {
    CSmfTrackWalker walker(smf.data(), static_cast<uint32_t>(smf.size()));
    SmfWalkEvent e;
    while (walker.Next(e)) {
    }
  } catch (int error) {
    return error;
  }
  return 1;
}

TEST(CSmfTrackWalker, RejectsBrokenFilesWithoutReadingPastThem) {
  Bytes good = Smf(480, {Hex("00 90 3C 64 00 FF 05 03 41 42 43 00 FF 2F 00")});
  EXPECT_EQ(WalkError(good), 1);
  // Every prefix of a good file must end in one of the walker's two errors or walk without error.
  // No other value may come out.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes prefix(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    int error = WalkError(prefix);
    // A prefix ending between events is a track that ends early, which walks cleanly.
    EXPECT_TRUE(error == kErrEndOfData || error == kErrNotSmf || error == 1) << error;
  }
  // The data byte 3C arrives with no earlier status to run on.
  EXPECT_EQ(WalkError(Smf(480, {Hex("00 3C 64")})), kErrNotSmf);  // no running status
  // The meta length says 9, but one byte follows.
  EXPECT_EQ(WalkError(Smf(480, {Hex("00 FF 05 09 41")})), kErrEndOfData);
  Bytes format2 = Smf(480, {Hex("00 FF 2F 00")});
  // Byte 9 is the low byte of the header's format field, so the file claims format 2.
  format2[9] = 2;
  EXPECT_EQ(WalkError(format2), kErrNotSmf);
  Bytes badTrack = Smf(480, {Hex("00 FF 2F 00")});
  // Byte 14 is the first byte of the track chunk's id, right after the 14-byte header.
  badTrack[14] = 'X';
  EXPECT_EQ(WalkError(badTrack), kErrNotSmf);
}

/// Every field of every walked event (the bytes behind the pointers, not the pointers), then
/// the error the walk ended with (1 for none).
std::vector<std::string> Walked(const Bytes& smf) {
  std::vector<std::string> out;
  // Prints bytes as decimal values, each followed by a space.
  auto hex = [](const uint8_t* p, uint32_t n) {
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s += std::to_string(p[i]) + " ";
    return s;
  };
  int error = 1;
  try {
    CSmfTrackWalker walker(smf.data(), static_cast<uint32_t>(smf.size()));
    SmfWalkEvent e;
    // Prints each event's tick, track, status, meta type, body, data, declared length and end
    // flag. Then it prints either the stored bytes or "running" when the event has no stored
    // pointer.
    while (walker.Next(e))
      out.push_back(std::to_string(e.tick) + " t" + std::to_string(e.track) + " s" +
                    std::to_string(e.status) + " m" + std::to_string(e.metaType) + " [" +
                    hex(e.body, e.bodySize) + "] [" + hex(e.data, e.dataSize) + "] l" +
                    std::to_string(e.declaredLength) + (e.endsTrack ? " end" : "") +
                    (e.stored ? " at [" + hex(e.stored, e.StoredSize()) + "]" : " running"));
  } catch (int thrown) {
    error = thrown;
  }
  out.push_back("error " + std::to_string(error));
  return out;
}

TEST(CSmfTrackWalker, ReadsChannelMessagesInLineAsInGeneral) {
  // A channel message followed by a one-byte delta is read in line; with each delta padded to
  // two bytes (80 xx, the same value) every event takes the general reader. Both walks agree,
  // events and errors alike, over running status, one- and two-byte messages, the largest
  // one-byte delta and tracks that end without end-of-track or inside a message.
  struct Timed {
    uint8_t delta;
    const char* bytes;
  };
  const std::vector<std::vector<Timed>> tracks = {
      {{0, "90 3C 64"}, {10, "3C 00"}, {0x7F, "C0 05"}, {1, "06"}, {0, "D0 40"}, {2, "E0 00 40"},
       {3, "FF 51 03 07 A1 20"}, {0, "B0 07 64"}, {4, "F0 03 43 10 F7"}, {5, "80 3C 00"},
       {0, "FF 2F 00"}},
      {{0, "90 3C 64"}, {1, "3C 00"}},  // no end-of-track: the last message meets the end
      {{0, "C0 05"}, {1, "90 3C"}},     // a message cut short by the end
      {{0, "3C 64"}},                   // a data byte without running status
      {{0, "FF 51 03 07 A1 20"}, {0, "3C 64"}},  // running status is not set by a meta event
      {{0, "90 3C 64"}, {0, "F0 03 43 10 F7"}, {0, "3C 00"}, {0, "FF 2F 00"}},
  };
  for (size_t t = 0; t < tracks.size(); ++t) {
    SCOPED_TRACE(t);
    Bytes oneByte;
    Bytes padded;
    for (const Timed& e : tracks[t]) {
      // The padded form writes 80 before each delta, a two-byte variable-length quantity with a
      // zero high part. It carries the same delta but sends every event down the general reader.
      oneByte.push_back(e.delta);
      padded.push_back(0x80);
      padded.push_back(e.delta);
      Bytes message = Hex(e.bytes);
      oneByte.insert(oneByte.end(), message.begin(), message.end());
      padded.insert(padded.end(), message.begin(), message.end());
    }
    EXPECT_EQ(Walked(Smf(480, {oneByte})), Walked(Smf(480, {padded})));
    // Two tracks take the rounds of many tracks, with the same reading.
    EXPECT_EQ(Walked(Smf(480, {oneByte, Hex("00 FF 2F 00")})),
              Walked(Smf(480, {padded, Hex("00 FF 2F 00")})));
  }
  // The first track as the general reader alone would give it.
  const std::vector<std::string> first = Walked(Smf(480, {Hex("00 90 3C 64 0A 3C 00 00 FF 2F 00")}));
  // The second note has no status byte in the file, so it walks as running with no stored bytes.
  // The end of track's body holds its type and length byte, and its data is empty.
  EXPECT_EQ(first, (std::vector<std::string>{
                       "0 t0 s144 m0 [60 100 ] [60 100 ] l0 at [144 60 100 ]",
                       "10 t0 s144 m0 [60 0 ] [60 0 ] l0 running",
                       "10 t0 s255 m47 [47 0 ] [] l0 end at [255 47 0 ]", "error 1"}));
}

}  // namespace
}  // namespace velkgate
