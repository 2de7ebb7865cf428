// Test helper: runs the built program with closed or unread standard descriptors, a file-size
// limit, or held in a system call of its own (the fsync(), link or rename of its write, the
// set-up of its signal handlers, its very end), and tells how it ended.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFolder.h"

namespace startuptest {

/// The system call a run is held in.
enum class HeldCall {
  kFsync,         // fsync() of a file whose path holds `holdAt`
  kRename,        // a rename of a file whose old path holds `holdAt`
  kLink,          // a link that gives a file a new path that holds `holdAt`
  kSignalAction,  // sigaction() of the signal `holdSignal`, the program's own handlers on the way
  kExit,          // exit_group(), the last call: the program's static objects are gone
};

struct WatchedOptions {
  /// Standard descriptors the program starts with closed (0, 1, 2); the others are open, 2 on
  /// a pipe the test reads.
  std::vector<int> closed;
  /// Standard error on a pipe that nobody reads any more: a write to it fails with EPIPE, or
  /// raises SIGPIPE.
  bool errReaderGone = false;
  /// RLIMIT_FSIZE in bytes; negative for none.
  long long fileSizeLimit = -1;
  /// When `holdAt` is not empty, `holdSignal` not 0 or `heldIn` is kExit, the program is held
  /// in the first call of `heldIn` that matches, and `whileHeld` runs with its process id; the call then goes on.
  HeldCall heldIn = HeldCall::kFsync;
  std::string holdAt;
  int holdSignal = 0;
  std::function<void(pid_t)> whileHeld;
  /// Runs with the program stopped right after the held call, before any of its code after
  /// the call: a signal sent here comes at that moment. The held call then waits for the
  /// test's answer whatever signal comes, as long as it does not kill.
  std::function<void(pid_t)> afterHeld;
  /// False: the held call is never answered, so that a signal `whileHeld` sends ends the wait
  /// before the call can go on (a call answered at once may be done before the signal comes).
  bool answerHeld = true;
};

struct WatchedResult {
  int status = -1;  // the exit status, -1 when it did not exit
  int signal = 0;   // the signal that ended it, 0 for none
  bool held = false;
  std::string err;
};

namespace watched {

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

/// A one-byte message with room for one descriptor.
struct DescriptorMessage {
  DescriptorMessage() {
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;
  char byte = 0;
  iovec iov = {&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};
};

/// In the child: every call of the kind `held` names waits for the test's answer, on a
/// listener sent over `channel`; with `killableOnly`, once the test has the call only a signal
/// that kills ends the wait. Only calls that are safe between fork and exec.
inline bool InstallHold(int channel, HeldCall held, int signal, bool killableOnly = false) {
  constexpr uint32_t kNr = offsetof(seccomp_data, nr);
  constexpr uint32_t kArg0 = offsetof(seccomp_data, args);  // the low word on these targets
  const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  const sock_filter notify = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      allow,
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kNr),
  };
  switch (held) {
    case HeldCall::kFsync:
      filter.insert(filter.end(), {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1), notify, allow});
      break;
    case HeldCall::kRename:
#ifdef __NR_rename
      filter.insert(filter.end(), {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0)});
#endif
      filter.insert(filter.end(), {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
                                   BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0), allow, notify});
      break;
    case HeldCall::kLink:
      filter.insert(filter.end(), {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1), notify, allow});
      break;
    case HeldCall::kSignalAction:
      filter.insert(filter.end(), {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigaction, 0, 3),
                                   BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArg0),
                                   BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(signal), 0, 1), notify,
                                   allow});
      break;
    case HeldCall::kExit:
      filter.insert(filter.end(), {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 0, 1), notify, allow});
      break;
  }
  sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  const unsigned long flags =
      SECCOMP_FILTER_FLAG_NEW_LISTENER | (killableOnly ? SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV : 0);
  const int listener = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program));
  if (listener < 0) return false;
  DescriptorMessage message;
  cmsghdr* cmsg = CMSG_FIRSTHDR(&message.msg);
  cmsg->cmsg_level = SOL_SOCKET;
  cmsg->cmsg_type = SCM_RIGHTS;
  cmsg->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(cmsg), &listener, sizeof(int));
  const bool sent = ::sendmsg(channel, &message.msg, 0) == 1;
  ::close(listener);
  return sent;
}

/// Whether this system lets a process hold its children's fsync() calls (seccomp user
/// notification, Linux 5.5 and later, where seccomp is not itself forbidden); `killableOnly`:
/// held so that only a signal that kills ends the wait (Linux 5.19 and later).
inline bool CanHoldWrites(bool killableOnly = false) {
  int channel[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(InstallHold(channel[1], HeldCall::kFsync, 0, killableOnly) ? 0 : 1);
  ::close(channel[0]);
  ::close(channel[1]);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

/// In the test: the listener the child sent; -1 when none came.
inline int ReceiveListener(int channel) {
  DescriptorMessage message;
  if (::recvmsg(channel, &message.msg, MSG_CMSG_CLOEXEC) != 1) return -1;
  cmsghdr* cmsg = CMSG_FIRSTHDR(&message.msg);
  if (!cmsg || cmsg->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(cmsg), sizeof(int));
  return fd;
}

/// The file a descriptor of a process names; empty when it cannot be read.
inline std::string DescriptorPath(pid_t pid, long long fd) {
  char buf[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

/// The text at `address` in a process, up to its terminating zero; empty when it cannot be
/// read.
inline std::string TextAt(pid_t pid, unsigned long long address) {
  const std::string mem = "/proc/" + std::to_string(pid) + "/mem";
  const int fd = ::open(mem.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[4096];
  const ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(address));
  ::close(fd);
  if (n <= 0) return {};
  return std::string(buf, ::strnlen(buf, static_cast<size_t>(n)));
}

/// What a held call names, as `holdAt` is matched against: the path of fsync()'s descriptor, a
/// rename's old path, a link's new one.
inline std::string HeldName(const seccomp_notif& request) {
  const auto pid = static_cast<pid_t>(request.pid);
  const auto& args = request.data.args;
  if (request.data.nr == __NR_fsync) return DescriptorPath(pid, static_cast<long long>(args[0]));
  if (request.data.nr == __NR_linkat) return TextAt(pid, args[3]);
#ifdef __NR_rename
  if (request.data.nr == __NR_rename) return TextAt(pid, args[0]);
#endif
  return TextAt(pid, args[1]);  // renameat() and renameat2(): the old folder's descriptor first
}

}  // namespace watched

/// Runs the built program with the arguments in the folder's environment, as `options` say.
inline WatchedResult RunWatched(const ProgramFolder& folder, const std::vector<std::string>& args,
                                const WatchedOptions& options) {
  std::vector<std::string> envText = RunEnvironment(folder);
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = std::string(TRILLOT_BIN_DIR) + "/Trillot";
  std::vector<std::string> argText = {exe};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argText) argv.push_back(s.data());
  argv.push_back(nullptr);
  auto closes = [&options](int fd) {
    for (int c : options.closed) {
      if (c == fd) return true;
    }
    return false;
  };
  const bool hold = !options.holdAt.empty() || options.holdSignal != 0 || options.heldIn == HeldCall::kExit;

  WatchedResult result;
  int errPipe[2] = {-1, -1};
  int channel[2] = {-1, -1};
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return result;
  if (options.errReaderGone) {
    // Gone before the program starts: none of its lines has a reader.
    ::close(errPipe[0]);
    errPipe[0] = -1;
  }
  if (hold && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The program keeps the signals its starter ignored, and a shell without job control
    // starts its background jobs with these two ignored: the runs here start as from a
    // terminal, however the tests were started.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    if (hold && !watched::InstallHold(channel[1], options.heldIn, options.holdSignal, bool(options.afterHeld)))
      ::_exit(126);
    ::dup2(errPipe[1], 2);
    for (int fd = 0; fd <= 2; ++fd) {
      if (closes(fd)) ::close(fd);
    }
    if (options.fileSizeLimit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                            static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(errPipe[1]);
  int listener = -1;
  if (hold) {
    ::close(channel[1]);
    listener = watched::ReceiveListener(channel[0]);
    ::close(channel[0]);
  }
  int wstatus = 0;
  bool ended = false;
  bool errOpen = errPipe[0] >= 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunLimitMs);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd fds[2] = {{errOpen ? errPipe[0] : -1, POLLIN, 0}, {listener, POLLIN, 0}};
    ::poll(fds, 2, 10);
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[4096];
      const ssize_t n = ::read(errPipe[0], buf, sizeof buf);
      if (n > 0) result.err.append(buf, static_cast<size_t>(n));
      if (n == 0) errOpen = false;
    }
    if (fds[1].revents & POLLIN) {
      seccomp_notif request{};
      if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) == 0) {
        const bool matches = options.heldIn == HeldCall::kSignalAction || options.heldIn == HeldCall::kExit ||
                             watched::HeldName(request).find(options.holdAt) != std::string::npos;
        bool answered = true;
        const bool holds = !result.held && matches;
        if (holds) {
          result.held = true;
          if (options.whileHeld) options.whileHeld(pid);
          answered = options.answerHeld;
          // Only a kill ends the wait of a held call: the stop waits for the call's end.
          if (answered && options.afterHeld) ::kill(pid, SIGSTOP);
        }
        if (answered) {
          seccomp_notif_resp answer{};
          answer.id = request.id;
          answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
          ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
        if (holds && answered && options.afterHeld) {
          int stopped = 0;
          if (::waitpid(pid, &stopped, WUNTRACED) == pid && WIFSTOPPED(stopped)) {
            options.afterHeld(pid);
            ::kill(pid, SIGCONT);
          } else {
            // It ended before it could stop: its status is the run's.
            ended = true;
            wstatus = stopped;
          }
        }
      }
    }
    if (!ended) ended = ::waitpid(pid, &wstatus, WNOHANG) == pid;
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wstatus, 0);
  }
  char buf[4096];
  for (ssize_t n = 0; errPipe[0] >= 0 && (n = ::read(errPipe[0], buf, sizeof buf)) > 0;)
    result.err.append(buf, static_cast<size_t>(n));
  if (errPipe[0] >= 0) ::close(errPipe[0]);
  if (listener >= 0) ::close(listener);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

}  // namespace startuptest
