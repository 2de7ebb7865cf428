// The temporary file of a write in progress, known to the handlers of the signals that end
// the program.
#pragma once

#include <string>

namespace platform {

/// A new file in a folder that gets the target's name only when it is whole. Where the
/// folder's file system has unnamed files (O_TMPFILE) it is one: nothing of it is left when
/// the program dies before it is named, and where no file has the target's name it gets that
/// name and no other. Elsewhere, and to replace a file, it has a name ".Trillot.XXXXXX" (six
/// random characters, mode 0600) until it is renamed over the target. Such a name is
/// registered before it exists and until it is renamed into place or removed, so that
/// RemovePendingTemporaryFiles finds it at any moment in between.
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
  /// Gives the open unnamed file the name `target` where no file has that name, so that it
  /// never has another; `placed` as for RenameTo. False with errno set (EEXIST when a file has
  /// the name), the file still open and unnamed.
  bool LinkTo(const std::string& target, void (*placed)() = nullptr);
  /// Closes the descriptor; an unnamed file not linked to its target first gets a
  /// ".Trillot.XXXXXX" name, which keeps its bytes. False with errno set when the close
  /// reported an error or the name could not be given (NameRefused()).
  bool Close();
  /// The system would not give the unnamed file any name: its bytes are lost with the close.
  /// Written again into a named file, they can be.
  bool NameRefused() const { return m_nameRefused; }
  /// Renames the closed file over `target`; false with errno set, the file kept for the
  /// destructor. `placed`, when given, runs once the file has the target's name; a signal's
  /// clean-up that comes before it runs it itself when it finds the file there (in another
  /// thread it waits for the rename), so that no signal's handler finds the file in place and
  /// `placed` not run. It must be async-signal-safe.
  bool RenameTo(const std::string& target, void (*placed)() = nullptr);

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
  bool m_linked = false;  // the unnamed file has the target's name
  bool m_nameRefused = false;
};

/// Removes the temporary file of every write still in progress, once a file being put in place
/// in another thread is there or not; a file this thread had put in place when the signal came
/// is kept, and what its placing marks is marked. Async-signal-safe: for the handler of a
/// signal that ends the program.
void RemovePendingTemporaryFiles();

/// The program is ending: no file is put in place from now on (a write that would waits for
/// the end), so that what the ending says was written stays true. Async-signal-safe.
void StopPlacingFiles();

}  // namespace platform
