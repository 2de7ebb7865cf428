// The header's division word: ticks a quarter note, and the time codes read as the division and
// fixed quarter-note length that time their ticks the same.
#include "song/SmfDivision.h"

#include <gtest/gtest.h>

namespace {

TEST(SmfDivision, ReadsTicksAndTimeCodes) {
  struct Case {
    uint16_t word;
    uint16_t ticksPerQuarter;
    uint32_t fixedQuarterUs;
    uint32_t tickUs;  // rounded
  };
  const Case cases[] = {
      {480, 480, 0, 0},
      {0x7FFF, 0x7FFF, 0, 0},
      {0xE728, 1000, 1000000, 1000},  // 25 frames x 40 ticks
      {0xE801, 24, 1000000, 41667},   // 24 x 1
      {0xE250, 2400, 1000000, 417},   // 30 x 80
      {0xE304, 120, 1001000, 8342},   // 29.97 x 4: 30 frames of 1.001 / 30 s
      {0xE3FF, 7650, 1001000, 131},   // 29.97 x 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    SmfDivision d;
    ASSERT_TRUE(SmfDivision::Read(c.word, d));
    EXPECT_EQ(d.ticksPerQuarter, c.ticksPerQuarter);
    EXPECT_EQ(d.fixedQuarterUs, c.fixedQuarterUs);
    EXPECT_EQ(d.IsTimeCode(), c.fixedQuarterUs != 0);
    if (d.IsTimeCode()) {
      EXPECT_EQ(d.RoundedTickUs(), c.tickUs);
    }
  }
}

TEST(SmfDivision, RefusesTimeCodesThatTimeNothing) {
  // Frame rates other than 24, 25, 29.97 and 30, and no ticks a frame.
  for (uint16_t word : {0xE700, 0xE600, 0xE100, 0xF028, 0x8028, 0xFF01}) {
    SCOPED_TRACE(word);
    SmfDivision d;
    EXPECT_FALSE(SmfDivision::Read(word, d));
  }
}

}  // namespace
