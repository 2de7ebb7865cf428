// Exact grid positions: sums of spans at their own rates, rounded once, also past 64 bits.
#include "song/TickFraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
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

TEST(TickFraction, EqualValuesCompareEqualHoweverTheyWereSummed) {
  TickFraction thirds = TickFraction().Plus(1, 1, 3).Plus(1, 1, 3).Plus(1, 1, 3);
  EXPECT_EQ(thirds, TickFraction().Plus(1, 1, 1));
  EXPECT_EQ(TickFraction().Plus(2, 3, 6), TickFraction().Plus(1, 1, 1));
  EXPECT_FALSE(thirds == TickFraction().Plus(2, 1, 3));
}

/// The sum reduced after every span, with the same limit on the denominator, as a reference.
struct ReducedSum {
  using Wide = unsigned __int128;
  Wide num = 0;
  Wide den = 1;

  static Wide Gcd(Wide a, Wide b) {
    while (b != 0) {
      Wide t = a % b;
      a = b;
      b = t;
    }
    return a;
  }
  void Plus(uint64_t ticks, uint64_t mul, uint64_t div) {
    if (div == 0) div = 1;
    num = num * div + static_cast<Wide>(ticks) * mul * den;
    den *= div;
    Wide g = Gcd(num, den);
    num /= g;
    den /= g;
    constexpr Wide kMax = Wide{1} << 40;
    if (den > kMax) {
      num = num / den * kMax + (num % den * kMax * 2 + den) / (2 * den);
      den = kMax;
    }
  }
  uint64_t Round(uint64_t unit) const {
    Wide d = den * unit;
    return static_cast<uint64_t>((2 * num + d) / (2 * d));
  }
};

TEST(TickFraction, RoundsAsASumReducedAtEveryStep) {
  // Tempo-like rates over coprime divisors drive the denominator past its limit.
  std::mt19937_64 random(3);
  for (int song = 0; song < 200; ++song) {
    TickFraction sum;
    ReducedSum reference;
    for (int span = 0; span < 12; ++span) {
      const uint64_t ticks = random() % 100000;
      const uint64_t mul = 1 + random() % 2000000;
      const uint64_t div = 1 + random() % 1000003;
      sum = sum.Plus(ticks, mul, div);
      reference.Plus(ticks, mul, div);
      for (uint64_t unit : {uint64_t{1}, uint64_t{1000}, uint64_t{4000}})
        ASSERT_EQ(sum.Round(unit), reference.Round(unit)) << song << " " << span;
    }
  }
}

TEST(TickFraction, StepperRoundsAsPlusAndRoundOrRefuses) {
  // Starts, rates, units and tick counts on both sides of the limits of 64 bits and of the
  // denominator: wherever the stepper answers, it answers as the wide sum does.
  constexpr uint64_t kMax = UINT64_MAX;
  constexpr uint64_t kDenLimit = uint64_t{1} << 40;
  const TickFraction starts[] = {
      TickFraction(),
      TickFraction().Plus(1, 1, 3),
      TickFraction().Plus(1, 1, kDenLimit),
      TickFraction().Plus(1, 1, kDenLimit - 1),
      TickFraction().Plus(123456789, 3125, 3),
      TickFraction().Plus(kMax / 4, 1, 1),
      TickFraction().Plus(kMax, 1, 1),
      TickFraction().Plus(kMax, 4, 1),  // past 64 bits
  };
  const uint64_t muls[] = {0, 1, 3125, (uint64_t{1} << 32) - 1, uint64_t{1} << 32, kMax / 2, kMax};
  const uint64_t divs[] = {0, 1, 3, 480, kDenLimit - 1, kDenLimit, kDenLimit + 1, kMax};
  const uint64_t units[] = {0, 1, 4000, uint64_t{1} << 32, kMax / 2, kMax};
  const uint64_t ticks[] = {0, 1, 2, 0xFFFFFFFFu, uint64_t{1} << 32, uint64_t{1} << 40, kMax / 3, kMax};
  int answered = 0;
  int refused = 0;
  for (const TickFraction& start : starts)
    for (uint64_t mul : muls)
      for (uint64_t div : divs)
        for (uint64_t unit : units) {
          const TickFraction::Stepper steps = start.StepsOf(mul, div, unit);
          for (uint64_t t : ticks) {
            uint64_t rounded = 0;
            if (!steps.Round(t, rounded)) {
              ++refused;
              continue;
            }
            ++answered;
            ASSERT_EQ(rounded, start.Plus(t, mul, div).Round(unit))
                << t << " x " << mul << " / " << div << " in " << unit;
          }
        }
  // Both ways are taken: the table reaches past what the stepper holds.
  EXPECT_GT(answered, 0);
  EXPECT_GT(refused, 0);
}

TEST(TickFraction, StepperTakesTheDenominatorUpToItsLimit) {
  const TickFraction half = TickFraction().Plus(1, 1, 2);
  uint64_t rounded = 0;
  // Halves in steps of 1/2^39: the sum's denominator is the limit itself, nothing is rounded.
  const TickFraction::Stepper atLimit = half.StepsOf(1, uint64_t{1} << 39, 1);
  ASSERT_TRUE(atLimit.Round(0, rounded));
  EXPECT_EQ(rounded, 1u);  // one half rounds up
  ASSERT_TRUE(atLimit.Round((uint64_t{1} << 39) - 1, rounded));
  EXPECT_EQ(rounded, 1u);  // just under one and a half
  // One more part and the denominator passes the limit, where Plus may round: it refuses.
  EXPECT_FALSE(half.StepsOf(1, (uint64_t{1} << 39) + 1, 1).Round(0, rounded));
}

}  // namespace
