// The MIDI port layer when its JACK server is killed, stalled or restarted while outputs, an
// input forwarding to an output and the port lists are in use (run under scripts/with-jack; each
// case runs a server of its own).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "CaseTrace.h"
#include "JackCallLog.h"
#include "JackPorts.h"
#include "platform/midi/RtMidiBackend.h"

namespace {

using jacktest::IndexOf;
using jacktest::Message;
using std::chrono::milliseconds;

constexpr milliseconds kCloseBound{100};

void AddPorts(jacktest::PortHost& host) {
  host.AddInput("synth-1");
  host.AddInput("synth-2");
  host.AddInput("thru-synth");
  host.AddOutput("keyboard");
}

/// Two outputs, and an input that forwards to a third output, as the engine and the thru hold
/// them.
struct Opened {
  std::shared_ptr<platform::IMidiOutput> out1;
  std::shared_ptr<platform::IMidiOutput> out2;
  std::shared_ptr<platform::IMidiOutput> thruOut;
  std::unique_ptr<platform::IMidiInput> in;
  std::shared_ptr<std::atomic<int>> heard = std::make_shared<std::atomic<int>>(0);
};

Opened OpenAll(platform::RtMidiBackend& backend) {
  const std::vector<std::string> outputs = backend.OutputNames();
  const std::vector<std::string> inputs = backend.InputNames();
  Opened opened;
  opened.out1 = backend.OpenOutput(IndexOf(outputs, "synth-1"));
  opened.out2 = backend.OpenOutput(IndexOf(outputs, "synth-2"));
  opened.thruOut = backend.OpenOutput(IndexOf(outputs, "thru-synth"));
  opened.in = backend.OpenInput(IndexOf(inputs, "keyboard"), [heard = opened.heard](const uint8_t*, size_t) { ++*heard; });
  EXPECT_TRUE(opened.out1 && opened.out2 && opened.thruOut && opened.in) << "not every port opened";
  if (opened.in && opened.thruOut) {
    EXPECT_TRUE(opened.in->Connect(opened.thruOut));
  }
  return opened;
}

Message Note(uint8_t key) { return {0x90, key, 0x40}; }

/// The last of `count` messages that input `in` got, once it has; none when it never had them.
Message NthArrival(jacktest::PortHost& host, const std::string& in, size_t count) {
  const std::vector<Message> got = host.WaitFor(in, count);
  return got.size() >= count ? got[count - 1] : Message{};
}

/// Each output carries a note to its synthesizer, and the keyboard's note reaches the input's
/// callback and is forwarded.
void ExpectFlowing(jacktest::PortHost& host, Opened& opened, uint8_t key) {
  if (!opened.out1 || !opened.out2 || !opened.in) return;
  const size_t before1 = host.Received("synth-1").size();
  const size_t before2 = host.Received("synth-2").size();
  const size_t beforeThru = host.Received("thru-synth").size();
  const int heard = *opened.heard;
  EXPECT_TRUE(opened.out1->Send(Note(key)));
  EXPECT_TRUE(opened.out2->Send(Note(key)));
  host.Play("keyboard", Note(key));
  EXPECT_EQ(NthArrival(host, "synth-1", before1 + 1), Note(key));
  EXPECT_EQ(NthArrival(host, "synth-2", before2 + 1), Note(key));
  EXPECT_EQ(NthArrival(host, "thru-synth", beforeThru + 1), Note(key));
  EXPECT_TRUE(jacktest::WaitUntil([&] { return *opened.heard > heard; }));
}

template <typename Port>
milliseconds CloseTime(Port& port) {
  const auto start = std::chrono::steady_clock::now();
  port->Close();
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

void ExpectAllLost(Opened& opened) {
  const Message note = Note(1);
  for (const auto& out : {opened.out1, opened.out2, opened.thruOut}) {
    EXPECT_FALSE(out->IsOpen());
    EXPECT_FALSE(out->Send(note));
  }
  EXPECT_FALSE(opened.in->IsOpen());
  EXPECT_FALSE(opened.in->Connect(opened.thruOut));
}

void ExpectClosedAtOnce(Opened& opened) {
  EXPECT_LT(CloseTime(opened.in), kCloseBound);
  for (auto* out : {&opened.out1, &opened.out2, &opened.thruOut}) {
    EXPECT_LT(CloseTime(*out), kCloseBound);
    EXPECT_FALSE((*out)->IsOpen());
  }
  EXPECT_FALSE(opened.in->IsOpen());
}

class JackServerLoss : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Up()) << "a JACK server of the test's own could not start";
    host = std::make_unique<jacktest::PortHost>();
    AddPorts(*host);
    backend = std::make_unique<platform::RtMidiBackend>();
    opened = OpenAll(*backend);
    ExpectFlowing(*host, opened, 1);
  }
  void TearDown() override {
    opened = {};
    backend.reset();
    host.reset();
  }

  /// A server runs again with the same ports: the port lists show them, and everything opens
  /// again and carries messages.
  void ExpectReopened() {
    host = std::make_unique<jacktest::PortHost>();
    AddPorts(*host);
    EXPECT_GE(IndexOf(backend->OutputNames(), "synth-1"), 0);
    EXPECT_GE(IndexOf(backend->InputNames(), "keyboard"), 0);
    Opened again = OpenAll(*backend);
    ExpectFlowing(*host, again, 3);
  }

  jacktest::OwnJackServer server;
  std::unique_ptr<jacktest::PortHost> host;
  std::unique_ptr<platform::RtMidiBackend> backend;
  Opened opened;
};

// Killed: every port reports that it is not open and sends fail; with no server the lists are
// empty and nothing opens; every close returns at once; once a server runs, all opens again.
TEST_F(JackServerLoss, Killed) {
  server.Kill();
  ASSERT_TRUE(jacktest::WaitUntil([&] { return !opened.out1->IsOpen(); })) << "an output of a killed server is open";
  ExpectAllLost(opened);
  EXPECT_TRUE(backend->OutputNames().empty());
  EXPECT_TRUE(backend->InputNames().empty());
  EXPECT_EQ(backend->OpenOutput(0), nullptr);
  EXPECT_EQ(backend->OpenInput(0, nullptr), nullptr);
  ExpectClosedAtOnce(opened);
  host.reset();
  ASSERT_TRUE(server.Start());
  ExpectReopened();
}

// Stalled for ten seconds: a send meanwhile is queued, a list is answered, a close returns at
// once; then nothing was lost, what was queued arrives, and everything works on.
TEST_F(JackServerLoss, Stalled) {
  server.Stop();
  EXPECT_TRUE(opened.out1->Send(Note(2))) << "a send while the server is stopped is queued";
  EXPECT_GE(IndexOf(backend->OutputNames(), "synth-2"), 0);
  EXPECT_LT(CloseTime(opened.out2), kCloseBound) << "closed while the server is stopped";
  std::this_thread::sleep_for(std::chrono::seconds(10));
  server.Continue();
  EXPECT_EQ(NthArrival(*host, "synth-1", 2), Note(2));
  EXPECT_TRUE(opened.out1->IsOpen());
  EXPECT_TRUE(opened.thruOut->IsOpen());
  EXPECT_TRUE(opened.in->IsOpen());
  opened.out2 = backend->OpenOutput(IndexOf(backend->OutputNames(), "synth-2"));
  ASSERT_NE(opened.out2, nullptr);
  ExpectFlowing(*host, opened, 3);
  ExpectClosedAtOnce(opened);
  Opened again = OpenAll(*backend);
  ExpectFlowing(*host, again, 4);
}

// Ended and started again at once: the ports of the old server report that they are not open
// and sends fail, closes return at once, and everything opens on the new server.
TEST_F(JackServerLoss, Restarted) {
  server.End();
  ASSERT_TRUE(server.Start());
  host.reset();
  ASSERT_TRUE(jacktest::WaitUntil([&] { return !opened.out1->IsOpen(); })) << "an output of an ended server is open";
  ExpectAllLost(opened);
  ExpectClosedAtOnce(opened);
  ExpectReopened();
}

// libjack marks the server gone before it runs the client's shutdown callback: a call that fails
// meanwhile records the loss itself. The lost client is closed before a new one opens, and its
// ports report that they are not open.
TEST(JackServerLossFound, ByAFailedCallWhileTheShutdownCallbackIsLate) {
  jacktest::OwnJackServer server;
  ASSERT_TRUE(server.Up()) << "a JACK server of the test's own could not start";
  auto host = std::make_unique<jacktest::PortHost>();
  host->AddInput("synth-l");
  jacktest::LateShutdownCallbacks late;
  platform::RtMidiBackend backend;
  const size_t start = jacktest::JackCallMark();
  const int index = IndexOf(backend.OutputNames(), "synth-l");
  std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutput(index);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Send(Note(1)));
  uint64_t client = 0;
  for (const jacktest::JackCall& call : jacktest::JackCallsSince(start))
    if (call.kind == jacktest::JackCallKind::Open) client = call.client;
  ASSERT_NE(client, 0u);

  server.Kill();
  host.reset();
  ASSERT_TRUE(late.WaitUntilOneIsHeld(std::chrono::seconds(10))) << "libjack never saw its server go";
  const size_t mark = jacktest::JackCallMark();
  // A second output of the device needs a port of its own, which the gone server cannot give.
  EXPECT_EQ(backend.OpenOutput(index), nullptr);
  EXPECT_FALSE(out->IsOpen());
  EXPECT_FALSE(out->Send(Note(2)));

  ASSERT_TRUE(server.Start());
  host = std::make_unique<jacktest::PortHost>();
  host->AddInput("synth-l");
  std::shared_ptr<platform::IMidiOutput> again = backend.OpenOutput(IndexOf(backend.OutputNames(), "synth-l"));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->Send(Note(3)));
  EXPECT_EQ(host->WaitFor("synth-l", 1), std::vector<Message>{Note(3)});
  int closes = 0;
  bool openedAfterClose = false;
  bool openedBeforeClose = false;
  for (const jacktest::JackCall& call : jacktest::JackCallsSince(mark)) {
    if (call.kind == jacktest::JackCallKind::Close && call.client == client) ++closes;
    if (call.kind == jacktest::JackCallKind::Open) (closes > 0 ? openedAfterClose : openedBeforeClose) = true;
  }
  EXPECT_EQ(closes, 1) << "the lost client is closed once";
  EXPECT_FALSE(openedBeforeClose) << "a client opened while the lost one was still open";
  EXPECT_TRUE(openedAfterClose);
}

// A message has left only once the server has finished the cycle that took it from the output:
// a server killed before it finishes that cycle never carried the message, and the output says
// so; one that finishes it carries the message, and the output says it has left.
TEST(JackMidiClientDelivery, AMessageHasLeftOnlyOnceTheServerFinishedTheCycleThatTookIt) {
  for (const bool killed : {true, false}) {
    const jacktest::CaseTrace trace(killed ? "killed during the cycle" : "the cycle finishes");
    jacktest::OwnJackServer server;
    ASSERT_TRUE(server.Up()) << "a JACK server of the test's own could not start";
    auto host = std::make_unique<jacktest::PortHost>();
    host->AddInput("synth-c");
    platform::RtMidiBackend backend;
    std::shared_ptr<platform::IMidiOutput> out =
        backend.OpenOutput(jacktest::IndexOnceListed([&] { return backend.OutputNames(); }, "synth-c"));
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Send(Note(1)));
    EXPECT_EQ(NthArrival(*host, "synth-c", 1), Note(1));
    EXPECT_TRUE(jacktest::WaitUntil([&] { return out->IsDelivered(); }));

    jacktest::HeldCycle held;
    ASSERT_TRUE(held.WaitUntilHeld(std::chrono::seconds(10))) << "no cycle began";
    ASSERT_TRUE(out->Send(Note(2)));
    ASSERT_TRUE(held.Take()) << "the held cycle's callback did not return";
    EXPECT_FALSE(out->IsDelivered()) << "the cycle that took the note is not finished";
    if (killed) {
      server.Kill();
      held.Finish();
      ASSERT_TRUE(jacktest::WaitUntil([&] { return out->IsLost(); })) << "the output of a killed server is not lost";
      EXPECT_FALSE(out->IsDelivered()) << "the server went before it carried the note";
    } else {
      held.Finish();
      EXPECT_EQ(NthArrival(*host, "synth-c", 2), Note(2));
      EXPECT_TRUE(jacktest::WaitUntil([&] { return out->IsDelivered(); }));
    }
  }
}

}  // namespace
