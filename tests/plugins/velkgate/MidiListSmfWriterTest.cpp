// Tests of the converter's song-data SMF writer: the head, the event table, RAM, pieces and the
// round trip through the reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "SmfTestTracks.h"
#include "plugins/velkgate/MidiList.h"
#include "plugins/velkgate/SmfTrackWalker.h"
#include "song/MemStream.h"
#include "song/NamedBlock.h"
#include "song/SmfDialect.h"
#include "song/StreamPCMSlot.h"
#include "song/VoiceItem.h"

namespace velkgate {
namespace {

using testing::At;
using testing::Bytes;
using testing::Event;
using testing::Hex;
using testing::Listing;
using testing::Meta;
using testing::PackedDevice;
using testing::ReadSong;
using testing::Smf;
using testing::StreamBytes;
using testing::ToHex;
using testing::Track;

using Lines = std::vector<std::string>;

struct Written {
  int result = 0;
  uint32_t report = 0;
  Bytes bytes;
};

// Writes the main and stream lists into a fresh memory stream. The report starts at 0, so a test
// can tell whether WriteSmf set it.
Written Write(CMidiList& list) {
  Written out;
  CMemStream stream;
  out.result = list.WriteSmf(stream, list.GetMainList(), list.GetStreamList(), &out.report);
  out.bytes = StreamBytes(stream);
  return out;
}

/// "tick: bytes" of every event of the written track.
Lines TrackEvents(const Bytes& smf) {
  Lines out;
  // The walker parses the header and merges every track by tick. Each line holds an event's tick
  // and its stored bytes in hex.
  CSmfTrackWalker walker(smf.data(), static_cast<uint32_t>(smf.size()));
  SmfWalkEvent e;
  while (walker.Next(e)) {
    Bytes bytes(e.StoredSize());
    e.CopyStored(bytes.data());
    out.push_back(std::to_string(e.tick) + ": " + ToHex(bytes));
  }
  return out;
}

// Returns lines.size() when the line is absent. So EXPECT_LT(IndexOf(...), size) checks that a
// line is present, and AfterHead's min keeps its slice inside the list.
size_t IndexOf(const Lines& lines, const std::string& line) {
  return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Builds n copies of " 00" to spell a long run of zero data bytes in an expected message.
std::string Zeros(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += " 00";
  return out;
}

// The song holds only an end of track, so everything written besides it is the fixed head and the
// defaults that follow it.
TEST(CMidiListWriteSmf, HeadOfAnEmptySongInOrder) {
  auto read = ReadSong(Smf(480, {Hex("00 FF 2F 00")}));
  ASSERT_FALSE(read.threw);
  Written w = Write(*read.list);
  ASSERT_EQ(w.result, 1);
  Lines events = TrackEvents(w.bytes);
  // The head is the first six events: the tempo meta event, then five device messages. The tempo
  // bytes 00 04 12 are 1042 microseconds a quarter.
  Lines head(events.begin(), events.begin() + 6);
  EXPECT_EQ(head, (Lines{"0: FF 51 03 00 04 12", "0: F0 0C 43 79 06 7D 01 08 00 32 01 7D 00 F7",
                         "0: F0 19 43 79 06 7D 02" + Zeros(19) + " F7",
                         "0: F0 15 43 79 06 7D 03 08 44 63 68 7F 00 00 00 02 05 45 53 00 01 78 F7",
                         "0: F0 07 43 79 06 7F 00 64 F7", "0: F0 07 43 79 06 7F 07 00 F7"}));
  // After the head come a device message, the default 4/4 time signature and the end of track. All
  // three are at tick 0, since no event moves the end.
  EXPECT_EQ(Lines(events.begin() + 6, events.end()),
            (Lines{"0: F0 09 43 79 06 7D 10 1E 42 20 F7", "0: FF 58 04 04 02 18 08", "0: FF 2F 00"}));
}

TEST(CMidiListWriteSmf, HeaderAndTrackLength) {
  CMidiList list;
  // A time base of 96 must reach the header's division field as 00 60.
  list.GetSetup().SetTimeBase(96);
  Written w = Write(list);
  ASSERT_EQ(w.result, 1);
  ASSERT_GE(w.bytes.size(), 22u);
  // The first 14 bytes are the MThd chunk (length 6, format 0, one track, division 96). The next
  // four bytes start the MTrk chunk.
  EXPECT_EQ(Bytes(w.bytes.begin(), w.bytes.begin() + 18), Hex("4D546864 00000006 0000 0001 0060 4D54726B"));
  // Reads the big-endian track length at bytes 18 to 21. It must count every byte after those 22
  // header bytes, up to the closing FF 2F 00.
  uint32_t length = (uint32_t{w.bytes[18]} << 24) | (uint32_t{w.bytes[19]} << 16) |
                    (uint32_t{w.bytes[20]} << 8) | w.bytes[21];
  EXPECT_EQ(length, w.bytes.size() - 22);
  EXPECT_EQ(ToHex(Bytes(w.bytes.end() - 3, w.bytes.end())), "FF 2F 00");
}

TEST(CMidiListWriteSmf, NoTempoEventsGiveTheTempoValueAndTheDefaultSysEx) {
  CMidiList list;
  // The list holds no tempo event, so the head's tempo comes from SetTempo: 1042 is 0x000412, the
  // three bytes after FF 51 03.
  list.SetTempo(1042);
  Written w = Write(list);
  Lines events = TrackEvents(w.bytes);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "0: FF 51 03 00 04 12");
  // Only the presence of the default device message and time signature is checked here, not their
  // place.
  EXPECT_LT(IndexOf(events, "0: F0 09 43 79 06 7D 10 1E 42 20 F7"), events.size());
  EXPECT_LT(IndexOf(events, "0: FF 58 04 04 02 18 08"), events.size());
}

// One row of the event table: the events put into the main list, and the lines expected after the
// head.
struct EventCase {
  const char* name;
  std::vector<CSeqEvent*> events;
  Lines expected;  // the events after the head, in order
};

Lines AfterHead(const Lines& events) {
  // The head ends with the default time signature in these lists (none has one at tick 0).
  size_t at = IndexOf(events, "0: FF 58 04 04 02 18 08");
  // When the time signature is missing, at equals events.size(). Then min clamps the start to the
  // end, giving an empty list that fails the comparison.
  return Lines(events.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, events.size())), events.end());
}

TEST(CMidiListWriteSmf, EventTable) {
  // The third Event value is the tick at which the note-off is written: a note at 10 with 200 is
  // turned off at 200, not 210. The end of track lands on the last tick written, or on the tick of
  // an explicit end of track as in the last case.
  EventCase cases[] = {
      {"note-off before a later controller",
       {Event(0, Hex("90 3C 40"), 480), Event(960, Hex("B0 07 10"))},
       {"0: 90 3C 40", "480: 90 3C 00", "960: B0 07 10", "960: FF 2F 00"}},
      {"note-offs in end-tick order",
       {Event(0, Hex("90 3C 40"), 300), Event(10, Hex("90 3E 40"), 200)},
       {"0: 90 3C 40", "10: 90 3E 40", "200: 90 3E 00", "300: 90 3C 00", "300: FF 2F 00"}},
      {"a repeated tempo once",
       {Event(10, Hex("FF 51 03 00 07 D0")), Event(20, Hex("FF 51 03 00 07 D0"))},
       {"10: FF 51 03 00 07 D0", "20: FF 2F 00"}},
      {"loop end before STOP",
       {Event(100, Meta(0x07, "01LSTPA"), 100, 3), Event(500, Meta(0x07, "STOP"), 500, 9)},
       {"100: FF 07 07 30 31 4C 53 54 50 41", "500: FF 07 07 30 31 4C 53 50 50 41",
        "500: FF 07 04 53 54 4F 50", "500: FF 2F 00"}},
      {"loop end before the next section and at the end",
       {Event(0, Meta(0x07, "START"), 0, 8), Event(10, Meta(0x07, "x"), 10, 3),
        Event(20, Meta(0x07, "x"), 20, 4)},
       {"0: FF 07 05 53 54 41 52 54", "10: FF 07 07 30 31 4C 53 54 50 41",
        "20: FF 07 07 30 31 4C 53 50 50 41", "20: FF 07 07 30 31 4C 53 54 50 42",
        "20: FF 07 07 30 31 4C 53 50 50 42", "20: FF 2F 00"}},
      {"RPN 0/0 data entry as a triplet",
       {Event(0, Hex("B0 65 00")), Event(0, Hex("B0 64 00")), Event(5, Hex("B0 06 02")),
        Event(6, Hex("B0 26 01")), Event(7, Hex("B0 64 01")), Event(8, Hex("B0 06 03")),
        Event(9, Hex("B0 38 01")), Event(9, Hex("A0 3C 10")), Event(9, Hex("D0 10"))},
       {"5: B0 65 00", "5: B0 64 00", "5: B0 06 02", "9: FF 2F 00"}},
      {"first master volume skipped",
       {Event(0, Hex("F0 07 43 79 06 7F 00 40 F7")), Event(5, Hex("F0 07 43 79 06 7F 00 41 F7")),
        Event(6, Hex("F0 07 43 79 06 7F 10 02 F7")), Event(7, Hex("F0 07 43 79 06 7F 0C 02 F7"))},
       {"5: F0 07 43 79 06 7F 00 41 F7", "6: F0 07 43 79 06 7F 10 02 F7", "7: FF 2F 00"}},
      {"device tempo only when it changes",
       {Event(5, MakeTempoMessage(500000)), Event(6, MakeTempoMessage(600000)),
        Event(7, MakeTempoMessage(600000))},
       {"6: " + ToHex(MakeTempoMessage(600000)), "7: FF 2F 00"}},
      {"time signature only when it changes",
       {Event(5, Hex("FF 58 04 04 02 18 08")), Event(6, Hex("FF 58 04 03 02 18 08"))},
       {"6: FF 58 04 03 02 18 08", "6: FF 2F 00"}},
      {"decoder markers as cue points",
       {Event(0, Hex("05"), 0, 8), Event(10, Hex("05"), 10, 1), Event(20, Hex("05"), 20, 9),
        Event(30, Hex("93 3C 40"), 40, 2)},
       {"0: FF 07 05 53 54 41 52 54", "10: FF 07 07 30 31 4C 53 54 50 49",
        "20: FF 07 07 30 31 4C 53 50 50 49", "20: FF 07 04 53 54 4F 50", "30: 93 3C 40",
        "40: 93 3C 00", "40: FF 2F 00"}},
      {"end of track at its tick", {Event(0, Hex("C0 01")), Event(900, Hex("FF 2F 00"))},
       {"0: C0 01", "900: FF 2F 00"}},
  };
  // In the RPN case, the parameter select moves to the tick of its first data entry and goes out
  // as one triplet. The fine data entry, the second parameter with its data, controller 38, key
  // pressure and channel pressure are not written. The end of track still stands at their tick 9.
  for (EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMidiList list;
    // SetTempo and a volume of 100 on channel 0 give every case the same head. AfterHead can then
    // cut each case at the default time signature.
    list.SetTempo(1042);
    list.GetSetup().SetVolume(0, 100);
    // For decoder markers, the fourth Event value picks the cue: 8 gives START, 1 gives a loop
    // start lettered I, and 9 gives its loop end followed by STOP.
    for (CSeqEvent* e : c.events) list.GetMainList().Add(e);
    Written w = Write(list);
    ASSERT_EQ(w.result, 1);
    // Repeats of what is already in force are not written: the second equal tempo, the first
    // master volume, the first and the repeated device tempo, and a 4/4 signature equal to the
    // default. Each lettered loop start cue gets a matching end cue before the following STOP, the
    // next section or the end of track. In that case the letter rises from A to B.
    EXPECT_EQ(AfterHead(TrackEvents(w.bytes)), c.expected);
  }
}

TEST(CMidiListWriteSmf, PendingNoteOffsHaveNoFixedLimit) {
  CMidiList list;
  // Every note ends at tick 5000 or later, after the last note-on at 2999. So all 3000 note-offs
  // are pending at once, and keys repeat on a channel every 128 notes.
  for (uint32_t i = 0; i < 3000; ++i)
    list.GetMainList().Add(Event(i, Bytes{static_cast<uint8_t>(0x90 | (i % 16)), static_cast<uint8_t>(i % 128), 0x40}, 5000 + i));
  Written w = Write(list);
  Lines events = TrackEvents(w.bytes);
  size_t offs = static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const std::string& l) {
    // Counts note-on lines with velocity 0, the form note-offs take in the written track. The
    // note-ons here carry 40, and the end of track has no ": 9".
    return l.size() > 6 && l.compare(l.size() - 3, 3, " 00") == 0 && l.find(": 9") != std::string::npos;
  }));
  EXPECT_EQ(offs, 3000u);
}

// Builds a melody-bank PCM voice at 8000 Hz with waveBytes sample bytes of 5A. Tests set its RAM
// use through the wave size.
CVoiceItem* PcmVoice(uint8_t waveId, uint32_t waveBytes) {
  auto* item = new CVoiceItem();
  item->SetBankMsb(kBankMelody);
  item->SetPcmFlag(1);
  item->SetPcmFs(8000);
  item->SetWaveId(waveId);
  item->SetRM(0);
  Bytes samples(waveBytes, 0x5A);
  item->SetWaveSamples(samples.data(), waveBytes);
  return item;
}

TEST(CMidiListWriteSmf, RamSumAndLimit) {
  {
    CMidiList list;
    list.GetSetup().SetOwnsObjects(1);
    list.GetSetup().SetVoiceItem(0, PcmVoice(3, 8162));
    Written w = Write(list);
    EXPECT_EQ(w.result, 1);
    // 8162 sample bytes give a RAM use of 8176, and the write succeeds.
    EXPECT_EQ(list.GetRamUse(), 8176u);
  }
  CMidiList list;
  list.GetSetup().SetOwnsObjects(1);
  list.GetSetup().SetVoiceItem(0, PcmVoice(3, 8163));
  Written w = Write(list);
  // One more sample byte raises the use by two, to 8178, which crosses the limit. WriteSmf returns
  // 0 and leaves the stream empty.
  EXPECT_EQ(w.result, 0);
  EXPECT_TRUE(w.bytes.empty());
  EXPECT_EQ(w.report, 0x80000001u);
  // The RAM use is still recorded when the write fails.
  EXPECT_EQ(list.GetRamUse(), 8178u);
  // With the check off, the same song writes.
  list.SetRamCheck(false);
  EXPECT_EQ(Write(list).result, 1);
}

TEST(CMidiListWriteSmf, WavesAndStreamsGoInPieces) {
  CMidiList list;
  CSongSetup& setup = list.GetSetup();
  setup.SetOwnsObjects(1);
  // The check is off so the 7000-byte wave cannot fail the write.
  list.SetRamCheck(false);
  setup.SetVoiceItem(0, PcmVoice(3, 7000));
  auto* slot = new CStreamPCMSlot();
  Bytes data(3499, 0x21);
  slot->SetWaveData(data.data(), 3499);
  slot->SetRate(8000);
  slot->SetFormat(2);
  slot->SetFlag(1);
  setup.SetStreamPcmSlot(4, slot);
  Written w = Write(list);
  ASSERT_EQ(w.result, 1);
  Lines waves;
  Lines streams;
  for (const std::string& line : TrackEvents(w.bytes)) {
    // Finds device messages whose address runs 43 79 06 7F 0x. It keeps the three bytes after 7F,
    // whose first byte tells waves (03) from stream data (05).
    size_t at = line.find("43 79 06 7F 0");
    if (at == std::string::npos) continue;
    std::string command = line.substr(at + 12, 8);  // "03 03 20" or "05 04 26"
    if (line.compare(at + 12, 2, "03") == 0) waves.push_back(command);
    if (line.compare(at + 12, 2, "05") == 0) streams.push_back(command);
  }
  // The wave and the stream data each go out in two pieces. Within each pair, the two pieces
  // differ only in their third byte.
  EXPECT_EQ(waves, (Lines{"03 03 20", "03 03 00"}));
  EXPECT_EQ(streams, (Lines{"05 04 26", "05 04 06"}));
  // Mode 2 is taken for an unset mode with stream data.
  Lines events = TrackEvents(w.bytes);
  EXPECT_LT(IndexOf(events, "0: F0 07 43 79 06 7F 07 02 F7"), events.size());

  // Reading the written bytes must rebuild stream slot 4 with its size, format, flag and rate, and
  // voice 0 with all 7000 sample bytes.
  auto back = ReadSong(w.bytes);
  ASSERT_FALSE(back.threw);
  const CStreamPCMSlot* read = back.list->GetSetup().GetStreamPcmSlot(4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetDataSize(), 3499u);
  EXPECT_EQ(read->GetFormat(), 2);
  EXPECT_TRUE(read->GetFlag());
  EXPECT_EQ(read->GetRate(), 8000);
  const CVoiceItem* voice = back.list->GetSetup().GetVoiceItem(0);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->GetWaveSampleSize(), 7000u);
}

TEST(CMidiListWriteSmf, ChannelStatusTravelsBack) {
  Bytes status(16, 0);
  status[3] = 0x10;
  // The song's only event is a channel-status message holding 0x10 for channel 3. It is read,
  // written and read again.
  auto read = ReadSong(Smf(480, {Track({At(0, PackedDevice(kGroupSong, kSongChannelStatus, {}, status))})}));
  Written w = Write(*read.list);
  auto back = ReadSong(w.bytes);
  EXPECT_EQ(back.list->GetSetup().GetStatus(3), 0x10);
  Lines events = TrackEvents(w.bytes);
  // The written message stands third in the track, after the tempo and the first device message of
  // the head, and matches the one read.
  EXPECT_EQ(events[2], "0: " + ToHex(PackedDevice(kGroupSong, kSongChannelStatus, {}, status)));
}

TEST(CMidiListWriteSmf, VariedSongSurvivesARoundTrip) {
  Bytes fm(17, 0x11);
  Bytes pcm(CVoiceItem::GetPcmVoiceSize(), 0);
  // The PCM voice sets only three bytes of its data. Those bytes and the 17-byte FM voice must
  // come back bit for bit.
  pcm[0] = 0x1F;
  pcm[1] = 0x40;
  pcm[15] = 0x02;
  Bytes stream = Hex("1F 40 01 02 03 04");
  Bytes song = Smf(480, {Track({
      At(0, Meta(0x01, "QXln:JP:Title:Words")), At(0, Meta(0x02, "(c)")),
      At(0, PackedDevice(kGroupSong, kSongContentsHeader, {}, Hex("05 33 00 02 01"))),
      At(0, PackedDevice(kGroupDevice, kDeviceVoice, {0x7C, 0x00, 0x05, 0x00, 0x00}, fm)),
      At(0, PackedDevice(kGroupDevice, kDeviceVoice, {0x7D, 0x00, 0x02, 0x24, 0x01}, pcm)),
      At(0, PackedDevice(kGroupDevice, kDeviceWave, {0x02, 0x00}, Bytes(100, 0x66))),
      At(0, PackedDevice(kGroupDevice, kDeviceStreamWave, {0x03, 0x00}, stream)),
      At(0, Hex("FF 51 03 00 07 D0")), At(0, Meta(0x07, "START")), At(0, Hex("B0 00 7C")), At(0, Hex("C0 05")),
      At(0, Hex("B0 07 50")), At(0, Hex("90 3C 40")), At(100, Hex("FF 51 03 00 0F A0")),
      At(20, Hex("80 3C 00")), At(0, Hex("91 40 40")), At(60, Meta(0x07, "01LSTPA")),
      At(10, Hex("81 40 00")), At(100, Meta(0x07, "STOP"))})});
  auto first = ReadSong(song);
  ASSERT_FALSE(first.threw);
  Written w = Write(*first.list);
  ASSERT_EQ(w.result, 1);
  auto second = ReadSong(w.bytes);
  ASSERT_FALSE(second.threw);

  // Keeps note-ons, program changes, tempos and cue points. Both reads must list these alike, and
  // 8 such lines are expected.
  auto keep = [](const Lines& lines) {
    Lines out;
    for (const std::string& line : lines)
      if (line.find(": 9") != std::string::npos || line.find(": C") != std::string::npos ||
          line.find("FF 51") != std::string::npos || line.find("FF 07") != std::string::npos)
        out.push_back(line);
    return out;
  };
  EXPECT_EQ(keep(Listing(second.list->GetMainList())), keep(Listing(first.list->GetMainList())));
  EXPECT_EQ(keep(Listing(second.list->GetMainList())).size(), 8u);
  const CContentsInfo& a = first.list->GetContentsInfo();
  const CContentsInfo& b = second.list->GetContentsInfo();
  EXPECT_EQ(b.GetContentsClass(), a.GetContentsClass());
  EXPECT_EQ(b.GetContentsType(), 0x33);
  EXPECT_EQ(b.GetOptionByte1(), a.GetOptionByte1());
  EXPECT_EQ(b.GetText(4), "(c)");
  EXPECT_STREQ(b.GetSongTextInfo().GetText(1), "Title");
  EXPECT_STREQ(b.GetSongTextInfo().GetText(2), "Words");
  EXPECT_EQ(second.list->GetTempo(), first.list->GetTempo());
  for (int i = 0; i < 2; ++i) {
    const CVoiceItem* x = first.list->GetSetup().GetVoiceItem(i);
    const CVoiceItem* y = second.list->GetSetup().GetVoiceItem(i);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(x->IsSameData(*y)) << i;
  }
  // Voice 1 takes its samples from the 100-byte wave message.
  EXPECT_EQ(second.list->GetSetup().GetVoiceItem(1)->GetWaveSampleSize(), 100u);
  const CStreamPCMSlot* slot = second.list->GetSetup().GetStreamPcmSlot(3);
  ASSERT_NE(slot, nullptr);
  // The stream message's first two bytes become the slot's rate, 0x1F40; the four bytes after them
  // are its data.
  EXPECT_EQ(slot->GetDataSize(), 4u);
  EXPECT_EQ(slot->GetRate(), 0x1F40);

  // Every device message parses, and its packed payload unpacks.
  CSmfTrackWalker walker(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()));
  SmfWalkEvent e;
  int devices = 0;
  while (walker.Next(e)) {
    // Only system-exclusive events are parsed as dialect messages.
    if (e.status != 0xF0) continue;
    DialectMessage m;
    ASSERT_TRUE(ParseDialectMessage(e.data, e.dataSize, m));
    ++devices;
    if (m.group == kGroupDevice && m.command == kDeviceVoice) {
      // The first five bytes of a voice payload are its address and are not packed; the rest is
      // packed 7-in-8. Address byte 4 is 0 for the FM voice and 1 for the PCM voice, as in the
      // messages built above.
      Bytes plain(UnpackedSize7In8(m.payloadSize - 5));
      Unpack7In8(m.payload + 5, m.payloadSize - 5, plain.data());
      if (m.payload[4] == 0) EXPECT_EQ(plain, fm);
      else EXPECT_EQ(plain, pcm);
    }
  }
  // Counts every device message in the file, head included.
  EXPECT_GE(devices, 8);
}

TEST(CMidiListWriteSmf, VolumesOfTheChannelsPlayedStandBeforeTheDefaults) {
  CMidiList list;
  list.SetTempo(1042);
  // Channels 0, 3, 5 and 9 get volume 0x40 plus the channel number. Channel 3 plays a note,
  // channel 9 a pan, channel 5 a program change at 900, and channel 0 nothing.
  for (int ch : {0, 3, 5, 9}) list.GetSetup().SetVolume(ch, static_cast<uint8_t>(0x40 + ch));
  list.GetMainList().Add(Event(0, Hex("93 3C 40"), 10));
  list.GetMainList().Add(Event(20, Hex("FF 58 04 03 02 18 08")));
  // A pan repeated on its tick is not written, yet its channel counts as played.
  list.GetMainList().Add(Event(30, Hex("B9 0A 20")));
  list.GetMainList().Add(Event(30, Hex("B9 0A 20")));
  list.GetMainList().Add(Event(900, Hex("C5 01")));
  Written w = Write(list);
  ASSERT_EQ(w.result, 1);
  Lines events = TrackEvents(w.bytes);
  const size_t at = IndexOf(events, "0: B3 07 43");
  // The slice from channel 3's volume must hold at least six more events.
  ASSERT_LT(at + 5, events.size());
  // The played channels' volumes come in channel order, then the default device message and the
  // time signature, then the song's events.
  EXPECT_EQ(Lines(events.begin() + static_cast<std::ptrdiff_t>(at), events.end()),
            (Lines{"0: B3 07 43", "0: B5 07 45", "0: B9 07 49", "0: F0 09 43 79 06 7D 10 1E 42 20 F7",
                   "0: FF 58 04 04 02 18 08", "0: 93 3C 40", "10: 93 3C 00", "20: FF 58 04 03 02 18 08",
                   "30: B9 0A 20", "900: C5 01", "900: FF 2F 00"}));
}

TEST(CMidiListWriteSmf, MovedSongGivesTheSameBytesAndEmptiesItsLists) {
  for (bool withStream : {false, true}) {
    SCOPED_TRACE(withStream ? "with a stream list" : "main list alone");
    // Builds the same song each time: 400 notes over five channels, and a pan sent twice on every
    // ninth note. The stream list gets one note when withStream is set.
    auto fill = [withStream](CMidiList& list) {
      list.SetTempo(1042);
      list.GetSetup().SetVolume(2, 90);
      for (uint32_t i = 0; i < 400; ++i) {
        const auto ch = static_cast<uint8_t>(i % 5);
        list.GetMainList().Add(Event(i * 7, Bytes{static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(40 + i % 30), 0x40}, i * 7 + 50));
        if (i % 9 == 0) list.GetMainList().Add(Event(i * 7, Bytes{static_cast<uint8_t>(0xB0 | ch), 10, 0x20}));
        if (i % 9 == 0) list.GetMainList().Add(Event(i * 7, Bytes{static_cast<uint8_t>(0xB0 | ch), 10, 0x20}));
      }
      if (withStream) list.GetStreamList().Add(Event(35, Hex("92 00 40"), 480));
    };
    CMidiList written;
    fill(written);
    Written w = Write(written);
    ASSERT_EQ(w.result, 1);
    CMidiList moved;
    fill(moved);
    std::vector<uint8_t> bytes;
    uint32_t report = 0;
    // MoveToSmf must give the bytes that WriteSmf gives for a twin list, and leave both of its own
    // lists empty.
    ASSERT_EQ(moved.MoveToSmf(bytes, &report), 1);
    EXPECT_EQ(bytes, w.bytes);
    EXPECT_TRUE(moved.GetMainList().IsEmpty());
    EXPECT_TRUE(moved.GetStreamList().IsEmpty());
  }
}

}  // namespace
}  // namespace velkgate
