// The program's own client of the ALSA sequencer.
#include "platform/midi/AlsaSequencer.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <memory>
#include <string_view>

#include "platform/midi/MidiApiChoice.h"

// Declared by libasound's header outside its C linkage block, so a C++ program cannot name it
// from there.
namespace platform::alsa_c {
extern "C" snd_local_error_handler_t snd_lib_error_set_local(snd_local_error_handler_t func);
}

namespace platform {

namespace {

void SayNothing(const char*, int, const char*, int, const char*, va_list) {}

/// While it lives, libasound's error lines of this thread are dropped: without a sequencer device
/// its open prints one, and the program says in its own words that there is no MIDI system.
class QuietAlsaErrors {
 public:
  QuietAlsaErrors() : m_previous(alsa_c::snd_lib_error_set_local(&SayNothing)) {}
  ~QuietAlsaErrors() { alsa_c::snd_lib_error_set_local(m_previous); }
  QuietAlsaErrors(const QuietAlsaErrors&) = delete;
  QuietAlsaErrors& operator=(const QuietAlsaErrors&) = delete;

 private:
  snd_local_error_handler_t m_previous;
};

// The sequencer's answers for a client or port that is not there: ENXIO for the client (when a
// port of it is asked for), ENOENT for the port or for the client itself.
bool SaysGone(int error) { return error == -ENOENT || error == -ENXIO; }

AlsaPortAnswer AnswerOf(int error) { return SaysGone(error) ? AlsaPortAnswer::kGone : AlsaPortAnswer::kUnknown; }

struct PortInfoFree {
  void operator()(snd_seq_port_info_t* info) const { snd_seq_port_info_free(info); }
};
struct ClientInfoFree {
  void operator()(snd_seq_client_info_t* info) const { snd_seq_client_info_free(info); }
};

/// A number of the sequencer's (a client or a port: 0..255), the whole of `text`.
std::optional<int> SequencerNumber(std::string_view text) {
  int value = -1;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end || value < 0 || value > 255) return std::nullopt;
  return value;
}

}  // namespace

AlsaSequencer::~AlsaSequencer() {
  if (m_seq) snd_seq_close(m_seq);
}

bool AlsaSequencer::Open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_tried) return m_seq != nullptr;
  m_tried = true;
  // Both ways, as RtMidi opens its clients: a device that cannot be read and written is no
  // sequencer for the program.
  const QuietAlsaErrors quiet;
  if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    m_seq = nullptr;
    return false;
  }
  snd_seq_set_client_name(m_seq, MidiClientName().c_str());
  return true;
}

std::optional<AlsaPort> AlsaSequencer::PortOfListedName(const std::string& name) {
  const size_t space = name.rfind(' ');
  if (space == std::string::npos) return std::nullopt;
  const std::string_view numbers = std::string_view(name).substr(space + 1);
  const size_t colon = numbers.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<int> client = SequencerNumber(numbers.substr(0, colon));
  const std::optional<int> port = SequencerNumber(numbers.substr(colon + 1));
  if (!client || !port) return std::nullopt;
  AlsaPort found;
  found.client = *client;
  found.port = *port;
  return found;
}

AlsaPortAnswer AlsaSequencer::Name(AlsaPort& port) {
  std::string clientName, portName;
  const AlsaPortAnswer answer = Ask(port.client, port.port, clientName, portName);
  if (answer == AlsaPortAnswer::kThere) {
    port.clientName = std::move(clientName);
    port.portName = std::move(portName);
  }
  return answer;
}

AlsaPortAnswer AlsaSequencer::Find(const AlsaPort& port) {
  std::string clientName, portName;
  const AlsaPortAnswer answer = Ask(port.client, port.port, clientName, portName);
  if (answer != AlsaPortAnswer::kThere) return answer;
  const bool same = clientName == port.clientName && portName == port.portName;
  return same ? AlsaPortAnswer::kThere : AlsaPortAnswer::kGone;
}

AlsaPortAnswer AlsaSequencer::Ask(int client, int port, std::string& clientName, std::string& portName) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_seq) return AlsaPortAnswer::kUnknown;
  snd_seq_port_info_t* portInfo = nullptr;
  snd_seq_client_info_t* clientInfo = nullptr;
  if (snd_seq_port_info_malloc(&portInfo) < 0) return AlsaPortAnswer::kUnknown;
  const std::unique_ptr<snd_seq_port_info_t, PortInfoFree> freePort(portInfo);
  if (snd_seq_client_info_malloc(&clientInfo) < 0) return AlsaPortAnswer::kUnknown;
  const std::unique_ptr<snd_seq_client_info_t, ClientInfoFree> freeClient(clientInfo);
  if (const int error = snd_seq_get_any_port_info(m_seq, client, port, portInfo); error < 0) return AnswerOf(error);
  if (const int error = snd_seq_get_any_client_info(m_seq, client, clientInfo); error < 0) return AnswerOf(error);
  portName = snd_seq_port_info_get_name(portInfo);
  clientName = snd_seq_client_info_get_name(clientInfo);
  return AlsaPortAnswer::kThere;
}

}  // namespace platform
