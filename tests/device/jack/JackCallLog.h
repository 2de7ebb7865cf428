// A record of the libjack calls the test program makes on each client and port, taken by
// wrappers that stand in for libjack's own functions in this executable (JackCallLog.cpp) and
// forward to them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jacktest {

enum class JackCallKind {
  Open,        // jack_client_open returned the client
  Register,    // jack_port_register returned the port
  Activate,    // jack_activate was entered
  Deactivate,  // jack_deactivate returned
  Unregister,  // jack_port_unregister was entered
  Close,       // jack_client_close was entered
  OnClient,    // any other call on the client (callbacks set, connections, port lists)
  OnPort,      // a call on one of its ports outside the process callback (names, connections)
  LateCycle,   // a port buffer asked for while its client was not active: the callback ran
};

/// One call; clients and ports are numbered in the order they appeared (a handle that libjack
/// hands out again after a close gets a new number).
struct JackCall {
  JackCallKind kind;
  uint64_t client = 0;
  uint64_t port = 0;
  std::string what;  // the function, or the client's or port's name for Open and Register
};

/// Where the record stands now; JackCallsSince(mark) gives every call after it.
size_t JackCallMark();
std::vector<JackCall> JackCallsSince(size_t mark);

/// While one lives, the shutdown callbacks registered (jack_on_shutdown) run late: when libjack
/// calls one, the stand-in holds its thread until the object is gone (5 s at most) before it
/// runs the callback, as a machine that does not schedule the thread in time would.
class LateShutdownCallbacks {
 public:
  LateShutdownCallbacks();
  ~LateShutdownCallbacks();
  LateShutdownCallbacks(const LateShutdownCallbacks&) = delete;
  LateShutdownCallbacks& operator=(const LateShutdownCallbacks&) = delete;

  /// True once libjack has called one of the callbacks held, within `timeout`.
  bool WaitUntilOneIsHeld(std::chrono::milliseconds timeout) const;
};

/// While one lives, the next cycle of the process callbacks registered in this program
/// (jack_set_process_callback) is held: at its start until Take, then, once the callback has
/// run, until Finish, so that the server cannot finish that cycle meanwhile. Each wait ends after
/// 5 s at most (the server's own client timeout), and when the object goes.
class HeldCycle {
 public:
  HeldCycle();
  ~HeldCycle();
  HeldCycle(const HeldCycle&) = delete;
  HeldCycle& operator=(const HeldCycle&) = delete;

  /// True once a cycle has begun and waits, within `timeout`.
  bool WaitUntilHeld(std::chrono::milliseconds timeout) const;
  /// Runs the callback in the held cycle; true once it has returned, within 5 s.
  bool Take();
  /// Lets the held cycle end.
  void Finish();
};

}  // namespace jacktest
