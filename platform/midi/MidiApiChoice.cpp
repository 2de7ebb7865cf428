// Which MIDI system the program uses: the ALSA sequencer, a running JACK server, or none.
#include "platform/midi/MidiApiChoice.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/midi/AlsaSequencer.h"
#include "platform/strings/StringTable.h"

namespace platform {

std::string NoMidiSystemText() {
  return "Trillot: " + TextOr("program.noMidiSystem",
                              "no MIDI system found (no ALSA sequencer, no JACK server running); "
                              "MIDI ports are unavailable.");
}

namespace {

// Starts on, so the notice shows until SetNoMidiSystemNotice(false); atomic, so any thread may set
// or read it.
std::atomic<bool> g_noMidiSystemNotice{true};

}  // namespace

void SetNoMidiSystemNotice(bool on) { g_noMidiSystemNotice = on; }

bool IsNoMidiSystemNoticeOn() { return g_noMidiSystemNotice; }

// The process id tells running copies apart: role "input" with pid 4321 gives "Trillot input
// 4321"; a null or empty role gives "Trillot 4321".
std::string MidiClientName(const char* role) {
  std::string name = "Trillot";
  if (role && *role) name += std::string(" ") + role;
  return name + " " + std::to_string(getpid());
}

bool AlsaSequencerExists() { return AlsaSequencer().Open(); }

// TRILLOT_MIDI_API of "none", "alsa" or "jack" forces that system, and one that does not answer
// gives None rather than the other; any other value tries ALSA, then JACK.
MidiApi ChooseMidiApi(const std::function<bool()>& alsaAnswers, const std::function<bool()>& jackAnswers) {
  const char* forced = std::getenv("TRILLOT_MIDI_API");
  const std::string choice = forced ? forced : "";
  if (choice == "none") return MidiApi::None;
  if (choice == "alsa") return alsaAnswers() ? MidiApi::Alsa : MidiApi::None;
  if (choice == "jack") return jackAnswers() ? MidiApi::Jack : MidiApi::None;
  if (alsaAnswers()) return MidiApi::Alsa;
  if (jackAnswers()) return MidiApi::Jack;
  return MidiApi::None;
}

}  // namespace platform
