// An exact position on a time grid: spans of source ticks at their own rates add up as a
// fraction, so the one rounding at the end (add one half and truncate) sees the true value.
#pragma once

#include <cstdint>
#include <numeric>

class TickFraction {
 public:
  /// This position plus `ticks` x `mul` / `div` (div of 0 counts as 1).
  TickFraction Plus(uint64_t ticks, uint64_t mul, uint64_t div) const {
    if (div == 0) div = 1;
    TickFraction r;
    r.m_num = m_num * div + static_cast<Wide>(ticks) * mul * m_den;
    r.m_den = static_cast<Wide>(m_den) * div;
    // Reduced only when the denominator passes the limit: below it no value is rounded, so the
    // fraction stays exact either way, and most sums never pay for the common divisor.
    if (r.m_den > kMaxDen) r.Reduce();
    return r;
  }

  /// The position in units of `unit`, rounded by adding one half and truncating.
  uint64_t Round(uint64_t unit = 1) const {
    if (unit == 0) unit = 1;
    const Wide den = static_cast<Wide>(m_den) * unit;
    return static_cast<uint64_t>(Divide(2 * m_num + den, 2 * den));
  }

  /// Rounds positions of this one plus whole ticks at one rate in 64 bits, as
  /// Plus(ticks, mul, div).Round(unit) rounds them, while 64 bits hold the sums and the sum's
  /// denominator stays within the limit: then the value is exact and Plus does no rounding.
  /// Set up once for a run of positions; each costs a multiply, an add and a divide.
  class Stepper {
   public:
    /// False, with `rounded` untouched, when the position needs Plus and Round.
    bool Round(uint64_t ticks, uint64_t& rounded) const {
      uint64_t step = 0;
      uint64_t biased = 0;
      if (!m_valid || __builtin_mul_overflow(ticks, m_perTick, &step) ||
          __builtin_add_overflow(m_base, step, &biased))
        return false;
      rounded = biased / m_divisor;
      return true;
    }

   private:
    friend class TickFraction;
    // Round's dividend is 2 (num x div + ticks x mul x den) + den x div x unit: the part
    // without ticks, the part per tick, and its divisor 2 x den x div x unit.
    uint64_t m_base = 0;
    uint64_t m_perTick = 0;
    uint64_t m_divisor = 1;
    bool m_valid = false;
  };

  /// The stepper from this position at ticks x `mul` / `div` in units of `unit` (div or unit
  /// of 0 counts as 1); one that always refuses when 64 bits would not do.
  Stepper StepsOf(uint64_t mul, uint64_t div, uint64_t unit) const {
    if (div == 0) div = 1;
    if (unit == 0) unit = 1;
    Stepper s;
    if (!Fits64(m_num) || !Fits64(m_den)) return s;
    const auto num = static_cast<uint64_t>(m_num);
    const auto den = static_cast<uint64_t>(m_den);
    uint64_t sumDen = 0;
    uint64_t unitDen = 0;
    uint64_t scaled = 0;
    if (__builtin_mul_overflow(den, div, &sumDen) || sumDen > kMaxDen ||
        __builtin_mul_overflow(sumDen, unit, &unitDen) ||
        __builtin_mul_overflow(unitDen, uint64_t{2}, &s.m_divisor) ||
        __builtin_mul_overflow(num, div, &scaled) ||
        __builtin_mul_overflow(scaled, uint64_t{2}, &scaled) ||
        __builtin_add_overflow(scaled, unitDen, &s.m_base) ||
        __builtin_mul_overflow(mul, den, &s.m_perTick) ||
        __builtin_mul_overflow(s.m_perTick, uint64_t{2}, &s.m_perTick))
      return Stepper();
    s.m_valid = true;
    return s;
  }

  /// Equal values, whether or not either is reduced.
  bool operator==(const TickFraction& other) const {
    return m_num * other.m_den == other.m_num * m_den;
  }

 private:
  using Wide = unsigned __int128;
  // Past this many parts of a tick the fraction is kept to the nearest 1/2^40: only songs with
  // many tempo changes get there, and half a tick stays exact in that form.
  static constexpr uint64_t kMaxDen = uint64_t{1} << 40;

  static bool Fits64(Wide a) { return (a >> 64) == 0; }

  // The same quotient; in 64 bits when both fit, where it is one instruction.
  static Wide Divide(Wide a, Wide b) {
    if (Fits64(a) && Fits64(b)) return static_cast<uint64_t>(a) / static_cast<uint64_t>(b);
    return a / b;
  }

  static Wide Gcd(Wide a, Wide b) {
    while (b != 0) {
      // Most steps fit 64 bits, where a remainder costs a fraction of a 128-bit one.
      if (Fits64(a) && Fits64(b))
        return std::gcd(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
      Wide t = a % b;
      a = b;
      b = t;
    }
    return a;
  }

  void Reduce() {
    Wide g = Gcd(m_num, m_den);
    if (g > 1) {
      m_num = Divide(m_num, g);
      m_den = Divide(m_den, g);
    }
    if (m_den > kMaxDen) {
      const Wide whole = m_num / m_den;
      const Wide part = m_num % m_den;
      m_num = whole * kMaxDen + (part * kMaxDen * 2 + m_den) / (2 * m_den);
      m_den = kMaxDen;
    }
  }

  Wide m_num = 0;
  Wide m_den = 1;
};
