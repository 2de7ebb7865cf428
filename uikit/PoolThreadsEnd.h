// Waits, at the end of a program, for the threads of Qt's thread pool to be gone.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace ui {

/// Qt's pool threads (the painter fills large areas with them) are told to end only when the
/// application object goes, and they let go of their thread data after that. Declared before
/// the application, this waits for them (a second at most), so that the process never ends
/// while one is half way out and its data is left behind.
class PoolThreadsEnd {
 public:
  PoolThreadsEnd() = default;
  PoolThreadsEnd(const PoolThreadsEnd&) = delete;
  PoolThreadsEnd& operator=(const PoolThreadsEnd&) = delete;
  ~PoolThreadsEnd() {
    for (int waited = 0; waited < 1000 && AnyPoolThread(); ++waited) ::usleep(1000);
  }

  /// Whether a thread of this process carries the name Qt gives its pool threads.
  static bool AnyPoolThread() {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      if (std::getline(comm, name) && name == "Thread (pooled)") return true;
    }
    return false;
  }
};

}  // namespace ui
