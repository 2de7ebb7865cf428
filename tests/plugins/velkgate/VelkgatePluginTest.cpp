// The built Velkgate loaded as the program loads it: exports, both drivers and their flags.
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "PluginFixture.h"
#include "VelkgateFixture.h"
#include "plugins/velkgate/MidiList.h"
#include "plugins/velkgate/ScoreSequenceChunk.h"
#include "plugins/velkgate/ScoreTrackChunk.h"
#include "plugins/velkgate/SetupDataChunk.h"
#include "plugins/velkgate/TempoMessage.h"
#include "plugins/velkgate/VelkFileChunk.h"
#include "song/SongSetup.h"
#include "song/StreamPCMSlot.h"
#include "song/VoiceItem.h"
#include "tests/RequiredTool.h"
#include "plugins/velkgate/TrSig.h"
#include "song/MemStream.h"
#include "velk/Crc16.h"

namespace velkgate {
namespace {

using midigate::testing::OutEvent;
using midigate::testing::OutFile;
using midigate::testing::ReadOutput;
using midigate::testing::SmfWriter;
using testing::Call;
using testing::CallEntry;
using testing::ContentsBody;
using testing::FileImage;
using testing::Hex;
using testing::Image;
using testing::StatusBody;
using testing::TempoBody;
using testing::operator+;
using testing::operator+=;

// Default flags for To: the time-base table further down maps 0x20 to code 0x02, and without
// CNVF_COMPRESS the score track's byte at offset 8 is 2, the plain form.
constexpr uint32_t kPlain = 0x20;

/// A song of one note on channel 0 that sounds from tick 0 to endTick (division 480), with
/// contents information that asks for a master track.
Image NoteSong(uint32_t endTick, uint32_t tempo = 480000, uint8_t note = 60) {
  // Raw and SysEx take the delta from the previous event, so the note-off lands at absolute tick
  // endTick. The program change comes before the note-on at tick 0.
  return SmfWriter(0, 480)
      .SysEx(0, ContentsBody())
      .SysEx(0, TempoBody(tempo))
      .Raw(0, {0xC0, 0x05})
      .Raw(0, {0x90, note, 100})
      .Raw(endTick, {0x80, note, 0})
      .End()
      .Build();
}

/// Notes on a 96-tick grid with a tempo change at tick 960.
Image GridSong() {
  // Each note lasts 96 ticks and the next starts 96 ticks after it ends, so note i sounds from 192
  // × i to 192 × i + 96.
  SmfWriter w(0, 480);
  w.SysEx(0, ContentsBody()).SysEx(0, TempoBody(500000)).Raw(0, {0xC0, 0x05});
  for (int i = 0; i < 12; ++i) {
    uint8_t key = static_cast<uint8_t>(60 + i);
    w.Raw(i == 0 ? 0 : 96, {0x90, key, static_cast<uint8_t>(40 + i)});
    // With a delta of 0 this follows the note-on of key 65, at 5 × 192 = 960. Every later step of
    // 96 ticks runs at 400000.
    if (i == 5) w.SysEx(0, TempoBody(400000));
    w.Raw(96, {0x80, key, 0});
  }
  return w.End().Build();
}

/// A CNTI of class, type and copy status, without option text.
Image Cnti(uint8_t contentsClass = 0, uint8_t type = 0x32) {
  // Chunk id, a big-endian size of 5, then five body bytes: class, type and three fixed bytes that
  // Cnti never varies.
  return Hex("434E5449 00000005") + Image{contentsClass, type, 0x01, 0xF8, 0x00};
}

/// "MTR" + n with format type, time base and a plain sequence of one note of 25 ticks.
Image ScoreTrack(uint8_t n, uint8_t format, uint8_t timeBase,
                 const Image& stream = Hex("00 90 3C 64 19 19 FF 2F 00")) {
  // The body is format, a zero byte, the time base twice, 16 zero status bytes, then the sequence
  // chunk. This puts the format at chunk offset 8, the time-base codes at 10 and 11 and the
  // statuses at 12 to 27, the offsets later tests read.
  Image sequence = Hex("4D747371");
  AppendBE32(sequence, static_cast<uint32_t>(stream.size()));
  sequence += stream;
  Image body = {format, 0x00, timeBase, timeBase};
  body.resize(body.size() + 16, 0x00);
  body += sequence;
  Image track = {'M', 'T', 'R', n};
  AppendBE32(track, static_cast<uint32_t>(body.size()));
  return track + body;
}

/// Song data written by Velkgate's own MIDI list: one note, a stream wave in slot 1.
Image StreamSong(uint8_t format, uint16_t rate) {
  // The list's own writer produces the SMF here, unlike the SmfWriter songs, so the stream slot
  // reaches the file the way the plug-in expects it.
  CMidiList list;
  list.GetSetup().SetTimeBase(480);
  list.GetSetup().SetOwnsObjects(1);
  auto* slot = new CStreamPCMSlot();
  slot->SetId(1);
  slot->SetFormat(format);
  slot->SetRate(rate);
  // The 200 wave bytes become the body of the Mwa chunk, which ToChecksStreamRatesByFormat expects
  // at 203 bytes: these 200 plus three header bytes.
  Image wave(200);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<uint8_t>(i * 7);
  slot->SetWaveData(wave.data(), static_cast<uint32_t>(wave.size()));
  list.GetSetup().SetStreamPcmSlot(1, slot);
  list.GetContentsInfo().SetOptionByte1(0);
  std::vector<uint8_t> tempo = MakeTempoMessage(500000);
  list.GetMainList().Add(testing::Event(0, tempo));
  list.GetMainList().Add(testing::Event(0, Hex("90 3C 40"), 480));
  // The stream list gets its own event, a note-on of key 0 on channel 2, alongside the main list's
  // note.
  list.GetStreamList().Add(testing::Event(0, Hex("92 00 40"), 480));
  CMemStream out;
  uint32_t report = 0;
  EXPECT_EQ(list.WriteSmf(out, list.GetMainList(), list.GetStreamList(), &report), 1);
  return testing::StreamBytes(out);
}

// From defaults to flags 0 and To to kPlain. m_from, m_to and m_library come from the
// VelkgateModule base.
class VelkgatePlugin : public testing::VelkgateModule {
 protected:
  Call From(const Image& image, uint32_t flags = 0) const { return CallEntry(m_from, image, flags); }
  Call To(const Image& song, uint32_t flags = kPlain) const { return CallEntry(m_to, song, flags); }
  /// The song data of an image written from a song.
  OutFile RoundTrip(const Image& song, uint32_t toFlags = kPlain, uint32_t fromFlags = 0) const {
    Call image = To(song, toFlags);
    EXPECT_TRUE(image.Converted()) << std::hex << image.result;
    Call back = From(image.output, fromFlags);
    EXPECT_TRUE(back.Converted()) << std::hex << back.result;
    return ReadOutput(back.output);
  }
};

// A note-on of velocity 0 is a note-off by the MIDI standard, and the converted output writes note
// ends that way, so only nonzero velocities count as notes.
std::vector<OutEvent> NoteOns(const OutFile& file) {
  std::vector<OutEvent> out;
  for (const OutEvent& e : file.events)
    if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0) out.push_back(e);
  return out;
}

TEST_F(VelkgatePlugin, ReportsVersion2970AndTheK929Prefix) {
  auto version = reinterpret_cast<GetKZxVersionFunc>(m_library.Symbol("GetKZxVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 0x2970u);
  EXPECT_EQ(GetTrSigPrefix(version()), "K929");
}

TEST_F(VelkgatePlugin, ExportsOnlyItsThreeEntryPoints) {
  // These internal helpers must not resolve through the loaded library. The list after it checks
  // the whole exported set.
  for (const char* inner : {"_ZN10CMemStreamC1Ei", "_Z5Crc16jPKh", "_Z15BuildCrc16Tablev",
                            "_ZN8velkgate14GetTrSigPrefixB5cxx11Ej"})
    EXPECT_EQ(m_library.Symbol(inner), nullptr) << inner;
  std::string command = std::string("nm -D --defined-only '") + VELKGATE_PLUGIN_PATH + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  // Each nm line ends in the symbol name: the text after the last space, up to the newline.
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    size_t space = text.find_last_of(' ');
    if (space != std::string::npos) names.insert(text.substr(space + 1, text.find('\n') - space - 1));
  }
  // The test is gated on nm being present: the pipe must close cleanly and must have listed at
  // least one name.
  TRILLOT_REQUIRE_TOOL(pclose(pipe) == 0 && !names.empty(), "needs nm (binutils)");
  EXPECT_EQ(names, (std::set<std::string>{"CnvFrom", "CnvTo", "GetKZxVersion"}));
}

TEST_F(VelkgatePlugin, NullRecordSourceOrDestinationGiveTheirCodes) {
  // A null record fails outright. An empty image is a format error for From, while To reports a
  // plain failure.
  EXPECT_EQ(m_from(nullptr, kCnvParamSize), CNVERR_FAILED);
  EXPECT_EQ(m_to(nullptr, kCnvParamSize), CNVERR_FAILED);
  EXPECT_EQ(From(Image{}).result, CNVERR_FORMAT);
  EXPECT_EQ(To(Image{}).result, CNVERR_FAILED);

  Call image = To(NoteSong(480));
  ASSERT_TRUE(image.Converted());
  for (CnvEntryFunc entry : {m_from, m_to}) {
    // CnvFrom is fed a real image and CnvTo a real song, so only the record differs from a working
    // call.
    const Image& source = entry == m_from ? image.output : NoteSong(480);
    CnvParam param{};
    param.flags = kPlain;
    param.src = source.data();
    param.srcSize = static_cast<uint32_t>(source.size());
    // dst stays null and the record size passed is 0. The entry must answer CNVERR_DSTSIZE and
    // leave dstSize as the caller set it.
    param.dstSize = 1 << 20;
    EXPECT_EQ(entry(&param, 0), CNVERR_DSTSIZE);
    EXPECT_EQ(param.dstSize, 1u << 20);
  }
}

TEST_F(VelkgatePlugin, RefusesImagesItCannotConvert) {
  Image track5 = ScoreTrack(5, 2, 0x02);
  struct Case {
    const char* name;
    Image image;
  } cases[] = {
      {"not MMMD", Hex("4D4D4D58") + FileImage(Cnti() + track5)},
      {"three bytes", Hex("4D4D4D")},
      {"first chunk not CNTI", FileImage(Hex("58585858 00000005 0000000000") + track5)},
      {"no track 5", FileImage(Cnti() + ScoreTrack(6, 2, 0x02))},
      {"track 5 of format 3", FileImage(Cnti() + ScoreTrack(5, 3, 0x02))},
      {"only CNTI", FileImage(Cnti())},
  };
  // Each case breaks one thing: the magic, its length, the first chunk, the presence of track 5,
  // track 5's format, or any track at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(From(c.image).result, CNVERR_FORMAT);
  }
  // With CNTI and a format-2 track 5 the image converts, so each refusal above comes from its one
  // change.
  EXPECT_TRUE(From(FileImage(Cnti() + track5)).Converted());
}

TEST_F(VelkgatePlugin, ConvertsAnImageWhoseCrcIsWrong) {
  Call image = To(NoteSong(480));
  ASSERT_TRUE(image.Converted());
  Image broken = image.output;
  // The last byte is the CRC's low byte, as EveryImageEndsWithItsCrcAndSizeField shows. The output
  // must match the unbroken image's.
  broken.back() ^= 0x5A;
  Call good = From(image.output);
  Call bad = From(broken);
  ASSERT_TRUE(bad.Converted());
  EXPECT_EQ(bad.output, good.output);
}

TEST_F(VelkgatePlugin, FromKeepsTheEntryMaskAndAddsWhatItRead) {
  // Without contents information (no 7D 01) the default record holds contents type 0x32.
  Image song = SmfWriter(0, 480)
                   .SysEx(0, TempoBody(500000))
                   .Raw(0, {0x90, 60, 100}).Raw(480, {0x80, 60, 0})
                   .End().Build();
  Call plain = To(song, kPlain);
  Call packed = To(song, kPlain | CNVF_COMPRESS);
  ASSERT_TRUE(plain.Converted());
  ASSERT_TRUE(packed.Converted());
  // Given all bits set, the two results differ only in 0x80, the bit the compressed image adds
  // over the plain one.
  EXPECT_EQ(From(plain.output, 0xFFFFFFFF).flags, 0x0C00FF25u);
  EXPECT_EQ(From(packed.output, 0xFFFFFFFF).flags, 0x0C00FFA5u);
}

TEST_F(VelkgatePlugin, FromMapsTimeBaseCodesByTheTable) {
  // Codes 0x00 to 0x03 give 0x00 to 0x30, and 0x10 to 0x13 give 0x40 to 0x70. Unlisted codes such
  // as 0x05 and 0x20 fall back to 0x20, the flag of code 0x02.
  const std::pair<uint8_t, uint32_t> table[] = {{0x00, 0x00}, {0x01, 0x10}, {0x02, 0x20},
                                                {0x03, 0x30}, {0x10, 0x40}, {0x11, 0x50},
                                                {0x12, 0x60}, {0x13, 0x70}, {0x05, 0x20},
                                                {0x20, 0x20}};
  for (auto [code, flag] : table) {
    SCOPED_TRACE(int{code});
    Call c = From(FileImage(Cnti() + ScoreTrack(5, 2, code)));
    ASSERT_TRUE(c.Converted());
    EXPECT_EQ(c.flags & CNVF_TIMEBASE, flag);
  }
}

TEST_F(VelkgatePlugin, FromWritesVelkTicksOrRetimesTo480) {
  Image image = FileImage(Cnti() + ScoreTrack(5, 2, 0x02));
  OutFile plain = ReadOutput(From(image).output);
  // Division 0 marks output left in VELK ticks. The track's note end of 25 ticks comes out
  // unchanged, as a note-on of velocity 0. FF 51 is the SMF tempo meta event.
  EXPECT_EQ(plain.division, 0);
  std::vector<OutEvent> expected = {{0, Hex("FF 51 03 00 0F A0")}, {0, Hex("90 3C 64")}, {25, Hex("90 3C 00")}};
  std::vector<OutEvent> found;
  for (const OutEvent& e : plain.events)
    if (e.bytes[0] == 0x90 || (e.bytes[0] == 0xFF && e.bytes[1] == 0x51)) found.push_back(e);
  EXPECT_EQ(found, expected);

  OutFile retimed = ReadOutput(From(image, CNVF_RETIME_480).output);
  EXPECT_EQ(retimed.division, 480);
  // Re-timed, the end moves to 96: 25 ticks × 3.84, the 480-a-quarter ticks one 4 ms tick makes at
  // 500000 in the rescaler tests.
  expected = {{0, Hex("FF 51 03 00 04 12")}, {0, Hex("90 3C 64")}, {96, Hex("90 3C 00")}};
  found.clear();
  for (const OutEvent& e : retimed.events)
    if (e.bytes[0] == 0x90 || (e.bytes[0] == 0xFF && e.bytes[1] == 0x51)) found.push_back(e);
  EXPECT_EQ(found, expected);
}

TEST_F(VelkgatePlugin, FromPutsTheEventsOfSeveralTracksInTickOrder) {
  // Track 5 has notes at 0 and 50 and track 6 one at 25. The output must interleave them by tick
  // rather than list track by track.
  Image track5 = ScoreTrack(5, 2, 0x02, Hex("00 90 3C 64 0A 32 90 3E 64 0A 0A FF 2F 00"));
  Image track6 = ScoreTrack(6, 2, 0x02, Hex("19 91 40 64 0A 0A FF 2F 00"));
  Call c = From(FileImage(Cnti() + track5 + track6));
  ASSERT_TRUE(c.Converted()) << std::hex << c.result;
  std::vector<OutEvent> expected = {{0, Hex("90 3C 64")}, {25, Hex("91 40 64")}, {50, Hex("90 3E 64")}};
  EXPECT_EQ(NoteOns(ReadOutput(c.output)), expected);
}

TEST_F(VelkgatePlugin, ToKeepsOnlyTheLow16BitsOfTheFlags) {
  // The high half of the flags is dropped. With nothing to report, the flags come back as the low
  // 16 bits that were passed in.
  Call c = To(NoteSong(480), 0xFFFF0000 | kPlain);
  ASSERT_TRUE(c.Converted());
  EXPECT_EQ(c.flags, kPlain);
  c = To(NoteSong(480), 0x0000FF27);
  ASSERT_TRUE(c.Converted());
  EXPECT_EQ(c.flags, 0x0000FF27u);
}

TEST_F(VelkgatePlugin, ToWritesTheTimeBaseCodeOfItsFlags) {
  // 0x20, 0x30, 0x40 and 0x50 give their own codes. Every other time base, 0x00, 0x10, 0x60 and
  // 0x70 among them, falls back to 0x02.
  const std::pair<uint32_t, uint8_t> table[] = {{0x20, 0x02}, {0x30, 0x03}, {0x40, 0x10},
                                                {0x50, 0x11}, {0x60, 0x02}, {0x00, 0x02},
                                                {0x70, 0x02}, {0x10, 0x02}};
  for (auto [flag, code] : table) {
    SCOPED_TRACE(flag);
    // A 4800-tick note lasts 4800 ms at one millisecond a tick, far above the 20 ms floor at every
    // time base.
    Call c = To(NoteSong(4800), flag);
    ASSERT_TRUE(c.Converted()) << std::hex << c.result;
    size_t track = testing::Find(c.output, "MTR\x05");
    ASSERT_NE(track, std::string::npos);
    // The code sits at both score-track time-base bytes, offsets 10 and 11, and at offset 10 of
    // the master track.
    EXPECT_EQ(c.output[track + 10], code);
    EXPECT_EQ(c.output[track + 11], code);
    size_t master = testing::Find(c.output, "MSTR");
    ASSERT_NE(master, std::string::npos);
    EXPECT_EQ(c.output[master + 10], code);
  }
}

TEST_F(VelkgatePlugin, ToTimesATimeCodedSongByItsFrames) {
  // Two notes; the time-coded song names a tempo its ticks do not follow.
  auto song = [](uint16_t division, uint32_t tempo) {
    return SmfWriter(0, division)
        .SysEx(0, ContentsBody())
        .SysEx(0, TempoBody(tempo))
        .Raw(0, {0xC0, 0x05})
        .Raw(1000, {0x90, 60, 100})
        .Raw(500, {0x80, 60, 0})
        .Raw(500, {0x90, 62, 90})
        .Raw(250, {0x80, 62, 0})
        .End()
        .Build();
  };
  // A time code makes the VELK file that its ticks a second, a quarter note a second, make:
  // 25 frames x 40 ticks, 30 x 100 and 29.97 x 4 (a quarter note of 1.001 s).
  struct Case {
    uint16_t timeCode;
    uint16_t division;
    uint32_t quarter;
  };
  const Case cases[] = {{0xE728, 1000, 1000000}, {0xE264, 3000, 1000000}, {0xE304, 120, 1001000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeCode);
    // The time-coded song names a tempo of 250000. Its score track must still equal that of the
    // song whose division and quarter give the same ticks a second.
    Call fromCode = To(song(c.timeCode, 250000));
    Call fromTicks = To(song(c.division, c.quarter));
    ASSERT_TRUE(fromCode.Converted()) << std::hex << fromCode.result;
    ASSERT_TRUE(fromTicks.Converted()) << std::hex << fromTicks.result;
    // The score track holds the notes; the master track the same tempo, after the time
    // signature in one and before it in the other.
    auto scoreTrack = [](const Image& image) {
      const size_t from = testing::Find(image, "MTR\x05");
      const size_t to = testing::Find(image, "MSTR");
      // Gives an empty slice when either id is missing or out of order. The EXPECT_FALSE next
      // keeps two empty slices from passing as equal.
      return from < to && to != std::string::npos ? Image(image.begin() + from, image.begin() + to) : Image{};
    };
    EXPECT_FALSE(scoreTrack(fromCode.output).empty());
    EXPECT_EQ(testing::ToHex(scoreTrack(fromCode.output)), testing::ToHex(scoreTrack(fromTicks.output)));
    // Equal sizes show the master tracks differ only in the order of their events, not in what
    // they hold.
    EXPECT_EQ(fromCode.output.size(), fromTicks.output.size());
  }
}

TEST_F(VelkgatePlugin, ToLeavesOutNotesAbove114) {
  Call high = To(NoteSong(480, 480000, 115));
  // With its only note left out, the song may be refused as too short. Either way the
  // dropped-notes flag must be set.
  ASSERT_TRUE(high.Converted() || high.result == CNVERR_TOOSHORT) << std::hex << high.result;
  EXPECT_EQ(high.flags & CNVF_NOTES_DROPPED, CNVF_NOTES_DROPPED);

  Image both = SmfWriter(0, 480)
                   .SysEx(0, TempoBody(480000))
                   .Raw(0, {0x90, 114, 100}).Raw(0, {0x90, 115, 90})
                   .Raw(480, {0x80, 114, 0}).Raw(0, {0x80, 115, 0})
                   .End().Build();
  Call c = To(both);
  ASSERT_TRUE(c.Converted());
  EXPECT_EQ(c.flags & CNVF_NOTES_DROPPED, CNVF_NOTES_DROPPED);
  // Reading the image back leaves one note: key 114 at velocity 100. Key 115 is gone.
  std::vector<OutEvent> notes = NoteOns(ReadOutput(From(c.output).output));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].bytes, Hex("90 72 64"));

  Call kept = To(NoteSong(480, 480000, 114));
  EXPECT_EQ(kept.flags & CNVF_NOTES_DROPPED, 0u);
}

TEST_F(VelkgatePlugin, ToMergesTheStreamChannelInTickOrderAfterTheMainEvents) {
  // Channel 0 plays stream slots, channel 1 notes: the two lists meet at equal ticks (the
  // stream's event first in the file), with a note of the main list left out between them, and
  // the stream list goes on past the main list's last note.
  Image song = SmfWriter(0, 480)
                   .SysEx(0, TempoBody(480000))
                   .Raw(0, {0xB0, 0x00, 0x7D}).Raw(0, {0xC0, 0x01}).Raw(0, {0xC1, 0x05})
                   .Raw(0, {0x90, 0x00, 0x40}).Raw(0, {0x91, 0x3C, 0x64})
                   .Raw(5, {0x80, 0x00, 0x00})
                   .Raw(5, {0x90, 0x5C, 0x40}).Raw(0, {0x91, 0x73, 0x64}).Raw(0, {0x91, 0x3D, 0x64})
                   .Raw(5, {0x80, 0x5C, 0x00})
                   .Raw(5, {0x91, 0x3E, 0x64})
                   .Raw(10, {0x90, 0x00, 0x40})
                   .Raw(500, {0x80, 0x00, 0x00}).Raw(0, {0x81, 0x3C, 0x00}).Raw(0, {0x81, 0x73, 0x00})
                   .Raw(0, {0x81, 0x3D, 0x00}).Raw(0, {0x81, 0x3E, 0x00})
                   .End().Build();
  Call c = To(song);
  ASSERT_TRUE(c.Converted()) << std::hex << c.result;
  // Key 0x73 (115) on channel 1 is the note left out.
  EXPECT_EQ(c.flags & CNVF_NOTES_DROPPED, CNVF_NOTES_DROPPED);
  std::vector<OutEvent> notes = NoteOns(ReadOutput(From(c.output).output));
  // At one millisecond a tick, 10 ms is 2.5 ticks of 4 ms and rounds up to 3. 20 ms is 5, and 30
  // ms is 7.5, rounding to 8. At equal ticks the main list's note comes back before the stream's.
  std::vector<OutEvent> expected = {{0, Hex("91 3C 64")}, {0, Hex("90 00 40")}, {3, Hex("91 3D 64")},
                                    {3, Hex("90 5C 40")}, {5, Hex("91 3E 64")}, {8, Hex("90 00 40")}};
  EXPECT_EQ(notes, expected);
}

TEST_F(VelkgatePlugin, ToRefusesSongsOf20MsOrLess) {
  // At 480000 a tick of division 480 is one millisecond.
  const struct {
    uint32_t flags;
    uint32_t endTick;
    bool converts;
  } cases[] = {{0x20, 20, false}, {0x20, 24, true}, {0x30, 20, false}, {0x30, 25, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endTick);
    Call call = To(NoteSong(c.endTick), c.flags);
    if (c.converts)
      EXPECT_TRUE(call.Converted()) << std::hex << call.result;
    else
      EXPECT_EQ(call.result, CNVERR_TOOSHORT);
  }
}

TEST_F(VelkgatePlugin, ToRefusesALengthOrGapBeyond0x1FFFFFTicks) {
  // 0x200000 ticks of 4 ms: 8388.608 s, at one millisecond a tick.
  Image gap = SmfWriter(0, 480)
                  .SysEx(0, TempoBody(480000))
                  .Raw(0, {0x90, 60, 100}).Raw(480, {0x80, 60, 0})
                  .Raw(8388608 - 480, {0x90, 62, 100}).Raw(480, {0x80, 62, 0})
                  .End().Build();
  Call c = To(gap);
  EXPECT_EQ(c.result, CNVERR_FAILED);
  EXPECT_EQ(c.flags & CNVF_LENGTH_OVER, CNVF_LENGTH_OVER);

  // Here it lands at 8388600 ms, 2097150 ticks, one under 0x1FFFFF, so the song converts without
  // the length flag.
  Image near = SmfWriter(0, 480)
                   .SysEx(0, TempoBody(480000))
                   .Raw(0, {0x90, 60, 100}).Raw(480, {0x80, 60, 0})
                   .Raw(8388600 - 480, {0x90, 62, 100}).Raw(480, {0x80, 62, 0})
                   .End().Build();
  c = To(near);
  EXPECT_TRUE(c.Converted()) << std::hex << c.result;
  EXPECT_EQ(c.flags & CNVF_LENGTH_OVER, 0u);
}

TEST_F(VelkgatePlugin, EveryImageEndsWithItsCrcAndSizeField) {
  for (uint32_t flags : {kPlain, kPlain | CNVF_COMPRESS}) {
    Call c = To(GridSong(), flags);
    ASSERT_TRUE(c.Converted());
    const Image& image = c.output;
    ASSERT_GE(image.size(), 10u);
    // The size field at offset 4 counts every byte after the first 8.
    EXPECT_EQ(testing::BE32(image, 4), image.size() - 8);
    BuildCrc16Table();
    // The CRC covers every byte but its own two and is stored big-endian at the end.
    uint16_t crc = Crc16(static_cast<uint32_t>(image.size() - 2), image.data());
    EXPECT_EQ(image[image.size() - 2], crc >> 8);
    EXPECT_EQ(image[image.size() - 1], crc & 0xFF);
    size_t track = testing::Find(image, "MTR\x05");
    ASSERT_NE(track, std::string::npos);
    // The score track's byte at offset 8 tells the forms apart: 1 when compressed, 2 when plain.
    EXPECT_EQ(image[track + 8], (flags & CNVF_COMPRESS) ? 1 : 2);
  }
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The standard check string fixes which CRC-16 Crc16 computes, apart from any image.
  EXPECT_EQ(Crc16(9, check), 0xD64E);
}

TEST_F(VelkgatePlugin, ADestinationOneByteShortIsLeftUntouched) {
  Call image = To(GridSong());
  ASSERT_TRUE(image.Converted());
  Call data = From(image.output);
  ASSERT_TRUE(data.Converted());
  for (bool from : {true, false}) {
    SCOPED_TRACE(from);
    const Image source = from ? image.output : GridSong();
    // A conversion's result is the byte count it wrote. One less is the tightest buffer that must
    // be refused.
    uint32_t needed = from ? data.result : image.result;
    Image dst(needed - 1, 0xA5);
    CnvParam param{};
    param.flags = kPlain;
    param.src = source.data();
    param.srcSize = static_cast<uint32_t>(source.size());
    param.dst = dst.data();
    param.dstSize = needed - 1;
    EXPECT_EQ((from ? m_from : m_to)(&param, kCnvParamSize), CNVERR_DSTSIZE);
    EXPECT_EQ(param.dstSize, needed - 1);
    // Refused, the entry writes nothing: every byte keeps its 0xA5 fill, and dstSize keeps its
    // value.
    EXPECT_EQ(dst, Image(needed - 1, 0xA5));
    dst.assign(needed, 0);
    param.dst = dst.data();
    param.dstSize = needed;
    // The flags are reset because an entry writes flags back to the record, as
    // FromKeepsTheEntryMaskAndAddsWhatItRead shows.
    param.flags = kPlain;
    EXPECT_EQ((from ? m_from : m_to)(&param, kCnvParamSize), needed);
  }
}

TEST_F(VelkgatePlugin, GridNotesComeBackExactWhenRetimed) {
  // Each 96-tick step is 100 ms at 500000 and 80 ms at 400000. That is 25 and 20 whole ticks of 4
  // ms, so no rounding enters and every note returns to 192 × i.
  OutFile out = RoundTrip(GridSong(), kPlain, CNVF_RETIME_480);
  std::vector<OutEvent> notes = NoteOns(out);
  ASSERT_EQ(notes.size(), 12u);
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].tick, 192 * i) << i;
    EXPECT_EQ(notes[i].bytes, (Image{0x90, static_cast<uint8_t>(60 + i), static_cast<uint8_t>(40 + i)}));
  }
}

/// A hit of a song timed in milliseconds: channel, key, start and length.
struct Hit {
  uint8_t channel;
  uint8_t key;
  uint32_t startMs;
  uint32_t lengthMs;
};

/// Short notes struck again on their key: a 1 ms note struck again at once, snare flams (a
/// 5 ms hit, the same key 8 ms later), three 3 ms hits in a row, and a note of another
/// channel and one of another key sounding with them.
const std::vector<Hit> kRestrikes = {
    {0, 60, 0, 1},     {0, 60, 1, 95},   {1, 60, 0, 30},    {0, 38, 200, 5},  {0, 38, 208, 5},
    {0, 38, 400, 5},   {0, 38, 408, 5},  {0, 42, 600, 3},   {0, 42, 603, 3},  {0, 42, 606, 3},
    {0, 43, 600, 40},  {0, 50, 1000, 100},
};

/// Song data of the hits at 1 ms a tick (division 500 at 500000 microseconds a quarter).
Image HitSong(const std::vector<Hit>& hits) {
  struct Timed {
    uint32_t ms;
    bool on;
    Hit hit;
  };
  std::vector<Timed> timed;
  for (const Hit& h : hits) {
    timed.push_back({h.startMs, true, h});
    timed.push_back({h.startMs + h.lengthMs, false, h});
  }
  // Note-offs go first at a tick, so that a key struck again at once ends before it starts.
  std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
    // Ties go to note-offs. Otherwise stable_sort keeps the list order, so a hit's on stays before
    // its off when its length is 0.
    return a.ms != b.ms ? a.ms < b.ms : (!a.on && b.on);
  });
  // Division 500 at 500000 microseconds a quarter makes one tick a millisecond, so the hit times
  // serve as ticks.
  SmfWriter w(0, 500);
  w.SysEx(0, ContentsBody()).SysEx(0, TempoBody(500000)).Raw(0, {0xC0, 0x05}).Raw(0, {0xC1, 0x05});
  uint32_t now = 0;
  for (const Timed& t : timed) {
    // Raw takes deltas, hence the time since the previous event rather than t.ms itself.
    w.Raw(t.ms - now, {static_cast<uint8_t>((t.on ? 0x90 : 0x80) | t.hit.channel), t.hit.key,
                       static_cast<uint8_t>(t.on ? 100 : 0)});
    now = t.ms;
  }
  return w.End().Build();
}

TEST_F(VelkgatePlugin, ShortRestrikesKeepEveryNoteAndSaveAgainUnchanged) {
  const Image song = HitSong(kRestrikes);
  for (uint32_t timeBase : {0x20u, 0x30u, 0x40u, 0x50u}) {
    for (uint32_t compress : {0u, CNVF_COMPRESS}) {
      SCOPED_TRACE(std::to_string(timeBase) + (compress ? " compressed" : " plain"));
      Call image = To(song, timeBase | compress);
      ASSERT_TRUE(image.Converted()) << std::hex << image.result;
      Call back = From(image.output);
      ASSERT_TRUE(back.Converted()) << std::hex << back.result;
      // The image's time base and compression come back in the flags From reports.
      EXPECT_EQ(back.flags & (CNVF_TIMEBASE | CNVF_COMPRESS), timeBase | compress);
      // Nothing was tied: every hit is a note of its own.
      EXPECT_EQ(back.flags & CNVF_NOTES_MERGED, 0u);
      std::vector<OutEvent> notes = NoteOns(ReadOutput(back.output));
      ASSERT_EQ(notes.size(), kRestrikes.size());
      // The counts are compared as multisets of channel and key, because ticks are rounded and
      // order at a tick may change while each hit must survive once.
      std::multiset<std::pair<int, int>> keys;
      std::multiset<std::pair<int, int>> want;
      for (const OutEvent& n : notes) keys.insert({n.bytes[0] & 0x0F, n.bytes[1]});
      for (const Hit& h : kRestrikes) want.insert({h.channel, h.key});
      EXPECT_EQ(keys, want);
      // Saved from its own song data (which adds the device messages of the head to the
      // sequence), the image then stays as it is, every note with it.
      Call second = To(back.output, timeBase | compress);
      ASSERT_TRUE(second.Converted()) << std::hex << second.result;
      Call secondBack = From(second.output);
      EXPECT_EQ(NoteOns(ReadOutput(secondBack.output)).size(), kRestrikes.size());
      Call third = To(secondBack.output, timeBase | compress);
      // The second save of the song data is a fixed point: saving the song data read from it again
      // gives the same bytes.
      EXPECT_EQ(third.output, second.output);
    }
  }
}

TEST_F(VelkgatePlugin, ToWritesNoMasterTrackWithCopyStatusBit2) {
  // 0x04 and 0x7D both have bit 2 set and lose the master track. 0x00 keeps it.
  for (uint8_t copy : {0x00, 0x04, 0x7D}) {
    SCOPED_TRACE(int{copy});
    Image song = SmfWriter(0, 480)
                     .SysEx(0, ContentsBody(0, 0x32, copy))
                     .Raw(0, {0x90, 60, 100}).Raw(480, {0x80, 60, 0})
                     .End().Build();
    Call c = To(song);
    ASSERT_TRUE(c.Converted());
    EXPECT_EQ(testing::Find(c.output, "MSTR") == std::string::npos, (copy & 0x04) != 0);
  }
}

TEST_F(VelkgatePlugin, ToAsksClassOneSongsForAnLedChannel) {
  auto song = [](bool marked) {
    return SmfWriter(0, 480)
        .SysEx(0, ContentsBody(1))
        .SysEx(0, StatusBody(3, marked ? 0x10 : 0x01))
        .Raw(0, {0x93, 60, 100}).Raw(480, {0x83, 60, 0})
        .End().Build();
  };
  Call unmarked = To(song(false));
  // A class-one song with no channel marked 0x10 is refused with the LED flag. CNVF_SKIP_LED_CHECK
  // lets the same song through with that flag clear.
  EXPECT_EQ(unmarked.result, CNVERR_FAILED);
  EXPECT_EQ(unmarked.flags & CNVF_NO_LED_CHANNEL, CNVF_NO_LED_CHANNEL);
  Call skipped = To(song(false), kPlain | CNVF_SKIP_LED_CHECK);
  EXPECT_TRUE(skipped.Converted()) << std::hex << skipped.result;
  EXPECT_EQ(skipped.flags & CNVF_NO_LED_CHANNEL, 0u);

  Call marked = To(song(true));
  ASSERT_TRUE(marked.Converted()) << std::hex << marked.result;
  size_t track = testing::Find(marked.output, "MTR\x05");
  ASSERT_NE(track, std::string::npos);
  // These are the 16 status bytes at offsets 12 to 27 of track 5. Only channel 3's holds the 0x10
  // that the status message set.
  Image statuses(marked.output.begin() + static_cast<long>(track) + 12,
                 marked.output.begin() + static_cast<long>(track) + 28);
  Image expected(16, 0x00);
  expected[3] = 0x10;
  EXPECT_EQ(statuses, expected);
}

TEST_F(VelkgatePlugin, ToChecksStreamRatesByFormat) {
  const struct {
    uint8_t format;
    uint16_t rate;
    bool converts;
  } cases[] = {{0, 24000, true}, {0, 24001, false}, {2, 12000, true}, {2, 12001, false},
               {3, 12001, false}, {0, 3999, false}, {2, 3999, false}, {0, 4000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.rate));
    Call call = To(StreamSong(c.format, c.rate));
    if (c.converts) {
      ASSERT_TRUE(call.Converted()) << std::hex << call.result;
      EXPECT_EQ(call.flags & CNVF_BAD_RATE, 0u);
      size_t wave = testing::Find(call.output, "Mwa\x01");
      ASSERT_NE(wave, std::string::npos);
      EXPECT_EQ(testing::BE32(call.output, wave + 4), 203u);
      // The byte after the chunk's size field is 0x20 for format 0 and 0x11 for format 2. The rate
      // follows big-endian.
      EXPECT_EQ(call.output[wave + 8], c.format == 0 ? 0x20 : 0x11);
      EXPECT_EQ((call.output[wave + 9] << 8) | call.output[wave + 10], c.rate);
    } else {
      EXPECT_EQ(call.result, CNVERR_FAILED);
      EXPECT_EQ(call.flags & CNVF_BAD_RATE, CNVF_BAD_RATE);
    }
  }
}

TEST_F(VelkgatePlugin, FromClampsTheRateOfAVoiceCarryingItsWave) {
  CSongSetup setup;
  setup.SetOwnsObjects(1);
  auto* voice = new CVoiceItem();
  voice->SetBankMsb(124);
  voice->SetBankLsb(0);
  voice->SetProgram(3);
  voice->SetPcmFlag(1);
  // The voice names a rate of 1000 and carries 64 samples, the case From must correct.
  voice->SetPcmFs(1000);
  voice->SetWaveId(5);
  Image samples(64, 0x33);
  voice->SetWaveSamples(samples.data(), static_cast<uint32_t>(samples.size()));
  setup.SetVoiceItem(0, voice);
  uint32_t flags = 0;
  uint8_t status[16] = {};
  auto track = std::make_unique<CScoreTrackChunk>(5, 2, 0x02, 0x02, status);
  track->SetSetup(std::make_unique<CSetupDataChunk>(setup, flags));
  Image stream = Hex("00 90 3C 64 19 19 FF 2F 00");
  track->SetSequence(std::make_unique<CScoreSequenceChunk>(stream.data(), static_cast<uint32_t>(stream.size())));
  CVelkFileChunk file;
  // AddScoreTrack takes a raw pointer, so the track is released from its unique_ptr.
  file.AddScoreTrack(track.release());
  CMemStream image;
  file.Serialize(image);

  Call c = From(testing::StreamBytes(image));
  ASSERT_TRUE(c.Converted()) << std::hex << c.result;
  EXPECT_EQ(c.flags & CNVF_RATE_CORRECTED, CNVF_RATE_CORRECTED);
  CMidiList back;
  uint32_t report = 0;
  back.ReadSmf(c.output.data(), static_cast<uint32_t>(c.output.size()), &report);
  // Bit 0x20 of the reader's report stays clear, so the 1500 below was already written by From,
  // not raised while reading.
  EXPECT_EQ(report & 0x20, 0u);  // already 1500 in the song data: the reader clamped nothing
  ASSERT_NE(back.GetSetup().GetVoiceItem(0), nullptr);
  EXPECT_EQ(back.GetSetup().GetVoiceItem(0)->GetPcmFs(), 1500);
  EXPECT_EQ(back.GetSetup().GetVoiceItem(0)->GetWaveSampleSize(), 64u);

  // An image with no voice setup gets no rate correction.
  Call clean = From(FileImage(Cnti() + ScoreTrack(5, 2, 0x02)));
  EXPECT_EQ(clean.flags & CNVF_RATE_CORRECTED, 0u);
}

}  // namespace
}  // namespace velkgate
