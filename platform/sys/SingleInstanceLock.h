// The single-instance guard: an exclusive lock on a file in the user's runtime folder.
#pragma once

#include <string>

namespace platform {

/// Holds `<runtime dir>/<name>.lock` locked while the object lives; the kernel releases it
/// when the process ends, even after a crash. A runtime folder that is not the user's alone
/// (`/tmp`, any folder that other users can write to or that is another user's) holds a
/// folder of the user's own, `<name>-<uid>`, and the lock lives in that: users do not block
/// one another, and none can make or hold another's lock.
class SingleInstanceLock {
 public:
  /// What was found where the lock or the user's own folder should be.
  enum class Refusal {
    kNone,
    kFolderIsLink,         // the user's own folder is a symbolic link
    kFolderOfAnotherUser,  // the user's own folder belongs to another user
    kFolderOpenToOthers,   // other users can write to the user's own folder
    kLockIsLink,           // the lock file is a symbolic link
  };

  /// TRILLOT_RUNTIME_DIR, else XDG_RUNTIME_DIR, else /tmp.
  static std::string RuntimeDir();

  /// Creates the runtime folder (mode 0700) when it is missing, then takes the lock.
  explicit SingleInstanceLock(const std::string& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  /// False when another holder has the lock or the lock file cannot be made.
  bool Acquired() const { return m_fd >= 0; }
  /// The system's error number when the lock file could not be made, ELOOP or EPERM when a link
  /// or a folder was refused; 0 when it was made (the lock may still be another's).
  int Error() const { return m_error; }
  /// What was refused, when the error number alone would not say it.
  Refusal Refused() const { return m_refusal; }
  const std::string& Path() const { return m_path; }

 private:
  int OpenOwnFolder(int parent, const std::string& folder);
  void Lock(int folder, const std::string& file);
  void Refuse(int error, Refusal refusal);

  std::string m_path;
  int m_fd = -1;
  int m_error = 0;
  Refusal m_refusal = Refusal::kNone;
};

}  // namespace platform
