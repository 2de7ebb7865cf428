// The program's run from its arguments to its exit status, without a window.
#include "app/core/ProgramRun.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/core/BatchMainFrame.h"
#include "app/core/BatchNotes.h"
#include "app/core/CommandLine.h"
#include "app/core/HeadlessPresenter.h"
#include "app/core/MainFrameHooks.h"
#include "app/core/ShellHost.h"
#include "platform/io/FileIo.h"
#include "platform/io/Paths.h"
#include "platform/midi/MidiApiChoice.h"
#include "platform/settings/IniProfileStore.h"
#include "platform/strings/StringTable.h"
#include "platform/sys/EndingSignals.h"
#include "platform/sys/StandardDescriptors.h"
#include "platform/text/Format.h"

int ExitStatusOf(CTrillotApp::StartResult result, bool hasOutputPath, bool wroteOutput) {
  using R = CTrillotApp::StartResult;
  switch (result) {
    case R::AlreadyRunning: return 3;
    case R::Ended:
    case R::EndedSilently: return 2;
    case R::BatchEnded: return wroteOutput ? 0 : 1;
    case R::Running: return hasOutputPath ? 1 : 0;
  }
  return 2;
}

namespace {

/// The last lines of a batch run that wrote nothing: what could not be opened, then the output.
void ReportNothingWritten(const CTrillotApp& app, IMessagePresenter& presenter) {
  if (app.HasBatchOpenFailed()) presenter.Note(CannotOpenText(app.GetCommandLineFile()));
  presenter.Note(NothingWrittenText(app.GetOutputPath()));
}

/// The last line of a batch run that wrote another file than the output named: which.
void ReportWrittenInstead(const CTrillotApp& app, IMessagePresenter& presenter) {
  const std::string written = app.GetFileWrittenInstead();
  if (!written.empty()) presenter.Note(WrittenInsteadText(written, app.GetOutputPath()));
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

void PrepareProcess(const std::vector<std::string>& args) {
  platform::OpenClosedStandardDescriptors();
  const std::string output = ParseCommandLine(args).outputPath;
  if (!output.empty()) {
    // A conversion whose reader of messages has gone still writes its output, and its status
    // says whether it did.
    platform::IgnoreBrokenPipes();
    // A signal that ends a batch run before its output is written says so as its last line,
    // from the moment the handlers are there.
    platform::SetNothingWrittenLine(MessageLines(NothingWrittenText(output)));
    // From the moment the output has its name, a signal no longer says that.
    platform::WatchOutputFile(output, platform::ForgetNothingWrittenLine);
  }
  platform::InstallEndingSignalHandlers(MessageLines(StoppedText()));
}

int RunTrillot(const std::vector<std::string>& args, std::FILE* err, const RunOptions& options) {
  platform::IniProfileStore profile(platform::IniProfileStore::DefaultPath());
  HeadlessPresenter headless(err);
  IMessagePresenter& presenter = options.presenter ? *options.presenter : headless;
  CTrillotApp app;
  MainFrameHooks hooks(app);
  if (options.setUpHooks) options.setUpHooks(hooks);
  if (options.mainFrameFactory) {
    app.SetMainFrameFactory([&options, &app, &hooks] { return options.mainFrameFactory(app, hooks); });
  }
  // The sink goes in with the other services, once.
  ShellHost shell(app, profile, presenter, &hooks, options.notify);
  // The start writes a run of settings (a batch run all of its own): they go to disk together.
  profile.SetDeferred(true);
  const CTrillotApp::StartResult result = app.InitInstance(args);
  if (result != CTrillotApp::StartResult::BatchEnded) profile.SetDeferred(false);
  int status = ExitStatusOf(result, app.HasOutputPath() != 0, app.HasWrittenOutput());
  if (result == CTrillotApp::StartResult::BatchEnded) {
    if (status != 0) ReportNothingWritten(app, presenter);
    if (status == 0) ReportWrittenInstead(app, presenter);
  }
  if (result == CTrillotApp::StartResult::Running && !app.HasOutputPath()) {
    if (options.whenRunning) {
      status = options.whenRunning(app);
    } else {
      PrintMessageLines(err, ProgramText("program.notBuilt",
                                         "started; the main window is not built yet, so the program ends here."));
    }
  }
  // As the framework does after a start: the main window goes first, then the exit.
  profile.SetDeferred(true);
  app.DestroyMainFrame();
  app.ExitInstance();
  profile.SetDeferred(false);
  return status;
}

bool HasDisplay() { return !DisplayName().empty(); }

std::string DisplayName() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (const char* value = NonEmptyEnv(name)) return value;
  }
  return {};
}

int ExecProgramBeside(const char* name, char** argv) {
  const std::string self = platform::ExecutablePath();
  const size_t slash = self.rfind('/');
  const std::string path =
      (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + name;
  ::execv(path.c_str(), argv);
  const int code = errno;
  PrintMessageLines(
      stderr, platform::Format(ProgramText("batch.fileError", "%s: %s."),
                               platform::PrintableName(path), std::string(std::strerror(code))));
  return 2;
}

int RefuseStartWithoutDisplay(std::FILE* err) {
  const auto line = platform::strings().Find("mainframe.noDisplay");
  std::fprintf(err, "%s\n", line ? std::string(*line).c_str() : "Trillot: no display.");
  return 2;
}

int RunBatchWithoutScreen(const std::vector<std::string>& args, std::FILE* err) {
  // A conversion plays nothing: standard error keeps its own lines only.
  platform::SetNoMidiSystemNotice(false);
  RunOptions options;
  options.mainFrameFactory = [](CTrillotApp& app, MainFrameHooks& hooks) -> std::unique_ptr<IMainFrame> {
    return std::make_unique<BatchMainFrame>(app, &hooks);
  };
  return RunTrillot(args, err, options);
}
