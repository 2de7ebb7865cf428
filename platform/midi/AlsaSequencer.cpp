// The program's own client of the ALSA sequencer.
#include "platform/midi/AlsaSequencer.h"

#include <alsa/asoundlib.h>

#include <cstdarg>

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

}  // namespace platform
