// The reader: merge order, cue marks, notes, failures, rewritten values and hostile input.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "song/SmfDialectText.h"

#include "platform/host/testing/FakeHost.h"
#include "song/SmfDialect.h"
#include "song/VoiceItem.h"
#include "tests/song/SmfTestImages.h"
#include "tests/song/midilist/MidiListTestSupport.h"

namespace midilisttest {
namespace {

using smftest::Image;
using smftest::Track;

// Wraps a payload in a dialect message of the given group and command; the tests use it for master
// volume and the wave settings.
Bytes Device(uint8_t group, uint8_t command, const Bytes& payload) {
  return MakeDialectMessage(group, command, payload.data(), static_cast<uint32_t>(payload.size()));
}

// The five-byte head carries the bank MSB, the program and the kind ahead of the voice block; with
// 0x7D and kind 1 the read item is PCM, as PcmRateIsRaisedToItsLowerLimit shows.
Bytes VoiceMessage(uint8_t msb, uint8_t program, uint8_t kind, const Bytes& block) {
  const uint8_t head[5] = {msb, 0, program, 0, kind};
  return MakePackedDialectMessage(kGroupDevice, kDeviceVoice, head, 5, block.data(),
                                  static_cast<uint32_t>(block.size()));
}

class MidiListReader : public ::testing::Test {
 protected:
  // Lives for each test; tests set m_host.settings.outputProfile before a read to switch the
  // profile it follows.
  platform::FakeHost m_host;

  /// Song-list events of a read list that are not the defaults the reader adds at tick 0.
  static std::vector<const CSeqEvent*> SongEvents(const CMidiList& midi) {
    std::vector<const CSeqEvent*> out;
    for (const CSeqEvent* e : Events(midi.GetSongList())) {
      // Skipping these keeps test indexes on the file's own events: in
      // StopAloneGetsAStartAtTickZero, events[0] is then the START cue, not a default.
      bool added = e->GetKind() == 3 || (e->GetDataByte(0) == 0xFF && e->GetDataByte(1) == 0x58);
      if (!added) out.push_back(e);
    }
    return out;
  }
  // Cue marks are told apart by a nonzero extra value; the tests expect 8 for START, 9 for STOP,
  // and 3 and 4 for section marks.
  static std::vector<const CSeqEvent*> Cues(const CMidiList& midi) {
    std::vector<const CSeqEvent*> out;
    for (const CSeqEvent* e : Events(midi.GetSongList())) {
      if (e->GetExtra() != 0) out.push_back(e);
    }
    return out;
  }
};

TEST_F(MidiListReader, FormatOneGivesTheFirstTracksEventsFirstAtASharedTick) {
  Track a, b;
  a.Event(10, {0xB0, 0x07, 0x64}).Event(0, {0xB0, 0x0A, 0x40}).EndOfTrack();
  b.Event(10, {0xB1, 0x07, 0x50}).EndOfTrack();
  CMidiList midi;
  // Image({b, a}) makes b the first track, so at tick 10 b's controller leads and a's two follow
  // in their own track order.
  ASSERT_EQ(Read(midi, Image({b, a})), 1);
  std::vector<Bytes> got;
  for (const CSeqEvent* e : SongEvents(midi)) {
    if (e->GetTick() == 10 && (e->GetDataByte(0) & 0xF0) == 0xB0) got.push_back(Data(*e));
  }
  EXPECT_EQ(got, (std::vector<Bytes>{{0xB1, 0x07, 0x50}, {0xB0, 0x07, 0x64}, {0xB0, 0x0A, 0x40}}));
}

// A file with STOP and no START reads with flag 2 and gains a START cue at tick 0.
TEST_F(MidiListReader, StopAloneGetsAStartAtTickZero) {
  Track t;
  t.Event(0, {0x90, 60, 100}).Meta(480, 0x07, "STOP").Event(0, {0x80, 60, 0}).EndOfTrack();
  CMidiList midi;
  uint32_t flags = 0;
  ASSERT_EQ(Read(midi, Image({t}), &flags), 1);
  EXPECT_EQ(flags, 2u);
  std::vector<const CSeqEvent*> events = SongEvents(midi);
  ASSERT_GE(events.size(), 2u);
  // Placed before the note at tick 0.
  EXPECT_EQ(events[0]->GetExtra(), 8u);
  EXPECT_EQ(events[0]->GetTick(), 0u);
  EXPECT_EQ(Data(*events[0]), MakeCueMeta("START"));
  EXPECT_EQ(events[1]->GetDataByte(0), 0x90);
}

TEST_F(MidiListReader, TwoStartsKeepOnlyTheSecond) {
  Track t;
  // START at 0 and again at 100, then STOP at 100: only the later START survives, flag 4 is set,
  // and the kept START sorts ahead of the STOP at the same tick.
  t.Meta(0, 0x07, "START").Meta(100, 0x07, "START").Meta(100, 0x07, "STOP").EndOfTrack();
  CMidiList midi;
  uint32_t flags = 0;
  ASSERT_EQ(Read(midi, Image({t}), &flags), 1);
  EXPECT_EQ(flags, 4u);
  std::vector<const CSeqEvent*> cues = Cues(midi);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0]->GetExtra(), 8u);
  EXPECT_EQ(cues[0]->GetTick(), 100u);
  EXPECT_EQ(cues[1]->GetExtra(), 9u);
}

TEST_F(MidiListReader, StartAloneGetsAStopWhereTheLastTrackEnded) {
  Track t;
  t.Meta(0, 0x07, "START").Event(0, {0x90, 60, 100}).Event(300, {0x80, 60, 0}).EndOfTrack(50);
  CMidiList midi;
  uint32_t flags = 0;
  ASSERT_EQ(Read(midi, Image({t}), &flags), 1);
  // Flag 2 is the same value StopAloneGetsAStartAtTickZero expects for its added cue.
  EXPECT_EQ(flags, 2u);
  std::vector<const CSeqEvent*> events = SongEvents(midi);
  ASSERT_GE(events.size(), 2u);
  // Before the end of track at tick 350.
  EXPECT_EQ(events[events.size() - 2]->GetExtra(), 9u);
  EXPECT_EQ(events[events.size() - 2]->GetTick(), 350u);
  EXPECT_EQ(events.back()->GetDataByte(1), 0x2F);
}

TEST_F(MidiListReader, SectionMarksBecomeCuesAndSectionEndsAreDropped) {
  Track t;
  // Two section-mark texts and two FF 7F events: the test expects the marks as cues with extra 3
  // and 4, the second renamed to 01LSTPB, and nothing else among the cues.
  t.Meta(0, 0x07, "01LSTPA").Meta(10, 0x07, "01LSPPA").Event(0, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x04})
      .Event(0, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x02}).EndOfTrack();
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  std::vector<const CSeqEvent*> cues = Cues(midi);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0]->GetExtra(), 3u);
  EXPECT_EQ(cues[1]->GetExtra(), 4u);
  EXPECT_EQ(Data(*cues[1]), MakeCueMeta("01LSTPB"));
}

TEST_F(MidiListReader, NotesEndAtTheirNoteOffOrTheTracksLastTick) {
  Track t;
  // Tick 0 holds two note-ons of key 60; the velocity-0 note-on at tick 100 closes the first. Key
  // 64 and the second 60 stay open, and with no end of track the last event, at 100+200+500 = 800,
  // sets their end.
  t.Event(0, {0x90, 60, 100}).Event(0, {0x90, 60, 90}).Event(100, {0x90, 60, 0}).Event(0, {0x90, 64, 100})
      .Event(200, {0xB0, 0x07, 0x40}).Event(500, {0xB0, 0x07, 0x41});
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  std::vector<std::pair<uint32_t, uint32_t>> notes;
  for (const CSeqEvent* e : SongEvents(midi)) {
    if ((e->GetDataByte(0) & 0xF0) == 0x90) notes.emplace_back(e->GetDataByte(1), e->GetEndTick());
  }
  // The oldest note of a key ends first; the unclosed ones end at the last event (tick 800).
  EXPECT_EQ(notes, (std::vector<std::pair<uint32_t, uint32_t>>{{60, 100}, {60, 800}, {64, 800}}));
}

// Each case must fail with result 0 and leave its own code in flags.
TEST_F(MidiListReader, FailuresSetTheirCodes) {
  struct Case {
    const char* name;
    Track track;
    uint32_t code;
  };
  std::vector<Case> cases;
  {
    Track t;
    t.Meta(0, 0x07, "STOP").Meta(10, 0x07, "START").EndOfTrack();
    cases.push_back({"stop before start", t, 0x80000001u});
  }
  {
    Track t;
    Bytes fm(17, 0);
    // The program wraps at 128, so the last of the 129 messages repeats program 0.
    for (int i = 0; i < 129; ++i) t.Event(0, VoiceMessage(0x7C, static_cast<uint8_t>(i % 128), 0, fm));
    cases.push_back({"129 voices", t, 0x80000003u});
  }
  {
    Track t;
    // Master volume 0x80 before any note is refused with 0x80000000, while
    // VolumeOf128AfterAVolumeAndANoteIsKept reads the same value once a volume and a note come
    // first.
    t.Event(0, Device(kGroupDevice, kDeviceMasterVolume, {0x80})).Event(0, {0x90, 60, 1});
    cases.push_back({"volume 128 before a note", t, 0x80000000u});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMidiList midi;
    uint32_t flags = 0;
    EXPECT_EQ(Read(midi, Image({c.track}), &flags), 0);
    EXPECT_EQ(flags, c.code);
  }
}

TEST_F(MidiListReader, VolumeOf128AfterAVolumeAndANoteIsKept) {
  Track t;
  t.Event(0, Device(kGroupDevice, kDeviceMasterVolume, {0x50})).Event(0, {0x90, 60, 1})
      .Event(10, Device(kGroupDevice, kDeviceMasterVolume, {0x80})).EndOfTrack();
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  EXPECT_EQ(midi.GetSongSetup().GetMasterVolume(), 0x50);
}

TEST_F(MidiListReader, BankSelectsAreRewritten) {
  Track t;
  // Bank MSBs 0x7B, 0x05 and 0x7A on channels 0..2 read back as 0x7D, 0x00 and 0x7C with flag 1,
  // and channel 0's setup bank takes the rewritten 0x7D.
  t.Event(0, {0xB0, 0x00, 0x7B}).Event(0, {0xB1, 0x00, 0x05}).Event(0, {0xB2, 0x00, 0x7A}).EndOfTrack();
  CMidiList midi;
  uint32_t flags = 0;
  ASSERT_EQ(Read(midi, Image({t}), &flags), 1);
  EXPECT_EQ(flags, 1u);
  std::vector<Bytes> banks;
  for (const CSeqEvent* e : SongEvents(midi)) {
    if ((e->GetDataByte(0) & 0xF0) == 0xB0) banks.push_back(Data(*e));
  }
  EXPECT_EQ(banks, (std::vector<Bytes>{{0xB0, 0x00, 0x7D}, {0xB1, 0x00, 0x00}, {0xB2, 0x00, 0x7C}}));
  EXPECT_EQ(midi.GetSongSetup().GetBankMsb(0), 0x7D);
  EXPECT_EQ(midi.GetSongSetup().GetBankMsb(3), 0);  // unset: the default
}

TEST_F(MidiListReader, PcmRateIsRaisedToItsLowerLimit) {
  Bytes pcm(16, 0);
  // The rate sits big-endian in the block's first two bytes: 1000 is 0x03, 0xE8.
  pcm[0] = 1000 >> 8;
  pcm[1] = 1000 & 0xFF;
  Track t;
  t.Event(0, VoiceMessage(0x7D, 3, 1, pcm)).EndOfTrack();
  CMidiList midi;
  uint32_t flags = 0;
  ASSERT_EQ(Read(midi, Image({t}), &flags), 1);
  // Flag 0x20 reports the raise from 1000 to 1500.
  EXPECT_EQ(flags, 0x20u);
  const CVoiceItem* item = midi.GetSongSetup().GetVoiceItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsPcm());
  EXPECT_EQ(item->GetPcmFs(), 1500);
  EXPECT_EQ(item->GetProgram(), 3);
}

TEST_F(MidiListReader, ASongWithoutTempoGetsTheDefaults) {
  Track t;
  t.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack();
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  std::vector<const CSeqEvent*> events = Events(midi.GetSongList());
  ASSERT_GE(events.size(), 2u);
  // The two tick-0 defaults come first, ahead of the file's note.
  EXPECT_EQ(Data(*events[0]), (Bytes{0xF0, 0x09, 0x43, 0x79, 0x06, 0x7D, 0x10, 0x1E, 0x42, 0x20, 0xF7}));
  EXPECT_EQ(Data(*events[1]), (Bytes{0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}));
  EXPECT_EQ(midi.GetTempo(), 1042u);
  EXPECT_EQ(midi.GetDivision(), 480);
  EXPECT_EQ(midi.GetSongSetup().GetMasterVolume(), 100);
}

TEST_F(MidiListReader, StreamKeysOnADrumChannelGoToTheSetupList) {
  Track t;
  // Under bank 0x7D on channel 9, key 2 is a stream key: it and the pan before it move to the
  // setup list, key 0x24 stays in the song, and key 0x70 is dropped.
  t.Event(0, {0xB9, 0x00, 0x7D}).Event(0, {0xC9, 0x00}).Event(0, {0xB9, 0x0A, 0x20})
      .Event(0, {0x99, 0x02, 100}).Event(0, {0x99, 0x24, 100}).Event(0, {0x99, 0x70, 100})
      .Event(10, {0x89, 0x02, 0}).EndOfTrack();
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  std::vector<const CSeqEvent*> setup = Events(midi.GetSetupList());
  ASSERT_EQ(setup.size(), 2u);
  EXPECT_EQ(Data(*setup[0]), (Bytes{0xB9, 0x0A, 0x20}));  // the pan, confirmed by the trigger
  EXPECT_EQ(Data(*setup[1]), (Bytes{0x99, 0x02, 100}));
  // The note-off at tick 10 still closes the note that moved to the setup list.
  EXPECT_EQ(setup[1]->GetEndTick(), 10u);
  int drumNotes = 0;
  for (const CSeqEvent* e : SongEvents(midi)) {
    if ((e->GetDataByte(0) & 0xF0) == 0x90) {
      ++drumNotes;
      EXPECT_EQ(e->GetDataByte(1), 0x24);  // key 112 is above the stream keys: dropped
    }
  }
  EXPECT_EQ(drumNotes, 1);
}

TEST_F(MidiListReader, ContentsHeaderItemsSetTheTextsWithTheirEscapes) {
  std::string items = "ST:Title\\, more\\\\,VN:Maker,K2:x,CD:123456789,";
  // Class 1 and type 0x32 lead, and option bytes 0xFD and 2 close the five-byte head.
  Bytes plain = {0x01, 0x32, 0x01, 0xFD, 0x02};
  plain.insert(plain.end(), items.begin(), items.end());
  Track t;
  t.Event(0, MakePackedDialectMessage(kGroupSong, kSongContentsHeader, nullptr, 0, plain.data(),
                                      static_cast<uint32_t>(plain.size())))
      .EndOfTrack();
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  const CContentsInfo& info = midi.GetContentsInfo();
  EXPECT_TRUE(midi.HasContentsHeader());
  EXPECT_EQ(info.GetContentsClass(), 1);
  EXPECT_EQ(info.GetContentsType(), 0x32);
  EXPECT_EQ(info.GetOptionByte1(), 0xFD);
  EXPECT_EQ(info.GetOptionByte2(), 2);
  EXPECT_EQ(std::string(info.GetSongTextInfo().GetText(1)), "Title, more\\");
  EXPECT_EQ(info.GetText1(), "Maker");
  EXPECT_EQ(info.GetText5(), "123456789");
  // Profile 1 cuts CD to 8 bytes and keeps only contents types 1 and 2.
  m_host.settings.outputProfile = 1;
  CMidiList shortForm;
  ASSERT_EQ(Read(shortForm, Image({t})), 1);
  EXPECT_EQ(shortForm.GetContentsInfo().GetText5(), "12345678");
  EXPECT_EQ(shortForm.GetContentsInfo().GetContentsType(), 1);
  // Option byte 1 also changes under profile 1, from 0xFD to 4.
  EXPECT_EQ(shortForm.GetContentsInfo().GetOptionByte1(), 4);
}

TEST_F(MidiListReader, QxTextSetsTheSongTextAndLanguage) {
  Track t;
  t.Meta(0, 0x01, "QXln:KR:Song:Words:Music").Meta(0, 0x02, "(c) Us").EndOfTrack();
  CMidiList midi;
  ASSERT_EQ(Read(midi, Image({t})), 1);
  const CContentsInfo& info = midi.GetContentsInfo();
  EXPECT_EQ(std::string(info.GetSongTextInfo().GetText(1)), "Song");
  EXPECT_EQ(std::string(info.GetSongTextInfo().GetText(3)), "Music");
  EXPECT_EQ(info.GetCodeType(), 2);
  EXPECT_EQ(info.GetText4(), "(c) Us");
  EXPECT_EQ(info.GetOptionByte1(), 1);
  // Neither text stays an event.
  for (const CSeqEvent* e : Events(midi.GetSongList())) EXPECT_NE(e->GetDataByte(1), 0x01);
}

TEST_F(MidiListReader, TempoIsClampedUnderProfileOne) {
  m_host.settings.outputProfile = 1;
  Track t;
  // A tick tempo of 10 would make a 480-tick quarter last 4800 microseconds, far under the 235294
  // floor, so profile 1 clamps it and sets flag 0x10.
  t.TickTempo(0, 10).Event(0, MakeTempoMessage(5000000)).EndOfTrack();
  CMidiList midi;
  uint32_t flags = 0;
  ASSERT_EQ(Read(midi, Image({t}), &flags), 1);
  EXPECT_EQ(flags, 0x10u);
  // 255 beats per minute at most: (480/2 + 235294) / 480 microseconds per tick.
  EXPECT_EQ(midi.GetTempo(), 490u);
  bool quarter = false;
  for (const CSeqEvent* e : Events(midi.GetSongList())) {
    if (Data(*e) == MakeTempoMessage(3000000)) quarter = true;
  }
  EXPECT_TRUE(quarter);
}

TEST_F(MidiListReader, DivisionOfZeroKeepsTheTicksOfTheTimeBase) {
  // The VELK converter writes its song data so: ticks of the time base, FF 51 per tick.
  for (int profile : {2, 1}) {
    SCOPED_TRACE(profile);
    m_host.settings.outputProfile = profile;
    Track t;
    t.TickTempo(0, 4000).Event(0, {0x90, 60, 100}).Event(250, {0x80, 60, 0}).EndOfTrack();
    CMidiList midi;
    uint32_t flags = 0;
    // Image's third argument is the header's division word, 0 here.
    ASSERT_EQ(Read(midi, Image({t}, 0, 0), &flags), 1);
    EXPECT_EQ(midi.GetDivision(), 0);
    EXPECT_EQ(midi.GetSongSetup().GetTimeBase(), 0);
    // The tick tempo 4000 becomes the song's tempo unchanged, and the note keeps its 250 ticks.
    EXPECT_EQ(midi.GetTempo(), 4000u);
    EXPECT_EQ(flags & 0x10u, 0u);  // nothing to clamp against
    bool noteFound = false;
    for (const CSeqEvent* e : SongEvents(midi)) {
      if (Data(*e) == Bytes{0x90, 60, 100}) {
        noteFound = true;
        EXPECT_EQ(e->GetEndTick() - e->GetTick(), 250u);
      }
    }
    EXPECT_TRUE(noteFound);
  }
}

TEST_F(MidiListReader, TimeCodeIsReadAsTheDivisionAndTempoThatTimeItsTicks) {
  struct Case {
    uint16_t word;
    uint16_t division;
    uint32_t quarter;
    uint32_t tick;
  };
  // 25 frames x 40 ticks, 29.97 x 4, 24 x 2, 30 x 10.
  const Case cases[] = {{0xE728, 1000, 1000000, 1000}, {0xE304, 120, 1001000, 8342},
                        {0xE802, 48, 1000000, 20833}, {0xE20A, 300, 1000000, 3333}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Track t;
    // The song's own tempos time nothing under a time code: they are not kept.
    t.TickTempo(0, 2000).Event(0, MakeTempoMessage(250000)).Event(0, {0x90, 60, 100})
        .Event(0, MakeTempoMessage(700000)).Event(500, {0x80, 60, 0}).TickTempo(0, 9000).EndOfTrack(40);
    CMidiList midi;
    ASSERT_EQ(Read(midi, Image({t}, 0, c.word)), 1);
    EXPECT_EQ(midi.GetDivision(), c.division);
    EXPECT_EQ(midi.GetSongSetup().GetTimeBase(), c.division);
    EXPECT_EQ(midi.GetTempo(), c.tick);
    std::vector<Bytes> tempos;
    for (const CSeqEvent* e : Events(midi.GetSongList())) {
      Bytes bytes = Data(*e);
      if (e->GetKind() == 3 || (bytes[0] == 0xFF && bytes[1] == kMetaTempo)) tempos.push_back(bytes);
      if (bytes == Bytes{0x90, 60, 100}) {
        EXPECT_EQ(e->GetEndTick(), 500u);
      }
    }
    // Only the one tempo derived from the frame rate remains; the song's tempo messages and tick
    // tempos are gone.
    EXPECT_EQ(tempos, std::vector<Bytes>{MakeTempoMessage(c.quarter)});
    // 540 ticks of the song, by its frames.
    EXPECT_EQ(midi.GetDensityLength(), (540ull * c.quarter / c.division + 500) / 1000);
  }
  // A time code of no known frame rate times nothing: the file is refused.
  Track t;
  t.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack();
  CMidiList midi;
  // 0xEC is -20 frames, not one of 24, 25, 29 or 30, so Read returns 0.
  EXPECT_EQ(Read(midi, Image({t}, 0, 0xEC28)), 0);
}

TEST_F(MidiListReader, HostileInputsGiveZeroOrSkipTheSetting) {
  struct Case {
    const char* name;
    Bytes image;
    int result;
    uint32_t flags;
  };
  std::vector<Case> cases;
  {
    Track t;
    t.Event(0, {0x90, 60, 100}).EndOfTrack();
    Bytes image = Image({t});
    // After the 14-byte header and the MTrk tag, byte 21 is the low byte of the first track's
    // length; 0x40 claims more bytes than this short track holds.
    image[21] = 0x40;  // track length far past the end
    cases.push_back({"track length past the end", image, 0, 0});
  }
  {
    Bytes image = Image({});
    // Byte 11 is the low byte of the header's track count, raised to 1 for the hand-built track
    // appended next.
    image[11] = 1;
    // Length 9 covers the delta 81 81 81 81 01, one byte longer than a delta may be, and the
    // end-of-track bytes after it.
    Bytes track = {'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00, 0x00};
    image.insert(image.end(), track.begin(), track.end());
    cases.push_back({"five-byte delta", image, 0, 0});
  }
  {
    Track t;
    // The F0 length byte 0x7F claims more data than the track holds, and no end of track follows.
    t.Event(0, {0xF0, 0x7F, 0x43, 0x79, 0x06, 0x7F, 0x00});
    cases.push_back({"SysEx past its track", Image({t}), 0, 0});
  }
  {
    Track t;
    // Wave id 200, user wave 40 and a stream block without its rate are each skipped: the read
    // still returns 1, with flag 8.
    t.Event(0, Device(kGroupDevice, kDeviceWave, {200, 0x00, 0x00, 0x01})).EndOfTrack();
    cases.push_back({"wave id 200", Image({t}), 1, 8});
  }
  {
    Track t;
    t.Event(0, Device(kGroupDevice, kDeviceUserWave, {40, 0x00, 0x01})).EndOfTrack();
    cases.push_back({"user wave 40", Image({t}), 1, 8});
  }
  {
    Track t;
    t.Event(0, Device(kGroupDevice, kDeviceStreamWave, {3, 0x00, 0x00, 0x01})).EndOfTrack();
    cases.push_back({"stream block without its rate", Image({t}), 1, 8});
  }
  {
    Track t;
    // 0x60 is a data byte with no status before it to run on, so the read fails.
    t.Event(0, {0x60, 0x00});
    cases.push_back({"data byte without running status", Image({t}), 0, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMidiList midi;
    uint32_t flags = 0;
    EXPECT_EQ(Read(midi, c.image, &flags), c.result);
    EXPECT_EQ(flags, c.flags);
  }
}

}  // namespace
}  // namespace midilisttest

namespace midilisttest {
namespace {

using Point = std::tuple<uint32_t, uint32_t, uint32_t>;

// Flattens the density keys into tuples so that EXPECT_EQ can compare and print two lists.
std::vector<Point> DensityPoints(const CMidiList& midi) {
  std::vector<Point> out;
  for (const CMsgKey& k : midi.GetDensityPoints()) out.emplace_back(k.GetFirst(), k.GetSecond(), k.GetThird());
  return out;
}

// Compares every density figure the tests read, the failure flag and the point list included.
void ExpectSameDensity(const CMidiList& a, const CMidiList& b) {
  EXPECT_EQ(a.GetDensityFailed(), b.GetDensityFailed());
  EXPECT_EQ(a.GetMaxDensity(), b.GetMaxDensity());
  EXPECT_EQ(a.GetMaxDensityTime(), b.GetMaxDensityTime());
  EXPECT_EQ(a.GetDensityTotal(), b.GetDensityTotal());
  EXPECT_EQ(a.GetDensityLength(), b.GetDensityLength());
  EXPECT_EQ(a.GetAveDensity(), b.GetAveDensity());
  EXPECT_EQ(DensityPoints(a), DensityPoints(b));
}

// The reader measures the density along its own passes where it can: the figures must be
// those of the analysis over the image alone.
TEST_F(MidiListReader, DensityOfTheReadIsThatOfTheImageAlone) {
  // As the SysEx event of the file: F0, its length, its data.
  const Bytes sysex = MakeTempoMessage(400000);
  Track tempos, notes, late, pastEnd;
  // Tick tempos of 1000, 250 and 2000 at ticks 0, 900 and 1500, plus a tempo message, make the
  // tempo change along the song, so density times rest on the whole tempo map.
  tempos.TickTempo(0, 1000).Event(0, sysex).TickTempo(900, 250).TickTempo(600, 2000).EndOfTrack(10);
  for (uint32_t i = 0; i < 200; ++i) {
    // Every seventh note waits 40 ticks and the rest 3, and each lasts 5, so the 200 notes spread
    // unevenly over four channels.
    notes.Event(i % 7 == 0 ? 40 : 3, {static_cast<uint8_t>(0x90 | (i % 4)), static_cast<uint8_t>(40 + i % 30), 90});
    notes.Event(5, {static_cast<uint8_t>(0x80 | (i % 4)), static_cast<uint8_t>(40 + i % 30), 0});
  }
  notes.EndOfTrack();
  // Three hours in: past the last time the analysis allows, though the song reads.
  late.Event(0, {0x90, 60, 100}).Event(10375000, {0x80, 60, 0}).EndOfTrack();
  // Events behind the FF 2F: the reader stops there, the analysis reads them.
  pastEnd.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack(0);
  pastEnd.Event(100, {0x90, 61, 100}).Event(900, {0x80, 61, 0}).EndOfTrack();

  const struct {
    const char* name;
    std::vector<Track> tracks;
    uint16_t division;
  } cases[] = {
      {"tempo changes over two tracks", {tempos, notes}, 480},
      {"tick tempos alone (division 0)", {tempos, notes}, 0},
      {"one track of notes", {notes}, 96},
      {"a note past the last time", {notes, late}, 480},
      {"events behind an end of track", {pastEnd, notes}, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same image feeds both the full read and the standalone analysis, which gets the list's
    // own window width.
    Bytes image = smftest::Image(c.tracks, 0xFFFF, c.division);
    CMidiList read;
    ASSERT_EQ(Read(read, image), 1);
    CMidiList alone;
    std::unique_ptr<CMemStream> s(NewStream(image));
    alone.AnalyseDensity(*s, alone.GetDensWidth());
    ExpectSameDensity(read, alone);
    // Each case must give density points unless the analysis marks itself failed.
    EXPECT_FALSE(DensityPoints(alone).empty() && !alone.GetDensityFailed());
  }
}

// A judgement of song data reads it without its channel events: each song, refused or read,
// must give the full read's result, failure code and density figures.
TEST_F(MidiListReader, FiguresAloneGiveTheResultAndDensityOfTheWholeRead) {
  const Bytes volume50 = Device(kGroupDevice, kDeviceMasterVolume, {0x50});
  const Bytes volume80 = Device(kGroupDevice, kDeviceMasterVolume, {0x80});
  Track tempos, notes, dense, late, pastEnd;
  tempos.TickTempo(0, 1000).Event(0, MakeTempoMessage(400000)).TickTempo(900, 250).EndOfTrack(10);
  // About a note a window's edge, on four channels: the figures sit at the limits.
  for (uint32_t i = 0; i < 400; ++i) {
    const uint8_t ch = static_cast<uint8_t>(i % 4);
    // Each step is a note-on, controller 7 and a note-off one tick apart; every ninth note waits 7
    // ticks.
    notes.Event(i % 9 == 0 ? 7 : 1, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(40 + i % 30), 90});
    notes.Event(1, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(i % 128)});
    notes.Event(1, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(40 + i % 30), 0});
  }
  dense.Append(notes).EndOfTrack();
  late.Event(0, {0x90, 60, 100}).Event(10375000, {0x80, 60, 0}).EndOfTrack();
  pastEnd.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack(0);
  pastEnd.Event(100, {0x90, 61, 100}).Event(900, {0x80, 61, 0}).EndOfTrack();
  Track stopFirst, voices, loudFirst, loudAfterNote, loudAfterBoth, loudAfterSilentNote;
  // The dense track sits between STOP and START, so the refusal comes only after a full run of
  // channel events.
  stopFirst.Meta(0, 0x07, "STOP").Append(dense).Meta(10, 0x07, "START").EndOfTrack();
  const Bytes fm(17, 0);
  for (int i = 0; i < 129; ++i) voices.Event(0, VoiceMessage(0x7C, static_cast<uint8_t>(i % 128), 0, fm));
  voices.Append(dense);
  loudFirst.Event(0, volume80).Append(dense);
  loudAfterNote.Event(0, {0x90, 60, 1}).Event(5, volume80).EndOfTrack();
  loudAfterBoth.Event(0, volume50).Event(0, {0x90, 60, 1}).Event(5, volume80).Append(dense);
  // Differs from loudAfterBoth only in the note's velocity of 0, so the figures pass must treat
  // the silent note as the whole read does.
  loudAfterSilentNote.Event(0, volume50).Event(0, {0x90, 60, 0}).Event(5, volume80).EndOfTrack();
  // A drum bank on channel 2: its keys 0..12 and 92..110 are stream keys, above 110 dropped.
  Track streamKeys, droppedKey;
  streamKeys.Event(0, volume50).Event(0, {0xB1, 0, 0x7D}).Event(0, {0xC1, 1}).Event(0, {0xB1, 10, 20})
      .Event(0, {0x91, 5, 100}).Event(10, {0x81, 5, 0}).Event(0, volume80).Append(dense);
  droppedKey.Event(0, volume50).Event(0, {0xB1, 0, 0x7D}).Event(0, {0xC1, 1})
      .Event(0, {0x91, 120, 100}).Event(10, {0x81, 120, 0}).Event(0, volume80).EndOfTrack();
  Track rewritten;
  // Bank 0x11 and a program on channel 0 make the full read rewrite channel events; the check
  // below then masks kFlagVoiceChanged.
  rewritten.Event(0, {0xB0, 0, 0x11}).Event(0, {0xC0, 3}).Append(dense);
  Track noStatus;
  noStatus.Append(dense).Event(0, {0x60, 0x00});
  // One track read in runs of channel events: what ends or refuses the read in the middle of
  // a run, and short events under running status.
  Track lateInRun, brokenInRun, noStatusFirst, longDelta, shortEvents;
  // A note 10375000 ticks in, past the last time the analysis allows, placed in the middle of a
  // run of notes.
  lateInRun.Append(notes).Event(10375000, {0x90, 60, 100}).Event(1, {0x80, 60, 0}).Append(dense);
  brokenInRun.Append(notes).Event(0, {0x91, 60, 0xA0}).Append(dense);
  noStatusFirst.Event(0, {0x3C, 0x40}).Append(dense);
  // A delta time of five bytes behind a note.
  longDelta.Append(notes).Event(0, {0x90, 60, 100, 0x81, 0x80, 0x80, 0x80, 0x00, 0x80, 60, 0}).Append(dense);
  // Program change and channel pressure each take one data byte, so a single running-status byte
  // follows each; the last pair ends in 61 0 under note-on running status.
  shortEvents.Event(0, {0xC2, 5}).Event(3, {6}).Event(0, {0xD2, 7}).Event(2, {8})
      .Event(0, {0x92, 60, 0}).Event(1, {0x92, 61, 9}).Event(1, {61, 0}).Append(dense);
  Bytes cut = Image({dense});
  cut[21] = 0x40;  // its track runs far past the image

  const struct {
    const char* name;
    Bytes image;
  } cases[] = {
      {"tempo changes over two tracks", Image({tempos, dense}, 0xFFFF, 480)},
      {"tick tempos alone (division 0)", Image({tempos, dense}, 0xFFFF, 0)},
      {"a note past the last time", Image({dense, late}, 0xFFFF, 480)},
      {"events behind an end of track", Image({pastEnd, dense}, 0xFFFF, 480)},
      {"stop before start", Image({stopFirst})},
      {"129 voices", Image({voices})},
      {"volume 128 first", Image({loudFirst})},
      {"volume 128 after a note", Image({loudAfterNote})},
      {"volume 128 after a volume and a note", Image({loudAfterBoth})},
      {"volume 128 after a silent note", Image({loudAfterSilentNote})},
      {"volume 128 after a stream key", Image({streamKeys})},
      {"volume 128 after a dropped key", Image({droppedKey})},
      {"a bank rewritten", Image({rewritten})},
      {"data byte without running status", Image({noStatus})},
      {"track length past the end", cut},
      {"a note past the last time, one track", Image({lateInRun})},
      {"a status byte for a data byte", Image({brokenInRun})},
      {"running status with none before", Image({noStatusFirst})},
      {"a delta time of five bytes", Image({longDelta})},
      {"short events under running status", Image({shortEvents})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMidiList whole;
    uint32_t wholeFlags = 0;
    const int wholeResult = Read(whole, c.image, &wholeFlags);
    CMidiList figures;
    uint32_t figureFlags = 0;
    std::unique_ptr<CMemStream> s(NewStream(c.image));
    EXPECT_EQ(figures.ReadSmfFigures(*s, &figureFlags), wholeResult);
    // Failure codes whole; of a read, the bits less those of the channel events rewritten.
    const uint32_t rewrites = wholeResult == 1 ? CMidiList::kFlagVoiceChanged : 0;
    EXPECT_EQ(figureFlags, wholeFlags & ~rewrites);
    ExpectSameDensity(figures, whole);
    // Event counts must agree as well, so the figures pass counts the same events the whole read
    // does.
    EXPECT_EQ(figures.GetEventCount(), whole.GetEventCount());
  }
}

}  // namespace
}  // namespace midilisttest
