// The MIDI ports of the machine through RtMidi: the ALSA sequencer or a running JACK server.
#pragma once

#include <memory>
#include <mutex>

#include "platform/midi/MidiApiChoice.h"
#include "platform/midi/MidiBackend.h"

class RtMidiIn;
class RtMidiOut;

namespace platform {

/// Chooses its MIDI system on first use (ChooseMidiApi). Without one it prints
/// kNoMidiSystemText once on standard error, lists nothing and opens nothing. RtMidi's errors
/// come to our own callback: a failed send or open is a false or null result, never a throw.
/// On JACK the ports and the lister are clients of our own (OpenJackMidiOutput,
/// OpenJackMidiInput): an output's Close lets what was sent go out first, every client closes
/// in an order that is safe against libjack's threads, and none is touched once libjack has
/// freed it after the server went.
class RtMidiBackend final : public IMidiBackend {
 public:
  RtMidiBackend();
  ~RtMidiBackend() override;
  RtMidiBackend(const RtMidiBackend&) = delete;
  RtMidiBackend& operator=(const RtMidiBackend&) = delete;

  std::vector<std::string> OutputNames() override;
  std::vector<std::string> InputNames() override;
  std::shared_ptr<IMidiOutput> OpenOutput(int index) override;
  std::unique_ptr<IMidiInput> OpenInput(int index, MidiCallback callback) override;

  /// The system in use, chosen on the first call.
  MidiApi Api();

 private:
  template <typename Port>
  std::vector<std::string> ListPorts(std::unique_ptr<Port>& lister);
  std::vector<std::string> ListJackPorts(bool takingInput);

  struct JackLister;

  std::once_flag m_chosen;
  MidiApi m_api = MidiApi::None;
  std::mutex m_listMutex;
  std::unique_ptr<RtMidiOut> m_outLister;
  std::unique_ptr<RtMidiIn> m_inLister;
  std::unique_ptr<JackLister> m_jackLister;  // under the JACK client lock
};

}  // namespace platform
