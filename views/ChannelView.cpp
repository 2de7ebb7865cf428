/*
 * Hosts the channel pane as a widget that owns a ChannelGeometry, the region bar and two scroll
 * bars, and edits the song document through mouse clicks. Scroll-bar actions, wheel turns and
 * resizes change the geometry first; ApplyBars then copies its positions and page sizes into the
 * bars, and Invalidate schedules a repaint. Clicks pass through HitTest to a column and row, and
 * branches that toggle or cycle a document value end in Changed so the host refreshes voice
 * windows. A document refresh only marks the note index stale; Index rebuilds it on the next
 * paint.
 */
#include "views/ChannelView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "app/core/SettingKeys.h"
#include "platform/host/HostServices.h"
#include "song/Voice2.h"
#include "song/VoiceItem.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DialogTemplate.h"
#include "uikit/PictureStore.h"
#include "uikit/ScrollCodes.h"
#include "uikit/WaitCursor.h"
#include "views/ChannelStatusDlg.h"
#include "views/ChannelVoiceName.h"
#include "views/RegionBarDlg.h"
#include "views/SongWindowHost.h"
#include "views/SongWindowPictures.h"
#include "views/VoiceDialogs.h"
#include "views/PRollPane.h"

namespace {

// Profiles 4 and 6 block edits of the KS, VS, LED and type columns; the drawing code uses the same
// rule to grey them out.
bool ProfileAllows(int profile) { return profile != 4 && profile != 6; }

}  // namespace

CChannelView::CChannelView(ISongWindowHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  // Runs before the scroll bars exist; m_vbar is still null, so SetChipMode skips ApplyBars here.
  SetChipMode(platform::settings().GetChipMode());
  RegisterSongWindowPictures();
  // Converted to RGB32 so DrawRegion can combine it with the RGB32 image that Compose paints into.
  m_marker = ui::PictureStore::Instance().Pixmap(1201).toImage().convertToFormat(QImage::Format_RGB32);
  m_regionBar = new CRegionBarDlg(*this, this);
  m_hbar = new QScrollBar(Qt::Horizontal, this);
  m_hbar->setObjectName(ui::ControlName(kHBarId));
  // The horizontal range is fixed; only the vertical range follows the chip mode, in ApplyBars.
  m_hbar->setRange(0, ChannelGeometry::kMaxHPos);
  m_vbar = new QScrollBar(Qt::Vertical, this);
  m_vbar->setObjectName(ui::ControlName(kVBarId));
  // On actionTriggered Qt has already moved sliderPosition but not yet the value, so the slider
  // position is the one passed on; end-of-scroll codes are dropped.
  connect(m_hbar, &QScrollBar::actionTriggered, this, [this](int action) {
    const int code = scroll::CodeOfAction(action);
    if (code != scroll::kEndScroll) OnHScroll(code, m_hbar->sliderPosition());
  });
  connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) {
    const int code = scroll::CodeOfAction(action);
    if (code != scroll::kEndScroll) OnVScroll(code, m_vbar->sliderPosition());
  });
  ApplyBars();
  m_host.UpdateSongWindows();
  Rebuild();
  // A play range already set in the document appears as the region, without a redraw of its own.
  if (CKZ1Doc* doc = m_host.Document(); doc && doc->IsPlayRangeOn())
    SetRegion(1, 0, doc->GetPlayRangeStart(), doc->GetPlayRangeEnd());
}

CChannelView::~CChannelView() {
  // The bar asks this view for its host on every event; it must go while the view is whole.
  delete m_regionBar;
  // Nulled so a later check of m_regionBar, as in UpdateView, finds no bar.
  m_regionBar = nullptr;
}

void CChannelView::SetChipMode(int chipMode) {
  // An invalid mode returns here without repainting.
  if (!m_geometry.SetChipMode(chipMode, platform::settings().GetOutputProfile())) return;
  if (m_vbar) ApplyBars();
  Invalidate();
}

// The blockers stop the bars from signalling back while the geometry is mirrored. The vertical
// range is set before its value, since setValue clamps to the current range; page steps floor at 1
// for tiny windows.
void CChannelView::ApplyBars() {
  const QSignalBlocker hb(m_hbar);
  const QSignalBlocker vb(m_vbar);
  m_hbar->setPageStep(std::max(1, m_geometry.HPage()));
  m_hbar->setValue(m_geometry.HPos());
  m_vbar->setRange(m_geometry.FirstRow(), m_geometry.LastRow());
  m_vbar->setPageStep(std::max(1, m_geometry.VPage()));
  m_vbar->setValue(m_geometry.VPos());
}

void CChannelView::Invalidate() {
  // Counted on every call, even when several fall into one repaint.
  ++m_invalidations;
  update();
}

void CChannelView::Rebuild() {
  // Only drops the index and flags it; the rebuild waits for Index, so a pane that is never
  // painted never builds it.
  m_index.Clear();
  m_indexStale = true;
}

const NoteIndex& CChannelView::Index() const {
  if (m_indexStale) {
    // The stale flag clears even without a document, leaving the index empty until the next
    // Rebuild.
    if (const CKZ1Doc* doc = m_host.Document()) m_index.Build(*doc);
    m_indexStale = false;
  }
  return m_index;
}

void CChannelView::UpdateView(const void* sender) {
  if (sender == this) {
    m_host.UpdateSongWindows();
    return;
  }
  const CKZ1Doc* doc = m_host.Document();
  // In play-follow mode the note index is kept and only the horizontal position may jump; any
  // other refresh rebuilds the index.
  if (m_host.PlayPositionRefresh() == 1) {
    if (doc) {
      // A result of -1 means the play position is on screen and nothing scrolls.
      const int follow = m_geometry.FollowPosition(doc->TickToTime(m_host.CurrentPlayPosition()));
      if (follow >= 0) {
        m_geometry.SetHPos(follow);
        ApplyBars();
      }
    }
  } else {
    Rebuild();
  }
  // The region bar's tick ranges are reset on every non-self refresh, then the pane is repainted
  // at once rather than later.
  if (m_regionBar) m_regionBar->ResetTickRanges();
  Invalidate();
  repaint();
}

void CChannelView::ScrollToStart() {
  m_geometry.SetHPos(0);
  ApplyBars();
  Invalidate();
}

void CChannelView::SetRegion(int on, int redraw, uint32_t start, uint32_t end) {
  m_regionOn = on;
  m_regionStart = start;
  m_regionEnd = end;
  // Cleared on every call.
  m_reserved = 0;
  if (redraw) Invalidate();
}

void CChannelView::ApplyRegion() {
  // The region reaches the piano roll only if its tool window is open and has a pane.
  if (auto* roll = dynamic_cast<CPRollFrm*>(m_host.FindToolWindow(CPRollFrm::kClassName)); roll && roll->Pane())
    roll->Pane()->SetView(m_regionOn, 1, m_regionStart, m_regionEnd);
  if (CKZ1Doc* doc = m_host.Document()) doc->SetPlayRange(m_regionOn, m_regionStart, m_regionEnd);
}

void CChannelView::OnHScroll(int code, int position) {
  m_geometry.HScroll(code, position);
  ApplyBars();
  Invalidate();
}

void CChannelView::OnVScroll(int code, int position) {
  m_geometry.VScroll(code, position);
  ApplyBars();
  Invalidate();
}

void CChannelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The scroll-bar extent comes from the style so the geometry can keep room for the bars it
  // places next.
  const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m_geometry.Resize(width(), height(), sb);
  const ChannelRect bar = m_geometry.RegionBar();
  m_regionBar->setGeometry(bar.left, bar.top, bar.width, bar.height);
  const ChannelRect h = m_geometry.HBar();
  m_hbar->setGeometry(h.left, h.top, h.width, h.height);
  const ChannelRect v = m_geometry.VBar();
  m_vbar->setGeometry(v.left, v.top, v.width, v.height);
  // Page steps depend on the new size, so the bars are refreshed last; the vertical position
  // itself is not re-clamped here.
  ApplyBars();
}

void CChannelView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal wheel turn is ignored and left unaccepted.
  if (delta == 0) return;
  m_geometry.Wheel(delta, QApplication::wheelScrollLines());
  ApplyBars();
  Invalidate();
  event->accept();
}

void CChannelView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
  if (event->button() == Qt::RightButton) OnRButtonDown(event->position().toPoint());
}

void CChannelView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
}

void CChannelView::Changed(CKZ1Doc& doc) {
  // Flags the document as changed with 0 before the voice windows refresh.
  doc.SetModifiedFlags(0);
  m_host.UpdateVoiceWindows();
}

void CChannelView::OnLButtonDown(QPoint point) {
  int row = 0;
  const int column = HitTest(point, row);
  CKZ1Doc* doc = m_host.Document();
  if (column < 0 || column == ChannelGeometry::kTimelineHit || !doc) return;
  // Row 0 is the header, so channel rows run from FirstRow to LastChannelRow and a channel is its
  // row minus one; the row just after them is the stream row when the mode has one.
  const bool inRange = row >= m_geometry.FirstRow() && row <= m_geometry.LastChannelRow();
  const bool streamRow = m_geometry.ExtraRows() > 0 && row == m_geometry.LastChannelRow() + 1;
  const int channel = row - 1;
  const bool present = inRange && doc->GetChannelValue(channel) != 0;
  const bool idle = m_host.IsDeviceIdle() == 1;
  const bool allows = ProfileAllows(platform::settings().GetOutputProfile());
  // Channel settings need an idle device, a channel with a non-zero value and a profile that
  // allows edits.
  const bool editable = idle && present && allows;
  switch (column) {
    case ChannelGeometry::kKS:
      if (editable) {
        // Cycles 0, 1, 2, 0.
        doc->SetChannelStatusHigh(channel, (doc->GetChannelStatusHigh(channel) + 1) % 3);
        Changed(*doc);
      }
      break;
    case ChannelGeometry::kVS:
    case ChannelGeometry::kLED: {
      const bool vs = column == ChannelGeometry::kVS;
      if (editable) {
        if (vs) doc->SetChannelVS(channel, doc->GetChannelVS(channel) ? 0 : 1);
        else doc->SetChannelLED(channel, doc->GetChannelLED(channel) ? 0 : 1);
        Changed(*doc);
      } else if (idle && streamRow && allows && doc->GetChannelUsed(16) == 1) {
        OpenChannelStatus();
      }
      break;
    }
    case ChannelGeometry::kCTyp:
      if (editable) {
        // Cycles through the four channel kinds.
        doc->SetChannelKind(channel, (doc->GetChannelKind(channel) + 1) % 4);
        Changed(*doc);
      }
      break;
    case ChannelGeometry::kMute:
      // Mute ignores the profile, and on the stream row it toggles the stream PCM mute only when
      // that event list is not empty.
      if (idle && present) {
        doc->SetChannelMute(channel, doc->GetChannelMute(channel) ? 0 : 1);
        Changed(*doc);
      } else if (idle && streamRow && doc->GetChannelUsed(16) != 0 && !doc->GetMidiListPCM()->empty()) {
        doc->SetStreamPcmMute(doc->GetStreamPcmMute() ? 0 : 1);
        Changed(*doc);
      }
      break;
    case ChannelGeometry::kVo:
      if (present) OpenVoiceIndex(channel);
      break;
    case ChannelGeometry::kRegion:
      // Opens even for a channel whose value is 0, as long as the row is a channel row.
      if (inRange) OpenRegionVoice(channel);
      break;
    case ChannelGeometry::kName:
      // The header and stream rows clear the selection to -1.
      m_selected = inRange ? channel : -1;
      Invalidate();
      break;
    case ChannelGeometry::kCv:
      // Steps the part forward through 0..4, so 4 wraps to 0.
      if (inRange) StepPart(channel, (doc->GetChannelPart(channel) + 1) % 5, 1);
      break;
    default: break;
  }
}

void CChannelView::OnRButtonDown(QPoint point) {
  int row = 0;
  const int column = HitTest(point, row);
  CKZ1Doc* doc = m_host.Document();
  if (column != ChannelGeometry::kCv || !doc) return;
  if (row < m_geometry.FirstRow() || row > m_geometry.LastChannelRow()) return;
  const int channel = row - 1;
  const int value = doc->GetChannelPart(channel);
  // Steps the part backward, so 0 wraps to 4.
  StepPart(channel, value == 0 ? 4 : value - 1, -1);
}

void CChannelView::StepPart(int channel, int part, int direction) {
  // Both callers have already checked that the document exists.
  CKZ1Doc* doc = m_host.Document();
  ui::WaitCursor wait;
  if (doc->SetChannelPart(channel, part, direction)) {
    Changed(*doc);
    Invalidate();
  }
  int flag = 0;
  // Looks for any channel with part 1..4 that has a slot whose use is 1..4; the first hit ends
  // both loops. The flag and status panes are refreshed even when SetChannelPart reports no
  // change.
  for (int k = 0; k < m_geometry.LastChannelRow() && !flag; ++k) {
    const int value = doc->GetChannelPart(k);
    if (value < 1 || value > 4) continue;
    for (int slot = 0; slot < 128 && !flag; ++slot) {
      const int use = doc->GetSlotUse(k, slot);
      flag = use >= 1 && use <= 4 ? 1 : 0;
    }
  }
  doc->SetViewFlag(flag);
  m_host.UpdateStatusPanes();
}

void CChannelView::OpenChannelStatus() {
  CChannelStatusDlg dialog(m_host, this);
  dialog.exec();
}

void CChannelView::OpenVoiceIndex(int channel) {
  CVoiceIndexDlg dialog(m_host, this);
  dialog.SetChannel(channel);
  // Voices are refreshed only when the dialog is accepted.
  if (dialog.exec() != QDialog::Accepted) return;
  if (CKZ1Doc* doc = m_host.Document()) doc->RefreshChannelVoices(0);
  m_host.UpdateVoiceWindows();
}

void CChannelView::OpenRegionVoice(int channel) {
  const auto& open = SongWindowOpeners::Instance().voiceEdit2Op;
  CKZ1Doc* doc = m_host.Document();
  if (!open || !doc) return;
  // An opener result of 1 means voices changed; the pane is invalidated either way.
  if (open(doc->GetChannelVoiceSlot(channel)) == 1) m_host.UpdateVoiceWindows();
  Invalidate();
}

void CChannelView::OnLButtonDblClk(QPoint point) {
  int row = 0;
  const int column = HitTest(point, row);
  // Only a double click on a channel row's name column opens an editor.
  if (column != ChannelGeometry::kName || row < m_geometry.FirstRow() || row > m_geometry.LastChannelRow()) return;
  OpenVoiceEditor(row - 1);
}

void CChannelView::OpenVoiceEditor(int channel) {
  CKZ1Doc* doc = m_host.Document();
  if (!doc) return;
  const SongWindowOpeners& openers = SongWindowOpeners::Instance();
  const int chipMode = m_geometry.ChipMode();
  const int slot = doc->GetChannelVoiceSlot(channel);
  // Modes 1 and 2 hand the slot to their own opener and return without the full refresh below.
  if (chipMode == 1 || chipMode == 2) {
    const auto& open = chipMode == 1 ? openers.voiceEdit2Op : openers.voiceEditKZ2;
    if (open && open(slot) == 1) m_host.UpdateVoiceWindows();
    return;
  }
  if (doc->GetChannelValue(channel) == 0 || !openers.voiceEditKZx) return;
  const CVoiceItem* item = doc->GetVoiceItem(slot);
  if (!item) return;
  // The editor works on a copy, so a rejected edit leaves the document's item as it was.
  CVoiceItem voice = *item;
  if (openers.voiceEditKZx(voice) != 1) return;
  if (voice.IsUserEditable()) {
    // A user-editable voice is written back to the entry found by bank, program and note; when
    // none matches, nothing is stored, though the refresh below still runs.
    const int index = doc->FindVoiceIndex(voice.GetBankMsb(), voice.GetBankLsb(), voice.GetProgram(), voice.GetNote());
    if (index >= 0) {
      doc->SetVoiceItem(index, voice, 1);
      doc->ShareIdenticalWaves(voice);
      // The RAM check runs after waves are shared, so shared waves are counted once.
      if (doc->GetKZ3RamUse() > GetKZ3RamLimit()) platform::ShowMessage(7029);
    }
  }
  // Passing itself as sender asks the host to refresh every song window.
  UpdateView(this);
  m_host.UpdateReportBar();
}
