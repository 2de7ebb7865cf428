// The RtMidi backend's ALSA outputs on the stand-in sequencer (AlsaSeqStandIn.h): RtMidi's own
// ALSA code lists and opens the ports, and an output counts as lost only when the sequencer says
// that its port is gone, whatever the other ports do meanwhile.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlsaSeqStandIn.h"
#include "platform/midi/RtMidiBackend.h"

namespace {

using alsatest::Message;

const Message kNote = {0x90, 60, 100};

class RtMidiOutputPortAlsa : public ::testing::Test {
 protected:
  void SetUp() override { alsatest::Reset(); }
  void TearDown() override { alsatest::Reset(); }

  /// Synth A and Synth B, then ours, USB Keys, third and last in the list of outputs.
  std::shared_ptr<platform::IMidiOutput> OpenOursThird() {
    alsatest::Plug(alsatest::kSynthA);
    alsatest::Plug(alsatest::kSynthB);
    alsatest::Plug(alsatest::kUsbKeys);
    return OpenOurs();
  }
  std::shared_ptr<platform::IMidiOutput> OpenOurs() {
    const int index = alsatest::IndexOf(backend.OutputNames(), alsatest::kUsbKeys.name);
    EXPECT_GE(index, 0) << "USB Keys is not listed";
    std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutput(index);
    EXPECT_NE(out, nullptr);
    return out;
  }
  /// Whether `out` counts as lost once it may check its device again.
  static bool LostAtTheNextCheck(platform::IMidiOutput& out) {
    alsatest::WaitForTheNextCheck();
    return out.IsLost();
  }

  platform::RtMidiBackend backend;
};

using RtMidiBackendAlsa = RtMidiOutputPortAlsa;

TEST_F(RtMidiBackendAlsa, ChoosesTheSequencerThatOpensAndListsAndOpensItsOutputs) {
  alsatest::Plug(alsatest::kSynthA);
  alsatest::Plug(alsatest::kUsbKeys);
  EXPECT_EQ(backend.Api(), platform::MidiApi::Alsa);
  const std::vector<std::string> names = backend.OutputNames();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0].find("Synth A"), std::string::npos) << names[0];
  EXPECT_NE(names[1].find("USB Keys"), std::string::npos) << names[1];
  std::shared_ptr<platform::IMidiOutput> out = OpenOurs();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Send(kNote));
  EXPECT_EQ(alsatest::Received(alsatest::kUsbKeys), std::vector<Message>{kNote});
}

// Another device comes or goes before ours while a check is under way, after any of the
// sequencer queries it makes: ours moves in the list, but its port is still there and receiving.
TEST_F(RtMidiOutputPortAlsa, APortBeforeOursThatGoesOrComesDuringACheckLosesNothing) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"Synth A goes", [] { alsatest::Unplug(alsatest::kSynthA); }, [] { alsatest::Plug(alsatest::kSynthA); }},
      {"a soft synth comes", [] { alsatest::Plug(alsatest::kSoftSynth); },
       [] { alsatest::Unplug(alsatest::kSoftSynth); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alsatest::Reset();
    std::shared_ptr<platform::IMidiOutput> out = OpenOursThird();
    ASSERT_NE(out, nullptr);
    const int changed = alsatest::ChangeDuringEachQueryOfACheck(c.change, c.undo, [&](size_t query) {
      const bool lost = out->IsLost();
      EXPECT_FALSE(lost) << "changed after query " << query << " of the check";
      EXPECT_TRUE(out->IsOpen());
      return !lost;
    });
    EXPECT_GT(changed, 0) << "no check asked the sequencer anything";
    const size_t before = alsatest::Received(alsatest::kUsbKeys).size();
    EXPECT_TRUE(out->Send(kNote));
    EXPECT_EQ(alsatest::Received(alsatest::kUsbKeys).size(), before + 1) << "the device no longer receives";
  }
}

// Ours goes (its device is pulled out), or goes and another device takes its client and port
// numbers: the port is lost at the next check, and stays lost when the device comes back (its
// subscription went with it).
TEST_F(RtMidiOutputPortAlsa, OursGoneOrItsNumbersTakenByAnotherDeviceIsLostForGood) {
  struct Case {
    const char* name;
    std::function<void()> fault;
  };
  const Case cases[] = {
      {"USB Keys goes", [] { alsatest::Unplug(alsatest::kUsbKeys); }},
      {"another device takes its numbers",
       [] {
         alsatest::Unplug(alsatest::kUsbKeys);
         alsatest::Plug({alsatest::kUsbKeys.client, "Drum Pads"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alsatest::Reset();
    std::shared_ptr<platform::IMidiOutput> out = OpenOursThird();
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(LostAtTheNextCheck(*out));
    c.fault();
    EXPECT_TRUE(LostAtTheNextCheck(*out));
    EXPECT_FALSE(out->IsOpen());
    alsatest::Unplug(alsatest::kUsbKeys);
    alsatest::Plug(alsatest::kUsbKeys);
    EXPECT_TRUE(LostAtTheNextCheck(*out));
  }
}

// A sequencer that answers with an error other than "no such client or port" says nothing of the
// port: it is not lost, and is found lost once the sequencer answers that it is gone.
TEST_F(RtMidiOutputPortAlsa, AnAnswerThatIsNoAnswerSaysNothingOfThePort) {
  std::shared_ptr<platform::IMidiOutput> out = OpenOursThird();
  ASSERT_NE(out, nullptr);
  for (int error : {-EIO, -ENOMEM, -EBUSY}) {
    SCOPED_TRACE(error);
    alsatest::FailQueries(error);
    EXPECT_FALSE(LostAtTheNextCheck(*out));
    EXPECT_TRUE(out->IsOpen());
  }
  alsatest::FailQueries(0);
  alsatest::Unplug(alsatest::kUsbKeys);
  EXPECT_TRUE(LostAtTheNextCheck(*out));
}

// A play asks every millisecond: a check costs the sequencer a few queries, as many with thirty
// ports before ours as with two, and none when asked again within 50 ms.
TEST_F(RtMidiOutputPortAlsa, ACheckAsksTheSequencerAFewTimesHoweverManyPortsComeFirst) {
  constexpr size_t kFew = 4;
  std::vector<size_t> perCheck;
  for (int before : {2, 30}) {
    SCOPED_TRACE(std::to_string(before) + " ports before ours");
    alsatest::Reset();
    for (int i = 0; i < before; ++i) alsatest::Plug({20 + i, "Synth " + std::to_string(i)});
    alsatest::Plug(alsatest::kUsbKeys);
    std::shared_ptr<platform::IMidiOutput> out = OpenOurs();
    ASSERT_NE(out, nullptr);
    alsatest::WaitForTheNextCheck();
    const size_t start = alsatest::Queries();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(out->IsLost());
    const size_t checked = alsatest::Queries();
    EXPECT_FALSE(out->IsLost());
    const bool soon = std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(40);
    perCheck.push_back(checked - start);
    EXPECT_LE(checked - start, kFew);
    if (soon) {
      EXPECT_EQ(alsatest::Queries(), checked) << "asked again within 50 ms";
    }
  }
  EXPECT_EQ(perCheck.front(), perCheck.back());
}

}  // namespace
