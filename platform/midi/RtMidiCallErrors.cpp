// What RtMidi reports on a call: its errors fail the call, and so does its warning of a send that
// the sequencer refused; its other warnings do not.
#include "platform/midi/RtMidiCallErrors.h"

namespace platform {

namespace {

// RtMidi's ALSA API says this (as a warning) when the sequencer refuses a message, beside
// "event parsing error!" for a message that its encoder will not take.
constexpr const char* kRefusedSend = "error sending MIDI message to port";

bool IsWarning(RtMidiError::Type type) { return type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING; }

}  // namespace

void RtMidiCallErrors::Report(RtMidiError::Type type, const std::string& text, void* self) {
  if (IsWarning(type) && text.find(kRefusedSend) == std::string::npos) return;
  if (self) static_cast<RtMidiCallErrors*>(self)->m_failed.store(true);
}

}  // namespace platform
