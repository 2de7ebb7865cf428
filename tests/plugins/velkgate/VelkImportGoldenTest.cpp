// CnvFrom's output compared byte for byte with stored files, over images that take every road of
// the import: one score track or several out of tick order, tempo changes in the master track
// and in the score, repeated pans, cues and phrases, plain and Huffman-coded, with and without
// the re-timing to 480 ticks. The stored files live in golden/ beside this test;
// scripts/update-goldens rewrites them when a change of output is meant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "tests/GoldenFiles.h"
#include "VelkgateFixture.h"
#include "app/CnvParam.h"
#include "plugins/velkgate/MidiList.h"
#include "plugins/velkgate/TempoMessage.h"
#include "plugins/velkgate/VelkExport.h"
#include "plugins/velkgate/VelkImport.h"
#include "song/SmfDialectText.h"

namespace velkgate {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Hex;

constexpr uint32_t kPlain = 0x20;
constexpr uint32_t kPacked = 0x20 | CNVF_COMPRESS;

void ExpectGolden(const std::string& name, const Bytes& bytes) {
  goldentest::ExpectGolden(fs::path(TRILLOT_SOURCE_DIR) / "tests/plugins/velkgate/golden", name, bytes);
}

uint32_t Convert(bool to, const Bytes& source, uint32_t flags, Bytes& out) {
  Bytes src(source);
  out.assign(1 << 22, 0);
  CnvParam param{};
  param.flags = flags;
  param.src = src.data();
  param.srcSize = static_cast<uint32_t>(src.size());
  param.dst = out.data();
  param.dstSize = static_cast<uint32_t>(out.size());
  const uint32_t result = to ? CVelkExport(param).Run() : CVelkImport(param).Run();
  out.resize(result < CNVERR_FAILED ? result : 0);
  return result;
}

/// Song data of many notes on every channel, some retriggered while they sound, with program,
/// bend, pan and volume moves, tempo and meter changes, and start, phrase and stop cues.
Bytes BusySong(uint32_t notes) {
  CMidiList list;
  list.GetSetup().SetTimeBase(480);
  list.GetContentsInfo().SetOptionByte1(0);
  CEventList& events = list.GetMainList();
  std::mt19937 random(17);
  events.Add(testing::Event(0, MakeTempoMessage(500000)));
  events.Add(testing::Event(0, Hex("FF 58 04 03 02 18 08")));
  events.Add(testing::Event(0, Hex("FF 07 05 53 54 41 52 54"), 0, kCueStart));
  uint32_t tick = 0;
  for (uint32_t i = 0; i < notes; ++i) {
    const auto ch = static_cast<uint8_t>(random() % 16);
    const auto key = static_cast<uint8_t>(36 + random() % 48);
    const uint32_t gate = 20 + random() % 700;
    if (i % 97 == 40)
      events.Add(testing::Event(tick, MakeTempoMessage(300000 + random() % 400000)));
    if (i % 61 == 7)
      events.Add(testing::Event(
          tick, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(random() % 128)}));
    if (i % 23 == 3)
      events.Add(testing::Event(
          tick, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(random() % 128)}));
    if (i % 29 == 4)
      events.Add(testing::Event(
          tick, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(random() % 128)}));
    if (i % 31 == 9)
      events.Add(testing::Event(
          tick, {static_cast<uint8_t>(0xE0 | ch), 0x00, static_cast<uint8_t>(random() % 128)}));
    if (i == notes / 3) events.Add(testing::Event(tick, Hex("FF 07 01 41"), tick, 3));
    if (i == notes / 2) events.Add(testing::Event(tick, Hex("FF 58 04 04 02 18 08")));
    events.Add(testing::Event(
        tick, {static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(1 + random() % 127)},
        tick + gate));
    // Now and then the same key again while it sounds.
    if (i % 13 == 0)
      events.Add(testing::Event(tick + gate / 2, {static_cast<uint8_t>(0x90 | ch), key, 90},
                                tick + gate + 100));
    tick += random() % 3 == 0 ? 0 : 1 + random() % 240;
  }
  events.Add(testing::Event(tick + 10, Hex("FF 07 04 53 54 4F 50"), tick + 10, kCueStop));
  CMemStream out;
  uint32_t report = 0;
  EXPECT_EQ(list.WriteSmf(out, list.GetMainList(), list.GetStreamList(), &report), 1);
  return testing::StreamBytes(out);
}

Bytes TrackChunk(uint8_t n, const Bytes& header, const Bytes& stream) {
  Bytes sequence = Hex("4D747371");
  AppendBE32(sequence, static_cast<uint32_t>(stream.size()));
  sequence.insert(sequence.end(), stream.begin(), stream.end());
  Bytes track = {'M', 'T', 'R', n};
  AppendBE32(track, static_cast<uint32_t>(header.size() + sequence.size()));
  track.insert(track.end(), header.begin(), header.end());
  track.insert(track.end(), sequence.begin(), sequence.end());
  return track;
}

/// Track 6 (plain stream, 4 ms) early in the song: pans repeated on one tick, a note, and a
/// device message that reads as a tempo message without a tempo.
Bytes StreamTrack6() {
  Bytes header = {0x02, 0x00, 0x02, 0x02};
  header.resize(header.size() + 16, 0x00);
  return TrackChunk(6, header,
                    Hex("00 B3 0A 20  00 B3 0A 20  00 93 40 50 30  10 F0 07 43 79 06 7D 10 05 F7"
                        "05 B3 0A 21  00 B3 0A 22  00 B3 0A 22  00 83 41 81 00"
                        "20 E3 00 50  00 FF 2F 00"));
}

/// Two tempo changes at one tick, one in the master track and one in the score, with notes
/// that span them: the re-timing takes them in the master's order first.
Bytes TiedTempoSong() {
  CMidiList list;
  list.GetSetup().SetTimeBase(480);
  list.GetContentsInfo().SetOptionByte1(0);
  CEventList& events = list.GetMainList();
  events.Add(testing::Event(0, MakeTempoMessage(500000)));
  events.Add(testing::Event(0, Hex("90 3C 40"), 960));
  events.Add(testing::Event(240, Hex("91 40 40"), 1200));
  events.Add(testing::Event(480, MakeTempoMessage(400000)));
  events.Add(testing::Event(720, Hex("92 43 40"), 1920));
  CMemStream out;
  uint32_t report = 0;
  EXPECT_EQ(list.WriteSmf(out, list.GetMainList(), list.GetStreamList(), &report), 1);
  return testing::StreamBytes(out);
}

/// Track 6 with a device message that reads as a tempo message (without a tempo) at tick 125,
/// where 480 ticks of 500000 us fall at 4 ms a tick, and a note across it.
Bytes TiedTempoTrack6() {
  Bytes header = {0x02, 0x00, 0x02, 0x02};
  header.resize(header.size() + 16, 0x00);
  return TrackChunk(6, header, Hex("64 94 48 50 40  19 F0 07 43 79 06 7D 10 05 F7  00 FF 2F 00"));
}

/// Track 1 in the compact form: notes, a volume and an octave shift.
Bytes CompactTrack1() {
  const Bytes header = {0x00, 0x00, 0x02, 0x02, 0x10, 0x00};
  return TrackChunk(1, header,
                    Hex("00 15 10  03 00 37 64  02 42 20  00 00 32 01  04 15 08"
                        "81 00 2C 05  00 00 00 00"));
}

/// The image with these chunks added behind its own (the CRC is not checked on reading).
Bytes WithChunks(Bytes image, const Bytes& chunks) {
  image.insert(image.end() - 2, chunks.begin(), chunks.end());
  const auto size = static_cast<uint32_t>(image.size() - 8);
  for (int i = 0; i < 4; ++i) image[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  return image;
}

TEST(VelkImport, ConvertsEveryImageAsStored) {
  const Bytes song = BusySong(1500);
  Bytes extra = StreamTrack6();
  const Bytes compact = CompactTrack1();
  extra.insert(extra.end(), compact.begin(), compact.end());
  for (const auto& [form, toFlags] : {std::pair{"plain", kPlain}, std::pair{"packed", kPacked}}) {
    Bytes image;
    ASSERT_LT(Convert(true, song, toFlags, image), CNVERR_FAILED) << form;
    const std::pair<std::string, Bytes> images[] = {{"one", image},
                                                    {"layered", WithChunks(image, extra)}};
    for (const auto& [tracks, velk] : images) {
      for (const auto& [timing, fromFlags] :
           {std::pair{"", 0u}, std::pair{".retimed", uint32_t{CNVF_RETIME_480}}}) {
        const std::string name = std::string("busy.") + form + "." + tracks + timing + ".songdata";
        SCOPED_TRACE(name);
        Bytes out;
        ASSERT_LT(Convert(false, velk, fromFlags, out), CNVERR_FAILED);
        ExpectGolden(name, out);
      }
    }
  }
}

TEST(VelkImport, TakesTempoChangesOfOneTickMasterFirst) {
  Bytes image;
  ASSERT_LT(Convert(true, TiedTempoSong(), kPlain, image), CNVERR_FAILED);
  const Bytes tied = WithChunks(image, TiedTempoTrack6());
  Bytes out;
  ASSERT_LT(Convert(false, tied, CNVF_RETIME_480, out), CNVERR_FAILED);
  ExpectGolden("tied.retimed.songdata", out);
}

}  // namespace
}  // namespace velkgate
