// The checker plug-in as the program loads it: the built library, called through its exports.
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PluginHarness.h"
#include "SongImage.h"

namespace polyscan_test {
namespace {

// Drum channel, numbered like the melody's channel 1 in the SongImage calls.
constexpr int kDrums = 10;
// Built-in drum keys played by PCM voices.
constexpr int kPcmDrumKeys[] = {31, 33, 35, 36, 38, 40, 41, 42, 43};

// Adds nothing to PluginTest, whose m_library, m_cnvTo, Check, ResultFile and ResultFileExists
// these tests use.
class Polyscan : public PluginTest {};

/// One millisecond per tick, so ticks read as milliseconds in the result file.
SongImage MillisecondSong() {
  SongImage s;
  s.Tempo(1000);
  return s;
}

/// `count` notes on channel 1, one every `spacing` ticks, none released.
SongImage& AddMelodyNotes(SongImage& s, int count, uint32_t spacing, int channel = 1) {
  // Note i lands at tick i * spacing, so with spacing 10 the 17th note (i = 16) starts at tick
  // 160, the code many cases expect. Keys run 30 + i % 90, within 30..119, so with more than 90
  // notes keys repeat.
  for (int i = 0; i < count; ++i) {
    if (i > 0) s.Wait(spacing);
    s.NoteOn(channel, 30 + i % 90);
  }
  return s;
}

// Only CnvTo checks: CnvFrom is exported but refuses a valid song, and CnvTo refuses a null
// parameter block.
TEST_F(Polyscan, ExportsItsVersionAndOnlyChecks) {
  ASSERT_NE(m_library.Version(), nullptr);
  EXPECT_EQ(m_library.Version()(), 0x1410u);
  CnvEntryFunc cnvFrom = m_library.Entry("CnvFrom");
  ASSERT_NE(cnvFrom, nullptr);
  std::vector<uint8_t> song = MillisecondSong().Bytes();
  CnvParam p{0, song.data(), static_cast<uint32_t>(song.size()), nullptr, 0};
  EXPECT_EQ(cnvFrom(&p, kCnvParamSize), CNVERR_FAILED);
  EXPECT_EQ(m_cnvTo(nullptr, kCnvParamSize), CNVERR_FAILED);
  // The static libraries inside stay private.
  EXPECT_EQ(m_library.Symbol("_ZN8polyscan8RunCheckER8CnvParam"), nullptr);
  EXPECT_EQ(m_library.Symbol("_Z10Unpack7In8PKhjPh"), nullptr);
}

// The second build, loaded from its own path, reports the same version and returns the same 160
// for seventeen notes ten ticks apart.
TEST_F(Polyscan, ChipModeFiveFindsTheSameChecker) {
  PluginLibrary five(POLYSCAN5_PLUGIN_PATH);
  ASSERT_TRUE(five.IsLoaded()) << ::dlerror();
  ASSERT_NE(five.Version(), nullptr);
  EXPECT_EQ(five.Version()(), 0x1410u);
  CnvEntryFunc cnvTo = five.Entry("CnvTo");
  ASSERT_NE(cnvTo, nullptr);
  SongImage s = MillisecondSong();
  std::vector<uint8_t> song = AddMelodyNotes(s, 17, 10).Bytes();
  CnvParam p{0, song.data(), static_cast<uint32_t>(song.size()), nullptr, 0};
  EXPECT_EQ(cnvTo(&p, kCnvParamSize), 160u);
}

// An empty song, a zero size with real data, and a null pointer with a nonzero size each fail.
TEST_F(Polyscan, EmptyOrMissingSourceFails) {
  EXPECT_EQ(Check({}).code, CNVERR_FAILED);
  std::vector<uint8_t> song = MillisecondSong().Bytes();
  CnvParam p{0, song.data(), 0, nullptr, 0};
  EXPECT_EQ(m_cnvTo(&p, kCnvParamSize), CNVERR_FAILED);
  p = CnvParam{0, nullptr, 100, nullptr, 0};
  EXPECT_EQ(m_cnvTo(&p, kCnvParamSize), CNVERR_FAILED);
}

// Sixteen notes at tick 0 fill the melody voices exactly. The single OK line is written at the
// song's end, 480 ms, and the returned flags keep the log option.
TEST_F(Polyscan, NoOverflowReturnsZeroAndOneOkLine) {
  SongImage s = MillisecondSong();
  AddMelodyNotes(s, 16, 0);
  s.Wait(480);
  for (int i = 0; i < 16; ++i) s.NoteOff(1, 30 + i);
  CheckResult r = Check(s.Bytes(), CNVF_CHECK_LOG);
  EXPECT_EQ(r.code, 0u);
  EXPECT_FALSE(r.Over());
  EXPECT_EQ(r.flags & 0xFFFF, CNVF_CHECK_LOG);
  EXPECT_EQ(ResultFile(), "Time:480ms FM:0 PCM:0 Result[OK] \n");
}

// The code is the tick of the first note past the limit: notes run 0, 10, ..., so the 17th is at
// 160. The 18th, still over, adds a second line at 170.
TEST_F(Polyscan, SeventeenMelodyNotesReportTheSeventeenth) {
  SongImage s = MillisecondSong();
  CheckResult r = Check(AddMelodyNotes(s, 18, 10).Bytes(), CNVF_CHECK_LOG);
  EXPECT_EQ(r.code, 160u);
  EXPECT_TRUE(r.Over());
  EXPECT_EQ(r.Fm(), 17u);
  EXPECT_EQ(r.Pcm(), 0u);
  // Every note-on while over writes a line; the reported point stays the first.
  EXPECT_EQ(ResultFile(),
            "Time:160ms FM:17 PCM:0 Result[OVER] \n"
            "Time:170ms FM:18 PCM:0 Result[OVER] \n");
}

// All seventeen notes start at tick 0, yet the code is 1, because 0 already means no overflow.
TEST_F(Polyscan, ReportAtTickZeroReturnsOne) {
  SongImage s = MillisecondSong();
  CheckResult r = Check(AddMelodyNotes(s, 17, 0).Bytes());
  EXPECT_EQ(r.code, 1u);
  EXPECT_TRUE(r.Over());
  EXPECT_EQ(r.Fm(), 17u);
}

// Neither control 120 nor 123 frees a voice here, so the note at tick 200 is the 17th and sets the
// code.
TEST_F(Polyscan, AllNotesOffKeepsTheCounts) {
  for (int control : {120, 123}) {
    SCOPED_TRACE(control);
    SongImage s = MillisecondSong();
    AddMelodyNotes(s, 16, 0).Wait(100).Control(1, control, 0).Wait(100).NoteOn(1, 100);
    CheckResult r = Check(s.Bytes());
    EXPECT_EQ(r.code, 200u);
    EXPECT_EQ(r.Fm(), 17u);
  }
}

// Sixteen melody notes fill the voices. A drum hit at tick 100 then overflows only if its key
// takes a voice, giving 100; a key without a voice gives 0.
TEST_F(Polyscan, DrumKeysWithoutAVoiceAreIgnored) {
  struct Case {
    int key;
    uint32_t code;
  };
  // Keys 0-23 and 85-127 have no built-in drum voice; 24 and 84 are FM drums.
  for (Case c : {Case{20, 0}, Case{23, 0}, Case{24, 100}, Case{84, 100}, Case{85, 0}}) {
    SCOPED_TRACE(c.key);
    SongImage s = MillisecondSong();
    AddMelodyNotes(s, 16, 0).Wait(100).NoteOn(kDrums, c.key).Wait(10).NoteOff(kDrums, c.key);
    EXPECT_EQ(Check(s.Bytes()).code, c.code);
  }
}

// PCM limits are 8 with no stream mode or mode 0, 7 in mode 1, and 6 in modes 2 and 5. Drum notes
// start at 10, 20, ..., so the first over the limit comes at notes * 10: in mode 1 the 8th note
// gives 80.
TEST_F(Polyscan, StreamModeTakesPcmSlots) {
  struct Case {
    int mode;  // -1: not given
    int pcmLimit;
  };
  for (Case c : {Case{-1, 8}, Case{0, 8}, Case{1, 7}, Case{2, 6}, Case{5, 6}}) {
    SCOPED_TRACE(c.mode);
    for (int notes : {c.pcmLimit, c.pcmLimit + 1}) {
      SCOPED_TRACE(notes);
      SongImage s = MillisecondSong();
      if (c.mode >= 0) s.StreamMode(c.mode);
      // At most nine notes are played, the size of kPcmDrumKeys, so the index stays in range.
      for (int i = 0; i < notes; ++i) s.Wait(10).NoteOn(kDrums, kPcmDrumKeys[i]);
      CheckResult r = Check(s.Bytes());
      if (notes > c.pcmLimit) {
        EXPECT_EQ(r.code, uint32_t(notes) * 10);
        EXPECT_TRUE(r.Over());
        EXPECT_EQ(r.Pcm(), uint32_t(notes));
        EXPECT_EQ(r.Fm(), 0u);
      } else {
        EXPECT_EQ(r.code, 0u);
      }
    }
  }
}

// The three stream-key hits at tick 0 take no counted voice. Under mode 2's limit the seventh PCM
// note, at tick 70, is the first over.
TEST_F(Polyscan, StreamKeysSelectModeTwoAndCountNoVoice) {
  std::vector<uint8_t> wave(20, 0x11);
  for (int pcmNotes : {6, 7}) {
    SCOPED_TRACE(pcmNotes);
    SongImage s = MillisecondSong();
    s.StreamWave(1, 0, wave).StreamWave(14, 0, wave);
    // Keys 0 and 92 play stream ids 1 and 14 and take stream voices only.
    s.NoteOn(kDrums, 0).NoteOn(kDrums, 92).NoteOn(kDrums, 0);
    for (int i = 0; i < pcmNotes; ++i) s.Wait(10).NoteOn(kDrums, kPcmDrumKeys[i]);
    CheckResult r = Check(s.Bytes());
    EXPECT_EQ(r.code, pcmNotes == 7 ? 70u : 0u);
  }
}

// With CNVF_CHECK_FM32, seventeen notes fit and the 33rd, at tick 320, overflows. After a device
// reset in the song, the 17th at tick 160 overflows again.
TEST_F(Polyscan, Fm32LimitsAndTheDeviceReset) {
  struct Case {
    const char* name;
    bool reset;
    int notes;
    uint32_t code;
  };
  const Case cases[] = {
      {"32 voices", false, 17, 0},
      {"33rd note", false, 33, 320},
      {"reset forces 16", true, 17, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongImage s = MillisecondSong();
    if (c.reset) s.Reset();
    CheckResult r = Check(AddMelodyNotes(s, c.notes, 10).Bytes(), CNVF_CHECK_FM32);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.Over(), c.code != 0);
  }
}

// A PCM voice naming RAM wave 3 fails unless wave 3 is given. Of the ROM numbers, 0x86 is accepted
// and 0x87 refused.
TEST_F(Polyscan, PcmVoiceNeedsItsWave) {
  struct Case {
    const char* name;
    uint8_t wave;
    bool giveWave3;
    uint32_t code;
  };
  const Case cases[] = {
      {"RAM wave 3 never given", 3, false, CNVERR_FAILED},
      {"RAM wave 3 given", 3, true, 0},
      {"ROM wave 6", 0x86, false, 0},
      {"ROM wave 7", 0x87, false, CNVERR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongImage s = MillisecondSong();
    s.Voice(1, 0x7C, 0, 5, 0, PcmVoiceBlock(c.wave));
    if (c.giveWave3) s.Wave(3, 0, std::vector<uint8_t>(100, 0x42));
    EXPECT_EQ(Check(s.Bytes()).code, c.code);
  }
}

// Program 5 on channel 2 and drum key 60 both become PCM voices through their definitions. The
// eight notes at ticks 10..80 and the drum hit at 90 make nine PCM notes, so the ninth, at 90,
// passes the limit of 8 and no FM voice is counted.
TEST_F(Polyscan, VoiceDefinitionsDecideTheVoiceKind) {
  SongImage s = MillisecondSong();
  s.Voice(1, 0x7C, 0, 5, 0, PcmVoiceBlock(0x80));   // melody program 5 is a PCM voice
  s.Voice(1, 0x7D, 0, 0, 60, PcmVoiceBlock(0x81));  // drum key 60 is a PCM voice
  s.Program(2, 5);
  for (int i = 0; i < 8; ++i) s.Wait(10).NoteOn(2, 40 + i);
  s.Wait(10).NoteOn(kDrums, 60);
  CheckResult r = Check(s.Bytes());
  EXPECT_EQ(r.code, 90u);
  EXPECT_EQ(r.Pcm(), 9u);
  EXPECT_EQ(r.Fm(), 0u);
}

// Only two blocks are accepted: a 2-operator FM block of 17 bytes and a 4-operator one of 31. FM
// blocks of 16 and 30 bytes, a 4-operator block of 17, and PCM blocks of 15 and 17 bytes all fail.
TEST_F(Polyscan, VoiceBlocksMustHaveTheirSize) {
  struct Case {
    const char* name;
    int kind;
    std::vector<uint8_t> block;
    uint32_t code;
  };
  const Case cases[] = {
      {"FM 16 bytes", 0, FmVoiceBlock(16), CNVERR_FAILED},
      {"FM 2-op 17 bytes", 0, FmVoiceBlock(17, 1), 0},
      {"FM 4-op 17 bytes", 0, FmVoiceBlock(17, 2), CNVERR_FAILED},
      {"FM 4-op 30 bytes", 0, FmVoiceBlock(30, 7), CNVERR_FAILED},
      {"FM 4-op 31 bytes", 0, FmVoiceBlock(31, 2), 0},
      {"PCM 15 bytes", 1, PcmVoiceBlock(0x80, 15), CNVERR_FAILED},
      {"PCM 17 bytes", 1, PcmVoiceBlock(0x80, 17), CNVERR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongImage s = MillisecondSong();
    s.Voice(c.kind, 0x7C, 0, 0, 0, c.block);
    EXPECT_EQ(Check(s.Bytes()).code, c.code);
  }
}

// Room is 0x2000 bytes in mode 0, 0x1C00 in mode 1 and 0x1800 in mode 2. An item that exactly
// reaches the limit fails, so 0x1FFF fits and 0x2000 does not. After a wave of 0x1FEF bytes the
// voice starts one padding byte later, at 0x5FF0, and no longer fits.
TEST_F(Polyscan, WavesVoicesAndExtrasMustFitTheChipRam) {
  struct Case {
    const char* name;
    int streamMode;
    uint32_t waveSize;
    bool fmVoice;
    int extraKind;
    uint32_t code;
  };
  // RAM runs from 0x4000 to 0x6000, 0x5C00 or 0x5800; each item starts at an even address.
  const Case cases[] = {
      {"wave just fits", 0, 0x1FFF, false, 0, 0},
      {"wave reaches the limit", 0, 0x2000, false, 0, CNVERR_CHIPRAM},
      {"mode 1 limit", 1, 0x1C00, false, 0, CNVERR_CHIPRAM},
      {"mode 2 fits", 2, 0x17FF, false, 0, 0},
      {"mode 2 limit", 2, 0x1800, false, 0, CNVERR_CHIPRAM},
      {"voice after an even wave", 0, 0x1FEE, true, 0, 0},
      {"voice after an odd wave", 0, 0x1FEF, true, 0, CNVERR_CHIPRAM},
      {"three 2048-byte extras in mode 1", 1, 0, false, 15, 0},
      {"three 2048-byte extras in mode 2", 2, 0, false, 23, CNVERR_CHIPRAM},
      {"extras of other kinds take nothing", 2, 0x17FF, false, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongImage s = MillisecondSong();
    s.StreamMode(c.streamMode);
    if (c.waveSize) s.Wave(9, 0, std::vector<uint8_t>(c.waveSize, 0x55));
    if (c.fmVoice) s.Voice(0, 0x7C, 0, 0, 0, FmVoiceBlock());
    // A zero extraKind adds no extras. Otherwise three are added; per the case names, those of
    // kind 15 or 23 take 3 x 2048 = 0x1800 bytes together, though each carries three bytes. That
    // fits under mode 1's 0x1C00 but reaches mode 2's 0x1800.
    for (int i = 0; c.extraKind && i < 3; ++i) s.Extra(c.extraKind, {1, 2, 3});
    EXPECT_EQ(Check(s.Bytes()).code, c.code);
  }
}

TEST_F(Polyscan, WaveBlocksOfOneIdAreJoined) {
  // Two blocks of wave 2 (the first continued) take 0x1000 + 0x1000 bytes together.
  for (uint32_t second : {0xFFFu, 0x1000u}) {
    SCOPED_TRACE(second);
    SongImage s = MillisecondSong();
    // The first block's 0x20 marks it continued, so the two count as one wave. 0x1000 + 0xFFF =
    // 0x1FFF fits, while 0x1000 + 0x1000 reaches the 0x2000 limit.
    s.Wave(2, 0x20, std::vector<uint8_t>(0x1000, 1)).Wave(2, 0, std::vector<uint8_t>(second, 1));
    EXPECT_EQ(Check(s.Bytes()).code, second == 0xFFF ? 0u : CNVERR_CHIPRAM);
  }
}

// Each case changes one byte. Byte 11 is the track count's low byte and byte 9 the format's. Bytes
// 3 and 17 are the last letters of MThd and MTrk, and byte 7 is the header length's low byte.
// Bytes 21 and 20 are the low bytes of the track length; 0x10 at byte 20 adds 0x1000, more than
// the song's bytes can fill.
TEST_F(Polyscan, HeaderMustBeOneTrackFormatZero) {
  std::vector<uint8_t> good = MillisecondSong().Bytes();
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
  };
  const Case cases[] = {
      {"two tracks", 11, 2},      {"format 1", 9, 1},         {"header id", 3, 'x'},
      {"header length 7", 7, 7},  {"track id", 17, 'K'},      {"track length 0", 21, 0},
      {"track length past the end", 20, 0x10},
  };
  EXPECT_EQ(Check(good).code, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    EXPECT_EQ(Check(bad).code, CNVERR_FORMAT);
  }
  // The first 22 bytes are the 14-byte header plus the track's id and length, leaving only its
  // body. SongImage::File wraps that body in a new header, which is also refused.
  std::vector<uint8_t> track = MillisecondSong().Bytes();
  track.erase(track.begin(), track.begin() + 22);
  EXPECT_EQ(Check(SongImage::File(track, 480, 2)).code, CNVERR_FORMAT);
}

// The code stays 160 ticks in every case; only the time in the line changes. Division 0 or a
// time-code division counts 1 ms a tick, and with a tempo of 2000 the same 160 ticks take 320 ms.
// Division 480 gives 1041 us a tick, so 160 x 1041 = 166.6 ms, written 167. Division 1000 gives 80
// ms.
TEST_F(Polyscan, DivisionZeroCountsOneMillisecondPerTick) {
  struct Case {
    uint16_t division;
    bool tempo;
    const char* line;
  };
  const Case cases[] = {
      {0, false, "Time:160ms FM:17 PCM:0 Result[OVER] \n"},
      {0x9234, false, "Time:160ms FM:17 PCM:0 Result[OVER] \n"},  // time-code division
      {480, false, "Time:167ms FM:17 PCM:0 Result[OVER] \n"},     // 1041 us per tick
      {1000, false, "Time:80ms FM:17 PCM:0 Result[OVER] \n"},
      {0, true, "Time:320ms FM:17 PCM:0 Result[OVER] \n"},  // tempo 2000 us per tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.division);
    SongImage s;
    if (c.tempo) s.Tempo(2000);
    CheckResult r = Check(AddMelodyNotes(s, 17, 10).Bytes(c.division), CNVF_CHECK_LOG);
    EXPECT_EQ(r.code, 160u);
    EXPECT_EQ(ResultFile(), c.line);
  }
}

TEST_F(Polyscan, EventsOfATempoChangesTickHaveOneTimeWhateverTheirOrder) {
  // 1 ms a tick, then 2 ms from tick 480. The events of one tick happen at once: a note at the
  // change's tick starts at 480 ms and its release at tick 960 comes at 1440 ms, whether the
  // change comes before or after it; of two changes at one tick the last holds. The peak
  // report times each note-on, the closing line the release at the song's end.
  struct Row {
    const char* name;
    std::function<void(SongImage&)> events;
    const char* peaks;
  };
  const Row rows[] = {
      {"tempo after the note-on",
       [](SongImage& s) { s.Wait(480).NoteOn(1, 60).Tempo(2000).Wait(480).NoteOff(1, 60); },
       "Time:480ms FM:1 PCM:0 Result[OK] \n"},
      {"tempo before the note-on",
       [](SongImage& s) { s.Wait(480).Tempo(2000).NoteOn(1, 60).Wait(480).NoteOff(1, 60); },
       "Time:480ms FM:1 PCM:0 Result[OK] \n"},
      {"tempo inside the note",
       [](SongImage& s) { s.NoteOn(1, 60).Wait(480).Tempo(2000).Wait(480).NoteOff(1, 60); },
       "Time:0ms FM:1 PCM:0 Result[OK] \n"},
      {"two tempo messages at one tick",
       [](SongImage& s) {
         // Of the two changes at tick 480 only the second, 2000, holds, so the release at tick 960
         // still comes at 480 + 480 x 2 = 1440 ms.
         s.Wait(480).NoteOn(1, 60).Tempo(500).Tempo(2000).Wait(480).NoteOff(1, 60);
       },
       "Time:480ms FM:1 PCM:0 Result[OK] \n"},
      {"a chord split by a tempo message",
       [](SongImage& s) {
         // Both notes of the chord start at 480 ms, one on each side of the change, and the peak
         // report writes a line for each note-on.
         s.Wait(480).NoteOn(1, 60).Tempo(2000).NoteOn(2, 64);
         s.Wait(480).NoteOff(1, 60).NoteOff(2, 64);
       },
       "Time:480ms FM:1 PCM:0 Result[OK] \nTime:480ms FM:2 PCM:0 Result[OK] \n"},
  };
  // Each song is checked twice. With the log alone, only the closing line at the release, 1440 ms,
  // is written; with the peak option added, each note-on gets its own line.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SongImage s = MillisecondSong();
    r.events(s);
    EXPECT_EQ(Check(s.Bytes(), CNVF_CHECK_LOG).code, 0u);
    EXPECT_EQ(ResultFile(), "Time:1440ms FM:0 PCM:0 Result[OK] \n");
    Check(s.Bytes(), CNVF_CHECK_PEAK | CNVF_CHECK_LOG);
    EXPECT_EQ(ResultFile(), r.peaks);
  }
}

TEST_F(Polyscan, OnlyTheRegionBetweenStartAndStopIsPlayed) {
  SongImage s = MillisecondSong();
  // These ten notes are never played, so they hold no voices when the region starts.
  AddMelodyNotes(s, 10, 0);  // before the region: not played
  s.Wait(50).Cue("START").Wait(50).Cue("START");
  AddMelodyNotes(s.Wait(10), 16, 10);  // ticks 110..260
  s.Wait(40).Cue("STOP");              // tick 300
  AddMelodyNotes(s.Wait(10), 5, 10);   // after the region: not played
  // The region holds only the sixteen notes; the five after the STOP at tick 300 are not played.
  EXPECT_EQ(Check(s.Bytes()).code, 0u);

  // Now the five notes from tick 310 play, and the first is the 17th. The code is therefore song
  // tick 310, while the line shows 310 - 100 = 210 ms from the last START.
  s.Wait(10).Cue("STOP");  // the last STOP counts: the five notes after tick 300 now play
  CheckResult r = Check(s.Bytes(), CNVF_CHECK_LOG);
  EXPECT_EQ(r.code, 310u);
  EXPECT_EQ(r.Fm(), 17u);
  // Time runs from the last START at tick 100.
  EXPECT_EQ(ResultFile().substr(0, 36), "Time:210ms FM:17 PCM:0 Result[OVER] ");
}

// Notes at 0, 10 and 20 reach three voices. After the releases at 30, the notes at 40 and 50 reach
// only two, so the peak stays at tick 20, and each new peak writes a line.
TEST_F(Polyscan, PeakModeReportsTheHighestPoint) {
  SongImage s = MillisecondSong();
  AddMelodyNotes(s, 3, 10);
  s.Wait(10).NoteOff(1, 30).NoteOff(1, 31).NoteOff(1, 32);
  AddMelodyNotes(s.Wait(10), 2, 10);
  // The option bit comes back cleared: it doubles as the "over" flag.
  CheckResult r = Check(s.Bytes(), CNVF_CHECK_PEAK | CNVF_CHECK_LOG);
  EXPECT_EQ(r.code, 20u);
  EXPECT_FALSE(r.Over());
  EXPECT_EQ(r.Fm(), 3u);
  EXPECT_EQ(r.flags & 0xFFFF, CNVF_CHECK_LOG);
  EXPECT_EQ(ResultFile(),
            "Time:0ms FM:1 PCM:0 Result[OK] \n"
            "Time:10ms FM:2 PCM:0 Result[OK] \n"
            "Time:20ms FM:3 PCM:0 Result[OK] \n");

  SongImage over = MillisecondSong();
  // With eighteen notes the peak is the last, at tick 170 with 18 FM voices, and it is marked
  // over. Without the peak option the code would be the first-over tick, 160.
  r = Check(AddMelodyNotes(over, 18, 10).Bytes(), CNVF_CHECK_PEAK);
  EXPECT_EQ(r.code, 170u);
  EXPECT_TRUE(r.Over());
  EXPECT_EQ(r.Fm(), 18u);
}

// With 255 notes, the 17th at tick 80 sets the code. The 256th note, at 255 x 5 = 1275 ms, brings
// the count to 256, which fails and leaves Fm() reading 0xFF.
TEST_F(Polyscan, CountOf256EndsWithAnError) {
  for (int notes : {255, 256}) {
    SCOPED_TRACE(notes);
    SongImage s = MillisecondSong();
    // 5 ms apart, so every stolen voice's delayed key-on is sent before the next note.
    CheckResult r = Check(AddMelodyNotes(s, notes, 5).Bytes(), CNVF_CHECK_LOG);
    if (notes == 256) {
      EXPECT_EQ(r.code, CNVERR_FAILED);
      EXPECT_EQ(r.Fm(), 0xFFu);
      std::string text = ResultFile();
      EXPECT_NE(text.find("Time:1275ms FM:256 PCM:0 Result[ERROR] \n"), std::string::npos);
    } else {
      EXPECT_EQ(r.code, 80u);
      EXPECT_EQ(r.Fm(), 17u);
    }
  }
}

TEST_F(Polyscan, FullPendingListFails) {
  // Every note past the 16th steals a voice whose key-on waits 4 ms: 100 may wait at once.
  SongImage fits = MillisecondSong();
  // 116 notes at tick 0 leave 100 key-ons waiting and still report tick 0, as code 1. A 117th
  // makes 101 waiting and fails.
  EXPECT_EQ(Check(AddMelodyNotes(fits, 116, 0).Bytes()).code, 1u);
  SongImage full = MillisecondSong();
  EXPECT_EQ(Check(AddMelodyNotes(full, 117, 0).Bytes()).code, CNVERR_FAILED);
}

// Without CNVF_CHECK_LOG no result file is made, and with it a format error leaves no file either.
TEST_F(Polyscan, ResultFileOnlyWhenAsked) {
  SongImage s = MillisecondSong();
  EXPECT_EQ(Check(AddMelodyNotes(s, 17, 10).Bytes()).code, 160u);
  EXPECT_FALSE(ResultFileExists());
  std::vector<uint8_t> bad = s.Bytes();
  bad[11] = 2;
  EXPECT_EQ(Check(bad, CNVF_CHECK_LOG).code, CNVERR_FORMAT);
  EXPECT_FALSE(ResultFileExists());
}

TEST_F(Polyscan, ResultBitsOfTheCallerAreCleared) {
  SongImage s = MillisecondSong();
  // CNVF_CHECK_OVER asks for the peak, so three notes peak at tick 20 and give code 20. None of
  // the caller's upper bits, 0xABCD0000, come back in flags.
  CheckResult r = Check(AddMelodyNotes(s, 3, 10).Bytes(), 0xABCD0000u | CNVF_CHECK_OVER);
  EXPECT_EQ(r.code, 20u);  // the peak option was asked for
  EXPECT_EQ(r.flags, 0x03000000u);
  // With no option bit the same song fits, and flags come back all zero.
  r = Check(s.Bytes(), 0xABCD0000u);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.flags, 0u);
}

// First, sequential calls with different songs and options must not change each other's results,
// including FM32 turning the over song's 160 into 0. Then eight threads call CnvTo with the over
// and calm songs in turn, twenty rounds each.
TEST_F(Polyscan, ChecksShareNoState) {
  SongImage overSong = MillisecondSong();
  std::vector<uint8_t> over = AddMelodyNotes(overSong, 17, 10).Bytes();
  SongImage calmSong = MillisecondSong();
  calmSong.StreamMode(2).Voice(0, 0x7C, 0, 0, 0, FmVoiceBlock());
  std::vector<uint8_t> calm = AddMelodyNotes(calmSong, 4, 10).Bytes();
  EXPECT_EQ(Check(over).code, 160u);
  EXPECT_EQ(Check(calm).code, 0u);
  EXPECT_EQ(Check(over, CNVF_CHECK_FM32).code, 0u);

  std::vector<uint32_t> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      const std::vector<uint8_t>& song = i % 2 ? calm : over;
      // Each thread writes only its own slot. A wrong code stores 999 and ends that thread's
      // rounds, so a single mismatch stays visible at the end.
      for (int round = 0; round < 20 && results[i] != 999; ++round) {
        // Each call gets its own copy of the song, so no two calls share a buffer.
        std::vector<uint8_t> copy = song;
        CnvParam p{0, copy.data(), static_cast<uint32_t>(copy.size()), nullptr, 0};
        uint32_t code = m_cnvTo(&p, kCnvParamSize);
        results[i] = code == (i % 2 ? 0u : 160u) ? code : 999;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], i % 2 ? 0u : 160u) << i;
}

}  // namespace
}  // namespace polyscan_test
