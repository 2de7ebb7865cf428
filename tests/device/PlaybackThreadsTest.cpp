// Tests of the playback threads, round by round under a manual clock over the fake port layer,
// and of Play and Stop around them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

#include "ResetMessages.h"
#include "device/AppPlayState.h"
#include "device/MidiOutCtrl.h"
#include "device/PlaybackThreads.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/midi/RtMidiCallErrors.h"
#include "platform/midi/testing/FakeMidiBackend.h"
#include "platform/sys/Clock.h"
#include "song/document/KZ1Doc.h"

namespace {

using Bytes = std::vector<uint8_t>;
using devicetest::ResetMessages;
using platform::RecordedPost;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

PlaySongCopy::Event Ev(uint32_t timeMs, uint32_t endMs, Bytes bytes, uint32_t section = 0) {
  PlaySongCopy::Event e;
  e.timeMs = timeMs;
  e.endMs = endMs;
  e.section = section;
  e.length = static_cast<uint32_t>(bytes.size());
  for (size_t i = 0; i < 3 && i < bytes.size(); ++i) e.bytes[i] = bytes[i];
  return e;
}

PlaySongCopy::Event Marker(uint32_t timeMs, uint32_t section) { return Ev(timeMs, 0, {0xFF, 0x06, 0x00}, section); }

/// A song whose channels have programs 1..4 and volumes 100, not set, 90, not set.
PlaySongCopy Song(std::vector<PlaySongCopy::Event> events) {
  PlaySongCopy song;
  song.events = std::move(events);
  song.programs = {1, 2, 3, 4};
  song.volumes = {100, PlaySongCopy::kNoVolume, 90, PlaySongCopy::kNoVolume};
  return song;
}

const std::vector<Bytes> kSetUp = {{0xC0, 1}, {0xB0, 7, 100}, {0xC1, 2}, {0xC2, 3}, {0xB2, 7, 90}, {0xC3, 4}};

std::vector<Bytes> Concat(std::vector<std::vector<Bytes>> parts) {
  std::vector<Bytes> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

/// An output that sends as the RtMidi backend's ALSA port does: RtMidi reports on each send into
/// the port's call errors, here in the words of its ALSA API once `warning` is set.
class AlsaLikeOutput final : public platform::IMidiOutput {
 public:
  explicit AlsaLikeOutput(const std::atomic<const char*>& warning) : m_warning(warning) {}
  std::string Name() const override { return "ALSA synth"; }
  bool Send(const uint8_t* data, size_t size) override {
    if (!data || size == 0 || !m_open) return false;
    const char* warning = m_warning.load();
    return m_errors.Succeeds([&] {
      if (warning) platform::RtMidiCallErrors::Report(RtMidiError::WARNING, warning, &m_errors);
    });
  }
  void Close() override { m_open = false; }
  bool IsOpen() const override { return m_open; }
  bool IsLost() const override { return false; }

 private:
  const std::atomic<const char*>& m_warning;
  platform::RtMidiCallErrors m_errors;
  std::atomic<bool> m_open{true};
};

/// One output device, "ALSA synth", whose ports are AlsaLikeOutputs.
class AlsaLikeBackend final : public platform::IMidiBackend {
 public:
  std::vector<std::string> OutputNames() override { return {"ALSA synth"}; }
  std::vector<std::string> InputNames() override { return {}; }
  std::shared_ptr<platform::IMidiOutput> OpenOutput(int index) override {
    return index == 0 ? std::make_shared<AlsaLikeOutput>(warning) : nullptr;
  }
  std::unique_ptr<platform::IMidiInput> OpenInput(int, platform::MidiCallback) override { return nullptr; }

  std::atomic<const char*> warning{nullptr};
};

/// Asks `done` every millisecond of real time, up to `ms`; its last answer.
template <typename Done>
bool WaitUntil(Done done, int ms = 1000) {
  for (int waited = 0; !done() && waited < ms; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.settings.chipMode = 1;
    clock.Set(10000);
    appPlayState().repeat = false;
    appPlayState().suppressPositionPosts = false;
    appPlayState().playPositionMs = 0;
  }
  void TearDown() override {
    host.registry.document = nullptr;
    appPlayState().repeat = false;
    appPlayState().suppressPositionPosts = false;
    appPlayState().playPositionMs = 0;
  }

  /// The host's document is a song the board already holds: Play only starts it.
  void UseSongTheBoardHolds() {
    boardSong.SetModifiedFlags(CKZ1Doc::kFlagUnsent);
    host.registry.document = &boardSong;
  }

  /// A case in chip mode `chip` with nothing shown yet; the commands posted before it.
  size_t BeginCase(int chip) {
    host.settings.chipMode = chip;
    host.messages.shown.clear();
    return host.notify.PostsOf(platform::kWmCommand).size();
  }

  /// Rounds until the clock reaches `untilMs` of play or play ends; the rounds' results.
  std::vector<int> RunTo(PlayThreadRounds& rounds, uint32_t untilMs, uint32_t startMs = 10000) {
    std::vector<int> results;
    while (clock.NowMs() - startMs <= untilMs) {
      const int r = rounds.Round();
      results.push_back(r);
      if (r < 0) break;
      if (r > 0) clock.Advance(static_cast<uint32_t>(r));
    }
    return results;
  }

  platform::FakeHost host;
  CKZ1Doc boardSong;
  platform::FakeMidiBackend backend{{"Synth"}, {}};
  platform::ScopedMidiBackend useBackend{backend};
  platform::ManualClock clock;
  std::optional<platform::ScopedClock> useClock{std::in_place, clock};
};

// --- The copy and the range --------------------------------------------------------------------

TEST_F(PlaybackTest, CopyTakesWholeMillisecondsOfTheTempoAndTheChannelSetUp) {
  CKZ1Doc doc;
  doc.SetTempo(120);
  auto* list = doc.GetMidiList();
  const uint8_t note[3] = {0x91, 0x3C, 0x64};
  list->push_back(std::make_unique<CMidiMsg>(480, 960, 3, note, 0));
  list->push_back(std::make_unique<CMidiMsg>(1, 0, 3, note, 7));
  doc.SetChannelVolume(0, 80);
  doc.SetCuePoint(CKZ1Doc::kStartCue, 960, 0);
  PlaySongCopy song = CopySongForPlay(doc, nullptr);
  ASSERT_EQ(song.events.size(), 2u);
  EXPECT_EQ(song.events[0].timeMs, 500u);
  EXPECT_EQ(song.events[0].endMs, 1000u);
  EXPECT_THAT(song.events[0].bytes, ElementsAre(0x91, 0x3C, 0x64));
  EXPECT_EQ(song.events[1].timeMs, 1u) << "1.04 ms truncates to 1";
  EXPECT_EQ(song.events[1].section, 7u);
  EXPECT_EQ(song.volumes[0], 80);
  EXPECT_EQ(song.cue8Ms, 1000u);
  EXPECT_EQ(song.cue9Ms, PlaySongCopy::kNoTime);
  // Edits after the copy never reach it.
  list->clear();
  EXPECT_EQ(song.events.size(), 2u);
}

TEST_F(PlaybackTest, RangeBySectionCuesPlayRangeOrNone) {
  const uint8_t intro = 1, melody = 3, start = 8;
  struct Case {
    const char* name;
    PlaySongCopy song;
    int code;
    PlayRange range;
  };
  PlaySongCopy cueAndRange = Song({});
  cueAndRange.cue8Ms = 200;
  cueAndRange.cue9Ms = 900;
  cueAndRange.rangeOn = true;
  cueAndRange.rangeStartMs = 100;
  cueAndRange.rangeEndMs = 5000;
  PlaySongCopy rangeOnly = cueAndRange;
  rangeOnly.cue8Ms = PlaySongCopy::kNoTime;
  const Case cases[] = {
      {"the chosen section up to the next marker",
       Song({Marker(0, intro), Ev(10, 400, {0x90, 60, 1}), Marker(500, melody), Ev(600, 1400, {0x90, 62, 1}),
             Marker(1000, start), Marker(1500, intro), Ev(1600, 2000, {0x90, 64, 1})}),
       melody, {true, 500, 1500}},
      {"markers of earlier sections do not end the walk",
       Song({Marker(0, intro), Ev(10, 400, {0x90, 60, 1}), Marker(300, 2), Marker(500, melody),
             Ev(600, 1400, {0x90, 62, 1})}),
       melody, {true, 500, 1400}},
      {"the last marker of the code counts", Song({Marker(100, melody), Marker(700, melody), Ev(800, 900, {0x90, 1, 1})}),
       melody, {true, 700, 900}},
      {"a section with nothing after it", Song({Ev(0, 300, {0x90, 1, 1}), Marker(500, melody)}), melody,
       {false, 500, 300}},
      {"cue 8 and 9 over the play range", cueAndRange, 0, {true, 200, 900}},
      {"the play range alone", rangeOnly, 0, {true, 100, 5000}},
      {"no range", Song({Ev(0, 300, {0x90, 1, 1})}), 0, {false, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRange r = ChoosePlayRange(c.song, c.code);
    EXPECT_EQ(r.on, c.range.on);
    EXPECT_EQ(r.startMs, c.range.startMs);
    EXPECT_EQ(r.endMs, c.range.endMs);
  }
}

// --- PlayThread rounds ------------------------------------------------------------------------

TEST_F(PlaybackTest, SetUpGoesFirstThenDueEventsLeaveInOneBurst) {
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlayThreadRounds rounds(engine, Song({Ev(0, 500, {0x90, 60, 100}), Ev(0, 0, {0xB1, 10, 64}), Ev(0, 0, {0xC2, 5}),
                                        Ev(0, 0, {0xE0, 0, 64}), Ev(3, 0, {0xB0, 1, 2})}),
                          &host.notify);
  ASSERT_TRUE(rounds.Begin());
  EXPECT_EQ(backend.Sent(0), kSetUp) << "volume 255 sends no B0+ch 07";
  EXPECT_THAT(RunTo(rounds, 0), ElementsAre(0, 0, 0, 0, 1));
  EXPECT_EQ(backend.Sent(0), Concat({kSetUp, {{0x90, 60, 100}, {0xB1, 10, 64}, {0xC2, 5}}}))
      << "the pitch bend is dropped, the event at 3 ms waits";
  RunTo(rounds, 3);
  EXPECT_EQ(backend.Sent(0).back(), (Bytes{0xB0, 1, 2}));
}

TEST_F(PlaybackTest, NoteOnsEndAsKeyZeroAndPlayEndsAfterTheLast) {
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlayThreadRounds rounds(engine, Song({Ev(0, 500, {0x93, 60, 100}), Ev(200, 300, {0x90, 62, 100})}), &host.notify);
  ASSERT_TRUE(rounds.Begin());
  std::vector<int> results = RunTo(rounds, 1000);
  EXPECT_EQ(results.back(), -1);
  EXPECT_EQ(clock.NowMs(), 10501u) << "ended the round after the last note-off";
  EXPECT_EQ(backend.Sent(0),
            Concat({kSetUp, {{0x93, 60, 100}, {0x90, 62, 100}, {0x90, 62, 0}, {0x93, 60, 0}}}));
  EXPECT_FALSE(engine.IsPlaying());
  EXPECT_EQ(backend.OpenOutputCount(), 0);
  EXPECT_EQ(engine.GetPlayPosition(), 500u);
}

TEST_F(PlaybackTest, EventsBeforeTheStartAndPastTheEnd) {
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlaySongCopy song = Song({Ev(0, 500, {0x90, 60, 1}), Ev(0, 1500, {0x90, 61, 1}), Ev(200, 0, {0xB0, 7, 50}),
                            Ev(400, 1000, {0x90, 62, 1}), Ev(1200, 2300, {0x90, 63, 1}), Ev(2500, 2600, {0x90, 64, 1})});
  song.cue8Ms = 1000;
  song.cue9Ms = 2000;
  PlayThreadRounds rounds(engine, song, &host.notify);
  ASSERT_TRUE(rounds.Begin());
  EXPECT_EQ(rounds.Range().startMs, 1000u);
  RunTo(rounds, 0);
  EXPECT_EQ(backend.Sent(0), Concat({kSetUp, {{0x90, 61, 1}, {0xB0, 7, 50}}}))
      << "notes over by the start (at 500 and at 1000) are dropped; the rest play at once";
  std::vector<int> results = RunTo(rounds, 3000);
  EXPECT_EQ(results.back(), -1);
  EXPECT_EQ(backend.Sent(0), Concat({kSetUp,
                                      {{0x90, 61, 1}, {0xB0, 7, 50}, {0x90, 63, 1}, {0x90, 61, 0}},
                                      ResetMessages()}))
      << "the note at 2500 lies past the end; reaching the end resets the output once, ending the note "
         "that still sounds";
  EXPECT_FALSE(engine.IsPlaying());
}

TEST_F(PlaybackTest, RepeatSendsTheSetUpAgainAndRestartsFromTheStart) {
  appPlayState().repeat = true;
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlayThreadRounds rounds(engine, Song({Ev(0, 100, {0x90, 60, 1})}), &host.notify);
  ASSERT_TRUE(rounds.Begin());
  RunTo(rounds, 150);
  EXPECT_EQ(backend.Sent(0), Concat({kSetUp, {{0x90, 60, 1}, {0x90, 60, 0}}, kSetUp, {{0x90, 60, 1}}}));
  EXPECT_TRUE(engine.IsPlaying());
  engine.SetPlaying(false);
  EXPECT_EQ(rounds.Round(), -1);
  EXPECT_EQ(backend.Sent(0).back(), (Bytes{0x90, 60, 0})) << "Stop ends the sounding note";
  EXPECT_EQ(backend.OpenOutputCount(), 0);
}

TEST_F(PlaybackTest, RepeatWithNothingToPlayEnds) {
  appPlayState().repeat = true;
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlayThreadRounds rounds(engine, Song({Ev(0, 0, {0xE0, 0, 64})}), &host.notify);
  ASSERT_TRUE(rounds.Begin());
  std::vector<int> results = RunTo(rounds, 50);
  EXPECT_EQ(results.back(), -1);
  EXPECT_EQ(backend.Sent(0), kSetUp) << "the set-up went once";
  EXPECT_FALSE(engine.IsPlaying());
}

TEST_F(PlaybackTest, EveryRoundPostsThePositionUnlessSuppressed) {
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlayThreadRounds rounds(engine, Song({Ev(0, 10, {0x90, 60, 1})}), &host.notify);
  ASSERT_TRUE(rounds.Begin());
  RunTo(rounds, 3);
  const intptr_t self = reinterpret_cast<intptr_t>(static_cast<IOutputEngine*>(&engine));
  const RecordedPost position{platform::kWmPlayPosition, 8, self};
  EXPECT_THAT(host.notify.PostsOf(platform::kWmPlayPosition), ElementsAre(position, position, position, position))
      << "not coalesced: every round's post waits";
  appPlayState().suppressPositionPosts = true;
  RunTo(rounds, 6);
  EXPECT_EQ(host.notify.PostsOf(platform::kWmPlayPosition).size(), 4u);
  EXPECT_EQ(engine.GetPlayPosition(), 6u) << "the position still advances";
}

TEST_F(PlaybackTest, AFailedOpenShowsMessage7002AndEndsPlay) {
  backend.FailOpenOutput(0);
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PlayThreadRounds rounds(engine, Song({}), &host.notify);
  EXPECT_FALSE(rounds.Begin());
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002});
  EXPECT_FALSE(engine.IsPlaying());
}

// The device goes while a song plays (its MIDI system's server went, or a send was refused): play
// ends at the next round, the user is told once, and the main window gets the Stop command, as at
// the end of an emulator's play.
TEST_F(PlaybackTest, ALostPortOrARefusedSendEndsPlayWith7002AndTheStopCommand) {
  struct Case {
    const char* name;
    void (*fault)(platform::FakeMidiBackend&);
    uint32_t endsAtMs;  // of play: in the round after the fault (at 51), or at the refused send
  };
  const Case cases[] = {
      {"the port lost", [](platform::FakeMidiBackend& b) { b.LoseOpenPorts(); }, 51},
      {"a send refused", [](platform::FakeMidiBackend& b) { b.FailSends(true); }, 100},
  };
  const RecordedPost stop{platform::kWmCommand, platform::kStopCommand, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t start = clock.NowMs();
    const size_t shown = host.messages.shown.size();
    const size_t commands = host.notify.PostsOf(platform::kWmCommand).size();
    TMidiOutCtrl engine;
    engine.SetPlaying(true);
    PlayThreadRounds rounds(engine, Song({Ev(0, 5000, {0x90, 60, 1}), Ev(100, 200, {0x90, 62, 1})}), &host.notify);
    ASSERT_TRUE(rounds.Begin());
    RunTo(rounds, 50, start);
    ASSERT_TRUE(engine.IsPlaying());
    c.fault(backend);
    const std::vector<int> results = RunTo(rounds, 5000, start);
    backend.FailSends(false);
    EXPECT_EQ(results.back(), -1);
    EXPECT_EQ(clock.NowMs() - start, c.endsAtMs);
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_EQ(backend.OpenOutputCount(), 0);
    const std::vector<int> ids = host.messages.ShownIds();
    EXPECT_EQ(std::vector<int>(ids.begin() + static_cast<std::ptrdiff_t>(shown), ids.end()), std::vector<int>{7002});
    const std::vector<RecordedPost> posts = host.notify.PostsOf(platform::kWmCommand);
    EXPECT_EQ(std::vector<RecordedPost>(posts.begin() + static_cast<std::ptrdiff_t>(commands), posts.end()),
              std::vector<RecordedPost>{stop});
  }
}

// RtMidi's ALSA API tells of a message that the sequencer refused (its device went) only by a
// warning, as it tells of one that its encoder will not take. The first ends a play, a
// chip-mode-1 play and a board play alike, with 7002 once and the Stop command; the second
// leaves it going.
TEST_F(PlaybackTest, AnAlsaPortThatRefusesASendEndsPlayAndOneThatCannotEncodeItDoesNot) {
  const char* const refused = "MidiOutAlsa::sendMessage: error sending MIDI message to port.";
  const char* const notEncoded = "MidiOutAlsa::sendMessage: event parsing error!";
  struct Case {
    const char* name;
    int chip;
    const char* warning;
    bool ends;
  };
  const Case cases[] = {
      {"chip mode 1, refused", 1, refused, true},
      {"chip mode 1, not encoded", 1, notEncoded, false},
      {"chip mode 3, refused", 3, refused, true},
      {"chip mode 3, not encoded", 3, notEncoded, false},
  };
  UseSongTheBoardHolds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t commandsBefore = BeginCase(c.chip);
    AlsaLikeBackend alsa;
    platform::ScopedMidiBackend useAlsa(alsa);
    TMidiOutCtrl engine;
    bool ended = false;
    if (c.chip == 1) {
      const uint32_t start = clock.NowMs();
      engine.SetPlaying(true);
      PlayThreadRounds rounds(engine, Song({Ev(0, 5000, {0x90, 60, 1}), Ev(100, 200, {0x90, 62, 1})}), &host.notify);
      ASSERT_TRUE(rounds.Begin());
      RunTo(rounds, 50, start);
      alsa.warning = c.warning;
      ended = RunTo(rounds, 150, start).back() == -1;  // the note at 100 ms is sent
    } else {
      ASSERT_EQ(engine.SetupSoundDevice(1), 1);
      // The rounds run here, one by one, in place of the thread that Play starts.
      engine.SetThreadFactory([](std::function<void()>) { return std::thread(); });
      ASSERT_EQ(engine.Play(), 1);
      BoardPositionThreadRounds rounds(engine, &host.notify, true);
      rounds.Begin();
      ASSERT_EQ(rounds.Round(), 40);
      alsa.warning = c.warning;
      engine.SendBoardParam03_06(1);  // a message while the board plays
      ended = rounds.Round() == -1;
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(engine.IsPlaying(), !c.ends);
    EXPECT_EQ(host.messages.ShownIds(), c.ends ? std::vector<int>{7002} : std::vector<int>{});
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand).size() - commandsBefore, c.ends ? 1u : 0u);
    alsa.warning = nullptr;
    engine.Stop();
  }
}

// A board play (chip mode 2; chip modes 3 and 5 with the MIDI board connection) loses its port
// or has a message refused while its position thread runs: play ends at the thread's next round,
// or in Stop when Stop comes first (its stop message may not have reached the board). Either way
// the user is told once, and the thread that noticed posts the Stop command. Without a fault,
// play goes on and Stop says nothing.
TEST_F(PlaybackTest, ABoardPlayWithoutItsPortEndsWith7002OnceWhoeverNoticesFirst) {
  enum class Fault { kNone, kPortLost, kSendRefused };
  struct Case {
    const char* name;
    int chip;
    Fault fault;
    bool stopFirst;  // Stop comes before the thread's next round
  };
  const Case cases[] = {
      {"chip mode 2, port lost", 2, Fault::kPortLost, false},
      {"chip mode 2, send refused", 2, Fault::kSendRefused, false},
      {"chip mode 3, port lost", 3, Fault::kPortLost, false},
      {"chip mode 3, send refused", 3, Fault::kSendRefused, false},
      {"chip mode 5, port lost", 5, Fault::kPortLost, false},
      {"chip mode 2, port lost, Stop first", 2, Fault::kPortLost, true},
      {"chip mode 3, port lost, Stop first", 3, Fault::kPortLost, true},
      {"chip mode 3, Stop refused", 3, Fault::kSendRefused, true},
      {"chip mode 2, no fault", 2, Fault::kNone, false},
      {"chip mode 3, no fault", 3, Fault::kNone, true},
  };
  UseSongTheBoardHolds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t commandsBefore = BeginCase(c.chip);
    auto commands = [&] {
      const std::vector<RecordedPost> posts = host.notify.PostsOf(platform::kWmCommand);
      return std::vector<RecordedPost>(posts.begin() + static_cast<std::ptrdiff_t>(commandsBefore), posts.end());
    };
    TMidiOutCtrl engine;
    ASSERT_EQ(engine.SetupSoundDevice(1), 1);
    // The rounds run here, one by one, in place of the thread that Play starts.
    engine.SetThreadFactory([](std::function<void()>) { return std::thread(); });
    ASSERT_EQ(engine.Play(), 1);
    ASSERT_TRUE(engine.IsPlaying());
    const RecordedPost stop{platform::kWmCommand, platform::kStopCommand, engine.GetPlayId()};
    std::optional<PositionThreadRounds> chipTwo;
    std::optional<BoardPositionThreadRounds> board;
    auto round = [&] { return chipTwo ? chipTwo->Round() : board->Round(); };
    if (c.chip == 2) {
      chipTwo.emplace(engine, &host.notify, 0);
      chipTwo->Begin();
    } else {
      board.emplace(engine, &host.notify, true);
      board->Begin();
    }
    ASSERT_GT(round(), 0);
    if (c.fault == Fault::kPortLost) backend.LoseOpenPorts();
    if (c.fault == Fault::kSendRefused) {
      backend.FailSends(true);
      // A message while the board plays, or the stop message itself.
      if (!c.stopFirst) engine.SendBoardParam03_06(1);
    }
    const bool fault = c.fault != Fault::kNone;
    if (c.stopFirst) {
      EXPECT_EQ(engine.Stop(), 1);
      EXPECT_EQ(round(), -1);
    } else {
      EXPECT_EQ(round(), fault ? -1 : (c.chip == 2 ? 10 : 40));
      EXPECT_EQ(engine.IsPlaying(), !fault);
      EXPECT_EQ(engine.Stop(), 1);
    }
    backend.FailSends(false);
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_EQ(host.messages.ShownIds(), fault ? std::vector<int>{7002} : std::vector<int>{});
    EXPECT_EQ(commands(), fault && !c.stopFirst ? std::vector<RecordedPost>{stop} : std::vector<RecordedPost>{});
    EXPECT_EQ(engine.Stop(), 1);
    EXPECT_EQ(host.messages.ShownIds().size(), fault ? 1u : 0u) << "a second Stop is told nothing more";
  }
}

// A board play keeps the device it started on, by the name it was listed under, until the Stop
// that ends it, however the list moves meanwhile (Synth A goes, and USB Keys comes first); between
// plays, and from the next Play on, the chosen index names the device again, as the setting does.
TEST_F(PlaybackTest, ABoardPlayKeepsItsDeviceUntilItsStopAndTheNextPlayTakesTheChosenIndex) {
  const std::string stopMessage = "F0 43 79 05 7E 03 00 F7";
  UseSongTheBoardHolds();
  auto opened = [&] {
    std::vector<std::string> opens;
    for (const std::string& line : backend.Log())
      if (line.rfind("open out", 0) == 0) opens.push_back(line);
    return opens;
  };
  for (int chip : {2, 3, 5}) {
    SCOPED_TRACE("chip mode " + std::to_string(chip));
    BeginCase(chip);
    backend.SetDevices({"Synth A", "USB Keys", "Synth B"}, {});
    host.profile.WriteProfileInt("Setting", "MIDIDeviceOut", 1);
    TMidiOutCtrl engine;
    ASSERT_EQ(engine.SetupSoundDevice(1), 1);
    engine.SetThreadFactory([](std::function<void()>) { return std::thread(); });
    backend.ClearLog();
    ASSERT_EQ(engine.Play(), 1);
    ASSERT_TRUE(engine.IsPlaying());
    ASSERT_FALSE(opened().empty());
    EXPECT_EQ(opened(), std::vector<std::string>(opened().size(), "open out 1"));

    backend.SetDevices({"USB Keys", "Synth B"}, {});
    backend.ClearLog();
    engine.SendBoardParam03_06(1);
    engine.Stop();
    EXPECT_EQ(opened(), (std::vector<std::string>{"open out 0", "open out 0"}));
    EXPECT_THAT(backend.Log(), Contains("send out 0: " + stopMessage));
    EXPECT_TRUE(host.messages.ShownIds().empty());

    backend.ClearLog();
    engine.SendBoardParam03_06(1);
    EXPECT_EQ(opened(), std::vector<std::string>{"open out 1"}) << "between plays, the chosen index";
    backend.ClearLog();
    ASSERT_EQ(engine.Play(), 1);
    engine.Stop();
    ASSERT_FALSE(opened().empty());
    EXPECT_EQ(opened(), std::vector<std::string>(opened().size(), "open out 1")) << "the next Play";
    EXPECT_THAT(backend.Log(), Contains("send out 1: " + stopMessage));
  }
}

// A port that queues what is sent (JACK) may still hold Stop's stop message when Stop has waited
// its while (its server is stopped): Stop returns, and the message is followed on. When the port
// is lost before the message left, the board plays on, and the user is told once; when it
// leaves, nothing is said. The next Play ends the following. Where no thread can be made to
// follow it, Stop still returns, and tells at once of a message not known to have left.
TEST_F(PlaybackTest, AStopMessageThePortStillHoldsIsFollowedUntilItLeavesOrThePortGoes) {
  enum class Then { kLost, kLeaves, kNoFollower };
  struct Case {
    const char* name;
    int chip;
    Then then;
  };
  const Case cases[] = {
      {"chip mode 2, the port lost", 2, Then::kLost},
      {"chip mode 2, the message leaves", 2, Then::kLeaves},
      {"chip mode 3, the port lost", 3, Then::kLost},
      {"chip mode 3, the message leaves", 3, Then::kLeaves},
      {"chip mode 2, no thread to follow it", 2, Then::kNoFollower},
      {"chip mode 3, no thread to follow it", 3, Then::kNoFollower},
  };
  UseSongTheBoardHolds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t commandsBefore = BeginCase(c.chip);
    TMidiOutCtrl engine;
    ASSERT_EQ(engine.SetupSoundDevice(1), 1);
    engine.SetThreadFactory([](std::function<void()>) { return std::thread(); });
    if (c.then == Then::kNoFollower) {
      engine.SetFollowerFactory([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      });
    }
    ASSERT_EQ(engine.Play(), 1);
    backend.HoldDeliveries(true);
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.Stop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1)) << "Stop waited for the port";
    EXPECT_THAT(backend.Sent(0), ::testing::Contains(Bytes{0xF0, 0x43, 0x79, 0x05, 0x7E, 0x03, 0x00, 0xF7}));
    const bool lost = c.then != Then::kLeaves;
    if (c.then == Then::kNoFollower) {
      EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002}) << "a message no one follows may never leave";
    } else {
      EXPECT_THAT(host.messages.ShownIds(), IsEmpty()) << "the message may yet leave";
    }
    if (c.then == Then::kLost) {
      backend.LoseOpenPorts();
      EXPECT_TRUE(WaitUntil([&] { return !host.messages.ShownIds().empty(); })) << "the loss was never told";
    }
    backend.HoldDeliveries(false);
    ASSERT_EQ(engine.Play(), 1);
    engine.Stop();
    EXPECT_EQ(host.messages.ShownIds(), lost ? std::vector<int>{7002} : std::vector<int>{});
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand).size(), commandsBefore) << "the user's Stop ended the play";
  }
}

// A playback thread that ends its play posts the Stop command with its play. The command concerns
// that play until a Stop has ended it, and never a later play; a Stop tied to no play (0, as the
// emulator posts at the end of its song) always concerns the engine.
TEST_F(PlaybackTest, AStopThatAPlaysThreadPostedConcernsThatPlayOnly) {
  host.settings.chipMode = 2;
  UseSongTheBoardHolds();
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.SetupSoundDevice(1), 1);
  engine.SetThreadFactory([](std::function<void()>) { return std::thread(); });
  ASSERT_EQ(engine.Play(), 1);
  const intptr_t first = engine.GetPlayId();
  PositionThreadRounds rounds(engine, &host.notify, 0);
  rounds.Begin();
  ASSERT_EQ(rounds.Round(), 10);
  backend.LoseOpenPorts();
  ASSERT_EQ(rounds.Round(), -1);
  const RecordedPost stop{platform::kWmCommand, platform::kStopCommand, first};
  EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand), std::vector<RecordedPost>{stop});
  EXPECT_TRUE(engine.IsPlayToStop(first)) << "the play it ended";
  EXPECT_TRUE(engine.IsPlayToStop(0));
  engine.Stop();
  EXPECT_FALSE(engine.IsPlayToStop(first)) << "Stop has ended the play";
  EXPECT_TRUE(engine.IsPlayToStop(0));
  ASSERT_EQ(engine.Play(), 1);
  EXPECT_NE(engine.GetPlayId(), first);
  EXPECT_FALSE(engine.IsPlayToStop(first)) << "a later play";
  EXPECT_TRUE(engine.IsPlayToStop(engine.GetPlayId()));
  engine.Stop();
}

// --- Play and Stop ----------------------------------------------------------------------------

TEST_F(PlaybackTest, ChipModeOnePlayThatCannotCreateItsThreadLeavesNothingPlaying) {
  CKZ1Doc doc;
  host.registry.document = &doc;
  TMidiOutCtrl engine;
  engine.SetThreadFactory([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(engine.Play(), 0);
  EXPECT_FALSE(engine.IsPlaying());
  EXPECT_FALSE(engine.HasPlaybackThread());
  host.registry.document = nullptr;
  EXPECT_EQ(engine.Play(), 0) << "no song, nothing to play";
}

TEST_F(PlaybackTest, DestroyingAPlayingEngineEndsItsThread) {
  useClock.reset();
  CKZ1Doc doc;
  doc.SetTempo(120);
  const uint8_t note[3] = {0x90, 0x3C, 0x64};
  doc.GetMidiList()->push_back(std::make_unique<CMidiMsg>(0, 4000000, 3, note, 0));
  host.registry.document = &doc;
  {
    TMidiOutCtrl engine;
    ASSERT_EQ(engine.Play(), 1);
    EXPECT_TRUE(engine.HasPlaybackThread());
    doc.GetMidiList()->clear();  // the thread plays its own copy
  }
  EXPECT_EQ(backend.OpenOutputCount(), 0);
  EXPECT_EQ(backend.Log().back(), "close out 0");
  host.registry.document = nullptr;
}

TEST_F(PlaybackTest, ChipModeThreeWithoutAPreparedSongStopsAndShows7001) {
  host.settings.chipMode = 3;
  CKZ1Doc doc;
  host.registry.document = &doc;
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.SetupSoundDevice(1), 1);
  EXPECT_EQ(engine.Play(), 1);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7001});
  EXPECT_FALSE(engine.IsPlaying());
  EXPECT_FALSE(engine.HasPlaybackThread());
  EXPECT_EQ(backend.Sent(0), (std::vector<Bytes>{{0xF0, 0x43, 0x79, 0x05, 0x7E, 0x03, 0x00, 0xF7}}))
      << "Stop sent the stop message";
  EXPECT_EQ(engine.PlayDirect(), 1) << "nothing prepared, nothing started";
  EXPECT_FALSE(engine.IsPlaying());
  host.settings.chipMode = 2;
  EXPECT_EQ(engine.Play(), 1) << "chip mode 2 sends the song, then its position thread runs";
  EXPECT_TRUE(engine.IsPlaying());
  engine.Stop();
  EXPECT_FALSE(engine.IsPlaying());
  host.registry.document = nullptr;
}

// No port to be had (no server of the MIDI system runs): a board play cannot start. Chip mode 2
// says so as chip mode 3 and direct play do, with 7001 once, and leaves nothing playing, no
// thread and no port open.
TEST_F(PlaybackTest, ChipModeTwoPlayWithoutAPortShows7001AsChipModeThreeAndDirectPlayDo) {
  enum class Start { kPlay, kSendImage, kSendPhraseImage, kPlaySentImage };
  struct Case {
    const char* name;
    int chip;
    Start start;
    int result;
  };
  const Case cases[] = {
      {"chip mode 2, Play", 2, Start::kPlay, 1},
      {"chip mode 3, Play", 3, Start::kPlay, 1},
      {"direct play, sending the image", 3, Start::kSendImage, 0},
      {"direct play, sending the phrase image", 3, Start::kSendPhraseImage, 0},
      {"direct play, playing the image sent before", 3, Start::kPlaySentImage, 1},
  };
  backend.SetDevices({}, {});
  const uint8_t image[] = {1, 2, 3, 4};
  CKZ1Doc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.settings.chipMode = c.chip;
    host.messages.shown.clear();
    host.registry.document = c.start == Start::kPlay ? &doc : nullptr;
    appPlayState().directPlayImageSent = c.start == Start::kPlaySentImage;
    TMidiOutCtrl engine;
    ASSERT_EQ(engine.SetupSoundDevice(1), 1);
    int result = -1;
    switch (c.start) {
      case Start::kPlay: result = engine.Play(); break;
      case Start::kSendImage: result = engine.SendSongToBoard(image, sizeof image); break;
      case Start::kSendPhraseImage: result = engine.SendSongToBoard2(image, sizeof image); break;
      case Start::kPlaySentImage: result = engine.PlayDirect(); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7001});
    EXPECT_FALSE(engine.IsPlaying());
    EXPECT_FALSE(engine.HasPlaybackThread());
    EXPECT_EQ(backend.OpenOutputCount(), 0);
  }
  appPlayState().directPlayImageSent = false;
  host.registry.document = nullptr;
}

// --- The position threads ---------------------------------------------------------------------

TEST_F(PlaybackTest, PositionThreadStartsAtItsStartPositionAndCoalesces) {
  CKZ1Doc doc;
  doc.SetTempo(120);
  appPlayState().playPositionMs = 4321;
  EXPECT_EQ(PositionThreadStart(&doc, 2, 0), 0u);
  doc.SetPlayRange(1, 480, 4800);
  EXPECT_EQ(PositionThreadStart(&doc, 2, 0), 500u);
  doc.SetCuePoint(CKZ1Doc::kStartCue, 960, 0);
  EXPECT_EQ(PositionThreadStart(&doc, 1, 0), 1000u);
  EXPECT_EQ(PositionThreadStart(&doc, 2, 3), 0u);
  EXPECT_EQ(PositionThreadStart(&doc, 3, 0), 4321u);
  EXPECT_EQ(PositionThreadStart(nullptr, 2, 0), 0u);

  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  PositionThreadRounds rounds(engine, &host.notify, 1000);
  rounds.Begin();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rounds.Round(), 10);
    clock.Advance(10);
  }
  EXPECT_EQ(engine.GetPlayPosition(), 1040u);
  EXPECT_EQ(host.notify.PostsOf(platform::kWmPlayPosition).size(), 1u) << "one waits at a time";
  engine.SetPlaying(false);
  EXPECT_EQ(rounds.Round(), -1);
}

TEST_F(PlaybackTest, BoardPositionTakesARestartAtTheNextRound) {
  appPlayState().playPositionMs = 2000;
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  BoardPositionThreadRounds rounds(engine, &host.notify, true);
  rounds.Begin();
  EXPECT_EQ(rounds.Round(), 40);
  EXPECT_EQ(engine.GetPlayPosition(), 2000u);
  clock.Advance(40);
  engine.SetStartTime(1, 7000);
  EXPECT_EQ(engine.GetStartFlag(), 1);
  EXPECT_EQ(rounds.Round(), 40);
  EXPECT_EQ(engine.GetPlayPosition(), 7000u);
  EXPECT_EQ(engine.GetStartFlag(), 0);
  EXPECT_EQ(engine.GetStartTick(), 0u);
  clock.Advance(40);
  rounds.Round();
  EXPECT_EQ(engine.GetPlayPosition(), 7040u);
}

TEST_F(PlaybackTest, BoardPositionRefreshesOncePerSecondOnlyWithASongAndAnOutputFormat) {
  struct Case {
    bool song;
    int format;
    size_t refreshes;
  };
  for (const Case& c : {Case{true, 3, 3}, Case{true, 0, 0}, Case{false, 3, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.song << "/" << c.format);
    host.profile.WriteProfileInt("Setting", "OutputFormat", c.format);
    host.notify.TakeAll();
    const size_t before = host.notify.PostsOf(platform::kWmPlaySecond).size();
    TMidiOutCtrl engine;
    engine.SetPlaying(true);
    BoardPositionThreadRounds rounds(engine, &host.notify, c.song);
    rounds.Begin();
    const uint32_t start = clock.NowMs();
    while (clock.NowMs() - start <= 3500) {
      rounds.Round();
      host.notify.TakeAll();
      clock.Advance(40);
    }
    EXPECT_EQ(host.notify.PostsOf(platform::kWmPlaySecond).size() - before, c.refreshes);
  }
}

TEST_F(PlaybackTest, BoardPositionLeavesAtMostOneOfEachWaiting) {
  TMidiOutCtrl engine;
  engine.SetPlaying(true);
  BoardPositionThreadRounds rounds(engine, &host.notify, true);
  rounds.Begin();
  for (int i = 0; i < 100; ++i) {
    rounds.Round();
    clock.Advance(40);
  }
  const intptr_t self = reinterpret_cast<intptr_t>(static_cast<IOutputEngine*>(&engine));
  EXPECT_THAT(host.notify.Posts(), ElementsAre(RecordedPost{platform::kWmPlayPosition, 8, self},
                                               RecordedPost{platform::kWmPlaySecond, 10, self}));
  appPlayState().suppressPositionPosts = true;
  host.notify.TakeAll();
  rounds.Round();
  EXPECT_EQ(host.notify.PostsOf(platform::kWmPlayPosition).size(), 1u);
}

}  // namespace
