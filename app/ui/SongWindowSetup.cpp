/*
 * Connects the song windows, mixers and edit dialogs to the main frame through one shared
 * MainFrameSongWindowHost held in g_host. RegisterSongWindows must run first: it makes the host
 * for the given app, registers window factories that attach the host to the context's main window
 * as they build, and installs the app's dialog callbacks. The host forwards each request to its
 * frame when one is attached and gives a fixed answer otherwise, and as a command target it runs
 * three edit commands on the app. The screenshot openers give null without a host; the song window
 * opener uses a host that has no slots, opens nothing and posts nothing.
 */
#include "app/ui/SongWindowSetup.h"

#include <QMdiArea>
#include <memory>

#include "app/core/AppPlayState.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "song/VoiceItem.h"
#include "song/document/KZ1Doc.h"
#include "uikit/ToolWindow.h"
#include "uikit/UiText.h"
#include "views/ChannelStatusDlg.h"
#include "views/ChildFrame.h"
#include "views/EListView.h"
#include "views/Mixer16Dlg.h"
#include "views/MixerDlg.h"
#include "views/PRollPane.h"
#include "views/RegionEditDlg.h"
#include "views/TransposeDlg.h"
#include "voice/ui/KZxVoiceEditDlg.h"
#include "voice/ui/VoiceWindowRegistration.h"

namespace {

// HandlesCommand and OnCommand both test these ids, so a new id must go into both.
constexpr int kEditTranspose = 32770;
constexpr int kEditDuplicateMove = 32768;
constexpr int kEditErase = 32769;

// The factories, the dialog callbacks and RunRegionEdit dereference it without a check, so they
// rely on RegisterSongWindows having run.
std::unique_ptr<MainFrameSongWindowHost> g_host;

/// The main-frame slot of a class name; the text score answers to its class name too.
int SlotOf(const std::string& className) {
  // The text score is matched before the name table is scanned; an unknown name gives -1.
  if (className == "CKZ1TextScoreFrm") return CMainFrame::kTextScore;
  const auto& names = CMainFrame::SlotClassNames();
  for (int slot = 0; slot < CMainFrame::kSlotCount; ++slot)
    if (className == names[static_cast<size_t>(slot)]) return slot;
  return -1;
}

MainFrameSongWindowHost& HostFor(const ui::ToolWindowContext& context) {
  // dynamic_cast gives null when the main window is not a CMainFrame, and Attach then keeps the
  // frame it already has.
  g_host->Attach(dynamic_cast<CMainFrame*>(context.mainWindow));
  return *g_host;
}

/// The registry's factory of an MDI frame class made on the host.
template <typename Frame>
ui::ToolWindowRegistry::Factory FrameFactory() {
  return [](const ui::ToolWindowContext& context) -> ui::IToolWindow* { return new Frame(HostFor(context)); };
}

template <typename Mixer>
ui::ToolWindowRegistry::Factory MixerFactory() {
  return [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    return new Mixer(HostFor(context), context.mainWindow);
  };
}

bool RunRegionEdit(int mode, CTrillotApp::RegionEditAnswer& answer) {
  // The answer is filled only on acceptance; a cancel returns false and leaves it untouched.
  CRegionEditDlg dialog(*g_host, g_host->Frame());
  dialog.SetMode(mode);
  if (dialog.exec() != QDialog::Accepted) return false;
  answer.sourceChannel = dialog.GetSourceChannel();
  answer.from = dialog.GetPosition(0);
  answer.to = dialog.GetPosition(1);
  answer.targetChannel = dialog.GetTargetChannel();
  answer.target = dialog.GetPosition(2);
  answer.option = dialog.GetOption();
  return true;
}

/// The song window's voice editor of chip modes 3 and 5.
int EditVoice(CTrillotApp& app, CVoiceItem& voice) {
  CKZxVoiceEditDlg sheet(ui::T("vedit.caption"), g_host->Frame(), 0, VoiceEditShell{&app, app.GetMainFrame()});
  sheet.Init(voice, 2);
  // Only a result of 1 copies the edited voice back; any other result leaves the caller's voice
  // unchanged.
  if (sheet.DoModal() != 1) return 0;
  voice = sheet.GetVoice();
  return 1;
}

/// The program's host without its slots, so a picture's window leaves the real ones alone.
class ScreenshotHost final : public MainFrameSongWindowHost {
 public:
  // Copying the real host keeps its app and frame, so calls other than the three overridden below
  // still reach the real frame.
  explicit ScreenshotHost(const MainFrameSongWindowHost& real) : MainFrameSongWindowHost(real) {}
  ui::IFrameSlots* FrameSlots() const override { return nullptr; }
  ui::IToolWindow* OpenToolWindow(const std::string&, int) override { return nullptr; }
  void PostCommand(int) override {}
};

}  // namespace

void MainFrameSongWindowHost::Attach(CMainFrame* frame) {
  // Skipping null and the current frame keeps repeated factory calls from adding this host as a
  // command target again.
  if (!frame || frame == m_frame.data()) return;
  m_frame = frame;
  frame->AddCommandTarget(this);
}

CKZ1Doc* MainFrameSongWindowHost::Document() const { return m_app.GetDocument(); }

void MainFrameSongWindowHost::UpdateSongWindows() {
  if (m_frame) m_frame->UpdateSongWindows();
}

int MainFrameSongWindowHost::PlayPositionRefresh() const { return ::PlayPositionRefresh(); }

uint32_t MainFrameSongWindowHost::CurrentPlayPosition() const { return ::CurrentPlayPosition(); }

// With no frame the device counts as idle (1).
int MainFrameSongWindowHost::IsDeviceIdle() const { return m_frame ? m_frame->IsDeviceIdle() : 1; }

QFont MainFrameSongWindowHost::InterfaceFont() const {
  // Without a frame the font comes from AppSongViewHost, so views built before attaching still get
  // a font.
  return m_frame ? m_frame->InterfaceFont() : AppSongViewHost::Instance().InterfaceFont();
}

ui::IFrameSlots* MainFrameSongWindowHost::FrameSlots() const { return m_frame.data(); }

void MainFrameSongWindowHost::UpdateVoiceWindows() {
  if (m_frame) m_frame->UpdateVoiceWindows();
}

void MainFrameSongWindowHost::UpdateStatusPanes() {
  if (m_frame) m_frame->UpdateStatusPanes();
}

void MainFrameSongWindowHost::UpdateReportBar() {
  if (m_frame) m_frame->UpdateReportBar();
}

ui::IToolWindow* MainFrameSongWindowHost::FindToolWindow(const std::string& className) const {
  return m_frame ? m_frame->GetSlot(SlotOf(className)) : nullptr;
}

ui::IToolWindow* MainFrameSongWindowHost::OpenToolWindow(const std::string& className, int resourceId) {
  const int slot = SlotOf(className);
  return m_frame && slot >= 0 ? m_frame->OpenToolWindow(slot, resourceId) : nullptr;
}

void MainFrameSongWindowHost::PostCommand(int commandId) {
  if (m_frame) m_frame->PostCommand(commandId);
}

IOutputEngine* MainFrameSongWindowHost::BoardDevice() const { return m_frame ? m_frame->GetBoardDevice() : nullptr; }

void MainFrameSongWindowHost::FileClose() {
  m_app.OnFileClose();
  // Tool windows close only when no document remains after the close.
  if (!m_app.GetDocument() && m_frame) m_frame->CloseToolWindows();
}

uint32_t MainFrameSongWindowHost::ChannelTable(int which, int channel) const {
  // Channels run 0..15; anything else, or no frame, gives 0, so ChannelTable(1, 16) returns 0.
  if (!m_frame || channel < 0 || channel >= 16) return 0;
  const auto k = static_cast<size_t>(channel);
  switch (which) {
    case 0: return m_frame->ChannelBankMsb()[k];
    case 1: return m_frame->ChannelBankLsb()[k];
    // which 0 is bank MSB, 1 is bank LSB, and any other value reads the program table.
    default: return m_frame->ChannelProgram()[k];
  }
}

bool MainFrameSongWindowHost::HandlesCommand(int id) const {
  return id == kEditTranspose || id == kEditDuplicateMove || id == kEditErase;
}

bool MainFrameSongWindowHost::OnCommand(int id) {
  switch (id) {
    case kEditTranspose: m_app.OnEditTranspose(); return true;
    case kEditDuplicateMove: m_app.OnEditDuplicateMove(); return true;
    case kEditErase: m_app.OnEditErase(); return true;
    // Any other id gives false, so the command is left to other targets.
    default: return false;
  }
}

void RegisterSongWindows(CTrillotApp& app) {
  // A host built for another app is replaced; one for the same app is kept with its frame.
  if (!g_host || &g_host->App() != &app) g_host = std::make_unique<MainFrameSongWindowHost>(app);
  ui::ToolWindowRegistry& registry = ui::ToolWindowRegistry::Instance();
  registry.Register(CChildFrame::kClassName, FrameFactory<CChildFrame>());
  registry.Register(CMixerDlg::kClassName, MixerFactory<CMixerDlg>());
  registry.Register(CMixer16Dlg::kClassName, MixerFactory<CMixer16Dlg>());
  // The views the region bar opens, unless their own set-up registered them. The text score is
  // left out: its frame fills no slot under its class name, so the slot would outlive it.
  if (!registry.Has(CPRollFrm::kClassName)) registry.Register(CPRollFrm::kClassName, FrameFactory<CPRollFrm>());
  if (!registry.Has(CEListFrm::kClassName)) registry.Register(CEListFrm::kClassName, FrameFactory<CEListFrm>());
  app.SetTransposeDialog([] {
    CTransposeDlg dialog(*g_host, g_host->Frame());
    dialog.exec();
  });
  app.SetRegionEditDialog(RunRegionEdit);
  SongWindowOpeners::Instance().voiceEdit2Op = OpenGen1SlotDialog;
  // The lambda holds app by reference, so the app must outlive these openers.
  SongWindowOpeners::Instance().voiceEditKZx = [&app](CVoiceItem& voice) { return EditVoice(app, voice); };
}

MainFrameSongWindowHost* SongWindowHostOf() { return g_host.get(); }

void AttachSongWindowHost(CMainFrame* frame) {
  const ui::ToolWindowRegistry& registry = ui::ToolWindowRegistry::Instance();
  // A registered mixer class shows that RegisterSongWindows has run, since it registers both.
  if (g_host && (registry.Has(CMixerDlg::kClassName) || registry.Has(CMixer16Dlg::kClassName))) g_host->Attach(frame);
}

QWidget* OpenSongWindowForScreenshot() {
  if (!g_host) return nullptr;
  // Built from the host present at the first call and kept for every later call.
  static ScreenshotHost host(*g_host);
  auto* frame = new CChildFrame(host);
  frame->resize(frame->CalcFrameRect().size());
  frame->Pane()->UpdateView(nullptr);
  frame->Pane()->SetRegion(1, 1, 1000, 4000);
  return frame;
}

QWidget* OpenMixerForScreenshot(bool sixteen) {
  if (!g_host) return nullptr;
  // Mixers use the real host, so they show the frame's current state; Refresh fills them before
  // the grab.
  CMixerBase* mixer = sixteen ? static_cast<CMixerBase*>(new CMixer16Dlg(*g_host))
                              : static_cast<CMixerBase*>(new CMixerDlg(*g_host));
  mixer->Refresh();
  return mixer;
}

QWidget* RunRegionEditForScreenshot() {
  if (!g_host) return nullptr;
  CRegionEditDlg dialog(*g_host);
  dialog.SetMode(CRegionEditDlg::kDuplicate);
  dialog.exec();
  // Modal rows run their loop here and return null, as the screenshot table expects; the run grabs
  // the dialog while it is open and then closes it.
  return nullptr;
}

QWidget* RunTransposeForScreenshot() {
  if (!g_host) return nullptr;
  CTransposeDlg dialog(*g_host);
  dialog.exec();
  return nullptr;
}

QWidget* RunChannelStatusForScreenshot() {
  if (!g_host) return nullptr;
  CChannelStatusDlg dialog(*g_host);
  dialog.exec();
  return nullptr;
}
