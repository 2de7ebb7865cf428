// The temporary file of a write in progress, known to the handlers of the signals that end
// the program.
#include "platform/io/PendingTemporaryFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

constexpr char kPrefix[] = "/.Trillot.";
constexpr int kRandomChars = 6;
constexpr int kAttempts = 100;

enum SlotState : int { kFree, kClaimed, kArmed };

// A signal handler reads these, so they are plain buffers behind lock-free states: the name is
// in place before its slot is armed.
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

// More than the writes one program makes at once; a write that finds none free still works,
// it just is not cleaned up by a signal.
constexpr int kSlots = 8;
Slot g_slots[kSlots];

int ClaimSlot() {
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kClaimed)) return i;
  }
  return -1;
}

/// Six characters of [A-Za-z0-9], from the system's random source when it answers.
std::string RandomChars() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomChars] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<unsigned> counter{0};
    unsigned long long mix = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    mix ^= (static_cast<unsigned long long>(::getpid()) << 32) ^
           (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = (mix >> 8) | (mix << 56);
    }
  }
  std::string out;
  for (unsigned char b : bytes) out += kChars[b % (sizeof kChars - 1)];
  return out;
}

}  // namespace

PendingTemporaryFile::PendingTemporaryFile(const std::string& folder) : m_slot(ClaimSlot()) {
  int code = EEXIST;
  for (int attempt = 0; attempt < kAttempts && code == EEXIST; ++attempt) {
    m_path = folder + kPrefix + RandomChars();
    const bool known = m_slot >= 0 && m_path.size() < sizeof g_slots[0].path;
    if (known) {
      std::memcpy(g_slots[m_slot].path, m_path.c_str(), m_path.size() + 1);
      g_slots[m_slot].state.store(kArmed);
    }
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
      m_made = true;
      return;
    }
    code = errno;
    // Not ours: a name taken by another file must not be removed by a signal.
    if (known) g_slots[m_slot].state.store(kClaimed);
  }
  if (m_slot >= 0) g_slots[m_slot].state.store(kFree);
  m_slot = -1;
  errno = code;
}

PendingTemporaryFile::~PendingTemporaryFile() {
  const int saved = errno;
  if (m_fd >= 0) ::close(m_fd);
  if (m_made && !m_renamed) ::unlink(m_path.c_str());
  if (m_slot >= 0) g_slots[m_slot].state.store(kFree);
  errno = saved;
}

bool PendingTemporaryFile::Close() {
  const int fd = m_fd;
  m_fd = -1;
  return ::close(fd) == 0;
}

bool PendingTemporaryFile::RenameTo(const std::string& target) {
  if (::rename(m_path.c_str(), target.c_str()) != 0) return false;
  m_renamed = true;
  // The name is gone from the folder; a later signal has nothing of this write to remove.
  if (m_slot >= 0) g_slots[m_slot].state.store(kClaimed);
  return true;
}

void RemovePendingTemporaryFiles() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kArmed) ::unlink(slot.path);
  }
}

}  // namespace platform
