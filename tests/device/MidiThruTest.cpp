// Tests of the MIDI thru over the fake MIDI backend, and without a MIDI system.
#include "device/MidiThru.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/midi/RtMidiBackend.h"
#include "platform/midi/testing/FakeMidiBackend.h"

namespace {

using ::testing::ElementsAre;
using Message = std::vector<uint8_t>;

class MidiThruTest : public ::testing::Test {
 protected:
  // The fake lists three outputs and two inputs. The thru's device numbers count from 1, so
  // SetOutDevice(3) opens backend output 2 ("Synth") and SetInDevice(2) opens input 1
  // ("Keyboard").
  platform::FakeMidiBackend backend{{"Out 1", "Out 2", "Synth"}, {"In 1", "Keyboard"}};
  // Declared after backend, so it is built after it and destroyed before it. The thru holds the
  // backend it is given.
  CMidiThru thru{backend};
};

using MidiThru = MidiThruTest;

TEST_F(MidiThru, StartRightAfterConstructionOpensNothing) {
  // Both sides start at -1, and Start with either side unset opens no port, so the log stays
  // empty.
  EXPECT_EQ(thru.GetInDevice(), -1);
  EXPECT_EQ(thru.GetOutDevice(), -1);
  EXPECT_EQ(thru.Start(), 0);
  EXPECT_EQ(thru.IsActive(), 0);
  EXPECT_TRUE(backend.Log().empty());
}

TEST_F(MidiThru, NoneOnEitherSideOpensNothing) {
  // Each pair leaves one side at 0 or -1, and no pair reaches the backend.
  for (const auto& [in, out] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, 3}, std::pair{2, -1}}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{in, out}));
    thru.SetInDevice(in);
    thru.SetOutDevice(out);
    EXPECT_EQ(thru.Start(), 0);
  }
  EXPECT_TRUE(backend.Log().empty());
}

TEST_F(MidiThru, OpensOutputThenInputAndConnectsThem) {
  EXPECT_EQ(thru.SetInDevice(2), 0);
  EXPECT_EQ(thru.SetOutDevice(3), 0);
  ASSERT_EQ(thru.Start(), 1);
  EXPECT_EQ(thru.IsActive(), 1);
  // The output opens before the input, so the connection is made only once both exist.
  EXPECT_THAT(backend.Log(), ElementsAre("open out 2", "open in 1", "connect in 1 -> out 2"));
  // A three-byte note-on and control change, a two-byte program change and a four-byte SysEx pass
  // through unchanged.
  const std::vector<Message> played = {{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x50}, {0xC1, 0x05}, {0xF0, 0x43, 0x10, 0xF7}};
  for (const Message& m : played) ASSERT_TRUE(backend.Feed(1, m));
  EXPECT_EQ(backend.Sent(2), played);
  ASSERT_NE(thru.GetOutput(), nullptr);
  EXPECT_EQ(thru.GetOutput()->Name(), "Synth");
}

TEST_F(MidiThru, FailedConnectClosesBoth) {
  // Both opens succeed, so both ports must be closed again, input first.
  backend.FailConnect(true);
  thru.SetInDevice(2);
  thru.SetOutDevice(3);
  EXPECT_EQ(thru.Start(), 0);
  EXPECT_EQ(thru.IsActive(), 0);
  EXPECT_THAT(backend.Log(), ElementsAre("open out 2", "open in 1", "connect in 1 -> out 2 failed", "close in 1",
                                         "close out 2"));
  EXPECT_EQ(backend.OpenOutputCount(), 0);
  EXPECT_EQ(backend.OpenInputCount(), 0);
}

TEST_F(MidiThru, FailedOpenLeavesBothClosed) {
  thru.SetInDevice(2);
  thru.SetOutDevice(3);
  // The input still fails on the second Start, but the log shows it is never tried once the output
  // open fails.
  backend.FailOpenInput(1);
  EXPECT_EQ(thru.Start(), 0);
  EXPECT_THAT(backend.Log(), ElementsAre("open out 2", "open in 1 failed", "close out 2"));
  backend.ClearLog();
  backend.FailOpenOutput(2);
  EXPECT_EQ(thru.Start(), 0);
  EXPECT_THAT(backend.Log(), ElementsAre("open out 2 failed"));
  EXPECT_EQ(thru.IsActive(), 0);
}

TEST_F(MidiThru, StartingTwiceClosesThenReopens) {
  thru.SetInDevice(2);
  thru.SetOutDevice(3);
  ASSERT_EQ(thru.Start(), 1);
  // A second Start on an active thru disconnects and closes in reverse order before reopening, and
  // OpenOutputCount of 1 shows no port is left behind.
  ASSERT_EQ(thru.Start(), 1);
  EXPECT_THAT(backend.Log(), ElementsAre("open out 2", "open in 1", "connect in 1 -> out 2", "disconnect in 1",
                                         "close in 1", "close out 2", "open out 2", "open in 1",
                                         "connect in 1 -> out 2"));
  EXPECT_EQ(thru.IsActive(), 1);
  EXPECT_EQ(backend.OpenOutputCount(), 1);
}

TEST_F(MidiThru, StopEndsTheForwardingAndClosesTheLentOutput) {
  thru.SetInDevice(2);
  thru.SetOutDevice(3);
  ASSERT_EQ(thru.Start(), 1);
  // This copy stays alive past Stop, yet Stop closes the port itself, so Send through it fails.
  std::shared_ptr<platform::IMidiOutput> lent = thru.GetOutput();
  EXPECT_EQ(thru.Stop(), 0);
  EXPECT_EQ(thru.IsActive(), 0);
  EXPECT_EQ(thru.GetOutput(), nullptr);
  EXPECT_FALSE(backend.Feed(1, {0x90, 0x3C, 0x64}));
  EXPECT_FALSE(lent->Send({0x90, 0x3C, 0x64})) << "the engine's copy is closed with the thru";
  EXPECT_TRUE(backend.Sent(2).empty());
  // Stopping a stopped thru opens and closes nothing and still returns 0.
  EXPECT_EQ(thru.Stop(), 0);
}

TEST_F(MidiThru, APortTheMidiSystemLostLeavesItInactiveUntilItStartsAgain) {
  thru.SetInDevice(2);
  thru.SetOutDevice(3);
  ASSERT_EQ(thru.Start(), 1);
  EXPECT_FALSE(thru.IsLost());
  // IsActive turns 0 without Stop being called.
  backend.LoseOpenPorts();
  EXPECT_EQ(thru.IsActive(), 0);
  EXPECT_TRUE(thru.IsLost());
  backend.Feed(1, {0x90, 0x3C, 0x64});
  EXPECT_TRUE(backend.Sent(2).empty());
  backend.ClearLog();
  ASSERT_EQ(thru.Start(), 1);
  EXPECT_EQ(thru.IsActive(), 1);
  EXPECT_FALSE(thru.IsLost());
  // The restart first releases the lost ports, then opens fresh ones in the usual order.
  EXPECT_THAT(backend.Log(), ElementsAre("disconnect in 1", "close in 1", "close out 2", "open out 2", "open in 1",
                                         "connect in 1 -> out 2"));
  ASSERT_TRUE(backend.Feed(1, {0x90, 0x3C, 0x64}));
  EXPECT_EQ(backend.Sent(2), (std::vector<Message>{{0x90, 0x3C, 0x64}}));
  thru.Stop();
  EXPECT_FALSE(thru.IsLost()) << "a thru that was stopped is not lost";
}

TEST_F(MidiThru, DestructionStops) {
  {
    // Device 1 on each side is backend index 0, "In 1" and "Out 1".
    CMidiThru local(backend);
    local.SetInDevice(1);
    local.SetOutDevice(1);
    ASSERT_EQ(local.Start(), 1);
  }
  EXPECT_EQ(backend.OpenOutputCount(), 0);
  EXPECT_EQ(backend.OpenInputCount(), 0);
  // GetInputName takes the backend's index from 0, and an index past the two inputs gives an empty
  // name.
  EXPECT_EQ(thru.GetInputName(1), "Keyboard");
  EXPECT_EQ(thru.GetInputName(2), "");
}

TEST(MidiThruWithoutMidi, StartGivesZeroAndTheLineIsPrintedOnce) {
  // Set before the backend is built, so it is built without a MIDI system.
  setenv("TRILLOT_MIDI_API", "none", 1);
  platform::RtMidiBackend none;
  CMidiThru thru(none);
  thru.SetInDevice(1);
  thru.SetOutDevice(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(thru.Start(), 0);
  EXPECT_EQ(thru.Start(), 0);
  EXPECT_EQ(thru.GetInputName(0), "");
  // Two Starts and a name lookup print the no-MIDI line only once.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), platform::NoMidiSystemText() + "\n");
  EXPECT_EQ(thru.IsActive(), 0);
  // Unset so later tests build their backends normally.
  unsetenv("TRILLOT_MIDI_API");
}

}  // namespace
