// A MIDI output port of the program's one JACK client, and the handle that opens it.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/midi/MidiBackend.h"

namespace platform {

class JackClientLife;

/// The most a JACK output holds pending; a larger message is refused.
constexpr size_t kJackPendingBytes = 64 * 1024;

/// One registered port, connected to one port of the server (`Target`) and used for that target
/// only, so that what is sent to a device leaves in the order sent, across a close and a new
/// open. Sends go into a ring that the process callback empties into the port buffer, whole
/// messages only; what does not fit one cycle goes in the next. A message larger than the ring
/// or than one cycle carries is refused. A closed port is parked, not unregistered: libjack's
/// notification thread walks the port list of a running client, and what it was sent still goes
/// out after the close.
class JackOutputPort {
 public:
  /// Registers a port named `portName` on `client`; null when libjack refuses.
  static std::unique_ptr<JackOutputPort> Register(jack_client_t* client, const std::string& portName,
                                                  std::string target);
  ~JackOutputPort();
  JackOutputPort(const JackOutputPort&) = delete;
  JackOutputPort& operator=(const JackOutputPort&) = delete;

  jack_port_t* Port() const { return m_port; }
  const std::string& Target() const { return m_target; }
  /// Takes the port for one open handle; false when another has it.
  bool Lease();
  void Release() { m_leased.store(false, std::memory_order_release); }
  /// The connection to the target was in force in the last cycle.
  bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }
  /// Forgets the last cycle's answer until the next cycle: a connection is being made.
  void ExpectConnection() { m_connected.store(false, std::memory_order_release); }
  bool HasPending() const;

  /// Queues one whole message, waiting for room while the server runs cycles; false when the
  /// message can never go out, when `closed` is set, or when the client is lost.
  bool Put(const uint8_t* data, size_t size, JackClientLife& life, const std::atomic<bool>& closed);

  // The process thread's side, in this order each cycle.
  void BeginCycle(jack_nframes_t frames);
  /// One message forwarded from an input of the same client in this cycle.
  void Forward(const uint8_t* data, size_t size);
  /// Sends what is pending (or drops it while the port is connected to nothing); true when
  /// something was pending.
  bool EndCycle();

 private:
  JackOutputPort(jack_port_t* port, std::string target, jack_ringbuffer_t* ring);

  jack_port_t* const m_port;
  const std::string m_target;
  jack_ringbuffer_t* const m_ring;
  const size_t m_capacity;
  std::mutex m_sendMutex;  // serialises the senders; never taken by the process callback
  std::atomic<bool> m_leased{false};
  std::atomic<bool> m_connected{false};
  std::atomic<size_t> m_maxEvent{0};  // what an empty port buffer holds; 0 until the first cycle
  void* m_buffer = nullptr;           // this cycle's port buffer; the process thread's alone
};

/// An open output: a lease on a JackOutputPort. Closing gives the port back at once; what was
/// sent before still goes out.
class JackOutput final : public IMidiOutput {
 public:
  JackOutput(std::shared_ptr<JackClientLife> life, JackOutputPort& port, std::string name);
  ~JackOutput() override { Close(); }
  JackOutput(const JackOutput&) = delete;
  JackOutput& operator=(const JackOutput&) = delete;

  std::string Name() const override { return m_name; }
  bool Send(const uint8_t* data, size_t size) override;
  void Close() override;
  bool IsOpen() const override;

  /// For an input of the same client that forwards here, on the process thread.
  const JackClientLife* Life() const { return m_life.get(); }
  void Forward(const uint8_t* data, size_t size);

 private:
  const std::shared_ptr<JackClientLife> m_life;  // keeps the port alive
  JackOutputPort& m_port;
  const std::string m_name;
  std::atomic<bool> m_closed{false};
};

}  // namespace platform
