// Test helper: a child process waited for a bounded time, then killed, so that no test waits for
// good on a process of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace testwait {

/// Waits up to `within` for child `pid` to end, and reaps it; true once it has. `status` then
/// holds how.
inline bool EndedWithin(pid_t pid, std::chrono::milliseconds within, int* status = nullptr) {
  const auto until = std::chrono::steady_clock::now() + within;
  for (;;) {
    const pid_t got = ::waitpid(pid, status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

/// Waits up to `limit` for child `pid` to end; past it, kills it (SIGKILL) and waits for that too,
/// as long again at most. True when it ended by itself; `status` then holds how.
inline bool ReapWithin(pid_t pid, std::chrono::milliseconds limit, int* status = nullptr) {
  if (EndedWithin(pid, limit, status)) return true;
  ::kill(pid, SIGKILL);
  EndedWithin(pid, limit, status);
  return false;
}

}  // namespace testwait
