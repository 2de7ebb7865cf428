// What the program's one JACK client shares with its process callback, its shutdown callback and
// the ports handed out, for as long as the client lives on one server.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class JackOutputPort;
class JackInputPort;

/// The ports are published in fixed tables that the process callback reads without a lock. A
/// port stays registered and in its table, parked while nobody has it open, until the client is
/// closed; only then are the ports freed (with the last holder of this object), so the callback
/// never reads what was freed.
///
/// Threads: the process callback runs Cycle; the shutdown callback runs NoteServerGone; the
/// owner (JackMidiClient) adds ports and ends the life holding its lock; the ports' holders read
/// IsUsable and wait from any other thread. Nothing here blocks the process callback.
class JackClientLife {
 public:
  static constexpr int kMaxPorts = 64;

  JackClientLife();
  ~JackClientLife();
  JackClientLife(const JackClientLife&) = delete;
  JackClientLife& operator=(const JackClientLife&) = delete;

  /// False once the server went, a call on the client failed, or the client is being closed:
  /// every port of this life reports it is not open, and sends fail.
  bool IsUsable() const { return !m_lost.load(std::memory_order_acquire) && !m_ending.load(std::memory_order_acquire); }
  bool IsLost() const { return m_lost.load(std::memory_order_acquire); }
  /// Records that the client is lost (its server went, or a call on it failed); true the first
  /// time. The shutdown callback records it without the owner's lock: the owner holds that lock
  /// while libjack stops the thread that runs the callback.
  bool NoteLost();
  /// From now on the ports report that they are closed; the owner is closing the client.
  void NoteEnding();
  /// The client is closed: its callbacks can no longer run.
  void NoteClosed() { m_closed.store(true, std::memory_order_release); }
  bool IsClosed() const { return m_closed.load(std::memory_order_acquire); }

  /// Waits, without a time limit, until `ready` holds (true) or the client is lost (false).
  /// `ready` is asked again after every cycle and every Wake. A server that stops running cycles
  /// holds the wait up until it runs again or goes.
  bool WaitUntil(const std::function<bool()>& ready);
  /// Lets every WaitUntil ask again.
  void Wake();

  /// Nothing is pending on any output, and the last cycle began with nothing pending (so what
  /// was pending went out in a cycle that has ended).
  bool IsDrained() const;

  /// Publishes a port to the process callback and keeps it until this life ends; false when the
  /// table is full. Call holding the owner's lock.
  bool Add(std::unique_ptr<JackOutputPort> port);
  bool Add(std::unique_ptr<JackInputPort> port);
  /// A parked port connected (or to be connected) to `name`, leased to the caller; null when
  /// none is free. Call holding the owner's lock.
  JackOutputPort* LeaseOutput(const std::string& target);
  JackInputPort* LeaseInput(const std::string& source);
  /// Once the client is closed: the inputs let go of their holders' callbacks and outputs.
  void AbandonInputs();
  int OutputCount() const { return m_outputCount.load(std::memory_order_acquire); }
  int InputCount() const { return m_inputCount.load(std::memory_order_acquire); }

  /// The process callback: every output clears its buffer, every input delivers and forwards,
  /// then every output sends what is pending.
  static int OnProcess(jack_nframes_t frames, void* self);
  /// The shutdown callback.
  static void OnShutdown(void* self);

 private:
  void Cycle(jack_nframes_t frames);

  std::atomic<bool> m_lost{false};
  std::atomic<bool> m_ending{false};
  std::atomic<bool> m_closed{false};
  std::atomic<bool> m_quiet{true};
  std::atomic<uint32_t> m_tick{0};  // moved by every cycle and every Wake; waiters sleep on it

  std::atomic<JackOutputPort*> m_outputs[kMaxPorts]{};
  std::atomic<int> m_outputCount{0};
  std::atomic<JackInputPort*> m_inputs[kMaxPorts]{};
  std::atomic<int> m_inputCount{0};
  // Owners of the ports in the tables; changed only under the owner's lock.
  std::vector<std::unique_ptr<JackOutputPort>> m_outputStore;
  std::vector<std::unique_ptr<JackInputPort>> m_inputStore;
};

}  // namespace platform
