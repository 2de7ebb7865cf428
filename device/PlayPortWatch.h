// What a play is heard through, as its playback thread watches it: a port the MIDI system lost
// (its server went), or a send that was refused, means the song is heard nowhere.
#pragma once

#include <memory>
#include <mutex>

#include "platform/midi/MidiBackend.h"

/// The port of one play and what became of its sends. One thread may note sends while another
/// asks IsGone.
class PlayPortWatch {
 public:
  /// A new play: no port, nothing failed, not watched yet.
  void Begin();
  /// The port the play's messages go through now (null when none could be had, which fails as a
  /// refused send does). It is kept, closed or not, so that its loss is seen between messages; a
  /// new one does not undo the loss of the one before.
  void Use(std::shared_ptr<platform::IMidiOutput> out);
  /// A refused send leaves the play without its device.
  void NoteSend(bool sent);
  /// From Watch to Unwatch the play runs, and IsGone can say so.
  void Watch();
  void Unwatch();
  /// While watched: a port of the play was lost, or refused a send.
  bool IsGone() const;

 private:
  bool LostLocked() const { return m_out && m_out->IsLost(); }

  mutable std::mutex m_mutex;
  std::shared_ptr<platform::IMidiOutput> m_out;
  bool m_failed = false;
  bool m_watched = false;
};
