// A JACK server of a test's own where what a server before it left behind still holds its name
// (run under scripts/with-jack).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "CaseTrace.h"
#include "JackPorts.h"
#include "ServerEvidence.h"
#include "tests/ReapWithin.h"

namespace {

using std::chrono::milliseconds;
using testing::HasSubstr;

constexpr milliseconds kLimit{15000};

std::string DefaultServer() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  return name ? name : "";
}

/// jackd under server name `name`, once it answers; -1 when it does not (it is then killed).
pid_t StartAnswering(const std::string& name) {
  const pid_t pid = jacktest::Spawn({"jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"});
  if (pid <= 0) return -1;
  const pid_t asking = jacktest::Spawn({"env", "JACK_DEFAULT_SERVER=" + name, JACK_ANSWERS, "10"});
  int status = -1;
  if (asking > 0 && testwait::ReapWithin(asking, kLimit, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return pid;
  kill(pid, SIGKILL);
  testwait::EndedWithin(pid, kLimit);
  return -1;
}

/// A server of name `name` that the test starts and then kills, leaving its zombie unreaped, or
/// stops: either way a process of its id exists, so its entry in the table of servers keeps any
/// other server of the name from starting, as a killed server that has not ended does. As the
/// object ends, the process is reaped and the entry freed by a short run of a server of the name.
class HeldName {
 public:
  HeldName(std::string name, bool killed) : m_name(std::move(name)) {
    m_pid = StartAnswering(m_name);
    if (m_pid <= 0) return;
    kill(m_pid, killed ? SIGKILL : SIGSTOP);
    if (!jacktest::WaitUntil([&] { return jacktest::ProcessState(m_pid) == (killed ? 'Z' : 'T'); }, 10000)) End();
  }
  ~HeldName() { End(); }
  HeldName(const HeldName&) = delete;
  HeldName& operator=(const HeldName&) = delete;

  /// The process that holds the name; -1 when it could not be made to.
  pid_t Pid() const { return m_pid; }

 private:
  void End() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    testwait::EndedWithin(m_pid, kLimit);
    m_pid = -1;
    const pid_t again = StartAnswering(m_name);
    if (again <= 0) return;
    kill(again, SIGTERM);
    testwait::ReapWithin(again, kLimit);
  }

  const std::string m_name;
  pid_t m_pid = -1;
};

// A start whose name a process still holds (the zombie of a killed server never reaped, or a
// server that still runs) comes up all the same, under a name of its own that clients opened
// from then on find, and says why, naming the process and its state.
TEST(OwnJackServer, AStartWhoseNameAProcessStillHoldsComesUpUnderANameOfItsOwnAndSaysSo) {
  struct Case {
    const char* name;
    bool killed;
    const char* state;
  };
  for (const Case& c : {Case{"a killed server's zombie", true, "State Z (zombie)"},
                        Case{"a stopped server", false, "State T (stopped)"}}) {
    const jacktest::CaseTrace trace(c.name);
    jacktest::OwnJackServer server;
    ASSERT_TRUE(server.Up()) << "a JACK server of the test's own could not start";
    const std::string name = DefaultServer();
    server.End();
    HeldName held(name, c.killed);
    ASSERT_GT(held.Pid(), 0) << "no server of the name could be made to hold it";

    testing::internal::CaptureStderr();
    const bool up = server.Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(up) << said;
    const std::string now = DefaultServer();
    EXPECT_NE(now, name);
    EXPECT_THAT(said,
                HasSubstr("\"" + name + "\" of the test's own cannot start again under that name, and starts as \"" +
                          now + "\": its entry is held by process " + std::to_string(held.Pid())));
    EXPECT_THAT(said, HasSubstr(c.state));
  }
}

// What one object leaves behind never meets the next object's server: a name still held after
// the object ended, and the entries its killed servers left in the table of servers, which holds
// eight.
TEST(OwnJackServer, TheNextObjectsServerDoesNotMeetWhatOneBeforeLeft) {
  {
    const jacktest::CaseTrace trace("the name of the one before is still held");
    std::optional<HeldName> held;
    std::string name;
    {
      jacktest::OwnJackServer before;
      ASSERT_TRUE(before.Up()) << "a JACK server of the test's own could not start";
      name = DefaultServer();
      before.End();
      held.emplace(name, true);
      ASSERT_GT(held->Pid(), 0) << "no server of the name could be made to hold it";
    }
    jacktest::OwnJackServer next;
    EXPECT_TRUE(next.Up());
    EXPECT_NE(DefaultServer(), name);
  }
  {
    const jacktest::CaseTrace trace("eight killed servers before");
    for (int i = 0; i < 8; ++i) {
      jacktest::OwnJackServer before;
      ASSERT_TRUE(before.Up()) << "server " << i;
      before.Kill();
    }
    jacktest::OwnJackServer next;
    EXPECT_TRUE(next.Up());
  }
}

}  // namespace
