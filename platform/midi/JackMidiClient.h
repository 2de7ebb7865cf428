// The program's one JACK client: every MIDI port the program makes on a JACK server, and the
// server's port lists.
#pragma once

#include <jack/jack.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"

namespace platform {

class JackClientLife;
class JackPort;

/// One client, opened on first use and kept. A port is registered on it for each device used
/// and parked when closed, so that opening and closing ports never opens, activates,
/// deactivates or closes a client (libjack is not safe against a process that opens a client
/// while it closes another, or that opens one after its server went while it still has one).
///
/// Server loss (the shutdown callback, or a call on the client that fails) is recorded once, in
/// the client's life; from then on every port of that life reports that it is not open and
/// sends fail. The next call that needs the client closes the lost one under this class's lock,
/// and only then opens a new one.
///
/// Threads: the calls may come from any thread and are serialised by one lock, which neither
/// libjack's callbacks nor the ports' sends and closes take. The process callback takes no lock
/// it could wait for. Opening a port waits, without a time limit, until its connection is in
/// force: a server that stops running cycles holds it up until it runs again or goes.
class JackMidiClient {
 public:
  /// `name` is the client's name on the server.
  explicit JackMidiClient(std::string name);
  /// Lets what was sent go out, then closes the client.
  ~JackMidiClient();
  JackMidiClient(const JackMidiClient&) = delete;
  JackMidiClient& operator=(const JackMidiClient&) = delete;

  /// True when the client runs on a server (opening it when needed); starts no server.
  bool Start();
  /// The full names of the server's MIDI ports that take input (outputs for us) or give it, in
  /// the server's order, without the client's own; empty without a server.
  std::vector<std::string> PortNames(bool takingInput);
  /// An output connected to `target` (a full "client:port" name) or an input connected from
  /// `source`; null when the port cannot be made or connected. `name` is what Name gives. What
  /// was sent to a device leaves in the order sent, also across a close and a new open. An
  /// input forwards only to an open output of this client; what a cycle of that output cannot
  /// take goes in the next ones, in order and ahead of what was sent there.
  std::shared_ptr<IMidiOutput> OpenOutput(const std::string& target, std::string name);
  std::unique_ptr<IMidiInput> OpenInput(const std::string& source, std::string name, MidiCallback callback);

 private:
  // All of these run holding m_mutex.
  bool Running();
  bool OpenClient();
  void CloseClient();
  JackPort* LeaseConnected(const std::string& peer, bool output);
  JackPort* AddPort(const std::string& peer, bool output);
  bool Connect(JackPort& port);

  std::mutex m_mutex;
  const std::string m_name;
  jack_client_t* m_client = nullptr;       // under m_mutex
  std::shared_ptr<JackClientLife> m_life;  // under m_mutex; set while m_client is
};

}  // namespace platform
