// A MIDI input port of the program's one JACK client, and the handle that opens it.
#include "platform/midi/JackMidiInput.h"

#include <jack/midiport.h>

#include "platform/midi/JackClientLife.h"
#include "platform/midi/JackMidiOutput.h"

namespace platform {

namespace {

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kFirstRealTime = 0xF8;
/// A SysEx that never ends must not grow without bound; one longer than this is dropped.
constexpr size_t kMaxSysEx = 1024 * 1024;

}  // namespace

std::unique_ptr<JackInputPort> JackInputPort::Register(jack_client_t* client, const std::string& portName,
                                                       std::string source) {
  jack_port_t* port = jack_port_register(client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!port) return nullptr;
  return std::unique_ptr<JackInputPort>(new JackInputPort(port, std::move(source)));
}

JackInputPort::JackInputPort(jack_port_t* port, std::string source) : m_port(port), m_source(std::move(source)) {
  m_sysex.reserve(4096);
}

bool JackInputPort::Lease() {
  bool free = false;
  return m_leased.compare_exchange_strong(free, true, std::memory_order_acq_rel);
}

void JackInputPort::Attach(const void* owner, MidiCallback callback) {
  std::lock_guard<std::mutex> lock(m_dispatchMutex);
  m_owner = owner;
  m_callback = std::move(callback);
  m_forward.reset();
  m_inSysEx = false;
}

bool JackInputPort::SetForward(const void* owner, std::shared_ptr<JackOutput> output) {
  std::lock_guard<std::mutex> lock(m_dispatchMutex);
  if (m_owner != owner) return false;
  m_forward = std::move(output);
  return true;
}

bool JackInputPort::ClearForward(const void* owner) {
  std::lock_guard<std::mutex> lock(m_dispatchMutex);
  if (m_owner != owner || !m_forward) return false;
  m_forward.reset();
  return true;
}

void JackInputPort::Detach(const void* owner) {
  std::lock_guard<std::mutex> lock(m_dispatchMutex);
  if (m_owner != owner) return;
  m_owner = nullptr;
  m_callback = nullptr;
  m_forward.reset();
  m_inSysEx = false;
}

void JackInputPort::Abandon() {
  std::unique_lock<std::mutex> lock(m_dispatchMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  m_owner = nullptr;
  m_callback = nullptr;
  m_forward.reset();
}

void JackInputPort::Cycle(jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(m_port, frames);
  m_connected.store(jack_port_connected(m_port) > 0, std::memory_order_release);
  const uint32_t count = buffer ? jack_midi_get_event_count(buffer) : 0;
  if (count == 0) return;
  std::unique_lock<std::mutex> lock(m_dispatchMutex, std::try_to_lock);
  if (!lock.owns_lock() || !m_owner) return;
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event{};
    if (jack_midi_event_get(&event, buffer, i) == 0 && event.buffer && event.size > 0) Take(event.buffer, event.size);
  }
}

// One event is one message, but a sender may split a long SysEx over several events: the pieces
// are joined until F7. Real-time bytes may come between them and pass at once; any other status
// ends an unfinished SysEx, which is dropped.
void JackInputPort::Take(const uint8_t* data, size_t size) {
  if (m_inSysEx) {
    if (data[0] >= kFirstRealTime) {
      Deliver(data, size);
      return;
    }
    if (data[0] < 0x80 || data[0] == kSysExEnd) {
      if (m_sysex.size() + size > kMaxSysEx) {
        m_inSysEx = false;
        return;
      }
      m_sysex.insert(m_sysex.end(), data, data + size);
      if (data[size - 1] == kSysExEnd) {
        m_inSysEx = false;
        Deliver(m_sysex.data(), m_sysex.size());
      }
      return;
    }
    m_inSysEx = false;
  }
  if (data[0] == kSysExStart && data[size - 1] != kSysExEnd) {
    if (size > kMaxSysEx) return;
    m_sysex.assign(data, data + size);
    m_inSysEx = true;
    return;
  }
  Deliver(data, size);
}

void JackInputPort::Deliver(const uint8_t* data, size_t size) {
  if (m_forward) m_forward->Forward(data, size);
  if (m_callback) m_callback(data, size);
}

JackInput::JackInput(std::shared_ptr<JackClientLife> life, JackInputPort& port, std::string name)
    : m_life(std::move(life)), m_port(port), m_name(std::move(name)) {}

void JackInput::Attach(MidiCallback callback) { m_port.Attach(this, std::move(callback)); }

bool JackInput::Connect(std::shared_ptr<IMidiOutput> output) {
  auto jack = std::dynamic_pointer_cast<JackOutput>(output);
  if (!IsOpen() || !jack || !jack->IsOpen() || jack->Life() != m_life.get()) return false;
  return m_port.SetForward(this, std::move(jack));
}

bool JackInput::Disconnect() { return m_port.ClearForward(this); }

// Once the client is closed its callback cannot run, and the port is never leased again: there
// is nothing to take the lock against.
void JackInput::Close() {
  if (m_closed.exchange(true)) return;
  if (!m_life->IsClosed()) m_port.Detach(this);
  m_port.Release();
}

bool JackInput::IsOpen() const { return !m_closed.load() && m_life->IsUsable(); }

}  // namespace platform
