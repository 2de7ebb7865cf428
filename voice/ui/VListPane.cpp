/*
 * Shows the voice library as a grid of rows by columns, with a model-driven tab strip above it and
 * scroll bars placed by hand. CVListModel owns the mode, tabs, selection, column range, scroll
 * arithmetic, hit-testing, cell text and menus. The pane keeps the first visible column and row,
 * lays out and paints, and feeds clicks and copy and paste ids to the model. A right press selects
 * just like a left press, and the context menu built on release reads that selection.
 */
#include "voice/ui/VListPane.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>

#include "platform/host/HostServices.h"
#include "song/VoiceLibrary.h"
#include "uikit/DialogTemplate.h"
#include "uikit/ScrollCodes.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "voice/ui/VListHooks.h"
#include "voice/ui/VListPaint.h"
#include "voice/ui/VoiceEditDlg.h"
#include "voice/ui/VoiceWindowHost.h"

namespace {

constexpr int kRowHeight = CVListModel::kRowHeight;
constexpr int kLabelWidth = CVListModel::kLabelWidth;
constexpr int kColumnWidth = CVListModel::kColumnWidth;

}  // namespace

CVListPane::CVListPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CVListPane"));
  setFocusPolicy(Qt::StrongFocus);
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(ui::ControlName(kTabControlId));
  m_tabs->setFont(VoiceWindowHost::Font());
  m_tabs->setExpanding(false);
  // Tab changes go straight to the model; RebuildTabs blocks this signal while it refills the
  // strip.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    m_model.SetTab(index);
    update();
  });
  m_hBar = new QScrollBar(Qt::Horizontal, this);
  m_vBar = new QScrollBar(Qt::Vertical, this);
  connect(m_hBar, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollHorz(scroll::CodeOfAction(action), m_hBar->sliderPosition()); });
  connect(m_vBar, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollVert(scroll::CodeOfAction(action), m_vBar->sliderPosition()); });
  // Mode 1 is the starting mode; SetMode also builds the tabs and runs the first layout.
  SetMode(1);
}

CVoiceLibrary* CVListPane::Library() const { return platform::registry().voiceLibrary; }

void CVListPane::SetMode(int mode) {
  m_model.SetMode(mode);
  RebuildTabs();
  // Only the upper bound is adjusted: if the new mode has fewer columns, e.g. m_hPos 10 with last
  // column 5, the view moves back to 5.
  m_hPos = std::min(m_hPos, m_model.GetLastColumn());
  resizeEvent(nullptr);
  update();
}

void CVListPane::RebuildTabs() {
  // Without the blocker, removing and adding tabs would emit currentChanged and pass in-between
  // indexes to the model; the current tab is then set from the model, also silently.
  const QSignalBlocker block(m_tabs);
  while (m_tabs->count() > 0) m_tabs->removeTab(0);
  for (int t = 0; t < m_model.GetTabCount(); ++t) m_tabs->addTab(QString::fromStdString(m_model.TabLabel(t)));
  m_tabs->setCurrentIndex(m_model.GetTab());
}

void CVListPane::Refresh(const QWidget* sender) {
  // A sender of this pane also has the shell update every voice window; any sender causes a
  // repaint.
  if (sender == this) VoiceWindowHost::Shell().UpdateVoiceWindows();
  update();
}

QSize CVListPane::ClientSize() const {
  return QSize(std::max(0, width() - m_vBar->sizeHint().width()),
               std::max(0, height() - m_hBar->sizeHint().height()));
}

void CVListPane::resizeEvent(QResizeEvent*) {
  const int vw = m_vBar->sizeHint().width();
  const int hh = m_hBar->sizeHint().height();
  const int tab = m_model.GetTabHeight();
  m_tabs->setGeometry(0, 0, width(), tab);
  m_tabs->setVisible(tab > 0);
  m_vBar->setGeometry(width() - vw, tab, vw, std::max(0, height() - tab - hh));
  m_hBar->setGeometry(0, height() - hh, std::max(0, width() - vw), hh);
  // Columns per page divides the whole widget width, label column and bar included; e.g. 320
  // pixels with 80-pixel columns give 4, and never below 1.
  m_columnsPerPage = std::max(1, width() / kColumnWidth);
  UpdateBars();
}

void CVListPane::UpdateBars() {
  m_hBar->setRange(0, m_model.GetLastColumn());
  m_hBar->setPageStep(m_columnsPerPage);
  m_hBar->setValue(m_hPos);
  m_vBar->setRange(0, CVListModel::kLastRow);
  // The vertical page uses the whole height, tab strip and header row included.
  m_vBar->setPageStep(std::max(1, height() / kRowHeight));
  m_vBar->setValue(m_vPos);
}

void CVListPane::ScrollHorz(int code, int position) {
  // The model turns the code into a column and uses the page size for page codes.
  m_hPos = m_model.ScrollColumn(code, m_hPos, position, m_columnsPerPage);
  m_hBar->setSliderPosition(m_hPos);
  update();
}

void CVListPane::ScrollVert(int code, int position) {
  // Row scrolling is static on the model, so its range is the same in every mode.
  m_vPos = CVListModel::ScrollRow(code, m_vPos, position);
  m_vBar->setSliderPosition(m_vPos);
  update();
}

QRect CVListPane::CellRect(int column, int row) const {
  // Takes column first, unlike CVAMPane::CellRect; any cell scrolled off or past the ranges gives
  // an empty rectangle. With m_hPos 2, column 4 starts two column widths right of the label
  // column.
  if (column < m_hPos || column > m_model.GetLastColumn() || row < m_vPos || row > CVListModel::kLastRow) return {};
  return QRect(kLabelWidth + (column - m_hPos) * kColumnWidth, m_model.GetGridTop() + (row - m_vPos) * kRowHeight,
               kColumnWidth, kRowHeight);
}

void CVListPane::PaintHeader(QPainter& p, const QSize& client) const {
  const int top = m_model.GetTabHeight();
  vlistpaint::HeaderCell(p, QRect(0, top, kLabelWidth, kRowHeight), QString::fromStdString(CVListModel::CornerText()));
  // Draws one header per column from the first visible one until the client's right edge.
  for (int c = m_hPos, x = kLabelWidth; c <= m_model.GetLastColumn() && x < client.width(); ++c, x += kColumnWidth) {
    vlistpaint::HeaderCell(p, QRect(x, top, kColumnWidth, kRowHeight), QString::fromStdString(m_model.ColumnHeader(c)));
  }
}

QPixmap CVListPane::Render() const {
  QPixmap pixmap(ClientSize().expandedTo(QSize(1, 1)));
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  Paint(p);
  return pixmap;
}

// Draws the title band and headers, then for each visible row its label and cells, and the grid
// lines over them last.
void CVListPane::Paint(QPainter& p) const {
  const QSize client = ClientSize().expandedTo(QSize(1, 1));
  p.setFont(VoiceWindowHost::Font());
  const int gridTop = m_model.GetGridTop();
  p.fillRect(QRect(0, m_model.GetTabHeight(), client.width(), kRowHeight), vlistpaint::Colour(CVListModel::kBand));
  PaintHeader(p, client);
  CVoiceLibrary* library = Library();
  for (int row = m_vPos, top = gridTop; row <= CVListModel::kLastRow && top < client.height(); ++row, top += kRowHeight) {
    vlistpaint::HeaderCell(p, QRect(0, top, kLabelWidth, kRowHeight), QString::fromStdString(CVListModel::RowLabel(row)));
    for (int c = m_hPos; c <= m_model.GetLastColumn(); ++c) {
      const QRect cell = CellRect(c, row);
      if (cell.left() >= client.width()) break;
      const bool selected = c == m_model.GetSelectedColumn() && row == m_model.GetSelectedRow();
      // Without a library every cell is blank; text is decoded from the local 8-bit encoding.
      const QString text = library ? QString::fromLocal8Bit(m_model.CellText(*library, c, row).c_str()) : QString();
      // The selected cell gets white text on kSelectedBack, and every other cell black on white.
      vlistpaint::TextCell(p, cell, text, selected ? 0xFFFFFF : 0x000000,
                           selected ? CVListModel::kSelectedBack : 0xFFFFFF);
    }
  }
  p.setPen(vlistpaint::Colour(CVListModel::kGrid));
  for (int y = gridTop; y < client.height(); y += kRowHeight) p.drawLine(kLabelWidth, y, client.width(), y);
  // Runs to one past the last column so that the last column's right edge is drawn.
  for (int c = m_hPos, x = kLabelWidth; c <= m_model.GetLastColumn() + 1 && x < client.width(); ++c, x += kColumnWidth) {
    p.drawLine(x, gridTop, x, client.height());
  }
}

void CVListPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // When VisibleTexts::Records returns true, painting goes straight to the widget's painter;
  // otherwise the pixmap is copied below the tab strip.
  if (ui::VisibleTexts::Records(painter)) return Paint(painter);
  const int tab = m_model.GetTabHeight();
  const QPixmap grid = Render();
  painter.drawPixmap(QPoint(0, tab), grid, QRect(0, tab, grid.width(), grid.height() - tab));
}

// --- Mouse -----------------------------------------------------------------------------------

void CVListPane::mousePressEvent(QMouseEvent* event) {
  setFocus();
  // A right press selects the cell exactly as a left press does, so the menu built on release
  // applies to the clicked cell.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) LeftDown(event->position().toPoint());
}

void CVListPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) RightUp(event->position().toPoint(), event->globalPosition().toPoint());
}

void CVListPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftDoubleClick(event->position().toPoint());
}

void CVListPane::LeftDown(const QPoint& p) {
  m_model.Click(p.x(), p.y(), m_hPos, m_vPos);
  update();
}

void CVListPane::LeftDoubleClick(const QPoint& p) {
  int row = -1;
  const int column = m_model.HitTest(p.x(), p.y(), m_hPos, m_vPos, &row);
  // A double-click that misses every cell does nothing.
  if (column < 0) return;
  const int bank = m_model.BankOf(column);
  // Mode 1 opens the voice edit dialog on the row and the column's bank; other modes use the hook
  // with the bank's editability. Either way the pane repaints afterwards.
  if (m_model.GetMode() == 1) {
    CVoiceEditDlg dialog(VoiceWindowHost::EditShell().app, this);
    dialog.SetVoice(row, bank);
    dialog.DoModal();
  } else {
    vlist_hooks::OpenGen2Dialog(bank, row, CVListModel::IsEditableBank(bank));
  }
  update();
}

VListMenu CVListPane::MenuAt(const QPoint& p) {
  CVoiceLibrary* library = Library();
  const IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  int row = -1;
  // Returns no entries when there is no library, the device is busy or the point misses every
  // cell; otherwise the model builds them from its own state, not from the point.
  if (!library || !shell.IsDeviceIdle() || m_model.HitTest(p.x(), p.y(), m_hPos, m_vPos, &row) < 0) return {};
  return m_model.CellMenu(*library, shell);
}

void CVListPane::RightUp(const QPoint& p, const QPoint& global) {
  const VListMenu items = MenuAt(p);
  // An empty list shows no menu; each filled entry calls OnCommand with its id.
  if (items.empty()) return;
  QMenu menu(this);
  vlistpaint::FillMenu(menu, items, [this](int id) { OnCommand(id); });
  menu.exec(global);
}

// --- Commands --------------------------------------------------------------------------------

bool CVListPane::HandlesCommand(int id) const { return id == CVListModel::kCopy || id == CVListModel::kPaste; }

bool CVListPane::OnUpdate(int id, ui::CmdUI& cmdUi) {
  CVoiceLibrary* library = Library();
  const IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  if (id == CVListModel::kCopy) {
    // Copy needs a library and the model's CanCopy; paste needs a library and CanPaste.
    cmdUi.enabled = library && m_model.CanCopy(*library, shell);
    return true;
  }
  if (id == CVListModel::kPaste) {
    cmdUi.enabled = library && m_model.CanPaste(shell);
    return true;
  }
  return false;
}

bool CVListPane::OnCommand(int id) {
  CVoiceLibrary* library = Library();
  IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  if (id == CVListModel::kCopy) {
    // CanCopy is checked again here, so a copy routed while disabled does nothing.
    if (library && m_model.CanCopy(*library, shell)) m_model.Copy(*library, shell);
    return true;
  }
  if (id == CVListModel::kPaste) {
    // Repaints only when the model reports that something was pasted.
    if (library && m_model.Paste(*library, shell)) update();
    return true;
  }
  return false;
}
