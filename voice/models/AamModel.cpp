/*
 * Lays out and fills the stream-PCM assignment map and decides what a right-click offers. Column
 * widths come from a per-mode layout in which a width of 0 hides a column, and HitTest, ColumnLeft
 * and RightClick count columns and rows the same way. Rows are wave ids from 1, read from the
 * document's stream-PCM slots. RightClick stores the clicked row in m_selected, which New and
 * Delete then use. The stream_pcm functions hold the import rules.
 */
#include "voice/models/AamModel.h"

#include <algorithm>

#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/SongSetup.h"
#include "song/StreamPCMSlot.h"
#include "song/document/KZ1Doc.h"

namespace {

// Widths in Column order. The KZ3 layout hides the CM, wave-name and stereo columns, while the KZ5
// layout hides only CM.
constexpr std::array<int, CAamModel::kColumnCount> kLayoutKZ3 = {0, 0, 75, 50, 125, 45, 100, 0};
constexpr std::array<int, CAamModel::kColumnCount> kLayoutKZ5 = {0, 180, 75, 50, 125, 45, 100, 45};
// The string-table keys of the column titles.
constexpr const char* kTitles[CAamModel::kColumnCount] = {"aam.cm",       "aam.waveName", "aam.fs",   "aam.note",
                                                          "aam.waveType", "aam.pan",      "aam.size", "aam.stereo"};

}  // namespace

void CAamModel::SetMode(int chipMode, int rowCount) {
  if (chipMode != 1 && chipMode != 2 && chipMode != 3 && chipMode != 5) return;
  m_chipMode = chipMode;
  m_rowCount = rowCount;
  m_widths = chipMode == 5 ? kLayoutKZ5 : kLayoutKZ3;
  // Mode 5 uses the KZ5 layout; modes 1 to 3 use KZ3.
  m_firstColumn = chipMode == 5 ? 1 : 2;
}

int CAamModel::ColumnWidth(int column) const {
  return column >= 0 && column < kColumnCount ? m_widths[column] : 0;
}

std::string CAamModel::ColumnTitle(int column) {
  return column >= 0 && column < kColumnCount ? platform::Text(kTitles[column]) : std::string();
}

// hScroll is the first visible column index, and hidden columns take no space. For example, y=45
// with vScroll 0 gives row (45−20)/20+0+1 = 2.
int CAamModel::HitTest(int x, int y, int clientWidth, int clientHeight, int hScroll, int vScroll, int* row) const {
  if (row) *row = -1;
  if (x < kRowHeaderWidth || y < kRowHeight || x >= clientWidth || y >= clientHeight) return -1;
  // The top line of each row hits nothing.
  if (y % kRowHeight == 0) return -1;
  int left = kRowHeaderWidth;
  for (int c = std::max(hScroll, 0); c < kColumnCount; ++c) {
    const int w = m_widths[c];
    if (w == 0) continue;
    if (x >= left && x < left + w) {
      if (row) *row = (y - kRowHeight) / kRowHeight + vScroll + 1;
      return c;
    }
    left += w;
  }
  return -1;
}

// Returns -1 for a column scrolled off to the left or hidden. In mode 3 with hScroll 2, column 4
// starts at 55+75+50 = 180.
int CAamModel::ColumnLeft(int column, int hScroll) const {
  if (column < hScroll || column >= kColumnCount || m_widths[column] == 0) return -1;
  int left = kRowHeaderWidth;
  for (int c = hScroll; c < column; ++c) left += m_widths[c];
  return left;
}

bool CAamModel::HasWave(const CKZ1Doc& doc, int id) {
  const CStreamPCMSlot* slot = doc.GetStreamPcmSlot(id);
  // A slot whose program is 0xFF counts as empty.
  return slot && slot->GetProgram() != 0xFF;
}

std::vector<bool> CAamModel::PlayedWaves(const CKZ1Doc& doc) {
  std::vector<bool> played(CKZ1Doc::kStreamSlotCount, false);
  for (const auto& m : *doc.GetMidiListPCM()) {
    // Only note-on messages with nonzero velocity count, since MIDI treats velocity 0 as a
    // note-off.
    if (m->GetLength() < 3 || (m->GetByte(0) & 0xF0) != 0x90 || m->GetByte(2) == 0) continue;
    const int id = doc.FindStreamPcmSlotByNote(m->GetByte(1));
    if (id >= 0 && id < static_cast<int>(played.size())) played[id] = true;
  }
  return played;
}

std::string CAamModel::CellText(const CKZ1Doc& doc, int id, int column) const {
  const CStreamPCMSlot* slot = doc.GetStreamPcmSlot(id);
  // Every column is empty for a row without a wave.
  if (!slot || !HasWave(doc, id)) return {};
  switch (column) {
    case kColWaveName: return slot->GetName();
    case kColFs: return platform::Format(platform::Text("aam.hz"), slot->GetRate());
    case kColNote: return std::to_string(doc.GetStreamPcmSlotNote(id));
    case kColWaveType:
      if (slot->GetFormat() == 0) return platform::Text("wave.adpcm4");
      if (slot->GetFormat() == 2 || slot->GetFormat() == 3) return platform::Text("wave.pcm8");
      return {};
    case kColPan: {
      const CSongSetup& setup = doc.GetSongSetup();
      // Slot settings are indexed from 0, while wave ids start at 1.
      const int mode = setup.GetSlotSettingFirst(id - 1);
      const int pan = setup.GetSlotSettingSecond(id - 1);
      // Setting mode 0 shows pans below 128, mode 2 shows the off text, and other modes show
      // nothing.
      if (mode == 0) return pan >= 128 ? std::string() : std::to_string(pan);
      return mode == 2 ? platform::Text("aam.panOff") : std::string();
    }
    case kColSize: return platform::Format(platform::Text("aam.bytes"), slot->GetDataSize());
    case kColStereo: return platform::Text(slot->GetFlag() ? "aam.s" : "aam.m");
    default: return {};
  }
}

bool CAamModel::AnyWave(const CKZ1Doc& doc) const {
  for (int id = 1; id <= m_rowCount; ++id)
    if (HasWave(doc, id)) return true;
  return false;
}

// Profiles 1, 2, 7 and 8 hide the older import.
bool CAamModel::OlderImportShown(int p) { return !(p == 1 || p == 2 || p == 7 || p == 8); }

CAamModel::Popup CAamModel::RightClick(const CKZ1Doc* doc, int x, int y, int clientWidth, int clientHeight,
                                       int vScroll, bool idle, int outputProfile) {
  Popup popup;
  const bool mapMode = m_chipMode == 1 || m_chipMode == 2 || m_chipMode == 3 || m_chipMode == 5;
  if (!doc || !mapMode || !idle || x < 0 || y < 0 || x >= clientWidth || y >= clientHeight) return popup;
  if (y < kRowHeight) {
    popup.kind = Popup::kHeader;
    popup.exportEnabled = AnyWave(*doc);
    popup.olderImportShown = OlderImportShown(outputProfile);
  } else {
    // The same row formula as HitTest, so the popup's row matches the cell under the point.
    const int row = (y - kRowHeight) / kRowHeight + vScroll + 1;
    if (row < 1 || row > m_rowCount) return popup;
    m_selected = row;
    popup.kind = Popup::kRow;
  }
  // New and Delete act on the selected row, which the header's popup leaves as it was.
  const bool selected = m_selected >= 1 && m_selected <= m_rowCount;
  popup.newEnabled = selected && !HasWave(*doc, m_selected);
  popup.deleteEnabled = selected && HasWave(*doc, m_selected);
  return popup;
}

namespace stream_pcm {

namespace {

// Returns the above-message for a rate over high and message 7016 for one under 4000.
int Range(uint32_t rate, uint32_t high, int above) {
  if (rate > high) return above;
  if (rate < 4000) return 7016;
  return 0;
}

}  // namespace

// For example, profile 2 passes 8-bit stereo only at exactly 4000 Hz, profile 5 refuses ADPCM at
// 30000 Hz, and unlisted profiles pass everything.
int RateMessage(int profile, int bits, int channels, uint32_t rate) {
  const bool adpcm = bits == 4;
  switch (profile) {
    case 1: return adpcm ? Range(rate, 16000, 7015) : 0;
    case 2:
    case 3:
    case 8:
      if (!adpcm && channels == 1) return Range(rate, 8000, 7014);
      if (!adpcm) return rate == 4000 ? 0 : 7020;
      return channels == 1 ? Range(rate, 16000, 7015) : Range(rate, 8000, 7014);
    case 5: return adpcm ? Range(rate, 24000, 7013) : Range(rate, 12000, 7012);
    case 7: return Range(rate, 48000, 7021);
    default: return 0;
  }
}

std::string WaveName(const std::string& path) {
  if (path.size() <= 16) return path;
  return path.substr(0, 11) + "~" + path.substr(path.size() - 4);
}

bool ExportNameFits(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t stem = dot == std::string::npos ? path.size() : dot;
  // The last dot is searched in the whole path, so a dot in a folder name counts when the file has
  // none.
  return stem < 60;
}

}  // namespace stream_pcm
