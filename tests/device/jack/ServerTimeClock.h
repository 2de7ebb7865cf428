// The engine tests' clock: the JACK server's own time, as the frames it has run.
#pragma once

#include <cstdint>

#include "JackPorts.h"
#include "platform/sys/Clock.h"

namespace jacktest {

/// The board's replies come through the server, and the engine's waits for them (a second each)
/// are measured here in the server's time, which stands still while the server is stopped (a
/// soak run stops it for seconds, scripts/jack-soak) or its cycles wait for a client that the
/// machine runs late. Sleeping sleeps for real.
class ServerTimeClock final : public platform::IClock {
 public:
  explicit ServerTimeClock(const PortHost& host) : m_host(host) {}
  uint32_t NowMs() const override { return m_host.ServerMs(); }

 private:
  const PortHost& m_host;
};

}  // namespace jacktest
