// The temporary file of a write in progress, known to the handlers of the signals that end
// the program.
#pragma once

#include <string>

namespace platform {

/// A new file in a folder that gets the target's name only when it is whole. Where the
/// folder's file system has unnamed files (O_TMPFILE) it is one: nothing of it is left when
/// the program dies before it is named. Elsewhere it is a file ".Trillot.XXXXXX" (six random
/// characters, mode 0600). A name of the file is registered before it exists and until it is
/// renamed into place or removed, so that RemovePendingTemporaryFiles finds it at any moment
/// in between.
class PendingTemporaryFile {
 public:
  enum class Kind {
    kUnnamedWhereItCan,  // an unnamed file where the file system has them, else a named one
    kNamed,              // a named file at once
  };

  /// Makes the file in `folder`; Descriptor() is -1, with errno set, when it cannot be made.
  explicit PendingTemporaryFile(const std::string& folder, Kind kind = Kind::kUnnamedWhereItCan);
  /// Closes the file and removes its name unless it was renamed into place.
  ~PendingTemporaryFile();
  PendingTemporaryFile(const PendingTemporaryFile&) = delete;
  PendingTemporaryFile& operator=(const PendingTemporaryFile&) = delete;

  int Descriptor() const { return m_fd; }
  bool IsUnnamed() const { return m_unnamed; }
  /// The file's name in the folder; empty while an unnamed file has none.
  const std::string& Path() const { return m_path; }
  /// Closes the descriptor; an unnamed file first gets a ".Trillot.XXXXXX" name, which keeps
  /// its bytes. False with errno set when the close reported an error or the name could not
  /// be given (NameRefused()).
  bool Close();
  /// The system would not give the unnamed file any name: its bytes are lost with the close.
  /// Written again into a named file, they can be.
  bool NameRefused() const { return m_nameRefused; }
  /// Renames the closed file over `target`; false with errno set, the file kept for the
  /// destructor.
  bool RenameTo(const std::string& target);

 private:
  bool MakeNamed();
  bool LinkUnnamed();

  std::string m_folder;
  std::string m_path;
  int m_fd = -1;
  int m_slot = -1;
  bool m_unnamed = false;
  bool m_made = false;  // a name of ours is in the folder
  bool m_renamed = false;
  bool m_nameRefused = false;
};

/// Removes the temporary file of every write still in progress. Async-signal-safe: for the
/// handler of a signal that ends the program.
void RemovePendingTemporaryFiles();

}  // namespace platform
