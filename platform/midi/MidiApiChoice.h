// Which MIDI system the program uses: the ALSA sequencer, a running JACK server, or none.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MidiApi { None, Alsa, Jack };

/// TRILLOT_MIDI_API ("alsa", "jack" or "none") forces the choice; any other value is ignored.
/// Otherwise the ALSA sequencer when `alsaAnswers` says a client of it opened, else JACK when
/// `jackAnswers` says a server runs, else none; each is asked at most once. A forced system that
/// is not there gives none.
MidiApi ChooseMidiApi(const std::function<bool()>& alsaAnswers, const std::function<bool()>& jackAnswers);

/// True when a client of the ALSA sequencer opens for reading and writing (AlsaSequencer::Open).
bool AlsaSequencerExists();

/// The name of a MIDI-system client of this process ("Trillot" or "Trillot <role>", then the
/// process id). JACK servers running side by side collide on equal client names, so every
/// process names its clients apart.
std::string MidiClientName(const char* role = nullptr);

/// What is printed once when there is no MIDI system, in the user-interface language.
std::string NoMidiSystemText();
/// Whether that line is printed (it is by default); a batch conversion, which plays nothing,
/// keeps standard error for its own lines.
void SetNoMidiSystemNotice(bool on);
bool IsNoMidiSystemNoticeOn();

}  // namespace platform
