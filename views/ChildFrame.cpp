/*
 * Hosts the channel view in an MDI frame whose height is capped to what the current chip mode
 * needs. The constructor sizes the frame from CalcFrameRect and restores the saved placement; the
 * destructor saves it. On the first show, ActivateFrame reopens the tool windows and the mixer
 * that the profile's WindowState entries mark as open. Closing runs through the host's File Close,
 * and a file-wide counter lets the close that File Close itself causes reach the base class.
 */
#include "views/ChildFrame.h"

#include <QCloseEvent>
#include <QStyle>

#include "platform/host/HostServices.h"
#include "uikit/UiText.h"
#include "views/SongWindowHost.h"

namespace {

// Nonzero while OnClose runs the host's File Close; closeEvent reads it to tell that close apart
// from one the user starts.
int g_closing = 0;

constexpr int kMixerCommand = 32797;

struct ReopenedWindow {
  const char* className;
  int resourceId;
};
// Each entry is reopened only when its WindowState profile value is nonzero and no window of that
// class is already open.
constexpr ReopenedWindow kReopened[] = {{"CPRollFrm", 1003}, {"CEListFrm", 1001}, {"CKZ1TextScoreFrm", 1004}};

}  // namespace

CChildFrame::CChildFrame(ISongWindowHost& host, QWidget* parent)
    : ui::MdiFrame(kClassName, kResourceId, host.FrameSlots(), parent), m_host(host) {
  setWindowTitle(ui::T("T1002.caption"));
  m_pane = new CChannelView(host, this);
  setWidget(m_pane);
  const QRect initial = CalcFrameRect();
  resize(initial.size());
  setMaximumHeight(initial.height());
  // The last four arguments are the defaults used when no placement has been saved.
  RestorePlacement(0, 0, 730, 400);
}

CChildFrame::~CChildFrame() {
  SavePlacement();
  m_host.RestoreDefaultMenu();
}

QRect CChildFrame::CalcFrameRect() const {
  const QStyle* s = style();
  const int caption = s->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  const int arrow = s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int frame = s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
  // While there is no pane, the chip mode comes from the application settings.
  const int chipMode = m_pane ? m_pane->Geometry().ChipMode() : platform::settings().GetChipMode();
  return {0, 0, ChannelGeometry::kFrameWidth, ChannelGeometry::FrameHeight(chipMode, caption, arrow, frame)};
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
  // The cap follows the chip mode at every size change.
  setMaximumHeight(OnWindowPosChanging(QWIDGETSIZE_MAX));
  ui::MdiFrame::resizeEvent(event);
}

void CChildFrame::showEvent(QShowEvent* event) {
  ui::MdiFrame::showEvent(event);
  // Runs only on the first show, so hiding and showing the frame again does not reopen the tool
  // windows.
  if (!m_activated) ActivateFrame();
}

void CChildFrame::ActivateFrame() {
  m_activated = true;
  for (const ReopenedWindow& w : kReopened) {
    if (m_host.FindToolWindow(w.className)) continue;
    if (platform::profile().GetProfileInt("WindowState", w.className, 0) != 0)
      m_host.OpenToolWindow(w.className, w.resourceId);
  }
  if (platform::profile().GetProfileInt("WindowState", "CMixerDlg", 0) != 0) m_host.PostCommand(kMixerCommand);
}

int CChildFrame::ClosingCounter() { return g_closing; }

void CChildFrame::OnClose() {
  // Set before FileClose so that the closeEvent that FileClose may trigger passes through to the
  // base class and is not sent back here.
  g_closing = 1;
  m_host.FileClose();
  --g_closing;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (g_closing != 0) {
    ui::MdiFrame::closeEvent(event);
    return;
  }
  // File Close deletes the song and closes this window when the user lets it go.
  event->ignore();
  OnClose();
}

void CChildFrame::Refresh() {
  if (m_pane) m_pane->UpdateView(nullptr);
}

void CChildFrame::SetChipMode(int chipMode) {
  if (!m_pane) return;
  m_pane->SetChipMode(chipMode);
  // The cap is recomputed after the pane changes, because CalcFrameRect reads the chip mode from
  // the pane.
  setMaximumHeight(CalcFrameRect().height());
}

void CChildFrame::ScrollToStart() {
  if (m_pane) m_pane->ScrollToStart();
}
