// Whole-file reads of regular files only, and atomic whole-file writes.
#include "platform/io/FileIo.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/io/PendingTemporaryFile.h"
#include "platform/strings/StringTable.h"

namespace platform {
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

/// The file a chain of symbolic links ends in (the path itself when it is no link); nothing
/// with errno set when a link cannot be read or the chain does not end.
std::optional<std::string> FollowLinks(std::string path) {
  for (int n = 0; n < kMaxLinks; ++n) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

/// The path as an absolute one without "." and ".." parts, as the song document keeps its own.
std::string NormalPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

std::string g_watchedOutput;
void (*g_outputWritten)() = nullptr;

bool Fail(FileError* error, int code, const std::string& path) {
  if (error) *error = FileError{code, path};
  return false;
}

/// Why a file of this mode is not replaced by a write: 0 for a regular file.
int NotReplacedCode(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  return S_ISREG(mode) ? 0 : FileError::kNotRegularFile;
}

}  // namespace

std::string FileError::Reason() const {
  return code == kNotRegularFile ? TextOr("batch.notRegularFile", "Not a regular file")
                                 : std::strerror(code);
}

int OpenRegularFile(const std::string& path, uint64_t* size) {
  // Without O_NONBLOCK opening a FIFO waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = code;
    return -1;
  }
  // Reads of a regular file never wait; the flag is cleared for whoever reads with stdio.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

FileError CheckRegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return FileError{FileError::kNotRegularFile, path};
  }
  const int fd = OpenRegularFile(path);
  if (fd < 0) return FileError{errno, path};
  ::close(fd);
  return FileError{0, path};
}

FileError CheckWriteTarget(const std::string& path) {
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) return FileError{0, path};
  struct stat st {};
  if (::stat(target->c_str(), &st) != 0) return FileError{0, *target};
  return FileError{NotReplacedCode(st.st_mode), *target};
}

std::optional<uint64_t> RegularFileSize(const std::string& path) {
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return size;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  return ReadFileStart(path, SIZE_MAX);
}

std::optional<std::vector<uint8_t>> ReadFileStart(const std::string& path, size_t limit) {
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, limit)));
  } catch (const std::exception&) {
    ::close(fd);
    return std::nullopt;
  }
  // A file that grows while it is read gives the size it had when opened.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

bool WriteFileAtomic(const std::string& path, const uint8_t* data, size_t size, FileError* error) {
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) return Fail(error, errno, path);
  // Only a regular file is replaced: renaming over a device or a FIFO would take its place.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat st {};
  if (::stat(target->c_str(), &st) == 0) {
    if (const int code = NotReplacedCode(st.st_mode)) return Fail(error, code, *target);
    mode = st.st_mode & 0777;
  }
  // A short name beside the target, whatever the target's own name is. A system that will
  // not name an unnamed file has the bytes written again into a named one.
  const std::string folder = FolderOf(*target);
  void (*placed)() = !g_watchedOutput.empty() && NormalPath(path) == g_watchedOutput ? g_outputWritten : nullptr;
  auto kind = PendingTemporaryFile::Kind::kUnnamedWhereItCan;
  for (;;) {
    PendingTemporaryFile tmp(folder, kind);
    if (tmp.Descriptor() < 0) return Fail(error, errno, *target);
    const bool written = WriteAll(tmp.Descriptor(), data, size) && ::fsync(tmp.Descriptor()) == 0 &&
                         ::fchmod(tmp.Descriptor(), mode) == 0;
    if (!written) return Fail(error, errno, *target);
    // A new target: the whole file gets its name and no other, which a kill could leave.
    if (tmp.IsUnnamed() && tmp.LinkTo(*target, placed)) {
      // Synced and in place: what the close says changes nothing.
      tmp.Close();
      return true;
    }
    if (tmp.Close()) return tmp.RenameTo(*target, placed) || Fail(error, errno, *target);
    if (!tmp.NameRefused()) return Fail(error, errno, *target);
    kind = PendingTemporaryFile::Kind::kNamed;
  }
}

void WatchOutputFile(const std::string& path, void (*written)()) {
  g_watchedOutput = path.empty() ? std::string() : NormalPath(path);
  g_outputWritten = written;
}

}  // namespace platform
