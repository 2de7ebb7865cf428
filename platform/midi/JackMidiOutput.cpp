// A MIDI output port of the program's one JACK client, and the handle that opens it.
#include "platform/midi/JackMidiOutput.h"

#include <jack/midiport.h>

#include "platform/midi/JackClientLife.h"

namespace platform {

namespace {

using Length = uint32_t;

}  // namespace

std::unique_ptr<JackOutputPort> JackOutputPort::Register(jack_client_t* client, const std::string& portName,
                                                         std::string target) {
  jack_ringbuffer_t* ring = jack_ringbuffer_create(kJackPendingBytes);
  if (!ring) return nullptr;
  jack_port_t* port = jack_port_register(client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!port) {
    jack_ringbuffer_free(ring);
    return nullptr;
  }
  return std::unique_ptr<JackOutputPort>(new JackOutputPort(port, std::move(target), ring));
}

JackOutputPort::JackOutputPort(jack_port_t* port, std::string target, jack_ringbuffer_t* ring)
    : m_port(port), m_target(std::move(target)), m_ring(ring), m_capacity(jack_ringbuffer_write_space(ring)) {}

JackOutputPort::~JackOutputPort() { jack_ringbuffer_free(m_ring); }

bool JackOutputPort::Lease() {
  bool free = false;
  return m_leased.compare_exchange_strong(free, true, std::memory_order_acq_rel);
}

bool JackOutputPort::HasPending() const { return jack_ringbuffer_read_space(m_ring) > 0; }

bool JackOutputPort::Put(const uint8_t* data, size_t size, JackClientLife& life, const std::atomic<bool>& closed) {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  const size_t needed = sizeof(Length) + size;
  // Larger than the ring, or than the server carries in one cycle: it could never go out.
  const size_t most = m_maxEvent.load(std::memory_order_relaxed);
  if (needed > m_capacity || (most != 0 && size > most)) return false;
  // The ring fills only while the server runs no cycles: wait for room as a full device would.
  if (!life.WaitUntil([&] { return closed.load() || !life.IsUsable() || jack_ringbuffer_write_space(m_ring) >= needed; }))
    return false;
  if (closed.load() || !life.IsUsable()) return false;
  const auto length = static_cast<Length>(size);
  jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(data), size);
  return true;
}

void JackOutputPort::BeginCycle(jack_nframes_t frames) {
  m_buffer = jack_port_get_buffer(m_port, frames);
  if (m_buffer) {
    jack_midi_clear_buffer(m_buffer);
    m_maxEvent.store(jack_midi_max_event_size(m_buffer), std::memory_order_relaxed);
  }
  // In the process thread libjack reads the graph this cycle runs, without waiting.
  m_connected.store(jack_port_connected(m_port) > 0, std::memory_order_release);
}

void JackOutputPort::Forward(const uint8_t* data, size_t size) {
  if (m_buffer) jack_midi_event_write(m_buffer, 0, data, size);
}

// Moves every whole pending message that fits into the port buffer. A message that an empty
// buffer cannot hold would block the rest: it is dropped, as is everything while the port is
// connected to nothing (its target went), so that a sender never waits for a device that is gone.
bool JackOutputPort::EndCycle() {
  const bool pending = jack_ringbuffer_read_space(m_ring) > 0;
  const bool connected = m_connected.load(std::memory_order_relaxed);
  Length length = 0;
  while (jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&length), sizeof length) == sizeof length &&
         jack_ringbuffer_read_space(m_ring) >= sizeof length + length) {
    jack_midi_data_t* event = (m_buffer && connected) ? jack_midi_event_reserve(m_buffer, 0, length) : nullptr;
    if (!event && connected && m_buffer && jack_midi_get_event_count(m_buffer) > 0) break;  // the rest goes next cycle
    jack_ringbuffer_read_advance(m_ring, sizeof length);
    if (event)
      jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(event), length);
    else
      jack_ringbuffer_read_advance(m_ring, length);
  }
  m_buffer = nullptr;
  return pending;
}

JackOutput::JackOutput(std::shared_ptr<JackClientLife> life, JackOutputPort& port, std::string name)
    : m_life(std::move(life)), m_port(port), m_name(std::move(name)) {}

bool JackOutput::Send(const uint8_t* data, size_t size) {
  if (!data || size == 0 || !IsOpen()) return false;
  return m_port.Put(data, size, *m_life, m_closed);
}

// Gives the port back without waiting for anything: the client stays, and the process callback
// sends what is pending.
void JackOutput::Close() {
  if (m_closed.exchange(true)) return;
  m_port.Release();
  m_life->Wake();  // a send waiting for room gives up
}

bool JackOutput::IsOpen() const { return !m_closed.load() && m_life->IsUsable(); }

void JackOutput::Forward(const uint8_t* data, size_t size) {
  if (IsOpen()) m_port.Forward(data, size);
}

}  // namespace platform
