/*
 * Shows the voice bank as a scrollable grid of name and type cells under a Normal/Drum tab strip.
 * Row and column headers come from the CVListModelKZ3 model, and the cell contents come from the
 * registry's voice library. m_hPos and m_vPos count scrolled columns and rows; resizeEvent derives
 * the page sizes that the scroll bars and the model's scroll rules use, and CellRect turns grid
 * positions into pixels for painting. Presses select through the model, a double-click opens the
 * voice editor on the cell, and a right release shows the bank or cell menu the model builds.
 * Copy, paste and bank import/export go through OnCommand, and OnUpdate enables them from the
 * model and the shell's device-idle state.
 */
#include "voice/ui/VListPaneKZ3.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>

#include "app/core/FileChooser.h"
#include "app/core/SettingKeys.h"
#include "app/core/VoiceBankCommands.h"
#include "platform/host/HostServices.h"
#include "platform/strings/StringTable.h"
#include "song/VoiceItem.h"
#include "song/VoiceLibrary.h"
#include "uikit/DialogTemplate.h"
#include "uikit/ScrollCodes.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "voice/models/VListBankTransfer.h"
#include "voice/ui/KZxVoiceEditDlg.h"
#include "voice/ui/VListHooks.h"
#include "voice/ui/VListPaint.h"
#include "voice/ui/VoiceWindowHost.h"

namespace {

using Model = CVListModelKZ3;
constexpr int kRowHeight = Model::kRowHeight;
constexpr int kLabelWidth = Model::kLabelWidth;
constexpr int kColumnWidth = Model::kColumnWidth;
// The answer of platform::ShowMessage that ImportBank treats as agreeing to save the bank first.
constexpr int kYes = 6;
// Passed to GetDefaultDir to pick the starting folder of both bank file dialogs.
constexpr int kVoiceFolder = 3;

// Builds the request for .vk3 bank files. Opening requires an existing file and saving prompts
// before overwriting; both hide the read-only box and allow long names.
FileRequest BankFileRequest(bool open) {
  FileRequest r;
  r.open = open;
  r.defaultExtension = "vk3";
  r.filter = platform::Text("voicefile.vk3");
  r.folder = GetDefaultDir(kVoiceFolder);
  r.flags = fileflags::kHideReadOnly | fileflags::kLongNames |
            (open ? fileflags::kFileMustExist : fileflags::kOverwritePrompt);
  return r;
}

/// The chosen path; empty when cancelled or when nobody chooses files.
std::string ChooseBankFile(bool open) {
  // With no chooser registered in vlist_hooks nobody is asked, and the caller gets an empty path,
  // just as for a cancel.
  IFileChooser* chooser = vlist_hooks::FileChooser();
  if (!chooser) return {};
  const FileAnswer answer = chooser->Choose(BankFileRequest(open));
  return answer.ok ? answer.path : std::string();
}

}  // namespace

CVListPaneKZ3::CVListPaneKZ3(QWidget* parent) : CWheelScrollWnd(parent) {
  setObjectName(QStringLiteral("CVListPaneKZ3"));
  setFocusPolicy(Qt::StrongFocus);
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(ui::ControlName(kTabControlId));
  m_tabs->setFont(VoiceWindowHost::Font());
  m_tabs->setExpanding(false);
  m_tabs->addTab(QString::fromStdString(Model::TabLabel(Model::kNormal)));
  m_tabs->addTab(QString::fromStdString(Model::TabLabel(Model::kDrum)));
  // currentChanged passes the tab index straight to the model, so the order of the two addTab
  // calls fixes which index means Normal and which Drum.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    m_model.SetTab(index);
    update();
  });
  m_hBar = new QScrollBar(Qt::Horizontal, this);
  m_vBar = new QScrollBar(Qt::Vertical, this);
  SetVerticalBar(m_vBar, true);
  // Slider actions are turned into scroll codes, so bar, key and programmatic scrolling all pass
  // through ScrollHorz and the model's ScrollColumn rule.
  connect(m_hBar, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollHorz(scroll::CodeOfAction(action), m_hBar->sliderPosition()); });
  // Runs last, after the bars exist, because SetMode lays them out and sets their ranges.
  SetMode(3);
}

CVoiceLibrary* CVListPaneKZ3::Library() const { return platform::registry().voiceLibrary; }

void CVListPaneKZ3::SetMode(int chipMode) {
  m_model.SetMode(chipMode);
  // Called with nullptr; resizeEvent never reads its event, so this only recomputes geometry, page
  // sizes and bar ranges for the new mode.
  resizeEvent(nullptr);
  update();
}

void CVListPaneKZ3::Refresh(const QWidget* sender) {
  if (sender == this) VoiceWindowHost::Shell().UpdateVoiceWindows();
  update();
}

// Subtracts the bars' preferred sizes rather than their current geometry, floored at zero so a
// tiny widget gives an empty size instead of a negative one.
QSize CVListPaneKZ3::ClientSize() const {
  return QSize(std::max(0, width() - m_vBar->sizeHint().width()),
               std::max(0, height() - m_hBar->sizeHint().height()));
}

// Tab strip across the top, vertical bar on the right below the tabs, horizontal bar along the
// bottom stopping at the vertical bar. Page sizes count whole columns and rows of the full widget,
// at least 1; e.g. a width of 500 over a column width of 120 gives 4.
void CVListPaneKZ3::resizeEvent(QResizeEvent*) {
  const int vw = m_vBar->sizeHint().width();
  const int hh = m_hBar->sizeHint().height();
  m_tabs->setGeometry(0, 0, width(), Model::kTabHeight);
  m_vBar->setGeometry(width() - vw, Model::kTabHeight, vw, std::max(0, height() - Model::kTabHeight - hh));
  m_hBar->setGeometry(0, height() - hh, std::max(0, width() - vw), hh);
  m_columnsPerPage = std::max(1, width() / kColumnWidth);
  m_rowsThatFit = std::max(1, height() / kRowHeight);
  UpdateBars();
}

// The ranges end at the last column and row themselves, so scrolling can go on until only the last
// one shows. The page step sizes the slider and matches the page value the Scroll calls receive.
void CVListPaneKZ3::UpdateBars() {
  m_hBar->setRange(0, Model::kLastColumn);
  m_hBar->setPageStep(m_columnsPerPage);
  m_hBar->setValue(m_hPos);
  m_vBar->setRange(0, Model::kLastRow);
  m_vBar->setPageStep(m_rowsThatFit);
  m_vBar->setValue(m_vPos);
}

void CVListPaneKZ3::ScrollHorz(int code, int position) {
  m_hPos = Model::ScrollColumn(code, m_hPos, position, m_columnsPerPage);
  // Writes the model's result back, so a position the model adjusted also shows on the slider.
  m_hBar->setSliderPosition(m_hPos);
  update();
}

// The key handler calls this with a null bar; rows move by the model's ScrollRow rule with
// m_rowsThatFit as the page.
void CVListPaneKZ3::ScrollVert(int code, int position, QScrollBar*) {
  m_vPos = Model::ScrollRow(code, m_vPos, position, m_rowsThatFit);
  m_vBar->setSliderPosition(m_vPos);
  update();
}

// Columns left of m_hPos and rows above m_vPos give an empty rect. Cells past the right or bottom
// edge still get one, so callers stop at the client size. E.g. column 5 with m_hPos 3 starts two
// column widths right of the label column.
QRect CVListPaneKZ3::CellRect(int column, int row) const {
  if (column < m_hPos || column > Model::kLastColumn || row < m_vPos || row > Model::kLastRow) return {};
  return QRect(kLabelWidth + (column - m_hPos) * kColumnWidth, Model::GetGridTop() + (row - m_vPos) * kRowHeight,
               kColumnWidth, kRowHeight);
}

// Three header rows under the tabs: the first two take per-column text from the model, and the
// third repeats the Instrument and Type captions over each column's two halves. Every row also
// gets its corner label cell.
void CVListPaneKZ3::PaintHeader(QPainter& p, const QSize& client) const {
  const int originPch = platform::settings().GetOriginPch();
  for (int r = 0; r < 3; ++r) {
    const int top = Model::kTabHeight + r * kRowHeight;
    vlistpaint::HeaderCell(p, QRect(0, top, kLabelWidth, kRowHeight), QString::fromStdString(m_model.CornerText(r)));
    for (int c = m_hPos, x = kLabelWidth; c <= Model::kLastColumn && x < client.width(); ++c, x += kColumnWidth) {
      if (r < 2) {
        vlistpaint::HeaderCell(p, QRect(x, top, kColumnWidth, kRowHeight),
                               QString::fromStdString(m_model.HeaderText(r, c, originPch)));
      } else {
        vlistpaint::HeaderCell(p, QRect(x, top, Model::kNameWidth, kRowHeight), ui::T("vlist.instrument"));
        vlistpaint::HeaderCell(p, QRect(x + Model::kNameWidth, top, Model::kTypeWidth, kRowHeight),
                               ui::T("vlist.type"));
      }
    }
  }
}

QPixmap CVListPaneKZ3::Render() const {
  // expandedTo keeps a zero-sized widget from producing a null pixmap. Painting starts at y 0, so
  // the top kTabHeight band lies under the tab bar and stays blank.
  QPixmap pixmap(ClientSize().expandedTo(QSize(1, 1)));
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  Paint(p);
  return pixmap;
}

void CVListPaneKZ3::Paint(QPainter& p) const {
  const QSize client = ClientSize().expandedTo(QSize(1, 1));
  p.setFont(VoiceWindowHost::Font());
  p.fillRect(QRect(0, Model::kTabHeight, client.width(), Model::kHeaderHeight), vlistpaint::Colour(Model::kBand));
  PaintHeader(p, client);
  const int gridTop = Model::GetGridTop();
  const int originPch = platform::settings().GetOriginPch();
  const int chipMode = platform::settings().GetChipMode();
  const int profile = platform::settings().GetOutputProfile();
  CVoiceLibrary* library = Library();
  // Rows begin at m_vPos and stop once a row's top reaches the client bottom, so the last row may
  // be clipped.
  for (int row = m_vPos, top = gridTop; row <= Model::kLastRow && top < client.height(); ++row, top += kRowHeight) {
    vlistpaint::HeaderCell(p, QRect(0, top, kLabelWidth, kRowHeight),
                           QString::fromStdString(m_model.RowLabel(row, originPch)));
    for (int c = m_hPos; c <= Model::kLastColumn; ++c) {
      const QRect cell = CellRect(c, row);
      // CellRect does not clip on the right, so the loop ends at the first column that starts
      // beyond the client's right edge.
      if (cell.left() >= client.width()) break;
      // Without a library every cell paints empty, while the labels and grid lines are still
      // drawn.
      Model::Cell content = library ? m_model.CellOf(*library, c, row, chipMode, profile) : Model::Cell{};
      // The selection overrides the model's colours for both the name and the type half.
      if (m_model.IsSelected(c, row)) {
        content.text = 0xFFFFFF;
        content.back = Model::kSelectedBack;
      }
      const QRect name(cell.left(), top, Model::kNameWidth, kRowHeight);
      const QRect type(cell.left() + Model::kNameWidth, top, Model::kTypeWidth, kRowHeight);
      vlistpaint::TextCell(p, name, QString::fromLocal8Bit(content.name.c_str()), content.text, content.back);
      vlistpaint::TextCell(p, type, QString::fromLatin1(content.type.c_str()), content.text, content.back);
    }
  }
  p.setPen(vlistpaint::Colour(Model::kGrid));
  for (int y = gridTop; y < client.height(); y += kRowHeight) p.drawLine(kLabelWidth, y, client.width(), y);
  // Runs to kLastColumn + 1 to draw the right border of the last column; the name/type divider is
  // drawn only for real columns.
  for (int c = m_hPos, x = kLabelWidth; c <= Model::kLastColumn + 1 && x < client.width(); ++c, x += kColumnWidth) {
    p.drawLine(x, gridTop, x, client.height());
    if (c <= Model::kLastColumn) p.drawLine(x + Model::kNameWidth, gridTop, x + Model::kNameWidth, client.height());
  }
}

void CVListPaneKZ3::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // When VisibleTexts::Records accepts this painter, the grid is painted straight onto it.
  // Otherwise the pixmap is drawn without its top kTabHeight rows, so the tab bar's strip is not
  // painted over.
  if (ui::VisibleTexts::Records(painter)) return Paint(painter);
  const QPixmap grid = Render();
  painter.drawPixmap(QPoint(0, Model::kTabHeight), grid,
                     QRect(0, Model::kTabHeight, grid.width(), grid.height() - Model::kTabHeight));
}

// --- Mouse and keys --------------------------------------------------------------------------

void CVListPaneKZ3::mousePressEvent(QMouseEvent* event) {
  setFocus();
  // Right presses select too, so the menu shown on the release acts on what lies under the
  // pointer.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) LeftDown(event->position().toPoint());
}

void CVListPaneKZ3::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) RightUp(event->position().toPoint(), event->globalPosition().toPoint());
}

void CVListPaneKZ3::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftDoubleClick(event->position().toPoint());
}

void CVListPaneKZ3::LeftDown(const QPoint& p) {
  // The model gets the scroll positions to turn pixels into grid columns and rows.
  m_model.Click(p.x(), p.y(), m_hPos, m_vPos);
  update();
}

void CVListPaneKZ3::LeftDoubleClick(const QPoint& p) {
  int row = -1;
  const int column = m_model.HitTest(p.x(), p.y(), m_hPos, m_vPos, &row);
  // A negative column means no cell was hit; the editor also needs a library.
  if (column >= 0 && Library()) EditVoice(m_model.CellAddress(column, row));
}

// Nothing is stored unless the dialog returns 1. StoreEditedVoice may return null, and only a
// stored voice is sent to an attached board before every voice window refreshes.
void CVListPaneKZ3::EditVoice(const Model::Address& at) {
  CVoiceLibrary& library = *Library();
  CKZxVoiceEditDlg sheet(ui::T("vedit.caption"), this, 0, VoiceWindowHost::EditShell());
  sheet.Init(Model::VoiceAt(library, at), 1, 0);
  if (sheet.DoModal() != 1) return;
  const CVoiceItem* stored = Model::StoreEditedVoice(library, at, sheet.GetVoice());
  if (!stored) return;
  if (platform::board().HasBoardDevice()) platform::board().SendVoice(*stored, 0);
  Refresh(this);
}

VListMenu CVListPaneKZ3::MenuAt(const QPoint& p) {
  CVoiceLibrary* library = Library();
  const IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  // No menu at all while there is no library or the device is not idle.
  if (!library || !shell.IsDeviceIdle()) return {};
  // A hit on the bank header selects that bank and gets the bank menu; this is checked before cell
  // hits, and it sets the bank the import and export use.
  if (m_model.SelectBankAt(p.x(), p.y(), m_hPos)) return m_model.BankMenu();
  int row = -1;
  // A cell menu needs a hit on a cell and a selection the model reports complete.
  if (m_model.HitTest(p.x(), p.y(), m_hPos, m_vPos, &row) < 0 || !m_model.IsSelectionComplete()) return {};
  return m_model.CellMenu(*library, shell);
}

void CVListPaneKZ3::RightUp(const QPoint& p, const QPoint& global) {
  const VListMenu items = MenuAt(p);
  if (items.empty()) return;
  QMenu menu(this);
  // Chosen items go back through OnCommand, so they pass the same guards as routed commands.
  vlistpaint::FillMenu(menu, items, [this](int id) { OnCommand(id); });
  menu.exec(global);
}

void CVListPaneKZ3::keyPressEvent(QKeyEvent* event) {
  // Keys the scroll helper does not use go on to the base class.
  if (!scroll::ScrollByKey(*event, [this](int code) { ScrollVert(code, 0, nullptr); },
                          [this](int code) { ScrollHorz(code, 0); })) {
    CWheelScrollWnd::keyPressEvent(event);
  }
}

// --- Commands --------------------------------------------------------------------------------

bool CVListPaneKZ3::HandlesCommand(int id) const {
  // The plain and Alt ids of copy and paste are both claimed, with import and export.
  switch (id) {
    case Model::kCopy: case Model::kCopyAlt: case Model::kPaste: case Model::kPasteAlt:
    case Model::kImport: case Model::kExport:
      return true;
    default:
      return false;
  }
}

bool CVListPaneKZ3::OnUpdate(int id, ui::CmdUI& cmdUi) {
  CVoiceLibrary* library = Library();
  const IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  switch (id) {
    case Model::kCopy:
    case Model::kCopyAlt: cmdUi.enabled = m_model.CanCopy(shell); return true;
    case Model::kPaste:
    // Paste is enabled only with a library; copy is enabled without one, but OnCommand then does
    // nothing.
    case Model::kPasteAlt: cmdUi.enabled = library && m_model.CanPaste(*library, shell); return true;
    case Model::kImport: cmdUi.enabled = shell.IsDeviceIdle() && m_model.IsBankEditable(); return true;
    case Model::kExport: cmdUi.enabled = shell.IsDeviceIdle() != 0; return true;
    default: return false;
  }
}

bool CVListPaneKZ3::OnCommand(int id) {
  CVoiceLibrary* library = Library();
  IVoiceWindowShell& shell = VoiceWindowHost::Shell();
  switch (id) {
    case Model::kCopy:
    case Model::kCopyAlt:
      if (library && m_model.CanCopy(shell)) m_model.Copy(*library, shell);
      return true;
    case Model::kPaste:
    case Model::kPasteAlt:
      // Only a zero result from Paste repaints the grid.
      if (library && m_model.Paste(*library, platform::registry().document, shell) == 0) update();
      return true;
    case Model::kImport:
      if (shell.IsDeviceIdle() && m_model.IsBankEditable()) ImportBank();
      return true;
    case Model::kExport:
      if (shell.IsDeviceIdle()) ExportBank();
      return true;
    default:
      return false;
  }
}

// Writes the bank of the model's bank selection, after checking the length of the chosen file
// name.
void CVListPaneKZ3::ExportBank() {
  CVoiceLibrary* library = Library();
  if (!library) return;
  const std::string path = ChooseBankFile(false);
  if (path.empty()) return;
  if (voicebank::BankFileNameTooLong(path)) {
    platform::ShowMessage(kMsgNameTooLong);
    return;
  }
  const Model::Address& bank = m_model.GetBankSelection();
  CVListBankTransfer(*library, bank.msb, bank.lsb, bank.program).Export(path);
}

void CVListPaneKZ3::ImportBank() {
  CVoiceLibrary* library = Library();
  if (!library) return;
  // A modified library offers an export first; the import continues whether that export is taken,
  // cancelled or fails.
  if (library->IsModified() && platform::ShowMessage(kMsgSaveFirst) == kYes) ExportBank();
  const std::string path = ChooseBankFile(true);
  if (path.empty()) return;
  const Model::Address& bank = m_model.GetBankSelection();
  CVListBankTransfer transfer(*library, bank.msb, bank.lsb, bank.program);
  // The import uses the current chip mode; a zero result refreshes every voice window through
  // Refresh(this).
  if (transfer.Import(path, platform::settings().GetChipMode()) == 0) Refresh(this);
}
