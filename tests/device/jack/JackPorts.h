// Test helpers on a JACK server: ports that stand for an external keyboard, a synthesizer and a
// board, on a client of a helper process (jack_port_host), so that the program's own client is
// the only one in the test's process; and a JACK server of a test's own, to end, stall and start
// again.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jacktest {

using Message = std::vector<uint8_t>;

/// How long a test waits for what the server carries: long enough for a server that a soak run
/// stops for ten seconds (scripts/jack-soak), never reached when all goes well.
constexpr int kPatienceMs = 60000;

/// The helper process and its client on the server JACK_DEFAULT_SERVER names when it starts.
/// Throws std::runtime_error when the helper or its client cannot start, or a port cannot be
/// registered. Safe from any thread.
class PortHost {
 public:
  PortHost();
  /// Ends the helper, which closes its client (its ports go with it).
  ~PortHost();
  PortHost(const PortHost&) = delete;
  PortHost& operator=(const PortHost&) = delete;

  /// The full name of the helper's port `port` ("client:port").
  std::string FullName(const std::string& port) const { return m_client + ":" + port; }
  void AddInput(const std::string& port);
  void AddOutput(const std::string& port);
  /// When input `in` receives `request`, output `out` plays `reply`.
  void Answer(const std::string& in, const std::string& out, const Message& request, const Message& reply);
  /// Output `out` plays `message` in the next cycle.
  void Play(const std::string& out, const Message& message);

  /// Waits up to `ms` for at least `count` messages on input `in`; all received so far.
  std::vector<Message> WaitFor(const std::string& in, size_t count, int ms = kPatienceMs);
  /// Waits up to kPatienceMs until input `in` has received `message`; true once it has. What the
  /// helper receives reaches the test a little later than the program may hear a reply to it.
  bool WaitForMessage(const std::string& in, const Message& message);
  std::vector<Message> Received(const std::string& in);
  /// The server's frame time at which each message on input `in` arrived.
  std::vector<uint32_t> ArrivalFrames(const std::string& in);
  int Xruns();
  /// True once the server shut the helper's client down.
  bool Gone();
  /// The server's time in milliseconds, from the frames it has run: it stands still while the
  /// server is stopped or its cycles wait for a late client. 0 before the first cycle.
  uint32_t ServerMs() const;

 private:
  void Command(const std::string& line, const std::string& answer);
  void Read();
  /// Ends the helper and lets go of what it shared.
  void End();
  void WaitForLine(const std::string& line);

  pid_t m_pid = -1;
  std::string m_clockFile;
  const uint32_t* m_clock = nullptr;  // frame time, sample rate; written by the helper
  int m_commands = -1;  // the helper's standard input
  int m_events = -1;    // its standard output
  std::string m_client;
  std::thread m_reader;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;  // answers not yet taken
  std::map<std::string, std::vector<Message>> m_received;
  std::map<std::string, std::vector<uint32_t>> m_frames;
  int m_xruns = 0;
  bool m_gone = false;
  bool m_ended = false;  // the helper closed its standard output
};

/// An input port that keeps every message it receives.
class VirtualSynth {
 public:
  VirtualSynth(PortHost& host, std::string port) : m_host(host), m_port(std::move(port)) { host.AddInput(m_port); }
  std::vector<Message> WaitFor(size_t count, int ms = kPatienceMs) { return m_host.WaitFor(m_port, count, ms); }
  bool WaitForMessage(const Message& message) { return m_host.WaitForMessage(m_port, message); }
  std::vector<Message> Received() { return m_host.Received(m_port); }

 private:
  PortHost& m_host;
  const std::string m_port;
};

/// An output port that plays messages as an external keyboard would.
class VirtualKeyboard {
 public:
  VirtualKeyboard(PortHost& host, std::string port) : m_host(host), m_port(std::move(port)) { host.AddOutput(m_port); }
  void Play(const Message& message) { m_host.Play(m_port, message); }

 private:
  PortHost& m_host;
  const std::string m_port;
};

/// A board of two ports: it receives on the port the engine sends to (`outName`) and answers
/// whole messages from a table on the port the engine listens to (`inName`).
class VirtualBoard {
 public:
  VirtualBoard(PortHost& host, std::string outName, std::string inName);
  void SetAnswer(const Message& request, const Message& reply) { m_host.Answer(m_out, m_in, request, reply); }
  bool WaitForMessage(const Message& message) { return m_host.WaitForMessage(m_out, message); }
  std::vector<Message> Received() { return m_host.Received(m_out); }

 private:
  PortHost& m_host;
  const std::string m_out;
  const std::string m_in;
};

/// A JACK server of the test's own, named after the server of the run (scripts/with-jack, whose
/// clean-up then covers it too) and after the object, so that what one object leaves behind (a
/// server that has not ended, an entry in the machine's table of servers) never meets the next.
/// While the object lives, JACK_DEFAULT_SERVER names its server, so that clients opened meanwhile
/// go to it. It runs as scripts/with-jack runs its server.
class OwnJackServer {
 public:
  OwnJackServer();
  /// Ends the server (or the one started last) as a user would, waits for the killed ones that had
  /// not ended, and frees the entries that killed ones left in the table of servers.
  ~OwnJackServer();
  OwnJackServer(const OwnJackServer&) = delete;
  OwnJackServer& operator=(const OwnJackServer&) = delete;

  bool Up() const { return m_up; }
  /// SIGKILL, and waits until it has ended: its clients are lost. One that has not ended within
  /// 15 s is said so, with what the system shows of it, and waited for again as the object ends.
  void Kill();
  /// SIGSTOP; Continue sends SIGCONT.
  void Stop();
  void Continue();
  bool IsStopped() const { return m_stopped; }
  /// Ends the server as a user would (SIGTERM); one that has not ended within 15 s is said so
  /// and killed.
  void End();
  /// Starts a server again; true once it answers. It takes the name of the one before, and so
  /// the entry a killed one left in the table of servers, unless a process still holds that
  /// entry (a killed server that has not ended, its zombie, or another process that took its id):
  /// then it starts under a new name, which JACK_DEFAULT_SERVER takes, and says so.
  bool Start();

 private:
  enum class Launch { kUp, kNameTaken, kFailed };
  /// Starts jackd under the current name; says why when it does not answer.
  Launch LaunchServer();
  /// Takes a new name for the next server, saying why the current one cannot serve.
  void Rename(const std::string& why);
  void UseName(const std::string& name);
  /// Reaps the killed servers that had not ended, waiting up to `within` for each.
  void ReapLingering(std::chrono::milliseconds within);
  /// Frees the entries that killed servers left in the table of servers, each by a short run of a
  /// server of its name, once no process holds it.
  void FreeLeftEntries();
  /// Says on standard error that the server `what`, and what the system shows of its process.
  void Report(const std::string& what) const;

  const std::string m_run;                  // the run's server, after which names are made
  std::string m_name;
  std::vector<std::string> m_names;         // every name taken, whose semaphores go with the object
  std::vector<std::string> m_leftEntries;   // names whose entry a killed server left, or a process holds
  std::vector<pid_t> m_lingering;           // killed servers not reaped yet
  std::optional<std::string> m_before;
  pid_t m_pid = -1;
  bool m_up = false;
  bool m_stopped = false;
};

/// Starts `args` (the program first, found on PATH) with `actions`, or with standard output and
/// error going nowhere; -1 when it cannot start.
pid_t Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions = nullptr);

/// The index of the first name that contains `part`; -1 when none does.
int IndexOf(const std::vector<std::string>& names, const std::string& part);

/// Waits up to `ms` for `done`, asking every 5 ms; its last answer.
template <typename Done>
bool WaitUntil(Done done, int ms = kPatienceMs) {
  for (int waited = 0; !done() && waited < ms; waited += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

/// The index of the first name of `list()` that contains `part`, asking again while there is none
/// (a server that is stopped or just continued lists nothing yet); -1 after kPatienceMs.
template <typename List>
int IndexOnceListed(List list, const std::string& part) {
  int index = -1;
  WaitUntil([&] { return (index = IndexOf(list(), part)) >= 0; });
  return index;
}

}  // namespace jacktest
