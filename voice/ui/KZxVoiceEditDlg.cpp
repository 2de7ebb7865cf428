/*
 * A property sheet that edits one voice on an FM page and, in some profiles, a PCM page, and
 * passes edits on to the main frame's output engine. Init copies the voice into an unedited
 * reference and a working copy, and gives both pages pointers to them and to the shared MV,
 * velocity and GT values. DoModal must follow Init: it refuses some voices, switches the sound
 * device, sends bank and program, runs the dialog and then restores the device. Each Send call
 * reaches the engine only when IdleBoard returns it. User waves for shapes 0..31 go to the board,
 * or are kept here for Audition.
 */
#include "voice/ui/KZxVoiceEditDlg.h"

#include "app/core/MainFrame.h"
#include "app/core/OutputEngine.h"
#include "app/core/TrillotApp.h"
#include "device/EmuPlayer.h"
#include "platform/host/HostServices.h"
#include "song/MemStream.h"
#include "song/document/KZ1Doc.h"
#include "uikit/UiText.h"
#include "voice/VoiceEditRules.h"
#include "voice/ui/KZxVoiceEditPropertyPageFM.h"
#include "voice/ui/KZxVoiceEditPropertyPagePCM.h"

using voiceedit::IsFullProfile;
using voiceedit::IsPhraseProfile;

// The unnamed int parameter is ignored; the editor values are read only when the shell carries an
// application.
CKZxVoiceEditDlg::CKZxVoiceEditDlg(const QString& caption, QWidget* parent, int, VoiceEditShell shell)
    : ui::PropertySheet(caption, parent), m_shell(shell) {
  if (m_shell.app) {
    m_mv = static_cast<uint8_t>(m_shell.app->GetEditorMasterVolume());
    m_velocity = static_cast<uint8_t>(m_shell.app->GetEditorVelocity());
    m_gt = static_cast<uint8_t>(m_shell.app->GetEditorGateTime());
  }
  m_fm = new CKZxVoiceEdit_PropertyPageFM(this);
  m_pcm = new CKZxVoiceEdit_PropertyPagePCM(this);
  const int profile = platform::settings().GetOutputProfile();
  // Pages are added only when chip mode is 3; otherwise PageCount stays 0 and DoModal returns 2
  // without showing anything.
  if (platform::settings().GetChipMode() == 3) {
    AddPage(m_fm, ui::T("T2014.caption"));
    if (!IsPhraseProfile(profile)) AddPage(m_pcm, ui::T("T2015.caption"));
  }
  // A page the sheet does not show stays a hidden child, so that it still goes with the sheet.
  if (IndexOf(m_fm) < 0) m_fm->hide();
  if (IndexOf(m_pcm) < 0) m_pcm->hide();
}

// SendMasterVolume does nothing unless IdleBoard finds an idle engine of connection kind 1 or 2.
CKZxVoiceEditDlg::~CKZxVoiceEditDlg() {
  // The MV control's volume gives way to the application's again.
  SendMasterVolume(platform::settings().GetMasterVolume());
}

// Linear scan of the sheet's pages; -1 means the page was never added, for instance the PCM page
// under a phrase profile.
int CKZxVoiceEditDlg::IndexOf(const CVoiceEditPageBase* page) const {
  for (int i = 0; i < PageCount(); ++i)
    if (Page(i) == page) return i;
  return -1;
}

IOutputEngine* CKZxVoiceEditDlg::Engine() const {
  return m_shell.mainFrame ? m_shell.mainFrame->GetBoardDevice() : nullptr;
}

// Yields the engine only while it is not playing and its connection kind is 1 or 2. Each Send
// method below returns 1 without sending when this is null.
IOutputEngine* CKZxVoiceEditDlg::IdleBoard() const {
  IOutputEngine* e = Engine();
  if (!e || e->IsPlaying()) return nullptr;
  const int kind = e->GetConnectionKind();
  return (kind == 1 || kind == 2) ? e : nullptr;
}

// m_reference keeps the voice as opened, for Before Change and Cancel, while the pages edit
// m_working. The GT pointer is null outside the full profile, so the pages keep their own GT value
// then. The PCM page is left uninitialized in a phrase profile, where it is also never added.
int CKZxVoiceEditDlg::Init(const CVoiceItem& voice, int editSource, int) {
  m_editSource = editSource;
  m_msb = voice.GetBankMsb();
  m_lsb = voice.GetBankLsb();
  m_program = voice.GetProgram();
  m_editable = voice.IsUserEditable() ? 1 : 0;
  m_reference = voice;
  m_working = voice;
  const int profile = platform::settings().GetOutputProfile();
  uint8_t* gt = IsFullProfile(profile) ? &m_gt : nullptr;
  m_fm->Init(&m_reference, &m_working, m_editSource, m_editable, &m_mv, &m_velocity, gt);
  if (!IsPhraseProfile(profile)) m_pcm->Init(&m_reference, &m_working, m_editSource, m_editable, &m_mv, &m_velocity, gt);
  return 1;
}

// A drum voice opens only with a note in 13..91; note 12 or 92 refuses. An engine that is playing,
// bank MSB 0 or a fixed bank also refuse, as does an ext flag of 1 while the mode setting is 2.
bool CKZxVoiceEditDlg::RefusesToOpen() const {
  IOutputEngine* e = Engine();
  if (e && e->IsPlaying()) return true;
  if (m_msb == 0) return true;
  if (m_working.IsFixedBank()) return true;
  if (m_working.IsDrum() && (m_working.GetNote() < 13 || m_working.GetNote() > 91)) return true;
  return platform::profile().GetProfileInt("Setting", "KZ-3_ModeSetting", 0) == 2 && m_working.GetExtFlag() == 1;
}

// Returns 2 on refusal or cancel and 1 on accept. The device switch comes before the bank select
// and program change on channel 0, and the saved connection is put back after exec. The return
// values of SwitchSoundDevice are not checked.
int CKZxVoiceEditDlg::DoModal() {
  if (RefusesToOpen() || PageCount() == 0) return 2;
  SwitchSoundDevice(1);
  SendBankSelect(0, m_msb, m_lsb);
  SendProgramChange(0, m_program);
  m_running = true;
  SelectPageForVoice();
  ShowCurrentPage();
  const int result = exec() == QDialog::Accepted ? 1 : 2;
  m_running = false;
  SwitchSoundDevice(0);
  return result;
}

// OnSetActive runs only for a page not yet opened, so showing the dialog does not reload a page
// that is already open.
void CKZxVoiceEditDlg::ShowCurrentPage() {
  const int i = ActiveIndex();
  if (i < 0) return;
  auto* page = static_cast<CVoiceEditPageBase*>(Page(i));
  if (!page->IsOpened()) page->OnSetActive();
}

// Full profile: a voice with the ext flag keeps the current page (0); otherwise the page matching
// IsPcm is activated, but not again if it is already active. Phrase profile: always the FM page,
// re-activated only for a PCM voice. Other profiles: the matching page, re-activated even when
// active. Returns 1 when a page was activated.
int CKZxVoiceEditDlg::SelectPageForVoice() {
  const int profile = platform::settings().GetOutputProfile();
  auto activate = [this](CVoiceEditPageBase* page, bool evenWhenActive) {
    const int index = IndexOf(page);
    // A page missing from the sheet is never activated and gives 0.
    if (index < 0) return 0;
    if (index == ActiveIndex() && !evenWhenActive) return 0;
    if (index == ActiveIndex()) {
      page->OnSetActive();
      return 1;
    }
    return SetActivePage(index) ? 1 : 0;
  };
  const bool pcm = m_reference.IsPcm() != 0;
  if (IsFullProfile(profile)) {
    if (m_reference.GetExtFlag()) return 0;
    return activate(pcm ? static_cast<CVoiceEditPageBase*>(m_pcm) : m_fm, false);
  }
  if (IsPhraseProfile(profile)) return activate(m_fm, pcm);
  return activate(pcm ? static_cast<CVoiceEditPageBase*>(m_pcm) : m_fm, true);
}

int CKZxVoiceEditDlg::SendBankSelect(int channel, int msb, int lsb) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendBankSelect(channel, msb, lsb) : 1;
}

int CKZxVoiceEditDlg::SendProgramChange(int channel, int program) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendProgramChange(channel, program) : 1;
}

int CKZxVoiceEditDlg::SendMasterVolume(int value) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendBoardCommand09(value) : 1;
}

int CKZxVoiceEditDlg::SendVoice(const CVoiceItem& voice) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendVoice(voice, 0) : 1;
}

int CKZxVoiceEditDlg::SendVoiceParams(const CVoiceItem& voice) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendVoiceParams(voice) : 1;
}

int CKZxVoiceEditDlg::SendBankVoices(const CVoiceItem& voice) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendBankVoices(voice) : 1;
}

int CKZxVoiceEditDlg::SendWaveId(int waveId) {
  IOutputEngine* e = IdleBoard();
  return e ? e->SendBoardCommand04(waveId) : 1;
}

// Null outside 0..31 or when no wave is held for that shape.
const CNamedBlock* CKZxVoiceEditDlg::GetUserWave(int shape) const {
  return shape >= 0 && shape < 32 ? m_userWaves[static_cast<size_t>(shape)].get() : nullptr;
}

// With an idle board the data goes straight to it. Otherwise, with connection kind 3, a copy
// replaces any wave held for the shape. Any other case drops the data, and every path returns 1.
int CKZxVoiceEditDlg::SetUserWave(int shape, const uint8_t* bytes, uint32_t size) {
  IOutputEngine* e = Engine();
  if (!e || shape < 0 || shape >= 32) return 1;
  const int kind = e->GetConnectionKind();
  if (IdleBoard()) {
    e->SendBoardData0C(shape, bytes, size);
  } else if (kind == 3) {
    auto block = std::make_unique<CNamedBlock>();
    block->SetData(bytes, size);
    m_userWaves[static_cast<size_t>(shape)] = std::move(block);
  }
  return 1;
}

// Mirrors SetUserWave: deletes on an idle board, or drops the held copy under connection kind 3.
int CKZxVoiceEditDlg::DeleteUserWave(int shape) {
  IOutputEngine* e = Engine();
  if (!e || shape < 0 || shape >= 32) return 1;
  if (IdleBoard()) {
    e->SendBoardCommand0D(shape);
  } else if (e->GetConnectionKind() == 3) {
    m_userWaves[static_cast<size_t>(shape)].reset();
  }
  return 1;
}

// Works only with connection kind 3 and a player. The held user waves and the voice are built into
// an in-memory image, and the player is stopped, closed and unloaded before that image is loaded,
// opened, put on standby and started. Returns 1 either way.
int CKZxVoiceEditDlg::Audition(int unused, int note, int masterVolume, int velocity, uint32_t gateMs,
                               const CVoiceItem& voice) {
  IOutputEngine* e = Engine();
  CEmuPlayer* player = e ? e->GetPlayer() : nullptr;
  if (!e || e->GetConnectionKind() != 3 || !player) return 1;
  AuditionUserWaves waves{};
  for (size_t i = 0; i < waves.size(); ++i) waves[i] = m_userWaves[i].get();
  CMemStream image;
  BuildAuditionVelk(waves, image, unused, note, masterVolume, velocity, gateMs, voice);
  player->Stop(0);
  player->Close(0);
  player->Unload(0);
  player->Load(image.GetData(), image.GetSize(), 1, nullptr, 0);
  player->Open(0, 0);
  player->Standby(0);
  player->Start(0);
  return 1;
}

// Opening: profiles 1, 6 and 7 need maker 2 or 4, and other profiles must be 2..5 or 8; for
// example, profile 6 with maker 3 returns 0. It then posts the stop command and saves the
// connection kind. Kinds 0..2 need no switch; kinds 3 and 4 shut the player down and set up device
// 3 or 5. Closing skips the profile check and works only from m_savedKind.
int CKZxVoiceEditDlg::SwitchSoundDevice(int opening) {
  IOutputEngine* e = Engine();
  if (opening == 1) {
    const int profile = platform::settings().GetOutputProfile();
    const int maker = platform::settings().GetMakerID();
    if (profile == 1 || profile == 6 || profile == 7) {
      if (maker != 2 && maker != 4) return 0;
    } else if (profile < 2 || profile > 8 || profile == 6 || profile == 7) {
      return 0;
    }
    if (m_shell.mainFrame) m_shell.mainFrame->PostCommand(kStopCommand);
    m_savedKind = e ? e->GetConnectionKind() : 0;
    if (m_savedKind >= 0 && m_savedKind <= 2) return 1;
    if (m_savedKind != 3 && m_savedKind != 4) return 0;
    if (CEmuPlayer* player = e->GetPlayer()) player->Shutdown(1);
    return e->SetupSoundDevice(m_savedKind == 3 ? 3 : 5);
  }
  if (m_savedKind >= 0 && m_savedKind <= 2) return 1;
  if ((m_savedKind != 3 && m_savedKind != 4) || !e) return 0;
  if (CEmuPlayer* player = e->GetPlayer()) player->Shutdown(1);
  const int result = e->SetupSoundDevice(m_savedKind);
  // Only a successful restore reloads the volume bar and adds modified flag 2 to the registered
  // document.
  if (result == 1) {
    if (m_shell.mainFrame) m_shell.mainFrame->LoadVolumeBar(1);
    if (CKZ1Doc* doc = platform::registry().document) doc->AddModifiedFlags(2);
  }
  return result;
}

// Does nothing without an application in the shell.
void CKZxVoiceEditDlg::StoreEditorValues(int mv, int velocity, int gt) {
  if (!m_shell.app) return;
  m_shell.app->SetEditorMasterVolume(mv);
  m_shell.app->SetEditorVelocity(velocity);
  m_shell.app->SetEditorGateTime(gt);
}
