// The main window's player notifications, the refresh of the other windows, its tool-window
// slots, its own commands and the Space key.
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>

#include "app/core/AppPlayState.h"
#include "app/core/MenuEdits.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DropAcceptGuard.h"
#include "uikit/MdiArrange.h"
#include "uikit/QtNotifySink.h"
#include "uikit/UiText.h"

namespace {

// Turns player notifications into play-position updates, repeats and stops, and refreshes the song
// and voice windows from the document. It manages the tool-window slots in m_slots, opening,
// raising, closing and clearing them as windows come and go, and nulls a slot when its window
// goes. The frame's own menu commands go on to RunFrameCommand and UpdateFrameCommand. Chip-mode
// and channel-mode changes reach each window in a slot and the deferred dialog calls, and the
// Space key starts or stops play.
constexpr int kMsgUnexpectedProblem = 7081;
constexpr int kAccessLogCommand = 40980;
constexpr int kCascadeCommand = 57650;
constexpr int kTileCommand = 57651;
constexpr int kExitCommand = 57665;
constexpr int kAccessLogResource = 2551;
constexpr int kDirectPlayResource = 1012;

/// Sets the refresh flag for one refresh and clears it after, whatever happens inside.
class RefreshScope {
 public:
  RefreshScope() { appPlayState().suppressPositionPosts.store(true); }
  ~RefreshScope() { appPlayState().suppressPositionPosts.store(false); }
  // Copying is deleted so each raise of the flag is paired with exactly one lowering.
  RefreshScope(const RefreshScope&) = delete;
  RefreshScope& operator=(const RefreshScope&) = delete;
};

}  // namespace

// With a board link only wParam 0 and 1 act, and the engine cases below are never reached. A
// nonzero lParam with a song refreshes the position from the board; anything else stops. Every
// path returns 1.
int CMainFrame::OnPlayerNotify(intptr_t wParam, intptr_t lParam) {
  CKZ1Doc* doc = m_app.GetDocument();
  if (m_app.HasBoardLink()) {
    if (wParam == 0) {
      // The board's handshake failed: the program ends as a failed start does.
      m_app.NoteBoardSilent();
      platform::ShowMessage(kMsgUnexpectedProblem);
      m_app.ExitProcess(2);
      return 1;
    }
    if (wParam == 1) {
      if (lParam != 0 && doc) {
        RefreshScope scope;
        appPlayState().playPositionMs.store(m_app.GetBoardPlaybackState());
        UpdateSongWindows();
        UpdateStatusPanes();
        repaint();
      } else {
        OnStop();
      }
    }
    return 1;
  }
  // A direct-play window counts as something playing even when there is no song.
  const bool songOrDirect = doc || m_slots[kDirectPlay];
  switch (wParam) {
    case 8: {
      if (!m_engine || !songOrDirect) {
        OnStop();
        return 1;
      }
      // When PlayPositionRefresh returns true nothing more is done on this notification.
      if (PlayPositionRefresh()) return 1;
      RefreshScope scope;
      const int chipMode = m_app.GetChipMode();
      const int profile = m_app.GetOutputProfile();
      // Chip mode 3 on profiles other than 4 and 6, and chip mode 5 on any profile, take the
      // position from the board plus the first section start and the board value. E.g. 500 with
      // start 1000 and value 20 stores 1520; if ReadBoardInfo fails the stored position is
      // unchanged.
      if ((chipMode == 3 && profile != 4 && profile != 6) || chipMode == 5) {
        uint32_t position = 0;
        if (m_engine->ReadBoardInfo(&position, nullptr, nullptr, nullptr)) {
          if (doc) position += doc->GetSectionStartTime(0, 0) + static_cast<uint32_t>(doc->GetBoardValue());
          appPlayState().playPositionMs.store(position);
        }
      } else {
        appPlayState().playPositionMs.store(m_engine->GetPlayPosition());
      }
      UpdateSongWindows();
      UpdateStatusPanes();
      repaint();
      return 1;
    }
    case 9:
      // With repeat on, the engine's start moves to the selected section's start plus the board
      // value; with repeat off the end of play stops.
      if (appPlayState().repeat.load()) {
        if (doc && m_engine) {
          const uint32_t start = doc->GetSectionStartTime(GetSelectedSection(), 0);
          m_engine->SetStartTime(1, start + static_cast<uint32_t>(doc->GetBoardValue()));
        }
      } else {
        OnStop();
      }
      return 1;
    case 10:
      if (m_engine && songOrDirect && m_sink) m_sink->RemovePosted(platform::kWmPlaySecond);
      return 1;
    default: return 1;
  }
}

void CMainFrame::RefreshChannelTables() {
  CKZ1Doc* doc = m_app.GetDocument();
  if (!doc) return;
  // Copies at most 16 channels and never more than m_channelCount, keeping the low 8 bits of each
  // bank and program value.
  for (int k = 0; k < m_channelCount && k < 16; ++k) {
    m_bankMsb[k] = static_cast<uint32_t>(doc->GetChannelBankMsb(k)) & 0xFF;
    m_bankLsb[k] = static_cast<uint32_t>(doc->GetChannelBankLsb(k)) & 0xFF;
    m_program[k] = static_cast<uint32_t>(doc->GetChannelProgram(k)) & 0xFF;
  }
}

void CMainFrame::RefreshSlots(std::initializer_list<int> slotList) {
  for (int slot : slotList)
    if (ui::IToolWindow* w = m_slots[slot]) w->Refresh();
}

void CMainFrame::UpdateSongWindows() {
  RefreshChannelTables();
  // Both update methods defer a refresh to the dialogs and refresh the listed windows at once.
  // This one covers the song-side windows and the access log; UpdateVoiceWindows covers the voice
  // lists instead.
  DeferDialogCall({DialogCall::kRefresh, 0});
  RefreshSlots({kSongWindow, kPianoRoll, kEventList, kMixer4, kMixer16, kVoiceAssignMap, kStreamPcmAssignMap,
                kEventDensity, kStmSize, kAccessLog});
}

void CMainFrame::UpdateVoiceWindows() {
  RefreshChannelTables();
  DeferDialogCall({DialogCall::kRefresh, 0});
  RefreshSlots({kSongWindow, kPianoRoll, kVoiceList1, kVoiceList2, kVoiceList3, kMixer4, kMixer16, kVoiceAssignMap,
                kStreamPcmAssignMap});
}

void CMainFrame::CloseToolWindows() {
  // Playback stops before the windows close. Each closed slot is nulled, so a later OpenToolWindow
  // makes a new window; the mixers and velocity dialog are not listed and stay in their slots.
  OnStop();
  for (int slot : {kPianoRoll, kEventList, kTextScore, kVoiceAssignMap, kStreamPcmAssignMap, kEventDensity, kStmSize,
                   kDirectPlay, kSongWindow}) {
    if (ui::IToolWindow* w = m_slots[slot]) {
      w->CloseWindow();
      m_slots[slot] = nullptr;
    }
  }
  setWindowTitle(QStringLiteral("Trillot"));
  // The song goes: its figures and its Play with it, before the next song's file is chosen and
  // read (whose messages may come up meanwhile).
  m_songClosed = true;
  UpdateStatusPanes();
  UpdateReportBar();
}

// Returns null once CloseToolWindows has set m_songClosed, even if m_app still holds a document.
CKZ1Doc* CMainFrame::ShownSong() const { return m_songClosed ? nullptr : m_app.GetDocument(); }

bool CMainFrame::OpenDirectPlay(const std::string& path) {
  // Play is reset to the start before the window opens; the result is false when no window could
  // be made.
  PlayFromTheStart();
  ui::IToolWindow* w = OpenToolWindow(kDirectPlay, kDirectPlayResource);
  if (w) w->Widget()->setWindowFilePath(ui::Q(path));
  OnUpdateFrameTitle();
  return w != nullptr;
}

bool CMainFrame::SongMenuHasCommand(int commandId) const {
  auto it = m_menus.find(kSongMenu);
  return it != m_menus.end() && it->second.FindCommand(commandId) != nullptr;
}

void CMainFrame::ResetEditorDialogs() {
  // The two assign maps are closed and their slots nulled, while the mixers and velocity dialog
  // are reset and hidden but kept.
  for (int slot : {kVoiceAssignMap, kStreamPcmAssignMap}) {
    if (ui::IToolWindow* w = m_slots[slot]) {
      w->CloseWindow();
      m_slots[slot] = nullptr;
    }
  }
  DeferDialogCall({DialogCall::kReset, 0});
  for (int slot : {kMixer4, kMixer16, kVelocityChange}) {
    if (ui::IToolWindow* w = m_slots[slot]) {
      w->Reset();
      w->ShowWindow(false);
    }
  }
}

void CMainFrame::OnFileAccessLog() {
  // Toggles: an open log is closed and its slot nulled, otherwise a new one is opened.
  if (ui::IToolWindow* log = m_slots[kAccessLog]) {
    log->CloseWindow();
    m_slots[kAccessLog] = nullptr;
    return;
  }
  OpenToolWindow(kAccessLog, kAccessLogResource);
}

void CMainFrame::OnUpdateFileAccessLog(ui::CmdUI& cmdUi) const { cmdUi.checked = m_slots[kAccessLog] != nullptr; }

void CMainFrame::SetSlot(int slot, ui::IToolWindow* window) {
  // Out-of-range slots are ignored.
  if (slot >= 0 && slot < kSlotCount) m_slots[slot] = window;
}

// Only the first slot whose class name matches stateName is updated. A null frame clears the slot
// only when the slot is empty or holds an MdiFrame, so a window of another kind stays.
void CMainFrame::SetFrameSlot(const std::string& stateName, ui::MdiFrame* frame) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (stateName != SlotClassNames()[slot]) continue;
    const bool directPlayGoes = slot == kDirectPlay && !frame && m_slots[slot];
    if (frame || m_slots[slot] == nullptr || dynamic_cast<ui::MdiFrame*>(m_slots[slot])) m_slots[slot] = frame;
    // With the played file gone the frame shows no song, as at a fresh start.
    if (directPlayGoes && !m_slots[slot]) {
      OnUpdateFrameTitle();
      UpdateStatusPanes();
    }
    return;
  }
}

// Reuses the window already in the slot, showing it and making it the active MDI subwindow, and
// ignores setting then. Otherwise it creates one through the registry by the slot's class name. A
// subwindow is added to the MDI area and shown there; any other window shows itself.
ui::IToolWindow* CMainFrame::OpenToolWindow(int slot, int resourceId, int setting) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  if (IsToolDialogSlot(slot)) BuildToolDialogs();
  if (ui::IToolWindow* open = m_slots[slot]) {
    open->ShowWindow(true);
    if (auto* sub = dynamic_cast<QMdiSubWindow*>(open->Widget()); sub && m_mdiArea) m_mdiArea->setActiveSubWindow(sub);
    return open;
  }
  ui::ToolWindowContext context{this, this, resourceId, setting};
  ui::IToolWindow* w = ui::ToolWindowRegistry::Instance().Create(SlotClassNames()[slot], context);
  if (!w) return nullptr;
  // If the slot was filled while the window was being created, that entry is kept and w is still
  // returned.
  if (!m_slots[slot]) m_slots[slot] = w;
  if (setting != 0) w->SetOpenSetting(setting);
  if (auto* sub = dynamic_cast<QMdiSubWindow*>(w->Widget()); sub && m_mdiArea) {
    m_mdiArea->addSubWindow(sub);
    if (auto* frame = dynamic_cast<ui::MdiFrame*>(sub)) frame->KeepRestoredPlacement();
    sub->show();
  } else {
    w->ShowWindow(true);
  }
  return w;
}

bool CMainFrame::PreTranslateMessage(QObject* watched, QEvent* event) {
  // Only a Space key press with no modal widget active is taken, and true is returned only when
  // play was started or stopped.
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || QApplication::activeModalWidget()) return false;
  // Only keys of the main window, its bars (floating ones too) and its children count.
  for (QWidget* w = widget; w != this; w = w->parentWidget()) {
    if (!w || (w->isWindow() && !qobject_cast<QToolBar*>(w))) return false;
  }
  // Space in the widget named c1383 is not taken here.
  if (widget->objectName() == QStringLiteral("c1383")) return false;
  CDropAcceptGuard guard(this);
  if (m_engine && m_engine->IsPlaying()) {
    OnStop();
  } else {
    OnPlay();
  }
  return true;
}

bool CMainFrame::HandlesCommand(int id) const {
  return HandlesFrameCommand(id) || id == kAccessLogCommand || id == kCascadeCommand || id == kTileCommand || id == kExitCommand;
}

bool CMainFrame::OnCommand(int id) {
  switch (id) {
    case kAccessLogCommand: OnFileAccessLog(); return true;
    case kCascadeCommand: ui::CascadeSubWindows(*m_mdiArea); return true;
    case kTileCommand: ui::TileSubWindows(*m_mdiArea); return true;
    case kExitCommand: close(); return true;
    default: return RunFrameCommand(id);
  }
}

bool CMainFrame::OnUpdate(int id, ui::CmdUI& cmdUi) {
  if (id != kAccessLogCommand) return UpdateFrameCommand(id, cmdUi);
  OnUpdateFileAccessLog(cmdUi);
  return true;
}

void CMainFrame::AccessLogChanged() {
  if (ui::IToolWindow* log = m_slots[kAccessLog]) log->ScrollToEnd();
}

void CMainFrame::ChipModeChanged(int chipMode) {
  // The frame applies the mode first, then the deferred dialogs and each window held in a slot.
  ApplyChipMode(chipMode);
  DeferDialogCall({DialogCall::kChipMode, chipMode});
  for (ui::IToolWindow* w : m_slots)
    if (w) w->SetChipMode(chipMode);
}

void CMainFrame::SetVelocityChannelMode(int mode) {
  DeferDialogCall({DialogCall::kChannelMode, mode});
  if (ui::IToolWindow* w = m_slots[kVelocityChange]) w->SetChannelMode(mode);
}

void CMainFrame::RebuildStreamSizeGraph() {
  if (ui::IToolWindow* w = m_slots[kStmSize]) w->RebuildGraph();
}
