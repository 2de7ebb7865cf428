// The engine tests' clock: steady time that stands still while the run's JACK server is stopped.
#include "ServerTimeClock.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace jacktest {

ServerTimeClock::ServerTimeClock() {
  if (const char* pid = std::getenv("TRILLOT_JACK_SERVER_PID")) m_server = static_cast<pid_t>(std::atoi(pid));
}

// The state letter follows the command name in parentheses: T while stopped.
bool ServerTimeClock::ServerStopped() const {
  if (m_server <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(m_server) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

uint32_t ServerTimeClock::NowMs() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto now = std::chrono::steady_clock::now();
  const bool stopped = ServerStopped();
  if (stopped && !m_stopSeen) m_stopSeen = now;
  if (!stopped && m_stopSeen) {
    m_stopped += now - *m_stopSeen;
    m_stopSeen.reset();
  }
  const auto running = (m_stopSeen ? *m_stopSeen : now).time_since_epoch() - m_stopped;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(running).count());
}

}  // namespace jacktest
