// A save judges the VELK file it makes as an open of that file would judge it: the file read back
// through the converter and its density taken with the window an open takes, over a scripted
// converter binder whose VELK reader hands back song data of a chosen density.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "song/MemStream.h"

namespace {

using importtest::Bytes;

// At the default 500,000 microseconds a quarter note and 500 ticks a quarter, a tick is a
// millisecond.
constexpr uint16_t kMsDivision = 500;
const Bytes kImage = {'M', 'M', 'M', 'D', 0, 0, 0, 4, 1, 2, 3, 4};

/// Song data of one-tick notes on channel 0 starting at the milliseconds given, keys from 20 up.
/// A note is six bytes of the density count (its note-on and note-off).
Bytes NotesAt(const std::vector<uint32_t>& ms) {
  std::vector<uint32_t> starts = ms;
  std::sort(starts.begin(), starts.end());
  smftest::Track t;
  uint32_t last = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const uint8_t key = static_cast<uint8_t>(20 + i % 90);
    t.Event(starts[i] - last, {0x90, key, 100}).Event(1, {0x80, key, 0});
    last = starts[i] + 1;
  }
  return smftest::Image({t.EndOfTrack()}, 0, kMsDivision);
}

/// `inWindow` notes 5 ms apart from 0 ms, all in the first window of 500 ms, and a last note at
/// 9.999 s that makes the song ten seconds long.
Bytes WindowOf(int inWindow) {
  std::vector<uint32_t> ms;
  for (int i = 0; i < inWindow; ++i) ms.push_back(static_cast<uint32_t>(5 * i));
  ms.push_back(9999);
  return NotesAt(ms);
}

/// A note every `gapMs` for ten seconds: a steady song whose average is its window's density.
Bytes EveryMs(uint32_t gapMs) {
  std::vector<uint32_t> ms;
  for (uint32_t t = 0; t < 10000; t += gapMs) ms.push_back(t);
  return NotesAt(ms);
}

class KZ1DocWrittenDensity : public importtest::ImportTest {
 protected:
  /// A chip-mode 3 song of one note, under the output profile.
  CKZ1Doc& Song(int profile = 2) {
    host.settings.outputProfile = profile;
    CKZ1Doc& d = Make(3);
    doctest::AddEvent(*d.GetMidiList(), 0, 480, {0x90, 60, 100});
    return d;
  }

  /// The VELK converter of the kind: CnvTo makes kImage; CnvFrom records what it is given and
  /// hands back `songData` (or gives `result`).
  void Velkgate(int kind, Bytes songData, uint32_t result = 0) {
    host.binder.plugins[kind].to = [](CnvParam& p) -> uint32_t {
      if (!p.dst || p.dstSize < kImage.size()) return CNVERR_DSTSIZE;
      std::memcpy(p.dst, kImage.data(), kImage.size());
      return static_cast<uint32_t>(kImage.size());
    };
    host.binder.plugins[kind].from = [this, songData, result](CnvParam& p) -> uint32_t {
      // Asked again with more room when the song data do not fit: the call that fits counts.
      if (!result && (!p.dst || p.dstSize < songData.size())) return CNVERR_DSTSIZE;
      readBack.push_back(Bytes(p.src, p.src + p.srcSize));
      readFlags.push_back(p.flags);
      // A 4 ms time base, and the coded score's bit as the file would give it.
      p.flags = 0x20 | (p.flags & 0x80);
      if (result) return result;
      std::memcpy(p.dst, songData.data(), songData.size());
      return static_cast<uint32_t>(songData.size());
    };
  }

  /// The image of a save's build, or empty when the build failed.
  Bytes SaveImage(CKZ1Doc& d, int result) {
    EXPECT_EQ(d.BuildOutputImage(1, "", 1, 0, 0), result);
    const CMemStream* image = d.GetOutputImage(0);
    return image ? Bytes(image->GetData(), image->GetData() + image->GetSize()) : Bytes{};
  }

  std::vector<Bytes> readBack;
  std::vector<uint32_t> readFlags;
};

TEST_F(KZ1DocWrittenDensity, TheFileIsRefusedWhenItsOwnFiguresAreOverTheLimits) {
  struct Case {
    const char* name;
    Bytes songData;
    int result;
    std::vector<int> messages;
  } cases[] = {
      {"83 notes in a window: 996 bytes a second at most", WindowOf(83), 1, {}},
      {"84 notes in a window: 1008", WindowOf(84), 0, {7062}},
      {"a note every 12 ms: 500 on average, 504 at most", EveryMs(12), 1, {}},
      {"a note every 11 ms: 546 on average, 552 at most", EveryMs(11), 0, {7061}},
      {"84 notes in a song of half a second: both over", NotesAt([] {
         std::vector<uint32_t> ms;
         for (uint32_t i = 0; i < 84; ++i) ms.push_back(5 * i);
         return ms;
       }()),
       0, {7061, 7062}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.shown.clear();
    readBack.clear();
    CKZ1Doc& d = Song();
    Velkgate(8, c.songData);
    const Bytes image = SaveImage(d, c.result);
    EXPECT_EQ(host.messages.ShownIds(), c.messages);
    // What the save would write is what the converter made, or nothing at all.
    EXPECT_EQ(image, c.result ? kImage : Bytes{});
    ASSERT_EQ(readBack.size(), 1u);
    EXPECT_EQ(readBack[0], kImage) << "the image read back is the one made";
  }
}

TEST_F(KZ1DocWrittenDensity, TheFileIsJudgedWithTheWindowAnOpenTakes) {
  host.profile.WriteProfileInt("Setting", "DensWidth", 1000);
  CKZ1Doc& d = Song();
  // 504 bytes in 500 ms are 1008 a second in half-second windows, 504 in windows of a second.
  Velkgate(8, WindowOf(84));
  EXPECT_EQ(SaveImage(d, 1), kImage);
  EXPECT_TRUE(host.messages.shown.empty());
}

TEST_F(KZ1DocWrittenDensity, TheFileIsReadBackAsAnOpenReadsIt) {
  struct Case {
    int profile;
    int setting;
    int converterOption;
  } cases[] = {{2, 0, 0}, {3, 1, 1}, {8, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    host.profile.WriteProfileInt("Setting", "KZ-3_ModeSetting", c.setting);
    readFlags.clear();
    CKZ1Doc& opened = Song(c.profile);
    Velkgate(8, WindowOf(1));
    ASSERT_EQ(opened.OpenWithOptions(File("a.mmf", kImage), 0, c.converterOption), 1);
    ASSERT_EQ(readFlags.size(), 1u);
    host.profile.WriteProfileInt("Setting", "KZ-3_ModeSetting", c.setting);
    EXPECT_EQ(SaveImage(opened, 1), kImage);
    ASSERT_EQ(readFlags.size(), 2u);
    EXPECT_EQ(readFlags[1], readFlags[0]) << "the save reads its file with the open's flags";
    EXPECT_EQ(host.binder.calls.back(), (std::pair<int, int>{8, 0}));
  }
}

TEST_F(KZ1DocWrittenDensity, AFileThatCannotBeReadBackIsNotWritten) {
  struct Case {
    const char* name;
    Bytes songData;
    uint32_t result;
  } cases[] = {
      {"the converter refuses it", {}, CNVERR_FORMAT},
      {"the converter fails", {}, CNVERR_FAILED},
      {"no song data comes back", {'X', 'X', 'X', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.shown.clear();
    host.messages.notes.clear();
    CKZ1Doc& d = Song();
    Velkgate(8, c.songData, c.result);
    EXPECT_EQ(SaveImage(d, 0), Bytes{});
    EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7090}));
    EXPECT_EQ(host.messages.notes, (std::vector<std::string>{"The VELK file made can not be read again."}));
  }
  // A converter without a reader is as broken.
  host.messages.shown.clear();
  CKZ1Doc& d = Song();
  Velkgate(8, WindowOf(1));
  host.binder.plugins[8].from = nullptr;
  EXPECT_EQ(SaveImage(d, 0), Bytes{});
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7090}));
}

TEST_F(KZ1DocWrittenDensity, OnlyTheFilesOfProfilesHeldToTheLimitsAreReadBack) {
  // Profile 5 converts with kind 18 and is not held to the density limits.
  CKZ1Doc& d = Song(5);
  Velkgate(18, WindowOf(84));
  EXPECT_EQ(SaveImage(d, 1), kImage);
  EXPECT_TRUE(readBack.empty());
  EXPECT_TRUE(host.messages.shown.empty());
}

TEST_F(KZ1DocWrittenDensity, ABuildThatIsNotSavedIsNotJudged) {
  // The KZ-1 conversion builds a VELK image that is never written as a VELK file.
  CKZ1Doc& d = Song();
  Velkgate(8, WindowOf(84));
  CMemStream image;
  SongOutputRecord setup;
  EXPECT_EQ(d.ExportVelk(image, 0, "", setup, 1, 0, 0), 1);
  EXPECT_EQ(Bytes(image.GetData(), image.GetData() + image.GetSize()), kImage);
  EXPECT_TRUE(readBack.empty());
  EXPECT_TRUE(host.messages.shown.empty());
  // And a save's build after it is judged again.
  EXPECT_EQ(SaveImage(d, 0), Bytes{});
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7062}));
}

}  // namespace
