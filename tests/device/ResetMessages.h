// What a reset of a MIDI output sends, as the device tests expect it.
#pragma once

#include <cstdint>
#include <vector>

namespace devicetest {

/// Control changes 123 (all notes off) and 120 (all sound off) on each of the 16 channels in turn.
inline std::vector<std::vector<uint8_t>> ResetMessages() {
  std::vector<std::vector<uint8_t>> resets;
  for (uint8_t channel = 0; channel < 16; ++channel) {
    resets.push_back({static_cast<uint8_t>(0xB0 | channel), 123, 0});
    resets.push_back({static_cast<uint8_t>(0xB0 | channel), 120, 0});
  }
  return resets;
}

/// The messages as a port of chip mode 2 gets them: each followed by a reset of the port.
inline std::vector<std::vector<uint8_t>> EachFollowedByResets(
    const std::vector<std::vector<uint8_t>>& messages) {
  std::vector<std::vector<uint8_t>> out;
  const std::vector<std::vector<uint8_t>> resets = ResetMessages();
  for (const std::vector<uint8_t>& message : messages) {
    out.push_back(message);
    out.insert(out.end(), resets.begin(), resets.end());
  }
  return out;
}

}  // namespace devicetest
