// Test helpers on a JACK server: the helper process's ports, and a server of a test's own.
#include "JackPorts.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "ServerEvidence.h"
#include "tests/ReapWithin.h"

namespace jacktest {

namespace {

// How long a helper process is waited for before it is killed: far more than it takes.
constexpr std::chrono::milliseconds kHelperLimit{15000};
constexpr std::chrono::milliseconds kServerLimit{15000};
constexpr std::chrono::milliseconds kAnswersLimit{30000};

std::string Hex(const Message& message) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : message) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

Message Bytes(const std::string& hex) {
  Message bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

pid_t Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  if (!actions) {
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], actions ? actions : &quiet, nullptr, argv.data(), environ);
  if (!actions) posix_spawn_file_actions_destroy(&quiet);
  return spawned == 0 ? pid : -1;
}

namespace {

// Asked by a client of another process, named after it (jack_wait's clients share one name, and
// two at once on two servers of the machine make one fail while its server runs). Where it does
// not answer, `why` says how the asking ended.
bool ServerAnswers(std::string& why) {
  const pid_t pid = Spawn({JACK_ANSWERS, "10"});
  int status = 0;
  if (pid <= 0) {
    why = "jack-answers could not run";
    return false;
  }
  if (!testwait::ReapWithin(pid, kAnswersLimit, &status)) {
    why = "jack-answers did not end within " + std::to_string(kAnswersLimit.count()) + " ms and was killed";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = WIFSIGNALED(status) ? "jack-answers ended with signal " + std::to_string(WTERMSIG(status))
                            : "no answer within 10 s (jack-answers ended with status " +
                                  std::to_string(WEXITSTATUS(status)) + ")";
  return false;
}

std::string Ms(std::chrono::milliseconds time) { return std::to_string(time.count()) + " ms"; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

PortHost::PortHost() {
  // A helper that ended must not end the test with it.
  signal(SIGPIPE, SIG_IGN);
  std::string clock = std::filesystem::temp_directory_path() / "trillot-jack-clock-XXXXXX";
  const int file = mkstemp(clock.data());
  if (file < 0 || ftruncate(file, 2 * sizeof(uint32_t)) != 0) throw std::runtime_error("jack_port_host: no clock file");
  void* mapped = mmap(nullptr, 2 * sizeof(uint32_t), PROT_READ, MAP_SHARED, file, 0);
  close(file);
  if (mapped == MAP_FAILED) throw std::runtime_error("jack_port_host: no clock file");
  m_clockFile = clock;
  m_clock = static_cast<const uint32_t*>(mapped);
  int commands[2];
  int events[2];
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(events, O_CLOEXEC) != 0)
    throw std::runtime_error("jack_port_host: no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, events[1], STDOUT_FILENO);
  m_pid = Spawn({JACK_PORT_HOST, m_clockFile}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(commands[0]);
  close(events[1]);
  m_commands = commands[1];
  m_events = events[0];
  if (m_pid > 0) m_reader = std::thread([this] { Read(); });
  try {
    if (m_pid <= 0) throw std::runtime_error("jack_port_host could not start");
    WaitForLine("ready");
  } catch (...) {
    End();
    throw;
  }
  m_client = "Test ports " + std::to_string(m_pid);
}

PortHost::~PortHost() { End(); }

// The helper ends once its standard input does; one that does not (libjack's close of a client
// whose server went can block) is killed, so that no test waits on it for good.
void PortHost::End() {
  close(m_commands);
  if (m_pid > 0 && !testwait::ReapWithin(m_pid, kHelperLimit)) {
    std::fprintf(stderr, "jack_port_host (process %d) did not end within %lld ms and was killed\n", static_cast<int>(m_pid),
                 static_cast<long long>(kHelperLimit.count()));
  }
  if (m_reader.joinable()) m_reader.join();
  close(m_events);
  munmap(const_cast<uint32_t*>(m_clock), 2 * sizeof(uint32_t));
  unlink(m_clockFile.c_str());
}

uint32_t PortHost::ServerMs() const {
  const uint32_t frames = std::atomic_ref<uint32_t>(*const_cast<uint32_t*>(m_clock)).load();
  const uint32_t rate = std::atomic_ref<uint32_t>(*const_cast<uint32_t*>(m_clock + 1)).load();
  return rate == 0 ? 0 : static_cast<uint32_t>(uint64_t{frames} * 1000 / rate);
}

void PortHost::AddInput(const std::string& port) { Command("in|" + port, "ok|in|" + port); }

void PortHost::AddOutput(const std::string& port) { Command("out|" + port, "ok|out|" + port); }

void PortHost::Answer(const std::string& in, const std::string& out, const Message& request, const Message& reply) {
  Command("answer|" + in + "|" + out + "|" + Hex(request) + "|" + Hex(reply), "ok|answer");
}

void PortHost::Play(const std::string& out, const Message& message) { Command("play|" + out + "|" + Hex(message), ""); }

std::vector<Message> PortHost::WaitFor(const std::string& in, size_t count, int ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_received[in].size() >= count || m_ended; });
  return m_received[in];
}

bool PortHost::WaitForMessage(const std::string& in, const Message& message) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] {
    const std::vector<Message>& got = m_received[in];
    return std::find(got.begin(), got.end(), message) != got.end() || m_ended;
  }) && !m_ended;
}

std::vector<Message> PortHost::Received(const std::string& in) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received[in];
}

std::vector<uint32_t> PortHost::ArrivalFrames(const std::string& in) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_frames[in];
}

int PortHost::Xruns() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_xruns;
}

bool PortHost::Gone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_gone;
}

void PortHost::Command(const std::string& line, const std::string& answer) {
  const std::string text = line + "\n";
  if (write(m_commands, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("jack_port_host took no command: " + line);
  if (!answer.empty()) WaitForLine(answer);
}

void PortHost::WaitForLine(const std::string& line) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const bool answered = m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] {
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end() || m_ended;
  });
  const auto found = std::find(m_lines.begin(), m_lines.end(), line);
  if (!answered || found == m_lines.end()) throw std::runtime_error("jack_port_host did not answer \"" + line + "\"");
  m_lines.erase(found);
}

void PortHost::Read() {
  std::string pending;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(m_events, chunk, sizeof chunk);
    if (got <= 0) break;
    pending.append(chunk, static_cast<size_t>(got));
    size_t end = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind("got|", 0) == 0) {
        const size_t frame = line.find('|', 4);
        const size_t bytes = line.find('|', frame + 1);
        const std::string port = line.substr(4, frame - 4);
        m_received[port].push_back(Bytes(line.substr(bytes + 1)));
        m_frames[port].push_back(static_cast<uint32_t>(std::stoul(line.substr(frame + 1, bytes - frame - 1))));
      } else if (line == "xrun") {
        ++m_xruns;
      } else if (line == "gone") {
        m_gone = true;
      } else {
        m_lines.push_back(line);
      }
    }
    m_changed.notify_all();
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ended = true;
  m_changed.notify_all();
}

VirtualBoard::VirtualBoard(PortHost& host, std::string outName, std::string inName)
    : m_host(host), m_out(std::move(outName)), m_in(std::move(inName)) {
  host.AddInput(m_out);
  host.AddOutput(m_in);
}

namespace {

std::string RunServer() {
  const char* run = std::getenv("JACK_DEFAULT_SERVER");
  return run ? run : "trillot";
}

// Names differ from one object to the next, and from one start to the next once a name cannot
// serve again, across the test's process.
std::string NewName(const std::string& run) {
  static std::atomic<unsigned> made{0};
  return run + "-own-" + std::to_string(getpid()) + "-" + std::to_string(++made);
}

/// The process id that the table of servers holds for server `name`: 0 when it has no entry of
/// that name, -1 when it cannot be read.
pid_t EntryOf(const std::string& name) {
  const auto table = ServerTable();
  if (!table) return -1;
  const auto entry = table->find(name);
  return entry == table->end() ? 0 : entry->second;
}

/// Who holds the entry of server `name` in the table of servers, for a message.
std::string HolderOf(const std::string& name) {
  const pid_t holder = EntryOf(name);
  if (holder < 0) return "the table of servers cannot be read\n";
  if (holder == 0) return "the table of servers has no entry of it now\n";
  return "its entry is held by " + ProcessReport(holder);
}

}  // namespace

OwnJackServer::OwnJackServer() : m_run(RunServer()) {
  if (const char* before = std::getenv("JACK_DEFAULT_SERVER")) m_before = before;
  UseName(NewName(m_run));
  Start();
}

OwnJackServer::~OwnJackServer() {
  End();
  ReapLingering(kServerLimit);
  FreeLeftEntries();
  // The clients that ended without closing (those of a killed server) leave semaphores behind.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string file = entry.path().filename().string();
    for (const std::string& name : m_names) {
      if (file.rfind("jack_sem.", 0) == 0 && file.find("_" + name + "_") != std::string::npos)
        std::filesystem::remove(entry.path(), error);
    }
  }
  if (m_before)
    setenv("JACK_DEFAULT_SERVER", m_before->c_str(), 1);
  else
    unsetenv("JACK_DEFAULT_SERVER");
}

// libjack refuses a name whose entry a process holds; the entry of a killed server that has gone
// is taken over, and freed as the new server ends.
bool OwnJackServer::Start() {
  ReapLingering(std::chrono::milliseconds(0));
  const pid_t holder = EntryOf(m_name);
  if (holder > 0 && ProcessExists(holder)) Rename(HolderOf(m_name));
  Launch launched = LaunchServer();
  // Taken between the look and the start, or in a table this process cannot read.
  if (launched == Launch::kNameTaken) {
    End();
    Rename("jackd found it taken; " + HolderOf(m_name));
    launched = LaunchServer();
  }
  if (launched == Launch::kNameTaken) std::fprintf(stderr, "%s", HolderOf(m_name).c_str());
  if (launched == Launch::kUp) std::erase(m_leftEntries, m_name);
  return launched == Launch::kUp;
}

// What the server says goes to a file of its own, shown with the reason when it does not answer.
OwnJackServer::Launch OwnJackServer::LaunchServer() {
  const std::string log = std::filesystem::temp_directory_path() / ("trillot-own-jackd-" + std::to_string(getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  m_pid = Spawn({"jackd", "-n", m_name, "--no-realtime", "-S", "-t", "5000", "-d", "dummy", "-r", "48000", "-p", "256"},
                &actions);
  posix_spawn_file_actions_destroy(&actions);
  m_stopped = false;
  std::string why = "jackd could not run";
  m_up = m_pid > 0 && ServerAnswers(why);
  const std::string said = m_up ? "" : ReadAll(log);
  unlink(log.c_str());
  if (m_up) return Launch::kUp;
  std::fprintf(stderr, "JACK server \"%s\" of the test's own: %s; jackd said:\n%s\n", m_name.c_str(), why.c_str(),
               said.c_str());
  return said.find("already active") != std::string::npos ? Launch::kNameTaken : Launch::kFailed;
}

void OwnJackServer::Rename(const std::string& why) {
  const std::string old = m_name;
  if (std::find(m_leftEntries.begin(), m_leftEntries.end(), old) == m_leftEntries.end()) m_leftEntries.push_back(old);
  UseName(NewName(m_run));
  std::fprintf(stderr,
               "JACK server \"%s\" of the test's own cannot start again under that name, and starts as \"%s\": %s",
               old.c_str(), m_name.c_str(), why.c_str());
  std::fflush(stderr);
}

void OwnJackServer::UseName(const std::string& name) {
  m_name = name;
  m_names.push_back(name);
  setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
}

void OwnJackServer::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  if (std::find(m_leftEntries.begin(), m_leftEntries.end(), m_name) == m_leftEntries.end())
    m_leftEntries.push_back(m_name);
  if (!testwait::EndedWithin(m_pid, kServerLimit)) {
    Report("has not ended within " + Ms(kServerLimit) + " of SIGKILL");
    m_lingering.push_back(m_pid);
  }
  m_pid = -1;
  m_up = false;
  m_stopped = false;
}

void OwnJackServer::Stop() {
  if (m_pid > 0 && kill(m_pid, SIGSTOP) == 0) m_stopped = true;
}

void OwnJackServer::Continue() {
  if (m_pid > 0 && kill(m_pid, SIGCONT) == 0) m_stopped = false;
}

void OwnJackServer::End() {
  if (m_pid <= 0) return;
  if (m_stopped) Continue();
  kill(m_pid, SIGTERM);
  // After a client crashed, jackd may take several seconds to end on a busy machine.
  if (testwait::EndedWithin(m_pid, kServerLimit)) {
    m_pid = -1;
    m_up = false;
    return;
  }
  Report("did not end within " + Ms(kServerLimit) + " of SIGTERM and is killed");
  Kill();
}

void OwnJackServer::ReapLingering(std::chrono::milliseconds within) {
  std::erase_if(m_lingering, [&](pid_t pid) {
    if (testwait::EndedWithin(pid, within)) return true;
    if (within.count() > 0) {
      std::fprintf(stderr, "a JACK server of the test's own killed before has not ended within another %s: %s",
                   Ms(within).c_str(), ProcessReport(pid).c_str());
    }
    return false;
  });
}

// As scripts/with-jack does for a server it had to kill: the table holds eight entries, and one
// left by each killed server would soon keep every server of the machine from starting.
void OwnJackServer::FreeLeftEntries() {
  const std::vector<std::string> left = std::exchange(m_leftEntries, {});
  for (const std::string& name : left) {
    const pid_t holder = EntryOf(name);
    if (holder == 0) continue;
    if (holder > 0 && ProcessExists(holder)) {
      std::fprintf(stderr, "the entry of JACK server \"%s\" stays in the table of servers, held by %s", name.c_str(),
                   ProcessReport(holder).c_str());
      continue;
    }
    UseName(name);
    LaunchServer();
    End();
  }
}

void OwnJackServer::Report(const std::string& what) const {
  std::fprintf(stderr, "JACK server \"%s\" of the test's own %s: %s", m_name.c_str(), what.c_str(),
               ProcessReport(m_pid).c_str());
  std::fflush(stderr);
}

int IndexOf(const std::vector<std::string>& names, const std::string& part) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

}  // namespace jacktest
