// Whole-file reads of regular files only, and atomic whole-file writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Why a file operation failed: the system's error number and the file it concerned.
struct FileError {
  /// The code of a target that exists but is no regular file (a device, a FIFO).
  static constexpr int kNotRegularFile = -1;
  int code = 0;
  std::string path;
  /// The system's text for the error; for kNotRegularFile the program's own, in the language
  /// of the user interface.
  std::string Reason() const;
};

/// Opens a file for reading, refusing anything that is not a regular file (a FIFO, a device,
/// a folder) without waiting on it. The descriptor, or -1 with errno set; `size` receives the
/// file's size when the open succeeds.
int OpenRegularFile(const std::string& path, uint64_t* size = nullptr);

/// Why the file cannot be read as a regular file: code 0 when it can be opened as one,
/// FileError::kNotRegularFile when it is a folder, a FIFO or a device, else the system's error.
FileError CheckRegularFile(const std::string& path);

/// Why a write of the file would be refused for what is there already, before anything is
/// built for it: EISDIR for a folder, FileError::kNotRegularFile for a FIFO, a device or a
/// socket, each also at the end of a chain of symbolic links, and with the file the links end
/// in. Code 0 when nothing is there yet (a link to nothing included) or a regular file is; a
/// path that cannot be looked at is left to the write, which says why.
FileError CheckWriteTarget(const std::string& path);

/// The size of a regular file that can be opened for reading; nothing otherwise.
std::optional<uint64_t> RegularFileSize(const std::string& path);

/// The file's bytes, no more than its size when opened; nothing when it is not a regular file
/// or cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

/// The first `limit` bytes of the file, or all of a shorter one, as ReadWholeFile reads them.
std::optional<std::vector<uint8_t>> ReadFileStart(const std::string& path, size_t limit);

/// Writes through a temporary file in the target's folder renamed over the target, so a failed
/// write leaves the old file as it was. The file is unnamed until it is whole where the file
/// system has unnamed files, so that a kill leaves nothing of it, and a new target's file gets
/// the target's name and no other; a signal that ends the program while it has another name
/// removes it (PendingTemporaryFile). A symbolic link is followed: the file it points to is
/// replaced and the link stays. False on any failure, with the reason in `error` when given.
bool WriteFileAtomic(const std::string& path, const uint8_t* data, size_t size, FileError* error = nullptr);

inline bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                            FileError* error = nullptr) {
  return WriteFileAtomic(path, bytes.data(), bytes.size(), error);
}

/// The run's output: a WriteFileAtomic of this path (the same file, named as an absolute path
/// without "." and ".." parts) calls `written` in the moment its file gets the name, so that a
/// signal that ends the program after it finds the output written (PendingTemporaryFile's
/// RenameTo). An empty path watches nothing.
void WatchOutputFile(const std::string& path, void (*written)());

}  // namespace platform
