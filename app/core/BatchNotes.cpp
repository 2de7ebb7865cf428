// The program's own lines about a batch run and its start: why nothing was written, what
// ended it, and a display it could not use. Every name in them is printable.
#include "app/core/BatchNotes.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/FileDialogRules.h"
#include "platform/io/FileIo.h"
#include "platform/io/Paths.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/SmfDialect.h"
#include "song/SmfDivision.h"
#include "song/document/KZ1Doc.h"

using platform::PrintableName;

std::string ProgramText(const char* key, const char* fallback) {
  return platform::TextOr(key, fallback);
}

std::string NothingWrittenText(const std::string& output) {
  return platform::Format(ProgramText("batch.nothingWritten", "Nothing was written to %s."),
                          PrintableName(output));
}

namespace {

/// Whether the song is a Standard MIDI File that the import refuses for its time division: a
/// format-0 file whose header's division times no tick (0, or a time code of a frame rate no
/// reader takes). A file of another format is refused for its format first, and says so.
bool IsRefusedForItsDivision(const std::string& song) {
  if (!HasEndingNoCase(song, ".mid")) return false;
  // The header is all the reason needs: a file of gigabytes is not read for it.
  const std::optional<std::vector<uint8_t>> head = platform::ReadFileStart(song, kSmfHeaderSize);
  SmfHeader header;
  if (!head || !ReadSmfHeader(head->data(), static_cast<uint32_t>(head->size()), header)) return false;
  if (header.format != 0) return false;
  SmfDivision division;
  return header.division == 0 || !SmfDivision::Read(header.division, division);
}

/// Why the song's reader refuses it for its size, before reading a byte; empty when it does not.
std::string TooLargeReason(const std::string& song) {
  const uint64_t limit = CKZ1Doc::GetSongFileSizeLimit(song);
  const std::optional<uint64_t> size = platform::RegularFileSize(song);
  if (limit == 0 || !size || *size <= limit) return {};
  return platform::Format(
      ProgramText("batch.tooLarge", "Larger than the %s bytes a song file of its kind may have"),
      std::to_string(limit));
}

/// Why the program refuses a song that it can read, by its size or its header; empty when it
/// refuses it for none of these.
std::string OwnReason(const std::string& song) {
  std::string reason = TooLargeReason(song);
  // An empty file is refused before any reader sees it, as one that cannot be read at all.
  if (reason.empty() && platform::RegularFileSize(song) == uint64_t{0}) {
    reason = ProgramText("batch.emptyFile", "The file is empty");
  }
  if (reason.empty() && IsRefusedForItsDivision(song)) {
    reason = ProgramText("batch.untimedDivision", "The time division in its header can not be read");
  }
  return reason;
}

std::string CannotOpenBecause(const std::string& song, const std::string& reason) {
  if (reason.empty()) {
    return platform::Format(ProgramText("batch.cannotOpen", "Can not open %s."),
                            PrintableName(song));
  }
  return platform::Format(ProgramText("batch.cannotOpenBecause", "Can not open %s: %s."),
                          PrintableName(song), reason);
}

}  // namespace

std::string CannotOpenText(const std::string& song) {
  const platform::FileError error = platform::CheckRegularFile(song);
  return CannotOpenBecause(song, error.code == 0 ? OwnReason(song) : error.Reason());
}

std::string OwnRefusalText(const std::string& song) {
  if (platform::CheckRegularFile(song).code != 0) return {};
  const std::string reason = OwnReason(song);
  return reason.empty() ? std::string() : CannotOpenBecause(song, reason);
}

std::string WrittenInsteadText(const std::string& written, const std::string& output) {
  return platform::Format(ProgramText("batch.writtenInstead", "The song was written to %s, not to %s."),
                          PrintableName(written), PrintableName(output));
}

std::string NoSongText(const std::vector<std::string>& unused) {
  std::string names;
  size_t count = 0;
  for (const std::string& arg : unused) {
    if (arg.empty()) continue;
    names += (count++ ? ", " : "") + PrintableName(arg);
  }
  if (count == 0) return ProgramText("batch.noSong", "No song was given.");
  if (count == 1) {
    return platform::Format(
        ProgramText("batch.noSongOneUnused", "No song was given: %s was taken for an option."),
        names);
  }
  return platform::Format(
      ProgramText("batch.noSongUnused", "No song was given: %s were taken for options."), names);
}

std::string UnknownEndingText(const std::string& output, const std::vector<std::string>& endings) {
  std::string list;
  for (size_t i = 0; i < endings.size(); ++i) list += (i ? ", ." : ".") + endings[i];
  return platform::Format(
      ProgramText("batch.unknownEnding", "No command writes %s: its name does not end in %s."),
      PrintableName(output), list);
}

std::string StoppedText() { return ProgramText("batch.stopped", "Stopped by %s."); }

std::string DisplayUnusableText(const std::string& display, bool batch) {
  if (batch) {
    return platform::Format(
        ProgramText("batch.displayUnusable",
                    "The display %s can not be opened: the conversion runs without one."),
        PrintableName(display));
  }
  return platform::Format(
      ProgramText("mainframe.displayUnusable", "The display %s can not be opened."),
      PrintableName(display));
}
