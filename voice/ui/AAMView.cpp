/*
 * Runs the stream-PCM assignment map window, where CAAMView draws a table of the song's waves by
 * 1-based id with a header band and a row-header strip. Scrolling is by whole columns horizontally
 * and by rows vertically. m_hPos and m_vPos are shared by painting, hit testing and both scroll
 * bars. Hit tests, cell texts, column layout and right-click rules come from the CAamModel. Menu
 * and popup commands build an AamCommandContext, run through CAamCommands, then repaint. CAAMFrm
 * hosts the view in an MDI frame, forwards refresh, chip mode and commands to it, and saves its
 * placement when destroyed.
 */
#include "voice/ui/AAMView.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/core/MainFrame.h"
#include "app/core/SettingKeys.h"
#include "app/core/TrillotApp.h"
#include "app/core/WavePanOpener.h"
#include "platform/host/HostServices.h"
#include "song/SongSetup.h"
#include "song/document/KZ1Doc.h"
#include "uikit/ScrollCodes.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "voice/ui/VoiceWindowHost.h"

namespace {

// One row height sets the header band, each table row and the vertical page size.
constexpr int kRowHeight = CAamModel::kRowHeight;
constexpr int kHeaderWidth = CAamModel::kRowHeaderWidth;
const QColor kBand(240, 240, 240);
const QColor kGrid(192, 192, 192);

/// The map-changed value of a run without the application object.
bool g_standaloneMapChanged = false;

}  // namespace

// Both bars must exist before SetMode runs, because SetMode calls resizeEvent, which sizes them.
// Horizontal bar actions become scroll codes for ScrollHorz.
CAAMView::CAAMView(QWidget* parent) : CWheelScrollWnd(parent) {
  setObjectName(QStringLiteral("CAAMView"));
  setFocusPolicy(Qt::StrongFocus);
  m_hBar = new QScrollBar(Qt::Horizontal, this);
  m_vBar = new QScrollBar(Qt::Vertical, this);
  SetVerticalBar(m_vBar, true);
  connect(m_hBar, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollHorz(scroll::CodeOfAction(action), m_hBar->sliderPosition()); });
  SetMode(platform::settings().GetChipMode());
}

// May be null when no song is open, so every caller checks it.
CKZ1Doc* CAAMView::Doc() const { return platform::registry().document; }

void CAAMView::SetMode(int chipMode) {
  const CKZ1Doc* doc = Doc();
  // With no document, a slot count of 49 is passed to the model.
  m_model.SetMode(chipMode, doc ? doc->GetStreamPcmSlotCount() : 49);
  m_hPos = m_model.GetFirstColumn();
  // resizeEvent ignores its argument, so this recomputes bar geometry, the vertical page and the
  // bar ranges for the new row count.
  resizeEvent(nullptr);
  update();
}

void CAAMView::Refresh(const QWidget* sender) {
  // A change made in this view updates every voice window; a change from elsewhere only repaints
  // this one.
  if (sender == this) VoiceWindowHost::Shell().UpdateVoiceWindows();
  update();
}

QSize CAAMView::ClientSize() const {
  // The table area excludes both scroll bars and is clamped at zero on tiny widgets.
  return QSize(std::max(0, width() - m_vBar->sizeHint().width()), std::max(0, height() - m_hBar->sizeHint().height()));
}

int CAAMView::HitTest(const QPoint& p, int* row) const {
  const QSize client = ClientSize();
  return m_model.HitTest(p.x(), p.y(), client.width(), client.height(), m_hPos, m_vPos, row);
}

void CAAMView::resizeEvent(QResizeEvent*) {
  const int vw = m_vBar->sizeHint().width();
  const int hh = m_hBar->sizeHint().height();
  m_vBar->setGeometry(width() - vw, 0, vw, std::max(0, height() - hh));
  m_hBar->setGeometry(0, height() - hh, std::max(0, width() - vw), hh);
  // The page is the number of whole rows that fit, for example 10 at a client height of 200, and
  // at least 1 so page scrolling still moves.
  m_vPage = std::max(1, ClientSize().height() / kRowHeight);
  UpdateBars();
}

void CAAMView::UpdateBars() {
  m_hBar->setRange(m_model.GetFirstColumn(), CAamModel::kLastColumn);
  m_hBar->setValue(m_hPos);
  m_vBar->setRange(0, m_model.GetRowCount());
  m_vBar->setPageStep(m_vPage);
  m_vBar->setValue(m_vPos);
}

// Line and page steps both move one column. For example, kLineUp at the first column gives first
// minus one, which the clamp returns to the first column.
void CAAMView::ScrollHorz(int code, int position) {
  int pos = m_hPos;
  switch (code) {
    case scroll::kLineUp:
    case scroll::kPageUp: pos -= 1; break;
    case scroll::kLineDown:
    case scroll::kPageDown: pos += 1; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: pos = position; break;
    case scroll::kTop: pos = m_model.GetFirstColumn(); break;
    case scroll::kBottom: pos = CAamModel::kLastColumn; break;
    default: return;
  }
  m_hPos = std::clamp(pos, m_model.GetFirstColumn(), static_cast<int>(CAamModel::kLastColumn));
  m_hBar->setSliderPosition(m_hPos);
  update();
}

// Example with 49 rows and a page of 10: PageDown at 45 gives 55, which is clamped to 48. kBottom
// is clamped the same way.
void CAAMView::ScrollVert(int code, int position, QScrollBar*) {
  int pos = m_vPos;
  switch (code) {
    case scroll::kLineUp: pos -= 1; break;
    case scroll::kLineDown: pos += 1; break;
    case scroll::kPageUp: pos -= m_vPage; break;
    case scroll::kPageDown: pos += m_vPage; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: pos = position; break;
    case scroll::kTop: pos = 0; break;
    case scroll::kBottom: pos = m_model.GetRowCount(); break;
    default: return;
  }
  m_vPos = std::clamp(pos, 0, std::max(0, m_model.GetRowCount() - 1));
  m_vBar->setSliderPosition(m_vPos);
  update();
}

QPixmap CAAMView::Render() const {
  // The pixmap is at least 1 by 1, so a collapsed widget still gets a valid paint target.
  QPixmap pixmap(ClientSize().expandedTo(QSize(1, 1)));
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  Paint(p);
  return pixmap;
}

// Bands and titles are drawn first, then rows, and grid lines last so they lie over the cell text.
// The top table row is id m_vPos + 1 at y 20, so m_vPos 3 draws id 4 at 20 and id 5 at 40.
void CAAMView::Paint(QPainter& p) const {
  const QSize client = ClientSize().expandedTo(QSize(1, 1));
  p.setFont(VoiceWindowHost::Font());
  p.fillRect(QRect(0, 0, client.width(), kRowHeight), kBand);
  p.fillRect(QRect(0, 0, kHeaderWidth, client.height()), kBand);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, kHeaderWidth, kRowHeight), Qt::AlignCenter | Qt::TextSingleLine, ui::T("aam.waveId"));
  for (int c = m_hPos; c < CAamModel::kColumnCount; ++c) {
    const int left = m_model.ColumnLeft(c, m_hPos);
    if (left < 0) continue;
    p.drawText(QRect(left, 0, m_model.ColumnWidth(c), kRowHeight), Qt::AlignCenter | Qt::TextSingleLine,
               QString::fromStdString(CAamModel::ColumnTitle(c)));
  }
  const CKZ1Doc* doc = Doc();
  // The vector is indexed directly by id; ids past its end count as not played and are drawn grey.
  const std::vector<bool> played = doc ? CAamModel::PlayedWaves(*doc) : std::vector<bool>();
  for (int id = m_vPos + 1, top = kRowHeight; id <= m_model.GetRowCount() && top < client.height();
       ++id, top += kRowHeight) {
    p.setPen(Qt::black);
    p.drawText(QRect(0, top, kHeaderWidth, kRowHeight), Qt::AlignCenter | Qt::TextSingleLine, QString::number(id));
    // Rows without a wave show only their id in the row header.
    if (!doc || !CAamModel::HasWave(*doc, id)) continue;
    const bool isPlayed = id < static_cast<int>(played.size()) && played[id];
    p.setPen(isPlayed ? QColor(Qt::black) : kGrid);
    for (int c = m_hPos; c < CAamModel::kColumnCount; ++c) {
      const int left = m_model.ColumnLeft(c, m_hPos);
      if (left < 0) continue;
      const int w = m_model.ColumnWidth(c);
      // The text box is inset by 1/16 of the width and is 7/8 as wide. A 64-pixel column gives a
      // box 56 wide, starting 4 pixels in, 14 high, at top + 2.
      const QRect cell(left + w / 16, top + 2, w * 7 / 8, kRowHeight - 6);
      p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLocal8Bit(m_model.CellText(*doc, id, c).c_str()));
    }
  }
  p.setPen(kGrid);
  for (int y = kRowHeight; y < client.height(); y += kRowHeight) p.drawLine(0, y, client.width(), y);
  // Zero-width columns are skipped. Each visible column draws both of its edges, and x starts at
  // the header width.
  for (int c = m_hPos, x = kHeaderWidth; c < CAamModel::kColumnCount && x < client.width(); ++c) {
    if (m_model.ColumnWidth(c) == 0) continue;
    p.drawLine(x, 0, x, client.height());
    x += m_model.ColumnWidth(c);
    p.drawLine(x, 0, x, client.height());
  }
}

void CAAMView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The table paints straight onto the widget painter when VisibleTexts records it; otherwise it
  // is rendered to a pixmap and drawn as one image.
  if (ui::VisibleTexts::Records(painter)) return Paint(painter);
  painter.drawPixmap(0, 0, Render());
}

// The dialog needs a wave and an idle device. Slot settings are read at id - 1, while the store
// takes the 1-based id. A cancelled dialog returns 0 and changes nothing.
int CAAMView::EditPan(int id) {
  CKZ1Doc* doc = Doc();
  if (!doc || !CAamModel::HasWave(*doc, id) || !VoiceWindowHost::Shell().IsDeviceIdle()) return 0;
  WavePanChoice choice;
  choice.mode = doc->GetSongSetup().GetSlotSettingFirst(id - 1);
  choice.pan = doc->GetSongSetup().GetSlotSettingSecond(id - 1);
  if (!OpenWavePanDialog(choice)) return 0;
  doc->SetStreamPcmSetting(id, choice.mode, choice.pan);
  doc->SetModifiedFlags(0);
  Refresh(this);
  return 1;
}

void CAAMView::mouseDoubleClickEvent(QMouseEvent* event) {
  int row = -1;
  // Only a left double-click whose hit test lands on the Pan column opens the editor, for the row
  // found.
  if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint(), &row) == CAamModel::kColPan) {
    EditPan(row);
  }
}

AamCommandContext CAAMView::CommandContext() {
  AamCommandContext context;
  context.doc = Doc();
  const VoiceEditShell edit = VoiceWindowHost::EditShell();
  context.engine = edit.mainFrame ? edit.mainFrame->GetBoardDevice() : nullptr;
  context.chooser = edit.app ? edit.app->GetFileChooser() : nullptr;
  // With no application object the flag points at the file-local value, so the pointer is set
  // either way.
  context.mapChanged = edit.app ? &edit.app->StreamPcmMapChanged() : &g_standaloneMapChanged;
  context.shell = &VoiceWindowHost::Shell();
  context.chipMode = platform::settings().GetChipMode();
  context.outputProfile = platform::settings().GetOutputProfile();
  context.rowCount = m_model.GetRowCount();
  context.soundFolder = GetDefaultDir(2);
  return context;
}

bool CAAMView::HandlesCommand(int id) const {
  switch (id) {
    case kCopy: case kPaste: case kNew: case kDelete: case kImport: case kImportOlder: case kExport:
      return true;
    default:
      return false;
  }
}

bool CAAMView::OnUpdate(int id, ui::CmdUI& cmdUi) {
  // Returning false for other ids leaves their state to other command targets.
  if (id != kImport && id != kImportOlder && id != kExport) return false;
  const CKZ1Doc* doc = Doc();
  const int chip = m_model.GetChipMode();
  const bool mapMode = chip == 1 || chip == 2 || chip == 3 || chip == 5;
  // Enabling needs a song, chip mode 1, 2, 3 or 5 and an idle device; Export also needs at least
  // one wave.
  cmdUi.enabled = doc && mapMode && VoiceWindowHost::Shell().IsDeviceIdle() && (id != kExport || m_model.AnyWave(*doc));
  return true;
}

bool CAAMView::OnCommand(int id) {
  if (!HandlesCommand(id)) return false;
  // Copy and Paste are claimed but do nothing here. Without a song the other commands are claimed
  // but not run.
  if (id == kCopy || id == kPaste || !Doc()) return true;
  CAamCommands commands(CommandContext());
  switch (id) {
    // New and Delete act on the model's selected slot, which may be -1.
    case kNew: commands.New(m_model.GetSelected()); break;
    case kDelete: commands.Delete(m_model.GetSelected()); break;
    case kImport: commands.Import(false); break;
    case kImportOlder: commands.Import(true); break;
    case kExport: commands.Export(); break;
    default: break;
  }
  update();
  return true;
}

CAamModel::Popup CAAMView::RightClickPopup(const QPoint& p) {
  const QSize client = ClientSize();
  // The model picks the popup kind from the point, the vertical position, the device's idle state
  // and the output profile.
  return m_model.RightClick(Doc(), p.x(), p.y(), client.width(), client.height(), m_vPos,
                            VoiceWindowHost::Shell().IsDeviceIdle() != 0, platform::settings().GetOutputProfile());
}

void CAAMView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return;
  const CAamModel::Popup popup = RightClickPopup(event->position().toPoint());
  if (popup.kind == CAamModel::Popup::kNone) return;
  QMenu menu(this);
  // Each entry's label is looked up by its command id's text key, and triggering it goes through
  // OnCommand, the same path the menu uses.
  auto add = [&menu, this](const char* label, int id, bool enabled) {
    QAction* action = menu.addAction(ui::T(label));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  add("cmd.32794", kNew, popup.newEnabled);
  add("cmd.32793", kDelete, popup.deleteEnabled);
  // Only the header popup adds Import and Export; the older-format import appears only when the
  // model asks for it.
  if (popup.kind == CAamModel::Popup::kHeader) {
    menu.addSeparator();
    add("cmd.32826", kImport, true);
    if (popup.olderImportShown) add("cmd.32828", kImportOlder, true);
    add("cmd.32827", kExport, popup.exportEnabled);
  }
  menu.exec(event->globalPosition().toPoint());
}

void CAAMView::keyPressEvent(QKeyEvent* event) {
  // Keys are mapped to vertical or horizontal scroll codes, then still passed to the base class.
  scroll::ScrollByKey(*event, [this](int code) { ScrollVert(code, 0, nullptr); },
                      [this](int code) { ScrollHorz(code, 0); });
  CWheelScrollWnd::keyPressEvent(event);
}

CAAMFrm::CAAMFrm(ui::IFrameSlots* frameSlots, QWidget* parent)
    : ui::MdiFrame(kClassName, kMenuResource, frameSlots, parent) {
  setWindowTitle(ui::T("T1014.caption"));
  m_view = new CAAMView(this);
  setWidget(m_view);
  // The stored placement is restored, falling back to 0, 0, 302 by 212.
  RestorePlacement(0, 0, 302, 212);
}

// Saves the placement so the next frame opens where this one was.
CAAMFrm::~CAAMFrm() { SavePlacement(); }
