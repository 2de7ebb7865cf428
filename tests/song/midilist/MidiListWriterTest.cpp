// The writer: golden images of a new list, the message table of voices, waves, stream data,
// notes and section marks, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/testing/FakeHost.h"
#include "song/NamedBlock.h"
#include "song/SmfDialect.h"
#include "song/SmfDialectText.h"
#include "song/SmfMultiTrackWalk.h"
#include "song/StreamPCMSlot.h"
#include "song/VoiceItem.h"
#include "tests/song/midilist/MidiListTestSupport.h"

namespace midilisttest {

// Each event comes back with its tick as given by CSmfMultiTrackWalk and one byte vector. A
// channel event is rebuilt as its status byte followed by its data bytes. Any other event keeps
// its stored bytes, so a SysEx still starts with F0 and its length, which is why tests compare
// prefixes such as "F0 1F 43 ..." and index bytes like [8] and [9].
std::vector<TrackEvent> TrackEvents(const Bytes& image) {
  std::vector<TrackEvent> out;
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  // The track cursor is not needed here. Only the event is read.
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    Bytes bytes;
    if (e.IsChannel()) {
      bytes.push_back(e.status);
      bytes.insert(bytes.end(), e.data, e.data + e.dataSize);
    } else {
      bytes.assign(e.stored, e.stored + e.storedSize);
    }
    out.push_back({e.tick, bytes});
  });
  return out;
}

namespace {

// Joins the parts in order, so a golden image can be written as one part per event.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Makes one tick-0 SysEx event whose leading 0x00 is its delta time. The length 0x19 = 25 counts
// the bytes after it: the five bytes 43 79 06 7D 02, then the 19 zeros, then F7.
Bytes EmptyChannelStatus() {
  Bytes b = {0x00, 0xF0, 0x19, 0x43, 0x79, 0x06, 0x7D, 0x02};
  b.insert(b.end(), 19, 0x00);
  b.push_back(0xF7);
  return b;
}

// Each test sets m_host.settings.outputProfile before it writes, and the writer's output follows
// that profile. m_first and m_second are the two event lists handed to every Write.
class MidiListWriter : public ::testing::Test {
 protected:
  platform::FakeHost m_host;
  EventList m_first;
  EventList m_second;

  // Expects a successful write (result 1) and parses the image. An empty image gives no events
  // instead of being walked.
  std::vector<TrackEvent> WriteEvents(CMidiList& midi, uint32_t* flags = nullptr) {
    int result = 0;
    Bytes image = Write(midi, m_first.list, m_second.list, flags, &result);
    EXPECT_EQ(result, 1);
    return image.empty() ? std::vector<TrackEvent>{} : TrackEvents(image);
  }
  /// Events after the records of tick 0 (from the first event not of tick 0, or the named one).
  static std::vector<Bytes> BytesOf(const std::vector<TrackEvent>& events, uint8_t first, uint8_t second) {
    // Keeps the events whose first byte is `first` and, unless `second` is 0, whose second byte is
    // `second`. Since 0 means any, this filter cannot ask for a second byte of 0.
    std::vector<Bytes> out;
    for (const TrackEvent& e : events) {
      // The size check keeps one-byte events from being read past their end.
      if (e.bytes.size() >= 2 && e.bytes[0] == first && (second == 0 || e.bytes[1] == second)) out.push_back(e.bytes);
    }
    return out;
  }
};

TEST_F(MidiListWriter, NewListUnderProfileOneIsTheGoldenImage) {
  m_host.settings.outputProfile = 1;
  CMidiList midi;
  // A new list with no events still gives a format 0 file with one track at 480 ticks per quarter,
  // holding the tick-0 records.
  Bytes image = Write(midi, m_first.list, m_second.list);
  // The track length 0x4A = 74 is the sum of the records: 7 + 15 + 28 + 12 + 8 + 4.
  Bytes expected = Concat({
      {'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0xE0},
      {'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x4A},
      {0x00, 0xFF, 0x51, 0x03, 0x00, 0x04, 0x12},                                        // 1042 us per tick
      {0x00, 0xF0, 0x0C, 0x43, 0x79, 0x06, 0x7D, 0x01, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0xF7},  // header
      EmptyChannelStatus(),                                                              // 7D 02
      {0x00, 0xF0, 0x09, 0x43, 0x79, 0x06, 0x7D, 0x10, 0x1E, 0x42, 0x20, 0xF7},          // 500000
      {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},                                  // 4/4
      {0x00, 0xFF, 0x2F, 0x00},
  });
  // Comparing hex strings makes a failure show where the two images differ.
  EXPECT_EQ(Hex(image), Hex(expected));
}

TEST_F(MidiListWriter, NewListUnderProfileTwoIsTheGoldenImage) {
  m_host.settings.outputProfile = 2;
  CMidiList midi;
  Bytes image = Write(midi, m_first.list, m_second.list);
  // Against profile 1, the header SysEx differs and two records are added: the 24-byte text event
  // and the 10-byte master volume. Together they raise the track length from 74 to 108 = 0x6C.
  Bytes expected = Concat({
      {'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0xE0},
      {'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x6C},
      {0x00, 0xFF, 0x51, 0x03, 0x00, 0x04, 0x12},
      {0x00, 0xF0, 0x0C, 0x43, 0x79, 0x06, 0x7D, 0x01, 0x08, 0x00, 0x32, 0x01, 0x7D, 0x00, 0xF7},
      EmptyChannelStatus(),
      // "Dch" 0xFF, size 5, ES 1 byte F8.
      {0x00, 0xF0, 0x15, 0x43, 0x79, 0x06, 0x7D, 0x03, 0x08, 0x44, 0x63, 0x68, 0x7F, 0x00, 0x00, 0x00,
       0x02, 0x05, 0x45, 0x53, 0x00, 0x01, 0x78, 0xF7},
      {0x00, 0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7},                      // master volume
      {0x00, 0xF0, 0x09, 0x43, 0x79, 0x06, 0x7D, 0x10, 0x1E, 0x42, 0x20, 0xF7},
      {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
      {0x00, 0xFF, 0x2F, 0x00},
  });
  EXPECT_EQ(Hex(image), Hex(expected));
}

// Looks for `part` as one contiguous run, so a delta time and the event after it are matched
// together.
bool Contains(const Bytes& image, const Bytes& part) {
  return std::search(image.begin(), image.end(), part.begin(), part.end()) != image.end();
}

/// A voice item of the song setup.
CVoiceItem* AddVoice(CMidiList& midi, int slot, uint8_t msb, uint8_t lsb, uint8_t program, bool pcm,
                     uint8_t algorithm = 0) {
  // The item is handed to the song setup as a raw pointer. It is returned so a test can set more
  // fields once it is in place.
  auto* item = new CVoiceItem();
  item->SetBankMsb(msb);
  item->SetBankLsb(lsb);
  item->SetProgram(program);
  item->SetPcmFlag(pcm ? 1 : 0);
  // The algorithm is set only for non-PCM voices.
  if (!pcm) item->SetAlgorithm(algorithm);
  midi.GetSongSetup().SetVoiceItem(slot, item);
  return item;
}

// Gives repeatable bytes. The i >> 8 term changes the pattern every 256 bytes, so a block taken
// from the wrong offset would not compare equal. For example, with seed 3, i = 0 gives 3 and i =
// 256 gives 2.
Bytes Pattern(uint32_t n, uint32_t seed) {
  Bytes b(n);
  for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 8));
  return b;
}

TEST_F(MidiListWriter, VoiceDefinitionsHaveTheLengthOfTheirBlock) {
  CMidiList midi;
  AddVoice(midi, 0, 0x7C, 0, 1, false, 0);   // 2 operators: 17 bytes
  AddVoice(midi, 1, 0x7C, 0, 2, false, 4);   // 4 operators: 31 bytes
  CVoiceItem* pcm = AddVoice(midi, 2, 0x7D, 0, 3, true);
  pcm->SetRM(1);                             // the chip's own wave: no wave data needed
  AddVoice(midi, 3, 0x7C, 10, 4, false);     // melodic LSB 10: not sent
  AddVoice(midi, 4, 0x7D, 0, 10, false);     // drum program 10: not sent
  CVoiceItem* bare = AddVoice(midi, 5, 0x7D, 0, 5, true);
  bare->SetRM(0);                            // a PCM voice without its wave: not sent
  // BytesOf with a second byte of 0 collects every SysEx. The loop below keeps only the voice
  // definitions.
  std::vector<Bytes> voices = BytesOf(WriteEvents(midi), 0xF0, 0);
  std::vector<Bytes> defs;
  for (const Bytes& v : voices) {
    if (IsDevice(v, 0x7F, 0x01)) defs.push_back(v);
  }
  // Only slots 0, 1 and 2 are sent. The LSB-10 melodic voice, the drum program 10 and the PCM
  // voice without a wave are all skipped.
  ASSERT_EQ(defs.size(), 3u);
  // Only the first 12 bytes are compared: length, device bytes, bank MSB, bank LSB and program.
  // The last byte of the 12 is 00 for the two FM voices and 01 for the PCM one.
  EXPECT_EQ(Hex(Bytes(defs[0].begin(), defs[0].begin() + 12)), "F0 1F 43 79 06 7F 01 7C 00 01 00 00 ");
  EXPECT_EQ(Hex(Bytes(defs[1].begin(), defs[1].begin() + 12)), "F0 2F 43 79 06 7F 01 7C 00 02 00 00 ");
  EXPECT_EQ(Hex(Bytes(defs[2].begin(), defs[2].begin() + 12)), "F0 1E 43 79 06 7F 01 7D 00 03 00 01 ");
  // The write total is kept on the list and can be read after the write.
  EXPECT_EQ(midi.GetWriteTotal(), 16u + 30u + 14u);
}

TEST_F(MidiListWriter, AWaveOf7000BytesGoesInTwoBlocks) {
  CMidiList midi;
  CVoiceItem* pcm = AddVoice(midi, 0, 0x7D, 0, 1, true);
  pcm->SetWaveId(5);
  Bytes samples = Pattern(7000, 3);
  pcm->SetWaveSamples(samples.data(), 7000);
  pcm->SetWaveHeaderFlags(0x02);
  Bytes image = Write(midi, m_first.list, m_second.list);
  std::vector<Bytes> waves;
  for (const TrackEvent& e : TrackEvents(image)) {
    if (IsDevice(e.bytes, 0x7F, 0x03)) waves.push_back(e.bytes);
  }
  // 7000 samples go in two blocks of 3500 plain bytes. 3500 bytes packed 7 in 8 give 500 groups of
  // 8 bytes, which is 4000 bytes.
  ASSERT_EQ(waves.size(), 2u);
  for (const Bytes& w : waves) {
    EXPECT_EQ(Hex(Bytes(w.begin(), w.begin() + 9)), "F0 9F 28 43 79 06 7F 03 05 ");
    // 4011 = 1 (F0) + 2 (the VLQ length 9F 28, which is 4008) + 5 device bytes + wave id + flag
    // byte + 4000 data bytes + F7.
    EXPECT_EQ(w.size(), 4011u);
  }
  // Only the first block has 0x20 on top of the 0x02 given by SetWaveHeaderFlags.
  EXPECT_EQ(waves[0][9], 0x22);  // bit 5 and the format
  EXPECT_EQ(waves[1][9], 0x02);
  Bytes plain(3500);
  // The data starts after the 10 bytes before it. The second block must unpack to samples 3500 to
  // 6999.
  Unpack7In8(waves[1].data() + 10, 4000, plain.data());
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), samples.begin() + 3500));
}

TEST_F(MidiListWriter, StreamDataGoesInPiecesBehindTheRate) {
  CMidiList midi;
  auto* slot = new CStreamPCMSlot();
  Bytes data = Pattern(5000, 9);
  slot->SetWaveData(data.data(), 5000);
  slot->SetRate(8000);
  slot->SetFormat(2);
  slot->SetFlag(1);
  slot->SetId(4);
  midi.GetSongSetup().SetStreamPcmSlot(4, slot);
  std::vector<Bytes> blocks;
  std::vector<Bytes> modes;
  for (const TrackEvent& e : WriteEvents(midi)) {
    if (IsDevice(e.bytes, 0x7F, 0x05)) blocks.push_back(e.bytes);
    if (IsDevice(e.bytes, 0x7F, 0x07)) modes.push_back(e.bytes);
  }
  // The 5000 data bytes are split 3498 + 1502. Each piece is written behind the two rate bytes.
  ASSERT_EQ(blocks.size(), 2u);
  // 3500 plain bytes pack to 4000; the VLQ length takes two bytes.
  EXPECT_EQ(blocks[0][8], 4);
  // The byte is (flag bits << 2) | format. The first piece adds 8 to the flag bits: ((1|8) << 2) |
  // 2 = 38, against (1 << 2) | 2 = 6 for the second piece.
  EXPECT_EQ(blocks[0][9], ((1 | 8) << 2) | 2);
  EXPECT_EQ(blocks[1][8], 4);
  EXPECT_EQ(blocks[1][9], (1 << 2) | 2);
  Bytes plain(3500);
  // Size minus 11 drops the 10 leading bytes and the closing F7. The result counts plain bytes: 2
  // rate bytes plus 1502 data bytes.
  ASSERT_EQ(Unpack7In8(blocks[1].data() + 10, static_cast<uint32_t>(blocks[1].size() - 11), plain.data()),
            2u + 1502u);
  // The rate 8000 = 0x1F40 is written high byte first, as 0x1F and then 0x40.
  EXPECT_EQ(plain[0], 8000 >> 8);
  EXPECT_EQ(plain[1], 8000 & 0xFF);
  EXPECT_TRUE(std::equal(plain.begin() + 2, plain.begin() + 1504, data.begin() + 3498));
  // An unset mode with a stream slot goes out as 2.
  ASSERT_EQ(modes.size(), 1u);
  // Mode 02 is written although SetStreamMode was never called.
  EXPECT_EQ(Hex(modes[0]), "F0 07 43 79 06 7F 07 02 F7 ");
}

TEST_F(MidiListWriter, NoteOffIsWrittenAtItsEndBeforeTheNextEvent) {
  CMidiList midi;
  // The third argument is the note's length in ticks, so this note ends at 480.
  m_first.Add(0, {0x90, 0x3C, 0x64}, 480);
  m_first.Add(960, {0xB0, 0x07, 0x50});
  // The note-off goes out as note-on velocity 0 after a delta of 83 60, which is the VLQ for 480
  // (3 × 128 + 96). The controller follows after another 480 ticks.
  Bytes image = Write(midi, m_first.list, m_second.list);
  EXPECT_TRUE(Contains(image, {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x90, 0x3C, 0x00, 0x83, 0x60, 0xB0, 0x07, 0x50}))
      << Hex(image);
}

TEST_F(MidiListWriter, SectionCuesEndEachOtherAndTheLastEndsAtTheTrackEnd) {
  CMidiList midi;
  // The cue after this one starts at 480, so this cue's end mark is written at 480.
  m_first.Add(0, MakeCueMeta("01LSTPA"), 0, 3);
  m_first.Add(480, MakeCueMeta("01LSTPB"), 480, 4);
  // With no event after 480, the track ends there, and the second cue's end mark shares tick 480
  // too.
  Bytes image = Write(midi, m_first.list, m_second.list);
  std::vector<std::pair<uint32_t, std::string>> cues;
  for (const TrackEvent& e : TrackEvents(image)) {
    // The text is read from index 3, after FF 07 and the one-byte length.
    if (e.bytes[0] == 0xFF && e.bytes[1] == 0x07) cues.emplace_back(e.tick, std::string(e.bytes.begin() + 3, e.bytes.end()));
  }
  // At tick 480 the first section's end mark comes before the second section's start.
  EXPECT_EQ(cues, (std::vector<std::pair<uint32_t, std::string>>{
                      {0, "01LSTPA"}, {480, "01LSPPA"}, {480, "01LSTPB"}, {480, "01LSPPB"}}));
}

TEST_F(MidiListWriter, ProgramChangeUnderASoundingNoteFails) {
  CMidiList midi;
  m_first.Add(0, {0x91, 0x3C, 0x64}, 480);
  // Channel 1's note sounds from 0 to 480, so the program change at 100 falls inside it.
  m_first.Add(100, {0xC1, 0x05});
  uint32_t flags = 0;
  int result = 1;
  Write(midi, m_first.list, m_second.list, &flags, &result);
  EXPECT_EQ(result, 0);
  // The write fails, and `flags` tells why.
  EXPECT_EQ(flags, 0x80000002u);
}

TEST_F(MidiListWriter, ProgramChangeAfterTheNoteEndedIsWritten) {
  CMidiList midi;
  // The note ends at 100, the same tick as the program change. A change at the note's end counts
  // as after it.
  m_first.Add(0, {0x91, 0x3C, 0x64}, 100);
  m_first.Add(100, {0xC1, 0x05});
  uint32_t flags = 0;
  EXPECT_EQ(BytesOf(WriteEvents(midi, &flags), 0xC1, 0).size(), 1u);
  EXPECT_EQ(flags, 0u);
}

// The write still succeeds here (WriteEvents expects result 1). The stop inside the note only sets
// flag 0x40.
TEST_F(MidiListWriter, StopOverAPendingNoteIsReportedUnderProfileThree) {
  m_host.settings.outputProfile = 3;
  CMidiList midi;
  m_first.Add(0, {0x90, 0x3C, 0x64}, 960);
  m_first.Add(480, MakeCueMeta("STOP"), 480, 9);
  uint32_t flags = 0;
  WriteEvents(midi, &flags);
  EXPECT_EQ(flags, 0x40u);
}

// 8170 samples take the write total to 8184, which is over the limit, so the write fails with
// result 0.
TEST_F(MidiListWriter, RamOverTheLimitFails) {
  CMidiList midi;
  CVoiceItem* pcm = AddVoice(midi, 0, 0x7D, 0, 1, true);
  pcm->SetWaveId(1);
  Bytes samples = Pattern(8170, 1);
  pcm->SetWaveSamples(samples.data(), 8170);
  uint32_t flags = 0;
  int result = 1;
  Write(midi, m_first.list, m_second.list, &flags, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(flags, 0x80000001u);
  EXPECT_EQ(midi.GetWriteTotal(), 8184u);
  // With the RAM check off, the same list writes with result 1.
  midi.SetRamCheck(false);
  flags = 0;
  Write(midi, m_first.list, m_second.list, &flags, &result);
  EXPECT_EQ(result, 1);
}

// The event at 100 arrives after the one at 480. It goes out at 480 with delta 0 and is not moved
// back in time. The note-off at 960 is still written 480 ticks later.
TEST_F(MidiListWriter, AnEventBeforeTheLastTickGoesOutWithDeltaZero) {
  CMidiList midi;
  m_first.Add(0, {0x90, 0x3C, 0x64}, 960);
  m_first.Add(480, {0xB0, 0x07, 0x50});
  m_first.Add(100, {0xB0, 0x0A, 0x40});  // out of order
  Bytes image = Write(midi, m_first.list, m_second.list);
  EXPECT_TRUE(Contains(image, {0x83, 0x60, 0xB0, 0x07, 0x50, 0x00, 0xB0, 0x0A, 0x40, 0x83, 0x60, 0x90, 0x3C, 0x00}))
      << Hex(image);
}

TEST_F(MidiListWriter, ManyOverlappingNotesAllGetTheirNoteOffs) {
  CMidiList midi;
  // Note i starts at tick i and lasts 10000 + i, so it ends at 10000 + 2i. Its key i % 128
  // repeats, so notes on the same key overlap many times over.
  for (uint32_t i = 0; i < 3000; ++i) m_first.Add(i, {0x90, static_cast<uint8_t>(i % 128), 0x40}, 10000 + i);
  Bytes image = Write(midi, m_first.list, m_second.list);
  int on = 0, off = 0;
  for (const TrackEvent& e : TrackEvents(image)) {
    if ((e.bytes[0] & 0xF0) != 0x90) continue;
    (e.bytes[2] == 0 ? off : on)++;
    if (e.bytes[2] == 0) {
      EXPECT_GE(e.tick, 10000u);
    }
  }
  EXPECT_EQ(on, 3000);
  EXPECT_EQ(off, 3000);
}

// Only events after tick 0 are checked, so the records written at tick 0, including the first
// master volume, do not appear.
TEST_F(MidiListWriter, ListEventsAreFilteredAsTheDialectWants) {
  m_host.settings.outputProfile = 2;
  CMidiList midi;
  m_first.Add(0, MakeMasterVolumeMessage(90));        // first 7F 00: went out with the records
  m_first.Add(0, {0xB0, 0x38, 0x01});                 // controller 56: not written
  m_first.Add(10, {0xA0, 0x3C, 0x10});                // key pressure: not written
  m_first.Add(10, {0xD0, 0x10});                      // channel pressure: not written
  m_first.Add(10, {0xE0, 0x00, 0x40});                // pitch bend
  m_first.Add(20, MakeMasterVolumeMessage(80));       // a second 7F 00
  m_first.Add(20, {0xFF, 0x51, 0x03, 0x00, 0x04, 0x12});  // same tempo as step 4: not written
  m_first.Add(20, {0xFF, 0x03, 0x01, 'x'});            // other metas: not written
  m_first.Add(30, MakeTempoMessage(500000));          // same as the default: not written
  m_first.Add(30, MakeTempoMessage(600000));
  m_first.Add(40, {0xFF, 0x2F, 0x00});
  m_first.Add(40, {0xF0, 0x03, 0x7E, 0x00, 0xF7});     // other SysEx: not written
  std::vector<Bytes> written;
  for (const TrackEvent& e : WriteEvents(midi)) {
    if (e.tick > 0) written.push_back(e.bytes);
  }
  // The only events that survive the filter are the pitch bend, the second master volume, the
  // changed tempo and the end of track.
  EXPECT_EQ(written, (std::vector<Bytes>{{0xE0, 0x00, 0x40}, MakeMasterVolumeMessage(80), MakeTempoMessage(600000),
                                         {0xFF, 0x2F, 0x00}}));
}

TEST_F(MidiListWriter, ASongsOwnTempoAtTickZeroIsWrittenEvenAtTheDefaultValue) {
  // Without the default message written before, the song's 500000 is the only device tempo.
  CMidiList midi;
  m_first.Add(0, MakeTempoMessage(500000));
  m_first.Add(30, MakeTempoMessage(500000));  // the same again: not written
  m_first.Add(40, {0xFF, 0x2F, 0x00});
  std::vector<Bytes> tempos;
  for (const TrackEvent& e : WriteEvents(midi)) {
    // Indices 5 and 6 hold 7D 10 only when the SysEx length fits in one byte, as it does for a
    // tempo message.
    if (e.bytes.size() > 6 && e.bytes[0] == 0xF0 && e.bytes[5] == 0x7D && e.bytes[6] == 0x10) tempos.push_back(e.bytes);
  }
  EXPECT_EQ(tempos, (std::vector<Bytes>{MakeTempoMessage(500000)}));
}

TEST_F(MidiListWriter, TextsWithTheirCodesGoIntoTheTextChunks) {
  CMidiList midi;
  CContentsInfo& info = midi.GetContentsInfo();
  info.SetTextCodeType(kTextCodeUtf16);
  info.SetText1("AB");
  info.SetOptionByte4(1);
  Bytes image = Write(midi, m_first.list, m_second.list);
  Bytes texts;
  for (const TrackEvent& e : TrackEvents(image)) {
    Bytes payload;
    // Every text SysEx overwrites `texts`, so the last one found is checked.
    if (IsDevice(e.bytes, 0x7D, 0x03, &payload)) texts = Unpacked(payload.data(), payload.size());
  }
  // "Dch" 32 with VN as UTF-16, then "Dch" FF with ES and DV.
  EXPECT_EQ(Hex(texts), "44 63 68 20 00 00 00 08 56 4E 00 04 41 00 42 00 "
                        "44 63 68 FF 00 00 00 0A 45 53 00 01 F8 44 56 00 01 01 ");
}

TEST_F(MidiListWriter, GroupCodesSplitTheSongWithTheAssignedVoices) {
  CMidiList midi;
  // Every voice is assigned except bank MSB 7C with program 5, which is the one channel 1 selects.
  midi.SetVoiceLookup([](uint8_t msb, uint8_t, uint8_t program, uint8_t) {
    return (msb == 0x7C && program == 5) ? -1 : 3;
  });
  m_first.Add(0, {0xB0, 0x00, 0x7A});
  m_first.Add(0, {0xC0, 0x02});
  m_first.Add(0, {0xB1, 0x00, 0x7C});
  m_first.Add(0, {0xC1, 0x05});
  m_first.Add(10, {0x90, 0x3C, 0x64}, 20);
  m_first.Add(10, {0x91, 0x3E, 0x64}, 20);
  // Channel 0 is in group 1 and channel 1 in group 2. The other entries are 0.
  const uint8_t groups[16] = {1, 2};
  CMemStream out;
  ASSERT_EQ(midi.WriteSmf(out, m_first.list, m_second.list, nullptr, groups, 1), 1);
  // The whole song keeps channel 0's note and loses channel 1's unassigned one.
  std::vector<TrackEvent> whole = TrackEvents(StreamBytes(out));
  int notes = 0;
  // Masking with 0xE0 matches statuses 0x80 to 0x9F. The two matches are channel 0's note-on and
  // its velocity-0 note-off.
  for (const TrackEvent& e : whole) notes += (e.bytes[0] & 0xE0) == 0x80;
  EXPECT_EQ(notes, 2);
  std::array<uint8_t, 4> voice = midi.GetGroupVoice(1, 0);
  EXPECT_EQ(Hex(Bytes(voice.begin(), voice.end())), "7C 00 02 FF ");
  // A first byte of 0xFF marks an empty entry, because group 2's only voice is unassigned.
  EXPECT_EQ(midi.GetGroupVoice(2, 0)[0], 0xFF);
  CMemStream group1, group2;
  midi.GetGroupStream(1, group1);
  midi.GetGroupStream(2, group2);
  std::vector<TrackEvent> one = TrackEvents(StreamBytes(group1));
  // Group 1's voice list holds its one entry. Group 2's list has none, so it has length 06.
  Bytes list1 = {0xF0, 0x0A, 0x43, 0x79, 0x06, 0x7F, 0x20, 0x7C, 0x00, 0x02, 0xFF, 0xF7};
  bool found = false;
  for (size_t i = 0; i < one.size(); ++i) {
    if (one[i].bytes != list1) continue;
    found = true;
    EXPECT_EQ(one[i].tick, 0u);
    ASSERT_LT(i + 1, one.size());
    // The list sits at tick 0, after all of that tick's events.
    EXPECT_GT(one[i + 1].tick, 0u);  // right after the events of tick 0
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(Contains(StreamBytes(group2), {0xF0, 0x06, 0x43, 0x79, 0x06, 0x7F, 0x20, 0xF7}));
}

TEST_F(MidiListWriter, OtherModesMeasureTheStreamRate) {
  CMidiList midi;
  auto* slot = new CStreamPCMSlot();
  Bytes data = Pattern(100, 1);
  slot->SetWaveData(data.data(), 100);
  slot->SetRate(8000);
  slot->SetFormat(2);
  slot->SetId(1);
  midi.GetSongSetup().SetStreamPcmSlot(1, slot);
  m_first.Add(0, {0xB9, 0x00, 0x7D});
  m_first.Add(0, {0xC9, 0x00});
  m_first.Add(480, {0x99, 0x00, 0x64}, 960);
  CMemStream out;
  // No group codes are given, so the song is written whole.
  ASSERT_EQ(midi.WriteSmf(out, m_first.list, m_second.list, nullptr, nullptr, 0), 1);
  EXPECT_GT(out.GetSize(), 0);
  // The summary takes the slot's rate of 8000.
  EXPECT_EQ(midi.GetStreamSummary1(), 8000u);
  ASSERT_FALSE(midi.GetStreamPoints().empty());
  EXPECT_EQ(midi.GetStreamPoints().front().GetThird(), 0u);
  std::vector<CMsgKey> points;
  EXPECT_EQ(midi.CopyPoints2(points), 1);
  EXPECT_EQ(points.size(), midi.GetStreamPoints().size());
  // The first copy returns 1 and as many points as GetStreamPoints holds. A second copy returns 0.
  EXPECT_EQ(midi.CopyPoints2(points), 0);
}

TEST_F(MidiListWriter, OverlappingAndPairedTriggersAreReportedUnderProfileThree) {
  m_host.settings.outputProfile = 3;
  CMidiList midi;
  for (int s : {1, 2}) {
    auto* slot = new CStreamPCMSlot();
    Bytes data = Pattern(10, 1);
    slot->SetWaveData(data.data(), 10);
    slot->SetId(s);
    // Only slot 1 is given an index.
    if (s == 1) slot->SetIndex(2);
    midi.GetSongSetup().SetStreamPcmSlot(s, slot);
  }
  midi.GetSongSetup().SetStatus(9, 0x20);  // VS
  // The two triggers on channel 9 overlap from 100 to 480.
  m_second.Add(0, {0x99, 0x00, 0x64}, 480);
  m_second.Add(100, {0x99, 0x01, 0x64}, 480);
  uint32_t flags = 0;
  WriteEvents(midi, &flags);
  // The two set bits, 0x80 and 0x100, are the two reports the test name lists.
  EXPECT_EQ(flags, 0x180u);
  // With the mode and status cleared, the same triggers report nothing.
  midi.GetSongSetup().SetStreamMode(0);
  midi.GetSongSetup().SetStatus(9, 0);
  flags = 0;
  WriteEvents(midi, &flags);
  EXPECT_EQ(flags, 0u);
}

TEST(MidiListMerge, TakesTheFirstListFirstAtATie) {
  EventList a, b;
  CSeqEvent* a0 = a.Add(0, {0xB0, 1, 1});
  CSeqEvent* a1 = a.Add(10, {0xB0, 1, 2});
  CSeqEvent* b0 = b.Add(5, {0xB0, 1, 3});
  CSeqEvent* b1 = b.Add(10, {0xB0, 1, 4});
  CSeqEventList merged;
  // Events are merged by tick, and the first list wins a tie: a1 and b1 are both at 10, so a1
  // comes first. Comparing pointers shows that `merged` holds the same events, not copies.
  CMidiList::MergeByTick(a.list, b.list, merged);
  std::vector<const CSeqEvent*> got = Events(merged);
  EXPECT_EQ(got, (std::vector<const CSeqEvent*>{a0, b0, a1, b1}));
}

TEST(MidiListCheck, DropsRepeatedPansOfTheSameTickButNoNotes) {
  EventList list;
  list.Add(0, {0xB0, 10, 64});
  CSeqEvent* same = list.Add(0, {0xB0, 10, 64});
  CSeqEvent* other = list.Add(0, {0xB0, 10, 65});
  CSeqEvent* later = list.Add(1, {0xB0, 10, 64});
  // The pan at tick 1 is kept because tick 0 left the pan at 65, not 64.
  EXPECT_EQ(checkMidiList(list.list), 1);
  EXPECT_TRUE(same->IsDropped());
  EXPECT_FALSE(other->IsDropped());
  EXPECT_FALSE(later->IsDropped());
}

// A pan repeats the value in force only until its channel's pan is set to another value: what
// the tick sets last is the channel's pan from there on, and another channel's pan is apart.
TEST(MidiListCheck, KeepsTheLastPanOfEachChannelInItsTick) {
  struct Case {
    const char* name;
    std::vector<Bytes> tick;  // one tick's events, in order
    std::vector<bool> dropped;
  };
  // a and b are channel 0 pans of two values. otherA sets the same value on channel 1.
  const Bytes a = {0xB0, 10, 20}, b = {0xB0, 10, 100}, note = {0x90, 60, 90}, otherA = {0xB1, 10, 20};
  const Case cases[] = {
      {"A A B", {a, a, b}, {false, true, false}},
      {"A B B", {a, b, b}, {false, false, true}},
      {"A B A", {a, b, a}, {false, false, false}},
      {"A B A A", {a, b, a, a}, {false, false, false, true}},
      {"A, note, B, note, A", {a, note, b, note, a}, {false, false, false, false, false}},
      {"A, another channel's A, A", {a, otherA, a}, {false, false, true}},
      {"A, another channel's B, A", {a, {0xB1, 10, 100}, a}, {false, false, true}},
      {"A, a volume, A", {a, {0xB0, 7, 100}, a}, {false, false, true}},
  };
  // Example: "A B A A" drops only the last A, because the third event has already set the pan back
  // to A.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventList list;
    std::vector<CSeqEvent*> events;
    // Notes get a length of 960. The controllers are added with UINT32_MAX.
    for (const Bytes& bytes : c.tick) events.push_back(list.Add(960, bytes, bytes[0] == 0x90 ? 960 : UINT32_MAX));
    checkMidiList(list.list);
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]->IsDropped(), c.dropped[i]) << i;
  }
}

// Only keys 0..12 and 92..127 trigger stream slots; a byte with bit 7 set (from a list built
// outside the reader) is no key and selects no slot past the 49.
TEST(MidiListStreamTriggers, ByteAbove127IsNoTrigger) {
  platform::FakeHost host;
  CMidiList midi;
  // Each key pair overlaps (0 to 100 and 10 to 120), yet neither check reports it.
  for (uint8_t key : {uint8_t{0x80}, uint8_t{0xA0}, uint8_t{0xFF}}) {
    EventList list;
    list.Add(0, {0x99, key, 100}, 100);
    list.Add(10, {0x99, key, 100}, 110);
    EXPECT_EQ(midi.CheckStreamTriggers(list.list), 0) << int{key};
    EXPECT_EQ(midi.CheckStreamTriggers2(list.list), 0) << int{key};
  }
  EventList keys;
  keys.Add(0, {0x99, 127, 100}, 100);
  keys.Add(10, {0x99, 92, 100}, 110);
  // Keys 127 and 92 are valid triggers with the same overlap, so the first check reports 1.
  EXPECT_EQ(midi.CheckStreamTriggers(keys.list), 1) << "keys 127 and 92 do overlap";
}

TEST(MidiListGroupVoice, KeepsOneEntryPerVoiceAndDropsWhenFull) {
  platform::FakeHost host;
  CMidiList midi;
  // The arguments are group, MSB, LSB, program and key. Adding the same drum key twice keeps one
  // entry.
  midi.AddGroupVoice(1, 0x7D, 0, 0, 36);
  midi.AddGroupVoice(1, 0x7D, 0, 0, 36);
  midi.AddGroupVoice(1, 0x7C, 2, 5, 0xFF);
  midi.AddGroupVoice(1, 0x7C, 2, 9, 0xFF);  // same LSB: present
  midi.AddGroupVoice(1, 0x00, 0, 7, 0xFF);
  midi.AddGroupVoice(1, 0x00, 1, 7, 0xFF);  // same program: present
  midi.AddGroupVoice(1, 0x7D, 0, 0, 38);
  midi.AddGroupVoice(1, 0x7D, 0, 0, 40);    // group full
  midi.AddGroupVoice(5, 0x7D, 0, 0, 40);    // no such group
  // The group holds 4 entries: key 36, the 7C voice, the program 7 voice and key 38. Key 40 found
  // it full.
  EXPECT_EQ(midi.GetGroupVoice(1, 3)[3], 38);
  EXPECT_EQ(midi.GetGroupVoice(1, 1)[0], 0x7C);
  EXPECT_EQ(midi.GetGroupVoice(1, 2)[2], 7);
  CMemStream out;
  // An unknown group is still answered with 1, and nothing is written.
  EXPECT_EQ(midi.GetGroupStream(7, out), 1);
  EXPECT_EQ(out.GetSize(), 0);
  // Never split by group: every group gives nothing.
  for (int group = 1; group <= 4; ++group) EXPECT_EQ(midi.GetGroupStream(group, out), 1);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(MidiListOutputKind, FollowsTheOutputProfile) {
  platform::FakeHost host;
  // Each pair is {profile, kind}. Profiles 7, 8 and 9 fall back to kinds 1, 2 and 2.
  const int kinds[][2] = {{1, 1}, {7, 1}, {2, 2}, {8, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {10, 7}, {9, 2}};
  for (const auto& k : kinds) {
    host.settings.outputProfile = k[0];
    EXPECT_EQ(CMidiList::GetOutputKind(), k[1]) << "profile " << k[0];
  }
}

}  // namespace
}  // namespace midilisttest
