// The program's one JACK client: every MIDI port on a JACK server, and the server's port lists.
#include "platform/midi/JackMidiClient.h"

#include <cerrno>
#include <type_traits>

#include "platform/midi/JackClientLife.h"
#include "platform/midi/JackMidiInput.h"
#include "platform/midi/JackMidiOutput.h"

namespace platform {

namespace {

void Quiet(const char*) {}

// The names of a port that carries `port`'s data to the peer, and of the peer.
const char* ConnectionSource(const JackOutputPort& port) { return jack_port_name(port.Port()); }
const char* ConnectionSource(const JackInputPort& port) { return port.Source().c_str(); }
const char* ConnectionDestination(const JackOutputPort& port) { return port.Target().c_str(); }
const char* ConnectionDestination(const JackInputPort& port) { return jack_port_name(port.Port()); }
const std::string& Peer(const JackOutputPort& port) { return port.Target(); }
const std::string& Peer(const JackInputPort& port) { return port.Source(); }

}  // namespace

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
  JackOutputPort* port = LeaseConnected<JackOutputPort>(target);
  if (!port) return nullptr;
  return std::make_shared<JackOutput>(m_life, *port, std::move(name));
}

std::unique_ptr<IMidiInput> JackMidiClient::OpenInput(const std::string& source, std::string name,
                                                      MidiCallback callback) {
  std::lock_guard<std::mutex> lock(m_mutex);
  JackInputPort* port = LeaseConnected<JackInputPort>(source);
  if (!port) return nullptr;
  auto input = std::make_unique<JackInput>(m_life, *port, std::move(name));
  input->Attach(std::move(callback));
  return input;
}

// A lost client is closed before anything else is done, and only then is a new one opened:
// libjack frees every client of a process whose server went at the next open, and closing one
// of them after that would touch freed memory.
bool JackMidiClient::Running() {
  if (m_client && m_life->IsLost()) CloseClient();
  return m_client || OpenClient();
}

bool JackMidiClient::OpenClient() {
  // libjack prints its own failures, a missing server among them, on standard error; ours reach
  // the caller as failed calls.
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  jack_status_t status{};
  jack_client_t* client = jack_client_open(m_name.c_str(), JackNoStartServer, &status);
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
// has no graph to leave and nothing of it can go out, so it is only closed. The process callback
// takes no lock that is held here.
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
template <typename Port>
Port* JackMidiClient::LeaseConnected(const std::string& peer) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Running()) return nullptr;
    Port* port = nullptr;
    if constexpr (std::is_same_v<Port, JackOutputPort>)
      port = m_life->LeaseOutput(peer);
    else
      port = m_life->LeaseInput(peer);
    if (!port) port = AddPort<Port>(peer);
    if (port && Connect(*port)) return port;
    if (port) port->Release();
    if (!m_life->IsLost()) return nullptr;
  }
  return nullptr;
}

// Registered on the running client. A port the server refuses is taken for a lost client.
template <typename Port>
Port* JackMidiClient::AddPort(const std::string& peer) {
  constexpr bool kOutput = std::is_same_v<Port, JackOutputPort>;
  const int count = kOutput ? m_life->OutputCount() : m_life->InputCount();
  if (count >= JackClientLife::kMaxPorts) return nullptr;
  std::unique_ptr<Port> port = Port::Register(m_client, (kOutput ? "Output " : "Input ") + std::to_string(count + 1), peer);
  if (!port) {
    m_life->NoteLost();
    return nullptr;
  }
  Port* added = port.get();
  added->Lease();
  m_life->Add(std::move(port));
  return added;
}

// The server puts a new connection in force at the start of a cycle, and under load only some
// cycles later: the process callback says when the graph it runs holds the connection. A peer
// that goes meanwhile ends the wait.
template <typename Port>
bool JackMidiClient::Connect(Port& port) {
  if (jack_port_connected_to(port.Port(), Peer(port).c_str()) == 0) {
    port.ExpectConnection();
    const int result = jack_connect(m_client, ConnectionSource(port), ConnectionDestination(port));
    if (result != 0 && result != EEXIST) return false;
  }
  m_life->WaitUntil([&] { return port.IsConnected() || !jack_port_by_name(m_client, Peer(port).c_str()); });
  return port.IsConnected();
}

}  // namespace platform
