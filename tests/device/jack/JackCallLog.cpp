// Stand-ins for the libjack functions the program and the tests call on clients and ports. The
// executable links the program's libraries statically, so their calls bind to these definitions;
// each one notes the call and forwards to libjack's own (the next definition, found with dlsym).
#include "JackCallLog.h"

#include <dlfcn.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace jacktest {

namespace {

struct PortEntry {
  uint64_t port = 0;
  uint64_t client = 0;
};

struct Log {
  std::mutex mutex;
  std::vector<JackCall> calls;
  uint64_t lastClient = 0;
  uint64_t lastPort = 0;
  // By handle: open clients and registered ports, and the numbers of those closed or
  // unregistered, so that a call on them afterwards is still told apart.
  std::map<const jack_client_t*, uint64_t> clients;
  std::map<const jack_client_t*, uint64_t> closedClients;
  std::map<const jack_port_t*, PortEntry> ports;
  std::map<const jack_port_t*, PortEntry> deadPorts;
  std::map<uint64_t, bool> active;
};

Log& TheLog() {
  // Never destroyed: libjack's threads may still call in while the process exits.
  static auto* log = new Log;
  return *log;
}

// A call libjack makes to its own functions while one of ours runs is its business, not the
// program's: only the outermost call of a thread is noted.
thread_local int t_depth = 0;

struct Outermost {
  Outermost() : noted(t_depth++ == 0) {}
  ~Outermost() { --t_depth; }
  Outermost(const Outermost&) = delete;
  Outermost& operator=(const Outermost&) = delete;
  const bool noted;
};

template <typename Function>
Function Real(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (!symbol) {
    std::fprintf(stderr, "libjack has no %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

uint64_t ClientNumber(Log& log, const jack_client_t* client) {
  if (auto open = log.clients.find(client); open != log.clients.end()) return open->second;
  if (auto closed = log.closedClients.find(client); closed != log.closedClients.end())
    return closed->second;
  return 0;
}

PortEntry PortNumber(Log& log, const jack_port_t* port) {
  if (auto live = log.ports.find(port); live != log.ports.end()) return live->second;
  if (auto dead = log.deadPorts.find(port); dead != log.deadPorts.end()) return dead->second;
  return {};
}

void NoteOnClient(const jack_client_t* client, const char* what) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.calls.push_back({JackCallKind::OnClient, ClientNumber(log, client), 0, what});
}

void NoteOnPort(const jack_port_t* port, const char* what) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  const PortEntry entry = PortNumber(log, port);
  log.calls.push_back({JackCallKind::OnPort, entry.client, entry.port, what});
}

// The late shutdown callbacks: the callback and its argument behind each stand-in registered.
struct HeldCallback {
  JackShutdownCallback callback;
  void* arg;
};

std::atomic<bool> g_holding{false};
std::atomic<int> g_held{0};

// libjack may cancel the thread while it waits (a client it frees has its thread stopped):
// usleep is a cancellation point, and nothing is locked meanwhile.
void RunLate(void* held) {
  ++g_held;
  for (int waited = 0; g_holding.load() && waited < 5000; ++waited) usleep(1000);
  const auto* callback = static_cast<const HeldCallback*>(held);
  callback->callback(callback->arg);
}

/// A callback and its argument that libjack is handed in their place. Never freed: libjack may
/// call it at any time until the process ends.
template <typename Held>
Held* KeepForLife(Held held) {
  static auto* kept = new std::vector<Held*>;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  kept->push_back(new Held(held));
  return kept->back();
}

// The held cycle: where it stands, moved by the test and by the process thread in turn.
enum CycleStage : int { kNotHeld, kArmed, kHeldAtStart, kTaking, kTaken, kFinished };
std::atomic<int> g_cycleStage{kNotHeld};
constexpr int kHoldLimitMs = 5000;

struct HeldProcessCallback {
  JackProcessCallback callback;
  void* arg;
};

/// Waits while the stage is `stage`, up to the hold limit; true when it moved on.
bool WaitWhileStage(int stage) {
  for (int waited = 0; g_cycleStage.load() == stage && waited < kHoldLimitMs * 10; ++waited) usleep(100);
  return g_cycleStage.load() != stage;
}

// The process callback of every client of the program: the one registered, run at once unless a
// cycle is to be held. libjack may cancel the thread while it waits; usleep is a cancellation
// point, and nothing is locked meanwhile.
int RunHeldProcess(jack_nframes_t frames, void* held) {
  const auto* process = static_cast<const HeldProcessCallback*>(held);
  int armed = kArmed;
  if (!g_cycleStage.compare_exchange_strong(armed, kHeldAtStart)) return process->callback(frames, process->arg);
  WaitWhileStage(kHeldAtStart);
  const int result = process->callback(frames, process->arg);
  int taking = kTaking;
  if (g_cycleStage.compare_exchange_strong(taking, kTaken)) WaitWhileStage(kTaken);
  return result;
}

}  // namespace

HeldCycle::HeldCycle() { g_cycleStage = kArmed; }

HeldCycle::~HeldCycle() { g_cycleStage = kNotHeld; }

bool HeldCycle::WaitUntilHeld(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (g_cycleStage.load() != kHeldAtStart && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_cycleStage.load() == kHeldAtStart;
}

bool HeldCycle::Take() {
  int held = kHeldAtStart;
  if (!g_cycleStage.compare_exchange_strong(held, kTaking)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHoldLimitMs);
  while (g_cycleStage.load() == kTaking && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_cycleStage.load() == kTaken;
}

void HeldCycle::Finish() { g_cycleStage = kFinished; }

LateShutdownCallbacks::LateShutdownCallbacks() {
  g_held = 0;
  g_holding = true;
}

LateShutdownCallbacks::~LateShutdownCallbacks() { g_holding = false; }

bool LateShutdownCallbacks::WaitUntilOneIsHeld(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (g_held.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_held.load() > 0;
}

size_t JackCallMark() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.calls.size();
}

std::vector<JackCall> JackCallsSince(size_t mark) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (mark >= log.calls.size()) return {};
  return {log.calls.begin() + static_cast<std::ptrdiff_t>(mark), log.calls.end()};
}

}  // namespace jacktest

using jacktest::JackCallKind;
using jacktest::Outermost;
using jacktest::Real;
using jacktest::TheLog;

extern "C" {

jack_client_t* jack_client_open(const char* client_name, jack_options_t options,
                                jack_status_t* status, ...) {
  using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
  static const auto real = Real<Open>("jack_client_open");
  const char* server = nullptr;
  if (options & JackServerName) {
    va_list rest;
    va_start(rest, status);
    server = va_arg(rest, const char*);
    va_end(rest);
  }
  Outermost outermost;
  jack_client_t* client = (options & JackServerName) ? real(client_name, options, status, server)
                                                     : real(client_name, options, status);
  if (client && outermost.noted) {
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.closedClients.erase(client);
    const uint64_t number = ++log.lastClient;
    log.clients[client] = number;
    log.calls.push_back({JackCallKind::Open, number, 0, client_name ? client_name : ""});
  }
  return client;
}

int jack_client_close(jack_client_t* client) {
  static const auto real = Real<int (*)(jack_client_t*)>("jack_client_close");
  Outermost outermost;
  if (outermost.noted) {
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    const uint64_t number = jacktest::ClientNumber(log, client);
    log.calls.push_back({JackCallKind::Close, number, 0, "jack_client_close"});
    if (auto open = log.clients.find(client); open != log.clients.end()) {
      log.closedClients[client] = number;
      log.clients.erase(open);
    }
    // Its ports go with it: libjack frees them.
    for (auto port = log.ports.begin(); port != log.ports.end();) {
      if (port->second.client != number) {
        ++port;
        continue;
      }
      log.deadPorts[port->first] = port->second;
      port = log.ports.erase(port);
    }
    log.active.erase(number);
  }
  return real(client);
}

int jack_activate(jack_client_t* client) {
  static const auto real = Real<int (*)(jack_client_t*)>("jack_activate");
  Outermost outermost;
  if (outermost.noted) {
    // Active from the moment it is asked: the callback may run before jack_activate returns.
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    const uint64_t number = jacktest::ClientNumber(log, client);
    log.calls.push_back({JackCallKind::Activate, number, 0, "jack_activate"});
    log.active[number] = true;
  }
  return real(client);
}

int jack_deactivate(jack_client_t* client) {
  static const auto real = Real<int (*)(jack_client_t*)>("jack_deactivate");
  Outermost outermost;
  const int result = real(client);
  if (outermost.noted) {
    // Inactive only once it has returned: until then the callback may still run.
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    const uint64_t number = jacktest::ClientNumber(log, client);
    log.calls.push_back({JackCallKind::Deactivate, number, 0, "jack_deactivate"});
    log.active[number] = false;
  }
  return result;
}

jack_port_t* jack_port_register(jack_client_t* client, const char* port_name, const char* port_type,
                                unsigned long flags, unsigned long buffer_size) {
  using Register =
      jack_port_t* (*)(jack_client_t*, const char*, const char*, unsigned long, unsigned long);
  static const auto real = Real<Register>("jack_port_register");
  Outermost outermost;
  jack_port_t* port = real(client, port_name, port_type, flags, buffer_size);
  if (outermost.noted) {
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    const uint64_t number = jacktest::ClientNumber(log, client);
    if (port) {
      log.deadPorts.erase(port);
      const uint64_t portNumber = ++log.lastPort;
      log.ports[port] = {portNumber, number};
      log.calls.push_back({JackCallKind::Register, number, portNumber, port_name ? port_name : ""});
    } else {
      log.calls.push_back({JackCallKind::OnClient, number, 0, "jack_port_register"});
    }
  }
  return port;
}

int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
  static const auto real = Real<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
  Outermost outermost;
  if (outermost.noted) {
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    const uint64_t number = jacktest::ClientNumber(log, client);
    const jacktest::PortEntry entry = jacktest::PortNumber(log, port);
    log.calls.push_back({JackCallKind::Unregister, number, entry.port, "jack_port_unregister"});
    if (auto live = log.ports.find(port); live != log.ports.end()) {
      log.deadPorts[port] = live->second;
      log.ports.erase(live);
    }
  }
  return real(client, port);
}

int jack_set_process_callback(jack_client_t* client, JackProcessCallback process_callback,
                              void* arg) {
  static const auto real =
      Real<int (*)(jack_client_t*, JackProcessCallback, void*)>("jack_set_process_callback");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnClient(client, "jack_set_process_callback");
  if (!process_callback) return real(client, process_callback, arg);
  auto* held = jacktest::KeepForLife(jacktest::HeldProcessCallback{process_callback, arg});
  return real(client, &jacktest::RunHeldProcess, held);
}

int jack_set_xrun_callback(jack_client_t* client, JackXRunCallback xrun_callback, void* arg) {
  static const auto real =
      Real<int (*)(jack_client_t*, JackXRunCallback, void*)>("jack_set_xrun_callback");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnClient(client, "jack_set_xrun_callback");
  return real(client, xrun_callback, arg);
}

void jack_on_shutdown(jack_client_t* client, JackShutdownCallback shutdown_callback, void* arg) {
  static const auto real =
      Real<void (*)(jack_client_t*, JackShutdownCallback, void*)>("jack_on_shutdown");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnClient(client, "jack_on_shutdown");
  if (jacktest::g_holding && shutdown_callback) {
    real(client, &jacktest::RunLate, jacktest::KeepForLife(jacktest::HeldCallback{shutdown_callback, arg}));
    return;
  }
  real(client, shutdown_callback, arg);
}

int jack_connect(jack_client_t* client, const char* source_port, const char* destination_port) {
  static const auto real = Real<int (*)(jack_client_t*, const char*, const char*)>("jack_connect");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnClient(client, "jack_connect");
  return real(client, source_port, destination_port);
}

const char** jack_get_ports(jack_client_t* client, const char* port_name_pattern,
                            const char* type_name_pattern, unsigned long flags) {
  using GetPorts = const char** (*)(jack_client_t*, const char*, const char*, unsigned long);
  static const auto real = Real<GetPorts>("jack_get_ports");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnClient(client, "jack_get_ports");
  return real(client, port_name_pattern, type_name_pattern, flags);
}

const char* jack_port_name(const jack_port_t* port) {
  static const auto real = Real<const char* (*)(const jack_port_t*)>("jack_port_name");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnPort(port, "jack_port_name");
  return real(port);
}

int jack_port_connected_to(const jack_port_t* port, const char* port_name) {
  static const auto real = Real<int (*)(const jack_port_t*, const char*)>("jack_port_connected_to");
  Outermost outermost;
  if (outermost.noted) jacktest::NoteOnPort(port, "jack_port_connected_to");
  return real(port, port_name);
}

// Asked every cycle by the process callbacks: noted only when its client is not active (or the
// port is gone), which is a callback running where it must not.
void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t frames) {
  static const auto real = Real<void* (*)(jack_port_t*, jack_nframes_t)>("jack_port_get_buffer");
  Outermost outermost;
  if (outermost.noted) {
    jacktest::Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    auto live = log.ports.find(port);
    if (live == log.ports.end()) {
      const jacktest::PortEntry entry = jacktest::PortNumber(log, port);
      log.calls.push_back({JackCallKind::LateCycle, entry.client, entry.port,
                           "jack_port_get_buffer on a port gone"});
    } else if (auto active = log.active.find(live->second.client);
               active == log.active.end() || !active->second) {
      log.calls.push_back({JackCallKind::LateCycle, live->second.client, live->second.port,
                           "jack_port_get_buffer while inactive"});
    }
  }
  return real(port, frames);
}

}  // extern "C"
