// The program's own client of the ALSA sequencer: whether there is a sequencer, and what it
// says of one port.
#pragma once

#include <mutex>
#include <optional>
#include <string>

typedef struct _snd_seq snd_seq_t;

namespace platform {

/// A port of the sequencer: its client and port numbers, and the names the sequencer gave the
/// client and the port (empty till asked).
struct AlsaPort {
  int client = -1;
  int port = -1;
  std::string clientName;
  std::string portName;
};

/// What the sequencer says of a port: there, gone (no such client or port), or nothing certain.
enum class AlsaPortAnswer { kThere, kGone, kUnknown };

/// One client with no ports of its own, opened once and kept; its calls are serialised, so any
/// thread may use it.
class AlsaSequencer {
 public:
  AlsaSequencer() = default;
  ~AlsaSequencer();
  AlsaSequencer(const AlsaSequencer&) = delete;
  AlsaSequencer& operator=(const AlsaSequencer&) = delete;

  /// Opens the client on the first call; false when there is no sequencer to open. libasound's
  /// own lines about a sequencer it cannot open are not printed.
  bool Open();

  /// The port whose numbers a listed name ends with ("USB Keys:USB Keys MIDI 1 24:0", as RtMidi
  /// lists ALSA ports), its names not asked yet; none when the name does not end so.
  static std::optional<AlsaPort> PortOfListedName(const std::string& name);
  /// Asks for the port with the numbers of `port` and stores the names of its client and port.
  /// kUnknown also when the client is not open.
  AlsaPortAnswer Name(AlsaPort& port);
  /// Asks whether `port` is still there: kGone also when other names answer to its numbers (the
  /// device went, and another took them).
  AlsaPortAnswer Find(const AlsaPort& port);

 private:
  /// Two queries, whatever the number of ports: the port, then its client.
  AlsaPortAnswer Ask(int client, int port, std::string& clientName, std::string& portName);

  std::mutex m_mutex;
  snd_seq_t* m_seq = nullptr;  // under m_mutex
  bool m_tried = false;        // under m_mutex
};

}  // namespace platform
