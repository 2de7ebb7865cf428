// The temporary file of a write in progress, known to the handlers of the signals that end
// the program.
#include "platform/io/PendingTemporaryFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr char kPrefix[] = "/.Trillot.";
constexpr int kRandomChars = 6;
constexpr int kAttempts = 100;

enum SlotState : int { kFree, kClaimed, kArmed };

// A signal handler reads these, so they are plain values behind lock-free atomics: the name is
// in place before its slot is armed, and what a placing needs before its thread is set.
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
  // The thread putting the file in place under the target's name, 0 for none; the unnamed
  // file's descriptor when it is linked there (-1: `path` is renamed there); what that marks.
  std::atomic<pid_t> placingThread{0};
  int placingFd = -1;
  void (*placed)() = nullptr;
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

// More than the writes one program makes at once; a write that finds none free still works,
// it just is not cleaned up by a signal.
constexpr int kSlots = 8;
// Set before any code runs: a module that holds them (every plug-in does) then writes none of
// their pages as it loads, and each page costs a fault only once a write takes its slot.
constinit Slot g_slots[kSlots];

// Set by a signal that ends the program: from then on no file is put in place.
std::atomic<bool> g_stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free);

/// The moment in which a file gets its target's name, known to a signal's clean-up: in this
/// thread the clean-up finds out whether the name was given, in another it waits for the
/// moment's end. Once the program is ending the moment never begins: the write waits for the
/// end, so that what the ending says of the output stays true.
class Placing {
 public:
  Placing(int slot, int fd, void (*placed)()) : m_slot(slot) {
    if (m_slot < 0) return;
    Slot& s = g_slots[m_slot];
    s.placingFd = fd;
    s.placed = placed;
    s.placingThread.store(::gettid());
    if (g_stopped.load()) {
      s.placingThread.store(0);
      for (;;) ::pause();
    }
  }
  ~Placing() {
    if (m_slot >= 0) g_slots[m_slot].placingThread.store(0);
  }
  Placing(const Placing&) = delete;
  Placing& operator=(const Placing&) = delete;

 private:
  int m_slot;
};

/// Whether the file of a placing cut short in this thread has its target's name: the linked
/// file has a link, the renamed one no longer its own name.
bool IsInPlace(const Slot& slot) {
  struct stat st {};
  if (slot.placingFd >= 0) return ::fstat(slot.placingFd, &st) == 0 && st.st_nlink > 0;
  return ::lstat(slot.path, &st) != 0 && errno == ENOENT;
}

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

/// Registers a fresh ".Trillot.XXXXXX" name of `folder` in the slot and has `make` make it,
/// until one was free. 0 with `path` made, else the error of the last try; a name `make`
/// could not make is never left registered: it may be another file's.
template <typename Make>
int MakeFreeName(int slot, const std::string& folder, std::string& path, Make make) {
  int code = EEXIST;
  for (int attempt = 0; attempt < kAttempts && code == EEXIST; ++attempt) {
    path = folder + kPrefix + RandomChars();
    const bool known = slot >= 0 && path.size() < sizeof g_slots[0].path;
    if (known) {
      std::memcpy(g_slots[slot].path, path.c_str(), path.size() + 1);
      g_slots[slot].state.store(kArmed);
    }
    code = make(path.c_str());
    if (code == 0) return 0;
    if (known) g_slots[slot].state.store(kClaimed);
  }
  path.clear();
  return code;
}

/// Gives the unnamed file of `fd` the name `name`: 0, or the system's error.
int LinkDescriptor(int fd, const char* name) {
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  const int viaProc = errno;
  if (viaProc == EEXIST) return viaProc;
  // Without /proc: the descriptor itself, where the system lets this process name it so.
  if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
  return viaProc;
}

}  // namespace

PendingTemporaryFile::PendingTemporaryFile(const std::string& folder, Kind kind)
    : m_folder(folder), m_slot(ClaimSlot()) {
  if (kind == Kind::kUnnamedWhereItCan) {
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
      m_unnamed = true;
      return;
    }
    // A file system without unnamed files (or a kernel without them) takes the named way;
    // where that fails too, its error says why.
  }
  if (MakeNamed()) return;
  const int code = errno;
  if (m_slot >= 0) g_slots[m_slot].state.store(kFree);
  m_slot = -1;
  errno = code;
}

bool PendingTemporaryFile::MakeNamed() {
  const int code = MakeFreeName(m_slot, m_folder, m_path, [this](const char* path) {
    m_fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return m_fd >= 0 ? 0 : errno;
  });
  m_made = code == 0;
  errno = code;
  return m_made;
}

bool PendingTemporaryFile::LinkUnnamed() {
  const int fd = m_fd;
  const int code = MakeFreeName(m_slot, m_folder, m_path, [fd](const char* path) { return LinkDescriptor(fd, path); });
  m_made = code == 0;
  m_nameRefused = !m_made;
  errno = code;
  return m_made;
}

PendingTemporaryFile::~PendingTemporaryFile() {
  const int saved = errno;
  if (m_fd >= 0) ::close(m_fd);
  if (m_made && !m_renamed) ::unlink(m_path.c_str());
  if (m_slot >= 0) g_slots[m_slot].state.store(kFree);
  errno = saved;
}

bool PendingTemporaryFile::LinkTo(const std::string& target, void (*placed)()) {
  if (!m_unnamed || m_made || m_linked || m_fd < 0) {
    errno = EINVAL;
    return false;
  }
  Placing placing(m_slot, m_fd, placed);
  const int code = LinkDescriptor(m_fd, target.c_str());
  if (code != 0) {
    errno = code;
    return false;
  }
  m_linked = true;
  if (placed) placed();
  return true;
}

bool PendingTemporaryFile::Close() {
  // From the link on, the file has a name a signal removes, until the rename.
  const bool named = !m_unnamed || m_made || m_linked || LinkUnnamed();
  const int code = errno;
  const int fd = m_fd;
  m_fd = -1;
  const bool closed = ::close(fd) == 0;
  if (!named) errno = code;
  return named && closed;
}

bool PendingTemporaryFile::RenameTo(const std::string& target, void (*placed)()) {
  if (!m_made) {
    errno = ENOENT;
    return false;
  }
  Placing placing(m_slot, -1, placed);
  if (::rename(m_path.c_str(), target.c_str()) != 0) return false;
  m_renamed = true;
  // The name is gone from the folder; a later signal has nothing of this write to remove.
  if (m_slot >= 0) g_slots[m_slot].state.store(kClaimed);
  if (placed) placed();
  return true;
}

void StopPlacingFiles() { g_stopped.store(true); }

void RemovePendingTemporaryFiles() {
  const pid_t self = ::gettid();
  for (Slot& slot : g_slots) {
    pid_t placing = slot.placingThread.load();
    // Another thread's file: there or not once its moment is over.
    while (placing != 0 && placing != self) {
      const timespec pause = {0, 1000000};
      ::nanosleep(&pause, nullptr);
      placing = slot.placingThread.load();
    }
    // This thread's own, cut short by the signal: in place, it is what its write marks.
    if (placing == self && IsInPlace(slot)) {
      slot.state.store(kClaimed);
      if (slot.placed) slot.placed();
    }
    if (slot.state.load() == kArmed) ::unlink(slot.path);
  }
}

}  // namespace platform
