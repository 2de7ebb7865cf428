// How long the program's own JACK client takes to close once its server has gone, and whether it
// ever blocks (run under scripts/with-jack): rounds of a board play on a server of its own, the
// server ended (SIGTERM) or killed (SIGKILL) while the song plays, the next call on the port
// layer (which closes the lost client), Stop, a server started again and a Play on it.
//   engine_jack_loss_rounds [ROUNDS (20)]
// Prints the figures; exits 1 when a round went wrong, and aborts, naming the step, when one
// step takes more than a minute.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "JackPorts.h"
#include "device/MidiOutCtrl.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/midi/RtMidiBackend.h"
#include "song/document/KZ1Doc.h"

namespace {

using Clock = std::chrono::steady_clock;

const jacktest::Message kStart = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x03, 0x01, 0xF7};
constexpr auto kStepLimit = std::chrono::seconds(60);

/// Aborts the run, naming the step, when a step takes longer than kStepLimit.
class StepWatch {
 public:
  StepWatch()
      : m_thread([this] {
          while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto since = Clock::now() - Clock::time_point(Clock::duration(m_since.load()));
            if (m_step.load() && since > kStepLimit) {
              std::fprintf(stderr, "rounds: round %d: %s took more than %lld s\n", m_round.load(), m_step.load(),
                           static_cast<long long>(kStepLimit.count()));
              std::fflush(stderr);
              std::abort();
            }
          }
        }) {}
  ~StepWatch() {
    m_done = true;
    m_thread.join();
  }
  /// Starts timing `step` of round `round`; the milliseconds the step before took.
  void Begin(int round, const char* step) {
    m_round = round;
    m_since = Clock::now().time_since_epoch().count();
    m_step = step;
  }
  double Lap() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - Clock::time_point(Clock::duration(m_since.load())))
        .count();
  }

 private:
  std::atomic<bool> m_done{false};
  std::atomic<int> m_round{0};
  std::atomic<const char*> m_step{nullptr};
  std::atomic<Clock::rep> m_since{0};
  std::thread m_thread;
};

struct Figures {
  std::vector<double> close, play, stop;
  int rounds = 0;
  int wrong = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void Print(const char* how, const Figures& f) {
  auto line = [](const char* what, const std::vector<double>& v) {
    std::printf("  %-38s median %7.1f ms, p99 %7.1f ms, max %7.1f ms\n", what, Percentile(v, 0.5), Percentile(v, 0.99),
                v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
  };
  std::printf("server %s under a playing client: %d rounds, %d went wrong\n", how, f.rounds, f.wrong);
  line("the call that closes the lost client:", f.close);
  line("Stop after the loss:", f.stop);
  line("Play on the next server:", f.play);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  platform::FakeHost host;
  host.settings.chipMode = 3;
  host.profile.WriteProfileInt("Setting", "OutputFormat", 1);
  CKZ1Doc doc;
  doc.SetRefreshSuppress(0);
  for (uint32_t i = 0; i < 8; ++i) {
    const uint8_t note[3] = {0x90, static_cast<uint8_t>(60 + i), 100};
    doc.GetMidiList()->push_back(std::make_unique<CMidiMsg>(i * 96, i * 96 + 48, 3u, note, 0u));
  }
  host.registry.document = &doc;
  jacktest::OwnJackServer server;
  if (!server.Up()) return 1;
  platform::RtMidiBackend backend;
  platform::ScopedMidiBackend useBackend(backend);
  TMidiOutCtrl engine;
  Figures ended, killed;
  StepWatch watch;
  for (int round = 1; round <= rounds; ++round) {
    const bool kill = round % 2 == 0;
    Figures& f = kill ? killed : ended;
    ++f.rounds;
    bool ok = true;
    {
      jacktest::PortHost ports;
      ports.AddInput("rounds-synth");
      watch.Begin(round, "listing the ports");
      const int index = jacktest::IndexOnceListed([&] { return backend.OutputNames(); }, "rounds-synth");
      ok = index >= 0 && engine.SetMidiOutDevice(index) == 1;
      watch.Begin(round, "Play");
      ok = ok && engine.Play() == 1;
      if (round > 1) f.play.push_back(watch.Lap());
      watch.Begin(round, "waiting for the song's start");
      ok = ok && ports.WaitForMessage("rounds-synth", kStart);
      watch.Begin(round, kill ? "killing the server" : "ending the server");
      if (kill) {
        server.Kill();
      } else {
        server.End();
      }
      watch.Begin(round, "waiting for the play to end with its server");
      ok = jacktest::WaitUntil([&] { return !engine.IsPlaying(); }) && ok;
      // The first call that needs the client closes the lost one (and finds no server to open a
      // new one on); Stop's stop message would be that call otherwise.
      watch.Begin(round, "the first call on the port layer after the loss, which closes the lost client");
      backend.OutputNames();
      f.close.push_back(watch.Lap());
      watch.Begin(round, "Stop");
      engine.Stop();
      f.stop.push_back(watch.Lap());
      watch.Begin(round, "ending the test's ports");
    }
    watch.Begin(round, "starting a server");
    ok = server.Start() && ok;
    watch.Begin(round, nullptr);
    if (!ok) {
      ++f.wrong;
      std::fprintf(stderr, "rounds: round %d (%s) went wrong\n", round, kill ? "SIGKILL" : "SIGTERM");
    }
    if (round % 50 == 0) {
      std::printf("%d rounds\n", round);
      std::fflush(stdout);
    }
  }
  host.registry.document = nullptr;
  Print("ended (SIGTERM)", ended);
  Print("killed (SIGKILL)", killed);
  return ended.wrong + killed.wrong == 0 ? 0 : 1;
}
