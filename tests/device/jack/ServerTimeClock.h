// The engine tests' clock: steady time that stands still while the run's JACK server is stopped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/sys/Clock.h"

namespace jacktest {

/// A soak run stops the server of the run for seconds (scripts/jack-soak); the board's replies
/// come through that server, and the engine's waits for them (a second each) are measured in the
/// board's time, which stands still with the server. The server is the one
/// scripts/with-jack names in TRILLOT_JACK_SERVER_PID; without it this is the steady clock.
class ServerTimeClock final : public platform::IClock {
 public:
  ServerTimeClock();
  uint32_t NowMs() const override;

 private:
  bool ServerStopped() const;

  pid_t m_server = -1;
  mutable std::mutex m_mutex;
  mutable std::chrono::steady_clock::duration m_stopped{};  // stood still so far
  mutable std::optional<std::chrono::steady_clock::time_point> m_stopSeen;
};

}  // namespace jacktest
