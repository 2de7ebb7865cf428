// Where an RtMidi object reports on its calls.
#pragma once

#include <RtMidi.h>

#include <atomic>
#include <string>

namespace platform {

/// Set as an RtMidi object's error callback (Report, with the object as its user data): a call
/// failed when RtMidi reported an error during it. RtMidi reports its warnings there as well: on
/// ALSA a message its encoder would not take, elsewhere a name its API cannot set. A warning
/// leaves the call good: the port works on, and a play through it must go on.
class RtMidiCallErrors {
 public:
  static void Report(RtMidiError::Type type, const std::string& text, void* self);
  /// Before a call: nothing reported yet.
  void Clear() { m_failed.store(false); }
  /// An error was reported since Clear.
  bool Failed() const { return m_failed.load(); }

 private:
  std::atomic<bool> m_failed{false};
};

}  // namespace platform
