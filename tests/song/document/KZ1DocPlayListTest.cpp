// The play list builder: range cuts, output setup updates, mute handling and the PCM list.
#include <functional>
#include <vector>

#include "DocTestSupport.h"
#include "song/SeqEvent.h"
#include "song/SmfDialect.h"
#include "song/document/MetaMsgClass.h"
#include "velk/SequenceEmitter.h"

namespace {

using doctest::AddEvent;

// One copied event of a built list: tick, end tick, data bytes and extra value. Equality compares
// all four, so a vector comparison fails on a change in any of them.
struct Seq {
  uint32_t tick;
  uint32_t end;
  std::vector<uint8_t> bytes;
  uint32_t extra;
  bool operator==(const Seq& o) const {
    return tick == o.tick && end == o.end && bytes == o.bytes && extra == o.extra;
  }
};

// Lets gtest print a Seq when a comparison fails. The bytes are printed in hex and std::dec is
// restored after each byte, so the extra value after the bracket prints in decimal.
std::ostream& operator<<(std::ostream& os, const Seq& s) {
  os << "{" << s.tick << ".." << s.end << " [";
  for (uint8_t b : s.bytes) os << std::hex << int(b) << std::dec << " ";
  return os << "] x" << s.extra << "}";
}

// Fixture for the makeMidiList and makeMidiListPCM tests. score and pcm are the output lists that
// most tests share, and record is the output setup that the builder reads and updates; it starts
// unset in each test.
class PlayLists : public doctest::DocTest {
 protected:
  // Frees whatever the tests left in the shared lists. Lists that a test declares itself, such as
  // play and save, are freed by that test with DeleteAll.
  ~PlayLists() override {
    score.DeleteAll();
    pcm.DeleteAll();
  }

  // Copies every event of the list into a Seq, in iteration order. Comparisons then look at values
  // only, not at the list's own objects.
  static std::vector<Seq> Events(const CSeqEventList& list) {
    std::vector<Seq> out;
    CSeqEventIter it(list);
    // Next fills e and returns false after the last event; e needs no value before the first call.
    for (CSeqEvent* e = nullptr; it.Next(e);) {
      out.push_back({e->GetTick(), e->GetEndTick(),
                     std::vector<uint8_t>(e->GetData(), e->GetData() + e->GetLength()),
                     e->GetExtra()});
    }
    return out;
  }

  /// An output record with every channel's bank, program and volume unset.
  static SongOutputRecord UnsetRecord() {
    SongOutputRecord r;
    // 255 marks a byte as unset. The first 48 bytes hold the per-channel bank, program and volume
    // codes that the tests read through the k…Offset constants, so a byte a test expects as 255
    // was never written by the builder.
    for (int i = 0; i < 48; ++i) r.bytes[i] = 255;
    return r;
  }

  CSeqEventList score;
  CSeqEventList pcm;
  SongOutputRecord record = UnsetRecord();
};

// Without a play range the builder copies events as they are: ticks, end ticks and the cue's extra
// value 3 all stay unchanged.
TEST_F(PlayLists, RangeOffCopiesEveryEventWithItsOwnTicks) {
  CKZ1Doc& d = Make(3);
  AddEvent(*d.GetMidiList(), 0, 0, {0xC0, 5});
  AddEvent(*d.GetMidiList(), 10, 490, {0x90, 60, 100});
  AddEvent(*d.GetMidiList(), 600, 600, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x03}, 3);
  // A third argument of 0 builds the list for saving; the mute test below passes 1 for playback.
  ASSERT_EQ(d.makeMidiList(score, record, 0), 1);
  const std::vector<Seq> expected = {{0, 0, {0xC0, 5}, 0},
                                     {10, 490, {0x90, 60, 100}, 0},
                                     {600, 600, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x03}, 3}};
  EXPECT_EQ(Events(score), expected);
  // Byte 16 is the first volume code for the tests' offsets; it stays unset.
  EXPECT_EQ(record.bytes[16], 255) << "without a range the record is left";
}

// A result of 0 only reports that the song has no note; the controller is still copied into score.
TEST_F(PlayLists, SongWithoutNotesGivesZero) {
  CKZ1Doc& d = Make(3);
  AddEvent(*d.GetMidiList(), 0, 0, {0xB0, 7, 100});
  EXPECT_EQ(d.makeMidiList(score, record, 0), 0);
  EXPECT_EQ(Events(score).size(), 1u);
}

// Range 960..2000 with channel 3 muted. Voice changes before the start are moved into the record
// rather than into the list: bank (controller 0) 124 and program 42 for channel 1, and volume 0
// for muted channel 3. Channel 1's volume at 300 is not taken, so it stays 255.
TEST_F(PlayLists, RangeStartTakesEarlierVoiceChangesAndCutsTheFirstNote) {
  CKZ1Doc& d = Make(3);
  d.SetChannelMute(3, 1);
  auto& list = *d.GetMidiList();
  AddEvent(list, 100, 100, {0xB1, 0, 124});
  AddEvent(list, 200, 200, {0xB3, 7, 90});   // muted channel: volume 0
  AddEvent(list, 300, 300, {0xB1, 7, 90});   // other volumes are not taken
  AddEvent(list, 500, 500, {0xC1, 42});
  // This note lies wholly before the range start, so neither it nor its times appear.
  AddEvent(list, 600, 700, {0x90, 50, 1});   // ends before the range: passed over
  AddEvent(list, 900, 1000, {0x91, 60, 100});
  AddEvent(list, 1000, 1000, {0xC1, 43});
  d.SetPlayRange(1, 960, 2000);
  ASSERT_EQ(d.makeMidiList(score, record, 0), 1);
  // Ticks are shifted by the range start and clipped at it. The note 900..1000 becomes 0..40, and
  // the program change at 1000 becomes 40.
  const std::vector<Seq> expected = {{0, 40, {0x91, 60, 100}, 0}, {40, 40, {0xC1, 43}, 0}};
  EXPECT_EQ(Events(score), expected);
  EXPECT_EQ(record.bytes[SongOutputRecord::kBankCodeOffset + 1], 124);
  EXPECT_EQ(record.bytes[SongOutputRecord::kProgramCodeOffset + 1], 42);
  EXPECT_EQ(record.bytes[SongOutputRecord::kVolumeOffset + 3], 0);
  EXPECT_EQ(record.bytes[SongOutputRecord::kVolumeOffset + 1], 255);
}

// With range 0..2000, the note 100..3000 ends at 2000. At tick 2000 the cue with extra 5 is kept,
// while the FF 51 tempo and the note starting there are dropped.
TEST_F(PlayLists, RangeEndStopsNotesAndMetasButKeepsACueExactlyThere) {
  CKZ1Doc& d = Make(3);
  auto& list = *d.GetMidiList();
  AddEvent(list, 100, 3000, {0x90, 60, 100});  // cut at the range end
  AddEvent(list, 2000, 2000, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x05}, 5);
  AddEvent(list, 2000, 2000, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  AddEvent(list, 2000, 2100, {0x90, 62, 100});
  d.SetPlayRange(1, 0, 2000);
  ASSERT_EQ(d.makeMidiList(score, record, 0), 1);
  const std::vector<Seq> expected = {{100, 2000, {0x90, 60, 100}, 0},
                                     {2000, 2000, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x05}, 5}};
  EXPECT_EQ(Events(score), expected);
}

// One tempo as an imported song holds it: FF 51 with the value per tick (480 ticks a quarter)
// and the device message with the value per quarter note.
void AddTempo(CKZ1Doc::EventList& list, uint32_t tick, uint32_t quarter) {
  // The value per tick is truncated. For 600000: 600000 / 480 = 1250 = 0x0004E2, written as 00 04
  // E2.
  const uint32_t perTick = quarter / 480;
  AddEvent(list, tick, tick,
           {0xFF, 0x51, 0x03, static_cast<uint8_t>(perTick >> 16),
            static_cast<uint8_t>(perTick >> 8), static_cast<uint8_t>(perTick)});
  // The device message is appended whole as one CMidiMsg with extra 0, directly after its FF 51 at
  // the same tick.
  const std::vector<uint8_t> device = MakeTempoMessage(quarter);
  list.push_back(std::make_unique<CMidiMsg>(tick, tick, static_cast<uint32_t>(device.size()),
                                            device.data(), 0));
}

/// A tempo message of the play list: its tick, its class and its value (per tick for FF 51,
/// per quarter note for the device message).
struct TempoAt {
  // tick is the play-list tick, kind is the ClassifyMetaMsg result and value is the decoded tempo.
  uint32_t tick;
  int kind;
  uint32_t value;
  bool operator==(const TempoAt& o) const {
    return tick == o.tick && kind == o.kind && value == o.value;
  }
};

std::ostream& operator<<(std::ostream& os, const TempoAt& t) {
  // Labels FF 51 messages and shows every other kind as the device message.
  return os << "{" << t.tick << (t.kind == kMsgTempo ? " FF 51 " : " 7D 10 ") << t.value << "}";
}

// Range 960..4000. The built list must open at tick 0 with both tempo messages holding the value
// in force at 960, whichever order the earlier events were listed in. Of two changes at one tick
// the later one holds, and a change at 960 itself counts. The tempo at 1440 is moved to 480.
TEST_F(PlayLists, RangeStartsAtTheTempoInForceThereWhateverTheOrderOfEvents) {
  using List = CKZ1Doc::EventList;
  struct Case {
    const char* name;
    std::function<void(List&)> before;  // the events up to the range start at 960
    bool across;                        // a note on key 48 sounds from tick 0 across the start
    uint32_t quarter;                   // the tempo in force at the start
  };
  const std::vector<Case> cases = {
      {"no change before the start", [](List& l) { AddTempo(l, 0, 600000); }, false, 600000},
      {"one change",
       [](List& l) {
         AddTempo(l, 0, 600000);
         AddTempo(l, 480, 1000000);
       },
       false, 1000000},
      {"two at one tick",
       [](List& l) {
         AddTempo(l, 0, 600000);
         AddTempo(l, 480, 800000);
         AddTempo(l, 480, 1000000);
       },
       false, 1000000},
      {"one listed after a note sounding across the start",
       [](List& l) {
         AddEvent(l, 0, 1200, {0x90, 48, 100});
         AddTempo(l, 0, 600000);
         AddTempo(l, 480, 1000000);
       },
       true, 1000000},
      {"one listed before a note sounding across the start",
       [](List& l) {
         AddTempo(l, 0, 600000);
         AddEvent(l, 0, 1200, {0x90, 48, 100});
       },
       true, 600000},
      {"one at the start",
       [](List& l) {
         AddTempo(l, 0, 600000);
         AddTempo(l, 960, 1000000);
       },
       false, 1000000},
  };
  for (const Case& c : cases) {
    // Failures name the case that produced them.
    SCOPED_TRACE(c.name);
    CKZ1Doc& d = Make(3);
    List& list = *d.GetMidiList();
    c.before(list);
    // These events are the same in every case: a note 960..1440 and a tempo at 1440, followed by a
    // note at 1440.
    AddEvent(list, 960, 1440, {0x90, 60, 100});
    AddTempo(list, 1440, 400000);
    AddEvent(list, 1440, 1920, {0x90, 62, 100});
    d.SetPlayRange(1, 960, 4000);
    CSeqEventList play;
    ASSERT_EQ(d.makeMidiList(play, record, 0), 1);
    std::vector<TempoAt> tempos;
    std::vector<Seq> others;
    for (const Seq& e : Events(play)) {
      // Tempo messages are collected into tempos with their values. Everything else goes to
      // others, which is compared separately.
      const int kind = ClassifyMetaMsg(e.bytes.data(), static_cast<uint32_t>(e.bytes.size()));
      uint32_t value = 0;
      if (kind == kMsgTempo) {
        // FF 51 carries its value in bytes 3 to 5, most significant first.
        value = (uint32_t{e.bytes[3]} << 16) | (uint32_t{e.bytes[4]} << 8) | e.bytes[5];
      } else if (kind == kMsgDeviceTempo) {
        // The device value is decoded from the bytes after the first seven, leaving off the last
        // byte, with byte 1 as the further argument. The decode must succeed.
        EXPECT_TRUE(DecodeDialectTempo(
            e.bytes.data() + 7, static_cast<uint32_t>(e.bytes.size()) - 8, e.bytes[1], value));
      } else {
        others.push_back(e);
        continue;
      }
      tempos.push_back({e.tick, kind, value});
    }
    // play is a local list, so the fixture destructor would not free it.
    play.DeleteAll();
    // For example, quarter 1000000 gives FF 51 2083 (integer division by 480) and a device tempo
    // of 1000000. The tempo at 1440 gives 400000 / 480 = 833.
    const std::vector<TempoAt> wantTempos = {{0, kMsgTempo, c.quarter / 480},
                                             {0, kMsgDeviceTempo, c.quarter},
                                             {480, kMsgTempo, 400000 / 480},
                                             {480, kMsgDeviceTempo, 400000}};
    EXPECT_EQ(tempos, wantTempos);
    std::vector<Seq> wantOthers = {{0, 480, {0x90, 60, 100}, 0}, {480, 960, {0x90, 62, 100}, 0}};
    // The note on key 48 sounds 0..1200 and is cut to 0..240. It is expected ahead of the note at
    // 960.
    if (c.across) wantOthers.insert(wantOthers.begin(), Seq{0, 240, {0x90, 48, 100}, 0});
    EXPECT_EQ(others, wantOthers);
  }
}

// A note starting exactly at the range end is left out; only the note at 100 remains.
TEST_F(PlayLists, NoteOnExactlyAtTheRangeEndIsLeftOut) {
  CKZ1Doc& d = Make(3);
  AddEvent(*d.GetMidiList(), 100, 200, {0x90, 60, 100});
  AddEvent(*d.GetMidiList(), 2000, 2100, {0x90, 62, 100});
  d.SetPlayRange(1, 0, 2000);
  d.makeMidiList(score, record, 0);
  ASSERT_EQ(Events(score).size(), 1u);
  EXPECT_EQ(Events(score)[0].tick, 100u);
}

// A range behind every event gives an empty list and a result of 0. The program change at 300,
// which lies before the start, still sets channel 0's program code to 9.
TEST_F(PlayLists, RangeBehindTheLastEventGivesAnEmptyList) {
  CKZ1Doc& d = Make(3);
  AddEvent(*d.GetMidiList(), 100, 200, {0x90, 60, 100});
  AddEvent(*d.GetMidiList(), 300, 300, {0xC0, 9});
  d.SetPlayRange(1, 5000, 6000);
  EXPECT_EQ(d.makeMidiList(score, record, 0), 0);
  EXPECT_TRUE(Events(score).empty());
  EXPECT_EQ(record.bytes[SongOutputRecord::kProgramCodeOffset], 9);
}

// Each chip mode builds once for playback (1) and once for saving (0). Only chip mode 3 drops
// muted channel 2's note from playback, yet the result stays 1 in both modes. Saving keeps both
// notes.
TEST_F(PlayLists, PlaybackLeavesOutMutedNotesInChipModeThreeOnly) {
  for (int chip : {3, 1}) {
    CKZ1Doc& d = Make(chip);
    d.SetChannelMute(2, 1);
    AddEvent(*d.GetMidiList(), 0, 100, {0x92, 60, 100});
    AddEvent(*d.GetMidiList(), 50, 100, {0x91, 64, 100});
    CSeqEventList play;
    EXPECT_EQ(d.makeMidiList(play, record, 1), 1) << chip << ": the muted note still counts";
    const auto events = Events(play);
    ASSERT_EQ(events.size(), chip == 3 ? 1u : 2u) << chip;
    EXPECT_EQ(events.back().bytes[0], 0x91);
    play.DeleteAll();
    CSeqEventList save;
    d.makeMidiList(save, record, 0);
    EXPECT_EQ(Events(save).size(), 2u) << "saving keeps every channel";
    save.DeleteAll();
  }
}

// In chip mode 2 the headphone volume 5 is written as four events, F0, F4, F8 and FC, each
// followed by F0 5. They sit at the first note's tick, 240, ahead of that note and after the
// program change at 0.
TEST_F(PlayLists, ChipModeTwoPutsTheHeadphoneVolumeAtTheFirstNote) {
  host.settings.hpVolume = 5;
  CKZ1Doc& d = Make(2);
  AddEvent(*d.GetMidiList(), 0, 0, {0xC0, 1});
  AddEvent(*d.GetMidiList(), 240, 480, {0x90, 60, 100});
  AddEvent(*d.GetMidiList(), 480, 600, {0x90, 62, 100});
  ASSERT_EQ(d.makeMidiList(score, record, 0), 1);
  const std::vector<Seq> expected = {{0, 0, {0xC0, 1}, 0},
                                     {240, 240, {0xF0, 0xF0, 5}, 0},
                                     {240, 240, {0xF4, 0xF0, 5}, 0},
                                     {240, 240, {0xF8, 0xF0, 5}, 0},
                                     {240, 240, {0xFC, 0xF0, 5}, 0},
                                     {240, 480, {0x90, 60, 100}, 0},
                                     {480, 600, {0x90, 62, 100}, 0}};
  EXPECT_EQ(Events(score), expected);
}

// makeMidiList returns 0 because the main list has only a controller. makeMidiListPCM still
// returns 1 and copies the 0x99 event unchanged.
TEST_F(PlayLists, StreamPcmOnlySongStillSucceeds) {
  CKZ1Doc& d = Make(3);
  AddEvent(*d.GetMidiList(), 0, 0, {0xB0, 7, 100});
  AddEvent(*d.GetMidiListPCM(), 10, 20, {0x99, 3, 100});
  EXPECT_EQ(d.makeMidiList(score, record, 0), 0);
  // score is emptied because makeMidiListPCM is handed the same list again.
  score.DeleteAll();
  EXPECT_EQ(d.makeMidiListPCM(score, pcm, record, 0), 1);
  ASSERT_EQ(Events(pcm).size(), 1u);
  EXPECT_EQ(Events(pcm)[0], (Seq{10, 20, {0x99, 3, 100}, 0}));
}

TEST_F(PlayLists, StreamPcmListTakesWholeEventsInsideTheRangeAndEveryCue) {
  CKZ1Doc& d = Make(3);
  auto& list = *d.GetMidiListPCM();
  AddEvent(list, 50, 150, {0x99, 1, 100});    // starts before the range
  AddEvent(list, 200, 300, {0x99, 2, 100});   // inside
  AddEvent(list, 900, 1100, {0x99, 3, 100});  // ends after the range
  AddEvent(list, 40, 40, {0xFF, 0x07, 0x05, 'S', 'T', 'A', 'R', 'T'}, 8);
  d.SetPlayRange(1, 100, 1000);
  ASSERT_EQ(d.makeMidiListPCM(score, pcm, record, 0), 1);
  const std::vector<Seq> expected = {{100, 200, {0x99, 2, 100}, 0},
                                     {0, 1, {0xFF, 0x07, 0x05, 'S', 'T', 'A', 'R', 'T'}, 8}};
  EXPECT_EQ(Events(pcm), expected);
}

// After SetStreamPcmMute(1), playback (1) gives an empty PCM list and returns 0, while saving (0)
// still returns 1 with the event.
TEST_F(PlayLists, MutedStreamPcmRowIsLeftOutOfPlaybackOnly) {
  CKZ1Doc& d = Make(3);
  d.SetStreamPcmMute(1);
  AddEvent(*d.GetMidiListPCM(), 10, 20, {0x99, 3, 100});
  EXPECT_EQ(d.makeMidiListPCM(score, pcm, record, 1), 0);
  EXPECT_TRUE(Events(pcm).empty());
  EXPECT_EQ(d.makeMidiListPCM(score, pcm, record, 0), 1);
  EXPECT_EQ(Events(pcm).size(), 1u);
}

}  // namespace
