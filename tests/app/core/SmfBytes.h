// Test helpers beside ProgramFolder: byte files, and the pieces of the Standard MIDI Files that
// the tests hand to the program.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace startuptest {

using Bytes = std::vector<uint8_t>;

/// The whole file; empty when it cannot be read.
inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

/// Makes or replaces the file with the bytes.
inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Appends a variable-length quantity: seven bits a byte, the high bit set on all but the last.
inline void PutVarLen(Bytes& out, uint32_t v) {
  Bytes groups = {static_cast<uint8_t>(v & 0x7F)};
  while ((v >>= 7) != 0) groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
  out.insert(out.end(), groups.begin(), groups.end());
}

/// The "MThd" chunk.
inline Bytes SmfHeader(uint16_t format, uint16_t tracks, uint16_t division) {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format),
          static_cast<uint8_t>(tracks >> 8), static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8),
          static_cast<uint8_t>(division)};
}

/// An "MTrk" chunk around the events.
inline Bytes TrackChunk(const Bytes& events) {
  Bytes chunk = {'M', 'T', 'r', 'k'};
  const auto n = static_cast<uint32_t>(events.size());
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<uint8_t>(n >> shift));
  chunk.insert(chunk.end(), events.begin(), events.end());
  return chunk;
}

/// A format-0 file of one track.
inline Bytes Format0Smf(uint16_t division, const Bytes& events) {
  Bytes smf = SmfHeader(0, 1, division);
  const Bytes track = TrackChunk(events);
  smf.insert(smf.end(), track.begin(), track.end());
  return smf;
}

}  // namespace startuptest
