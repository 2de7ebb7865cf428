/*
 * Shows the current document's voice slots as a grid of rows, with a tab strip above it that
 * filters by channel (All, then channels 1 to 16) and both scroll bars placed by hand. A CVamModel
 * holds the column layout, selection, channel filter and chip mode, and does hit-testing and cell
 * content. The pane keeps the first visible column and row, paints the model through an off-screen
 * pixmap, and routes clicks, context menus and command ids to the model, to dialogs or to the
 * shell. CVAMFrm is the frame window that hosts one pane and keeps its placement.
 */
#include "voice/ui/VAMPane.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>

#include "platform/host/HostServices.h"
#include "song/VoiceItem.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DialogTemplate.h"
#include "uikit/PictureStore.h"
#include "uikit/ScrollCodes.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "views/SongViewHost.h"
#include "views/VoiceDialogs.h"
#include "voice/VoiceWindowHooks.h"
#include "voice/ui/KZxVoiceEditDlg.h"
#include "voice/ui/VoiceWindowHost.h"

namespace {

constexpr int kRowHeight = CVamModel::kRowHeight;
constexpr int kHeaderWidth = CVamModel::kRowHeaderWidth;
// Horizontal scrolling counts whole columns, so the last column index is the largest value m_hPos
// can take.
constexpr int kLastColumn = CVamModel::kColumnCount - 1;

/// A COLORREF (0x00BBGGRR) as a colour.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Takes the bar's thickness from its size hint rather than its geometry, so the value is right
// even before resizeEvent has placed the bars.
int BarExtent(const QScrollBar* bar, Qt::Orientation o) {
  return o == Qt::Vertical ? bar->sizeHint().width() : bar->sizeHint().height();
}

}  // namespace

CVAMPane::CVAMPane(QWidget* parent) : CWheelScrollWnd(parent) {
  setObjectName(QStringLiteral("CVAMPane"));
  setFocusPolicy(Qt::StrongFocus);
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(ui::ControlName(kTabStripId));
  m_tabs->setFont(VoiceWindowHost::Font());
  m_tabs->setExpanding(false);
  m_tabs->setUsesScrollButtons(true);
  m_tabs->addTab(ui::T("vam.all"));
  for (unsigned n = 1; n <= 16; ++n) m_tabs->addTab(ui::TF("vam.ch", n));
  // Tab index 0 is the All tab, so index minus one gives the model's filter: -1 for every channel,
  // 0 to 15 for channels 1 to 16; the pane then refreshes as its own sender.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    m_model.SetChannelFilter(index - 1);
    Refresh(this);
  });
  m_hBar = new QScrollBar(Qt::Horizontal, this);
  m_vBar = new QScrollBar(Qt::Vertical, this);
  // The vertical bar is handed to the base class; only the horizontal bar's actions are connected
  // here.
  SetVerticalBar(m_vBar, true);
  // actionTriggered arrives with the slider position already moved for the action, so
  // sliderPosition carries the target that thumb codes use.
  connect(m_hBar, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollHorz(scroll::CodeOfAction(action), m_hBar->sliderPosition()); });
  // Runs the first layout, because SetMode ends in resizeEvent, which places the strip and bars
  // and sets the page sizes.
  SetMode(platform::settings().GetChipMode());
}

// Each call reads the document from the platform registry, so it may be null; the methods below
// test it or pass it on as a pointer.
CKZ1Doc* CVAMPane::Doc() const { return platform::registry().document; }

// Reads the output profile from settings; SetModeForProfile lets a caller supply it instead.
void CVAMPane::SetMode(int chipMode) { SetModeForProfile(chipMode, platform::settings().GetOutputProfile()); }

void CVAMPane::SetModeForProfile(int chipMode, int outputProfile) {
  const CKZ1Doc* doc = Doc();
  // Without a document the model is given zero voice slots.
  m_model.SetMode(chipMode, doc ? doc->GetVoiceSlotCount() : 0, outputProfile);
  // The upper bound is raised to the first row when the last row lies below it, since std::clamp
  // needs low <= high; both bounds then equal the first row.
  m_vPos = std::clamp(m_vPos, m_model.GetFirstRow(), std::max(m_model.GetFirstRow(), m_model.GetLastRow()));
  // Called directly to redo the layout, page sizes and bar ranges for the new row range and header
  // height.
  resizeEvent(nullptr);
  update();
}

void CVAMPane::Refresh(const QWidget* sender) {
  // When the change came from this pane, the shell updates every voice window before the repaint;
  // any other sender only causes a repaint.
  if (sender == this) {
    VoiceWindowHost::Shell().UpdateVoiceWindows();
    // Without a main frame nobody else repaints this pane.
    update();
    return;
  }
  update();
}

// Invalidates only the area below the tab strip and leaves the strip itself alone.
void CVAMPane::Redraw() { update(QRect(0, GetHeaderHeight(), width(), height())); }

// The client area still includes the tab strip at the top; painting and hit-testing add
// GetHeaderHeight themselves.
QSize CVAMPane::ClientSize() const {
  return QSize(std::max(0, width() - BarExtent(m_vBar, Qt::Vertical)),
               std::max(0, height() - BarExtent(m_hBar, Qt::Horizontal)));
}

// Returns the model's column index at the point and writes the row through row; callers treat a
// negative result as no column.
int CVAMPane::HitTest(const QPoint& p, int* row) const {
  const QSize client = ClientSize();
  return m_model.HitTest(p.x(), p.y(), client.width(), client.height(), m_hPos, m_vPos, row);
}

// Lays out the children: the strip across the top (hidden at height zero), the vertical bar down
// the right edge between strip and horizontal bar, and the horizontal bar along the bottom,
// stopping short of the vertical one.
void CVAMPane::resizeEvent(QResizeEvent*) {
  const int vw = BarExtent(m_vBar, Qt::Vertical);
  const int hh = BarExtent(m_hBar, Qt::Horizontal);
  const int tab = GetHeaderHeight();
  m_tabs->setGeometry(0, 0, width(), tab);
  m_tabs->setVisible(tab > 0);
  m_vBar->setGeometry(width() - vw, tab, vw, std::max(0, height() - tab - hh));
  m_hBar->setGeometry(0, height() - hh, std::max(0, width() - vw), hh);
  const QSize client = ClientSize();
  // The horizontal page comes from the model, which knows the column widths.
  m_hPage = m_model.HorizontalPage(client.width());
  // Counts whole rows in a client height that still includes the strip and title row; e.g. 200
  // pixels of 16-pixel rows give 12, and the result is never below 1.
  m_vPage = std::max(1, client.height() / kRowHeight);
  UpdateBars();
}

void CVAMPane::UpdateBars() {
  // Scrolling is one column per page step; the vertical range is widened again so its maximum is
  // never below the first row.
  m_hBar->setRange(0, kLastColumn);
  m_hBar->setPageStep(1);
  m_hBar->setValue(m_hPos);
  m_vBar->setRange(m_model.GetFirstRow(), std::max(m_model.GetFirstRow(), m_model.GetLastRow()));
  m_vBar->setPageStep(m_vPage);
  m_vBar->setValue(m_vPos);
}

void CVAMPane::ScrollHorz(int code, int position) {
  int pos = m_hPos;
  switch (code) {
    case scroll::kLineUp: pos -= 1; break;
    case scroll::kLineDown: pos += 1; break;
    // Page codes step one column like line codes, matching the page step of 1; any code not listed
    // is ignored without a repaint.
    case scroll::kPageUp: pos -= 1; break;
    case scroll::kPageDown: pos += 1; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: pos = position; break;
    case scroll::kTop: pos = 0; break;
    case scroll::kBottom: pos = kLastColumn; break;
    default: return;
  }
  // Clamped to the column range and written back to the slider, so key scrolling also moves the
  // bar.
  m_hPos = std::clamp(pos, 0, kLastColumn);
  m_hBar->setSliderPosition(m_hPos);
  update();
}

void CVAMPane::ScrollVert(int code, int position, QScrollBar*) {
  const int first = m_model.GetFirstRow();
  const int last = std::max(first, m_model.GetLastRow());
  int pos = m_vPos;
  switch (code) {
    case scroll::kLineUp: pos -= 1; break;
    case scroll::kLineDown: pos += 1; break;
    // Pages keep one row of overlap: with a page of 10, position 25 goes to 16, while any position
    // below 9 goes straight to the first row.
    case scroll::kPageUp: pos = pos < m_vPage - 1 ? first : pos - m_vPage + 1; break;
    // Page down adds page minus one, e.g. 25 to 34, and leaves the end of the range to the clamp
    // below.
    case scroll::kPageDown: pos = pos + m_vPage - 1; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: pos = position; break;
    case scroll::kTop: pos = first; break;
    case scroll::kBottom: pos = last; break;
    default: return;
  }
  m_vPos = std::clamp(pos, first, last);
  // The bar is moved to match, since codes from the keyboard arrive without moving it.
  m_vBar->setSliderPosition(m_vPos);
  update();
}

// Gives an empty rectangle for a column with negative left or a row scrolled off above; rows below
// the view are not checked. The 1 + term skips the title row: row m_vPos+2 starts at header height
// plus three row heights.
QRect CVAMPane::CellRect(int row, int column) const {
  const int left = m_model.ColumnLeft(column, m_hPos);
  if (left < 0 || row < m_vPos) return {};
  const int top = GetHeaderHeight() + kRowHeight * (1 + row - m_vPos);
  return QRect(left, top, m_model.ColumnWidth(column), kRowHeight);
}

QPixmap CVAMPane::Render() const {
  // The pixmap is at least 1 by 1 so it is never null; the grid is drawn at the same y offsets as
  // on screen, so the strip's band stays white.
  QPixmap pixmap(ClientSize().expandedTo(QSize(1, 1)));
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  PaintGrid(painter);
  return pixmap;
}

void CVAMPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // When VisibleTexts::Records returns true for this painter, the grid is painted straight onto it
  // instead of through the pixmap.
  if (ui::VisibleTexts::Records(painter)) return PaintGrid(painter);
  const int tab = GetHeaderHeight();
  const QPixmap grid = Render();
  // Copies the pixmap from the strip's height down to the same place on the widget, so the tab
  // strip child is not painted over.
  painter.drawPixmap(QPoint(0, tab), grid, QRect(0, tab, grid.width(), grid.height() - tab));
}

// Draws in layers: grey bands for the title row and the row-number column, the column titles, each
// visible row with its 1-based number and, when the model says rows are shown, its cells, then the
// grid lines on top.
void CVAMPane::PaintGrid(QPainter& painter) const {
  const QSize client = ClientSize();
  const int tab = GetHeaderHeight();
  painter.setFont(VoiceWindowHost::Font());
  const QColor grid = FromColorRef(CVamModel::kGrey);
  const QColor band(240, 240, 240);
  // Header row and row headers.
  painter.fillRect(QRect(0, tab, client.width(), kRowHeight), band);
  painter.fillRect(QRect(0, tab, kHeaderWidth, client.height() - tab), band);
  painter.setPen(Qt::black);
  // Starts at the first visible column; a negative left means the model leaves the column out of
  // view, and a left past the client width ends the loop because later columns lie further right.
  for (int c = m_hPos; c < CVamModel::kColumnCount; ++c) {
    const int left = m_model.ColumnLeft(c, m_hPos);
    if (left < 0) continue;
    if (left >= client.width()) break;
    painter.drawText(QRect(left, tab, m_model.ColumnWidth(c), kRowHeight), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(CVamModel::ColumnTitle(c)));
  }
  CKZ1Doc* doc = Doc();
  const int lastRow = m_model.GetLastRow();
  // Stops at the model's last row or at the client's bottom edge, whichever comes first; top
  // starts one row below the strip because of the title row.
  for (int row = m_vPos, top = tab + kRowHeight; row <= lastRow && top < client.height(); ++row, top += kRowHeight) {
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, top, kHeaderWidth, kRowHeight), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::number(row + 1));
    if (doc && CVamModel::RowsShown(*doc)) PaintRow(painter, *doc, row, top);
  }
  painter.setPen(grid);
  for (int y = tab + kRowHeight; y < client.height(); y += kRowHeight) painter.drawLine(0, y, client.width(), y);
  // The line right of the row numbers, then a line at the right edge of each visible column.
  painter.drawLine(kHeaderWidth, tab, kHeaderWidth, client.height());
  for (int c = m_hPos; c < CVamModel::kColumnCount; ++c) {
    const int left = m_model.ColumnLeft(c, m_hPos);
    if (left < 0) continue;
    const int right = left + m_model.ColumnWidth(c);
    if (left >= client.width()) break;
    painter.drawLine(right, tab, right, client.height());
  }
}

void CVAMPane::PaintRow(QPainter& painter, CKZ1Doc& doc, int slot, int top) const {
  // Unassigned slots keep only their row number; the text colour comes from the model for each
  // slot and the current channel filter.
  if (!CVamModel::IsAssigned(doc, slot)) return;
  const QColor text = FromColorRef(m_model.RowColour(doc, slot, m_model.GetChannelFilter()));
  for (int c = m_hPos; c < CVamModel::kColumnCount; ++c) {
    const int left = m_model.ColumnLeft(c, m_hPos);
    if (left < 0) continue;
    const QRect cell(left, top, m_model.ColumnWidth(c), kRowHeight);
    // Only the name cell of the selected slot is highlighted, with white text.
    const bool selected = c == CVamModel::kColName && slot == m_model.GetSelected();
    if (selected) painter.fillRect(cell.adjusted(1, 1, 0, 0), FromColorRef(CVamModel::kSelectedBack));
    const CVamModel::Cell content = m_model.CellOf(doc, slot, c);
    // A cell with a picture id shows the stored pixmap centred and no text; if that pixmap is
    // null, the cell falls back to its text.
    const QPixmap picture = content.picture ? ui::PictureStore::Instance().Pixmap(content.picture) : QPixmap();
    if (!picture.isNull()) {
      painter.drawPixmap(cell.center() - QPoint(picture.width() / 2, picture.height() / 2), picture);
      continue;
    }
    painter.setPen(selected ? QColor(Qt::white) : text);
    // Text is inset two pixels on each side and decoded from the local 8-bit encoding.
    painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromLocal8Bit(content.text.c_str()));
  }
}

// --- Mouse -----------------------------------------------------------------------------------

void CVAMPane::mousePressEvent(QMouseEvent* event) {
  // Takes focus on any press so that navigation keys reach keyPressEvent afterwards.
  setFocus();
  if (event->button() == Qt::LeftButton) LeftDown(event->position().toPoint());
  if (event->button() == Qt::RightButton) RightDown(event->position().toPoint());
}

void CVAMPane::mouseReleaseEvent(QMouseEvent* event) {
  // The context menu opens on release, after RightDown has set the selection on press.
  if (event->button() == Qt::RightButton) RightUp(event->position().toPoint(), event->globalPosition().toPoint());
}

void CVAMPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftDoubleClick(event->position().toPoint());
}

void CVAMPane::LeftDown(const QPoint& p) {
  CKZ1Doc* doc = Doc();
  int row = -1;
  // The hit test runs before the document check, but a missing document ends the click with
  // nothing changed.
  const int column = HitTest(p, &row);
  if (!doc) return;
  const int chip = m_model.GetChipMode();
  // Bank-to-note columns: in chip modes 1 and 2 a valid row opens the voice-change dialog and
  // refreshes if it is accepted; in any other case the selection is cleared with no repaint here.
  if (column >= CVamModel::kColBankM && column <= CVamModel::kColNote) {
    if ((chip == 1 || chip == 2) && m_model.IsValidRow(*doc, row)) {
      if (RunVoiceChange(row)) Refresh(this);
    } else {
      m_model.SetSelected(-1);
    }
    return;
  }
  if (column == CVamModel::kColName) {
    m_model.ClickName(*doc, row);
    update();
    return;
  }
  // Channel columns map to channels 0 to 15 by their offset from kColCh1; the grid repaints only
  // when the model reports a change, but the status panes update on every such click.
  if (column >= CVamModel::kColCh1 && column <= CVamModel::kColCh16) {
    if (m_model.ToggleChannel(*doc, row, column - CVamModel::kColCh1)) update();
    VoiceWindowHost::Shell().UpdateStatusPanes();
    return;
  }
  // A click anywhere else clears the selection.
  m_model.SetSelected(-1);
}

void CVAMPane::LeftDoubleClick(const QPoint& p) {
  CKZ1Doc* doc = Doc();
  int row = -1;
  // Only a double-click on the name cell of a valid row does anything.
  if (!doc || HitTest(p, &row) != CVamModel::kColName) return;
  if (!m_model.IsValidRow(*doc, row)) return;
  const int chip = m_model.GetChipMode();
  // Chip modes 1 and 2 use the slot dialog hook. Other modes open the editor, but while a channel
  // filter is set only for a slot used on that channel.
  if (chip == 1 || chip == 2) {
    if (voice_hooks::OpenSlotVoiceDialog(row, voice_hooks::SlotDialog::ByChipMode)) Refresh(this);
    return;
  }
  const int filter = m_model.GetChannelFilter();
  if (filter != -1 && !CVamModel::IsUsed(*doc, row, filter)) return;
  OpenSlotEditor(row);
}

void CVAMPane::OpenSlotEditor(int row) {
  CKZ1Doc* doc = Doc();
  const CVoiceItem* item = doc ? doc->GetVoiceItem(row) : nullptr;
  // Fixed-bank voices are not edited. The sheet works on a copy, so the document changes only when
  // DoModal returns 1.
  if (!item || item->IsFixedBank()) return;
  const CVoiceItem copy(*item);
  CKZxVoiceEditDlg sheet(ui::T("vedit.caption"), this, 0, VoiceWindowHost::EditShell());
  sheet.Init(copy, 2, 0);
  if (sheet.DoModal() != 1) return;
  doc->SetVoiceItem(row, sheet.GetVoice(), 1);
  // After storing the edited voice, identical waves are shared; message 7029 appears when RAM use
  // exceeds the limit, and then the windows and report bar refresh.
  doc->ShareIdenticalWaves(sheet.GetVoice());
  if (doc->GetKZ3RamUse() > GetKZ3RamLimit()) platform::ShowMessage(7029);
  Refresh(this);
  VoiceWindowHost::Shell().UpdateReportBar();
}

// Runs the voice-change dialog modally on the slot and reports whether it was accepted; callers
// refresh only then.
bool CVAMPane::RunVoiceChange(int slot) {
  CVoiceChangeDlg dialog(AppSongViewHost::Instance(), this);
  dialog.SetVoiceSlot(slot);
  return dialog.exec() == QDialog::Accepted;
}

// Selecting on press lets the menu built on release see the right-clicked name; outside the name
// column the selection is cleared, and the pane always repaints.
void CVAMPane::RightDown(const QPoint& p) {
  CKZ1Doc* doc = Doc();
  int row = -1;
  if (doc && HitTest(p, &row) == CVamModel::kColName) {
    m_model.RightClickName(*doc, row);
  } else {
    m_model.SetSelected(-1);
  }
  update();
}

void CVAMPane::RightUp(const QPoint& p, const QPoint& global) {
  CKZ1Doc* doc = Doc();
  IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  const int chip = m_model.GetChipMode();
  // No menu opens without a document, outside chip modes 1 to 5, or while the device is busy.
  if (!doc || chip < 1 || chip > 5 || !shell.IsDeviceIdle()) return;
  int row = -1;
  const int column = HitTest(p, &row);
  QMenu menu(this);
  // Each entry added this way is enabled as given and, when triggered, calls OnCommand with its
  // id.
  auto add = [&menu, this](const QString& label, int id, bool enabled) {
    QAction* a = menu.addAction(label);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  if (chip == 1 || chip == 2) {
    if (column == CVamModel::kColName) {
      // These entries are added disabled with no command connected, so they show but never fire.
      for (const char* label : {"cmd.57643", "cmd.57644", "cmd.57635"}) menu.addAction(ui::T(label))->setEnabled(false);
      add(ui::T("cmd.57634"), kCopy, m_model.GetSelected() >= 0);
      add(ui::T("cmd.57637"), kPaste, m_model.CanPaste(doc, shell));
      for (const char* label : {"cmd.32770", "cmd.32768", "cmd.32769"}) menu.addAction(ui::T(label))->setEnabled(false);
    } else {
      // Off the name column the row comes from y alone. A row with no channel voices gets no menu
      // and keeps the old selection, and a row outside first..last is selected as -1 before the
      // New and Delete states are read.
      const int r = m_model.RightClickRow(p.y(), m_vPos);
      if (!doc->CountChannelVoices(r)) return;
      m_model.SetSelected(r >= m_model.GetFirstRow() && r <= m_model.GetLastRow() ? r : -1);
      const CVamModel::SlotPopup states = m_model.SlotPopupStates(*doc);
      add(ui::T("cmd.32794"), kNew, states.newEnabled);
      add(ui::T("cmd.32793"), kDelete, states.deleteEnabled);
      update();
    }
  } else if (column == CVamModel::kColName && row < m_model.GetLastRow() + 1) {
    if (!m_model.ShowsCopyPastePopup(*doc)) return;
    add(ui::T("cmd.32786"), kCopyAlt, m_model.GetSelected() >= 0);
    add(ui::T("cmd.32787"), kPasteAlt, m_model.CanPaste(doc, shell));
  } else if (column < 0 && p.y() < GetHeaderHeight() + kRowHeight) {
    const bool enabled = m_model.VoiceListCommandsEnabled(*doc);
    add(ui::T("cmd.40981"), kImportFromList, enabled);
    add(ui::T("cmd.40982"), kExportToList, enabled);
  } else {
    return;
  }
  // Runs the menu modally at the global point; a chosen entry calls OnCommand before exec returns.
  menu.exec(global);
}

// --- Keys ------------------------------------------------------------------------------------

void CVAMPane::keyPressEvent(QKeyEvent* event) {
  // Maps navigation keys to vertical or horizontal scroll codes with position 0, and still passes
  // the key on to the base class.
  scroll::ScrollByKey(*event, [this](int code) { ScrollVert(code, 0, nullptr); },
                      [this](int code) { ScrollHorz(code, 0); });
  CWheelScrollWnd::keyPressEvent(event);
}

// --- Commands --------------------------------------------------------------------------------

bool CVAMPane::HandlesCommand(int id) const {
  // The ids this pane answers, whether or not one of its context menus offers them.
  switch (id) {
    case kCopy: case kCopyAlt: case kPaste: case kPasteAlt: case kNew: case kDelete:
    case kSendAssigned: case kImportFromList: case kExportToList:
      return true;
    default:
      return false;
  }
}

// Sets the enabled state of copy and paste in either form and claims them; other ids return false.
bool CVAMPane::OnUpdate(int id, ui::CmdUI& cmdUi) {
  if (id == kCopy || id == kCopyAlt) {
    cmdUi.enabled = m_model.CanCopy(Doc(), VoiceWindowHost::Shell());
    return true;
  }
  if (id == kPaste || id == kPasteAlt) {
    cmdUi.enabled = m_model.CanPaste(Doc(), VoiceWindowHost::Shell());
    return true;
  }
  return false;
}

bool CVAMPane::OnCommand(int id) {
  CKZ1Doc* doc = Doc();
  IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  switch (id) {
    case kCopy:
    case kCopyAlt:
      if (doc) m_model.Copy(*doc, shell);
      return true;
    case kPaste:
    case kPasteAlt:
      // Paste draws on the registry's voice library and repaints only when the model reports that
      // something was pasted.
      if (doc && m_model.Paste(*doc, platform::registry().voiceLibrary, shell)) update();
      return true;
    case kNew: NewSlot(); return true;
    case kDelete: DeleteSlot(); return true;
    case kSendAssigned:
    case kImportFromList:
    case kExportToList:
      // These three are forwarded unchanged to the shell.
      shell.SendCommand(id);
      return true;
    default:
      return false;
  }
}

void CVAMPane::NewSlot() {
  CKZ1Doc* doc = Doc();
  const int slot = m_model.GetSelected();
  // Works only on a selected slot that is still unassigned.
  if (!doc || slot < 0 || CVamModel::IsAssigned(*doc, slot)) return;
  // The slot is assigned before the dialog opens; if the dialog is cancelled, the slot is cleared
  // again, returning it to unassigned.
  doc->AssignKZ12Voice(slot, 0, 0);
  if (RunVoiceChange(slot)) {
    Refresh(this);
  } else {
    doc->ClearVoiceSlot(slot);
    update();
  }
}

void CVAMPane::DeleteSlot() {
  CKZ1Doc* doc = Doc();
  const int slot = m_model.GetSelected();
  if (!doc || slot < 0) return;
  // Clears the selected slot at once, with no confirmation, and has every voice window updated.
  doc->ClearVoiceSlot(slot);
  VoiceWindowHost::Shell().UpdateVoiceWindows();
  update();
}

// --- Frame -----------------------------------------------------------------------------------

CVAMFrm::CVAMFrm(ui::IFrameSlots* frameSlots, QWidget* parent) : ui::MdiFrame(kClassName, kMenuResource, frameSlots, parent) {
  setWindowTitle(ui::T("T1013.caption"));
  m_pane = new CVAMPane(this);
  setWidget(m_pane);
  // Restores the saved placement with 310 by 212 as the default size; the destructor saves it
  // back.
  RestorePlacement(0, 0, 310, 212);
}

CVAMFrm::~CVAMFrm() { SavePlacement(); }
