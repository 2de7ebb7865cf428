// The temporary file of a write in progress, known to the handlers of the signals that end
// the program.
#pragma once

#include <string>

namespace platform {

/// A new file ".Trillot.XXXXXX" (six random characters, mode 0600) in a folder. Its name is
/// registered before the file is made and until it is renamed into place or removed, so that
/// RemovePendingTemporaryFiles finds it at any moment in between.
class PendingTemporaryFile {
 public:
  /// Makes the file in `folder`; Descriptor() is -1, with errno set, when it cannot be made.
  explicit PendingTemporaryFile(const std::string& folder);
  /// Closes the file and removes it unless it was renamed into place.
  ~PendingTemporaryFile();
  PendingTemporaryFile(const PendingTemporaryFile&) = delete;
  PendingTemporaryFile& operator=(const PendingTemporaryFile&) = delete;

  int Descriptor() const { return m_fd; }
  const std::string& Path() const { return m_path; }
  /// Closes the descriptor; false with errno set when the close reported an error.
  bool Close();
  /// Renames the file over `target`; false with errno set, the file kept for the destructor.
  bool RenameTo(const std::string& target);

 private:
  std::string m_path;
  int m_fd = -1;
  int m_slot = -1;
  bool m_made = false;
  bool m_renamed = false;
};

/// Removes the temporary file of every write still in progress. Async-signal-safe: for the
/// handler of a signal that ends the program.
void RemovePendingTemporaryFiles();

}  // namespace platform
