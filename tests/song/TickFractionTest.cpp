// Exact grid positions: sums of spans at their own rates, rounded once, also past 64 bits.
#include "song/TickFraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Span {
  uint64_t ticks;
  uint64_t mul;
  uint64_t div;
};

TEST(TickFraction, SumsSpansExactlyAndRoundsOnce) {
  struct Case {
    std::vector<Span> spans;
    uint64_t unit;
    uint64_t rounded;
  };
  // Expected values from exact rational arithmetic.
  const Case cases[] = {
      {{{480, 500000, 480}}, 1000, 500},
      {{{7, 1, 3}, {5, 2, 3}}, 1, 6},  // 17/3
      {{{1, 1, 2}}, 1, 1},             // one half rounds up
      {{{3, 1, 2}}, 1, 2},
      // A numerator past 64 bits.
      {{{uint64_t{1} << 40, uint64_t{1} << 30, 3}}, 1000, 393530540239137101u},
      // Coprime rates: the denominator grows over three spans, a div of 0 counts as 1.
      {{{123456789, 1000003, 97}, {987654321, 999983, 89}, {55555, 7, 0}}, 4, 3092451379481u},
  };
  for (const Case& c : cases) {
    TickFraction f;
    for (const Span& s : c.spans) f = f.Plus(s.ticks, s.mul, s.div);
    EXPECT_EQ(f.Round(c.unit), c.rounded) << c.rounded;
  }
}

}  // namespace
