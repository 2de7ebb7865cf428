// The program's one JACK client: every MIDI port the program makes on a JACK server, and the
// server's port lists.
#include "platform/midi/JackMidiClient.h"

#include <fcntl.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>

namespace platform {

namespace {

constexpr int kMaxPorts = 128;                 // of one client: a port for each device used
constexpr size_t kPendingBytes = 64 * 1024;    // what an output holds; a larger message is refused
// What the inputs forwarded to an output and its cycle's buffer could not take yet. They go out
// ahead of what the program sent, and an input brings no more in a cycle than one port buffer
// holds (all the MIDI ports of a server have buffers of one size, smaller than this), so what
// the one input of a thru forwards never fills it. Inputs that forward more into one output than
// it carries fill it; then other messages are dropped before any that ends a sound.
constexpr size_t kForwardBytes = 64 * 1024;
constexpr size_t kSoundEndReserve = 8 * 1024;  // of kForwardBytes, kept for what ends a sound
constexpr size_t kMaxSysEx = 1024 * 1024;      // a SysEx that never ends is dropped past this
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kFirstRealTime = 0xF8;
using Length = uint32_t;

void Quiet(const char*) {}

/// A note-off (or a note-on of velocity 0), a released sustain pedal, all sound off, all notes
/// off: a message whose loss leaves a note sounding.
bool EndsASound(const uint8_t* data, size_t size) {
  const uint8_t kind = data[0] & 0xF0;
  if (kind == 0x80) return true;
  if (size < 3) return false;
  if (kind == 0x90) return data[2] == 0;
  return kind == 0xB0 && ((data[1] == 64 && data[2] < 64) || data[1] == 120 || data[1] == 123);
}

struct RingFree {
  void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
};
/// Whole messages, each a length and its bytes, between one writer and one reader.
using MessageRing = std::unique_ptr<jack_ringbuffer_t, RingFree>;

MessageRing NewMessageRing(size_t bytes) {
  MessageRing ring(jack_ringbuffer_create(bytes));
  if (!ring) throw std::bad_alloc();
  return ring;
}

/// Room for a message of `size` bytes, `kept` bytes left over.
bool HasRoom(jack_ringbuffer_t* ring, size_t size, size_t kept = 0) {
  return jack_ringbuffer_write_space(ring) >= sizeof(Length) + size + kept;
}

void PutMessage(jack_ringbuffer_t* ring, const uint8_t* data, size_t size) {
  const auto length = static_cast<Length>(size);
  jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(ring, reinterpret_cast<const char*>(data), size);
}

/// Standard error goes nowhere while the object lives. libjack's metadata database prints its
/// failures there itself, out of reach of libjack's error function: a file of its that another
/// server of the machine removes as it ends, or no file descriptor left, is enough. One at a
/// time, as the process has one standard error.
class StandardErrorAside {
 public:
  StandardErrorAside() : m_lock(Mutex()) {
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    m_saved = nowhere < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_saved >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
      close(m_saved);
      m_saved = -1;
    }
    if (nowhere >= 0) close(nowhere);
  }
  ~StandardErrorAside() {
    if (m_saved < 0) return;
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
  }
  StandardErrorAside(const StandardErrorAside&) = delete;
  StandardErrorAside& operator=(const StandardErrorAside&) = delete;

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }

  std::lock_guard<std::mutex> m_lock;
  int m_saved = -1;
};

/// A client of the default server, or null; nothing of libjack's reaches standard error.
jack_client_t* OpenQuietly(const std::string& name) {
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  const StandardErrorAside aside;
  jack_status_t status{};
  return jack_client_open(name.c_str(), JackNoStartServer, &status);
}

}  // namespace

/// A registered port for one peer (the device it is connected to) only, so that what is sent to
/// a device leaves in the order sent across a close and a new open. Closed, it is parked rather
/// than unregistered: libjack's notification thread walks the port list of a running client.
class JackPort {
 public:
  JackPort(jack_port_t* port, std::string peer) : m_port(port), m_peer(std::move(peer)) {}
  virtual ~JackPort() = default;
  JackPort(const JackPort&) = delete;
  JackPort& operator=(const JackPort&) = delete;

  virtual bool IsOutput() const = 0;
  jack_port_t* Jack() const { return m_port; }
  const std::string& Peer() const { return m_peer; }
  /// Takes the port for one open handle; false when another has it.
  bool Lease() {
    bool free = false;
    return m_leased.compare_exchange_strong(free, true);
  }
  void Release() { m_leased.store(false); }
  /// The connection to the peer was in force in the last cycle; forgotten while one is made.
  bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }
  void ExpectConnection() { m_connected.store(false, std::memory_order_release); }

 protected:
  // The process thread's: there libjack answers from the graph the cycle runs, without waiting.
  void* CycleBuffer(jack_nframes_t frames) {
    m_connected.store(jack_port_connected(m_port) > 0, std::memory_order_release);
    return jack_port_get_buffer(m_port, frames);
  }

 private:
  jack_port_t* const m_port;
  const std::string m_peer;
  std::atomic<bool> m_leased{false};
  std::atomic<bool> m_connected{false};
};

/// What the client shares with its callbacks and the handles of its ports while it lives on one
/// server. The ports are published in a table that the process callback reads without a lock,
/// and are freed with the last holder of this object, once the client is closed.
class JackClientLife {
 public:
  bool IsUsable() const { return !m_lost.load() && !m_ending.load(); }
  bool IsLost() const { return m_lost.load(); }
  /// The shutdown callback records the loss without the client's lock: that lock is held while
  /// libjack stops the thread that runs the callback.
  void NoteLost() {
    m_lost.store(true);
    Wake();
  }
  /// The ports report they are closed from now on; the client is being closed.
  void NoteEnding() {
    m_ending.store(true);
    Wake();
  }
  void NoteClosed() { m_closed.store(true); }
  bool IsClosed() const { return m_closed.load(); }

  /// Waits, without a time limit, until `ready` holds (true) or the client is lost (false);
  /// `ready` is asked again after every cycle and every Wake.
  bool WaitUntil(const std::function<bool()>& ready) {
    for (;;) {
      const uint32_t seen = m_tick.load();
      if (ready()) return true;
      if (IsLost()) return false;
      m_tick.wait(seen);
    }
  }
  void Wake() {
    m_tick.fetch_add(1);
    m_tick.notify_all();
  }

  // Under the client's lock.
  bool HasRoom() const { return m_count.load() < kMaxPorts; }
  bool IsDrained() const;
  int Count(bool output) const;
  JackPort* Lease(const std::string& peer, bool output);
  JackPort* Add(std::unique_ptr<JackPort> port);
  void AbandonInputs();

  static int OnProcess(jack_nframes_t frames, void* self);
  static void OnShutdown(void* self) { static_cast<JackClientLife*>(self)->NoteLost(); }

 private:
  std::atomic<bool> m_lost{false};
  std::atomic<bool> m_ending{false};
  std::atomic<bool> m_closed{false};
  std::atomic<bool> m_quiet{true};  // the last cycle began with nothing pending and left nothing
  std::atomic<uint32_t> m_tick{0};  // moved by every cycle and every Wake
  std::atomic<JackPort*> m_ports[kMaxPorts]{};
  std::atomic<int> m_count{0};
  std::vector<std::unique_ptr<JackPort>> m_store;  // under the client's lock
};

namespace {

class JackOutput;

/// Sends go into a ring that the process callback empties into the port buffer, whole messages
/// only; what does not fit one cycle goes in the next. What the inputs forward and a cycle
/// cannot take waits in a ring of its own, for the process thread alone.
class OutputPort final : public JackPort {
 public:
  OutputPort(jack_port_t* port, std::string peer)
      : JackPort(port, std::move(peer)),
        m_ring(NewMessageRing(kPendingBytes)),
        m_forwarded(NewMessageRing(kForwardBytes)),
        m_capacity(jack_ringbuffer_write_space(m_ring.get())) {}
  bool IsOutput() const override { return true; }
  bool HasPending() const { return jack_ringbuffer_read_space(m_ring.get()) > 0; }

  /// Waits for room while the server runs cycles, as a full device would; false when the
  /// message can never go out (larger than the ring or than one cycle carries), when `closed`
  /// is set or the client is no longer usable. `ticket` receives the message's number: it has
  /// left once Left reaches it.
  bool Put(const uint8_t* data, size_t size, JackClientLife& life, const std::atomic<bool>& closed,
           uint64_t& ticket) {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    const size_t most = m_maxEvent.load(std::memory_order_relaxed);
    if (sizeof(Length) + size > m_capacity || (most != 0 && size > most)) return false;
    life.WaitUntil([&] { return closed || !life.IsUsable() || HasRoom(m_ring.get(), size); });
    if (closed || !life.IsUsable()) return false;
    PutMessage(m_ring.get(), data, size);
    ticket = ++m_put;
    return true;
  }
  /// How many messages of the ring have left: taken by a cycle that the server has finished
  /// (sent, or dropped as no device would ever take them).
  uint64_t Left() const { return m_left.load(std::memory_order_acquire); }

  // The process thread's, at the start of every cycle: sends what the inputs forwarded that
  // earlier cycles could not take, then what is pending, before what the inputs forward in this
  // cycle. True when something was pending.
  bool Cycle(jack_nframes_t frames) {
    // The server begins a cycle only once it has finished the one before: what that one took has
    // left. What this one takes has not yet: a server stopped or killed before it finishes this
    // cycle never carries it.
    m_left.store(m_taken, std::memory_order_release);
    m_buffer = CycleBuffer(frames);
    if (m_buffer) {
      jack_midi_clear_buffer(m_buffer);
      m_maxEvent.store(jack_midi_max_event_size(m_buffer), std::memory_order_relaxed);
    }
    const bool pending = HasPending() || HasForwarded();
    const bool open = m_buffer && IsConnected();
    uint64_t forwarded = 0;
    uint64_t taken = 0;
    if (Drain(m_forwarded.get(), open, forwarded)) Drain(m_ring.get(), open, taken);
    m_taken += taken;
    return pending;
  }
  // Then, in the same cycle, for an input of the same client: into this cycle's buffer when
  // nothing forwarded waits and it fits, else after what waits.
  void Forward(const uint8_t* data, size_t size) {
    if (!m_buffer || size > m_maxEvent.load(std::memory_order_relaxed)) return;  // no cycle could carry it
    if (!HasForwarded() && jack_midi_event_write(m_buffer, 0, data, size) == 0) return;
    if (HasRoom(m_forwarded.get(), size, EndsASound(data, size) ? 0 : kSoundEndReserve))
      PutMessage(m_forwarded.get(), data, size);
  }
  // The process thread's: forwarded messages wait for a later cycle.
  bool HasForwarded() const { return jack_ringbuffer_read_space(m_forwarded.get()) > 0; }

 private:
  // Whole messages from `ring` into this cycle's buffer, in order, until one does not fit; true
  // when none is left. A message that an empty buffer cannot hold would block the rest and is
  // dropped, as is all while the port is connected to nothing (its device went), so that no
  // sender waits for a device that is gone. Returns how many messages it took in `taken`.
  bool Drain(jack_ringbuffer_t* ring, bool open, uint64_t& taken) {
    Length length = 0;
    while (jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length) == sizeof length &&
           jack_ringbuffer_read_space(ring) >= sizeof length + length) {
      jack_midi_data_t* event = open ? jack_midi_event_reserve(m_buffer, 0, length) : nullptr;
      if (!event && open && jack_midi_get_event_count(m_buffer) > 0) return false;  // the rest goes next cycle
      jack_ringbuffer_read_advance(ring, sizeof length);
      if (event)
        jack_ringbuffer_read(ring, reinterpret_cast<char*>(event), length);
      else
        jack_ringbuffer_read_advance(ring, length);
      ++taken;
    }
    return true;
  }

  const MessageRing m_ring;
  const MessageRing m_forwarded;
  const size_t m_capacity;
  std::mutex m_sendMutex;  // serialises the senders; never taken by the process callback
  uint64_t m_put = 0;                // messages put in m_ring; under m_sendMutex
  uint64_t m_taken = 0;              // of them, taken by the cycles; the process thread's alone
  std::atomic<uint64_t> m_left{0};   // of them, taken by the cycles the server has finished
  std::atomic<size_t> m_maxEvent{0};  // what an empty port buffer holds; 0 before the first cycle
  void* m_buffer = nullptr;           // set at the start of each cycle; the process thread's alone
};

/// An open output: a lease on an OutputPort. Closing gives the port back at once; what was sent
/// still goes out.
class JackOutput final : public IMidiOutput {
 public:
  JackOutput(std::shared_ptr<JackClientLife> life, OutputPort& port, std::string name)
      : m_life(std::move(life)), m_port(port), m_name(std::move(name)) {}
  ~JackOutput() override { Close(); }

  std::string Name() const override { return m_name; }
  bool Send(const uint8_t* data, size_t size) override {
    uint64_t ticket = 0;
    if (!data || size == 0 || !IsOpen() || !m_port.Put(data, size, *m_life, m_closed, ticket)) return false;
    m_lastTicket.store(ticket, std::memory_order_release);
    return true;
  }
  void Close() override {
    if (m_closed.exchange(true)) return;
    m_port.Release();
    m_life->Wake();  // a send waiting for room gives up
  }
  bool IsOpen() const override { return !m_closed && m_life->IsUsable(); }
  bool IsLost() const override { return m_life->IsLost(); }
  // The port's ring gives its messages to the cycles in the order they were put: once the count
  // that left reaches this handle's last, all it sent have left.
  bool IsDelivered() const override { return m_port.Left() >= m_lastTicket.load(std::memory_order_acquire); }

  const JackClientLife* Life() const { return m_life.get(); }
  /// On the process thread, for an input of the same client.
  void Forward(const uint8_t* data, size_t size) {
    if (IsOpen()) m_port.Forward(data, size);
  }

 private:
  const std::shared_ptr<JackClientLife> m_life;  // keeps the port
  OutputPort& m_port;
  const std::string m_name;
  std::atomic<bool> m_closed{false};
  std::atomic<uint64_t> m_lastTicket{0};  // the number of the last message this handle put
};

/// Delivers each whole message (a SysEx that arrives in pieces is joined first) to the callback
/// of the handle that has the port, and forwards it to that handle's output. The process
/// callback only try-locks the delivery: a cycle that finds the handle being set up or closed
/// leaves its messages undelivered rather than wait. A parked port's messages are dropped.
class InputPort final : public JackPort {
 public:
  InputPort(jack_port_t* port, std::string peer) : JackPort(port, std::move(peer)) { m_sysex.reserve(4096); }
  bool IsOutput() const override { return false; }

  // The holders' side: `owner` is the handle that has the port; a call from an earlier one does
  // nothing. Each returns once no delivery is under way.
  void Attach(const void* owner, MidiCallback callback) {
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    Clear();
    m_owner = owner;
    m_callback = std::move(callback);
  }
  bool SetForward(const void* owner, std::shared_ptr<JackOutput> output) {
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    if (m_owner != owner) return false;
    m_forward = std::move(output);
    return true;
  }
  bool ClearForward(const void* owner) {
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    if (m_owner != owner || !m_forward) return false;
    m_forward.reset();
    return true;
  }
  void Detach(const void* owner) {
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    if (m_owner == owner) Clear();
  }
  /// Once the client is closed: unless a process thread that libjack stopped in a delivery left
  /// the lock held, lets go of the holder's callback and output.
  void Abandon() {
    std::unique_lock<std::mutex> lock(m_dispatchMutex, std::try_to_lock);
    if (lock.owns_lock()) Clear();
  }

  // The process thread's, once every output has begun its cycle.
  void Cycle(jack_nframes_t frames) {
    void* buffer = CycleBuffer(frames);
    const uint32_t count = buffer ? jack_midi_get_event_count(buffer) : 0;
    if (count == 0) return;
    std::unique_lock<std::mutex> lock(m_dispatchMutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_owner) return;
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event{};
      if (jack_midi_event_get(&event, buffer, i) == 0 && event.buffer && event.size > 0) Take(event.buffer, event.size);
    }
  }

 private:
  void Clear() {
    m_owner = nullptr;
    m_callback = nullptr;
    m_forward.reset();
    m_inSysEx = false;
  }
  // One event is one message, but a sender may split a long SysEx over several events: the
  // pieces are joined until F7. Real-time bytes may come between them and pass at once; any
  // other status ends an unfinished SysEx, which is dropped.
  void Take(const uint8_t* data, size_t size) {
    if (m_inSysEx && data[0] >= kFirstRealTime) return Deliver(data, size);
    if (m_inSysEx && (data[0] < 0x80 || data[0] == kSysExEnd)) {
      m_inSysEx = m_sysex.size() + size <= kMaxSysEx;
      if (!m_inSysEx) return;
      m_sysex.insert(m_sysex.end(), data, data + size);
      if (data[size - 1] != kSysExEnd) return;
      m_inSysEx = false;
      return Deliver(m_sysex.data(), m_sysex.size());
    }
    m_inSysEx = data[0] == kSysExStart && data[size - 1] != kSysExEnd;
    if (!m_inSysEx) return Deliver(data, size);
    if (size > kMaxSysEx) m_inSysEx = false;
    if (m_inSysEx) m_sysex.assign(data, data + size);
  }
  void Deliver(const uint8_t* data, size_t size) {
    if (m_forward) m_forward->Forward(data, size);
    if (m_callback) m_callback(data, size);
  }

  std::mutex m_dispatchMutex;  // try-locked by the process callback, never waited for there
  // Under m_dispatchMutex:
  const void* m_owner = nullptr;
  MidiCallback m_callback;
  std::shared_ptr<JackOutput> m_forward;
  std::vector<uint8_t> m_sysex;  // a SysEx being joined
  bool m_inSysEx = false;
};

/// An open input: a lease on an InputPort.
class JackInput final : public IMidiInput {
 public:
  JackInput(std::shared_ptr<JackClientLife> life, InputPort& port, std::string name, MidiCallback callback)
      : m_life(std::move(life)), m_port(port), m_name(std::move(name)) {
    m_port.Attach(this, std::move(callback));
  }
  ~JackInput() override { Close(); }

  std::string Name() const override { return m_name; }
  // The process callback writes into the output directly, never through a send that could wait.
  bool Connect(std::shared_ptr<IMidiOutput> output) override {
    auto jack = std::dynamic_pointer_cast<JackOutput>(output);
    if (!IsOpen() || !jack || !jack->IsOpen() || jack->Life() != m_life.get()) return false;
    return m_port.SetForward(this, std::move(jack));
  }
  bool Disconnect() override { return m_port.ClearForward(this); }
  // Once the client is closed its callback cannot run: there is nothing to lock against.
  void Close() override {
    if (m_closed.exchange(true)) return;
    if (!m_life->IsClosed()) m_port.Detach(this);
    m_port.Release();
  }
  bool IsOpen() const override { return !m_closed && m_life->IsUsable(); }

 private:
  const std::shared_ptr<JackClientLife> m_life;  // keeps the port
  InputPort& m_port;
  const std::string m_name;
  std::atomic<bool> m_closed{false};
};

// The kind of port, and the names of the two ends of its connection.
OutputPort* AsOutput(JackPort* port) { return port->IsOutput() ? static_cast<OutputPort*>(port) : nullptr; }
InputPort* AsInput(JackPort* port) { return port->IsOutput() ? nullptr : static_cast<InputPort*>(port); }
const char* ConnectionSource(const JackPort& port) { return port.IsOutput() ? jack_port_name(port.Jack()) : port.Peer().c_str(); }
const char* ConnectionDestination(const JackPort& port) { return port.IsOutput() ? port.Peer().c_str() : jack_port_name(port.Jack()); }

}  // namespace

bool JackClientLife::IsDrained() const {
  if (!m_quiet.load()) return false;
  for (const auto& port : m_store)
    if (OutputPort* output = AsOutput(port.get()); output && output->HasPending()) return false;
  return true;
}

int JackClientLife::Count(bool output) const {
  int count = 0;
  for (const auto& port : m_store) count += port->IsOutput() == output;
  return count;
}

JackPort* JackClientLife::Lease(const std::string& peer, bool output) {
  for (const auto& port : m_store)
    if (port->IsOutput() == output && port->Peer() == peer && port->Lease()) return port.get();
  return nullptr;
}

JackPort* JackClientLife::Add(std::unique_ptr<JackPort> port) {
  const int count = m_count.load();
  if (count >= kMaxPorts) return nullptr;
  m_ports[count].store(port.get(), std::memory_order_relaxed);
  m_store.push_back(std::move(port));
  m_count.store(count + 1, std::memory_order_release);
  return m_store.back().get();
}

void JackClientLife::AbandonInputs() {
  for (const auto& port : m_store)
    if (InputPort* input = AsInput(port.get())) input->Abandon();
}

// The outputs run first, so that what the inputs forward goes out in the same cycle, after what
// was pending before it (or, when it does not fit, in the next cycles, first). Nothing here
// waits for a lock; the waiters are woken once a cycle.
int JackClientLife::OnProcess(jack_nframes_t frames, void* self) {
  auto* life = static_cast<JackClientLife*>(self);
  const int count = life->m_count.load(std::memory_order_acquire);
  auto port = [&](int i) { return life->m_ports[i].load(std::memory_order_relaxed); };
  bool pending = false;
  for (int i = 0; i < count; ++i)
    if (OutputPort* output = AsOutput(port(i))) pending = output->Cycle(frames) || pending;
  for (int i = 0; i < count; ++i)
    if (InputPort* input = AsInput(port(i))) input->Cycle(frames);
  for (int i = 0; i < count; ++i)
    if (OutputPort* output = AsOutput(port(i))) pending = output->HasForwarded() || pending;
  life->m_quiet.store(!pending);
  life->Wake();
  return 0;
}

JackMidiClient::JackMidiClient(std::string name) : m_name(std::move(name)) {}

JackMidiClient::~JackMidiClient() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_client) CloseClient();
}

bool JackMidiClient::Start() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return Running();
}

std::vector<std::string> JackMidiClient::PortNames(bool takingInput) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!Running()) return {};
  std::vector<std::string> names;
  const std::string own = std::string(jack_get_client_name(m_client)) + ":";
  const char** ports =
      jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, takingInput ? JackPortIsInput : JackPortIsOutput);
  for (const char** port = ports; port && *port; ++port)
    if (std::string(*port).rfind(own, 0) != 0) names.emplace_back(*port);
  jack_free(ports);
  return names;
}

std::shared_ptr<IMidiOutput> JackMidiClient::OpenOutput(const std::string& target, std::string name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  JackPort* port = LeaseConnected(target, true);
  return port ? std::make_shared<JackOutput>(m_life, *AsOutput(port), std::move(name)) : nullptr;
}

std::unique_ptr<IMidiInput> JackMidiClient::OpenInput(const std::string& source, std::string name,
                                                      MidiCallback callback) {
  std::lock_guard<std::mutex> lock(m_mutex);
  JackPort* port = LeaseConnected(source, false);
  return port ? std::make_unique<JackInput>(m_life, *AsInput(port), std::move(name), std::move(callback)) : nullptr;
}

// A lost client is closed before anything else is done, and only then is a new one opened:
// libjack frees every client of a process whose server went at the next open, and closing one
// of them after that would touch freed memory.
bool JackMidiClient::Running() {
  if (m_client && m_life->IsLost()) CloseClient();
  return m_client || OpenClient();
}

bool JackMidiClient::OpenClient() {
  // libjack prints its failures on standard error, a missing server among them; ours reach the
  // caller as failed calls.
  jack_client_t* client = OpenQuietly(m_name);
  if (!client) return false;
  auto life = std::make_shared<JackClientLife>();
  jack_on_shutdown(client, &JackClientLife::OnShutdown, life.get());
  if (jack_set_process_callback(client, &JackClientLife::OnProcess, life.get()) != 0 || jack_activate(client) != 0) {
    jack_client_close(client);
    return false;
  }
  m_client = client;
  m_life = std::move(life);
  return true;
}

// A running client lets what was sent go out and leaves the graph before it closes; a lost one
// has no graph to leave and nothing of it can go out, so it is only closed.
void JackMidiClient::CloseClient() {
  m_life->NoteEnding();
  if (!m_life->IsLost() && m_life->WaitUntil([&] { return m_life->IsDrained(); })) jack_deactivate(m_client);
  jack_client_close(m_client);
  m_life->NoteClosed();
  m_life->AbandonInputs();
  m_client = nullptr;
  m_life.reset();
}

// A call that finds the client lost closes it; one more attempt then runs on a new client, so
// that a server that came back is used at once.
JackPort* JackMidiClient::LeaseConnected(const std::string& peer, bool output) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Running()) return nullptr;
    JackPort* port = m_life->Lease(peer, output);
    if (!port) port = AddPort(peer, output);
    if (port && Connect(*port)) return port;
    if (port) port->Release();
    if (!m_life->IsLost()) return nullptr;
  }
  return nullptr;
}

// Registered on the running client, leased. A port the server refuses is taken for a lost client.
JackPort* JackMidiClient::AddPort(const std::string& peer, bool output) {
  if (!m_life->HasRoom()) return nullptr;
  const std::string name = (output ? "Output " : "Input ") + std::to_string(m_life->Count(output) + 1);
  jack_port_t* registered =
      jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, output ? JackPortIsOutput : JackPortIsInput, 0);
  if (!registered) {
    m_life->NoteLost();
    return nullptr;
  }
  std::unique_ptr<JackPort> port;
  if (output)
    port = std::make_unique<OutputPort>(registered, peer);
  else
    port = std::make_unique<InputPort>(registered, peer);
  port->Lease();
  return m_life->Add(std::move(port));
}

// The server puts a new connection in force at the start of a cycle, and under load only some
// cycles later: the process callback says when the graph it runs holds it. A peer that goes
// meanwhile ends the wait.
bool JackMidiClient::Connect(JackPort& port) {
  if (jack_port_connected_to(port.Jack(), port.Peer().c_str()) == 0) {
    port.ExpectConnection();
    const int result = jack_connect(m_client, ConnectionSource(port), ConnectionDestination(port));
    if (result != 0 && result != EEXIST) return false;
  }
  m_life->WaitUntil([&] { return port.IsConnected() || !jack_port_by_name(m_client, port.Peer().c_str()); });
  return port.IsConnected();
}

}  // namespace platform
