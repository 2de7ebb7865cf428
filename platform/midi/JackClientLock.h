// The one lock under which the program opens, starts, stops and closes its JACK clients, and
// the book of which clients are still the process's own to close.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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
  uint64_t generation = 0;     // under JackClientMutex
  int open = 0;                // clients of this generation not yet closed; under JackClientMutex
  std::atomic<bool> lost{false};  // a client saw its server go
};

inline ClientBook& Book() {
  static auto* book = new ClientBook;
  return *book;
}

}  // namespace jack_detail

/// Called from a client's shutdown callback (libjack's thread, without the lock).
inline void NoteJackServerLost() { jack_detail::Book().lost.store(true); }

/// Once the server has gone, the next jack_client_open of the process, whether it succeeds or
/// not, makes libjack close and free every client the process still has: closing one of them
/// after that touches freed memory. Clients are therefore counted in generations: an open after
/// a loss, while clients are left, starts a new generation, and a client of an older one is
/// never touched again. Call holding JackClientMutex; `generation` is the client's from then on.
inline jack_client_t* OpenJackClient(const std::string& name, uint64_t& generation) {
  jack_detail::ClientBook& book = jack_detail::Book();
  if (book.lost.exchange(false) && book.open > 0) {
    ++book.generation;
    book.open = 0;
  }
  jack_status_t status{};
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  if (client) ++book.open;
  generation = book.generation;
  return client;
}

/// False once libjack has freed the clients of `generation`. Call holding JackClientMutex.
inline bool JackClientIsOurs(uint64_t generation) { return generation == jack_detail::Book().generation; }

/// Closes a client opened by OpenJackClient, unless libjack has freed it already. Call holding
/// JackClientMutex, after deactivating the client and unregistering its ports.
inline void CloseJackClient(jack_client_t* client, uint64_t generation) {
  if (!client || !JackClientIsOurs(generation)) return;
  jack_client_close(client);
  --jack_detail::Book().open;
}

}  // namespace platform
