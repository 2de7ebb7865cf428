// The signals that end the program, and the ones that would end it in a write.
#include "platform/sys/EndingSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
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

// The handler only reads these: each text is complete before the flag or pointer that lets
// the handler see it is set, and stays until the program ends.
std::string g_stopped[kCount];
std::atomic<bool> g_stoppedSet{false};
// Every line ever set stays, so that a handler that has just read the pointer to one can
// still print it.
std::vector<std::unique_ptr<const std::string>> g_nothingWrittenLines;
std::atomic<const std::string*> g_nothingWritten{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<const std::string*>::is_always_lock_free);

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
    if (kEndingSignals[i].number == number && g_stoppedSet.load()) WriteText(g_stopped[i]);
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
  if (!g_stoppedSet.load()) {
    for (int i = 0; i < kCount; ++i) {
      g_stopped[i] = Format(stopped, std::string(kEndingSignals[i].name));
    }
    g_stoppedSet.store(true);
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
  g_nothingWrittenLines.push_back(std::make_unique<const std::string>(line));
  g_nothingWritten.store(g_nothingWrittenLines.back().get());
}

void ForgetNothingWrittenLine() { g_nothingWritten.store(nullptr); }

}  // namespace platform
