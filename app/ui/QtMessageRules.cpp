// What the window program does with Qt's own messages, and with a display Qt cannot open.
#include "app/ui/QtMessageRules.h"

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/core/BatchNotes.h"
#include "app/core/HeadlessPresenter.h"
#include "app/core/ProgramRun.h"

namespace ui {
namespace {

struct QtMessageRules {
  bool batch = false;
  bool quiet = false;
  bool opened = false;
  std::vector<char*> argv;
  QtMessageHandler previous = nullptr;
};
QtMessageRules g_rules;

[[noreturn]] void EndForUnusableDisplay() {
  PrintMessageLines(stderr, DisplayUnusableText(DisplayName(), g_rules.batch));
  if (g_rules.batch) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
    ::_exit(ExecProgramBeside("Trillot", g_rules.argv.data()));
  }
  ::_exit(2);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    if (!g_rules.opened) EndForUnusableDisplay();
    // The abort that follows says no more than that it happened.
    PrintMessageLines(stderr, text.toStdString());
    return;
  }
  if (g_rules.quiet) return;
  if (g_rules.previous) g_rules.previous(type, context, text);
}

}  // namespace

void InstallQtMessageRules(bool batch, bool quiet, int argc, char** argv) {
  g_rules.batch = batch;
  g_rules.quiet = quiet;
  g_rules.argv.assign(argv, argv + argc + 1);
  g_rules.previous = qInstallMessageHandler(OnQtMessage);
}

void DisplayOpened() { g_rules.opened = true; }

}  // namespace ui
