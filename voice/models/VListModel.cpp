/*
 * Keeps the layout, selection and clipboard rules of a two-mode voice grid without drawing
 * anything. Mode 1 shows the two generation-1 voice tables as columns; mode 2 shows ten
 * generation-2 banks per tab, over two tabs. SetMode, SetTab and Click change the state that
 * HitTest, CellText and the copy and paste checks read. Voices are reached through the library
 * passed in, and the clipboards live in the shell. Paste re-checks CanPaste itself, but Copy only
 * needs a selection. StepPosition in namespace vlist does the scroll arithmetic for this model and
 * for CVListModelKZ3.
 */
#include "voice/models/VListModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/Voice2.h"
#include "song/VoiceLibrary.h"
#include "song/VoiceTable1.h"
#include "uikit/ScrollSteps.h"
#include "voice/models/VoiceWindowShell.h"

namespace vlist {

// Maps a scroll-bar code to a new position, then clamps it into 0..last; an unknown code keeps pos
// but still clamps it. Example: kPageDown from 125 with a page of 4 and last 127 gives 129, which
// is clamped to 127.
int StepPosition(int code, int pos, int thumb, int page, int last) {
  switch (code) {
    case scroll::kLineUp: pos -= 1; break;
    case scroll::kLineDown: pos += 1; break;
    case scroll::kPageUp: pos -= page; break;
    case scroll::kPageDown: pos += page; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: pos = thumb; break;
    case scroll::kTop: pos = 0; break;
    case scroll::kBottom: pos = last; break;
    default: break;
  }
  // std::max(0, last) keeps the upper bound from falling below the lower one when last is
  // negative, which std::clamp requires.
  return std::clamp(pos, 0, std::max(0, last));
}

}  // namespace vlist

void CVListModel::SetMode(int mode) {
  // Other values are ignored, so m_mode stays 1 or 2, which every mode test in this class relies
  // on.
  if (mode != 1 && mode != 2) return;
  m_mode = mode;
  // GetTabCount()-1 is 0 in mode 1, so leaving mode 2 on tab 1 falls back to tab 0. The selection
  // is dropped because a column means a different table in each mode.
  m_tab = std::min(m_tab, GetTabCount() - 1);
  ClearSelection();
}

std::string CVListModel::TabLabel(int tab) const {
  if (tab == 0) return platform::Text("vlist.normal");
  // Tab 1 exists only in mode 2; any other tab gets an empty label.
  return tab == 1 && m_mode == 2 ? platform::Text("vlist.drum") : std::string();
}

void CVListModel::SetTab(int tab) {
  if (tab >= 0 && tab < GetTabCount()) m_tab = tab;
}

std::string CVListModel::CornerText() { return platform::Text("vlist.no"); }

std::string CVListModel::ColumnHeader(int column) const {
  if (column < 0 || column > GetLastColumn()) return {};
  if (m_mode == 1) return platform::Text(column == 0 ? "vlist.default" : "vlist.extended");
  // In mode 2, columns 0 and 1 take the default-bank title and columns 2..9 the user-bank title,
  // each formatted with BankOf. For example, column 3 on tab 1 gives bank 131.
  return platform::Format(platform::Text(column < 2 ? "vlist.bankDefault" : "vlist.bankUser"), BankOf(column));
}

int CVListModel::HitTest(int x, int y, int hPos, int vPos, int* row) const {
  if (row) *row = -1;
  const int dy = y - GetGridTop();
  // Nothing is hit left of the row labels, above the grid, or on a horizontal grid line, where dy
  // is a multiple of the row height. For example, dy 40 is the line above row 2.
  if (x < kLabelWidth || dy < 0 || dy % kRowHeight == 0) return -1;
  // The scroll offsets turn a visible cell into a grid cell: with vPos 10 and dy 45, r = 2 + 10 =
  // 12.
  const int r = dy / kRowHeight + vPos;
  const int c = (x - kLabelWidth) / kColumnWidth + hPos;
  if (r > kLastRow || c > GetLastColumn()) return -1;
  if (row) *row = r;
  return c;
}

std::string CVListModel::CellText(CVoiceLibrary& library, int column, int row) const {
  if (column < 0 || column > GetLastColumn() || row < 0 || row > kLastRow) return {};
  if (m_mode == 1) {
    // A generation-1 entry holds a name of at most 16 bytes that need not end in zero, so strnlen
    // bounds it.
    const auto* name = reinterpret_cast<const char*>(library.GetGen1VoiceTable(column).GetEntry(row));
    return std::string(name, strnlen(name, 16));
  }
  const auto* name = reinterpret_cast<const char*>(library.GetVoice2(BankOf(column), row)->GetName());
  return std::string(name, strnlen(name, CVoice2::kNameSize));
}

void CVListModel::Click(int x, int y, int hPos, int vPos) {
  int row = -1;
  m_column = HitTest(x, y, hPos, vPos, &row);
  // On a miss the row is forced to -1 along with the column, so HasSelection never sees half a
  // selection.
  m_row = m_column >= 0 ? row : -1;
}

void CVListModel::ClearSelection() {
  m_column = -1;
  m_row = -1;
}

bool CVListModel::CanCopy(CVoiceLibrary& library, const IVoiceWindowShell& shell) const {
  if (!shell.IsDeviceIdle() || !HasSelection()) return false;
  // In mode 2 a default voice cannot be copied; a mode-1 entry always can, once the device is idle
  // and a cell is selected.
  return m_mode == 1 || !library.GetVoice2(BankOf(m_column), m_row)->IsDefault();
}

bool CVListModel::CanPaste(const IVoiceWindowShell& shell) const {
  if (!shell.IsDeviceIdle() || !HasSelection()) return false;
  // Mode 1 pastes only into table column 1. Mode 2 pastes only into columns 2 and up, the columns
  // ColumnHeader titles as user banks.
  if (m_mode == 1) return shell.HasClipEntry() && m_column == 1;
  return shell.GetClipboard() != nullptr && m_column >= 2;
}

bool CVListModel::Copy(CVoiceLibrary& library, IVoiceWindowShell& shell) const {
  if (!HasSelection()) return false;
  if (m_mode == 1) {
    // The raw entry bytes go into the shell's clip entry buffer, and the valid mark is what
    // HasClipEntry reports to CanPaste.
    std::memcpy(shell.GetClipEntry(), library.GetGen1VoiceTable(m_column).GetEntry(m_row), CVoiceTable1::kEntrySize);
    shell.SetClipEntryValid(true);
  } else {
    shell.SetClipboard(std::make_unique<CVoice2>(*library.GetVoice2(BankOf(m_column), m_row)));
  }
  return true;
}

bool CVListModel::Paste(CVoiceLibrary& library, IVoiceWindowShell& shell) const {
  if (!CanPaste(shell)) return false;
  if (m_mode == 1) {
    library.GetGen1VoiceTable(m_column).SetEntry(m_row, shell.GetClipEntry());
  } else {
    library.SetVoice2(BankOf(m_column), m_row, *shell.GetClipboard());
  }
  // Refreshes the voice windows so that they show the pasted voice.
  shell.UpdateVoiceWindows();
  return true;
}

VListMenu CVListModel::CellMenu(CVoiceLibrary& library, const IVoiceWindowShell& shell) const {
  // Undo, Redo and Cut are listed disabled; only Copy and Paste follow the rules above.
  return {{platform::Text("cmd.57643"), kUndo, false},
          {platform::Text("cmd.57644"), kRedo, false},
          {"", 0, true},
          {platform::Text("cmd.57635"), kCut, false},
          {platform::Text("cmd.57634"), kCopy, CanCopy(library, shell)},
          {platform::Text("cmd.57637"), kPaste, CanPaste(shell)}};
}

int CVListModel::ScrollColumn(int code, int pos, int thumb, int columnsPerPage) const {
  // A page is columnsPerPage columns, at least 1, so that a narrow window still steps.
  return vlist::StepPosition(code, pos, thumb, std::max(1, columnsPerPage), GetLastColumn());
}

int CVListModel::ScrollRow(int code, int pos, int thumb) {
  return vlist::StepPosition(code, pos, thumb, kPageRows, kLastRow);
}
