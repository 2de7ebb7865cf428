// The MIDI ports of the machine: the ALSA sequencer through RtMidi, or a running JACK server
// through the program's one client of its own (JackMidiClient).
#include "platform/midi/RtMidiBackend.h"

#include <RtMidi.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/midi/RtMidiCallErrors.h"

namespace platform {

namespace {

RtMidi::Api ToRtMidi(MidiApi api) { return api == MidiApi::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK; }

// The sequencer's ports as an ALSA lister of ours lists them; empty when it cannot.
template <typename Port>
std::vector<std::string> PortNames(Port& port) {
  std::vector<std::string> names;
  try {
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port.getPortName(i));
  } catch (const RtMidiError&) {
    names.clear();
  }
  return names;
}

/// An output on the ALSA sequencer. The sequencer is the kernel's and does not go as a server
/// does, but the device behind a port does (a USB interface pulled out): its port leaves the
/// sequencer, and a message sent meanwhile may be refused or dropped without a word (a port with
/// no subscriber takes it). The port counts as lost once the sequencer says that it is gone,
/// asked for that one port by the client and port numbers its listed name ends with: the list
/// itself is never read for it, since other ports come and go in it while it is read, moving
/// ours. A closed port is still asked about, so that a play that holds it between messages sees
/// the loss.
class RtMidiOutputPort final : public IMidiOutput {
 public:
  RtMidiOutputPort(std::unique_ptr<RtMidiOut> out, std::unique_ptr<RtMidiCallErrors> errors, std::string name,
                   std::shared_ptr<AlsaSequencer> sequencer)
      : m_errors(std::move(errors)),
        m_out(std::move(out)),
        m_name(std::move(name)),
        m_sequencer(std::move(sequencer)),
        m_port(AlsaSequencer::PortOfListedName(m_name)) {
    // The names the port has now, so that a device that takes its numbers later is another port.
    if (m_port) NoteAnswer(m_sequencer->Name(*m_port));
  }
  ~RtMidiOutputPort() override { Close(); }

  std::string Name() const override { return m_name; }

  bool Send(const uint8_t* data, size_t size) override {
    if (!data || size == 0) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open) return false;
    return m_errors->Succeeds([&] { m_out->sendMessage(data, size); });
  }

  void Close() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open) return;
    m_open = false;
    try {
      m_out->closePort();
    } catch (const RtMidiError&) {
    }
  }

  bool IsOpen() const override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open && !LostLocked();
  }
  bool IsLost() const override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return LostLocked();
  }

 private:
  // A play asks every round (each millisecond in chip mode 1): the sequencer is asked at most
  // this often.
  static constexpr std::chrono::milliseconds kAskEvery{50};

  bool LostLocked() const {
    if (m_lost) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_asked < kAskEvery) return false;
    m_asked = now;
    // A name without the numbers gives nothing to ask by (RtMidi lists every ALSA port with them).
    if (!m_port) return false;
    // Names not had at the opening (the sequencer said nothing certain then) are taken now.
    NoteAnswer(m_named ? m_sequencer->Find(*m_port) : m_sequencer->Name(*m_port));
    return m_lost;
  }

  // An answer that says nothing certain says nothing of the port.
  void NoteAnswer(AlsaPortAnswer answer) const {
    if (answer == AlsaPortAnswer::kThere) m_named = true;
    if (answer == AlsaPortAnswer::kGone) m_lost = true;
  }

  mutable std::mutex m_mutex;
  std::unique_ptr<RtMidiCallErrors> m_errors;  // outlives m_out, which reports into it
  const std::unique_ptr<RtMidiOut> m_out;
  const std::string m_name;
  const std::shared_ptr<AlsaSequencer> m_sequencer;
  // Under m_mutex:
  mutable std::optional<AlsaPort> m_port;  // its names once m_named
  mutable bool m_named = false;
  bool m_open = true;
  mutable bool m_lost = false;
  mutable std::chrono::steady_clock::time_point m_asked{};  // the last question to the sequencer
};

/// An input on the ALSA sequencer.
class RtMidiInputPort final : public IMidiInput {
 public:
  RtMidiInputPort(MidiCallback callback, std::string name) : m_dispatch(std::move(callback)), m_name(std::move(name)) {}
  ~RtMidiInputPort() override { Close(); }

  /// Opens port `index` of `api`; false when it cannot.
  bool Open(RtMidi::Api api, int index) {
    try {
      m_in = std::make_unique<RtMidiIn>(api, MidiClientName());
      m_in->setErrorCallback(&RtMidiCallErrors::Report, &m_errors);
      // Everything passes, SysEx and timing included: a thru must not touch the data.
      m_in->ignoreTypes(false, false, false);
      m_in->setCallback(&RtMidiInputPort::OnMessage, this);
      m_in->openPort(static_cast<unsigned>(index), "Trillot Input");
    } catch (const RtMidiError&) {
      m_in.reset();
      return false;
    }
    if (m_errors.Failed() || !m_in->isPortOpen()) {
      m_in.reset();
      return false;
    }
    return true;
  }

  std::string Name() const override { return m_name; }
  bool Connect(std::shared_ptr<IMidiOutput> output) override { return m_dispatch.Connect(std::move(output)); }
  bool Disconnect() override { return m_dispatch.Disconnect(); }

  void Close() override {
    m_dispatch.Shut();
    std::lock_guard<std::mutex> lock(m_closeMutex);
    if (!m_in) return;
    // Destroying the RtMidi object ends its sequencer thread, so `this` is no longer reachable
    // from the callback once it returns.
    try {
      m_in->cancelCallback();
      m_in->closePort();
    } catch (const RtMidiError&) {
    }
    m_in.reset();
  }

  bool IsOpen() const override { return !m_dispatch.IsShut(); }

 private:
  static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
    if (message && self) static_cast<RtMidiInputPort*>(self)->m_dispatch.Deliver(message->data(), message->size());
  }

  MidiInputDispatch m_dispatch;
  RtMidiCallErrors m_errors;
  std::mutex m_closeMutex;
  std::unique_ptr<RtMidiIn> m_in;
  const std::string m_name;
};

}  // namespace

RtMidiBackend::RtMidiBackend() : m_jack(MidiClientName()) {}

RtMidiBackend::~RtMidiBackend() = default;

MidiApi RtMidiBackend::Api() {
  std::call_once(m_chosen, [this] {
    m_api = ChooseMidiApi([this] { return m_alsa->Open(); }, [this] { return m_jack.Start(); });
    if (m_api == MidiApi::None && IsNoMidiSystemNoticeOn()) std::fprintf(stderr, "%s\n", NoMidiSystemText().c_str());
  });
  return m_api;
}

// On ALSA the lister is opened on first use and kept, so that each list does not open a new
// sequencer client. On JACK the one client lists.
template <typename Port>
std::vector<std::string> RtMidiBackend::ListPorts(std::unique_ptr<Port>& lister) {
  std::lock_guard<std::mutex> lock(m_listMutex);
  try {
    if (!lister) {
      lister = std::make_unique<Port>(ToRtMidi(m_api), MidiClientName());
      lister->setErrorCallback(&RtMidiCallErrors::Report, nullptr);
    }
  } catch (const RtMidiError&) {
    return {};
  }
  return PortNames(*lister);
}

std::vector<std::string> RtMidiBackend::OutputNames() {
  if (Api() == MidiApi::None) return {};
  return m_api == MidiApi::Jack ? m_jack.PortNames(true) : ListPorts(m_outLister);
}

std::vector<std::string> RtMidiBackend::InputNames() {
  if (Api() == MidiApi::None) return {};
  return m_api == MidiApi::Jack ? m_jack.PortNames(false) : ListPorts(m_inLister);
}

std::shared_ptr<IMidiOutput> RtMidiBackend::OpenOutput(int index) {
  if (Api() == MidiApi::None || index < 0) return nullptr;
  std::string name = OutputName(index);
  if (name.empty()) return nullptr;
  // On JACK every port is one of the one client's (RtMidi would open a client for each).
  if (m_api == MidiApi::Jack) return m_jack.OpenOutput(name, name);
  auto errors = std::make_unique<RtMidiCallErrors>();
  std::unique_ptr<RtMidiOut> out;
  try {
    out = std::make_unique<RtMidiOut>(ToRtMidi(m_api), MidiClientName());
    out->setErrorCallback(&RtMidiCallErrors::Report, errors.get());
    out->openPort(static_cast<unsigned>(index), "Trillot Output");
  } catch (const RtMidiError&) {
    return nullptr;
  }
  if (errors->Failed() || !out->isPortOpen()) return nullptr;
  return std::make_shared<RtMidiOutputPort>(std::move(out), std::move(errors), std::move(name), m_alsa);
}

std::unique_ptr<IMidiInput> RtMidiBackend::OpenInput(int index, MidiCallback callback) {
  if (Api() == MidiApi::None || index < 0) return nullptr;
  std::string name = InputName(index);
  if (name.empty()) return nullptr;
  if (m_api == MidiApi::Jack) return m_jack.OpenInput(name, name, std::move(callback));
  auto input = std::make_unique<RtMidiInputPort>(std::move(callback), std::move(name));
  if (!input->Open(ToRtMidi(m_api), index)) return nullptr;
  return input;
}

}  // namespace platform
