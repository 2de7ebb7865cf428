// What the song readers share: reading a song file whole, running a converter plug-in into a
// buffer, and reading song data into a MIDI list.
#include "song/document/ImportSupport.h"

#include <algorithm>
#include <new>

#include "app/CnvParam.h"
#include "platform/host/HostServices.h"
#include "platform/io/FileIo.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/MemStream.h"
#include "song/SmfDialect.h"
#include "song/SmfDivision.h"
#include "song/SmfMultiTrackWalk.h"
#include "song/midilist/MidiList.h"
#include "velk/VelkFileChunk.h"

namespace songimport {
namespace {

constexpr int kSmfConverter = 7;
// The VELK converters: of the program's output profile, of VELK phrases and of developer VELK.
constexpr int kVelkConverters[] = {8, 17, 18};
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
// The song-data reader keeps its data in a memory stream, whose size is a signed 32-bit value.
constexpr uint64_t kMaxSource = 0x7FFFFFFFu;

std::unique_ptr<uint8_t[]> NewBuffer(uint32_t size) {
  if (size == 0) return nullptr;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) throw -108;
  return buffer;
}

/// The first tempo of a plain Standard MIDI File, in the order the SMF converter reads its
/// events, that the converter refuses; nothing when it names none before anything else it
/// refuses, or times its ticks by a time code (whose song has no tempo of its own).
std::optional<uint32_t> FindRefusedTempo(const std::vector<uint8_t>& source) {
  try {
    CSmfMultiTrackWalk walk;
    walk.Open(source.data(), static_cast<uint32_t>(source.size()));
    SmfDivision division;
    if (!SmfDivision::Read(walk.GetHeader().division, division) || division.IsTimeCode()) {
      return std::nullopt;
    }
    std::optional<uint32_t> refused;
    walk.WalkOthers([&refused](const SmfEvent& e, CSmfTrackCursor& cursor) {
      if (!e.IsMeta()) return false;
      if (e.metaType == kMetaEndOfTrack) cursor.End();
      if (e.metaType != kMetaTempo) return false;
      // A tempo too short to hold one is refused as well, but names none.
      if (e.dataSize < 3) return true;
      const uint32_t tempo = (uint32_t{e.data[0]} << 16) | (uint32_t{e.data[1]} << 8) | e.data[2];
      if (tempo >= kMinImportTempo && tempo <= kMaxImportTempo) return false;
      refused = tempo;
      return true;
    });
    return refused;
  } catch (int) {
    return std::nullopt;
  }
}

/// The tempo the SMF converter refused the file for; empty when it names none.
std::string RefusedTempoReason(const std::vector<uint8_t>& source) {
  const std::optional<uint32_t> tempo = FindRefusedTempo(source);
  if (!tempo) return {};
  return platform::Format(
      platform::TextOr("batch.tempoOutOfRange",
                       "The tempo of %u microseconds a quarter note is outside %u to %u."),
      *tempo, kMinImportTempo, kMaxImportTempo);
}

/// Why a Standard MIDI File's bytes are none the SMF converter can read, by the layout of its
/// header and tracks; empty when that layout is whole.
std::string SmfLayoutReason(const std::vector<uint8_t>& source) {
  using Kind = SmfLayoutFault::Kind;
  const SmfLayoutFault fault =
      FindSmfLayoutFault(source.data(), static_cast<uint32_t>(source.size()));
  switch (fault.kind) {
    case Kind::kNotSmf:
      return platform::TextOr("batch.notSmf", "The file is not a Standard MIDI File.");
    case Kind::kEndsInHeader:
      return platform::TextOr("batch.endsInHeader", "The file ends before the end of its header.");
    case Kind::kNotTrackChunk:
      return platform::Format(
          platform::TextOr("batch.notTrackChunk",
                           "The file has no track chunk where track %u should begin."),
          fault.track + 1);
    case Kind::kEndsInTrack:
      return platform::Format(
          platform::TextOr("batch.endsInTrack", "The file ends before the end of track %u."),
          fault.track + 1);
    default:
      return {};
  }
}

/// Why the SMF converter refused a Standard MIDI File with `result`: its layout, else, for a
/// general failure, a tempo it takes none of.
std::string SmfRefusalReason(uint32_t result, const std::vector<uint8_t>& source) {
  std::string reason = SmfLayoutReason(source);
  if (reason.empty() && result == CNVERR_FAILED) reason = RefusedTempoReason(source);
  return reason;
}

/// Why a VELK file's bytes are none a VELK converter can read, by its "MMMD" header; empty when
/// the file holds all that its header declares.
std::string VelkRefusalReason(const std::vector<uint8_t>& source) {
  using Kind = VelkImageFault::Kind;
  const VelkImageFault fault = FindVelkImageFault(source.data(), source.size());
  switch (fault.kind) {
    case Kind::kNotVelk:
      return platform::TextOr("batch.notVelk", "The file is not a VELK file.");
    case Kind::kEndsInHeader:
      return platform::TextOr("batch.endsInHeader", "The file ends before the end of its header.");
    case Kind::kEndsEarly:
      return platform::Format(
          platform::TextOr("batch.endsEarly",
                           "The file has %s bytes, fewer than the %s its header declares."),
          std::to_string(source.size()), std::to_string(fault.declaredSize));
    default:
      return {};
  }
}

/// Why converter `kind` refused the file with `result`, when its bytes say: cut short, no file
/// of the converter's kind, or a tempo out of the SMF converter's range. Empty for a file whole
/// as far as its bytes show, and for other kinds.
std::string RefusalReason(int kind, uint32_t result, const std::vector<uint8_t>& source) {
  if (kind == kSmfConverter) return SmfRefusalReason(result, source);
  if (std::find(std::begin(kVelkConverters), std::end(kVelkConverters), kind) !=
      std::end(kVelkConverters)) {
    return VelkRefusalReason(source);
  }
  return {};
}

bool ReadQuietly(const uint8_t* bytes, uint32_t size, CMidiList& list, uint32_t& flags,
                 int (CMidiList::*read)(CMemStream&, uint32_t*)) {
  list.SetDensWidth(static_cast<uint32_t>(
      platform::profile().GetProfileInt("Setting", "DensWidth", 500)));
  CMemStream stream(const_cast<uint8_t*>(bytes), static_cast<int32_t>(size), false);
  flags = 0;
  return (list.*read)(stream, &flags) == 1;
}

}  // namespace

void NoteTooManyVoices(int needed, int fit) {
  platform::messages().SayForBatch(platform::Format(
      platform::TextOr("batch.tooManyVoices", "The song needs %d voices: at most %d fit."), needed,
      fit));
}

uint64_t MaxSongFileSize(uint32_t factor) {
  return std::min(kMaxSource, kMax32 / std::max<uint64_t>(factor, 1));
}

std::optional<std::vector<uint8_t>> ReadSongFile(const std::string& path, uint32_t factor) {
  // Only a regular file: a FIFO would block and a device would never end.
  const std::optional<uint64_t> size = platform::RegularFileSize(path);
  const uint64_t limit = MaxSongFileSize(factor);
  if (!size || *size == 0 || *size > limit) return std::nullopt;
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes || bytes->empty() || bytes->size() > limit) return std::nullopt;
  return bytes;
}

Conversion RunConverter(int kind, uint32_t flags, const std::vector<uint8_t>& source,
                        uint32_t factor) {
  return RunConverter(kind, flags, source.data(), static_cast<uint32_t>(source.size()), factor);
}

Conversion RunConverter(int kind, uint32_t flags, const uint8_t* source, uint32_t size,
                        uint32_t factor) {
  Conversion out;
  out.sourceSize = size;
  uint64_t capacity = static_cast<uint64_t>(size) * factor;
  if (capacity > kMax32) {
    out.result = CNVERR_DSTSIZE;
    return out;
  }
  for (;;) {
    out.bytes = NewBuffer(static_cast<uint32_t>(capacity));
    out.capacity = static_cast<uint32_t>(capacity);
    CnvParam param{};
    param.flags = flags;
    param.src = source;
    param.srcSize = size;
    param.dst = out.bytes.get();
    param.dstSize = out.capacity;
    out.result = platform::binder().Convert(param, kind, 0);
    out.flags = param.flags;
    // A well-compressed file expands beyond any fixed factor: give the plug-in more room.
    if (out.result != CNVERR_DSTSIZE || factor == 0 || capacity >= kMaxDestination) break;
    capacity = std::min<uint64_t>(capacity * 2, kMaxDestination);
  }
  if (out.Succeeded() && out.result > out.capacity) out.result = CNVERR_FAILED;
  return out;
}

std::optional<Conversion> ConvertSongFile(const std::string& path, int kind, uint32_t flags,
                                          uint32_t factor) {
  const auto source = ReadSongFile(path, factor);
  if (!source) return std::nullopt;
  Conversion out = RunConverter(kind, flags, *source, factor);
  if (!out.Succeeded()) {
    // The box says why the file itself was refused, where its bytes tell.
    platform::reports().ReportConvertResultWithReason(kind, out.result, out.flags,
                                                      RefusalReason(kind, out.result, *source));
    return std::nullopt;
  }
  platform::reports().ReportConverterNotes(kind, out.flags);
  return out;
}

bool ReadSongDataQuietly(const uint8_t* bytes, uint32_t size, CMidiList& list, uint32_t& flags) {
  return ReadQuietly(bytes, size, list, flags, &CMidiList::ReadSmf);
}

bool ReadSongFiguresQuietly(const uint8_t* bytes, uint32_t size, CMidiList& list, uint32_t& flags) {
  return ReadQuietly(bytes, size, list, flags, &CMidiList::ReadSmfFigures);
}

int ReadSongData(const uint8_t* bytes, uint32_t size, CMidiList& list) {
  auto busy = platform::ui().ShowBusyPicture(1);
  uint32_t flags = 0;
  const bool read = ReadSongDataQuietly(bytes, size, list, flags);
  if (!read && list.GetVoiceDefinitionCount() > kMaxVoiceDefinitions) {
    NoteTooManyVoices(static_cast<int>(list.GetVoiceDefinitionCount()),
                      static_cast<int>(kMaxVoiceDefinitions));
  }
  const uint32_t status = read ? flags : (flags >= CNVERR_FAILED ? flags : CNVERR_FAILED);
  const int passed = platform::reports().ReportConverterNotesShort(status);
  return read && passed ? 1 : 0;
}

}  // namespace songimport
