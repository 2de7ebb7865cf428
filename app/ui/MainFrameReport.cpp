// The text report of the main window that test runs ask for (TRILLOT_UI_REPORT).
#include "app/ui/MainFrameReport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <memory>

#include "app/core/MainFrameTables.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SplashWnd.h"
#include "uikit/ActionRegistry.h"
#include "uikit/MdiArrange.h"
#include "uikit/MdiFrame.h"
#include "uikit/UiText.h"

namespace {

/// How long after a change of its size an MDI child still hit-tests its title bar by the size it
/// had: a click there meanwhile may press another button than the one drawn, or none.
constexpr qint64 kChildSizeSettleMs = 250;

/// When an MDI child last changed its size.
class ChildResizeClock : public QObject {
 public:
  // Installed on the whole application, so it sees the resize of every MDI child, including ones
  // created later. The frame is its parent, so the clock lasts as long as the frame does.
  explicit ChildResizeClock(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
  // Stays false until the first child resize has started the timer. After that it is true for 250
  // ms from the latest resize.
  bool Recent() const { return m_last.isValid() && m_last.elapsed() < kChildSizeSettleMs; }

 protected:
  // Restarts the clock on each Resize delivered to a QMdiSubWindow. Returning false lets every
  // event go on to its target unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && qobject_cast<QMdiSubWindow*>(watched)) m_last.start();
    return false;
  }

 private:
  // Not valid until the first resize is seen.
  QElapsedTimer m_last;
};

// Writes one line per item and recurses into popups, indenting two spaces per level. At depth 1
// the items get two spaces, and a popup's children get four.
void ReportItems(QTextStream& out, CMainFrame& frame, const std::vector<MenuItem>& items, int depth) {
  const QString indent(depth * 2, ' ');
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator: out << indent << "separator\n"; break;
      case MenuItem::Kind::Popup:
        out << indent << "popup \"" << ui::Q(item.text) << "\"\n";
        ReportItems(out, frame, item.items, depth + 1);
        break;
      case MenuItem::Kind::Command: {
        // Enabled and checked come from the command router's update pass, not from the QAction. A
        // command with no checked state is reported as checked=0.
        const ui::CmdUI state = frame.Router().Update(item.id);
        QAction* action = frame.Actions().Action(item.id);
        QString label = ui::Q(item.text);
        // The text after a tab is the shown accelerator, so it is dropped and the shortcut is read
        // from the action instead. For example, "Open\tCtrl+O" becomes "Open".
        if (const qsizetype tab = label.indexOf('\t'); tab >= 0) label = label.left(tab);
        // Every command id in a menu must have an action in the registry, because the action is
        // used here without a check. PortableText gives the same shortcut spelling on every
        // platform.
        out << indent << "item " << item.id << " \"" << label << "\" shortcut=\""
            << action->shortcut().toString(QKeySequence::PortableText) << "\" enabled=" << (state.enabled ? 1 : 0)
            << " checked=" << (state.checked.value_or(false) ? 1 : 0) << "\n";
        break;
      }
    }
  }
}

// Prints a rectangle as "x y w h". Every rect=, screen=, title=, minimize= and outer field in the
// report uses this.
QTextStream& operator<<(QTextStream& out, const QRect& r) {
  return out << r.x() << " " << r.y() << " " << r.width() << " " << r.height();
}

// A null bar writes nothing. The rect is the bar's own geometry relative to its parent, and screen
// is the same size placed at the bar's global top-left.
void ReportBar(QTextStream& out, QToolBar* bar, int id) {
  if (!bar) return;
  const QRect g = bar->geometry();
  out << "bar " << id << " visible=" << (bar->isHidden() ? 0 : 1) << " rect=" << g << " floating="
      << (bar->isFloating() ? 1 : 0) << " screen=" << QRect(bar->mapToGlobal(QPoint(0, 0)), g.size()) << "\n";
  // Controls are the bar's descendants whose object name is "c" followed by digits only.
  const QList<QWidget*> controls = bar->findChildren<QWidget*>(QRegularExpression("^c\\d+$"));
  for (QWidget* w : controls) {
    // The id is the digits after the "c", so "c1392" gives 1392.
    const int controlId = w->objectName().mid(1).toInt();
    // A descendant that carries the bar's own id is left out.
    if (controlId == id) continue;
    out << "  control " << controlId << " visible=" << (w->isHidden() ? 0 : 1) << " enabled=" << (w->isEnabled() ? 1 : 0);
    // Text is reported only for labels and line edits; other controls get just visible and
    // enabled.
    if (auto* label = qobject_cast<QLabel*>(w)) out << " text=\"" << label->text() << "\"";
    if (auto* edit = qobject_cast<QLineEdit*>(w)) out << " text=\"" << edit->text() << "\"";
    out << "\n";
  }
}

/// Where things are on the screen, for a test that drives the program on a real display: the
/// menu bar's titles, a menu that is open and its items, the MDI children and the modeless
/// dialogs, a modal window that is up and a grab of the mouse or the keyboard.
void ReportScreen(QTextStream& out, CMainFrame& frame) {
  // internalWinId is 0 while the frame has no native window yet.
  out << "outer " << frame.OuterRect() << " xid=" << frame.internalWinId() << "\n";
  if (frame.IsPlacingFrame()) out << "placing\n";
  if (QMdiArea* area = frame.MdiArea()) {
    // The client line is the MDI viewport's rectangle in global coordinates.
    const QWidget* client = area->viewport();
    out << "client " << QRect(client->mapToGlobal(QPoint(0, 0)), client->size()) << "\n";
    // Children are listed in stacking order, hidden ones included, each with its title bar and
    // minimize button rectangles.
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder)) {
      // A child that is not a ui::MdiFrame is named "?".
      const auto* mdi = dynamic_cast<ui::MdiFrame*>(sub);
      // The minimum is the larger of minimumSize and minimumSizeHint in each dimension. For
      // example, a minimum of 100x50 with a hint of 120x40 prints "120 50".
      out << "window " << (mdi ? QString::fromStdString(mdi->stateName()) : QStringLiteral("?")) << " visible="
          << (sub->isHidden() ? 0 : 1) << " rect=" << sub->geometry() << " title=" << ui::TitleLabelRect(*sub)
          << " minimized=" << (sub->isMinimized() ? 1 : 0) << " minimize=" << ui::MinimizeButtonRect(*sub)
          << " active=" << (area->activeSubWindow() == sub ? 1 : 0) << " hover=" << (sub->underMouse() ? 1 : 0)
          << " minimum=" << sub->minimumSize().expandedTo(sub->minimumSizeHint()).width() << " "
          << sub->minimumSize().expandedTo(sub->minimumSizeHint()).height() << "\n";
    }
  }
  // Only these three modeless dialogs are reported, and only the ones already built.
  for (int slot : {CMainFrame::kMixer4, CMainFrame::kMixer16, CMainFrame::kVelocityChange}) {
    const ui::IToolWindow* w = frame.BuiltSlot(slot);
    if (!w) continue;
    const QWidget* dialog = const_cast<ui::IToolWindow*>(w)->Widget();
    // frameGeometry includes the window decorations.
    out << "dialog " << CMainFrame::SlotClassNames()[static_cast<size_t>(slot)] << " visible="
        << (dialog->isVisible() ? 1 : 0) << " screen=" << dialog->frameGeometry() << " xid=" << dialog->internalWinId()
        << "\n";
  }
  // Titles with empty geometry, such as ones not laid out, are skipped.
  for (QAction* title : frame.menuBar()->actions()) {
    const QRect r = frame.menuBar()->actionGeometry(title);
    if (r.isEmpty()) continue;
    out << "menubar \"" << title->text() << "\" screen=" << QRect(frame.menuBar()->mapToGlobal(r.topLeft()), r.size())
        << "\n";
  }
  // Written only when the active popup is a QMenu.
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    out << "open-menu \"" << menu->title() << "\"\n";
    for (QAction* item : menu->actions()) {
      const QRect r = menu->actionGeometry(item);
      // Each entry's id is the action's data as an int. Separators and entries with no geometry
      // are skipped.
      if (item->isSeparator() || r.isEmpty()) continue;
      out << "  entry " << item->data().toInt() << " enabled=" << (item->isEnabled() ? 1 : 0)
          << " screen=" << QRect(menu->mapToGlobal(r.topLeft()), r.size()) << "\n";
    }
  }
  // At most one modal window is reported: the active one.
  if (const QWidget* modal = QApplication::activeModalWidget()) {
    out << "modal \"" << modal->windowTitle() << "\" xid=" << modal->internalWinId();
    // A message box's text on one line: its line breaks as "\n", its backslashes doubled.
    if (const auto* box = qobject_cast<const QMessageBox*>(modal)) {
      // Backslashes are doubled before line breaks are replaced, so the backslash written for a
      // break is not doubled again. The text a\b, a line break, then c becomes a\\b\nc.
      out << " text=\""
          << QString(box->text())
                 .replace('\\', QStringLiteral("\\\\"))
                 .replace('\n', QStringLiteral("\\n"))
          << "\"";
    }
    out << "\n";
  }
  // A drag or a menu that holds the mouse takes every click until it lets go.
  if (QWidget::mouseGrabber() || QWidget::keyboardGrabber()) out << "grab\n";
}

}  // namespace

// Assembles the whole report in a string. The first section covers the title, menus, toolbar,
// panes and bars; the screen section follows.
QString BuildUiReport(CMainFrame& frame) {
  QString text;
  QTextStream out(&text);
  out << "title \"" << frame.windowTitle() << "\"\n";
  // The geometry excludes the window decorations; the outer rectangle appears later in the screen
  // section.
  const QRect placed = frame.geometry();
  // The start-up picture while it is up.
  if (const CSplashWnd* picture = CSplashWnd::Current()) out << "picture " << picture->Bitmap() << "\n";
  out << "frame " << placed.x() << " " << placed.y() << " " << placed.width() << " " << placed.height() << "\n";
  // Each menu id gets a header line, then its items at depth 1, in this fixed order.
  for (int resource : {kMainMenu, kSongMenu, kVoiceListMenu, kVoiceMapMenu, kStreamMapMenu}) {
    out << "menu " << resource << "\n";
    ReportItems(out, frame, frame.Menu(resource).items, 1);
  }
  // Button ids come from each action's data, and "|" marks a separator. With ids 1 and 2 and then
  // a separator, the line is "toolbar 1 2 |". With no toolbar, it is just "toolbar".
  out << "toolbar";
  if (QToolBar* tb = frame.ToolBar()) {
    for (QAction* a : tb->actions()) {
      if (a->isSeparator()) {
        out << " |";
      } else {
        out << " " << a->data().toInt();
      }
    }
  }
  out << "\n";
  // One line per status indicator, in the order Indicators() returns them.
  for (int id : frame.Indicators()) {
    out << "pane " << id << " width=" << frame.PaneWidthOf(id) << " text=\""
        << frame.PaneText(id) << "\"\n";
  }
  // Bars that do not exist yet are skipped inside ReportBar.
  ReportBar(out, frame.ControlBar(), mainframe::kControlBarId);
  ReportBar(out, frame.ReportBar(), mainframe::kReportBarId);
  ReportBar(out, frame.VolumeBar(), mainframe::kVolumeBarId);
  // Screen positions come last, so a reader can find the fixed part of the report first.
  ReportScreen(out, frame);
  return text;
}

bool WriteUiReport(CMainFrame& frame, const QString& path) {
  // Written whole or not at all: a reader never sees half a report.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  // Returns false if the write or the commit fails. The target file is replaced only when commit
  // succeeds.
  return file.write(BuildUiReport(frame).toUtf8()) >= 0 && file.commit();
}

// Polls rather than reacting to events, because most of what the report shows has no single change
// signal.
void StartLiveUiReport(CMainFrame& frame, const QString& path) {
  // Parented to the frame, so polling stops when the frame is destroyed.
  auto* timer = new QTimer(&frame);
  // Shared by every copy of the lambda, so it keeps the last written text between ticks. It starts
  // empty, so the first tick always writes.
  auto last = std::make_shared<QString>();
  // The resize clock lives as long as the frame, because the lambda below only holds a pointer to
  // it.
  const auto* resized = new ChildResizeClock(&frame);
  // The frame is the connection's context, so the lambda never runs after the frame is gone.
  QObject::connect(timer, &QTimer::timeout, &frame, [&frame, path, last, resized] {
    QString now = BuildUiReport(frame);
    // Added before the comparison, so the start or end of a resize is enough on its own to trigger
    // a write.
    if (resized->Recent()) now += "resizing\n";
    // An unchanged report writes nothing.
    if (now == *last) return;
    QSaveFile file(path);
    // last is updated only after a successful commit, so a failed write is tried again on the next
    // tick.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(now.toUtf8()) >= 0 && file.commit())
      *last = std::move(now);
  });
  // The report is checked every 50 ms.
  timer->start(kLiveReportIntervalMs);
}
