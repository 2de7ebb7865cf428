// The output image: deltas on both sides of the one-byte form, the refused ticks, and bytes
// patched after the buffer has grown.
#include "plugins/midigate/SmfImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "SmfFixture.h"
#include "plugins/midigate/Failure.h"

using midigate::CSmfImage;
using midigate::testing::Bytes;
using midigate::testing::Hex;
using midigate::testing::OutEvent;
using midigate::testing::OutFile;
using midigate::testing::ReadOutput;

namespace {

// Writes the end of track at endTick, then copies into a buffer of exactly Size() bytes; CopyTo
// must report that whole size.
Bytes Finished(CSmfImage& image, uint64_t endTick = 0) {
  image.Finish(endTick);
  Bytes bytes(image.Size());
  CnvParam param{};
  param.dst = bytes.data();
  param.dstSize = image.Size();
  EXPECT_EQ(image.CopyTo(param), bytes.size());
  return bytes;
}

}  // namespace

// Ticks are absolute, so the deltas are 0, 127, 255 - 127 = 128, 0 and 0x0FFFFFFF; the track is 3
// + 4 + 7 + 6 + 6 + 4 = 30 bytes, and Finish(0), below the last tick, still writes its end with
// delta 0.
TEST(SmfImage, WritesEachKindOfEventBehindItsDelta) {
  CSmfImage image(480);
  const uint8_t sysEx[] = {0xF7, 0x03, 0x7E, 0x00, 0xF7};  // stored in F7 form, written as F0
  const uint8_t text[] = {'a', 'b'};
  image.WriteChannel(0, 0xC1, 5);
  image.WriteChannel(127, 0x91, 60, 100);
  image.WriteSysEx(255, sysEx, sizeof sysEx);
  image.WriteMeta(255, 0x06, text, sizeof text);
  // WriteEvent puts the given bytes, here 7E 00, behind the delta as they are.
  image.WriteEvent(255 + 0x0FFFFFFF, sysEx + 2, 2);
  Bytes expected = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
      'M', 'T', 'r', 'k', 0, 0, 0, 30,
      0x00, 0xC1, 0x05,                    // one byte
      0x7F, 0x91, 0x3C, 0x64,              // the largest one-byte delta
      0x81, 0x00, 0xF0, 0x03, 0x7E, 0x00, 0xF7,  // the smallest two-byte delta
      0x00, 0xFF, 0x06, 0x02, 'a', 'b',
      0xFF, 0xFF, 0xFF, 0x7F, 0x7E, 0x00,  // the largest delta of all
      0x00, 0xFF, 0x2F, 0x00,
  };
  EXPECT_EQ(Hex(Finished(image)), Hex(expected));
}

// Ticks may repeat but not go back, and a delta of 0x10000000 would need a fifth variable-length
// byte; both fail through GuardedConvert, while a success leaves LastTick at the second tick.
TEST(SmfImage, RefusesATickBeforeTheLastOneOrADeltaPastFourBytes) {
  struct Case {
    const char* name;
    uint64_t first;
    uint64_t second;
    uint32_t result;
  } cases[] = {
      {"backwards by one", 100, 99, CNVERR_FAILED},
      {"delta 0x10000000", 100, 100 + 0x10000000ull, CNVERR_FAILED},
      {"delta 0x0FFFFFFF", 100, 100 + 0x0FFFFFFFull, 0},
      {"same tick", 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSmfImage image(96);
    uint32_t result = midigate::GuardedConvert([&] {
      image.WriteChannel(c.first, 0x90, 60, 1);
      image.WriteChannel(c.second, 0x80, 60, 0);
      return 0u;
    });
    EXPECT_EQ(result, c.result);
    if (result == 0) {
      EXPECT_EQ(image.LastTick(), c.second);
    }
  }
}

TEST(SmfImage, KeepsEveryByteAndPatchesInPlaceAcrossGrowth) {
  CSmfImage image(96);
  image.WriteChannel(0, 0xB0, 32, 7);
  // Offset of the last byte written, the controller value 7, kept as a position so it can be
  // patched after the buffer grows.
  const uint32_t lsbPos = image.Size() - 1;
  std::vector<OutEvent> expected;
  expected.push_back({0, {0xB0, 32, 0}});
  Bytes longText(300, 'x');  // a two-byte length
  image.WriteMeta(1, 0x01, longText.data(), static_cast<uint32_t>(longText.size()));
  // 300 is 2 × 128 + 44, so the length is written as 0x82 0x2C.
  Bytes meta = {0xFF, 0x01, 0x82, 0x2C};
  meta.insert(meta.end(), longText.begin(), longText.end());
  expected.push_back({1, meta});
  for (uint32_t i = 0; i < 20000; ++i) {
    // Gives ticks 1, 2, 4, 5 and so on, deltas alternating 1 and 2, the first equal to the text's
    // tick, the last 29999, one below the end tick of 30000.
    uint64_t tick = 1 + i * 3 / 2;
    uint8_t key = static_cast<uint8_t>(i % 128);
    image.WriteChannel(tick, 0x90, key, 64);
    expected.push_back({tick, {0x90, key, 64}});
  }
  // Patching through ByteAt after 20000 further events must still reach the controller value,
  // which the expected list already holds as 0.
  image.ByteAt(lsbPos) = 0;
  expected.push_back({30000, {0xFF, 0x2F, 0x00}});
  OutFile file = ReadOutput(Finished(image, 30000));
  EXPECT_EQ(file.division, 96);
  EXPECT_TRUE(file.lengthMatches);
  EXPECT_EQ(file.events, expected);
}
