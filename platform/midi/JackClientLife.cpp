// What the program's one JACK client shares with its callbacks and the ports handed out.
#include "platform/midi/JackClientLife.h"

#include "platform/midi/JackMidiInput.h"
#include "platform/midi/JackMidiOutput.h"

namespace platform {

JackClientLife::JackClientLife() = default;

JackClientLife::~JackClientLife() = default;

bool JackClientLife::NoteLost() {
  const bool first = !m_lost.exchange(true, std::memory_order_acq_rel);
  Wake();
  return first;
}

void JackClientLife::NoteEnding() {
  m_ending.store(true, std::memory_order_release);
  Wake();
}

bool JackClientLife::WaitUntil(const std::function<bool()>& ready) {
  for (;;) {
    const uint32_t seen = m_tick.load(std::memory_order_acquire);
    if (ready()) return true;
    if (IsLost()) return false;
    m_tick.wait(seen, std::memory_order_acquire);
  }
}

void JackClientLife::Wake() {
  m_tick.fetch_add(1, std::memory_order_acq_rel);
  m_tick.notify_all();
}

bool JackClientLife::IsDrained() const {
  if (!m_quiet.load(std::memory_order_acquire)) return false;
  const int outputs = OutputCount();
  for (int i = 0; i < outputs; ++i)
    if (m_outputs[i].load(std::memory_order_relaxed)->HasPending()) return false;
  return true;
}

bool JackClientLife::Add(std::unique_ptr<JackOutputPort> port) {
  const int count = OutputCount();
  if (count >= kMaxPorts) return false;
  m_outputs[count].store(port.get(), std::memory_order_relaxed);
  m_outputStore.push_back(std::move(port));
  m_outputCount.store(count + 1, std::memory_order_release);
  return true;
}

bool JackClientLife::Add(std::unique_ptr<JackInputPort> port) {
  const int count = InputCount();
  if (count >= kMaxPorts) return false;
  m_inputs[count].store(port.get(), std::memory_order_relaxed);
  m_inputStore.push_back(std::move(port));
  m_inputCount.store(count + 1, std::memory_order_release);
  return true;
}

JackOutputPort* JackClientLife::LeaseOutput(const std::string& target) {
  for (const auto& port : m_outputStore)
    if (port->Target() == target && port->Lease()) return port.get();
  return nullptr;
}

JackInputPort* JackClientLife::LeaseInput(const std::string& source) {
  for (const auto& port : m_inputStore)
    if (port->Source() == source && port->Lease()) return port.get();
  return nullptr;
}

void JackClientLife::AbandonInputs() {
  for (const auto& port : m_inputStore) port->Abandon();
}

int JackClientLife::OnProcess(jack_nframes_t frames, void* self) {
  static_cast<JackClientLife*>(self)->Cycle(frames);
  return 0;
}

// libjack calls it on one of its own threads when the server goes or drops the client.
void JackClientLife::OnShutdown(void* self) { static_cast<JackClientLife*>(self)->NoteLost(); }

// Inputs run between the outputs' two halves, so that what they forward goes out in the same
// cycle. The callback takes no lock it could wait for, and wakes the waiters once a cycle.
void JackClientLife::Cycle(jack_nframes_t frames) {
  const int outputs = OutputCount();
  const int inputs = InputCount();
  for (int i = 0; i < outputs; ++i) m_outputs[i].load(std::memory_order_relaxed)->BeginCycle(frames);
  for (int i = 0; i < inputs; ++i) m_inputs[i].load(std::memory_order_relaxed)->Cycle(frames);
  bool pending = false;
  for (int i = 0; i < outputs; ++i) pending = m_outputs[i].load(std::memory_order_relaxed)->EndCycle() || pending;
  m_quiet.store(!pending, std::memory_order_release);
  Wake();
}

}  // namespace platform
