// The signals that end the program, and the ones that would end it in a write.
#include "platform/sys/EndingSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/io/PendingTemporaryFile.h"
#include "platform/text/Format.h"

namespace platform {
namespace {

struct EndingSignal {
  int number;
  const char* name;
};
constexpr EndingSignal kEndingSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}, {SIGABRT, "SIGABRT"}};
constexpr int kCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// The handler only reads these: each text is complete before the pointer that lets the
// handler see it is set. None is ever freed, so that a signal that comes while the program's
// exit destroys its static objects still prints whole lines.
std::atomic<const std::string*> g_stopped[kCount];
std::atomic<const std::string*> g_nothingWritten{nullptr};
static_assert(std::atomic<const std::string*>::is_always_lock_free);

/// A text kept for the handlers to the end of the program: every line ever set stays, so that
/// a handler that has just read the pointer to one can still print it.
const std::string* KeepForHandlers(const std::string& text) {
  static std::vector<const std::string*>* const kept = new std::vector<const std::string*>();
  kept->push_back(new const std::string(text));
  return kept->back();
}

void WriteText(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void OnEndingSignal(int number) {
  const int saved = errno;
  StopPlacingFiles();
  RemovePendingTemporaryFiles();
  for (int i = 0; i < kCount; ++i) {
    const std::string* line = g_stopped[i].load();
    if (kEndingSignals[i].number == number && line) WriteText(*line);
  }
  if (const std::string* line = g_nothingWritten.load()) WriteText(*line);
  errno = saved;
  // SA_RESETHAND has put the default action back; the signal, blocked while this handler
  // runs, ends the program as soon as it returns.
  ::raise(number);
}

}  // namespace

void InstallEndingSignalHandlers(const std::string& stopped) {
  ::signal(SIGXFSZ, SIG_IGN);
  for (int i = 0; i < kCount; ++i) {
    if (g_stopped[i].load()) continue;
    g_stopped[i].store(KeepForHandlers(Format(stopped, std::string(kEndingSignals[i].name))));
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const EndingSignal& s : kEndingSignals) {
    // A signal the starter ignored (nohup, a shell's background job) stays ignored.
    struct sigaction old {};
    if (::sigaction(s.number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s.number, &action, nullptr);
  }
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void SetNothingWrittenLine(const std::string& line) {
  g_nothingWritten.store(KeepForHandlers(line));
}

void ForgetNothingWrittenLine() { g_nothingWritten.store(nullptr); }

}  // namespace platform
