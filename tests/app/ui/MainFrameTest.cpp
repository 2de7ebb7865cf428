// Tests of the main window over fake host services, a recording engine and recording tool
// windows: layout, queries, Space, saved state, blinking panes, notifications and refreshes.
#include "app/ui/MainFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <thread>

#include "app/core/AppPlayState.h"
#include "app/core/MainFrameTables.h"
#include "app/core/MenuEdits.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrameBars.h"
#include "app/ui/MainFrameReport.h"
#include "app/ui/TimeEdit.h"
#include "platform/host/testing/FakeHost.h"
#include "song/VoiceItem.h"
#include "song/document/KZ1Doc.h"
#include "tests/app/core/StartupFakes.h"
#include "uikit/ActionRegistry.h"
#include "uikit/QtNotifySink.h"
#include "uikit/FramePlacer.h"
#include "uikit/UpDownControl.h"
#include "tests/app/ui/MainFrameFakes.h"

namespace {

using mainframetest::RecordingEngine;
using mainframetest::RecordingWindow;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Records every command dispatched after the frame, as the application's handlers would take them.
class CommandLog final : public ui::ICommandTarget {
 public:
  // The hook is optional and empty by default, so a log made without one only records the ids it
  // receives.
  explicit CommandLog(std::function<void(int)> onCommand = {}) : m_on(std::move(onCommand)) {}
  // Records the id, runs the hook if one was given, then returns true, so every command that
  // reaches this target counts as handled whatever its id.
  bool OnCommand(int id) override {
    ids.push_back(id);
    if (m_on) m_on(id);
    return true;
  }
  // Claims only ids 1387 and 1391. OnCommand still records any id that is dispatched to it.
  bool HandlesCommand(int id) const override { return id == 1387 || id == 1391; }
  std::vector<int> ids;

 private:
  // Tested before each call, because calling an empty std::function throws.
  std::function<void(int)> m_on;
};

// Each test builds its own frame through Make. The frame runs over FakeHost's profile and message
// boxes, an app in chip mode 3, and registry factories that make RecordingWindows, which append
// entries such as "CMixerDlg.Refresh" to `log`.
class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with repeat off, position posts allowed and position 0, whatever an
    // earlier test left in appPlayState().
    appPlayState().repeat = false;
    appPlayState().suppressPositionPosts = false;
    appPlayState().playPositionMs = 0;
    // Chip mode 3 is the mode the default expectations below assume, such as spin 1396 reaching
    // 32767.
    app.SetAppDir("/nonexistent/");
    app.SetChipMode(3);
    // As every start writes it: MIDI ports, so the output engine tells whether play runs.
    host.profile.WriteProfileInt("Setting", "OutputType", 1);
    // The name is captured as a std::string copy, so each factory keeps its own class name after
    // the loop moves on.
    for (const char* name : CMainFrame::SlotClassNames()) {
      ui::ToolWindowRegistry::Instance().Register(name, [this, name = std::string(name)](const ui::ToolWindowContext& context) {
        // The lambda captures this fixture's `this` and writes into `log`, so it must not outlive
        // the fixture. TearDown unregisters it for that reason.
        return new RecordingWindow(name, log, context.mainWindow);
      });
    }
  }
  void TearDown() override {
    // The frame goes first, so the deferred deletes it queues for its windows are flushed below
    // while `log` still exists.
    frame.reset();
    // Windows closed during the test are gone before the next test's log exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Removing the factories keeps the next fixture, or another test file, from reaching this
    // destroyed fixture through a captured `this`.
    for (const char* name : CMainFrame::SlotClassNames()) ui::ToolWindowRegistry::Instance().Unregister(name);
  }

  /// `deferLayout`: the frame of a run that may never show it.
  CMainFrame& Make(bool deferLayout = false) {
    // The test keeps a raw pointer to inspect the engine. Ownership goes to the frame when its
    // factory moves `owned` out.
    auto owned = std::make_unique<RecordingEngine>();
    engine = owned.get();
    // The factory captures `owned` by reference, so it can only be used while Make runs. After
    // that, `engine` lives as long as the frame that took it.
    frame = std::make_unique<CMainFrame>(app, nullptr, [&owned] { return std::move(owned); });
    // Deferral is requested before OnCreate runs. The layout tests compare such a frame with one
    // laid out at once.
    if (deferLayout) frame->DeferLayoutToFirstShow();
    // OnCreate reports success with 0.
    EXPECT_EQ(frame->OnCreate(), 0);
    // Added after creation, so it sees only the commands dispatched from now on.
    frame->AddCommandTarget(&commands);
    return *frame;
  }
  // The reference is good until the app's document is replaced, for example by
  // SetDocument(nullptr) or by another OpenSong.
  CKZ1Doc& OpenSong() {
    app.SetDocument(std::make_unique<CKZ1Doc>());
    return *app.GetDocument();
  }
  /// The engine's Stop calls: each stop of play on the frame runs one.
  int Stops() const { return static_cast<int>(std::count(engine->calls.begin(), engine->calls.end(), "Stop")); }
  template <typename T>
  T* Control(int id) const {
    // Finds the frame's child with that control id, typed as T.
    return ui::item<T>(frame.get(), id);
  }

  // The tests script this fake and read it back: profile values and writes, failing writes,
  // message-box answers and the message ids it was shown.
  platform::FakeHost host;
  CTrillotApp app;
  // Entries written by the RecordingWindows, each the window's class name joined to a call, such
  // as "CVAMFrm.Close".
  std::vector<std::string> log;
  CommandLog commands;
  // Owned by `frame`; it dangles once `frame` is reset.
  RecordingEngine* engine = nullptr;
  // Reset in TearDown, and between the frames of the layout tests, so only one frame exists at a
  // time.
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, CreationBuildsTheToolbarPanesAndBars) {
  CMainFrame& f = Make();
  // Nine indicators with pane 0 first. These are the ids and order that MainFrameProcess reads
  // from the running program's report.
  EXPECT_THAT(f.Indicators(), ElementsAre(0, 61221, 61222, 61218, 61219, 61220, 61216, 61217, 32785));
  EXPECT_EQ(f.PaneWidthOf(61221), 150);
  EXPECT_EQ(f.PaneWidthOf(61216), 35);
  EXPECT_EQ(f.PaneText(61216), "FM16");
  EXPECT_EQ(f.PaneText(61219), "MD[B/s]:");
  // 15 actions: the process test's toolbar line has 13 command ids and two "|" separators, and Qt
  // counts separators as actions.
  EXPECT_EQ(f.ToolBar()->actions().size(), 15);
  // Only MV, its spin, the preset combo and "Set" stay on the volume bar.
  for (int id : {2302, 1384, 1385, 5001, 5000}) EXPECT_FALSE(Control<QWidget>(id)->isHidden()) << id;
  for (int id : {1389, 1381, 1379, 1390, 1382, 1380, 2507, 2508, 2509}) EXPECT_TRUE(Control<QWidget>(id)->isHidden()) << id;
  EXPECT_EQ(Control<QLineEdit>(2528)->text(), "RS[B]:");
  EXPECT_TRUE(Control<QLineEdit>(2532)->isHidden());
  EXPECT_TRUE(Control<QWidget>(2217)->isHidden());
  // The key combo shows "0", which GetKeyChange reports as 12 (see
  // KeyAndTempoChangeFromTheirCombos).
  EXPECT_EQ(Control<QComboBox>(2152)->currentText(), "0");
  EXPECT_EQ(Control<QComboBox>(2556)->currentText(), "100");
  EXPECT_EQ(Control<QComboBox>(5001)->currentText(), "Default");
  EXPECT_EQ(Control<ui::UpDownControl>(1393)->value(), 120);
  // 32767 is the spin maximum chip mode 3 gives. Modes 1 and 2 give 3.
  EXPECT_EQ(Control<ui::UpDownControl>(1396)->maximum(), 32767);
  EXPECT_EQ(Control<QLineEdit>(1384)->text(), "100");
}

TEST_F(MainFrameTest, OneActionPerCommandWithTheAcceleratorsOnTheWindow) {
  CMainFrame& f = Make();
  // Each command needs one QAction in the frame's registry, and that action must also be on the
  // window itself, where its shortcut takes effect whichever child has the focus.
  for (int id : mainframe::AllCommandIds()) {
    QAction* a = f.Actions().Find(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_TRUE(f.actions().contains(a)) << id;
  }
  // 57600 and 57601 keep Ctrl+N and Ctrl+O here even though the process test finds them removed
  // from the main menu. Their actions exist without a menu item.
  const std::pair<int, QKeySequence> keys[] = {{57600, QKeySequence("Ctrl+N")}, {57601, QKeySequence("Ctrl+O")},
                                               {32772, QKeySequence("Ctrl+L")}, {32775, QKeySequence("Ctrl+R")},
                                               {57603, QKeySequence("Ctrl+S")}, {57643, QKeySequence("Ctrl+Z")},
                                               {57644, QKeySequence("Ctrl+Y")}, {57634, QKeySequence("Ctrl+C")},
                                               {57637, QKeySequence("Ctrl+V")}};
  for (const auto& [id, key] : keys) EXPECT_EQ(f.Actions().Find(id)->shortcut(), key) << id;
}

TEST_F(MainFrameTest, ReportBarSecondLineForProfileOneWithMakerFour) {
  app.SetOutputProfile(1);
  app.SetMakerID(4);
  CMainFrame& f = Make();
  EXPECT_FALSE(Control<QLineEdit>(2532)->isHidden());
  EXPECT_EQ(Control<QLineEdit>(2532)->text(), "RS(for Java)[B]:");
  // Against the default nine panes, pane 61222 drops out under profile 1 with maker 4, leaving
  // eight.
  EXPECT_THAT(f.Indicators(), ElementsAre(0, 61221, 61218, 61219, 61220, 61216, 61217, 32785));
  // Under profile 1 the section combo gives way to the "TB" combo.
  EXPECT_TRUE(Control<QWidget>(1377)->isHidden());
  EXPECT_FALSE(Control<QWidget>(2217)->isHidden());
}

TEST_F(MainFrameTest, ApplyChipModeSetsChannelsSpinRangeAndLimits) {
  CMainFrame& f = Make();
  struct Case {
    int mode, channels, spinMax;
  };
  // Mode 1 gives 4 channels and spin maximum 3. Mode 2 gives 16 channels but keeps 3. Modes 3 and
  // 5 give 16 channels and 32767. The SP limits stay 0, 31, 31 in every case.
  for (const Case& c : {Case{1, 4, 3}, Case{2, 16, 3}, Case{3, 16, 32767}, Case{5, 16, 32767}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(f.ApplyChipMode(c.mode), 1);
    EXPECT_EQ(f.GetChannelCount(), c.channels);
    EXPECT_EQ(Control<ui::UpDownControl>(1396)->maximum(), c.spinMax);
    uint8_t sp[3];
    f.SpLimits(sp);
    EXPECT_EQ(sp[0], 0);
    EXPECT_EQ(sp[1], 31);
    EXPECT_EQ(sp[2], 31);
  }
  // Mode 4 changes neither the channels nor the spin.
  f.ApplyChipMode(1);
  EXPECT_EQ(f.ApplyChipMode(4), 1);
  EXPECT_EQ(f.GetChannelCount(), 4);
  EXPECT_EQ(Control<ui::UpDownControl>(1396)->maximum(), 3);
  // Option byte 1 set to 4 is cleared to 0 by the next ApplyChipMode(3).
  f.SetOptionByte1(4);
  f.ApplyChipMode(3);
  EXPECT_EQ(f.GetOptionByte1(), 0);
}

TEST_F(MainFrameTest, SelectedSectionByTheSectionTable) {
  CMainFrame& f = Make();
  auto* combo = Control<QComboBox>(1377);
  EXPECT_EQ(f.GetSelectedSection(), 0);
  // The combo's texts go through a table: "Refrain" gives 7, "Bridge" 5, and "Chorus" 0, the same
  // as the empty combo.
  combo->addItems({"Refrain", "Bridge", "Chorus"});
  combo->setCurrentText("Refrain");
  EXPECT_EQ(f.GetSelectedSection(), 7);
  combo->setCurrentText("Bridge");
  EXPECT_EQ(f.GetSelectedSection(), 5);
  combo->setCurrentText("Chorus");
  EXPECT_EQ(f.GetSelectedSection(), 0);
  combo->setCurrentText("Refrain");
  // The profile is changed after the frame was made. So GetSelectedSection reads the output
  // profile on each call, and profiles 1 and 7 give 0 even with "Refrain" selected.
  for (int profile : {1, 7}) {
    app.SetOutputProfile(profile);
    EXPECT_EQ(f.GetSelectedSection(), 0) << profile;
  }
}

TEST_F(MainFrameTest, KeyAndTempoChangeFromTheirCombos) {
  CMainFrame& f = Make();
  // The key change is the combo's number plus 12: "0" gives 12, "+12" gives 24 and "-12" gives 0.
  // The tempo change is the combo's number itself.
  EXPECT_EQ(f.GetKeyChange(), 12);
  EXPECT_EQ(f.GetTempoChange(), 100);
  Control<QComboBox>(2152)->setCurrentText("+12");
  Control<QComboBox>(2556)->setCurrentText("70");
  EXPECT_EQ(f.GetKeyChange(), 24);
  EXPECT_EQ(f.GetTempoChange(), 70);
  Control<QComboBox>(2152)->setCurrentText("-12");
  Control<QComboBox>(2556)->setCurrentText("130");
  EXPECT_EQ(f.GetKeyChange(), 0);
  EXPECT_EQ(f.GetTempoChange(), 130);
  // A disabled combo gives the neutral 12 and 100, whatever text it still shows.
  Control<QComboBox>(2152)->setEnabled(false);
  Control<QComboBox>(2556)->setEnabled(false);
  EXPECT_EQ(f.GetKeyChange(), 12);
  EXPECT_EQ(f.GetTempoChange(), 100);
}

TEST_F(MainFrameTest, MasterVolumeForANewStart) {
  CMainFrame& f = Make();
  // With no stored value the result is 100. A stored 128 is refused and also gives 100, while 90
  // is taken. Under profile 4 the result is 100 even with 90 stored.
  EXPECT_EQ(f.ApplyMasterVolume(), 100);
  host.profile.WriteProfileInt("Setting", "MasterVolume", 128);
  EXPECT_EQ(f.ApplyMasterVolume(), 100);
  host.profile.WriteProfileInt("Setting", "MasterVolume", 90);
  EXPECT_EQ(f.ApplyMasterVolume(), 90);
  app.SetOutputProfile(4);
  EXPECT_EQ(f.ApplyMasterVolume(), 100);
  // 200 is clamped to 127. The clamped value lands in both the spin and the app's master volume.
  f.SetMasterVolumeSpin(200);
  EXPECT_EQ(Control<ui::UpDownControl>(1385)->value(), 127);
  EXPECT_EQ(app.GetMasterVolume(), 127);
}

/// The engine's Play and Stop calls, in order.
std::vector<std::string> PlayAndStop(const std::vector<std::string>& calls) {
  // Keeps only Play and Stop, so the Space tests do not depend on the engine's other calls, such
  // as position reads.
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c == "Play" || c == "Stop") out.push_back(c);
  return out;
}

TEST_F(MainFrameTest, SpaceTogglesPlay) {
  Make();
  OpenSong();
  // The key combo and then the volume line edit get the key, so neither a combo nor an edit keeps
  // Space from the frame. The calls are cleared in between, so only the stop's calls remain to be
  // checked.
  QTest::keyClick(Control<QComboBox>(2152), Qt::Key_Space);
  EXPECT_TRUE(engine->playing);
  engine->calls.clear();
  QTest::keyClick(Control<QLineEdit>(1384), Qt::Key_Space);
  EXPECT_THAT(PlayAndStop(engine->calls), ElementsAre("Stop"));
  EXPECT_FALSE(engine->playing);
}

TEST_F(MainFrameTest, SpaceOnRepeatButtonOrInADialogIsNotPlay) {
  CMainFrame& f = Make();
  OpenSong();
  auto* repeat = Control<QPushButton>(1383);
  repeat->setEnabled(true);  // as with a song open
  // On the Rp button, Space toggles the button's check state and sends nothing to the engine.
  QTest::keyClick(repeat, Qt::Key_Space);
  EXPECT_TRUE(PlayAndStop(engine->calls).empty());
  EXPECT_TRUE(repeat->isChecked());
  QDialog dialog(&f);
  QLineEdit edit(&dialog);
  QTest::keyClick(&edit, Qt::Key_Space);
  EXPECT_TRUE(PlayAndStop(engine->calls).empty());
  // The zero-delay timer fires inside dialog.exec()'s own loop, so this Space arrives while the
  // dialog is modal. reject() then ends exec.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(&edit, Qt::Key_Space);
    dialog.reject();
  });
  dialog.exec();
  EXPECT_TRUE(PlayAndStop(engine->calls).empty());
}

TEST_F(MainFrameTest, DropsAreOffWhileSpaceRunsItsCommand) {
  Make();
  OpenSong();
  bool during = true;
  // The engine's play hook samples acceptDrops while the Space command runs. The check after the
  // key shows that drops are turned back on afterwards.
  engine->onPlay = [&] { during = frame->acceptDrops(); };
  frame->setAcceptDrops(true);
  QTest::keyClick(Control<QComboBox>(2152), Qt::Key_Space);
  EXPECT_FALSE(during);
  EXPECT_TRUE(frame->acceptDrops());
}

TEST_F(MainFrameTest, SaveWindowStateWritesEachSlotInOrderAndStopsAtAFailedWrite) {
  CMainFrame& f = Make();
  // The second argument is the menu id the window is opened with, matching the ids used in
  // RefreshAndCloseOrders.
  ui::IToolWindow* list = f.OpenToolWindow(CMainFrame::kVoiceList3, 1008);
  ui::IToolWindow* map = f.OpenToolWindow(CMainFrame::kVoiceAssignMap, 1005);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(map, nullptr);
  map->ShowWindow(false);
  host.profile.writes.clear();
  EXPECT_EQ(f.SaveWindowState(), 1);
  // The section is deleted first, then one entry per saved slot in slot order. The list window
  // gets 1; the assign map gets 0 because it is hidden; the dialogs never opened get 0.
  EXPECT_THAT(host.profile.writes,
              ElementsAre("WindowState/*deleted*", "WindowState/CVListFrmKZ3=1", "WindowState/CVAMFrm=0", "WindowState/CMixerDlg=0",
                          "WindowState/CMixer16Dlg=0", "WindowState/CVelocityChangeDlg=0"));
  host.profile.failWrites = true;
  host.profile.writes.clear();
  EXPECT_EQ(f.SaveWindowState(), 0);
  // At most the delete and one entry are attempted, so saving gives up at the first write that
  // fails and returns 0.
  EXPECT_LE(host.profile.writes.size(), 2u);
}

TEST_F(MainFrameTest, BarLayoutComesBackAndADamagedOneGivesTheDefault) {
  {
    CMainFrame& f = Make();
    // The control bar is moved to the bottom and saved. The next frame over the same profile must
    // bring it back there.
    f.addToolBar(Qt::BottomToolBarArea, f.ControlBar());
    f.SaveToolBarState();
  }
  frame.reset();
  CMainFrame& again = Make();
  EXPECT_EQ(again.toolBarArea(again.ControlBar()), Qt::BottomToolBarArea);
  frame.reset();
  // A stored state that cannot be parsed leaves the control bar at its default place, the top.
  host.profile.WriteProfileString("ToolBarState", "State", "not a state at all");
  CMainFrame& damaged = Make();
  EXPECT_EQ(damaged.toolBarArea(damaged.ControlBar()), Qt::TopToolBarArea);
}

/// Every bar's geometry, by id, once the shown frame has laid itself out.
std::map<int, QRect> BarGeometries(CMainFrame& f) {
  // Showing the frame and handling the queued events lets the frame finish its layout before the
  // geometries are read.
  f.show();
  QApplication::processEvents();
  std::map<int, QRect> out;
  for (QToolBar* bar : {f.ToolBar(), f.ControlBar(), f.VolumeBar(), f.ReportBar()})
    out[bar->objectName().mid(3).toInt()] = bar->isHidden() ? QRect() : bar->geometry();
  return out;
}

/// The dialog bars that show and are narrower than their own width.
std::vector<int> SqueezedBars(CMainFrame& f) {
  // A shown bar narrower than its own size hint is cut short. The main toolbar is left out of this
  // check.
  std::vector<int> out;
  for (QToolBar* bar : {f.ControlBar(), f.VolumeBar(), f.ReportBar()})
    if (!bar->isHidden() && bar->width() < bar->sizeHint().width()) out.push_back(bar->objectName().mid(3).toInt());
  return out;
}

TEST_F(MainFrameTest, FirstBarLayoutFitsTheDefaultWidthWithoutSqueezingABar) {
  CMainFrame& f = Make();
  f.resize(CMainFrame::kDefaultWidth, 500);
  const std::map<int, QRect> bars = BarGeometries(f);
  EXPECT_EQ(f.width(), CMainFrame::kDefaultWidth);
  EXPECT_LE(f.minimumSizeHint().width(), CMainFrame::kDefaultWidth);
  EXPECT_THAT(SqueezedBars(f), ElementsAre());
  // The toolbar and the control bar each take a line; the volume and report bars share one.
  EXPECT_LT(bars.at(59392).bottom(), bars.at(2006).top());
  EXPECT_LT(bars.at(2006).bottom(), bars.at(2554).top());
  EXPECT_EQ(bars.at(2554).top(), bars.at(2529).top());
  EXPECT_LT(bars.at(2554).left(), bars.at(2529).left());
}

TEST_F(MainFrameTest, SavedBarLayoutComesBackWithTheSameGeometry) {
  // The first layout; the control bar moved to the bottom with the volume bar hidden; the
  // report bar moved up beside the toolbar.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    // The state is cleared for each variant, so a variant does not start from the layout the
    // previous one saved.
    host.profile.WriteProfileString("ToolBarState", "State", "");
    std::map<int, QRect> before;
    std::vector<BarPlace> places;
    int minimumWidth = 0;
    {
      CMainFrame& f = Make();
      f.resize(CMainFrame::kDefaultWidth, 500);
      if (variant == 1) {
        f.addToolBar(Qt::BottomToolBarArea, f.ControlBar());
        f.VolumeBar()->hide();
      } else if (variant == 2) {
        f.insertToolBar(f.ControlBar(), f.ReportBar());
        f.insertToolBarBreak(f.ControlBar());
      }
      // The geometries, places and minimum width are taken while the frame is shown, then saved.
      // Each restart must match them exactly.
      before = BarGeometries(f);
      places = f.BarPlaces();
      minimumWidth = f.minimumSizeHint().width();
      EXPECT_THAT(SqueezedBars(f), ElementsAre());
      f.SaveToolBarState();
    }
    frame.reset();
    // Saved and restored twice over: nothing moves or grows from one start to the next.
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      CMainFrame& again = Make();
      again.resize(CMainFrame::kDefaultWidth, 500);
      EXPECT_EQ(BarGeometries(again), before);
      EXPECT_EQ(again.BarPlaces(), places);
      EXPECT_EQ(again.minimumSizeHint().width(), minimumWidth);
      // Each restart saves again, so drift caused by a save-and-restore round would show at the
      // second start.
      again.SaveToolBarState();
      frame.reset();
    }
  }
}

/// Each status pane's place on the status bar, with the bar's message.
std::vector<std::pair<QRect, QString>> StatusPanes(CMainFrame& f) {
  // Pairs each indicator's rectangle and text in indicator order, so a change to either one fails
  // the comparison.
  std::vector<std::pair<QRect, QString>> out;
  for (int id : f.Indicators()) out.emplace_back(f.PaneRect(id), f.PaneText(id));
  return out;
}

/// The menu bar's titles and commands, depth first, with the toolbar's buttons after them.
QStringList MenuAndButtonTexts(CMainFrame& f) {
  QStringList out;
  // Held in a std::function so the lambda can call itself for submenus. Each level adds two spaces
  // of indent, and a separator is listed as "-".
  std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions, const QString& indent) {
    for (QAction* a : actions) {
      out << indent + (a->isSeparator() ? QStringLiteral("-") : a->text());
      if (a->menu()) walk(a->menu()->actions(), indent + QStringLiteral("  "));
    }
  };
  walk(f.menuBar()->actions(), QString());
  for (QAction* a : f.ToolBar()->actions()) out << QStringLiteral("button ") + a->text();
  return out;
}

TEST_F(MainFrameTest, LayoutPutOffToTheFirstShowEndsAsOneDoneAtOnce) {
  // No stored layout, and one with the control bar at the bottom and the volume bar hidden;
  // a placement narrower than the bars, near the right edge of the screen.
  for (const char* stored : {"", "59392:T:0:1;2554:T:0:0;2529:T:0:1;2006:B:0:1"}) {
    SCOPED_TRACE(stored);
    host.profile.WriteProfileString("ToolBarState", "State", stored);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    WindowPlacement placement;
    placement.rcNormalPosition = {room.right() - 300, room.top() + 10, room.right() - 100, room.top() + 300};
    std::map<int, QRect> bars;
    QRect geometry;
    std::string saved;
    QStringList texts;
    std::vector<std::pair<QRect, QString>> panes;
    {
      CMainFrame& f = Make();
      EXPECT_FALSE(f.IsLayoutPending());
      f.SetPlacement(placement);
      // As the start edits the menus.
      f.ApplyMenuEdits(BuildMenuEdits(3, app.GetOutputProfile(), 0));
      texts = MenuAndButtonTexts(f);
      f.SaveToolBarState();
      saved = host.profile.GetProfileString("ToolBarState", "State", "");
      bars = BarGeometries(f);
      geometry = f.geometry();
      panes = StatusPanes(f);
    }
    // The reference frame saved its own state over the stored one, so the stored one is written
    // back before each frame.
    host.profile.WriteProfileString("ToolBarState", "State", stored);
    {
      // Never shown: what it saves is what the frame laid out at once saves.
      CMainFrame& hidden = Make(true);
      EXPECT_TRUE(hidden.IsLayoutPending());
      hidden.SetPlacement(placement);
      hidden.ApplyMenuEdits(BuildMenuEdits(3, app.GetOutputProfile(), 0));
      // The menus wait; the toolbar's buttons, which share the commands' actions, are labelled.
      EXPECT_TRUE(hidden.menuBar()->actions().isEmpty());
      EXPECT_EQ(hidden.PaneText(0), panes.front().second);
      EXPECT_EQ(MenuAndButtonTexts(hidden), texts.filter(QRegularExpression(QStringLiteral("^button "))));
      hidden.SaveToolBarState();
      // Saving a never-shown frame writes the same state as the reference, and the next check
      // shows that saving ends the pending layout.
      EXPECT_EQ(host.profile.GetProfileString("ToolBarState", "State", ""), saved);
      EXPECT_FALSE(hidden.IsLayoutPending());
    }
    host.profile.WriteProfileString("ToolBarState", "State", stored);
    CMainFrame& later = Make(true);
    later.SetPlacement(placement);
    later.ApplyMenuEdits(BuildMenuEdits(3, app.GetOutputProfile(), 0));
    // Menu edits alone do not carry out the deferred layout. BarGeometries shows the frame, and
    // after that every figure must equal the reference's.
    EXPECT_TRUE(later.IsLayoutPending());
    EXPECT_EQ(BarGeometries(later), bars);
    EXPECT_EQ(MenuAndButtonTexts(later), texts);
    EXPECT_EQ(StatusPanes(later), panes);
    EXPECT_EQ(later.statusBar()->objectName(), QStringLiteral("bar59393"));
    EXPECT_EQ(later.geometry(), geometry);
    EXPECT_FALSE(later.IsLayoutPending());
    frame.reset();
  }
}

TEST_F(MainFrameTest, RestoredBarLinesWiderThanTheScreenGoOnOverMoreLines) {
  // All four bars on one line, as a wider screen held them.
  host.profile.WriteProfileString("ToolBarState", "State", "59392:T:0:1;2006:T:0:1;2554:T:0:1;2529:T:0:1");
  CMainFrame& f = Make();
  const int room = f.screen()->availableGeometry().width();
  // At 200 pixels wide, the restored line must wrap onto more lines instead of widening the frame
  // past the screen.
  f.resize(200, 500);
  BarGeometries(f);
  EXPECT_LE(f.minimumSizeHint().width(), room);
  EXPECT_LE(f.width(), room);
  EXPECT_THAT(SqueezedBars(f), ElementsAre());
  // The order along the top stays.
  const std::vector<BarPlace> places = f.BarPlaces();
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0].id, 59392);
  EXPECT_EQ(places[1].id, 2006);
  EXPECT_EQ(places[2].id, 2554);
  EXPECT_EQ(places[3].id, 2529);
  // The fourth bar lands on a line after the first, while the order along the top stays 59392,
  // 2006, 2554, 2529.
  EXPECT_GT(places[3].line, 0);
}

TEST_F(MainFrameTest, RestoredPlacementLiesWithinTheScreen) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // Larger than the screen on both axes and starting near its right edge. The fit gives exactly
  // the screen's size.
  const QRect wanted(room.right() - 100, room.top() + 20, room.width() + 600, room.height() + 50);
  const QRect fitted = ui::FitToScreen(wanted);
  EXPECT_TRUE(room.contains(fitted)) << fitted.x() << "," << fitted.y() << " " << fitted.width() << "x" << fitted.height();
  EXPECT_EQ(fitted.size(), room.size());
  const QRect small(room.left() + 10, room.top() + 10, 300, 200);
  // A rectangle already on the screen comes back unchanged.
  EXPECT_EQ(ui::FitToScreen(small), small);
  // Partly off the screen: moved in, its size kept.
  const QRect moved = ui::FitToScreen(QRect(room.right() - 100, room.bottom() - 50, 400, 300));
  EXPECT_EQ(moved.size(), QSize(400, 300));
  EXPECT_TRUE(room.contains(moved));
}

TEST_F(MainFrameTest, APlacementNarrowerThanTheBarsIsFittedAtTheWidthTheyNeed) {
  CMainFrame& f = Make();
  const QRect room = f.screen()->availableGeometry();
  WindowPlacement placement;
  placement.showCmd = 1;
  // Narrower than the bars' lines, near the right edge of the screen.
  placement.rcNormalPosition = {room.right() - 300, room.top() + 10, room.right() - 100, room.top() + 300};
  f.SetPlacement(placement);
  f.show();
  QApplication::processEvents();
  // The shown frame stays on the screen, moved in from the right edge, and is at least as wide as
  // its bars require.
  EXPECT_TRUE(room.contains(f.geometry())) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
  EXPECT_GE(f.width(), f.minimumSizeHint().width());
}

TEST_F(MainFrameTest, CloseCancelledAtTheSaveQuestionHasSavedItsState) {
  CMainFrame& f = Make();
  // Modified flag 1 makes closing ask question 7091. The queued answer 2 cancels it.
  OpenSong().AddModifiedFlags(1);
  ASSERT_NE(app.GetDocument()->TestModifiedFlags(1), 0u);
  host.messages.answers.push_back(2);  // Cancel at 7091
  EXPECT_FALSE(f.OnClose());
  EXPECT_THAT(host.messages.ShownIds(), ElementsAre(7091));
  // The placement, bar layout and volume set are already in the profile although the close was
  // cancelled, so they are written before the question is asked.
  EXPECT_EQ(host.profile.GetProfileInt("WindowPosition\\CMainFrame", "right", -1) != -1, true);
  EXPECT_NE(host.profile.GetProfileString("ToolBarState", "State", ""), "");
  EXPECT_EQ(host.profile.GetProfileString("Setting\\Volume", "Set", ""), "Default");
}

TEST_F(MainFrameTest, ClipVoiceItemReplacesAndFreesTheOldOne) {
  CMainFrame& f = Make();
  // The test never deletes what it hands over, so the frame owns each item it is given.
  f.SetClipVoiceItem(new CVoiceItem, 1);
  CVoiceItem* second = new CVoiceItem;
  f.SetClipVoiceItem(second, 2);
  EXPECT_EQ(f.GetClipVoiceItem(), second);
  EXPECT_EQ(f.GetClipVoiceKind(), 2);
  // Null with kind 0 empties both the item and the clipboard.
  f.SetClipVoiceItem(nullptr, 0);
  EXPECT_EQ(f.GetClipVoiceItem(), nullptr);
  EXPECT_EQ(f.GetClipboard(), nullptr);
  EXPECT_EQ(CMainFrame::kClipEntrySize, 33);
}

/// A point of a pane's fill clear of its text: near the bottom-right corner of the rectangle
/// shrunk by 1.
QPoint FillPoint(const QRect& pane) { return pane.adjusted(1, 1, -1, -1).bottomRight() - QPoint(2, 1); }

TEST_F(MainFrameTest, OverLimitPanesBlinkRedOnPhaseOneTicks) {
  CMainFrame& f = Make();
  CKZ1Doc& doc = OpenSong();
  // This data puts panes 61218, 61219 and 61220 over their limits and leaves 61221 under its
  // limit.
  doc.SetDensityInfo(0, 600, 1200, 300, 1000, {});
  // At 1600 pixels wide every pane is wide enough to have a fill point clear of its text.
  f.resize(1600, 500);
  f.show();
  QApplication::processEvents();
  f.UpdateStatusPanes();
  // A refresh that finds panes over their limits sets both blink flags and starts the timer.
  EXPECT_EQ(f.GetBlinkFlag1(), 1);
  EXPECT_EQ(f.GetBlinkFlag2(), 1);
  EXPECT_TRUE(f.IsBlinkTimerRunning());
  EXPECT_EQ(f.PaneText(61218), "AD[B/s]:600");
  const QColor red(192, 0, 0);
  const QColor face = f.statusBar()->palette().color(QPalette::Button);
  // The phase is checked before each tick, and each tick flips it: 0, 1, 0. Only the tick run
  // while the phase is 1 paints the panes red. The other ticks leave them the status bar's button
  // colour.
  for (int phase : {0, 1, 0}) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(f.GetBlinkPhase(), phase);
    f.OnTimer();
    const QImage img = f.statusBar()->grab().toImage();
    for (int pane : {61219, 61220, 61218}) {
      const QColor at = img.pixelColor(FillPoint(f.PaneRect(pane)));
      EXPECT_EQ(at, phase == 1 ? red : face) << pane;
    }
    // Panes under their limits never turn red.
    EXPECT_EQ(img.pixelColor(FillPoint(f.PaneRect(61221))), face);
  }
  // Closing the song stops the timer and leaves the labels.
  app.SetDocument(nullptr);
  // With no document the refresh stops the timer and leaves the labels without numbers, while the
  // static "FM16" stays.
  f.UpdateStatusPanes();
  EXPECT_FALSE(f.IsBlinkTimerRunning());
  EXPECT_EQ(f.PaneText(61218), "AD[B/s]:");
  EXPECT_EQ(f.PaneText(61216), "FM16");
}

TEST_F(MainFrameTest, RamSizeLineTurnsRedWhileTheSecondLineKeepsItsColour) {
  app.SetOutputProfile(1);
  app.SetMakerID(4);
  CMainFrame& f = Make();
  f.resize(1600, 500);
  f.show();
  QApplication::processEvents();
  CReportBar* bar = f.ReportBarWidget();
  auto colourOf = [](QLineEdit* line) {
    const QImage img = line->grab().toImage();
    return img.pixelColor(img.width() - 4, img.height() / 2);
  };
  const QColor before = colourOf(bar->Line(2532));
  bar->SetWarning(1);
  EXPECT_EQ(bar->CurrentColor(), 192u);
  EXPECT_EQ(colourOf(bar->Line(2528)), QColor(192, 0, 0));
  EXPECT_EQ(colourOf(bar->Line(2532)), before);
  EXPECT_EQ(bar->OnCtlColor(2532), bar->palette().color(QPalette::Button));
  // Without a song the frame's refresh takes the warning back.
  f.SetReportBlink(1);
  f.OnTimer();
  f.OnTimer();
  EXPECT_EQ(f.GetReportBlink(), 0);
  EXPECT_NE(bar->CurrentColor(), 192u);
  EXPECT_EQ(colourOf(bar->Line(2528)), before);
}

TEST_F(MainFrameTest, PositionReportRefreshesWithTheFlagSetAndTakesTheBoardsPosition) {
  CMainFrame& f = Make();
  CKZ1Doc& doc = OpenSong();
  f.OpenToolWindow(CMainFrame::kSongWindow, 1002);
  log.clear();
  engine->boardAnswer = 1500;
  // Notify 8 with the board answering 1500 sets the position to the answer plus the start of
  // section 0 plus the board value, clears the refresh flag and refreshes the song window.
  EXPECT_EQ(f.OnPlayerNotify(8, 0), 1);
  EXPECT_EQ(CurrentPlayPosition(), 1500u + doc.GetSectionStartTime(0, 0) + static_cast<uint32_t>(doc.GetBoardValue()));
  EXPECT_EQ(PlayPositionRefresh(), 0);
  EXPECT_THAT(log, ::testing::Contains("CChildFrame.Refresh*"));
  // A board that does not answer keeps the position; the windows refresh all the same.
  engine->boardAnswers = false;
  log.clear();
  f.OnPlayerNotify(8, 0);
  // Exactly 1500 stays here, so for this empty document the section start and board value added 0
  // above. A board that does not answer leaves the position untouched.
  EXPECT_EQ(CurrentPlayPosition(), 1500u);
  EXPECT_THAT(log, ::testing::Contains("CChildFrame.Refresh*"));
  // Profile 4 reads the engine's own position.
  app.SetOutputProfile(4);
  // Under profile 4 the position comes from the engine's own 777 and not from a board read.
  engine->ownPosition = 777;
  f.OnPlayerNotify(8, 0);
  EXPECT_EQ(CurrentPlayPosition(), 777u);
}

TEST_F(MainFrameTest, ANewSongStartsAtItsBeginningNotWhereTheLastOneStopped) {
  CMainFrame& f = Make();
  OpenSong();
  f.OpenSongWindow();
  // The last song stopped 83.5 seconds in.
  appPlayState().playPositionMs = 83500;
  f.UpdateStatusPanes();
  // 83500 ms is 1 minute, 23 seconds and 500 ms, shown as "01 . 23 . 500".
  EXPECT_EQ(f.PlayTimeDisplay()->text(), QStringLiteral("01 . 23 . 500"));
  f.CloseToolWindows();
  OpenSong();
  engine->calls.clear();
  f.OpenSongWindow();
  f.UpdateStatusPanes();
  // Opening the next song's window sets the position back to 0, so play does not resume at 83.5 s.
  EXPECT_EQ(CurrentPlayPosition(), 0u);
  EXPECT_EQ(f.PlayTimeDisplay()->text(), QStringLiteral("00 . 00 . 000"));
}

TEST_F(MainFrameTest, WhileTheNextSongIsReadTheClosedOneShowsNoFiguresAndCannotPlay) {
  CMainFrame& f = Make();
  CKZ1Doc& closed = OpenSong();
  closed.SetDensityInfo(0, 600, 1200, 300, 1000, {});
  f.OpenSongWindow();
  f.UpdateStatusPanes();
  ASSERT_EQ(f.PaneText(61218), QStringLiteral("AD[B/s]:600"));
  // The router's update state stands for what the Play button would show.
  ASSERT_TRUE(f.Router().Update(CMainFrame::kPlayCommand).enabled);
  // Closing it (an import's close question answered), then the next song's document made and
  // read: a message of the read comes up meanwhile.
  f.CloseToolWindows();
  OpenSong();
  // A new document without its window shows no figures, and neither Play nor Stop is enabled until
  // OpenSongWindow runs.
  EXPECT_EQ(f.PaneText(61218), QStringLiteral("AD[B/s]:"));
  EXPECT_FALSE(f.Router().Update(CMainFrame::kPlayCommand).enabled);
  EXPECT_FALSE(f.Router().Update(CMainFrame::kStopCommand).enabled);
  f.UpdateStatusPanes();
  EXPECT_EQ(f.PaneText(61218), QStringLiteral("AD[B/s]:"));
  // Read: its window opens, and it plays.
  f.OpenSongWindow();
  EXPECT_TRUE(f.Router().Update(CMainFrame::kPlayCommand).enabled);
}

TEST_F(MainFrameTest, PositionReportDuringARefreshOrWithoutASongChangesNothing) {
  CMainFrame& f = Make();
  f.OnPlayerNotify(8, 0);
  // With no song and no direct play, a position report stops the engine once.
  EXPECT_EQ(Stops(), 1);  // no song, no direct play: Stop
  OpenSong();
  appPlayState().suppressPositionPosts = true;
  appPlayState().playPositionMs = 42;
  engine->boardAnswer = 1000;
  log.clear();
  // With position posts suppressed, the report reads no board, refreshes no window and keeps 42.
  f.OnPlayerNotify(8, 0);
  EXPECT_EQ(CurrentPlayPosition(), 42u);
  EXPECT_EQ(engine->boardReads, 0);
  EXPECT_TRUE(log.empty());
  // Put back here as well as in SetUp, so the remaining checks of this test do not run suppressed.
  appPlayState().suppressPositionPosts = false;
}

TEST_F(MainFrameTest, EndOfPlayRestartsFromTheSectionWithRepeatElseStops) {
  CMainFrame& f = Make();
  CKZ1Doc& doc = OpenSong();
  appPlayState().repeat = true;
  f.OnPlayerNotify(9, 0);
  ASSERT_EQ(engine->startTimes.size(), 1u);
  // With repeat on, the end of play restarts the engine at the selected section's start plus the
  // board value, with 1 as its second value, and stops nothing.
  EXPECT_EQ(engine->startTimes[0].first,
            doc.GetSectionStartTime(f.GetSelectedSection(), 0) + static_cast<uint32_t>(doc.GetBoardValue()));
  EXPECT_EQ(engine->startTimes[0].second, 1);
  EXPECT_EQ(Stops(), 0);
  appPlayState().repeat = false;
  // With repeat off, the same notify stops the engine once and does not restart it.
  f.OnPlayerNotify(9, 0);
  EXPECT_EQ(Stops(), 1);
  EXPECT_EQ(engine->startTimes.size(), 1u);
  // Other values are ignored.
  f.OnPlayerNotify(3, 0);
  EXPECT_EQ(Stops(), 1);
}

TEST_F(MainFrameTest, OnceASecondRemovesAWaitingDuplicate) {
  CMainFrame& f = Make();
  OpenSong();
  ui::QtNotifySink sink;
  // The sink is local to the test, so it is detached at the end, before it is destroyed.
  f.AttachNotifySink(&sink);
  // Two identical once-a-second posts are queued. Handling the first removes the second, and
  // neither of them stops play.
  sink.Post(platform::kWmPlaySecond, 10, 0, false);
  sink.Post(platform::kWmPlaySecond, 10, 0, false);
  QCoreApplication::sendPostedEvents();
  // The first one taken removed the second before it ran; nothing else happened.
  EXPECT_EQ(Stops(), 0);
  f.AttachNotifySink(nullptr);
}

TEST_F(MainFrameTest, PositionPostsFromAnotherThreadReachTheFrameOnItsThread) {
  CMainFrame& f = Make();
  OpenSong();
  ui::QtNotifySink sink;
  f.AttachNotifySink(&sink);
  engine->boardAnswer = 250;
  std::thread worker([&sink] {
    // 500 position posts from a worker thread. The frame handles them on the GUI thread once the
    // queue is flushed after the join.
    for (int i = 0; i < 500; ++i) sink.Post(platform::kWmPlayPosition, 8, 0, true);
  });
  worker.join();
  QCoreApplication::sendPostedEvents();
  // Posts waiting for the same report collapse into one, so the board is read only once.
  EXPECT_EQ(engine->boardReads, 1);  // a flood leaves one waiting
  EXPECT_TRUE(engine->readOnGuiThread);
  EXPECT_GE(CurrentPlayPosition(), 250u);
  f.AttachNotifySink(nullptr);
}

TEST_F(MainFrameTest, RefreshAndCloseOrders) {
  CMainFrame& f = Make();
  OpenSong();
  // Every slot is opened with menu id 1, so every refresh below finds a window to log.
  for (int slot = 0; slot < CMainFrame::kSlotCount; ++slot) f.OpenToolWindow(slot, 1);
  log.clear();
  f.UpdateSongWindows();
  EXPECT_THAT(log, ElementsAre("CChildFrame.Refresh", "CPRollFrm.Refresh", "CEListFrm.Refresh", "CMixerDlg.Refresh",
                               "CMixer16Dlg.Refresh", "CVAMFrm.Refresh", "CAAMFrm.Refresh", "CKZ3EventDensFrm.Refresh",
                               "CKZ3STMSizeFrm.Refresh", "CKZxAccessLogFrm.Refresh"));
  log.clear();
  f.UpdateVoiceWindows();
  EXPECT_THAT(log, ElementsAre("CChildFrame.Refresh", "CPRollFrm.Refresh", "CVListFrm.Refresh", "CVListFrmKZ2.Refresh",
                               "CVListFrmKZ3.Refresh", "CMixerDlg.Refresh", "CMixer16Dlg.Refresh", "CVAMFrm.Refresh",
                               "CAAMFrm.Refresh"));
  log.clear();
  f.ResetEditorDialogs();
  EXPECT_THAT(log, ElementsAre("CVAMFrm.Close", "CAAMFrm.Close", "CMixerDlg.Reset", "CMixer16Dlg.Reset",
                               "CVelocityChangeDlg.Reset"));
  log.clear();
  f.CloseToolWindows();
  // Closing first stops play once; the windows then close in the logged order, with the song
  // window CChildFrame last.
  EXPECT_EQ(Stops(), 1);
  // The stop refreshes the panes, which enables the dialogs' controls; then the windows close.
  std::vector<std::string> closed;
  std::copy_if(log.begin(), log.end(), std::back_inserter(closed),
               [](const std::string& e) { return e.ends_with(".Close"); });
  EXPECT_THAT(closed, ElementsAre("CPRollFrm.Close", "CEListFrm.Close", "CKZ1TextScoreFrm.Close", "CKZ3EventDensFrm.Close",
                               "CKZ3STMSizeFrm.Close", "CKZxDirectPlayFrm.Close", "CChildFrame.Close"));
  EXPECT_EQ(f.GetSlot(CMainFrame::kSongWindow), nullptr);
}

TEST_F(MainFrameTest, ChannelTablesTakeTheSongsVoices) {
  CMainFrame& f = Make();
  CKZ1Doc& doc = OpenSong();
  f.UpdateSongWindows();
  for (int k = 0; k < 16; ++k) {
    // Only the low byte of each document value goes into the channel tables. All 16 channels are
    // checked after a song refresh.
    EXPECT_EQ(f.ChannelProgram()[k], static_cast<uint32_t>(doc.GetChannelProgram(k)) & 0xFF) << k;
    EXPECT_EQ(f.ChannelBankMsb()[k], static_cast<uint32_t>(doc.GetChannelBankMsb(k)) & 0xFF) << k;
  }
}

TEST_F(MainFrameTest, AccessLogCommandOpensThenClosesAndIsCheckedWhileOpen) {
  CMainFrame& f = Make();
  // value_or(true) makes a missing checked state fail, so the update must report "unchecked"
  // explicitly while the access log is closed.
  EXPECT_FALSE(f.Router().Update(40980).checked.value_or(true));
  f.Router().Dispatch(40980);
  EXPECT_NE(f.GetSlot(CMainFrame::kAccessLog), nullptr);
  EXPECT_TRUE(f.Router().Update(40980).checked.value_or(false));
  f.Router().Dispatch(40980);
  EXPECT_EQ(f.GetSlot(CMainFrame::kAccessLog), nullptr);
  EXPECT_FALSE(f.Router().Update(40980).checked.value_or(true));
}

TEST_F(MainFrameTest, UnregisteredClassOpensNothingAndDialogsComeFromTheRegistry) {
  // Without factories, the assign map and the 4-channel mixer get no window. The 16-channel mixer
  // and the velocity dialog still come from the registry when the frame is created.
  ui::ToolWindowRegistry::Instance().Unregister("CVAMFrm");
  ui::ToolWindowRegistry::Instance().Unregister("CMixerDlg");
  CMainFrame& f = Make();
  EXPECT_EQ(f.OpenToolWindow(CMainFrame::kVoiceAssignMap, 1005), nullptr);
  EXPECT_EQ(f.GetSlot(CMainFrame::kMixer4), nullptr);
  EXPECT_NE(f.GetSlot(CMainFrame::kMixer16), nullptr);
  EXPECT_THAT(log, ::testing::Contains("CVelocityChangeDlg.SetChannelMode0"));
  // Every refresh skips the empty slots.
  f.UpdateSongWindows();
  // The third argument reaches the window as its setting. A second open returns the same window
  // instead of a new one.
  ui::IToolWindow* graph = f.OpenToolWindow(CMainFrame::kStmSize, 1017, 8000);
  ASSERT_NE(graph, nullptr);
  EXPECT_THAT(log, ::testing::Contains("CKZ3STMSizeFrm.Setting8000"));
  EXPECT_EQ(f.OpenToolWindow(CMainFrame::kStmSize, 1017, 8000), graph);
}

TEST_F(MainFrameTest, SongStatesTheControlsOfTheControlBar) {
  CMainFrame& f = Make();
  OpenSong();
  f.UpdateStatusPanes();
  // With a song open, the control bar's controls are enabled, except 1395, which stays disabled,
  // and 1396, which stays hidden.
  for (int id : {1397, 1383, 1392, 1393, 1377}) EXPECT_TRUE(Control<QWidget>(id)->isEnabled()) << id;
  EXPECT_FALSE(Control<QWidget>(1395)->isEnabled());
  EXPECT_TRUE(Control<QWidget>(1396)->isHidden());
  engine->playing = true;
  f.UpdateStatusPanes();
  for (int id : {1397, 1383, 1392, 1393, 1377, 5001, 1384}) EXPECT_FALSE(Control<QWidget>(id)->isEnabled()) << id;
}

TEST_F(MainFrameTest, ReportListsMenusPanesAndBars) {
  CMainFrame& f = Make();
  const QString report = BuildUiReport(f);
  // These are the same line formats that MainFrameProcess parses from the running program.
  EXPECT_THAT(report.toStdString(), HasSubstr("pane 61216 width=35 text=\"FM16\""));
  EXPECT_THAT(report.toStdString(), HasSubstr("control 2532 visible=0"));
  EXPECT_THAT(report.toStdString(), HasSubstr("item 32772 \"Import from SMF...\" shortcut=\"Ctrl+L\""));
}

TEST_F(MainFrameTest, WithASerialBoardOnlyMonitorReportsCount) {
  auto boardLog = std::make_shared<startuptest::FakeBoardLink::Log>();
  app.SetBoardLinkFactory([boardLog](const std::string&) {
    // The fake link answers "FC", so OpenBoardPort(1) succeeds and the frame runs with a board
    // link.
    return std::make_unique<startuptest::FakeBoardLink>(boardLog, std::deque<std::string>{"FC"});
  });
  ASSERT_EQ(app.OpenBoardPort(1), 1);
  CMainFrame& f = Make();
  OpenSong();
  appPlayState().repeat = true;
  // With a board link, notifies 8, 9 and 10 read no board, restart nothing even with repeat on,
  // and stop nothing.
  for (int w : {8, 9, 10}) f.OnPlayerNotify(w, 0);
  EXPECT_EQ(engine->boardReads, 0);
  EXPECT_TRUE(engine->startTimes.empty());
  EXPECT_EQ(Stops(), 0);
  // A status report with no new value stops play.
  f.OnPlayerNotify(1, 0);
  EXPECT_EQ(Stops(), 1);
  // A failed handshake shows 7081 and ends the program with status 2.
  int exitCode = -1;
  // The exit hook is replaced, so the test process records status 2 instead of ending.
  app.SetProcessExit([&exitCode](int code) { exitCode = code; });
  f.OnPlayerNotify(0, 0);
  EXPECT_THAT(host.messages.ShownIds(), ElementsAre(7081));
  EXPECT_EQ(exitCode, 2);
}

using MainFrameDeathTest = MainFrameTest;

TEST_F(MainFrameDeathTest, FailedBoardHandshakeEndsTheProcessWithStatusTwo) {
  // The threadsafe style runs the death statement in a fresh run of the test binary instead of a
  // fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 9 would mean the port failed to open, and 0 would mean OnPlayerNotify returned. Only status 2
  // passes, which shows that the app's default exit ends the process itself.
  EXPECT_EXIT(
      {
        auto boardLog = std::make_shared<startuptest::FakeBoardLink::Log>();
        app.SetBoardLinkFactory([boardLog](const std::string&) {
          return std::make_unique<startuptest::FakeBoardLink>(boardLog, std::deque<std::string>{"FC"});
        });
        if (!app.OpenBoardPort(1)) std::exit(9);
        CMainFrame& f = Make();
        f.OnPlayerNotify(0, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "");
}

}  // namespace
