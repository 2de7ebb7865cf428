// The single-instance guard over flock.
#include "platform/sys/SingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/io/Paths.h"

namespace platform {
namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

/// Makes the folder and any missing folder above it, each private to the user.
void MakeFolders(const std::string& dir) {
  for (size_t at = dir.find('/', 1); ; at = dir.find('/', at + 1)) {
    const std::string part = dir.substr(0, at);
    if (!part.empty()) ::mkdir(part.c_str(), 0700);
    if (at == std::string::npos) break;
  }
}

/// The runtime folder as a descriptor, made when it is missing. Everything below is reached
/// through descriptors, so that the folder checked is the folder used.
int OpenRuntimeFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    MakeFolders(dir);
    fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  return fd;
}

/// Only the user can make, replace or hold a file in it.
bool IsUsersAlone(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & kOthersWrite) == 0;
}

}  // namespace

std::string SingleInstanceLock::RuntimeDir() {
  for (const char* var : {"TRILLOT_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
    if (const char* v = std::getenv(var); v && *v) return v;
  }
  return "/tmp";
}

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
  const std::string runtime = RuntimeDir();
  const std::string file = name + ".lock";
  m_path = JoinPath(runtime, file);
  int folder = OpenRuntimeFolder(runtime);
  struct stat st {};
  if (folder < 0 || ::fstat(folder, &st) != 0) {
    m_error = errno;
    if (folder >= 0) ::close(folder);
    return;
  }
  if (!IsUsersAlone(st)) {
    const std::string own = name + "-" + std::to_string(::geteuid());
    m_path = JoinPath(JoinPath(runtime, own), file);
    const int ownFolder = OpenOwnFolder(folder, own);
    ::close(folder);
    folder = ownFolder;
    if (folder < 0) return;
  }
  Lock(folder, file);
  ::close(folder);
}

int SingleInstanceLock::OpenOwnFolder(int parent, const std::string& folder) {
  if (::mkdirat(parent, folder.c_str(), 0700) != 0 && errno != EEXIST) {
    m_error = errno;
    return -1;
  }
  // Another user may have made the name first: never follow it, never use what is not ours.
  const int fd = ::openat(parent, folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    m_error = errno;
    if (::fstatat(parent, folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      Refuse(ELOOP, Refusal::kFolderIsLink);
    }
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    m_error = errno;
  } else if (st.st_uid != ::geteuid()) {
    Refuse(EPERM, Refusal::kFolderOfAnotherUser);
  } else if ((st.st_mode & kOthersWrite) != 0) {
    Refuse(EPERM, Refusal::kFolderOpenToOthers);
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

void SingleInstanceLock::Refuse(int error, Refusal refusal) {
  m_error = error;
  m_refusal = refusal;
}

void SingleInstanceLock::Lock(int folder, const std::string& file) {
  const int fd = ::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    m_error = errno;
    if (errno == ELOOP) m_refusal = Refusal::kLockIsLink;
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock held elsewhere means another instance.
    if (errno != EWOULDBLOCK) m_error = errno;
    ::close(fd);
    return;
  }
  m_fd = fd;
}

SingleInstanceLock::~SingleInstanceLock() {
  // Closing the descriptor drops the lock; the file stays for the next run.
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace platform
