// What the song readers share: reading a song file whole, running a converter plug-in into a
// buffer, and reading song data into a MIDI list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMidiList;

namespace songimport {

/// The largest destination a conversion grows to when the plug-in asks for more room.
inline constexpr uint32_t kMaxDestination = 256u << 20;

/// The destination of a conversion into song data, in times the file's size: a VELK file's
/// through the VELK converter, a Standard MIDI File's through the SMF converter.
inline constexpr uint32_t kVelkFactor = 4;
inline constexpr uint32_t kSmfFactor = 7;

/// The largest song file ReadSongFile takes with `factor`: its size times the factor (the
/// destination the read will need) fits 32 bits, and the size fits the song-data reader.
uint64_t MaxSongFileSize(uint32_t factor);

/// The bytes of a song file, or nothing for a missing, unreadable or empty file and for one
/// larger than MaxSongFileSize(factor). The size is checked before anything is allocated.
std::optional<std::vector<uint8_t>> ReadSongFile(const std::string& path, uint32_t factor);

/// What a conversion into song data gave.
struct Conversion {
  uint32_t result = 0;  // bytes written, or 0 / a failure code
  uint32_t flags = 0;   // the flags the plug-in returned
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t capacity = 0;  // size of `bytes`
  uint32_t sourceSize = 0;

  bool Succeeded() const { return result != 0 && result < 0x80000000u; }
};

/// Runs converter `kind` (direction 0) over the source with a destination of `factor` times
/// its size (none for factor 0). A plug-in asking for more room gets twice the destination,
/// up to kMaxDestination, before the conversion fails; a result larger than the destination
/// counts as a failure (0x80000000). Throws -108 when a destination cannot be had.
Conversion RunConverter(int kind, uint32_t flags, const std::vector<uint8_t>& source,
                        uint32_t factor);
Conversion RunConverter(int kind, uint32_t flags, const uint8_t* source, uint32_t size,
                        uint32_t factor);

/// Reads the file and runs converter `kind` over it as RunConverter does; a failed result is
/// reported, with what the file's bytes say of why (its layout, or a tempo out of the SMF
/// converter's range) as one more line, and a success's notes too. Nothing when the file
/// cannot be read or the conversion failed.
std::optional<Conversion> ConvertSongFile(const std::string& path, int kind, uint32_t flags,
                                          uint32_t factor);

/// Reads song data into the list with the "DensWidth" density window while the busy picture
/// shows, and gives the reader's result to the short converter report. 1 when the data were
/// read and the report passed, else 0. Data that define more voices than fit are refused, and
/// a batch run says how many they define.
int ReadSongData(const uint8_t* bytes, uint32_t size, CMidiList& list);

/// ReadSongData without the busy picture and the report: true when the reader took the data;
/// its flags in `flags`. The list's density figures are those an open of the data gives.
bool ReadSongDataQuietly(const uint8_t* bytes, uint32_t size, CMidiList& list, uint32_t& flags);
/// ReadSongDataQuietly for a judgement of the data alone: the same answer and density figures,
/// with none of the song's channel events kept in the list (see CMidiList::ReadSmfFigures).
bool ReadSongFiguresQuietly(const uint8_t* bytes, uint32_t size, CMidiList& list, uint32_t& flags);

/// The batch line of a song refused for its voices: how many it needs, and how many fit. No
/// other box says it: on a display it is a box of its own.
void NoteTooManyVoices(int needed, int fit);

}  // namespace songimport
