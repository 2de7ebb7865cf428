// The port of one play, watched for its loss and for refused sends.
#include "device/PlayPortWatch.h"

void PlayPortWatch::Begin() {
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

bool PlayPortWatch::IsGone() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_watched && (m_failed || LostLocked());
}
