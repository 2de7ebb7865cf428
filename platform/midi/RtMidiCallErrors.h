// Where an RtMidi object reports on its calls.
#pragma once

#include <RtMidi.h>

#include <atomic>
#include <string>

namespace platform {

/// Set as an RtMidi object's error callback (Report, with the object as its user data): a call
/// failed when RtMidi reported an error during it. RtMidi reports its warnings there as well, and
/// most leave the call good and the port working, so that a play through it goes on: a name its
/// API cannot set, a message its ALSA encoder will not take. One does not: its ALSA API reports a
/// message that the sequencer refused (the port went with its device) as a warning only.
class RtMidiCallErrors {
 public:
  static void Report(RtMidiError::Type type, const std::string& text, void* self);
  /// Before a call: nothing reported yet.
  void Clear() { m_failed.store(false); }
  /// An error, or a refused send, was reported since Clear.
  bool Failed() const { return m_failed.load(); }
  /// Runs `call` (a call of the object that reports here): false when it threw or a failure was
  /// reported during it.
  template <typename Call>
  bool Succeeds(Call&& call) {
    Clear();
    try {
      call();
    } catch (const RtMidiError&) {
      return false;
    }
    return !Failed();
  }

 private:
  std::atomic<bool> m_failed{false};
};

}  // namespace platform
