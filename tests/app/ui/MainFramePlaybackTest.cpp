// The main window started as the program starts it, over the real output engine and the
// stand-in emulator loaded from the program folder, with the demo song open: Play, Stop and
// Space drive the engine, and the transport buttons follow its state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/core/FileChooser.h"
#include "app/core/MainFrameHooks.h"
#include "app/core/RecordingPresenter.h"
#include "app/core/ShellHost.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameVoiceShell.h"
#include "device/MidiOutCtrl.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/midi/testing/FakeMidiBackend.h"
#include "song/document/KZ1Doc.h"
#include "tests/app/core/ProgramFolder.h"
#include "tests/device/PtyBoard.h"
#include "tools/demosong/DemoSong.h"
#include "uikit/DialogTemplate.h"
#include "uikit/QtNotifySink.h"

namespace mainframeplayback {

/// Sets an environment variable for the fixture's life and puts the old value back.
class ScopedEnvValue {
 public:
  ScopedEnvValue(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvValue() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }
  ScopedEnvValue(const ScopedEnvValue&) = delete;
  ScopedEnvValue& operator=(const ScopedEnvValue&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// The emulator player's states as Control(6) reports them.
constexpr int kStateReady = 3;
constexpr int kStatePlaying = 4;
constexpr int kCodeState = 6;
constexpr int kCodeLength = 5;
/// Every wait of these tests ends by this limit; the demo song plays for about four seconds.
constexpr int kWaitLimitMs = 10000;

/// Runs the event loop as the program does until `done` holds or the limit has passed; true
/// when it holds. The loop waits for events, so the bars' idle update runs as well.
bool RunLoopUntil(const std::function<bool()>& done, int limitMs = kWaitLimitMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

class MainFramePlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string song = folder.AppDir() + "demo.mid";
    ASSERT_TRUE(demosong::Write(song));
    // As the program makes its main window: the real engine, and the sink for worker posts.
    app.SetMainFrameFactory([this] {
      auto made = std::make_unique<CMainFrame>(app, &hooks);
      made->AttachNotifySink(&sink);
      return made;
    });
    std::vector<std::string> args = {song};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    ASSERT_EQ(app.InitInstance(args), CTrillotApp::StartResult::Running) << Boxes();
    frame = dynamic_cast<CMainFrame*>(app.GetMainFrame());
    ASSERT_NE(frame, nullptr);
    engine = dynamic_cast<TMidiOutCtrl*>(frame->GetBoardDevice());
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetConnectionKind(), 3) << "the stand-in emulator of chip mode 3";
    ASSERT_NE(app.GetDocument(), nullptr);
    // The bars take the open song's state when the loop next waits.
    ASSERT_TRUE(RunLoopUntil([this] { return Enabled(CMainFrame::kPlayCommand); }));
    ExpectTransport(false);
  }
  void TearDown() override {
    app.DestroyMainFrame();
    app.ExitInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The windows one test installs are not the next one's.
    for (const char* name : CMainFrame::SlotClassNames())
      ui::ToolWindowRegistry::Instance().Unregister(name);
  }

  std::string Boxes() const {
    std::string out;
    for (const RecordingPresenter::Box& b : presenter.boxes) out += "[" + b.text + "] ";
    return out;
  }
  bool Enabled(int id) const {
    auto* button = ui::item<QPushButton>(frame, id);
    return button && button->isEnabled();
  }
  /// Play and Rewind while nothing plays, Stop while the engine plays.
  void ExpectTransport(bool playing) const {
    EXPECT_EQ(Enabled(CMainFrame::kPlayCommand), !playing);
    EXPECT_EQ(Enabled(CMainFrame::kRewindCommand), !playing);
    EXPECT_EQ(Enabled(CMainFrame::kStopCommand), playing);
  }
  int PlayerState() const { return engine->GetPlayer()->Control(kCodeState, 0, 0); }
  std::string Text(int id) const {
    auto* edit = ui::item<QLineEdit>(frame, id);
    return edit ? edit->text().toStdString() : "(none)";
  }
  /// The frame as a fresh start shows it: the program's name alone for a title, the position,
  /// tempo and time-base boxes empty, and Rp and Play greyed.
  void ExpectNoSongShown() const {
    EXPECT_EQ(frame->windowTitle().toStdString(), "Trillot");
    for (int box : {kPositionBox, kTempoBox, kTimeBaseBox}) EXPECT_EQ(Text(box), "") << box;
    EXPECT_FALSE(ui::item<QWidget>(frame, kRepeatButton)->isEnabled());
    EXPECT_TRUE(RunLoopUntil([this] { return !Enabled(CMainFrame::kPlayCommand); }));
  }
  /// Plays a moment and stops, so the position box shows where play stopped.
  void PlayAMoment() {
    frame->SendCommand(CMainFrame::kPlayCommand);
    ExpectPlaying();
    EXPECT_TRUE(PositionAdvances());
    frame->SendCommand(CMainFrame::kStopCommand);
    ExpectStopped();
    EXPECT_NE(Text(kPositionBox), "00 . 00 . 000");
  }

  /// Plays from `before` ms before the song's end, so that the song ends soon.
  void PlayNearTheEnd(int before) {
    frame->SendCommand(CMainFrame::kPlayCommand);
    frame->SendCommand(CMainFrame::kStopCommand);
    const int length = engine->GetPlayer()->Control(kCodeLength, 0, 0);
    ASSERT_GT(length, 2000);
    engine->SendBoardValue0A(static_cast<uint32_t>(length - before), 0);
    frame->SendCommand(CMainFrame::kPlayCommand);
    ExpectPlaying();
  }

  static constexpr int kPositionBox = 1397;
  static constexpr int kTempoBox = 1392;
  static constexpr int kTimeBaseBox = 1395;
  static constexpr int kRepeatButton = 1383;
  /// Processes the window's events until the engine's position has moved on: the playback
  /// thread runs and its posts reach the window.
  bool PositionAdvances() const {
    const uint32_t from = engine->GetPlayPosition();
    return RunLoopUntil([this, from] { return engine->GetPlayPosition() >= from + 80; });
  }
  /// Stop has returned: nothing plays, the thread is joined and the emulator is back in standby.
  void ExpectStopped() const {
    EXPECT_FALSE(engine->IsPlaying());
    EXPECT_FALSE(engine->HasPlaybackThread());
    EXPECT_EQ(PlayerState(), kStateReady);
    ExpectTransport(false);
  }
  void ExpectPlaying() const {
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_TRUE(engine->HasPlaybackThread());
    EXPECT_EQ(PlayerState(), kStatePlaying);
    ExpectTransport(true);
  }

  std::vector<std::string> extraArgs;
  startuptest::ProgramFolder folder;
  ScopedEnvValue appDir{"TRILLOT_APP_DIR", folder.AppDir()};
  ScopedEnvValue runtimeDir{"TRILLOT_RUNTIME_DIR", folder.RuntimeDir()};
  // No MIDI system: the thru and the board search find no port on any machine.
  platform::FakeMidiBackend midi;
  platform::ScopedMidiBackend useMidi{midi};
  platform::FakeProfile profile;
  RecordingPresenter presenter;
  ui::QtNotifySink sink;
  CTrillotApp app;
  MainFrameHooks hooks{app};
  ShellHost shell{app, profile, presenter, &hooks, &sink};
  CMainFrame* frame = nullptr;
  TMidiOutCtrl* engine = nullptr;
};

TEST_F(MainFramePlayback, PlayPlaysTheSongAndStopReturnsOnceTheThreadHasEnded) {
  frame->SendCommand(CMainFrame::kPlayCommand);
  ExpectPlaying();
  EXPECT_EQ(app.GetDocument()->TestModifiedFlags(CKZ1Doc::kFlagUnsent), 0u) << "the song went to the emulator";
  EXPECT_TRUE(PositionAdvances());
  frame->SendCommand(CMainFrame::kStopCommand);
  ExpectStopped();
  // The unchanged song plays again at once.
  frame->SendCommand(CMainFrame::kPlayCommand);
  ExpectPlaying();
  frame->SendCommand(CMainFrame::kStopCommand);
  ExpectStopped();
  EXPECT_TRUE(presenter.boxes.empty()) << Boxes();
}

// The board on MIDI ports goes while the song plays on it: the play's thread ends it, says 7002
// and posts the Stop command. The user presses Play before that command is taken: the command was
// the ended play's, and the new play goes on.
TEST_F(MainFramePlayback, AStopThatAnEndedPlaysThreadPostedLeavesTheNextPlayPlaying) {
  midi.SetDevices({"Board synth"}, {});
  ASSERT_EQ(engine->SetupSoundDevice(1), 1);
  frame->SendCommand(CMainFrame::kPlayCommand);
  ASSERT_TRUE(engine->IsPlaying()) << Boxes();
  ASSERT_TRUE(PositionAdvances());
  midi.LoseOpenPorts();
  // The window takes no event meanwhile, so the thread's Stop command waits.
  for (int waited = 0; engine->IsPlaying() && waited < kWaitLimitMs; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(engine->IsPlaying()) << "play went on without its port";
  frame->SendCommand(CMainFrame::kPlayCommand);
  ASSERT_TRUE(engine->IsPlaying());
  EXPECT_TRUE(PositionAdvances()) << "the window took its events";
  EXPECT_TRUE(engine->IsPlaying()) << "the ended play's Stop command stopped the next play";
  EXPECT_TRUE(engine->HasPlaybackThread());
  ExpectTransport(true);
  frame->SendCommand(CMainFrame::kStopCommand);
  EXPECT_FALSE(engine->IsPlaying());
  ASSERT_EQ(presenter.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(presenter.boxes[0].text.rfind("Can not open MIDI device.", 0), 0u) << Boxes();
}

TEST_F(MainFramePlayback, SpaceTogglesPlayAndStop) {
  QWidget* keyTarget = ui::item<QComboBox>(frame, 2152);
  ASSERT_NE(keyTarget, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QTest::keyClick(keyTarget, Qt::Key_Space);
    ExpectPlaying();
    EXPECT_TRUE(PositionAdvances());
    QTest::keyClick(keyTarget, Qt::Key_Space);
    ExpectStopped();
  }
  EXPECT_TRUE(presenter.boxes.empty()) << Boxes();
}

TEST_F(MainFramePlayback, EndOfTheSongStopsThroughTheEmulatorsStopCommand) {
  ASSERT_NO_FATAL_FAILURE(PlayNearTheEnd(1000));
  EXPECT_TRUE(RunLoopUntil([this] { return !engine->IsPlaying(); }));
  EXPECT_FALSE(engine->HasPlaybackThread());
  ExpectTransport(false);
  // The song that ended plays again.
  frame->SendCommand(CMainFrame::kPlayCommand);
  ExpectPlaying();
  frame->SendCommand(CMainFrame::kStopCommand);
  ExpectStopped();
  EXPECT_TRUE(presenter.boxes.empty()) << Boxes();
}

// The song ends on the emulator, which posts the Stop command. The user presses Stop, Rewind and
// Play before that command is taken: it was the ended play's, and the new play goes on.
TEST_F(MainFramePlayback, TheEmulatorsStopAtTheEndOfTheSongLeavesTheNextPlayPlaying) {
  ASSERT_NO_FATAL_FAILURE(PlayNearTheEnd(300));
  // The window takes no event meanwhile, so the emulator's Stop command waits; the player has
  // posted it once it is no longer armed.
  for (int waited = 0; engine->GetPlayer()->IsArmed() && waited < kWaitLimitMs; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(engine->GetPlayer()->IsArmed()) << "the song never ended";
  frame->SendCommand(CMainFrame::kStopCommand);
  frame->SendCommand(CMainFrame::kRewindCommand);
  frame->SendCommand(CMainFrame::kPlayCommand);
  ExpectPlaying();
  EXPECT_TRUE(PositionAdvances()) << "the window took its events";
  EXPECT_TRUE(engine->IsPlaying()) << "the ended play's Stop command stopped the next play";
  ExpectPlaying();
  frame->SendCommand(CMainFrame::kStopCommand);
  ExpectStopped();
  EXPECT_TRUE(presenter.boxes.empty()) << Boxes();
}

TEST_F(MainFramePlayback, ClosingTheDirectPlayWindowLeavesTheFrameAsAFreshStartShowsIt) {
  InstallVoiceWindows(*frame, app);
  ScriptedFileChooser chooser;
  app.SetFileChooser(&chooser);
  // The demo song as a VELK file to play directly.
  const std::string image = folder.AppDir() + "demo.mmf";
  ASSERT_TRUE(app.SaveDocument(image)) << Boxes();
  PlayAMoment();
  EXPECT_EQ(Text(kTimeBaseBox), "0.004");
  chooser.Answer({true, image});
  app.OnFileDirectPlay();
  ASSERT_EQ(app.GetDocument(), nullptr);
  ui::IToolWindow* direct = frame->BuiltSlot(CMainFrame::kDirectPlay);
  ASSERT_NE(direct, nullptr) << Boxes();
  // The played file names the window; what the song showed has gone with it.
  EXPECT_EQ(frame->windowTitle().toStdString(), image + " - Trillot");
  EXPECT_EQ(Text(kPositionBox), "00 . 00 . 000");
  EXPECT_EQ(Text(kTimeBaseBox), "");
  EXPECT_TRUE(ui::item<QWidget>(frame, kRepeatButton)->isEnabled());
  PlayAMoment();
  // The user closes the window by its title bar's button.
  direct->Widget()->close();
  ASSERT_TRUE(
      RunLoopUntil([this] { return frame->BuiltSlot(CMainFrame::kDirectPlay) == nullptr; }));
  ExpectNoSongShown();
  EXPECT_TRUE(presenter.boxes.empty()) << Boxes();
}

TEST_F(MainFramePlayback, AFailedImportLeavesTheFrameAsAFreshStartShowsIt) {
  ScriptedFileChooser chooser;
  app.SetFileChooser(&chooser);
  PlayAMoment();
  const std::string broken = folder.AppDir() + "broken.mid";
  std::ofstream(broken, std::ios::binary) << "MThd no song here";
  chooser.Answer({true, broken});
  app.OnFileImportSMF();
  ASSERT_EQ(app.GetDocument(), nullptr);
  EXPECT_FALSE(presenter.boxes.empty()) << "the import did not say it failed";
  ExpectNoSongShown();
}

// The same start with a serial board answering on a pseudo-terminal ("-COM:1"). Play still goes
// to the output engine: the song is converted and played on the emulator, and the board gets
// nothing. With a board link the window takes the play position from the board's monitor only,
// so the position box keeps its start value while the emulator plays.
class MainFrameSerialBoardPlayback : public MainFramePlayback {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board.Ok());
    board.Answer({{"FC", "12"}, {"F7", "0010"}});
    extraArgs = {"-COM:1"};
    MainFramePlayback::SetUp();
  }
  ptytest::PtyBoard board;
  ScopedEnvValue com{"TRILLOT_COM1", board.SlaveName()};
};

TEST_F(MainFrameSerialBoardPlayback, PlayPlaysTheSongOnTheEmulatorToItsEndAndSendsTheBoardNothing) {
  ASSERT_TRUE(app.HasBoardLink());
  const std::string position = Text(kPositionBox);
  board.Take();
  frame->SendCommand(CMainFrame::kPlayCommand);
  ExpectPlaying();
  EXPECT_EQ(app.GetDocument()->TestModifiedFlags(CKZ1Doc::kFlagUnsent), 0u) << "the song went to the emulator";
  EXPECT_GT(engine->GetPlayer()->Control(kCodeLength, 0, 0), 2000) << "the emulator holds the song";
  EXPECT_TRUE(PositionAdvances());
  // The emulator's Stop command at the end of the song stops play.
  EXPECT_TRUE(RunLoopUntil([this] { return !engine->IsPlaying(); }));
  EXPECT_FALSE(engine->HasPlaybackThread());
  ExpectTransport(false);
  EXPECT_EQ(Text(kPositionBox), position);
  // No song, no play command and no reset went over the line; the monitor's handshakes may.
  std::string seen = board.Take();
  for (size_t at; (at = seen.find("FC")) != std::string::npos;) seen.erase(at, 2);
  EXPECT_EQ(seen, "");
  EXPECT_TRUE(presenter.boxes.empty()) << Boxes();
}

}  // namespace mainframeplayback
