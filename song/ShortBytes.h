// Copies of a few bytes, as a song's events hold them: without a call to memcpy.
#pragma once

#include <cstdint>
#include <cstring>

/// Copies `length` bytes (at most 16) from `from` to `to`. Two pieces of a fixed size that may
/// overlap cover any such length; the two places must not overlap.
inline void CopyShortBytes(uint8_t* to, const uint8_t* from, uint32_t length) {
  if (length >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + length - 8, from + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + length - 4, from + length - 4, 4);
  } else if (length >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + length - 2, from + length - 2, 2);
  } else if (length == 1) {
    to[0] = from[0];
  }
}
