// The port of one play, watched for its loss and for refused sends, and its last message
// followed until it has left.
#include "device/PlayPortWatch.h"

#include <chrono>
#include <exception>

namespace {

constexpr std::chrono::milliseconds kFollowPoll{5};
constexpr std::chrono::milliseconds kWaitPoll{1};

}  // namespace

PlayPortWatch::~PlayPortWatch() { EndFollowing(); }

void PlayPortWatch::Begin() {
  EndFollowing();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_out.reset();
  m_failed = false;
  m_watched = false;
}

void PlayPortWatch::Use(std::shared_ptr<platform::IMidiOutput> out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!out || LostLocked()) m_failed = true;
  m_out = std::move(out);
}

void PlayPortWatch::NoteSend(bool sent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!sent) m_failed = true;
}

void PlayPortWatch::Watch() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_watched = true;
}

void PlayPortWatch::Unwatch() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_watched = false;
}

bool PlayPortWatch::IsWatched() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_watched;
}

bool PlayPortWatch::IsGone() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_watched && (m_failed || LostLocked());
}

// Asked after the loss, the count of what left is final: a lost port runs no more cycles.
PlayPortWatch::Fate PlayPortWatch::FateOf(const platform::IMidiOutput& out) {
  if (out.IsDelivered()) return Fate::kLeft;
  if (!out.IsLost()) return Fate::kWaiting;
  return out.IsDelivered() ? Fate::kLeft : Fate::kLost;
}

void PlayPortWatch::FollowLastMessage(uint32_t waitMs, std::function<void()> lost) {
  EndFollowing();
  std::shared_ptr<platform::IMidiOutput> out;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_out;
  }
  if (!out) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  Fate fate = FateOf(*out);
  while (fate == Fate::kWaiting && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kWaitPoll);
    fate = FateOf(*out);
  }
  if (fate == Fate::kLost && lost) lost();
  if (fate != Fate::kWaiting) return;
  m_followEnd = false;
  auto follow = [this, out, lost] {
    for (;;) {
      const Fate now = FateOf(*out);
      if (now == Fate::kLost && lost) lost();
      if (now != Fate::kWaiting) return;
      std::unique_lock<std::mutex> lock(m_followMutex);
      if (m_followWake.wait_for(lock, kFollowPoll, [this] { return m_followEnd; })) return;
    }
  };
  try {
    m_follower = m_threadFactory ? m_threadFactory(std::move(follow)) : std::thread(std::move(follow));
  } catch (const std::exception&) {
    // Out of threads (or memory): the message cannot be followed, and counts as never left.
    if (lost) lost();
  }
}

void PlayPortWatch::SetThreadFactory(ThreadFactory factory) { m_threadFactory = std::move(factory); }

void PlayPortWatch::EndFollowing() {
  if (!m_follower.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_followMutex);
    m_followEnd = true;
  }
  m_followWake.notify_all();
  m_follower.join();
}
