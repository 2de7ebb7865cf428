// The MIDI port layer on a real JACK server (run under scripts/with-jack).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "JackPorts.h"
#include "platform/midi/RtMidiBackend.h"

namespace {

using jacktest::IndexOf;
using jacktest::Message;

/// An output to a synthesizer port of the helper's, through a port layer of the case's own.
class OutputToSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    out = backend.OpenOutput(IndexOf(backend.OutputNames(), "synth"));
    ASSERT_NE(out, nullptr);
  }
  /// Every message sent arrived, whole and in order. The server runs in synchronous mode
  /// (scripts/with-jack), where a late client holds a cycle up instead of losing what it
  /// carried, so a loss is the program's own; the xruns are named in the failure all the same.
  void ExpectDelivered(const std::vector<Message>& sent) {
    const std::vector<Message> received = synth.WaitFor(sent.size());
    ASSERT_EQ(received.size(), sent.size()) << "the server had " << host.Xruns() << " xruns";
    for (size_t k = 0; k < sent.size(); ++k) ASSERT_EQ(received[k], sent[k]) << "message " << k;
  }

  jacktest::PortHost host;
  jacktest::VirtualSynth synth{host, "synth"};
  platform::RtMidiBackend backend;
  std::shared_ptr<platform::IMidiOutput> out;
};

/// A keyboard and a synthesizer port of the helper's, and a port layer of the case's own; the
/// keyboard can keep playing on a thread of its own while the case runs.
class KeyboardAndSynth : public ::testing::Test {
 protected:
  void TearDown() override { StopPlaying(); }
  int KeyboardIndex() { return IndexOf(backend.InputNames(), "keyboard"); }
  int SynthIndex() { return IndexOf(backend.OutputNames(), "synth"); }
  /// Plays `message` every `interval` until StopPlaying.
  void KeepPlaying(Message message, std::chrono::milliseconds interval) {
    m_playing = true;
    m_player = std::thread([this, message, interval] {
      while (m_playing) {
        keyboard.Play(message);
        std::this_thread::sleep_for(interval);
      }
    });
  }
  void StopPlaying() {
    m_playing = false;
    if (m_player.joinable()) m_player.join();
  }

  jacktest::PortHost host;
  jacktest::VirtualKeyboard keyboard{host, "keyboard"};
  jacktest::VirtualSynth synth{host, "synth"};
  platform::RtMidiBackend backend;

 private:
  std::atomic<bool> m_playing{false};
  std::thread m_player;
};

TEST_F(KeyboardAndSynth, ChoosesJackAndListsTheServersPortsButNotItsOwn) {
  EXPECT_EQ(backend.Api(), platform::MidiApi::Jack);
  std::vector<std::string> outputs = backend.OutputNames();
  std::vector<std::string> inputs = backend.InputNames();
  EXPECT_GE(IndexOf(outputs, "synth"), 0) << ::testing::PrintToString(outputs);
  EXPECT_GE(IndexOf(inputs, "keyboard"), 0) << ::testing::PrintToString(inputs);
  // Each side lists only the ports it can use.
  EXPECT_EQ(IndexOf(outputs, "keyboard"), -1);
  EXPECT_EQ(IndexOf(inputs, "synth"), -1);
  EXPECT_EQ(backend.OutputName(IndexOf(outputs, "synth")),
            outputs[static_cast<size_t>(IndexOf(outputs, "synth"))]);
  EXPECT_EQ(backend.OpenOutput(static_cast<int>(outputs.size()) + 5), nullptr);
  EXPECT_EQ(backend.OpenInput(-1, nullptr), nullptr);
  // The program's own ports are not devices: opening some leaves every index where it was.
  auto out = backend.OpenOutput(IndexOf(outputs, "synth"));
  auto in = backend.OpenInput(IndexOf(inputs, "keyboard"), nullptr);
  ASSERT_TRUE(out && in);
  EXPECT_EQ(backend.OutputNames(), outputs);
  EXPECT_EQ(backend.InputNames(), inputs);
}

Message NumberedSysEx(size_t size, uint8_t number) {
  Message sysex(size);
  sysex.front() = 0xF0;
  for (size_t i = 1; i + 1 < size; ++i) sysex[i] = static_cast<uint8_t>((i + number) % 128);
  sysex.back() = 0xF7;
  return sysex;
}

TEST_F(OutputToSynth, LongSysExSentThenClosedArrivesWhole) {
  const Message sysex = NumberedSysEx(4001, 0);
  EXPECT_TRUE(out->Send(sysex));
  out->Close();
  EXPECT_FALSE(out->IsOpen());
  EXPECT_FALSE(out->Send(sysex));
  out.reset();
  ExpectDelivered({sysex});
}

// More than one cycle carries and more than the output holds pending: Send waits for room, and
// what is pending at the close still goes out.
TEST_F(OutputToSynth, BurstLargerThanOneCycleArrivesWholeAndInOrder) {
  std::vector<Message> sent;
  for (uint8_t n = 0; n < 40; ++n) {
    sent.push_back(NumberedSysEx(4001, n));
    EXPECT_TRUE(out->Send(sent.back())) << int(n);
  }
  out->Close();
  ExpectDelivered(sent);
}

// Close while another thread sends: every message a Send accepted arrives, in order, and every
// later Send fails.
TEST_F(OutputToSynth, EverySendAcceptedBeforeCloseArrives) {
  auto nth = [](int i) { return Message{0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i / 128 % 128)}; };
  std::atomic<int> accepted{0};
  std::thread sender([&] {
    for (int i = 0; i < 16000 && out->Send(nth(i)); ++i) ++accepted;
  });
  for (int i = 0; i < 500 && accepted < 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  out->Close();
  sender.join();
  EXPECT_FALSE(out->Send(nth(0)));
  std::vector<Message> sent;
  for (int i = 0; i < accepted; ++i) sent.push_back(nth(i));
  ExpectDelivered(sent);
}

// What is sent to one device arrives in the order sent across a close and a new open, however
// little of it had gone out at the close.
TEST_F(OutputToSynth, MessagesToOneDeviceKeepTheirOrderAcrossACloseAndReopen) {
  const int index = IndexOf(backend.OutputNames(), "synth");
  std::vector<Message> sent;
  for (uint8_t round = 0; round < 20; ++round) {
    if (round > 0) out = backend.OpenOutput(index);
    ASSERT_NE(out, nullptr) << int(round);
    for (uint8_t n = 0; n < 3; ++n) {
      sent.push_back(n == 0 ? NumberedSysEx(3000, round) : Message{0x90, round, n});
      EXPECT_TRUE(out->Send(sent.back()));
    }
    out->Close();
  }
  ExpectDelivered(sent);
}

TEST_F(OutputToSynth, MessageTheServerCannotCarryIsRefused) {
  // Larger than one cycle's buffer of the test's server (32 KB), and larger than the output
  // holds pending: refused rather than lost on the way.
  for (size_t size : {size_t{40000}, size_t{70000}}) EXPECT_FALSE(out->Send(NumberedSysEx(size, 1))) << size;
  EXPECT_TRUE(out->Send({0x90, 0x3C, 0x40}));
  EXPECT_TRUE(out->IsOpen());
}

TEST_F(OutputToSynth, ResetSendsBothControlsOnEveryChannel) {
  std::vector<Message> sent;
  for (uint8_t channel = 0; channel < 16; ++channel) {
    sent.push_back(Message{static_cast<uint8_t>(0xB0 | channel), 123, 0});
    sent.push_back(Message{static_cast<uint8_t>(0xB0 | channel), 120, 0});
  }
  EXPECT_TRUE(out->Reset());
  out->Close();
  ExpectDelivered(sent);
}

TEST_F(KeyboardAndSynth, NoCallbackRunsAfterCloseHasReturned) {
  const int index = KeyboardIndex();
  ASSERT_GE(index, 0);
  std::atomic<int> calls{0};
  std::atomic<bool> inside{false};
  std::unique_ptr<platform::IMidiInput> in = backend.OpenInput(index, [&](const uint8_t*, size_t) {
    inside = true;
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inside = false;
  });
  ASSERT_NE(in, nullptr);
  KeepPlaying({0x90, 0x3C, 0x40}, std::chrono::milliseconds(1));
  EXPECT_TRUE(jacktest::WaitUntil([&] { return calls >= 5; }));
  in->Close();
  EXPECT_FALSE(inside.load());
  const int atClose = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  StopPlaying();
  EXPECT_EQ(calls.load(), atClose);
  EXPECT_FALSE(in->IsOpen());
}

// Outputs and inputs opened, used, closed and destroyed over and over on two threads at once (as
// the user-interface and play threads may), while notes keep arriving on the input: each round
// takes a port of the one client and gives it back, and every note sent arrives once, in order.
TEST_F(KeyboardAndSynth, OutputsAndInputsOpenedAndClosedTwoHundredTimesWhileNotesArrive) {
  const int outIndex = SynthIndex();
  const int inIndex = KeyboardIndex();
  ASSERT_GE(outIndex, 0);
  ASSERT_GE(inIndex, 0);
  KeepPlaying({0x90, 0x40, 0x40}, std::chrono::milliseconds(2));
  constexpr int kRounds = 200;
  std::vector<Message> sent;
  std::thread outputs([&] {
    for (int round = 0; round < kRounds; ++round) {
      std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutput(outIndex);
      if (!out) {
        ADD_FAILURE() << "round " << round << ": no output";
        return;
      }
      sent.push_back({0x90, static_cast<uint8_t>(round % 128), static_cast<uint8_t>(1 + round / 128)});
      EXPECT_TRUE(out->Send(sent.back())) << "round " << round;
      out->Close();
      EXPECT_FALSE(out->IsOpen());
    }
  });
  std::thread inputs([&] {
    for (int round = 0; round < kRounds; ++round) {
      std::atomic<int> heard{0};
      std::unique_ptr<platform::IMidiInput> in = backend.OpenInput(inIndex, [&](const uint8_t*, size_t) { ++heard; });
      if (!in) {
        ADD_FAILURE() << "round " << round << ": no input";
        return;
      }
      EXPECT_TRUE(jacktest::WaitUntil([&] { return heard > 0; })) << "round " << round << ": no note arrived";
      in->Close();
      EXPECT_FALSE(in->IsOpen());
    }
  });
  outputs.join();
  inputs.join();
  StopPlaying();
  EXPECT_EQ(synth.WaitFor(sent.size()), sent) << "every note sent, once and in order";
}

TEST_F(KeyboardAndSynth, InputGetsWholeSysExAndForwardsWhenConnected) {
  std::mutex mutex;
  std::vector<Message> seen;
  auto in = backend.OpenInput(KeyboardIndex(), [&](const uint8_t* d, size_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.emplace_back(d, d + n);
  });
  auto out = backend.OpenOutput(SynthIndex());
  ASSERT_TRUE(in && out);
  ASSERT_TRUE(in->Connect(out));
  const Message sysex = {0xF0, 0x43, 0x79, 0x06, 0x7F, 0x01, 0x02, 0xF7};
  keyboard.Play(sysex);
  std::vector<Message> forwarded = synth.WaitFor(1);
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0], sysex);
  ASSERT_TRUE(jacktest::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return !seen.empty();
  }));
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], sysex);
}

// The output an input forwards to is closed while notes keep arriving and the input's callback
// keeps its process thread busy: the close returns at once (it once held the output's lock while
// the server took it out of the graph, and a forwarding that waited for that lock held up the
// cycle the server waited for), and nothing is forwarded once it has returned: a mark sent to the
// synthesizer after the close, which leaves after everything sent there before, is the last thing
// it gets.
TEST_F(KeyboardAndSynth, ClosingTheOutputAnInputForwardsToReturnsAtOnce) {
  const int index = SynthIndex();
  auto in = backend.OpenInput(KeyboardIndex(),
                             [](const uint8_t*, size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  auto out = backend.OpenOutput(index);
  ASSERT_TRUE(in && out);
  ASSERT_TRUE(in->Connect(out));
  KeepPlaying({0x90, 0x3C, 0x40}, std::chrono::milliseconds(1));
  const bool flowing = synth.WaitFor(20).size() >= 20;
  const auto closing = std::chrono::steady_clock::now();
  out->Close();
  const auto took = std::chrono::steady_clock::now() - closing;
  const Message mark = {0xF0, 0x7D, 0x02, 0xF7};
  auto again = backend.OpenOutput(index);
  const bool marked = again && again->Send(mark) && synth.WaitForMessage(mark);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  StopPlaying();
  ASSERT_TRUE(flowing) << "nothing was forwarded";
  ASSERT_TRUE(marked);
  EXPECT_LT(took, std::chrono::milliseconds(100));
  EXPECT_FALSE(out->IsOpen());
  EXPECT_EQ(synth.Received().back(), mark) << "forwarded after the output was closed";
}

/// An output of some other MIDI system.
class ForeignOutput final : public platform::IMidiOutput {
 public:
  std::string Name() const override { return "foreign"; }
  bool Send(const uint8_t*, size_t) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  bool IsLost() const override { return false; }
};

// A JACK input forwards only to an open output of its own client: the process callback writes
// into it directly, never through a send that could wait.
TEST_F(KeyboardAndSynth, InputForwardsOnlyToAnOpenOutputOfItsClient) {
  auto in = backend.OpenInput(KeyboardIndex(), nullptr);
  auto closed = backend.OpenOutput(SynthIndex());
  ASSERT_TRUE(in && closed);
  closed->Close();
  EXPECT_FALSE(in->Connect(std::make_shared<ForeignOutput>()));
  EXPECT_FALSE(in->Connect(closed));
  EXPECT_FALSE(in->Connect(nullptr));
  EXPECT_FALSE(in->Disconnect());
  auto open = backend.OpenOutput(SynthIndex());
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(in->Connect(open));
  EXPECT_TRUE(in->Disconnect());
}

}  // namespace
