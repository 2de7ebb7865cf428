// The MIDI thru between virtual ports on a real JACK server (run under scripts/with-jack).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "JackPorts.h"
#include "device/MidiThru.h"
#include "platform/midi/RtMidiBackend.h"

namespace {

using jacktest::IndexOf;
using jacktest::Message;

/// A keyboard and a synthesizer of the helper's, and a thru started between them through a port
/// layer of the case's own.
class MidiThruJack : public ::testing::Test {
 protected:
  void SetUp() override {
    const int in = IndexOf(backend.InputNames(), "thru-keyboard");
    const int out = IndexOf(backend.OutputNames(), "thru-synth");
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    thru.SetInDevice(in + 1);
    thru.SetOutDevice(out + 1);
    ASSERT_EQ(thru.Start(), 1);
  }

  jacktest::PortHost host;
  jacktest::VirtualKeyboard keyboard{host, "thru-keyboard"};
  jacktest::VirtualSynth synth{host, "thru-synth"};
  platform::RtMidiBackend backend;
  CMidiThru thru{backend};
};

TEST_F(MidiThruJack, PassesEveryKindOfMessageUnchangedAndInOrderUntilStopped) {
  EXPECT_EQ(thru.IsActive(), 1);
  Message sysex(300, 0x11);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  const std::vector<Message> played = {
      {0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x50}, {0xC1, 0x05}, sysex, {0xE0, 0x00, 0x40}, {0x80, 0x3C, 0x00}};
  for (const Message& m : played) keyboard.Play(m);
  EXPECT_EQ(synth.WaitFor(played.size()), played);
  thru.Stop();
  EXPECT_EQ(thru.IsActive(), 0);
  keyboard.Play({0x90, 0x40, 0x64});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(synth.Received().size(), played.size());
}

// The program sends a burst through the thru's output (as the engine does with a voice transfer
// while the thru runs) and, a third of the way into it, the keyboard plays 300 notes: the
// forwarded note-ons and note-offs all arrive, in order, however full the program keeps the
// output's buffer, and so does every message of the burst. The burst goes on until the last
// forwarded note-off has arrived (at most to a bound, reached only when that note-off is lost).
TEST_F(MidiThruJack, ForwardsEveryNoteInOrderWhileTheProgramFillsItsOutput) {
  std::shared_ptr<platform::IMidiOutput> out = thru.GetOutput();

  constexpr int kBurst = 30000;
  constexpr int kKeysAt = kBurst / 3;
  constexpr int kBurstBound = 20 * kBurst;
  constexpr int kNotes = 300;
  // The program's messages are control changes, the keyboard's notes.
  auto programMessage = [](int n) { return Message{0xB0, 0x10, static_cast<uint8_t>(n % 128)}; };
  std::vector<Message> played;
  for (int i = 0; i < kNotes; ++i) {
    const auto key = static_cast<uint8_t>(i % 128);
    const auto round = static_cast<uint8_t>(i / 128);
    played.push_back({0x91, key, static_cast<uint8_t>(100 + round)});
    played.push_back({0x81, key, static_cast<uint8_t>(64 + round)});
  }
  std::atomic<bool> arrived{false};
  std::atomic<int> sent{0};
  std::thread program([&] {
    for (int n = 0; n < kBurst || (!arrived && n < kBurstBound); ++n) {
      if (!out->Send(programMessage(n))) return;
      ++sent;
    }
  });
  const bool keysPlayed = jacktest::WaitUntil([&] { return sent >= kKeysAt; });
  if (keysPlayed)
    for (const Message& m : played) keyboard.Play(m);
  arrived = keysPlayed && synth.WaitForMessage(played.back());
  program.join();
  ASSERT_TRUE(keysPlayed) << "the burst stopped early, after " << sent << " messages";
  EXPECT_TRUE(arrived) << "the last forwarded note-off never arrived";

  const std::vector<Message> got = synth.WaitFor(static_cast<size_t>(sent) + played.size());
  std::vector<Message> forwarded;
  std::vector<Message> burst;
  for (const Message& m : got) (m[0] == 0xB0 ? burst : forwarded).push_back(m);
  EXPECT_EQ(forwarded, played);
  ASSERT_EQ(burst.size(), static_cast<size_t>(sent.load()));
  for (size_t n = 0; n < burst.size(); ++n) ASSERT_EQ(burst[n], programMessage(static_cast<int>(n))) << "message " << n;
  const auto last = std::find(got.begin(), got.end(), played.back());
  EXPECT_GT(std::count_if(last, got.end(), [](const Message& m) { return m[0] == 0xB0; }), 0)
      << "the burst went on after the notes";
  thru.Stop();
}

}  // namespace
