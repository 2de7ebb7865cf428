// Opening VELK and MIDI files through the converter plug-ins, over the fake binder.
#include <filesystem>

#include "ImportTestSupport.h"

namespace {

using importtest::Bytes;
using importtest::SongData;

// Make, File, Plugin, seen, dir and host all come from ImportTest. `seen` holds the CnvParam
// values the converters were given, in call order.
class KZ1DocImport : public importtest::ImportTest {};

TEST_F(KZ1DocImport, BothVelkEndingsReachTheVelkConverter) {
  // Plugin gives converter kind 8 this song data and the returned flags 0x20. That value opens
  // successfully in this file.
  Plugin(8, SongData(), 0x20);
  for (const char* name : {"a.mmf", "b.SPF"}) {
    CKZ1Doc& d = Make(3);
    host.binder.calls.clear();
    EXPECT_EQ(d.OpenDocument(File(name, 64)), 1) << name;
    // Each open makes exactly one binder call, to kind 8 with a second value of 0.
    EXPECT_EQ(host.binder.calls, (std::vector<std::pair<int, int>>{{8, 0}})) << name;
    EXPECT_EQ(importtest::NoteCount(d), 2) << name;
    EXPECT_EQ(d.IsLoadedFromVelk(), 1) << name;
  }
}

TEST_F(KZ1DocImport, FlagsKindAndDestinationOfTheVelkConversion) {
  struct Case {
    int profile;
    int setting;
    int option;
    uint32_t flags;
    int kind;
  };
  // Profiles 4 and 5 route VELK files to kinds 17 and 18, and the rest use kind 8. Both cases with
  // option 1 add 0x80 to the flags, and profiles 1 and 7 add 0x08000000. The destination is four
  // times the 100-byte source.
  const Case cases[] = {{2, 0, 0, 0x21, 8},        {1, 1, 1, 0x080000A3, 8}, {7, 2, 0, 0x0800002B, 8},
                        {4, 0, 0, 0x21, 17},       {5, 0, 1, 0xA1, 18},      {3, 9, 0, 0x21, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    host.settings.outputProfile = c.profile;
    // The mode setting is read from the profile store at open, so it is written before each case.
    host.profile.WriteProfileInt("Setting", "KZ-3_ModeSetting", c.setting);
    // Everything recorded is cleared per case, so index 0 is this case's call.
    seen.clear();
    host.binder.calls.clear();
    host.binder.plugins.clear();
    Plugin(c.kind, {}, 0);  // refuses: only the record counts here
    CKZ1Doc& d = Make(3);
    EXPECT_EQ(d.OpenWithOptions(File("a.mmf", 100), 0, c.option), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].flags, c.flags);
    EXPECT_EQ(seen[0].srcSize, 100u);
    EXPECT_EQ(seen[0].dstSize, 400u);
    EXPECT_EQ(host.binder.calls[0].first, c.kind);
  }
}

TEST_F(KZ1DocImport, ReturnedModeBitsSwitchTheSettingAndTellTheBoard) {
  // Returning 0x22 instead of 0x20 stores mode setting 1. It also sends the board a SysEx, framed
  // by F0 and F7, and sets the velocity channel mode to 1.
  Plugin(8, SongData(), 0x22);
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(File("a.mmf", 16)), 1);
  EXPECT_EQ(host.profile.GetProfileInt("Setting", "KZ-3_ModeSetting", -1), 1);
  ASSERT_FALSE(host.board.calls.empty());
  bool sent = false;
  for (const auto& call : host.board.calls) {
    // The board may receive other messages too, so the test only needs this one among them.
    sent = sent || call.bytes == Bytes{0xF0, 0x43, 0x79, 0x06, 0x7F, 0x11, 0x01, 0xF7};
  }
  EXPECT_TRUE(sent);
  EXPECT_EQ(host.ui.velocityChannelModes, std::vector<int>{1});
}

TEST_F(KZ1DocImport, UnknownContentsGroupOrGenerationFiveOutputFails) {
  // None of these returned flag values is accepted, and the open ends with a reset document.
  for (uint32_t returned : {0x10u, 0x28u, 0x00u, 0x60u}) {
    seen.clear();
    Plugin(8, SongData(), returned);
    CKZ1Doc& d = Make(3);
    EXPECT_EQ(d.OpenDocument(File("a.mmf", 16)), 0) << returned;
    EXPECT_TRUE(IsReset(d)) << returned;
  }
}

TEST_F(KZ1DocImport, ReturnedFlagSetsOrClearsTheConverterOption) {
  for (uint32_t returned : {0xA0u, 0x20u}) {
    Plugin(8, SongData(), returned);
    CKZ1Doc& d = Make(3);
    // The option passed in is the opposite of what the returned flag implies. This shows the
    // converter's 0x80 bit decides the stored option.
    EXPECT_EQ(d.OpenWithOptions(File("a.mmf", 16), 0, returned == 0xA0u ? 0 : 1), 1);
    EXPECT_EQ(d.GetConverterOption(), returned == 0xA0u ? 1 : 0) << returned;
  }
}

TEST_F(KZ1DocImport, FailedConversionsLeaveAResetDocumentAndAreReported) {
  struct Case {
    const char* name;
    platform::FakeBinder::Entry entry;
  };
  const Case cases[] = {
      {"zero", [](CnvParam&) -> uint32_t { return 0; }},
      {"format", [](CnvParam&) -> uint32_t { return CNVERR_FORMAT; }},
      {"always too small", [](CnvParam&) -> uint32_t { return CNVERR_DSTSIZE; }},
      {"above the capacity", [](CnvParam& p) -> uint32_t { return p.dstSize + 1; }},
      {"garbage", [](CnvParam& p) -> uint32_t {
         p.flags = 0x20;
         // A byte pattern that forms no valid song.
         for (uint32_t i = 0; i < 64 && i < p.dstSize; ++i) p.dst[i] = static_cast<uint8_t>(i * 37);
         return 64;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.binder.plugins[8].from = c.entry;
    host.reports.calls.clear();
    CKZ1Doc& d = Make(3);
    EXPECT_EQ(d.OpenDocument(File("a.mmf", 16)), 0);
    EXPECT_TRUE(IsReset(d));
    EXPECT_FALSE(host.reports.calls.empty());
  }
}

TEST_F(KZ1DocImport, RefusedFilesAreReportedWithWhatTheirBytesSay) {
  const Bytes song = SongData();
  smftest::Track t;
  t.Event(0, {0x90, 60, 100}).EndOfTrack();
  const Bytes twoTracks = smftest::Image({t, t});
  const std::string text = "This is text, not a song.\n";
  // Plain SMFs at a tempo, in microseconds a quarter note: 500000 is taken, 59999 is not.
  const auto atTempo = [&t](uint32_t tempo) {
    smftest::Track timed;
    return smftest::Image({timed.TickTempo(0, tempo).Append(t)});
  };
  const Bytes whole = atTempo(500000);
  // A chunk where the header's one track should begin that is not "MTrk": one of another id
  // before the track, a header two bytes longer than the 6 it has, a track of another name.
  Bytes unknownChunk(whole.begin(), whole.begin() + 14);
  unknownChunk.insert(unknownChunk.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
  unknownChunk.insert(unknownChunk.end(), whole.begin() + 14, whole.end());
  Bytes header8 = smftest::Header(0, 1, 480);
  // Byte 7 is the low byte of the header length. Two filler bytes keep the declared 8 bytes
  // present.
  header8[7] = 8;
  header8.insert(header8.end(), {0, 0});
  header8.insert(header8.end(), whole.begin() + 14, whole.end());
  Bytes xtrk = whole;
  // Byte 14 is the first letter of the track chunk's id.
  xtrk[14] = 'X';
  struct Case {
    const char* name;
    std::string file;
    Bytes bytes;
    std::string reason;
  };
  // The VELK length is the big-endian word after "MMMD" plus the 8 header bytes. A length of 100
  // declares 108, and a length of 2 makes the 10-byte file whole.
  const Case cases[] = {
      {"text as an SMF", "a.mid", Bytes(text.begin(), text.end()), "The file is not a Standard MIDI File."},
      {"an SMF cut inside its header", "a.mid", Bytes(song.begin(), song.begin() + 10),
       "The file ends before the end of its header."},
      {"an SMF cut inside its only track", "a.mid", Bytes(song.begin(), song.end() - 1),
       "The file ends before the end of track 1."},
      {"an SMF cut inside its second track", "a.mid", Bytes(twoTracks.begin(), twoTracks.end() - 2),
       "The file ends before the end of track 2."},
      {"an unknown chunk before the track", "a.mid", unknownChunk,
       "The file has no track chunk where track 1 should begin."},
      {"a header whose length is 8", "a.mid", header8, "The file has no track chunk where track 1 should begin."},
      {"a track chunk named XTrk", "a.mid", xtrk, "The file has no track chunk where track 1 should begin."},
      {"an SMF at a tempo out of range", "a.mid", atTempo(59999),
       "The tempo of 59999 microseconds a quarter note is outside 60000 to 6000000."},
      {"a whole SMF", "a.mid", whole, ""},
      {"text as a VELK file", "a.mmf", Bytes(text.begin(), text.end()), "The file is not a VELK file."},
      {"a VELK file cut inside its header", "a.mmf", {'M', 'M', 'M', 'D', 0, 0}, "The file ends before the end of its header."},
      {"a VELK file cut short", "a.mmf", {'M', 'M', 'M', 'D', 0, 0, 0, 100, 1, 2, 3, 4},
       "The file has 12 bytes, fewer than the 108 its header declares."},
      {"a whole VELK file", "a.mmf", {'M', 'M', 'M', 'D', 0, 0, 0, 2, 0x12, 0x34}, ""},
  };
  // Both the SMF (7) and VELK (8) converters fail. The reason text therefore comes from checking
  // the bytes, and a well-formed file reports an empty reason.
  for (const int kind : {7, 8}) host.binder.plugins[kind].from = [](CnvParam&) -> uint32_t { return CNVERR_FAILED; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.reports.calls.clear();
    CKZ1Doc& d = Make(3);
    EXPECT_EQ(d.OpenDocument(File(c.file, c.bytes)), 0);
    ASSERT_EQ(host.reports.calls.size(), 1u);
    EXPECT_EQ(host.reports.calls[0].name, "ReportConvertResult");
    EXPECT_EQ(host.reports.calls[0].result, CNVERR_FAILED);
    EXPECT_EQ(host.reports.calls[0].reason, c.reason);
  }
}

TEST_F(KZ1DocImport, DestinationTooSmallIsRetriedWithTwiceTheRoomUpTo256MB) {
  std::vector<uint32_t> sizes;
  const Bytes song = SongData();
  // Room starts at four times the 100-byte source, then doubles: 400, 800, 1600. The first size of
  // 1000 or more succeeds.
  host.binder.plugins[8].from = [&](CnvParam& p) -> uint32_t {
    sizes.push_back(p.dstSize);
    p.flags = 0x20;
    if (p.dstSize < 1000) return CNVERR_DSTSIZE;
    std::memcpy(p.dst, song.data(), song.size());
    return static_cast<uint32_t>(song.size());
  };
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(File("a.mmf", 100)), 1);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{400, 800, 1600}));

  sizes.clear();
  host.binder.plugins[8].from = [&](CnvParam& p) -> uint32_t {
    sizes.push_back(p.dstSize);
    return CNVERR_DSTSIZE;
  };
  // A 16 MiB source starts at 64 MiB and doubles to 256 MiB. After that third refusal the open
  // gives up with 0.
  EXPECT_EQ(d.OpenDocument(File("b.mmf", 16 << 20)), 0);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{64u << 20, 128u << 20, 256u << 20}));
}

TEST_F(KZ1DocImport, SizesBeyondThirtyTwoBitsFailBeforeAnythingIsRead) {
  Plugin(8, SongData(), 0x20);
  const std::string path = (dir / "huge.mmf").string();
  { std::ofstream(path, std::ios::binary).put('x'); }
  // Four times 0x40000001 needs 33 bits, so the open fails before the converter is called.
  std::filesystem::resize_file(path, 0x40000001u);  // sparse: 4 x the size needs 33 bits
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(path), 0);
  EXPECT_TRUE(host.binder.calls.empty());
}

TEST_F(KZ1DocImport, MidiFileGoesThroughTheSmfConverterWithSevenTimesTheRoom) {
  // A MIDI file goes to kind 7 with flags 0x01. Its room is seven times the 10-byte file.
  Plugin(7, SongData(), 0x04000000);
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(File("a.MID", 10)), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].flags, 0x01u);
  EXPECT_EQ(seen[0].dstSize, 70u);
  EXPECT_EQ(d.GetImportedFlag(), 1);
  // Only flag value 2 remains after an import, as after a load.
  EXPECT_EQ(d.TestModifiedFlags(0xFFFFFFFF), 2u);
}

TEST_F(KZ1DocImport, MidiFileUnderProfileThreeGivesItsNoteChannelsLedControl) {
  // Notes on channel 0 only: under profile 3 it alone gets the LED flag, elsewhere none does.
  for (int profile : {2, 3}) {
    host.settings.outputProfile = profile;
    // The returned flags are 0.
    Plugin(7, SongData(), 0);
    CKZ1Doc& d = Make(3);
    ASSERT_EQ(d.OpenDocument(File("a.mid", 10)), 1) << profile;
    EXPECT_EQ(d.GetChannelLED(0), profile == 3 ? 1 : 0) << profile;
    for (int k = 1; k < 16; ++k) EXPECT_EQ(d.GetChannelLED(k), 0) << profile << " " << k;
  }
}

TEST_F(KZ1DocImport, ImportInChipModeOneSendsNoDestination) {
  Plugin(7, SongData(), 0);
  CKZ1Doc& d = Make(1);
  // In chip mode 1 the converter gets no destination buffer and room 0, and the import returns 0.
  EXPECT_EQ(d.ImportViaConverter(File("a.mid", 10)), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].hasDestination);
  EXPECT_EQ(seen[0].dstSize, 0u);
}

TEST_F(KZ1DocImport, ReloadMarksTheSongModifiedOnlyWhenItsEventsChanged) {
  Plugin(7, SongData(), 0x14000000);
  CKZ1Doc& d = Make(3);
  const std::string path = File("a.mid", 10);
  ASSERT_EQ(d.OpenDocument(path), 1);
  // Re-importing identical data after a reset of the modified flags leaves them clear.
  d.ResetModifiedFlags();
  EXPECT_EQ(d.ImportViaConverter(path), 1);
  EXPECT_EQ(d.TestModifiedFlags(3), 0u);
  EXPECT_EQ(d.GetImportedFlag(), 1);
  EXPECT_EQ(d.GetImportedFlag2(), 1);

  smftest::Track t;
  t.TickTempo(0, 1250).Event(0, {0x90, 62, 100}).Event(240, {0x80, 62, 0}).EndOfTrack();
  // A different song, with another tempo and note 62, marks both flags modified and clears the
  // second imported flag.
  Plugin(7, smftest::Image({t}), 0);
  EXPECT_EQ(d.ImportViaConverter(path), 1);
  EXPECT_EQ(d.TestModifiedFlags(3), 3u);
  EXPECT_EQ(d.GetImportedFlag2(), 0);
}

TEST_F(KZ1DocImport, ImportDensityAndRamMessagesLeaveTheResult) {
  // A song over 1000 bytes a second at its peak and over 500 on average.
  smftest::Track t;
  t.TickTempo(0, 1000);
  // Four hundred three-byte controller events, one tick apart, pack the data densely.
  for (int i = 0; i < 400; ++i) t.Event(1, {0xB0, 0x0B, static_cast<uint8_t>(i & 0x7F)});
  t.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack();
  Plugin(7, smftest::Image({t}), 0);
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.ImportViaConverter(File("a.mid", 10)), 1);
  // Both density messages are shown, yet the import still returns 1.
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7035, 7036}));
}

}  // namespace
