// The window program: every run of Trillot that has a screen, or that asks for windows.
#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CommandLine.h"
#include "app/core/MainFrameHooks.h"
#include "app/core/ProgramRun.h"
#include "app/core/TrillotApp.h"
#include "app/ui/AppFileCommandTarget.h"
#include "app/ui/AnalysisTools.h"
#include "app/ui/BusyBitmapDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameReport.h"
#include "app/ui/MainFrameVoiceShell.h"
#include "app/ui/MainFrameWindows.h"
#include "app/ui/QtFileChooser.h"
#include "app/ui/QtMessageRules.h"
#include "app/ui/ShellDialogs.h"
#include "app/ui/ScreenshotTable.h"
#include "platform/mem/SongHeap.h"
#include "platform/midi/MidiApiChoice.h"
#include "app/ui/SongWindowSetup.h"
#include "app/ui/SplashWnd.h"
#include "platform/strings/StringTable.h"
#include "uikit/DeferredIcon.h"
#include "uikit/HeadlessFonts.h"
#include "uikit/InterfaceLanguage.h"
#include "uikit/LeftCaptionStyle.h"
#include "uikit/QtThreadsEnd.h"
#include "uikit/QtMessagePresenter.h"
#include "uikit/QtNotifySink.h"
#include "uikit/WaitCursor.h"

namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

/// Once the event loop runs: the test hooks, which end the run through the frame's close.
void ScheduleTestHooks(CTrillotApp& app, int& status) {
  if (const char* live = NonEmptyEnv("TRILLOT_UI_LIVE_REPORT")) {
    if (auto* frame = dynamic_cast<CMainFrame*>(app.GetMainFrame())) StartLiveUiReport(*frame, QString::fromLocal8Bit(live));
  }
  const char* report = NonEmptyEnv("TRILLOT_UI_REPORT");
  const char* screenshots = NonEmptyEnv("TRILLOT_SCREENSHOTS");
  if (!report && !screenshots) return;
  QTimer::singleShot(0, [&app, &status, report, screenshots] {
    auto* frame = dynamic_cast<CMainFrame*>(app.GetMainFrame());
    if (!frame) return;
    if (report && !WriteUiReport(*frame, QString::fromLocal8Bit(report))) status = 1;
    if (screenshots && RenderScreenshots(QString::fromLocal8Bit(screenshots)) != 0) status = 1;
    frame->close();
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  PrepareProcess(args);
  // The command line decides the platform before the QApplication exists.
  const bool batch = !ParseCommandLine(args).outputPath.empty();
  // Only a conversion keeps freed memory: the program with windows runs long and gives it back.
  if (batch) platform::PrepareSongHeap();
  if (!HasDisplay()) {
    if (!batch) return RefuseStartWithoutDisplay(stderr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // A conversion plays nothing: standard error keeps its own lines only.
  if (batch) platform::SetNoMidiSystemNotice(false);
  // Nobody reads Qt's own diagnostics in a batch run or on a platform without a screen.
  const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
  const bool quiet =
      batch || platformName.startsWith("offscreen") || platformName.startsWith("minimal");
  ui::InstallQtMessageRules(batch, quiet, argc, argv);
  ui::AwaitQtThreadsAtExit();
  QApplication qapp(argc, argv);
  ui::DisplayOpened();
  if (ui::IsHeadlessPlatform()) {
    QApplication::setFont(QFont("DejaVu Sans", 9));
    if (batch) {
      // A conversion without a screen draws nothing: the system's fonts are never looked up
      // and the style's pictures never read.
      ui::UseNoSystemFonts();
      QApplication::setStyle(ui::StyleWithDeferredIcons(QStringLiteral("Fusion")));
      // The only pictures it reads are Qt's own, in formats Qt reads itself; the first read
      // would load every image plug-in to ask each about the format.
      QCoreApplication::setLibraryPaths({});
    } else {
      QApplication::setStyle(new ui::LeftCaptionStyle(QStringLiteral("Fusion")));
    }
  } else if (!batch && QStyleFactory::keys().contains(QApplication::style()->name(), Qt::CaseInsensitive)) {
    // The desktop's style, with the children's captions at the left.
    QApplication::setStyle(new ui::LeftCaptionStyle(QApplication::style()->name()));
  }
  ui::ApplyInterfaceLanguage(qapp);
  RegisterToolWindowClasses();
  std::unique_ptr<IMessagePresenter> presenter = ui::MakeMessagePresenter(stderr, batch);
  ui::QtNotifySink sink;
  int hookStatus = 0;
  RunOptions options;
  options.presenter = presenter.get();
  options.notify = &sink;
  // A batch run without a screen has nobody to see the busy picture: it is not drawn.
  const bool busyPicture = !(batch && ui::IsHeadlessPlatform());
  options.setUpHooks = [busyPicture](MainFrameHooks& hooks) {
    if (busyPicture)
      hooks.SetBusyPictureFactory([](int kind) { return std::make_unique<BusyPictureToken>(kind); });
    hooks.SetWaitCursorFactory([] { return std::make_unique<ui::WaitCursor>(); });
  };
  // In batch conversion without a screen every file dialog answers Cancel at once.
  QtFileChooser chooser;
  const bool dialogs = !(batch && ui::IsHeadlessPlatform());
  // The File commands follow the frame on the route; they outlive it.
  std::unique_ptr<AppFileCommandTarget> fileCommands;
  options.mainFrameFactory = [&sink, &chooser, &fileCommands, dialogs, batch](
                                 CTrillotApp& app, MainFrameHooks& hooks) -> std::unique_ptr<IMainFrame> {
    if (dialogs) app.SetFileChooser(&chooser);
    // The start-up picture of the window program; a batch run has it switched off.
    CSplashWnd::PrepareStart(app.IsSplashEnabled(), app.GetChipMode(), app.GetOutputProfile());
    fileCommands = std::make_unique<AppFileCommandTarget>(app);
    RegisterAnalysisTools(app.GetAccessLog());
    RegisterSongWindows(app);
    auto frame = std::make_unique<CMainFrame>(app, &hooks);
    // Nothing shows the window of a conversion without a screen: what only a shown window
    // needs (menus, status bar, bar layout) waits for a show.
    if (!dialogs) frame->DeferLayoutToFirstShow();
    frame->AttachNotifySink(&sink);
    frame->AddCommandTarget(fileCommands.get());
    InstallVoiceWindows(*frame, app);
    InstallShellDialogs(app, *frame, ui::IsHeadlessPlatform() ? nullptr : &chooser);
    // A conversion never reaches the event loop of its own; the live report is written from
    // the loops of the boxes it shows, so that a test on a display reads what they say.
    if (batch) {
      if (const char* live = NonEmptyEnv("TRILLOT_UI_LIVE_REPORT"))
        StartLiveUiReport(*frame, QString::fromLocal8Bit(live));
    }
    return frame;
  };
  options.whenRunning = [&hookStatus](CTrillotApp& app) {
    // The modeless dialogs wait for the loop: a batch run, which never shows them, never builds them.
    if (auto* frame = dynamic_cast<CMainFrame*>(app.GetMainFrame())) frame->BuildToolDialogs();
    ScheduleTestHooks(app, hookStatus);
    const int status = QApplication::exec();
    return status != 0 ? status : hookStatus;
  };
  return RunTrillot(args, stderr, options);
}
