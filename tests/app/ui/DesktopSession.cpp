#include "DesktopSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/ReapWithin.h"

namespace desktoptest {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);
// Far more than either takes to end once told.
constexpr std::chrono::milliseconds kEndLimit{15000};

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

/// Starts a program that goes with the test however the test ends; its output is dropped. Its
/// environment is the test's with `env` on top. `displayFd`, when not -1, becomes its descriptor
/// 3. Everything is made before the fork: the child of a process with threads may only call
/// what takes no lock until it runs the program.
pid_t StartChild(std::vector<std::string> args, std::vector<std::string> env, int displayFd) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : env) replaced = replaced || own.rfind(name, 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (displayFd >= 0) ::dup2(displayFd, 3);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::execvpe(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

/// Ends `name` (process `pid`) with SIGTERM; one that has not ended in kEndLimit is killed, and
/// the test's output says so.
void EndChild(pid_t pid, const char* name) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!testwait::ReapWithin(pid, kEndLimit)) {
    std::fprintf(stderr, "%s (process %d) did not end within %lld ms of SIGTERM and was killed\n", name,
                 static_cast<int>(pid), static_cast<long long>(kEndLimit.count()));
  }
}

/// X errors (a window gone between two questions) answer the question with nothing instead of
/// ending the test.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
  void operator()(::Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<::Display, DisplayCloser>;

DisplayPtr Open(const std::string& name) {
  XSetErrorHandler(IgnoreXError);
  return DisplayPtr(XOpenDisplay(name.c_str()));
}

}  // namespace

std::string DesktopSession::Missing() {
  std::string missing;
  for (const char* program : {"Xvfb", "openbox", "xdotool"}) {
    if (!Installed(program)) missing += (missing.empty() ? "" : ", ") + std::string(program);
  }
  return missing;
}

DesktopSession::DesktopSession() {
  char pattern[] = "/tmp/trillot-desktop-XXXXXX";
  if (!::mkdtemp(pattern)) return;
  m_home = pattern;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // No reset when the last client goes: the test's own questions come and go between the others.
  m_server = StartChild({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
                         std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"},
                        {}, fds[1]);
  ::close(fds[1]);
  // The server writes the number of the display it took to descriptor 3.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  const int limitMs = static_cast<int>(std::chrono::milliseconds(kStartLimit).count());
  while (m_server > 0 && ::poll(&p, 1, limitMs) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  ::close(fds[0]);
  if (number.empty()) return;
  const std::string display = ":" + number;
  const auto end = std::chrono::steady_clock::now() + kStartLimit;
  // The server may name its display before it takes connections; the window manager would give
  // up on it.
  while (!Open(display)) {
    if (std::chrono::steady_clock::now() > end) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The window manager's own files stay in the desktop's folder.
  m_windowManager =
      StartChild({"openbox", "--sm-disable"},
                 {"DISPLAY=" + display, "HOME=" + m_home, "XDG_CONFIG_HOME=" + m_home + "/config",
                  "XDG_CACHE_HOME=" + m_home + "/cache", "XDG_DATA_HOME=" + m_home + "/data"},
                 -1);
  m_display = display;
  while (!WindowManagerRuns()) {
    // A window manager that ended has failed; one that still starts is waited for.
    const bool ended = ::waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager;
    if (ended || std::chrono::steady_clock::now() > end) {
      if (ended) m_windowManager = -1;
      m_display.clear();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

DesktopSession::~DesktopSession() {
  EndChild(m_windowManager, "openbox");
  EndChild(m_server, "Xvfb");
  if (!m_home.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }
}

bool DesktopSession::WindowManagerRuns() const {
  const DisplayPtr d = Open(m_display);
  if (!d) return false;
  const Atom check = XInternAtom(d.get(), "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(d.get(), DefaultRootWindow(d.get()), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &items, &after, &data);
  if (data) XFree(data);
  return status == Success && items == 1;
}

std::optional<Rect> DesktopSession::FrameOf(unsigned long window) const {
  const DisplayPtr d = Open(m_display);
  if (!d) return std::nullopt;
  const Window root = DefaultRootWindow(d.get());
  // The frame is the window's ancestor that is a child of the root.
  Window w = window;
  for (;;) {
    Window rootOut = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d.get(), w, &rootOut, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    w = parent;
  }
  XWindowAttributes a;
  if (!XGetWindowAttributes(d.get(), w, &a) || a.map_state != IsViewable) return std::nullopt;
  return Rect{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

bool DesktopSession::Hand(const std::string& arguments) const {
  return std::system(
             ("DISPLAY=" + m_display + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

bool DesktopSession::Click(int x, int y) const {
  return Hand("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

}  // namespace desktoptest
