// What the status panes and the report bar show of the song, and when they blink.
#include "app/core/StatusPanes.h"

#include "app/core/MainFrameTables.h"
#include "platform/strings/StringTable.h"
#include "song/document/KZ1Doc.h"

namespace mainframe {
namespace {

// A string id with no entry in the table gives an empty label, and the pane then shows only its
// value.
std::string Label(int id) {
  const auto text = platform::strings().Find(id);
  return text ? std::string(*text) : std::string();
}

// The same lookup as Label, but by a text key instead of a numeric id.
std::string Key(const char* key) {
  const auto text = platform::strings().Find(std::string_view(key));
  return text ? std::string(*text) : std::string();
}

// These are output profiles 1, 2, 3 and 8 (DoCoMo, KORVAN, Vodafone, KDDI); the density panes of
// any other profile never blink.
bool BlinkingProfile(int profile) { return profile == 1 || profile == 2 || profile == 3 || profile == 8; }

/// A density pane: the label alone without a song or valid figures, "Error" after a failed
/// computation, else the label and the value.
std::string DensityText(int paneId, const SongFigures& f, uint32_t value) {
  // The order matters: the error flag is tested before the valid flag, so a failed computation
  // shows "Error" even when densityValid is set.
  if (!f.hasSong) return Label(paneId);
  if (f.densityError) return Key("mainframe.error");
  if (!f.densityValid) return Label(paneId);
  // The label is followed directly by the digits, with no separator added here.
  return Label(paneId) + std::to_string(static_cast<int>(value));
}

}  // namespace

// A null document returns the figures as constructed, before hasSong is set; otherwise every
// figure is copied once, so the panes read a snapshot of the song.
SongFigures FiguresOf(const CKZ1Doc* doc) {
  SongFigures f;
  if (!doc) return f;
  f.hasSong = true;
  f.lengthText = doc->GetStreamRateBlock();
  f.streamRate = doc->GetStreamRate();
  f.densityValid = doc->HasDensityInfo() != 0;
  f.densityError = doc->GetDensityFlag() != 0;
  f.average = doc->GetAveDensity();
  f.maximum = doc->GetMaxDensity();
  f.maxTime = doc->GetMaxDensityTime();
  f.dataSize = doc->GetNumberedExportFlag();
  f.ramSize = static_cast<uint32_t>(doc->GetStreamOption());
  f.ramSize2 = static_cast<uint32_t>(doc->GetOpenWord());
  return f;
}

std::string PaneText(int paneId, const SongFigures& f, int modeSetting) {
  switch (paneId) {
    case kPaneTL: return f.hasSong ? Label(paneId) + f.lengthText : Label(paneId);
    case kPaneSTM:
      // A stream rate of 0xFFFFFFFF leaves the pane showing its label alone, the same as having no
      // song.
      return f.hasSong && f.streamRate != 0xFFFFFFFFu ? Label(paneId) + std::to_string(static_cast<int>(f.streamRate))
                                                       : Label(paneId);
    case kPaneAD: return DensityText(paneId, f, f.average);
    case kPaneMD: return DensityText(paneId, f, f.maximum);
    case kPaneMDP: return DensityText(paneId, f, f.maxTime);
    // The mode pane ignores the song and depends only on the mode setting passed in.
    case kPaneMode: return VoiceModeText(modeSetting);
    // A data size of 0 shows the label alone.
    case kPaneSZ: return f.hasSong && f.dataSize != 0 ? Label(paneId) + std::to_string(f.dataSize) : Label(paneId);
    default: return {};
  }
}

// A pane blinks only when its number is actually shown, the profile is a blinking one, and the
// average is strictly above the limit; equal to the limit does not blink.
bool AverageBlinks(const SongFigures& f, int profile) {
  return f.hasSong && f.densityValid && !f.densityError && BlinkingProfile(profile) && f.average > kAverageDensityLimit;
}

bool MaximumBlinks(const SongFigures& f, int profile) {
  return f.hasSong && f.densityValid && !f.densityError && BlinkingProfile(profile) && f.maximum > kMaximumDensityLimit;
}

// The second line is used for profiles 1 and 7 with maker id 4 only. Both labels are always set,
// but the numbers and the blink are added only with a song, and the bar blinks when ramSize
// strictly exceeds GetKZ3RamLimit().
ReportBarState ReportBarOf(const SongFigures& f, int profile, int makerId) {
  ReportBarState s;
  s.secondLine = (profile == 1 || profile == 7) && makerId == 4;
  s.line1 = Key("T2529.2528");
  s.line2 = Key("T2529.2532");
  if (f.hasSong) {
    s.line1 += std::to_string(f.ramSize);
    s.line2 += std::to_string(f.ramSize2);
    s.blinks = f.ramSize > static_cast<uint32_t>(GetKZ3RamLimit());
  }
  return s;
}

}  // namespace mainframe
