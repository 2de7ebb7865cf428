// The control bar's handlers: Play, Stop, Rewind and Repeat, the tempo and time-base steps, the
// time-base rewrite and the section, TB, key-change and tempo-change combos.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/core/AppPlayState.h"
#include "device/BoardMonitor.h"
#include "platform/io/FileIo.h"
#include "app/core/MainFrameTables.h"
#include "app/core/SettingKeys.h"
#include "app/core/TimebaseRewrite.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "uikit/ActionRegistry.h"
#include "uikit/DialogTemplate.h"
#include "app/ui/NumberEdit.h"
#include "app/ui/TimeEdit.h"
#include "song/document/KZ1Doc.h"
#include "uikit/UiText.h"
#include "uikit/UpDownControl.h"

namespace {

// Passed to ShowBusyPicture while the song is sent to the serial board.
constexpr int kBusyTransfer = 6;
// Set on the board monitor while board playback runs. RunStop clears it.
constexpr uint32_t kMonitorPlaying = 1;
// The time bases the TB spin steps through, chosen by spin position 0 to 3.
constexpr int kTimeBasesMs[] = {1, 2, 4, 5};

// Chooses the send paths in PlayDirectFile, OnRewind, OnRepeat and OnDeltaposTBSpin.
bool IsGeneration3(int chipMode) { return chipMode == 3 || chipMode == 5; }

}  // namespace

// --- Play, Stop, Rewind, Repeat ----------------------------------------------------------------

void CMainFrame::RunPlay() {
  IsVolumeBarChanged();
  CKZ1Doc* doc = m_app.GetDocument();
  if (doc) {
    // A song with unsent changes and no time range set is rewound first, so it plays from the
    // section start.
    if (doc->TestModifiedFlags(CKZ1Doc::kFlagUnsent) && !HasTimeRange()) OnRewind();
    // For output kind 1, a failed send to the board abandons Play, and Stop does not get the
    // focus.
    if (GetOutputKind() == 1) {
      if (!PlayOnSerialBoard(*doc)) return;
    } else {
      {
        // The wait cursor lasts only for this block, that is, while RunStop runs.
        auto wait = platform::ui().ShowWaitCursor();
        RunStop();
      }
      // Must come after RunStop, which may have restarted MIDI thru for chip mode 3 with
      // connection kind 1.
      CloseMidiThru();
      if (m_engine) {
        // The loop mode must be set before Play, so the engine plays the selected section.
        m_engine->SetLoopMode(GetSelectedSection());
        m_engine->Play();
      }
    }
  } else if (m_slots[kDirectPlay]) {
    // Used with no document open, when a direct-play window exists.
    PlayDirectFile();
  }
  // This also enables the Stop action until the next update pass applies its rule again.
  FocusTransportButton(kStopCommand);
}

// Returns false only when a needed send fails; a missing sender callback counts as a failed send.
// An unreachable board still returns true, without starting playback.
bool CMainFrame::PlayOnSerialBoard(CKZ1Doc& doc) {
  if (doc.TestModifiedFlags(CKZ1Doc::kFlagUnsent)) {
    RunStop();
    auto busy = platform::ui().ShowBusyPicture(kBusyTransfer);
    // The frame is disabled during the send to block input, and re-enabled before the result is
    // checked.
    setEnabled(false);
    const int sent = m_sendSongToBoard ? m_sendSongToBoard() : 0;
    setEnabled(true);
    if (!sent) return false;
    doc.SetModifiedFlags(CKZ1Doc::kFlagUnsent);
  }
  if (m_app.CheckBoardLink()) {
    if (m_boardMonitor) m_boardMonitor->SetParam(0);
    // The monitor switches to the playing flag and the play period only if board playback actually
    // started.
    if (m_app.StartBoardPlayback() && m_boardMonitor) {
      m_boardMonitor->SetFlags(kMonitorPlaying);
      m_boardMonitor->SetPeriod(CBoardMonitor::kPlayPeriodMs);
    }
  }
  return true;
}

// The file is read and sent once. Later plays skip the send while directPlayImageSent stays true.
void CMainFrame::PlayDirectFile() {
  auto wait = platform::ui().ShowWaitCursor();
  RunStop();
  if (!appPlayState().directPlayImageSent.load()) {
    if (!HasTimeRange()) OnRewind();
    // The file path is the direct-play window's windowFilePath. A read failure returns without
    // playing.
    const auto read = platform::ReadWholeFile(m_slots[kDirectPlay]->Widget()->windowFilePath().toStdString());
    if (!read) return;
    const std::vector<uint8_t>& bytes = *read;
    if (IsGeneration3(m_app.GetChipMode()) && m_engine) {
      const auto size = static_cast<uint32_t>(bytes.size());
      // Output profile 4 uses SendSongToBoard2, and every other profile uses SendSongToBoard.
      const int sent = m_app.GetOutputProfile() == 4 ? m_engine->SendSongToBoard2(bytes.data(), size)
                                                     : m_engine->SendSongToBoard(bytes.data(), size);
      // Only a nonzero result marks the image as sent. For other chip modes the flag stays false,
      // so the check below returns and nothing plays.
      if (sent) appPlayState().directPlayImageSent.store(true);
    }
  }
  if (!appPlayState().directPlayImageSent.load() || !m_engine) return;
  CloseMidiThru();
  m_engine->SetLoopMode(GetSelectedSection());
  m_engine->PlayDirect();
}

// Clears both devices before stopping, so a later Start needs its devices set again, as RunStop
// does.
void CMainFrame::CloseMidiThru() {
  CMidiThru& thru = m_app.GetMidiThru();
  thru.SetInDevice(-1);
  thru.SetOutDevice(-1);
  thru.Stop();
}

// Output kind 2 stops the engine; any other kind resets the board link. The monitor goes back to
// the idle period only if that reset succeeds.
void CMainFrame::RunStop() {
  if (GetOutputKind() == 2) {
    if (m_engine) m_engine->Stop();
  } else if (m_app.ResetBoardLink() && m_boardMonitor) {
    m_boardMonitor->ClearFlags(kMonitorPlaying);
    m_boardMonitor->SetPeriod(CBoardMonitor::kIdlePeriodMs);
  }
  if (m_engine) {
    const int chipMode = m_app.GetChipMode();
    const int kind = m_engine->GetConnectionKind();
    // Only chip mode 3 with connection kind 1 restarts MIDI thru, using the devices stored in the
    // profile.
    if (chipMode == 3 && kind == 1) {
      CMidiThru& thru = m_app.GetMidiThru();
      thru.SetInDevice(ReadProfileSetting(profile_keys::kMIDIDeviceThruIn));
      thru.SetOutDevice(ReadProfileSetting(profile_keys::kMIDIDeviceThruOut));
      thru.Start();
    }
  }
  UpdateStatusPanes();
  FocusTransportButton(kPlayCommand);
}

void CMainFrame::OnRewind() {
  // The board is rewound only while a link exists.
  if (m_app.HasBoardLink()) m_app.RewindBoardPlayback();
  const int chipMode = m_app.GetChipMode();
  if (IsGeneration3(chipMode) && m_engine) {
    // Profile 4 resets channel values 1A and 13 for the last value and sets rewind. Other
    // generation-3 profiles send board value 0A instead.
    if (m_app.GetOutputProfile() == 4) {
      m_engine->SendChannelValue1A(m_engine->GetLastValue(), 0);
      m_engine->SendChannelValue13(m_engine->GetLastValue(), 0);
      m_engine->SetRewind(1);
    } else {
      m_engine->SendBoardValue0A(0, 0);
    }
  }
  // Clears any time range, so a later Play on an unsent song does not need to rewind again.
  ClearTimeRange();
  if (m_engine) {
    CKZ1Doc* doc = m_app.GetDocument();
    // The start is the selected section's start plus the document's board value. With a section
    // start of 1000 and a board value of 20, it is 1020; with no document, it is 0.
    const uint32_t start =
        doc ? doc->GetSectionStartTime(GetSelectedSection(), 0) + static_cast<uint32_t>(doc->GetBoardValue()) : 0;
    m_engine->SetPlayPosition(start);
    // The shared position is the one read back from the engine, not the computed start.
    appPlayState().playPositionMs.store(m_engine->GetPlayPosition());
  }
  // The song window and the piano roll scroll to the start, if they are built.
  for (int slot : {kSongWindow, kPianoRoll})
    if (ui::IToolWindow* w = m_slots[slot]) w->ScrollToStart();
  UpdateStatusPanes();
}

void CMainFrame::OnRepeat() {
  // A missing Repeat button counts as unchecked.
  auto* button = ui::item<QPushButton>(m_controlBar, 1383);
  const bool repeat = button && button->isChecked();
  appPlayState().repeat.store(repeat);
  if (!m_engine) return;
  if (IsGeneration3(m_app.GetChipMode()) && m_app.GetOutputProfile() == 4) {
    // Each of the four channels gets 0 when repeat is on and 1 when it is off. Every other setup
    // uses the board switch, with 1 meaning on.
    for (int channel = 0; channel < 4; ++channel) m_engine->SendChannelValue12(channel, repeat ? 0 : 1);
  } else {
    m_engine->SetBoardSwitch(repeat ? 1 : 0);
  }
  const int kind = m_engine->GetConnectionKind();
  // For connection kinds 2 to 4, a change of repeat also rewinds.
  if (kind >= 2 && kind <= 4) OnRewind();
}

void CMainFrame::OnUpdatePlay(ui::CmdUI& cmdUi) const {
  // Play needs an open song or a direct-play window and a nonzero IsDeviceIdle. Stop, below, needs
  // the opposite idle test, so with something open exactly one of them is enabled.
  const bool open = ShownSong() || m_slots[kDirectPlay];
  cmdUi.enabled = open && IsDeviceIdle() != 0;
}

void CMainFrame::OnUpdateStop(ui::CmdUI& cmdUi) const {
  const bool open = ShownSong() || m_slots[kDirectPlay];
  cmdUi.enabled = open && IsDeviceIdle() == 0;
}

void CMainFrame::FocusTransportButton(int id) {
  // The button follows its action, which the next update pass sets by the rules again.
  m_actions->Action(id)->setEnabled(true);
  // The button takes the focus only while the frame is visible.
  if (auto* button = ui::item<QPushButton>(m_controlBar, id); button && isVisible())
    button->setFocus(Qt::OtherFocusReason);
}

// --- Tempo and time base -----------------------------------------------------------------------

void CMainFrame::OnDeltaposPhSpin(int position, int delta, bool& refuse) {
  // Refuses the step when there is no document or when the new index maps to tempo 0.
  CKZ1Doc* doc = m_app.GetDocument();
  const int tempo = doc ? doc->GetTempoFromIndex(position + delta) : 0;
  if (tempo == 0) {
    refuse = true;
    return;
  }
  // The tempo edit shows the new tempo as an unsigned number.
  if (auto* edit = ui::item<QLineEdit>(m_controlBar, 1392)) edit->setText(QString::number(static_cast<unsigned>(tempo)));
  doc->SetTempo(tempo);
  UpdateSongWindows();
  refuse = false;
}

void CMainFrame::OnDeltaposTBSpin(int position, int delta, bool& refuse) {
  // With no document, the step returns without setting refuse.
  CKZ1Doc* doc = m_app.GetDocument();
  if (!doc) return;
  const int chipMode = m_app.GetChipMode();
  // Chip modes 1 and 2 step through the table. Position 1 with delta +1 gives p = 2, a 4 ms time
  // base. The step is refused if p leaves 0 to 3, or if the document does not end up on that
  // value.
  if (chipMode == 1 || chipMode == 2) {
    const int p = position + delta;
    if (p < 0 || p > 3 || !doc->SetTimeBaseMs(kTimeBasesMs[p]) || doc->GetTimeBase() != kTimeBasesMs[p]) {
      refuse = true;
      return;
    }
    // The tempo index is recomputed for the new time base. Signals are blocked so that setting the
    // spin raises no change signal.
    const int index = doc->GetTempoIndex(doc->GetTempo());
    if (auto* spin = ui::item<ui::UpDownControl>(m_controlBar, 1393)) {
      const QSignalBlocker block(spin);
      spin->setValue(index);
    }
    // The edit shows the tempo at the recomputed index.
    if (auto* edit = ui::item<QLineEdit>(m_controlBar, 1392))
      edit->setText(QString::number(static_cast<unsigned>(doc->GetTempoFromIndex(index))));
    UpdateSongWindows();
    refuse = false;
    return;
  }
  // Other chip modes leave refuse as the caller passed it.
  if (!IsGeneration3(chipMode)) return;
  // Generation 3 steps through OnCtrlBarTimebase, with a floor of 1. For t = 2 and delta -3, the
  // result is max(-1, 1) = 1.
  const int t = doc->GetTimeBaseKZ3();
  if (delta > 0) OnCtrlBarTimebase(t + delta);
  if (delta < 0) OnCtrlBarTimebase(std::max(t + delta, 1));
}

// Returns 1 when the song's time base was rewritten, and 0 when the rewrite was refused. The
// document may be null here.
int CMainFrame::OnCtrlBarTimebase(int n) {
  CKZ1Doc* doc = m_app.GetDocument();
  if (!timebase::ChangeSongTimebase(doc, n)) return 0;
  UpdateSongWindows();
  UpdateStatusPanes();
  return 1;
}

// --- Combos --------------------------------------------------------------------------------------

void CMainFrame::OnSelchangeCombo1377() {
  CKZ1Doc* doc = m_app.GetDocument();
  if (!doc) return;
  const int profile = m_app.GetOutputProfile();
  const int k = GetSelectedSection();
  // For these profiles, the start and time of section 0 are sent first, then those of the selected
  // section. When section 0 is the selected one, it is sent twice.
  if (m_engine && (profile == 2 || profile == 3 || profile == 4 || profile == 5 || profile == 8)) {
    for (int section : {0, k}) {
      m_engine->SendBoardValue06(doc->GetCueSectionStart(section, 1));
      m_engine->SendBoardValue07(doc->GetCueSectionTime(section, 1));
    }
  }
  // Uses the cue data with second argument 1, while the play position below uses argument 0.
  SetTimeRange(doc->GetCueSectionStart(k, 1), doc->GetCueSectionTime(k, 1));
  // For output formats up to 5, the engine is repositioned to the selected section's start plus
  // the board value.
  if (ReadProfileSetting(profile_keys::kOutputFormat) <= 5 && m_engine) {
    m_engine->SendBoardValue0A(0, 0);
    m_engine->SetPlayPosition(doc->GetCueSectionStart(k, 0) + static_cast<uint32_t>(doc->GetBoardValue()));
  }
  // Ends with a full rewind, which also resets the board and the scrolled windows.
  OnRewind();
}

void CMainFrame::OnSelchangeTBCombo() {
  // After the profile parameters are read, the song is marked unsent, so the next Play on the
  // serial board sends it again first.
  m_app.GetProfileParam();
  if (CKZ1Doc* doc = m_app.GetDocument()) doc->AddModifiedFlags(CKZ1Doc::kFlagUnsent);
}

void CMainFrame::OnSelchangeKCCombo() {
  // Sends the key change currently chosen in the combo.
  if (m_engine) m_engine->SendBoardParam03_11(GetKeyChange());
}

void CMainFrame::OnSelchangeTCCombo() {
  // Sends the tempo change currently chosen in the combo.
  if (m_engine) m_engine->SendBoardParam03_10(GetTempoChange());
}

// Wires each control-bar widget to its handler. Calling it twice would connect each handler twice.
void CMainFrame::ConnectControlBar() {
  for (int command : {kRewindCommand, kStopCommand, kPlayCommand}) {
    // The Rewind, Stop and Play buttons must exist, because they are used without a check.
    auto* button = ui::item<QPushButton>(m_controlBar, command);
    QAction* action = m_actions->Action(command);
    // The buttons follow their commands' state, as the bar's update handlers set it.
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    // Sets the initial state once; after that, the router re-evaluates the command whenever the
    // application goes idle.
    const bool enabled = m_router->Update(command).enabled;
    action->setEnabled(enabled);
    button->setEnabled(enabled);
    m_router->TrackOnIdle(command);
  }
  if (auto* repeat = ui::item<QPushButton>(m_controlBar, 1383))
    connect(repeat, &QPushButton::clicked, this, [this] { OnRepeat(); });
  if (auto* tempo = ui::item<ui::UpDownControl>(m_controlBar, 1393))
    tempo->SetDeltaPos([this](int pos, int delta, bool& refuse) { OnDeltaposPhSpin(pos, delta, refuse); });
  if (auto* tb = ui::item<ui::UpDownControl>(m_controlBar, 1396))
    tb->SetDeltaPos([this](int pos, int delta, bool& refuse) { OnDeltaposTBSpin(pos, delta, refuse); });
  // Values above 0x7FFFFFFF are clamped to fit an int, so 0xFFFFFFFF becomes 2147483647.
  m_timeBase->SetHandler([this](uint32_t n) { return OnCtrlBarTimebase(static_cast<int>(std::min<uint32_t>(n, 0x7FFFFFFF))); });
  // Combo ids paired with the member handler each one calls.
  const std::pair<int, void (CMainFrame::*)()> combos[] = {{1377, &CMainFrame::OnSelchangeCombo1377},
                                                            {2217, &CMainFrame::OnSelchangeTBCombo},
                                                            {2152, &CMainFrame::OnSelchangeKCCombo},
                                                            {2556, &CMainFrame::OnSelchangeTCCombo}};
  for (auto [id, handler] : combos) {
    // Only the user's choice is a selection change; the program's own fills are not.
    if (auto* combo = ui::item<QComboBox>(m_controlBar, id))
      connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, h = handler] { (this->*h)(); });
  }
}
