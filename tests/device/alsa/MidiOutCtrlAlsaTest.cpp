// The output engine's plays over RtMidi's ALSA outputs on the stand-in sequencer
// (AlsaSeqStandIn.h): a play ends with 7002 when its device goes, and only then, whatever the
// other devices do meanwhile. The rounds of each play run on the test's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "AlsaSeqStandIn.h"
#include "ResetMessages.h"
#include "device/AppPlayState.h"
#include "device/MidiOutCtrl.h"
#include "device/PlaybackThreads.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/midi/RtMidiBackend.h"
#include "platform/sys/Clock.h"
#include "song/document/KZ1Doc.h"

namespace {

using alsatest::Device;
using alsatest::Message;

const Message kLateNote = {0x90, 62, 100};

PlaySongCopy::Event Note(uint32_t timeMs, uint32_t endMs, uint8_t key) {
  PlaySongCopy::Event e;
  e.timeMs = timeMs;
  e.endMs = endMs;
  e.length = 3;
  e.bytes = {0x90, key, 100};
  return e;
}

/// One play in chip mode `chip` through output "MIDIDeviceOut": in chip mode 1 a song of a long
/// note and kLateNote at 100 ms; in the others a song that the board holds, played on it.
class PlayRounds {
 public:
  PlayRounds(TMidiOutCtrl& engine, int chip, platform::INotifySink* sink) {
    if (chip == 1) {
      PlaySongCopy song;
      song.events = {Note(0, 60000, 60), Note(100, 200, kLateNote[1])};
      engine.SetPlaying(true);
      m_song.emplace(engine, song, sink);
      m_began = m_song->Begin();
      return;
    }
    if (engine.SetupSoundDevice(1) != 1) return;
    engine.SetThreadFactory([](std::function<void()>) { return std::thread(); });
    m_began = engine.Play() == 1 && engine.IsPlaying();
    if (chip == 2) {
      m_position.emplace(engine, sink, 0);
      m_position->Begin();
    } else {
      m_board.emplace(engine, sink, true);
      m_board->Begin();
    }
  }
  bool Began() const { return m_began; }
  /// Rounds until one sleeps or play ends (events due together go out together): -1 when play
  /// has ended, else the sleep.
  int Step() {
    int result = 0;
    while (result == 0) result = m_song ? m_song->Round() : m_position ? m_position->Round() : m_board->Round();
    return result;
  }

 private:
  std::optional<PlayThreadRounds> m_song;
  std::optional<PositionThreadRounds> m_position;
  std::optional<BoardPositionThreadRounds> m_board;
  bool m_began = false;
};

/// A case of another device before USB Keys changing while a play runs: Soft Synth comes, or
/// Synth A goes.
struct OtherDevice {
  const char* name;
  int chip;
  bool comes;
  const Device& Which() const { return comes ? alsatest::kSoftSynth : alsatest::kSynthA; }
  void Change() const { comes ? alsatest::Plug(Which()) : alsatest::Unplug(Which()); }
  void Undo() const { comes ? alsatest::Unplug(Which()) : alsatest::Plug(Which()); }
};

class MidiOutCtrlAlsa : public ::testing::Test {
 protected:
  void SetUp() override {
    alsatest::Reset();
    alsatest::Plug(alsatest::kSynthA);
    alsatest::Plug(alsatest::kSynthB);
    alsatest::Plug(alsatest::kUsbKeys);
    host.profile.WriteProfileInt("Setting", "MIDIDeviceOut",
                                 alsatest::IndexOf(backend.OutputNames(), alsatest::kUsbKeys.name));
    clock.Set(10000);
    appPlayState().playPositionMs = 0;
    // A song that the board already holds: a board play only starts it.
    boardSong.SetModifiedFlags(CKZ1Doc::kFlagUnsent);
    host.registry.document = &boardSong;
  }
  void TearDown() override {
    host.registry.document = nullptr;
    alsatest::Reset();
  }
  /// A case in chip mode `chip`, with nothing shown yet; the Stop commands posted before it.
  size_t BeginCase(int chip) {
    host.settings.chipMode = chip;
    host.messages.shown.clear();
    return host.notify.PostsOf(platform::kWmCommand).size();
  }

  platform::FakeHost host;
  platform::ManualClock clock;
  std::optional<platform::ScopedClock> useClock{std::in_place, clock};
  platform::RtMidiBackend backend;
  platform::ScopedMidiBackend useBackend{backend};
  CKZ1Doc boardSong;
};

// USB Keys is pulled out during a play: the play ends at its next check of the port, the user is
// told once and the main window gets the Stop command.
TEST_F(MidiOutCtrlAlsa, APlayWhoseDeviceGoesEndsWith7002OnceAndTheStopCommand) {
  for (int chip : {1, 2, 3, 5}) {
    SCOPED_TRACE("chip mode " + std::to_string(chip));
    alsatest::Plug(alsatest::kUsbKeys);
    const size_t commandsBefore = BeginCase(chip);
    TMidiOutCtrl engine;
    PlayRounds play(engine, chip, &host.notify);
    ASSERT_TRUE(play.Began());
    alsatest::WaitForTheNextCheck();
    ASSERT_GT(play.Step(), 0);
    alsatest::Unplug(alsatest::kUsbKeys);
    alsatest::WaitForTheNextCheck();
    EXPECT_EQ(play.Step(), -1);
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002});
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand).size() - commandsBefore, 1u);
    engine.Stop();
    EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002}) << "Stop told it again";
  }
}

// Another device goes or comes before USB Keys while the play checks its port, after any of the
// check's sequencer queries: the play goes on, and what it sends still reaches USB Keys.
TEST_F(MidiOutCtrlAlsa, APlayGoesOnWhenADeviceBeforeItsOwnGoesOrComesDuringACheck) {
  const OtherDevice cases[] = {
      {"chip mode 1, Synth A goes", 1, false},    {"chip mode 1, Soft Synth comes", 1, true},
      {"chip mode 2, Synth A goes", 2, false},    {"chip mode 3, Synth A goes", 3, false},
      {"chip mode 3, Soft Synth comes", 3, true},
  };
  for (const OtherDevice& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t commandsBefore = BeginCase(c.chip);
    TMidiOutCtrl engine;
    PlayRounds play(engine, c.chip, &host.notify);
    ASSERT_TRUE(play.Began());
    const int changed = alsatest::ChangeDuringEachQueryOfACheck(
        [&] { c.Change(); }, [&] { c.Undo(); }, [&](size_t query) {
          const int step = play.Step();
          EXPECT_GT(step, 0) << "after query " << query;
          return step > 0;
        });
    EXPECT_GT(changed, 0) << "no check asked the sequencer anything";
    EXPECT_TRUE(engine.IsPlaying());
    EXPECT_TRUE(host.messages.ShownIds().empty());
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand).size(), commandsBefore);
    const size_t received = alsatest::Received(alsatest::kUsbKeys).size();
    if (c.chip == 1) {
      clock.Advance(100);
      play.Step();
      const std::vector<Message> got = alsatest::Received(alsatest::kUsbKeys);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), kLateNote);
    } else {
      engine.SendBoardParam03_06(1);
      EXPECT_GT(alsatest::Received(alsatest::kUsbKeys).size(), received);
    }
    engine.Stop();
    EXPECT_TRUE(host.messages.ShownIds().empty());
  }
}

// Another device goes before USB Keys, or one comes, while a board play runs, and stays so: the
// play's messages each open the port again, and every one of them, Stop's stop message and (in
// chip mode 2) its resets among them, still goes to USB Keys; nothing reaches the device that
// now has USB Keys's place in the list, and nothing is said.
TEST_F(MidiOutCtrlAlsa, EveryMessageOfABoardPlayGoesToItsDeviceWhenADeviceBeforeItGoesOrComes) {
  const Message stop = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x03, 0x00, 0xF7};
  const Message led = {0xF0, 0x43, 0x79, 0x05, 0x7F, 0x03, 0x06, 0x01, 0x00, 0xF7};
  const OtherDevice cases[] = {
      {"chip mode 2, Synth A goes", 2, false}, {"chip mode 2, Soft Synth comes", 2, true},
      {"chip mode 3, Synth A goes", 3, false}, {"chip mode 3, Soft Synth comes", 3, true},
      {"chip mode 5, Synth A goes", 5, false},
  };
  for (const OtherDevice& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t commandsBefore = BeginCase(c.chip);
    TMidiOutCtrl engine;
    PlayRounds play(engine, c.chip, &host.notify);
    ASSERT_TRUE(play.Began());
    const size_t before = alsatest::Received(alsatest::kUsbKeys).size();
    ASSERT_GT(before, 0u) << "the play never reached USB Keys";
    c.Change();
    alsatest::WaitForTheNextCheck();
    EXPECT_GT(play.Step(), 0) << "the play ended";
    engine.SendBoardParam03_06(1);
    engine.Stop();
    const std::vector<Message> got = alsatest::Received(alsatest::kUsbKeys);
    const std::vector<Message> expected =
        c.chip == 2 ? devicetest::EachFollowedByResets({led, stop}) : std::vector<Message>{led, stop};
    EXPECT_EQ(std::vector<Message>(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()), expected);
    // The device listed where USB Keys was at the start of the play got nothing of it.
    EXPECT_TRUE(alsatest::Received(alsatest::kSynthB).empty());
    EXPECT_TRUE(alsatest::Received(alsatest::kSoftSynth).empty());
    EXPECT_TRUE(host.messages.ShownIds().empty());
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand).size(), commandsBefore);
    c.Undo();
  }
}

// A chip-mode-1 play on its own thread, in real time: devices before its own come and go while
// it plays, and it goes on; its own goes, and it ends soon after, told once.
TEST_F(MidiOutCtrlAlsa, AChipModeOnePlayOnItsThreadOutlivesOtherDevicesAndEndsSoonAfterItsOwn) {
  useClock.reset();
  const size_t commandsBefore = BeginCase(1);
  CKZ1Doc song;
  song.SetTempo(120);
  const uint8_t note[3] = {0x90, 60, 100};
  song.GetMidiList()->push_back(std::make_unique<CMidiMsg>(0, 480 * 120, 3, note, 0));
  host.registry.document = &song;
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.Play(), 1);
  // The others change only once the play has its port: a port opened while the list moves may be
  // another than the one its name says (RtMidi opens by the index).
  const auto opening = std::chrono::steady_clock::now();
  while (alsatest::Received(alsatest::kUsbKeys).empty() &&
         std::chrono::steady_clock::now() - opening < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(alsatest::Received(alsatest::kUsbKeys).empty()) << "the play never reached USB Keys";
  const auto churnUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < churnUntil) {
    alsatest::Unplug(alsatest::kSynthA);
    alsatest::Plug(alsatest::kSoftSynth);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    alsatest::Plug(alsatest::kSynthA);
    alsatest::Unplug(alsatest::kSoftSynth);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  EXPECT_TRUE(engine.IsPlaying());
  EXPECT_TRUE(host.messages.ShownIds().empty());
  alsatest::Unplug(alsatest::kUsbKeys);
  const auto unplugged = std::chrono::steady_clock::now();
  while (engine.IsPlaying() && std::chrono::steady_clock::now() - unplugged < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(engine.IsPlaying()) << "the play went on without its device";
  engine.Stop();
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002});
  EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand).size() - commandsBefore, 1u);
}

}  // namespace
