// The MIDI ports of the machine: the ALSA sequencer through RtMidi, or a running JACK server
// through the program's one client of its own (JackMidiClient).
#pragma once

#include <memory>
#include <mutex>

#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/JackMidiClient.h"
#include "platform/midi/MidiApiChoice.h"
#include "platform/midi/MidiBackend.h"

class RtMidiIn;
class RtMidiOut;

namespace platform {

/// Chooses its MIDI system on first use (ChooseMidiApi). Without one it prints
/// NoMidiSystemText once on standard error, lists nothing and opens nothing. RtMidi's errors
/// come to our own callback: a failed send or open is a false or null result, never a throw.
/// On JACK every port and every list goes through one client of our own (JackMidiClient), opened
/// by the choice itself and kept: a port whose server went reports it is not open. On ALSA the
/// choice opens a sequencer client of our own too (AlsaSequencer), and keeps it for the outputs
/// to ask about their ports.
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

  std::once_flag m_chosen;
  MidiApi m_api = MidiApi::None;
  std::mutex m_listMutex;
  std::unique_ptr<RtMidiOut> m_outLister;
  std::unique_ptr<RtMidiIn> m_inLister;
  // Shared with the outputs, which may outlive the backend.
  const std::shared_ptr<AlsaSequencer> m_alsa = std::make_shared<AlsaSequencer>();
  JackMidiClient m_jack;
};

}  // namespace platform
