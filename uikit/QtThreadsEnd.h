// Has the process wait, at its very end, for the threads Qt ends on its own.
#pragma once

#include <QCoreApplication>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace ui {

/// Waits (a second at most) until this thread is the process's last, once the application
/// object has gone.
inline void WaitForOtherThreads() {
  if (QCoreApplication::instance()) return;
  for (int waited = 0; waited < 1000; ++waited) {
    std::error_code ec;
    const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", ec), {});
    if (ec || threads <= 1) return;
    ::usleep(1000);
  }
}

/// Qt ends its own threads (the painter's pool, the X event reader, the D-Bus connection) only
/// as the application object and Qt's globals go, and each lets go of its thread data after
/// that. Called before the application object is made, this has the process wait at its very
/// end, after Qt's globals, for those threads to be gone: it never ends while one is half way
/// out and its data is left behind.
inline void AwaitQtThreadsAtExit() {
  static const bool registered = std::atexit(&WaitForOtherThreads) == 0;
  (void)registered;
}

}  // namespace ui
