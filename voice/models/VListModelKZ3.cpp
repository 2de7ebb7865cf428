/*
 * Models the generation-3 voice grid without a window. The Normal tab has LSB columns under MSB
 * 124 with program rows; the Drum tab has program columns under MSB 125 with note rows.
 * CellAddress turns a cell into an Address, and Click, CellOf, IsSelected and the copy and paste
 * rules all go through it, so the two layouts differ only there. Two addresses are kept:
 * m_selection for the clicked cell and m_bank for the bank commands chosen on the header. Paste
 * and StoreEditedVoice write into the library and mark it modified. Paste also brings in the
 * song's wave blocks when the clip has kind 2, the kind CVamModel::Copy sets.
 */
#include "voice/models/VListModelKZ3.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/HostServices.h"
#include "platform/strings/StringTable.h"
#include "song/NamedBlock.h"
#include "song/VoiceItem.h"
#include "song/VoiceLibrary.h"
#include "song/document/KZ1Doc.h"
#include "voice/models/VoiceWindowShell.h"

namespace {

// The message id that Paste shows and returns when no free wave id is left.
constexpr int kWaveFull = 7070;

// Drum voices sit on notes 13..91; a drum cell outside that range shows a name but no type.
bool IsDrumNote(int note) { return note >= CVListModelKZ3::kFirstDrumNote && note <= CVListModelKZ3::kLastDrumNote; }

// A PCM voice with RM 0; only such voices get a fresh wave id when pasted from a kind-2 clip.
bool IsRamPcm(const CVoiceItem& v) { return v.IsPcm() && v.GetRM() == 0; }

/// The address as a voice of its own, for the bank rules of CVoiceItem.
CVoiceItem Addressed(const CVListModelKZ3::Address& at) {
  CVoiceItem v;
  v.SetBankMsb(static_cast<uint8_t>(at.msb));
  v.SetBankLsb(static_cast<uint8_t>(at.lsb));
  v.SetProgram(static_cast<uint8_t>(at.program));
  // Melody addresses keep note -1, so the voice's note is left as it is.
  if (at.note >= 0) v.SetNote(static_cast<uint8_t>(at.note));
  return v;
}

}  // namespace

std::string CVListModelKZ3::TabLabel(int tab) {
  switch (tab) {
    case kNormal: return platform::Text("vlist.normal");
    case kDrum: return platform::Text("vlist.drum");
    default: return {};
  }
}

void CVListModelKZ3::SetTab(int tab) {
  if (tab == kNormal || tab == kDrum) m_tab = tab;
}

CVListModelKZ3::Address CVListModelKZ3::CellAddress(int column, int row) const {
  // An out-of-range cell gives the all -1 address, which callers detect through msb < 0.
  if (column < 0 || column > kLastColumn || row < 0 || row > kLastRow) return {};
  // Drum cells are {125, 0, column, row}; Normal cells are {124, column, row, -1}. Example: Drum
  // cell (3, 36) is {125, 0, 3, 36}.
  if (IsDrum()) return {kDrumMsb, 0, column, row};
  return {kNormalMsb, column, row, -1};
}

int CVListModelKZ3::HitTest(int x, int y, int hPos, int vPos, int* row) const {
  if (row) *row = -1;
  // Grid lines are not excluded here, unlike in CVListModel: any y from the grid top down maps to
  // a row.
  if (x < kLabelWidth || y < GetGridTop()) return -1;
  const int r = (y - GetGridTop()) / kRowHeight + vPos;
  const int c = (x - kLabelWidth) / kColumnWidth + hPos;
  if (r > kLastRow || c > kLastColumn) return -1;
  if (row) *row = r;
  return c;
}

int CVListModelKZ3::HeaderColumnAt(int x, int y, int hPos) const {
  // Only the first header row, directly under the tab strip, selects a bank.
  if (x < kLabelWidth || y < kTabHeight || y >= kTabHeight + kRowHeight) return -1;
  const int c = (x - kLabelWidth) / kColumnWidth + hPos;
  return c <= kLastColumn ? c : -1;
}

std::string CVListModelKZ3::HeaderText(int headerRow, int column, int originPch) const {
  switch (headerRow) {
    // Row 0 is the fixed MSB. Row 1 is the LSB on Normal, or the program offset by originPch on
    // Drum.
    case 0: return std::to_string(IsDrum() ? kDrumMsb : kNormalMsb);
    case 1: return std::to_string(IsDrum() ? column + originPch : column);
    default: return {};
  }
}

std::string CVListModelKZ3::CornerText(int headerRow) const {
  static const char* const kNormalRows[] = {"vlist.bankM", "vlist.bankL", "vlist.pch"};
  static const char* const kDrumRows[] = {"vlist.bankM", "vlist.pch", "vlist.note"};
  if (headerRow < 0 || headerRow > 2) return {};
  return platform::Text(IsDrum() ? kDrumRows[headerRow] : kNormalRows[headerRow]);
}

std::string CVListModelKZ3::RowLabel(int row, int originPch) const {
  // Rows are notes on Drum and programs on Normal, so only programs take the originPch offset; for
  // example, row 0 with originPch 1 reads 1.
  return std::to_string(IsDrum() ? row : row + originPch);
}

std::string CVListModelKZ3::TypeText(const CVoiceItem& voice) {
  if (voice.IsPcm()) return "P";
  char text[8];
  // An FM voice reads F followed by its operator count, for example F4.
  std::snprintf(text, sizeof text, "F%d", voice.GetOperatorCount());
  return text;
}

CVoiceItem* CVListModelKZ3::Find(CVoiceLibrary& library, const Address& at) {
  CVoiceBank& bank = library.GetVoiceBank();
  // Drum addresses look a voice up by note; melody addresses look it up by program.
  return at.note >= 0 ? bank.FindVoice(at.msb, at.lsb, at.program, at.note)
                      : bank.FindByProgram(at.msb, at.lsb, at.program);
}

CVListModelKZ3::Cell CVListModelKZ3::CellOf(CVoiceLibrary& library, int column, int row, int chipMode,
                                            int outputProfile) const {
  Cell cell;
  const Address at = CellAddress(column, row);
  if (at.msb < 0) return cell;
  // With chip mode 5 and output profile 4, Drum rows 13..34 and 82..91 are greyed, but a voice
  // there is still looked up and named.
  if (IsDrum() && chipMode == 5 && outputProfile == 4 && ((row >= 13 && row <= 34) || (row >= 82 && row <= 91))) {
    cell.text = kGreyText;
    cell.back = kGreyBack;
  }
  // A missing voice shows an empty cell.
  const CVoiceItem* voice = Find(library, at);
  if (!voice) return cell;
  cell.name = voice->GetName();
  if (!IsDrum() || IsDrumNote(row)) cell.type = TypeText(*voice);
  return cell;
}

void CVListModelKZ3::Click(int x, int y, int hPos, int vPos) {
  int row = -1;
  const int column = HitTest(x, y, hPos, vPos, &row);
  // A miss gives column -1, which CellAddress turns into the empty address.
  m_selection = CellAddress(column, row);
}

bool CVListModelKZ3::IsSelected(int column, int row) const {
  // The msb test stops an empty selection from matching an out-of-range cell, which also yields
  // the all -1 address.
  return m_selection.msb >= 0 && m_selection == CellAddress(column, row);
}

bool CVListModelKZ3::IsSelectionComplete() const {
  const Address& s = m_selection;
  if (s.msb < 0 || s.lsb < 0 || s.program < 0) return false;
  // A Normal selection needs no note; a Drum selection needs a note in 13..91.
  return s.msb != kDrumMsb || IsDrumNote(s.note);
}

bool CVListModelKZ3::SelectBankAt(int x, int y, int hPos) {
  const int column = HeaderColumnAt(x, y, hPos);
  if (column < 0) return false;
  // On Drum the column is the program under LSB 0; on Normal the column is the LSB under program
  // 0.
  if (IsDrum()) {
    SetBankSelection(kDrumMsb, 0, column);
  } else {
    SetBankSelection(kNormalMsb, column, 0);
  }
  return true;
}

void CVListModelKZ3::SetBankSelection(int msb, int lsb, int program) {
  // Each part is masked to 0..255, the byte range that Addressed casts into the voice's fields.
  m_bank = {msb & 0xFF, lsb & 0xFF, program & 0xFF, -1};
}

bool CVListModelKZ3::IsBankEditable() const {
  Address at = m_bank;
  // A drum bank's voices sit on notes: any note of the range stands for them all.
  if (at.msb == kDrumMsb) at.note = kFirstDrumNote;
  return Addressed(at).IsUserEditable();
}

VListMenu CVListModelKZ3::BankMenu() const {
  // Import needs an editable bank; Export is always offered.
  return {{platform::Text("cmd.32789"), kImport, IsBankEditable()}, {platform::Text("cmd.32790"), kExport, true}};
}

VListMenu CVListModelKZ3::CellMenu(CVoiceLibrary& library, const IVoiceWindowShell& shell) const {
  return {{platform::Text("cmd.32786"), kCopyAlt, CanCopy(shell)},
          {platform::Text("cmd.32787"), kPasteAlt, CanPaste(library, shell)}};
}

bool CVListModelKZ3::CanCopy(const IVoiceWindowShell& shell) const {
  return shell.IsDeviceIdle() && IsSelectionComplete();
}

bool CVListModelKZ3::CanPaste(CVoiceLibrary& library, const IVoiceWindowShell& shell) const {
  if (!shell.IsDeviceIdle() || !IsSelectionComplete() || !shell.GetClipVoiceItem()) return false;
  (void)library;
  // The target decides, not the clip: the selected address is built into a voice and asked
  // IsUserEditable.
  return Addressed(m_selection).IsUserEditable();
}

CVoiceItem CVListModelKZ3::VoiceAt(CVoiceLibrary& library, const Address& at) {
  // A found voice is returned by value, so the editor works on its own voice until
  // StoreEditedVoice writes it back.
  if (const CVoiceItem* found = Find(library, at)) return *found;
  return Addressed(at);
}

bool CVListModelKZ3::Copy(CVoiceLibrary& library, IVoiceWindowShell& shell) const {
  if (!IsSelectionComplete()) return false;
  // Kind 1 marks the clip as taken from this list; Paste gives kind 2 clips extra handling.
  shell.SetClipVoiceItem(new CVoiceItem(VoiceAt(library, m_selection)), 1);
  return true;
}

int CVListModelKZ3::Paste(CVoiceLibrary& library, CKZ1Doc* doc, IVoiceWindowShell& shell) const {
  if (!CanPaste(library, shell)) return -1;
  const Address& at = m_selection;
  CVoiceItem voice(*shell.GetClipVoiceItem());
  const bool fromMap = shell.GetClipVoiceKind() == 2;
  // A RAM PCM voice in a kind-2 clip takes the first free library wave id as both its wave id and
  // its header id. With none free, the paste stops with 7070 before anything is written.
  if (fromMap && IsRamPcm(voice)) {
    const int id = library.GetVoiceBank().FindFreeWaveId();
    if (id == CVoiceBank::kNoFreeWaveId) {
      platform::ShowMessage(kWaveFull);
      return kWaveFull;
    }
    voice.SetWaveId(static_cast<uint8_t>(id));
    voice.SetWaveHeaderId(static_cast<uint8_t>(id));
  }
  if (at.msb == kDrumMsb) {
    library.SetVoice(at.msb, at.lsb, at.program, at.note, voice);
  } else {
    library.SetVoiceByProgram(at.msb, at.lsb, at.program, voice);
  }
  if (fromMap) {
    // ShareIdenticalWaves runs on the stored voice, looked up again after the write, not on the
    // local voice.
    if (const CVoiceItem* stored = Find(library, at)) library.ShareIdenticalWaves(*stored);
    // The song's user waves that the voice's operators play go with it.
    if (doc && !voice.IsPcm()) {
      // Operators count from 1; the song's block for each operator's wave shape is copied into the
      // library.
      for (int n = 1; n <= voice.GetOperatorCount(); ++n) {
        const int shape = voice.GetOpWS(n);
        if (const CNamedBlock* block = doc->GetWaveBlock(shape)) library.SetWaveBlock(shape, *block);
      }
    }
  }
  library.SetModified(1);
  shell.UpdateVoiceWindows();
  return 0;
}

CVoiceItem* CVListModelKZ3::StoreEditedVoice(CVoiceLibrary& library, const Address& at, const CVoiceItem& edited) {
  if (!edited.IsUserEditable()) return nullptr;
  CVoiceBank& bank = library.GetVoiceBank();
  CVoiceItem* stored = Find(library, at);
  if (!stored) {
    // An absent voice is first created as a cleared voice at the address, so that Find has an
    // entry to overwrite; if Find still fails, nothing is stored.
    const CVoiceItem fresh = Addressed(at);
    if (at.note >= 0) {
      bank.SetVoice(at.msb, at.lsb, at.program, at.note, fresh);
    } else {
      bank.SetVoiceByProgram(at.msb, at.lsb, at.program, fresh);
    }
    stored = Find(library, at);
    if (!stored) return nullptr;
  }
  // The library is marked only while it is unmarked and the voice or its header differs; the
  // stored voice is overwritten either way.
  if (!library.IsModified() && (!edited.IsSame(*stored) || !edited.IsSameHeader(*stored))) library.SetModified(1);
  *stored = edited;
  library.ShareIdenticalWaves(*stored);
  return stored;
}

int CVListModelKZ3::ScrollRow(int code, int pos, int thumb, int rowsThatFit) {
  // A page is the rows that fit less three, at least 1; for example, 12 rows that fit give a page
  // of 9.
  return vlist::StepPosition(code, pos, thumb, std::max(1, rowsThatFit - 3), kLastRow);
}

int CVListModelKZ3::ScrollColumn(int code, int pos, int thumb, int columnsPerPage) {
  return vlist::StepPosition(code, pos, thumb, std::max(1, columnsPerPage), kLastColumn);
}
