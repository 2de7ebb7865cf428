// The main window's own commands: the tool windows, the voice transfers to the board, the bar
// toggles, undo, the FMM mode and dropped files, with their update rules.
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <set>

#include "app/core/FrameCommandRules.h"
#include "app/core/SettingKeys.h"
#include "app/core/StreamPcmWaveSend.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "uikit/DialogTemplate.h"
#include "song/NamedBlock.h"
#include "song/SongSetup.h"
#include "song/VoiceItem.h"
#include "song/document/KZ1Doc.h"
#include "song/document/VoiceAssignTable.h"
#include "uikit/DropAcceptGuard.h"
#include "uikit/UiText.h"

namespace {

// Routes the main window's command ids to their handlers and to their enable and check rules. It
// opens or toggles the tool windows kept in m_slots, shows and hides the bars, switches the FMM
// mode, and sends the assigned voices and wave blocks to the board. It also keeps a one-record
// voice clip and opens a single dropped file as a new song. HandlesFrameCommand and
// RunFrameCommand list the same ids, so an id added to one needs adding to the other. The update
// rules and the drop handler read the chip mode and output profile from m_app at call time, and
// several handlers do nothing without a document.
constexpr int kOk = 1;
constexpr int kBusyTransfer = 6;
constexpr int kMsgConfirmSendVoices = 7137;
constexpr int kMsgIllegalFileFormat = 7092;
constexpr int kMsgIllegalMfiFile = 7033;
constexpr int kDroppedOpenKind = 24;

/// The extensions a drop opens, with their access-log lines.
struct DropKind {
  const char* extension;
  int logId;
};
// DropKindOf compares each entry with the last four characters of a path, ignoring case, so ".K3N"
// and ".k3n" both match. Every extension here is four characters including the dot, and the first
// match wins.
constexpr DropKind kDropKinds[] = {{".mmf", 7515}, {".spf", 7515}, {".mld", 7525}, {".kz1", 7515},
                                   {".mid", 7517}, {".K3N", 7526}, {".K5N", 7528}};

// Returns null for paths shorter than four characters or with no matching entry; e.g. "song.MID"
// gives the ".mid" entry with log id 7517.
const DropKind* DropKindOf(const std::string& path) {
  if (path.size() < 4) return nullptr;
  const QString tail = QString::fromStdString(path.substr(path.size() - 4));
  for (const DropKind& kind : kDropKinds)
    if (tail.compare(QLatin1String(kind.extension), Qt::CaseInsensitive) == 0) return &kind;
  return nullptr;
}

// Only the entries with log ids 7526 and 7528 (.K3N and .K5N) count. OnDropFiles shows the
// illegal-format message for them whenever opening fails, whatever the chip mode.
bool IsNativeKind(const DropKind& kind) { return kind.logId == 7526 || kind.logId == 7528; }

}  // namespace

// --- Routing -------------------------------------------------------------------------------------

bool CMainFrame::HandlesFrameCommand(int id) const {
  // Kept in step with the cases of RunFrameCommand, which handles every id listed here.
  switch (id) {
    case kPlayCommand: case kStopCommand: case kRewindCommand:
    case 32800: case 32798: case 32796: case 32805: case 32831: case 32797: case 40976: case 40974:
    case 32824: case 40983: case 40981: case 40984: case 40982: case 32804:
    case 40975: case 32825:
    case 57643: case 57644: case 59392: case 32795: case 40978: case 40985: case 32791:
      return true;
    default:
      return false;
  }
}

bool CMainFrame::RunFrameCommand(int id) {
  switch (id) {
    case kPlayCommand: RunPlay(); return true;
    case kStopCommand: RunStop(); return true;
    case kRewindCommand: OnRewind(); return true;
    case 32800: OnVoiceList(); return true;
    case 32798: OnVoiceAssignMap(); return true;
    case 32796: OnStreamPcmAssignMap(); return true;
    case 32805: OnEventDensity(); return true;
    case 32831: OnSTMSize(); return true;
    case 32797: OnMixer(); return true;
    case 40976: OnVelocityChange(); return true;
    // Two ids share one handler here. UpdateFrameCommand likewise forwards 32824, 40981 and 40982
    // to the rules of 40974, 40983 and 40984.
    case 40974:
    case 32824: OnSendAssignedVoiceMessage(); return true;
    case 40983:
    case 40981: OnImportFromVoiceList(); return true;
    case 40984:
    case 40982: OnExportToVoiceList(); return true;
    case 32804: OnEditInformation(); return true;
    case 40975: case 32825: OnSendStreamPcmWaveMessage(); return true;
    case 57643:
    case 57644: OnEditUndoRedo(); return true;
    case 59392:
    case 32795:
    case 40978:
    case 40985: ToggleBar(id); return true;
    case 32791: OnCommand32791(); return true;
    default: return false;
  }
}

// Fills cmdUi for a frame command and returns false when another handler should answer. Play,
// stop, undo/redo, the bars and FMM are decided here directly. The tool-window commands go to
// framecmd::RuleFor with a snapshot of the chip mode, profile, mode setting, song, playing state,
// window state and sendable data.
bool CMainFrame::UpdateFrameCommand(int id, ui::CmdUI& cmdUi) {
  switch (id) {
    // The voice map's menu reaches the same handlers, so their rules hold there too.
    case 32824: return UpdateFrameCommand(40974, cmdUi);
    case 40981: return UpdateFrameCommand(40983, cmdUi);
    case 40982: return UpdateFrameCommand(40984, cmdUi);
    case kPlayCommand:
    case kRewindCommand: OnUpdatePlay(cmdUi); return true;
    case kStopCommand: OnUpdateStop(cmdUi); return true;
    case 57643:
    case 57644: {
      CKZ1Doc* doc = m_app.GetDocument();
      // With no document both undo and redo are disabled; 57643 asks CanUndo and 57644 asks
      // CanRedo.
      cmdUi.enabled = doc && (id == 57643 ? doc->CanUndo() : doc->CanRedo());
      return true;
    }
    case 59392:
    case 32795:
    case 40978:
    case 40985: {
      QToolBar* bar = BarOfCommand(id);
      if (!bar) return false;  // the next handler on the route answers
      // Checked while the bar is not hidden.
      cmdUi.checked = !bar->isHidden();
      return true;
    }
    case 32791: cmdUi.checked = m_fmmMode != 0; return true;
    default: break;
  }
  // Ids without a rule fall through to the next handler, and RuleFor is only reached for ids
  // HasRule knows.
  if (!framecmd::HasRule(id)) return false;
  const int chipMode = m_app.GetChipMode();
  int slot = -1;
  switch (id) {
    // Chip mode 1 or 2 picks the first or second voice list; any other mode, including 3 and 5,
    // maps to kVoiceList3.
    case 32800: slot = chipMode == 1 ? kVoiceList1 : chipMode == 2 ? kVoiceList2 : kVoiceList3; break;
    case 32798: slot = kVoiceAssignMap; break;
    case 32796: slot = kStreamPcmAssignMap; break;
    case 32805: slot = kEventDensity; break;
    case 32831: slot = kStmSize; break;
    case 32797: slot = chipMode == 1 ? kMixer4 : kMixer16; break;
    case 40976: slot = kVelocityChange; break;
    default: break;
  }
  framecmd::State state;
  state.chipMode = chipMode;
  state.outputProfile = m_app.GetOutputProfile();
  state.modeSetting = ReadProfileSetting(profile_keys::kModeSetting);
  state.song = m_app.GetDocument() != nullptr;
  // IsDeviceIdle returns 0 while playing, so playing is its test against 0.
  state.playing = IsDeviceIdle() == 0;
  if (slot >= 0 && m_slots[slot]) {
    // The mixers and velocity dialog stay in their slots while hidden, so for them open means
    // visible. Any other slot that holds a window counts as open.
    const bool dialog = slot == kMixer4 || slot == kMixer16 || slot == kVelocityChange;
    state.windowOpen = dialog ? m_slots[slot]->IsWindowVisible() : true;
  }
  state.sendableVoices = HasSendableVoices();
  state.streamPcmWaves = HasStreamPcmWaves();
  const framecmd::Rule rule = framecmd::RuleFor(id, state);
  // A rule may leave enabled or checked unset, and then cmdUi keeps its current value for that
  // field.
  if (rule.enabled) cmdUi.enabled = *rule.enabled;
  if (rule.checked) cmdUi.checked = *rule.checked;
  return true;
}

// --- Tool windows --------------------------------------------------------------------------------

void CMainFrame::OnVoiceList() {
  // Modes 3 and 5 share the third voice list, and all three lists use resource 1008. Any other
  // chip mode opens nothing.
  switch (m_app.GetChipMode()) {
    case 1: OpenToolWindow(kVoiceList1, 1008); break;
    case 2: OpenToolWindow(kVoiceList2, 1008); break;
    case 3:
    case 5: OpenToolWindow(kVoiceList3, 1008); break;
    default: break;
  }
}

void CMainFrame::OnVoiceAssignMap() { OpenToolWindow(kVoiceAssignMap, 1005); }

void CMainFrame::OnStreamPcmAssignMap() { OpenToolWindow(kStreamPcmAssignMap, 1006); }

void CMainFrame::OnEventDensity() {
  const int p = m_app.GetOutputProfile();
  const bool limited = p == 1 || p == 2 || p == 3 || p == 6 || p == 8;
  // A fresh window on output profiles 1, 2, 3, 6 or 8 opens with setting 1000. An already open
  // one, or any other profile, passes 0, which OpenToolWindow treats as no open setting.
  OpenToolWindow(kEventDensity, 1016, m_slots[kEventDensity] || !limited ? 0 : 1000);
}

void CMainFrame::OnSTMSize() {
  // An existing window is only raised, and only a fresh one looks at the profile. Profiles 2, 3
  // and 8 open it with setting 8000, profile 5 with none, and any other profile does not open it.
  if (m_slots[kStmSize]) {
    OpenToolWindow(kStmSize, 1017);
    return;
  }
  const int p = m_app.GetOutputProfile();
  if (p == 2 || p == 3 || p == 8) OpenToolWindow(kStmSize, 1017, 8000);
  if (p == 5) OpenToolWindow(kStmSize, 1017);
}

void CMainFrame::ToggleDialog(int slot) {
  // The dialogs are built before the slot is read. If the slot is still empty nothing happens, and
  // a toggle only flips visibility, so the window keeps its slot.
  BuildToolDialogs();
  if (ui::IToolWindow* w = m_slots[slot]) w->ShowWindow(!w->IsWindowVisible());
}

void CMainFrame::OnMixer() { ToggleDialog(m_app.GetChipMode() == 1 ? kMixer4 : kMixer16); }

void CMainFrame::OnVelocityChange() {
  const int chipMode = m_app.GetChipMode();
  // Works only with a song on chip modes 3 or 5; otherwise the command does nothing.
  if (m_app.GetDocument() && (chipMode == 3 || chipMode == 5)) ToggleDialog(kVelocityChange);
}

// --- Bars, undo, FMM -----------------------------------------------------------------------------

QToolBar* CMainFrame::BarOfCommand(int id) const {
  switch (id) {
    case 59392: return m_toolBar;
    case 32795: return m_controlBar;
    case 40978: return m_reportBarHost;
    case 40985: return m_volumeBar;
    default: return nullptr;
  }
}

void CMainFrame::ToggleBar(int commandId) {
  QToolBar* bar = BarOfCommand(commandId);
  if (!bar) return;
  // DockAtTop runs before every flip, whether the bar is about to be shown or hidden.
  DockAtTop(bar);
  bar->setVisible(bar->isHidden());
}

void CMainFrame::OnEditUndoRedo() {
  if (CKZ1Doc* doc = m_app.GetDocument()) doc->UndoRedo();
}

// Resets the section combo to its first entry and sets each cue point of the song to kNoCue,
// skipping cues already empty.
void CMainFrame::ClearCuePoints() {
  if (auto* sections = ui::item<QComboBox>(m_controlBar, 1377); sections && sections->count() > 0)
    sections->setCurrentIndex(0);
  if (CKZ1Doc* doc = m_app.GetDocument()) {
    for (int k = 0; k < CKZ1Doc::kCueCount; ++k)
      if (doc->GetCuePoint(k) != CKZ1Doc::kNoCue) doc->SetCuePoint(k, CKZ1Doc::kNoCue, 0);
  }
}

int CMainFrame::SetFMMMode(int value) {
  // A repeated value returns at once without saving the setting, clearing cues or refreshing; the
  // result is 1 in either case.
  if (value == m_fmmMode) return 1;
  m_fmmMode = value;
  WriteProfileSetting(profile_keys::kFMMMode, value);
  ClearCuePoints();
  UpdateSongWindows();
  UpdateStatusPanes();
  return 1;
}

// The flip always changes the value, so SetFMMMode saves it, clears the cues and refreshes. The
// song's channel voices are then refreshed for the new mode and its modified flags set to 0. Cues
// are cleared again when the mode turns on.
void CMainFrame::OnCommand32791() {
  SetFMMMode(m_fmmMode ? 0 : 1);
  if (CKZ1Doc* doc = m_app.GetDocument()) {
    doc->RefreshChannelVoices(0);
    UpdateSongWindows();
    doc->SetModifiedFlags(0);
  }
  if (m_fmmMode) ClearCuePoints();
  UpdateSongWindows();
  UpdateStatusPanes();
}

// --- Voice transfers -----------------------------------------------------------------------------

bool CMainFrame::HasSendableVoices() const {
  CKZ1Doc* doc = m_app.GetDocument();
  if (!doc) return false;
  bool notes = false;
  for (int k = 0; k < 16 && !notes; ++k) notes = doc->GetChannelValue(k) != 0;
  if (!notes) return false;
  const CVoiceAssignTable& table = doc->GetVoiceAssignTable();
  for (int i = 0; i < CSongSetup::kVoiceItemCount; ++i)
    if (table.GetProgram(i) < 255) return true;
  return false;
}

bool CMainFrame::HasStreamPcmWaves() const { return stream_pcm::HasStreamPcmWaves(m_app.GetDocument()); }

void CMainFrame::OnSendAssignedVoiceMessage() {
  CKZ1Doc* doc = m_app.GetDocument();
  // Does nothing without a song or engine, or unless the confirmation is answered with kOk.
  if (!doc || !m_engine || platform::ShowMessage(kMsgConfirmSendVoices) != kOk) return;
  auto busy = platform::ui().ShowBusyPicture(kBusyTransfer);
  // The set sends each wave shape once, however many voices use it, and in ascending order.
  std::set<int> waveShapes;
  CVoiceAssignTable& table = doc->GetVoiceAssignTable();
  for (int i = 0; i < CSongSetup::kVoiceItemCount; ++i) {
    if (table.GetProgram(i) >= 255) continue;
    const CVoiceItem* item = table.GetVoiceItem(i);
    if (!item) continue;
    // Fixed-bank voices are not sent themselves, but their operators' wave shapes still are unless
    // the voice is PCM.
    if (!item->IsFixedBank()) m_engine->SendVoice(*item, 1);
    if (!item->IsPcm())
      for (int n = 1; n <= item->GetOperatorCount(); ++n) waveShapes.insert(item->GetOpWS(n));
  }
  for (int w : waveShapes) {
    const CNamedBlock* block = doc->GetWaveBlock(w);
    // Only shapes 0 to 31 that have a wave block in the song are sent, each through
    // SendBoardCommand0D followed by SendBoardData0C with the block's bytes.
    if (w < 0 || w > 31 || !block) continue;
    m_engine->SendBoardCommand0D(w);
    m_engine->SendBoardData0C(w, block->GetData(), block->GetSize());
  }
  doc->AddModifiedFlags(CKZ1Doc::kFlagUnsent);
}

// --- Voice clip ----------------------------------------------------------------------------------

void CMainFrame::PutVoiceClip(const uint8_t* record) {
  if (!record) return;
  // Copies exactly kVoiceClipSize bytes, so record must point to at least that many. A null record
  // leaves the clip as it was.
  std::memcpy(m_voiceClip.data(), record, kVoiceClipSize);
  m_voiceClipValid = true;
}

int CMainFrame::GetVoiceClip(uint8_t* record) const {
  // Returns 0 and leaves record untouched until a clip has been put; otherwise it copies
  // kVoiceClipSize bytes and returns 1.
  if (!m_voiceClipValid || !record) return 0;
  std::memcpy(record, m_voiceClip.data(), kVoiceClipSize);
  return 1;
}

// --- Dropped files -------------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted here; non-local URLs and file types are filtered only on
  // drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  // The drop is accepted even when no local file remains, and OnDropFiles then rejects the empty
  // list.
  event->acceptProposedAction();
  OnDropFiles(paths);
}

void CMainFrame::RefreshAll() {
  UpdateStatusPanes();
  UpdateReportBar();
  UpdateSongWindows();
  UpdateVoiceWindows();
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths) {
  // Drops are ignored while drops are disabled or the device is playing.
  if (!acceptDrops() || IsDeviceIdle() == 0) return;
  CDropAcceptGuard guard(this);
  activateWindow();
  // Exactly one path is opened. Several files, none, or a false answer from QueryCloseSong end the
  // drop before the document is replaced.
  if (paths.size() != 1 || !m_app.QueryCloseSong()) return;
  const std::string& path = paths.front();
  const int chipMode = m_app.GetChipMode();
  const bool gen3 = chipMode == 3 || chipMode == 5;
  const DropKind* kind = DropKindOf(path);
  // On chip modes 3 and 5 only the listed extensions may be opened. Other modes try any file and
  // use the kind only for the access log and the failure message.
  if (gen3 && !kind) {
    platform::ShowMessage(kMsgIllegalFileFormat);
    RefreshAll();
    return;
  }
  // The empty document is installed before reading, so OpenSongFile fills the one m_app holds. On
  // failure it is removed again, leaving no song.
  m_app.SetDocument(std::make_unique<CKZ1Doc>());
  // Chip mode 1 passes mask 15; every other mode passes 0xFFFF.
  const int mask = chipMode == 1 ? 15 : 0xFFFF;
  if (m_app.OpenSongFile(*m_app.GetDocument(), path, mask, kDroppedOpenKind)) {
    OpenSongWindow();
    RefreshAll();
    if (kind) platform::messages().AddAccessLog(kind->logId, path, {});
    return;
  }
  m_app.SetDocument(nullptr);
  const int profile = m_app.GetOutputProfile();
  // After a failed open, .K3N and .K5N get the illegal-format message. Other files get a message
  // only on chip modes 3 and 5: the MFi one on profiles 1, 6 and 7, the illegal-format one on
  // other profiles. On other modes nothing is shown.
  if (kind && IsNativeKind(*kind)) {
    platform::ShowMessage(kMsgIllegalFileFormat);
  } else if (gen3) {
    platform::ShowMessage(profile == 1 || profile == 6 || profile == 7 ? kMsgIllegalMfiFile : kMsgIllegalFileFormat);
  }
  RefreshAll();
}
