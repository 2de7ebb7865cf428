// What a JACK test shows of a server that outlived its end.
#include "ServerEvidence.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace jacktest {

namespace {

// libjack's table, as jack2 lays it out: a header of six fields, then eight entries of a process
// id and the name "jack-<uid>:<server>:" in 257 bytes, padded to 264. The header's own length is
// checked against these, so that another layout reads as none.
constexpr const char* kTablePath = "/dev/shm/jack-shm-registry";
constexpr uint32_t kTableMagic = 0x4a41434b;  // "JACK"
constexpr size_t kHeaderFields = 24;
constexpr size_t kEntrySize = 264;
constexpr size_t kEntries = 8;
constexpr size_t kNameSize = 257;
constexpr size_t kTableSize = kHeaderFields + kEntries * kEntrySize;

template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// What can be read of `path`. Not through a stream: a file of a process or thread that ends
// meanwhile fails to read (ESRCH), and a stream's buffer throws on that.
std::string ReadFile(const std::string& path) {
  std::string text;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(file, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<size_t>(got));
  }
  close(file);
  return text;
}

/// The value of `key` in a "Key:\tvalue" file of /proc, its spaces squeezed; "?" when missing.
std::string Field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream words(line.substr(key.size() + 1));
    std::string value;
    for (std::string word; words >> word;) value += (value.empty() ? "" : " ") + word;
    return value;
  }
  return "?";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string CommandLine(pid_t pid) {
  std::string args = Trimmed(ReadFile("/proc/" + std::to_string(pid) + "/cmdline"));
  std::replace(args.begin(), args.end(), '\0', ' ');
  return args.empty() ? "no command line" : args;
}

/// The state letter of /proc/.../stat, which follows the last ')' (a name may hold one).
std::string StatState(const std::string& stat) {
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? "?" : stat.substr(close + 2, 1);
}

std::string ThreadLines(const std::string& dir) {
  std::vector<std::string> tids;
  // Without exceptions: threads end while they are listed.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dir + "/task", error), end; !error && entry != end;
       entry.increment(error))
    tids.push_back(entry->path().filename().string());
  std::sort(tids.begin(), tids.end(),
            [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); });
  std::string text;
  for (const std::string& tid : tids) {
    const std::string task = dir + "/task/" + tid;
    const std::string syscall = Trimmed(ReadFile(task + "/syscall"));
    text += "  thread " + tid + " (" + Trimmed(ReadFile(task + "/comm")) + "): state " +
            StatState(ReadFile(task + "/stat")) + ", wchan " + Trimmed(ReadFile(task + "/wchan")) + ", syscall " +
            (syscall.empty() ? "unreadable" : syscall.substr(0, syscall.find(' '))) + "\n";
    const std::string stack = Trimmed(ReadFile(task + "/stack"));
    if (stack.empty()) continue;
    std::istringstream frames(stack);
    for (std::string frame; std::getline(frames, frame);) text += "    " + frame + "\n";
  }
  return text;
}

}  // namespace

std::optional<std::map<std::string, pid_t>> ServerTable() {
  std::string table = ReadFile(kTablePath);
  if (table.size() < kTableSize) return std::nullopt;
  if (At<uint32_t>(table, 0) != kTableMagic || At<uint32_t>(table, 16) != kTableSize) return std::nullopt;
  const std::string prefix = "jack-" + std::to_string(getuid()) + ":";
  std::map<std::string, pid_t> entries;
  for (size_t i = 0; i < kEntries; ++i) {
    const size_t entry = kHeaderFields + i * kEntrySize;
    const auto pid = At<int32_t>(table, entry);
    const char* text = table.data() + entry + sizeof pid;
    const std::string name(text, strnlen(text, kNameSize));
    if (pid != 0 && name.size() > prefix.size() && name.rfind(prefix, 0) == 0 && name.back() == ':')
      entries[name.substr(prefix.size(), name.size() - prefix.size() - 1)] = static_cast<pid_t>(pid);
  }
  return entries;
}

char ProcessState(pid_t pid) { return StatState(ReadFile("/proc/" + std::to_string(pid) + "/stat"))[0]; }

bool ProcessExists(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

std::string ProcessReport(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const std::string status = ReadFile(dir + "/status");
  const std::string meminfo = ReadFile("/proc/meminfo");
  const std::string machine = "  machine: MemAvailable " + Field(meminfo, "MemAvailable") + ", load " +
                              Trimmed(ReadFile("/proc/loadavg")) + "\n";
  if (status.empty()) return "process " + std::to_string(pid) + ": gone\n" + machine;
  const std::string parent = Field(status, "PPid");
  const std::string parentStatus = ReadFile("/proc/" + parent + "/status");
  std::string text = "process " + std::to_string(pid) + " (" + CommandLine(pid) + "): State " + Field(status, "State") +
                     ", " + Field(status, "Threads") + " threads, parent " + parent + " (" +
                     Field(parentStatus, "Name") + ", State " + Field(parentStatus, "State") + "), TracerPid " +
                     Field(status, "TracerPid") + ", SigPnd " + Field(status, "SigPnd") + ", ShdPnd " +
                     Field(status, "ShdPnd") + ", SigBlk " + Field(status, "SigBlk") + ", VmRSS " +
                     Field(status, "VmRSS") + "\n";
  return text + ThreadLines(dir) + machine;
}

}  // namespace jacktest
