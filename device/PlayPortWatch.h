// What a play is heard through, as its playback thread watches it: a port the MIDI system lost
// (its server went), or a send that was refused, means the song is heard nowhere.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/midi/MidiBackend.h"

/// The port of one play and what became of its sends. One thread may note sends while another
/// asks IsGone.
class PlayPortWatch {
 public:
  /// How the follower thread is made; tests put in one that fails.
  using ThreadFactory = std::function<std::thread(std::function<void()>)>;

  PlayPortWatch() = default;
  /// Ends the following of the last message (FollowLastMessage), if any: what was still
  /// undecided is told nothing.
  ~PlayPortWatch();
  PlayPortWatch(const PlayPortWatch&) = delete;
  PlayPortWatch& operator=(const PlayPortWatch&) = delete;

  /// A new play: no port, nothing failed, not watched yet; the last play's message is no longer
  /// followed, and what was still undecided of it is told nothing.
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
  bool IsWatched() const;
  /// While watched: a port of the play was lost, or refused a send.
  bool IsGone() const;

  /// Follows the last message sent through the port until it has left the program, or until
  /// the port is lost first, which runs `lost` once (a stop message that never left never
  /// reached the board). The caller waits up to `waitMs` of real time (a stalled server must not
  /// hold it, and the installed clock may be the server's own); what is still undecided then is
  /// followed by a thread of the watch, until the next Begin or the watch goes at the latest. A
  /// message that no thread can be made to follow is not known to leave: `lost` runs at once.
  void FollowLastMessage(uint32_t waitMs, std::function<void()> lost);
  /// Null restores std::thread.
  void SetThreadFactory(ThreadFactory factory);

 private:
  enum class Fate { kLeft, kLost, kWaiting };
  static Fate FateOf(const platform::IMidiOutput& out);
  bool LostLocked() const { return m_out && m_out->IsLost(); }
  /// Ends the thread of FollowLastMessage, if any, and waits for it.
  void EndFollowing();

  mutable std::mutex m_mutex;
  std::shared_ptr<platform::IMidiOutput> m_out;
  bool m_failed = false;
  bool m_watched = false;

  std::mutex m_followMutex;
  std::condition_variable m_followWake;
  bool m_followEnd = false;  // under m_followMutex
  std::thread m_follower;    // of the user-interface thread (FollowLastMessage, Begin)
  ThreadFactory m_threadFactory;
};
