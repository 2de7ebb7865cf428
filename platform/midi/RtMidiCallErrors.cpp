// What RtMidi reports on a call: its errors fail the call, its warnings do not.
#include "platform/midi/RtMidiCallErrors.h"

namespace platform {

void RtMidiCallErrors::Report(RtMidiError::Type type, const std::string&, void* self) {
  if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
  if (self) static_cast<RtMidiCallErrors*>(self)->m_failed.store(true);
}

}  // namespace platform
