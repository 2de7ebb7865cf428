// The one lock under which the program opens, starts, stops and closes its JACK clients, and
// the book of which clients are still the process's own to close.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

/// libjack can deadlock when one thread of a process opens a client while another closes one:
/// the closing client's notification thread is stopped in the middle of the notification of the
/// new client and keeps a lock of libjack's, which every later notification then waits for.
/// Every JACK client of the program is opened, set up, torn down and closed holding this lock
/// (never while waiting for the server's cycles).
inline std::mutex& JackClientMutex() {
  // Never destroyed: the process-wide backend closes its clients at exit.
  static auto* mutex = new std::mutex;
  return *mutex;
}

namespace jack_detail {

struct ClientBook {
  uint64_t generation = 0;  // under JackClientMutex
  int open = 0;             // clients of this generation not yet closed; under JackClientMutex
  std::atomic<bool> lost{false};         // a client saw its server go
  std::atomic<bool> freedAtOpen{false};  // libjack said, within an open, that it freed our clients
  std::atomic<bool> quiet{false};        // libjack's messages are not printed
};

inline ClientBook& Book() {
  static auto* book = new ClientBook;
  return *book;
}

/// What libjack says, within the open, when it closes and frees every client the process still
/// has because it saw the server go.
constexpr const char kFreedClientsText[] = "Jack server was closed but clients are still allocated";

inline void OnLibjackMessage(const char* text) {
  if (!text) return;
  if (std::strncmp(text, kFreedClientsText, sizeof kFreedClientsText - 1) == 0)
    Book().freedAtOpen.store(true);
  if (!Book().quiet.load()) std::fprintf(stderr, "%s\n", text);
}

/// libjack's messages come to OnLibjackMessage from the first open on. Call holding
/// JackClientMutex.
inline void WatchLibjackMessages() {
  static bool watching = false;
  if (watching) return;
  jack_set_error_function(OnLibjackMessage);
  jack_set_info_function(OnLibjackMessage);
  watching = true;
}

/// The clients of the current generation are libjack's no more. Call holding JackClientMutex.
inline void StartJackGeneration(ClientBook& book) {
  ++book.generation;
  book.open = 0;
}

struct Runner {
  uint64_t id;
  const std::atomic<uint64_t>* cycles;
};

struct RunnerBook {
  std::mutex mutex;
  uint64_t nextId = 0;
  std::vector<Runner> runners;
};

inline RunnerBook& Runners() {
  static auto* book = new RunnerBook;
  return *book;
}

}  // namespace jack_detail

/// The process's running clients, by the cycle counters their process callbacks bump. libjack
/// keeps one table of the clients' wake-up futexes per process, and closing any client makes
/// every client of the process unmap that client's futex. The server waits for the graph's
/// cycle to end before it takes a deactivated client out, but not for ever: when it runs late,
/// another client of ours may still be in an older cycle, about to wake the deactivated one
/// through the futex that its close unmaps. A client thread that has started a new cycle is done
/// with the old one, so a closing client waits for each other running client to count two more
/// (counted as callbacks end: the cycle in progress may not have reached the callback yet).
/// Join once the client is active, leave before deactivating it (the book never locks
/// JackClientMutex).
inline void JoinJackRunners(const std::atomic<uint64_t>& cycles) {
  jack_detail::RunnerBook& book = jack_detail::Runners();
  std::lock_guard<std::mutex> lock(book.mutex);
  book.runners.push_back({book.nextId++, &cycles});
}

inline void LeaveJackRunners(const std::atomic<uint64_t>& cycles) {
  jack_detail::RunnerBook& book = jack_detail::Runners();
  std::lock_guard<std::mutex> lock(book.mutex);
  std::erase_if(book.runners,
                [&](const jack_detail::Runner& runner) { return runner.cycles == &cycles; });
}

/// Called between deactivating a client and closing it, without JackClientMutex: waits until
/// every other running client of the process has counted two more cycles, or has left, or the
/// server has gone, or `timeoutMs` have passed (a server that runs no cycles must not hold a
/// close up for ever).
inline void WaitForJackRunners(int timeoutMs = 2000) {
  jack_detail::RunnerBook& book = jack_detail::Runners();
  struct Target {
    uint64_t id;
    uint64_t cycles;
  };
  std::vector<Target> targets;
  {
    std::lock_guard<std::mutex> lock(book.mutex);
    for (const jack_detail::Runner& runner : book.runners)
      targets.push_back({runner.id, runner.cycles->load(std::memory_order_acquire) + 2});
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!targets.empty() && !jack_detail::Book().lost.load() &&
         std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(book.mutex);
      std::erase_if(targets, [&](const Target& target) {
        for (const jack_detail::Runner& runner : book.runners)
          if (runner.id == target.id)
            return runner.cycles->load(std::memory_order_acquire) >= target.cycles;
        return true;  // closed meanwhile
      });
    }
    if (!targets.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

/// Called from a client's shutdown callback (libjack's thread, without the lock).
inline void NoteJackServerLost() { jack_detail::Book().lost.store(true); }

/// Once the server has gone, the next jack_client_open of the process, whether it succeeds or
/// not, makes libjack close and free every client the process still has: closing one of them
/// after that touches freed memory. Clients are therefore counted in generations: an open that
/// frees them starts a new generation, and a client of an older one is never touched again.
/// libjack marks the server gone before it runs the shutdown callbacks, so a callback may not
/// have said so yet when the open frees the clients: what libjack itself reports within the
/// open settles it. Call holding JackClientMutex; `generation` is the client's from then on.
inline jack_client_t* OpenJackClient(const std::string& name, uint64_t& generation) {
  jack_detail::ClientBook& book = jack_detail::Book();
  jack_detail::WatchLibjackMessages();
  if (book.lost.exchange(false) && book.open > 0) jack_detail::StartJackGeneration(book);
  book.freedAtOpen.store(false);
  jack_status_t status{};
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  if (book.freedAtOpen.exchange(false)) {
    // The loss a late callback reports is the one whose clients went just now.
    book.lost.store(false);
    if (book.open > 0) jack_detail::StartJackGeneration(book);
  }
  if (client) ++book.open;
  generation = book.generation;
  return client;
}

/// libjack's own messages are not printed from now on.
inline void QuietLibjackMessages() { jack_detail::Book().quiet.store(true); }

/// False once libjack has freed the clients of `generation`. Call holding JackClientMutex.
inline bool JackClientIsOurs(uint64_t generation) {
  return generation == jack_detail::Book().generation;
}

/// Closes a client opened by OpenJackClient, unless libjack has freed it already. Call holding
/// JackClientMutex, after deactivating the client, WaitForJackRunners (without the lock) and
/// unregistering its ports.
inline void CloseJackClient(jack_client_t* client, uint64_t generation) {
  if (!client || !JackClientIsOurs(generation)) return;
  jack_client_close(client);
  --jack_detail::Book().open;
}

}  // namespace platform
