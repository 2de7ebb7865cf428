// The division word of a Standard MIDI File header.
#include "song/SmfDivision.h"

namespace {

constexpr uint32_t kSecondUs = 1000000;
// 29.97 frames a second are 30 frames of 1.001 times the length.
constexpr uint32_t kDropFrameQuarterUs = 1001000;

}  // namespace

uint32_t SmfDivision::RoundedTickUs() const {
  if (ticksPerQuarter == 0) return 0;
  // Rounds half up by adding ticksPerQuarter to twice the length before dividing by twice the
  // ticks: 25 frames of 40 ticks give 1000 ticks a quarter note, and 1000000 / 1000 = 1000 µs a
  // tick.
  return static_cast<uint32_t>((uint64_t{fixedQuarterUs} * 2 + ticksPerQuarter) / (2 * uint64_t{ticksPerQuarter}));
}

bool SmfDivision::Read(uint16_t word, SmfDivision& division) {
  if ((word & 0x8000) == 0) {
    division = SmfDivision{word, 0};
    return true;
  }
  // The high byte is the frame rate negated as a signed byte, so 0xE7 reads as -25 and gives 25
  // frames.
  const int frames = -static_cast<int>(static_cast<int8_t>(word >> 8));
  const uint32_t ticksPerFrame = word & 0xFF;
  if (ticksPerFrame == 0) return false;
  switch (frames) {
    case 24:
    case 25:
    case 30:
      division = SmfDivision{static_cast<uint16_t>(frames * ticksPerFrame), kSecondUs};
      return true;
    case 29:
      division = SmfDivision{static_cast<uint16_t>(30 * ticksPerFrame), kDropFrameQuarterUs};
      return true;
    default:
      return false;
  }
}
