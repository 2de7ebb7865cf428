// jack_port_host: the ports the JACK tests stand up for an external keyboard, a synthesizer and a
// board, on a client of a process of their own, so that the program under test is the only JACK
// client in its process (libjack is not safe against one process opening and closing several).
//
// Commands, one a line on standard input, fields apart by '|' (port names hold spaces), messages
// as hex digits ("903C40"):
//   in|NAME                           registers an input port; answers "ok|in|NAME"
//   out|NAME                          registers an output port; answers "ok|out|NAME"
//   answer|IN|OUT|REQUEST|REPLY       when IN receives REQUEST, OUT plays REPLY; answers "ok|answer"
//   play|OUT|MESSAGE                  OUT plays MESSAGE in the next cycle
// Events on standard output: "ready" once the client runs, "got|IN|FRAME|MESSAGE" for each
// message an input receives (FRAME: the server's frame time it arrived at), "xrun" for each xrun
// of the server, "gone" when the server shut the client down. The client closes when standard
// input ends.
// With a file name as its argument, it keeps the server's frame time at the start of each cycle
// and the sample rate there, as two 32-bit numbers: the server's own clock, for the tests.
#include <jack/jack.h>
#include <fcntl.h>
#include <jack/midiport.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Message = std::vector<uint8_t>;

struct Port {
  std::string name;
  jack_port_t* port = nullptr;
  bool input = false;
  std::deque<Message> queue;  // what an output plays next
};

struct Host {
  std::mutex mutex;  // the ports, queues, answers and lines below
  std::vector<std::unique_ptr<Port>> ports;
  std::map<std::pair<std::string, Message>, std::pair<Port*, Message>> answers;
  std::deque<std::string> lines;  // for standard output
  std::condition_variable linesWaiting;
  bool ending = false;
};

Host g_host;

std::string Hex(const uint8_t* data, size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

Message Bytes(const std::string& hex) {
  Message bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Called holding g_host.mutex.
void Say(std::string line) {
  g_host.lines.push_back(std::move(line));
  g_host.linesWaiting.notify_one();
}

void SayNow(std::string line) {
  std::lock_guard<std::mutex> lock(g_host.mutex);
  Say(std::move(line));
}

jack_client_t* g_client = nullptr;
uint32_t* g_clock = nullptr;  // frame time, sample rate; shared with the test
std::atomic<bool> g_cycled{false};
std::atomic<bool> g_gone{false};

void Receive(Port& port, jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port.port, frames);
  const jack_nframes_t cycleStart = jack_last_frame_time(g_client);
  const uint32_t count = buffer ? jack_midi_get_event_count(buffer) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event{};
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
    const Message message(event.buffer, event.buffer + event.size);
    Say("got|" + port.name + "|" + std::to_string(cycleStart + event.time) + "|" + Hex(message.data(), message.size()));
    auto answer = g_host.answers.find({port.name, message});
    if (answer != g_host.answers.end()) answer->second.first->queue.push_back(answer->second.second);
  }
}

void Play(Port& port, jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port.port, frames);
  if (!buffer) return;
  jack_midi_clear_buffer(buffer);
  while (!port.queue.empty() && jack_midi_event_write(buffer, 0, port.queue.front().data(), port.queue.front().size()) == 0)
    port.queue.pop_front();
}

// A test stand-in: it locks what the main thread shares with it, briefly.
int OnProcess(jack_nframes_t frames, void*) {
  if (g_clock) std::atomic_ref<uint32_t>(g_clock[0]).store(jack_last_frame_time(g_client));
  g_cycled = true;
  std::lock_guard<std::mutex> lock(g_host.mutex);
  for (auto& port : g_host.ports)
    if (port->input) Receive(*port, frames);
  for (auto& port : g_host.ports)
    if (!port->input) Play(*port, frames);
  return 0;
}

int OnXrun(void*) {
  SayNow("xrun");
  return 0;
}

void OnShutdown(void*) {
  g_gone = true;
  SayNow("gone");
}

void Write() {
  std::unique_lock<std::mutex> lock(g_host.mutex);
  for (;;) {
    g_host.linesWaiting.wait(lock, [] { return !g_host.lines.empty() || g_host.ending; });
    if (g_host.lines.empty()) return;
    std::deque<std::string> lines;
    lines.swap(g_host.lines);
    lock.unlock();
    for (const std::string& line : lines) std::cout << line << '\n';
    std::cout.flush();
    lock.lock();
  }
}

// Ports are registered on the running client and never unregistered while it runs: libjack's
// notification thread walks the port list of a running client.
void AddPort(jack_client_t* client, const std::string& name, bool input) {
  jack_port_t* registered =
      jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
  std::lock_guard<std::mutex> lock(g_host.mutex);
  if (!registered) {
    Say("failed|" + name);
    return;
  }
  auto port = std::make_unique<Port>();
  port->name = name;
  port->port = registered;
  port->input = input;
  g_host.ports.push_back(std::move(port));
  Say(std::string(input ? "ok|in|" : "ok|out|") + name);
}

Port* Find(const std::string& name) {
  for (auto& port : g_host.ports)
    if (port->name == name) return port.get();
  return nullptr;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '|')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

void Run(jack_client_t* client, const std::string& line) {
  const std::vector<std::string> f = Fields(line);
  if ((f[0] == "in" || f[0] == "out") && f.size() == 2) return AddPort(client, f[1], f[0] == "in");
  std::lock_guard<std::mutex> lock(g_host.mutex);
  if (f[0] == "play" && f.size() == 3) {
    if (Port* port = Find(f[1])) port->queue.push_back(Bytes(f[2]));
    return;
  }
  if (f[0] == "answer" && f.size() == 5) {
    if (Port* port = Find(f[2])) g_host.answers[{f[1], Bytes(f[3])}] = {port, Bytes(f[4])};
    return Say("ok|answer");
  }
  Say("unknown|" + line);
}

void Quiet(const char*) {}

// Tries at opening the client, 50 ms apart: a minute, the tests' patience with the server.
constexpr int kOpenTries = 1200;
constexpr useconds_t kOpenRetryUs = 50000;
// libjack's close of a client whose server has ended can block for good (a lock of its own, held
// by a thread waiting for the server): past this, the helper ends without it.
constexpr auto kCloseLimit = std::chrono::seconds(5);

// A running client leaves the graph before it closes; one whose server went only closes, as the
// program's own client does. The close runs on a thread of its own, so that the helper ends in
// any case; the kernel then closes what libjack held.
void CloseClient(jack_client_t* client, bool running) {
  std::mutex mutex;
  std::condition_variable closed;
  bool done = false;
  std::thread closer([&] {
    if (running && !g_gone) jack_deactivate(client);
    jack_client_close(client);
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    closed.notify_one();
  });
  std::unique_lock<std::mutex> lock(mutex);
  if (closed.wait_for(lock, kCloseLimit, [&] { return done; })) {
    lock.unlock();
    closer.join();
    return;
  }
  std::fprintf(stderr, "jack_port_host: libjack's close of the client (its server %s) did not return within %lld s; "
               "the helper ends without it\n",
               g_gone ? "gone" : "running", static_cast<long long>(kCloseLimit.count()));
  std::fflush(stderr);
  std::_Exit(running ? 0 : 1);
}

}  // namespace

// The clock file, mapped; null without one.
uint32_t* MapClock(const char* path) {
  const int file = open(path, O_RDWR);
  if (file < 0) return nullptr;
  void* mapped = mmap(nullptr, 2 * sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  close(file);
  return mapped == MAP_FAILED ? nullptr : static_cast<uint32_t*>(mapped);
}

int main(int argc, char** argv) {
  // What libjack says goes to the test's own output otherwise; the server's log tells the same.
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  std::thread writer(Write);
  const std::string name = "Test ports " + std::to_string(getpid());
  // A server just continued after a stop may refuse new clients for a while.
  jack_client_t* client = nullptr;
  for (int tries = 0; !client && tries < kOpenTries; ++tries) {
    if (tries > 0) usleep(kOpenRetryUs);
    jack_status_t status{};
    client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  }
  g_client = client;
  if (client && argc > 1 && (g_clock = MapClock(argv[1])))
    std::atomic_ref<uint32_t>(g_clock[1]).store(jack_get_sample_rate(client));
  bool running = client && jack_set_process_callback(client, OnProcess, nullptr) == 0 &&
                 jack_set_xrun_callback(client, OnXrun, nullptr) == 0;
  if (running) {
    jack_on_shutdown(client, OnShutdown, nullptr);
    running = jack_activate(client) == 0;
  }
  // Ready once a cycle has run: the clock has started.
  while (running && !g_cycled && !g_gone) usleep(1000);
  SayNow(running && g_cycled ? "ready" : "failed");
  if (running) {
    std::string line;
    while (std::getline(std::cin, line)) Run(client, line);
  }
  if (client) CloseClient(client, running);
  {
    std::lock_guard<std::mutex> lock(g_host.mutex);
    g_host.ending = true;
    g_host.linesWaiting.notify_one();
  }
  writer.join();
  return running ? 0 : 1;
}
