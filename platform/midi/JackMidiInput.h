// A MIDI input port of the program's one JACK client, and the handle that opens it.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"

namespace platform {

class JackClientLife;
class JackOutput;

/// One registered port, connected from one port of the server (`Source`) and used for that
/// source only. The process callback delivers each whole message (a SysEx that arrives in pieces
/// is joined first) to the callback of the handle that has the port open, and forwards it to
/// that handle's output. It only try-locks the delivery: a cycle that finds a handle being set
/// up or closed leaves that cycle's messages undelivered rather than wait. A closed port is
/// parked: its messages are dropped until it is opened again.
class JackInputPort {
 public:
  /// Registers a port named `portName` on `client`; null when libjack refuses.
  static std::unique_ptr<JackInputPort> Register(jack_client_t* client, const std::string& portName,
                                                 std::string source);
  JackInputPort(const JackInputPort&) = delete;
  JackInputPort& operator=(const JackInputPort&) = delete;

  jack_port_t* Port() const { return m_port; }
  const std::string& Source() const { return m_source; }
  bool Lease();
  void Release() { m_leased.store(false, std::memory_order_release); }
  bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }
  void ExpectConnection() { m_connected.store(false, std::memory_order_release); }

  // The holder's side; `owner` is the handle that has the port open, and a call from an earlier
  // holder does nothing. Each returns once no delivery is under way.
  void Attach(const void* owner, MidiCallback callback);
  /// False when `owner` no longer has the port.
  bool SetForward(const void* owner, std::shared_ptr<JackOutput> output);
  /// False when nothing was forwarded to.
  bool ClearForward(const void* owner);
  void Detach(const void* owner);
  /// Once the client is closed: lets go of the holder's callback and output, unless the lock is
  /// still held by a process thread that libjack stopped inside a delivery.
  void Abandon();

  /// The process thread's side, after every output has begun its cycle.
  void Cycle(jack_nframes_t frames);

 private:
  JackInputPort(jack_port_t* port, std::string source);
  void Take(const uint8_t* data, size_t size);
  void Deliver(const uint8_t* data, size_t size);

  jack_port_t* const m_port;
  const std::string m_source;
  std::atomic<bool> m_leased{false};
  std::atomic<bool> m_connected{false};
  std::mutex m_dispatchMutex;  // try-locked by the process callback, never waited for there
  // Under m_dispatchMutex:
  const void* m_owner = nullptr;
  MidiCallback m_callback;
  std::shared_ptr<JackOutput> m_forward;
  std::vector<uint8_t> m_sysex;  // a SysEx being joined
  bool m_inSysEx = false;
};

/// An open input: a lease on a JackInputPort.
class JackInput final : public IMidiInput {
 public:
  JackInput(std::shared_ptr<JackClientLife> life, JackInputPort& port, std::string name);
  ~JackInput() override { Close(); }
  JackInput(const JackInput&) = delete;
  JackInput& operator=(const JackInput&) = delete;

  /// Starts the deliveries to `callback`.
  void Attach(MidiCallback callback);

  std::string Name() const override { return m_name; }
  /// Only an open output of the same client can be forwarded to: the process callback writes
  /// into it directly, never through a send that could wait.
  bool Connect(std::shared_ptr<IMidiOutput> output) override;
  bool Disconnect() override;
  void Close() override;
  bool IsOpen() const override;

 private:
  const std::shared_ptr<JackClientLife> m_life;  // keeps the port alive
  JackInputPort& m_port;
  const std::string m_name;
  std::atomic<bool> m_closed{false};
};

}  // namespace platform
