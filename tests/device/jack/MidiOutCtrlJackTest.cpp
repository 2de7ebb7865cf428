// The output engine over real MIDI ports on a JACK server (run under scripts/with-jack): a
// chip-mode-1 song played into the test's port, a board made of a virtual port pair, the thru
// around a board exchange, and the engine's ports when the server goes and comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "CaseTrace.h"
#include "JackPorts.h"
#include "ResetMessages.h"
#include "ServerTimeClock.h"
#include "device/MidiOutCtrl.h"
#include "device/MidiThru.h"
#include "device/PlaybackThreads.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/RtMidiBackend.h"
#include "song/document/KZ1Doc.h"

namespace {

using jacktest::IndexOf;
using jacktest::Message;
using ::testing::Contains;

const Message kStop = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x03, 0x00, 0xF7};
const Message kInfoRequest = {0xF0, 0x43, 0x79, 0x06, 0x7E, 0x04, 0xF7};

Message Query(uint8_t q) { return {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x07, q, 0xF7}; }
Message Answer(uint8_t r) { return {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x08, r, 0xF7}; }

// Each case has a port layer of its own, so that the process has one JACK client at a time. No
// case is tried again: the server runs in synchronous mode (scripts/with-jack), so a message lost
// or a reply later than the engine waits for is a fault.
class MidiOutCtrlJack : public ::testing::Test {
 protected:
  void SetUp() override { host.registry.midiThru = &thru; }
  /// Makes output `part` the engine's "MIDIDeviceOut".
  void UseOutput(const std::string& part) {
    const int index = jacktest::IndexOnceListed([] { return platform::midi().OutputNames(); }, part);
    ASSERT_GE(index, 0) << part;
    host.profile.WriteProfileInt("Setting", "MIDIDeviceOut", index);
  }
  template <typename Done>
  static bool WaitUntil(Done done) {
    return jacktest::WaitUntil(done);
  }

  platform::FakeHost host;
  jacktest::PortHost ports;
  jacktest::ServerTimeClock serverTime{ports};
  platform::ScopedClock useServerTime{serverTime};
  platform::RtMidiBackend backend;
  platform::ScopedMidiBackend useBackend{backend};
  CMidiThru thru;
};

using jacktest::VirtualBoard;

TEST_F(MidiOutCtrlJack, OpenBoardFindsThePairByNameAndIdentifyAnswer) {
  struct Case {
    const char* name;
    const char* out;
    const char* in;
    uint8_t answer;
    int kind;
  };
  const Case cases[] = {
      {"USB names", "KORVAN USB OUT", "KORVAN USB IN", 3, 2},
      {"serial names", "KORVAN TVR A Driver", "KORVAN TVR Driver", 3, 1},
      {"a board answering 5", "KORVAN USB OUT", "KORVAN USB IN", 5, 0},
  };
  for (const Case& c : cases) {
    const jacktest::CaseTrace trace(c.name);
    jacktest::PortHost boardPorts;  // each board's ports go with it
    VirtualBoard board(boardPorts, c.out, c.in);
    board.SetAnswer(Query(0), Answer(c.answer));
    TMidiOutCtrl engine;
    EXPECT_EQ(engine.OpenBoard(0), c.kind);
    EXPECT_TRUE(board.WaitForMessage(Query(0)));
    EXPECT_FALSE(engine.HasOpenOutput());
    EXPECT_FALSE(engine.HasOpenInput());
  }
}

TEST_F(MidiOutCtrlJack, QueryBoardStopsOnTheOutputDeviceThenAsksTheBoard) {
  jacktest::VirtualSynth synth(ports, "engine-out");
  VirtualBoard board(ports, "KORVAN USB OUT", "KORVAN USB IN");
  board.SetAnswer(Query(0), Answer(3));
  board.SetAnswer(Query(3), Answer(12));
  UseOutput("engine-out");
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.OpenBoard(0), 2);
  EXPECT_EQ(engine.QueryBoard(3), 12);
  EXPECT_EQ(engine.GetBoardVersion(), 12);
  EXPECT_THAT(synth.WaitFor(1), Contains(kStop)) << "the stop message, on MIDIDeviceOut's port";
  EXPECT_TRUE(board.WaitForMessage(Query(3)));

  board.SetAnswer(kInfoRequest, {0xF0, 0x43, 0x79, 0x06, 0x7E, 0x08, 5, 1, 0, 0, 0x21, 0x22, 0x23, 0xF7});
  uint32_t value = 0;
  uint8_t i1 = 0, i0 = 0, i2 = 0;
  EXPECT_EQ(engine.ReadBoardInfo(&value, &i1, &i0, &i2), 1);
  EXPECT_EQ(value, 5u + 128u);
  EXPECT_EQ(i1, 0x21);
  EXPECT_EQ(i0, 0x22);
  EXPECT_EQ(i2, 0x23);
  board.SetAnswer(kInfoRequest, {0xF0, 0x43, 0x79, 0x06, 0x7E, 0x05, 9, 0, 0, 0, 0x31, 0x32, 0xF7});
  EXPECT_EQ(engine.ReadBoardInfo(&value, &i1, &i0, &i2), 1);
  EXPECT_EQ(value, 5u + 128u) << "a form-1 answer is ignored from version 12 on";
  EXPECT_EQ(i1, 0x21);
}

TEST_F(MidiOutCtrlJack, ThruStopsForABoardExchangeAndFlowsAgainAfter) {
  jacktest::VirtualKeyboard keyboard(ports, "thru-keyboard");
  jacktest::VirtualSynth synth(ports, "thru-synth");
  VirtualBoard board(ports, "KORVAN USB OUT", "KORVAN USB IN");
  board.SetAnswer(Query(0), Answer(3));
  thru.SetInDevice(jacktest::IndexOnceListed([] { return platform::midi().InputNames(); }, "thru-keyboard") + 1);
  thru.SetOutDevice(jacktest::IndexOnceListed([] { return platform::midi().OutputNames(); }, "thru-synth") + 1);
  ASSERT_EQ(thru.Start(), 1);
  TMidiOutCtrl engine;
  EXPECT_EQ(engine.OpenBoard(0), 2);
  EXPECT_EQ(thru.IsActive(), 1) << "restarted after the exchange";
  keyboard.Play({0x90, 0x3C, 0x40});
  EXPECT_THAT(synth.WaitFor(1), Contains(Message{0x90, 0x3C, 0x40}));
  thru.Stop();
}

uint8_t SongKey(int note) { return static_cast<uint8_t>(60 + note % 48); }

/// A chip-mode-1 song of `notes` notes, one every 100 ms on channels 0..3 in turn, each 50 ms long.
void FillSong(CKZ1Doc& doc, int notes) {
  doc.SetTempo(120);
  for (int i = 0; i < notes; ++i) {
    const uint8_t note[3] = {static_cast<uint8_t>(0x90 | (i % 4)), SongKey(i), 100};
    const uint32_t tick = static_cast<uint32_t>(i) * 96;
    doc.GetMidiList()->push_back(std::make_unique<CMidiMsg>(tick, tick + 48, 3, note, 0));
  }
}

/// What a whole play of a FillSong song sends: the channel set-up, then each note and its end.
std::vector<Message> PlayedSong(const CKZ1Doc& doc, int notes) {
  std::vector<Message> expected;
  const PlaySongCopy copy = CopySongForPlay(doc, nullptr);
  for (uint8_t ch = 0; ch < 4; ++ch) {
    expected.push_back({static_cast<uint8_t>(0xC0 | ch), copy.programs[ch]});
    if (copy.volumes[ch] != PlaySongCopy::kNoVolume) expected.push_back({static_cast<uint8_t>(0xB0 | ch), 7, copy.volumes[ch]});
  }
  for (int i = 0; i < notes; ++i) {
    const auto status = static_cast<uint8_t>(0x90 | (i % 4));
    expected.push_back({status, SongKey(i), 100});
    expected.push_back({status, SongKey(i), 0});
  }
  return expected;
}

TEST_F(MidiOutCtrlJack, AChipModeOneSongArrivesWholeAndInOrder) {
  host.settings.chipMode = 1;
  CKZ1Doc doc;
  FillSong(doc, 8);
  host.registry.document = &doc;
  const std::vector<Message> expected = PlayedSong(doc, 8);
  jacktest::VirtualSynth synth(ports, "song-synth");
  UseOutput("song-synth");
  // The play thread's time moves as it sleeps, so that however late the machine runs it, every
  // note is due in turn and none overtakes another.
  platform::ManualClock playTime;
  platform::ScopedClock usePlayTime(playTime);
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.Play(), 1);
  ASSERT_TRUE(WaitUntil([&] { return !engine.IsPlaying(); }));
  engine.Stop();
  EXPECT_EQ(synth.WaitFor(expected.size()), expected);
  host.registry.document = nullptr;
}

TEST_F(MidiOutCtrlJack, NothingArrivesAfterStopHasReturned) {
  host.settings.chipMode = 1;
  jacktest::VirtualSynth synth(ports, "stop-synth");
  UseOutput("stop-synth");
  CKZ1Doc doc;
  FillSong(doc, 60);
  host.registry.document = &doc;
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.Play(), 1);
  synth.WaitFor(12);
  engine.Stop();
  EXPECT_FALSE(engine.IsPlaying());
  // What was sent before Stop returned may still be on its way through the server; a mark sent
  // to the same device after it arrives after all of it.
  const Message mark = {0xF0, 0x7D, 0x01, 0xF7};
  std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutput(IndexOf(backend.OutputNames(), "stop-synth"));
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Send(mark));
  ASSERT_TRUE(synth.WaitForMessage(mark));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::vector<Message> got = synth.Received();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.back(), mark) << "nothing arrives after what was sent once Stop had returned";
  EXPECT_EQ(got[got.size() - 2][2], 0) << "the last note was ended";
  host.registry.document = nullptr;
}

}  // namespace

namespace {

const Message kBegin = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x00, 0xF7};
const Message kEnd = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x01, 0xF7};
const Message kStart = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x03, 0x01, 0xF7};

TEST_F(MidiOutCtrlJack, PlaySendsTheNativeSongToTheBoardAndStopEndsIt) {
  host.settings.chipMode = 3;
  host.profile.WriteProfileInt("Setting", "OutputFormat", 1);
  VirtualBoard board(ports, "KORVAN USB OUT", "KORVAN USB IN");
  board.SetAnswer(Query(0), Answer(3));
  board.SetAnswer(Query(2), Answer(0));
  UseOutput("KORVAN USB OUT");
  CKZ1Doc doc;
  doc.SetRefreshSuppress(0);
  for (uint32_t i = 0; i < 4; ++i) {
    uint8_t note[3] = {0x90, static_cast<uint8_t>(60 + i), 100};
    doc.GetMidiList()->push_back(std::make_unique<CMidiMsg>(i * 240, i * 240 + 120, 3u, note, 0u));
  }
  host.registry.document = &doc;
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.OpenBoard(0), 2);
  ASSERT_EQ(engine.Play(), 1);
  EXPECT_TRUE(board.WaitForMessage(kStart));
  engine.Stop();
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<Message> got = board.Received();
    return !got.empty() && got.back() == kStop;
  }));
  const std::vector<Message> got = board.Received();
  auto at = [&](auto match) { return std::find_if(got.begin(), got.end(), match) - got.begin(); };
  const auto begin = at([](const Message& m) { return m == kBegin; });
  const auto piece = at([](const Message& m) { return m.size() > 5 && m[3] == 0x05 && m[4] == 0x00; });
  const auto end = at([](const Message& m) { return m == kEnd; });
  const auto value = at([](const Message& m) { return m.size() == 11 && m[3] == 0x06 && m[5] == 0x06; });
  const auto position = at([](const Message& m) { return m.size() == 11 && m[3] == 0x05 && m[5] == 0x0A; });
  const auto start = at([](const Message& m) { return m == kStart; });
  const auto size = static_cast<std::ptrdiff_t>(got.size());
  EXPECT_LT(begin, piece);
  EXPECT_LT(piece, end);
  EXPECT_LT(end, value);
  EXPECT_LT(value, position);
  EXPECT_LT(position, start);
  EXPECT_LT(start, size);
  EXPECT_EQ(got.back(), kStop);
  host.registry.document = nullptr;
}

}  // namespace

namespace {

bool WaitUntilLost(const CMidiThru& thru) {
  return jacktest::WaitUntil([&] { return thru.IsActive() == 0; });
}

// The server goes while the thru forwards the keyboard to a synthesizer whose output the engine
// borrows. Once a server runs again, the engine's next message opens what it needs again: the
// thru, when its ports were lost, starts again and lends its new output. While no server runs, a
// message fails as for a missing port.
TEST(MidiOutCtrlJackServerLoss, TheEnginesPortsAndTheThruComeBackWithTheServer) {
  struct Case {
    const char* name;
    bool killed;  // killed, and a message tried before a server runs again
  };
  for (const Case& c : {Case{"ended and started again", false}, Case{"killed, then started", true}}) {
    const jacktest::CaseTrace trace(c.name);
    jacktest::OwnJackServer server;
    ASSERT_TRUE(server.Up());
    platform::FakeHost host;
    host.settings.chipMode = 3;
    CMidiThru thru;
    host.registry.midiThru = &thru;
    auto ports = std::make_unique<jacktest::PortHost>();
    ports->AddOutput("loss-keyboard");
    ports->AddInput("loss-synth");
    platform::RtMidiBackend backend;
    platform::ScopedMidiBackend useBackend(backend);
    const int keyboard = IndexOf(backend.InputNames(), "loss-keyboard");
    const int synth = IndexOf(backend.OutputNames(), "loss-synth");
    ASSERT_GE(keyboard, 0);
    ASSERT_GE(synth, 0);
    host.profile.WriteProfileInt("Setting", "MIDIDeviceOut", synth);
    thru.SetInDevice(keyboard + 1);
    thru.SetOutDevice(synth + 1);
    ASSERT_EQ(thru.Start(), 1);
    TMidiOutCtrl engine;
    const Message volume = {0xF0, 0x43, 0x79, 0x05, 0x7E, 0x09, 0x40, 0xF7};
    const Message note = {0x90, 0x3C, 0x40};
    ASSERT_EQ(engine.SendSysEx(volume.data(), 8), 0);
    ports->Play("loss-keyboard", note);
    EXPECT_EQ(ports->WaitFor("loss-synth", 2), (std::vector<Message>{volume, note}));

    if (c.killed) {
      server.Kill();
      EXPECT_TRUE(WaitUntilLost(thru));
      EXPECT_EQ(engine.SendSysEx(volume.data(), 8), -1);
    } else {
      server.End();
    }
    ports.reset();
    ASSERT_TRUE(server.Start());
    ports = std::make_unique<jacktest::PortHost>();
    ports->AddOutput("loss-keyboard");
    ports->AddInput("loss-synth");
    EXPECT_TRUE(WaitUntilLost(thru)) << "the thru's ports went with the server";

    EXPECT_EQ(engine.SendSysEx(volume.data(), 8), 0);
    EXPECT_EQ(ports->WaitFor("loss-synth", 1), std::vector<Message>{volume});
    if (!c.killed) {
      EXPECT_EQ(thru.IsActive(), 1) << "started again for the message";
      ports->Play("loss-keyboard", note);
      EXPECT_EQ(ports->WaitFor("loss-synth", 2), (std::vector<Message>{volume, note}));
    }
    thru.Stop();
  }
}

/// The server's synthesizer input `synth`, chosen in the profile as the MIDI output.
std::unique_ptr<jacktest::PortHost> SynthChosenAsOutput(platform::RtMidiBackend& backend, platform::FakeHost& host,
                                                        const std::string& synth) {
  auto ports = std::make_unique<jacktest::PortHost>();
  ports->AddInput(synth);
  const int index = jacktest::IndexOnceListed([&] { return backend.OutputNames(); }, synth);
  if (index < 0) return nullptr;
  host.profile.WriteProfileInt("Setting", "MIDIDeviceOut", index);
  return ports;
}

/// The server runs again with the synthesizer's input on it, and the engine is pointed there.
void ServerBackWithSynth(jacktest::OwnJackServer& server, std::unique_ptr<jacktest::PortHost>& ports,
                         platform::RtMidiBackend& backend, TMidiOutCtrl& engine, const std::string& synth) {
  ports.reset();
  ASSERT_TRUE(server.Start());
  ports = std::make_unique<jacktest::PortHost>();
  ports->AddInput(synth);
  ASSERT_EQ(engine.SetMidiOutDevice(jacktest::IndexOnceListed([&] { return backend.OutputNames(); }, synth)), 1);
}

// The server is killed while a chip-mode-1 song plays into a synthesizer: play ends by itself,
// the user is told once, and the main window gets the Stop command (which ends the thread, as the
// window's Stop does). The song lasts longer than the tests' patience, so a play that ended ended
// with its server. Once a server runs again, the next Play reaches the synthesizer on it.
TEST(MidiOutCtrlJackServerLoss, AChipModeOnePlayEndsWithItsServerAndTheNextPlayReachesTheNewOne) {
  constexpr int kLongSong = 1200;  // 120 s
  constexpr int kShortSong = 8;
  jacktest::OwnJackServer server;
  ASSERT_TRUE(server.Up());
  platform::FakeHost host;
  host.settings.chipMode = 1;
  platform::RtMidiBackend backend;
  platform::ScopedMidiBackend useBackend(backend);
  auto ports = SynthChosenAsOutput(backend, host, "play-synth");
  ASSERT_TRUE(ports);
  CKZ1Doc longSong;
  FillSong(longSong, kLongSong);
  host.registry.document = &longSong;
  TMidiOutCtrl engine;
  ASSERT_EQ(engine.Play(), 1);
  const platform::RecordedPost stop{platform::kWmCommand, platform::kStopCommand, engine.GetPlayId()};
  ASSERT_GE(ports->WaitFor("play-synth", 12).size(), 12u) << "the song never reached the synthesizer";

  const auto killing = std::chrono::steady_clock::now();
  server.Kill();
  ASSERT_TRUE(jacktest::WaitUntil([&] { return !engine.IsPlaying(); })) << "play went on without its server";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killing);
  std::printf("[ measured ] play ended %lld ms after the server was sent SIGKILL\n", static_cast<long long>(took.count()));
  ASSERT_TRUE(jacktest::WaitUntil([&] { return !host.notify.PostsOf(platform::kWmCommand).empty(); }));
  engine.Stop();
  EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand), std::vector<platform::RecordedPost>{stop});
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002});

  ASSERT_NO_FATAL_FAILURE(ServerBackWithSynth(server, ports, backend, engine, "play-synth"));
  CKZ1Doc shortSong;
  FillSong(shortSong, kShortSong);
  host.registry.document = &shortSong;
  {
    // The play thread's time moves as it sleeps, so that every note is due in turn.
    platform::ManualClock playTime;
    platform::ScopedClock usePlayTime(playTime);
    ASSERT_EQ(engine.Play(), 1);
    ASSERT_TRUE(jacktest::WaitUntil([&] { return !engine.IsPlaying(); }));
    engine.Stop();
  }
  const std::vector<Message> expected = PlayedSong(shortSong, kShortSong);
  EXPECT_EQ(ports->WaitFor("play-synth", expected.size()), expected);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002}) << "the play on the new server went well";
  host.registry.document = nullptr;
}

/// A board play's parts on a server of its own: the host in chip mode `chip`, sending the native
/// song unconverted, its output the synthesizer `synth` (as when no board answers), and a song of
/// eight notes as its document.
struct BoardPlayOnItsServer {
  BoardPlayOnItsServer(int chip, const std::string& synth) {
    host.settings.chipMode = chip;
    host.profile.WriteProfileInt("Setting", "OutputFormat", 1);
    if (server.Up()) ports = SynthChosenAsOutput(backend, host, synth);
    doc.SetRefreshSuppress(0);
    FillSong(doc, 8);
    host.registry.document = &doc;
  }
  ~BoardPlayOnItsServer() { host.registry.document = nullptr; }

  jacktest::OwnJackServer server;
  platform::FakeHost host;
  platform::RtMidiBackend backend;
  platform::ScopedMidiBackend useBackend{backend};
  std::unique_ptr<jacktest::PortHost> ports;  // none where the server or the synthesizer is not up
  CKZ1Doc doc;
};

long long MsSince(std::chrono::steady_clock::time_point since) {
  return static_cast<long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// The same for a board play, killed or ended (SIGTERM) while the song plays on the board that it
// was sent to (here a synthesizer, as when no board answers). Its position thread ends play by
// itself, the user is told once and the main window gets the Stop command; the Stop that follows
// (whose stop message can reach nothing) returns and says no more. A Play while no server runs
// cannot start, and says so (7001). Once a server runs again, the next Play starts the song on
// the synthesizer there, and its Stop stops it.
TEST(MidiOutCtrlJackServerLoss, ABoardPlayEndsWithItsServerAndTheNextPlayReachesTheNewOne) {
  struct Case {
    const char* name;
    int chip;
    bool killed;  // SIGKILL, else SIGTERM
  };
  const Case cases[] = {
      {"chip mode 2, SIGKILL", 2, true},
      {"chip mode 2, SIGTERM", 2, false},
      {"chip mode 3, SIGKILL", 3, true},
      {"chip mode 3, SIGTERM", 3, false},
  };
  for (const Case& c : cases) {
    const jacktest::CaseTrace trace(c.name);
    BoardPlayOnItsServer rig(c.chip, "board-synth");
    ASSERT_TRUE(rig.ports);
    auto& [server, host, backend, useBackend, ports, doc] = rig;
    TMidiOutCtrl engine;
    ASSERT_EQ(engine.Play(), 1);
    ASSERT_TRUE(ports->WaitForMessage("board-synth", kStart)) << "the song was never started";
    ASSERT_TRUE(engine.IsPlaying());
    const platform::RecordedPost stop{platform::kWmCommand, platform::kStopCommand, engine.GetPlayId()};

    const auto ending = std::chrono::steady_clock::now();
    if (c.killed) {
      server.Kill();
    } else {
      server.End();
    }
    // The thread posts the Stop command once it has ended play and shown 7002.
    ASSERT_TRUE(jacktest::WaitUntil([&] { return !host.notify.PostsOf(platform::kWmCommand).empty(); }))
        << "play went on without its server";
    std::printf("[ measured ] chip mode %d: play ended with 7002 %lld ms after the server was sent %s\n", c.chip,
                MsSince(ending), c.killed ? "SIGKILL" : "SIGTERM");
    EXPECT_FALSE(engine.IsPlaying());
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.Stop(), 1);
    std::printf("[ measured ] chip mode %d: Stop returned in %lld ms\n", c.chip, MsSince(stopping));
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand), std::vector<platform::RecordedPost>{stop});
    EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7002});

    EXPECT_EQ(engine.Play(), 1);
    EXPECT_FALSE(engine.IsPlaying()) << "a play started without a server";
    EXPECT_FALSE(engine.HasPlaybackThread());
    EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7002, 7001}));

    ASSERT_NO_FATAL_FAILURE(ServerBackWithSynth(server, ports, backend, engine, "board-synth"));
    ASSERT_EQ(engine.Play(), 1);
    EXPECT_TRUE(ports->WaitForMessage("board-synth", kStart)) << "the next Play did not reach the new server";
    EXPECT_TRUE(engine.IsPlaying());
    engine.Stop();
    EXPECT_TRUE(ports->WaitForMessage("board-synth", kStop));
    EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7002, 7001})) << "the play on the new server went well";
    EXPECT_EQ(host.notify.PostsOf(platform::kWmCommand), std::vector<platform::RecordedPost>{stop});
  }
}

// A client whose port is listed before the board's ends during a board play, or a new one comes
// and is listed before it: the play's messages each open the port again, and every one of them, a
// setting while it plays and Stop's stop message, each with its resets in chip mode 2, reaches the
// board's port, none the port now listed where the board's was; nothing is said.
TEST(MidiOutCtrlJackPortList, EveryMessageOfABoardPlayGoesToItsDeviceWhenAClientBeforeItGoesOrComes) {
  const Message led = {0xF0, 0x43, 0x79, 0x05, 0x7F, 0x03, 0x06, 0x01, 0x00, 0xF7};
  const Message mark = {0xF0, 0x7D, 0x02, 0xF7};
  struct Case {
    const char* name;
    int chip;
    bool comes;  // a client comes, else one goes
  };
  const Case cases[] = {
      {"chip mode 2, a client before the board's goes", 2, false},
      {"chip mode 2, a client comes before the board's", 2, true},
      {"chip mode 3, a client before the board's goes", 3, false},
      {"chip mode 3, a client comes before the board's", 3, true},
  };
  for (const Case& c : cases) {
    const jacktest::CaseTrace trace(c.name);
    jacktest::OwnJackServer server;
    ASSERT_TRUE(server.Up());
    platform::FakeHost host;
    host.settings.chipMode = c.chip;
    host.profile.WriteProfileInt("Setting", "OutputFormat", 1);
    platform::RtMidiBackend backend;
    platform::ScopedMidiBackend useBackend(backend);
    auto list = [&] { return backend.OutputNames(); };
    // A server hands a new port the first free place of its list: a client that ends leaves its
    // places to the next ports made. For a client to come before the board's, two places before
    // it are freed before the play: the engine's own port takes one, the client the other.
    auto before = std::make_unique<jacktest::PortHost>();
    before->AddInput("before-synth");
    if (c.comes) before->AddInput("before-synth-2");
    auto board = std::make_unique<jacktest::PortHost>();
    board->AddInput("list-board");
    board->AddInput("list-after");
    if (c.comes) before.reset();
    const int chosen = jacktest::IndexOnceListed(list, "list-board");
    ASSERT_GE(chosen, 0);
    host.profile.WriteProfileInt("Setting", "MIDIDeviceOut", chosen);
    CKZ1Doc doc;
    doc.SetRefreshSuppress(0);
    FillSong(doc, 8);
    host.registry.document = &doc;
    {
      TMidiOutCtrl engine;
      ASSERT_EQ(engine.Play(), 1);
      ASSERT_TRUE(board->WaitForMessage("list-board", kStart)) << "the song was never started";
      const std::vector<Message> toStart = board->Received("list-board");
      const auto started = static_cast<size_t>(std::find(toStart.begin(), toStart.end(), kStart) - toStart.begin()) + 1;

      std::unique_ptr<jacktest::PortHost> came;
      if (c.comes) {
        came = std::make_unique<jacktest::PortHost>();
        came->AddInput("came-synth");
        ASSERT_GE(jacktest::IndexOnceListed(list, "came-synth"), 0);
      } else {
        before.reset();
        ASSERT_TRUE(jacktest::WaitUntil([&] { return IndexOf(list(), "before-synth") < 0; }));
      }
      const std::vector<std::string> moved = list();
      ASSERT_NE(IndexOf(moved, "list-board"), chosen) << "the board's port kept its place in the list";
      if (c.comes) {
        ASSERT_LT(IndexOf(moved, "came-synth"), IndexOf(moved, "list-board"));
      }

      engine.SendBoardParam03_06(1);
      engine.Stop();
      // What followed the start message: in chip mode 2, a reset after each message.
      std::vector<Message> expected = {led, kStop};
      if (c.chip == 2) {
        expected = devicetest::ResetMessages();
        const std::vector<Message> rest = devicetest::EachFollowedByResets({led, kStop});
        expected.insert(expected.end(), rest.begin(), rest.end());
      }
      const std::vector<Message> got = board->WaitFor("list-board", started + expected.size());
      EXPECT_EQ(std::vector<Message>(got.begin() + static_cast<std::ptrdiff_t>(started), got.end()), expected);
      // A mark after Stop through the port listed where the board's was: what the play might have
      // sent there has arrived before it.
      std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutput(chosen);
      ASSERT_NE(out, nullptr);
      const std::string where = out->Name();
      ASSERT_TRUE(out->Send(mark));
      out->Close();
      jacktest::PortHost& other = c.comes && where.find("came-synth") != std::string::npos ? *came : *board;
      const std::string port = where.substr(where.rfind(':') + 1);
      EXPECT_EQ(other.WaitFor(port, 1), std::vector<Message>{mark}) << "the play sent to " << where;
      EXPECT_TRUE(host.messages.ShownIds().empty());
      EXPECT_TRUE(host.notify.PostsOf(platform::kWmCommand).empty());
    }
    host.registry.document = nullptr;
  }
}

// A board play stopped while its server is stopped (SIGSTOP): the stop message waits in the
// engine's port, and Stop returns all the same. Killed while the message waits, the server takes
// it nowhere and the board plays on: the user is told once (7002), within a second, though nothing
// played meanwhile to notice. Continued instead, the server takes the message to the board and
// nothing is said. Stopped just after its server was killed, the play is told of once, by its
// thread or by Stop, whichever notices first. Each time the next Play on a server reaches the
// synthesizer.
TEST(MidiOutCtrlJackServerLoss, AStopWhoseStopMessageNeverLeavesSays7002OnceWhenTheServerGoes) {
  enum class Server { kStalledThenKilled, kStalledThenContinued, kKilledBeforeStop };
  struct Case {
    const char* name;
    int chip;
    Server server;
  };
  const Case cases[] = {
      {"chip mode 2, stalled, then killed", 2, Server::kStalledThenKilled},
      {"chip mode 2, stalled, then continued", 2, Server::kStalledThenContinued},
      {"chip mode 2, killed just before Stop", 2, Server::kKilledBeforeStop},
      {"chip mode 3, stalled, then killed", 3, Server::kStalledThenKilled},
      {"chip mode 3, stalled, then continued", 3, Server::kStalledThenContinued},
      {"chip mode 3, killed just before Stop", 3, Server::kKilledBeforeStop},
  };
  constexpr int kTellingBoundMs = 1000;
  for (const Case& c : cases) {
    const jacktest::CaseTrace trace(c.name);
    BoardPlayOnItsServer rig(c.chip, "stop-board-synth");
    ASSERT_TRUE(rig.ports);
    auto& [server, host, backend, useBackend, ports, doc] = rig;
    const bool killed = c.server != Server::kStalledThenContinued;
    {
      TMidiOutCtrl engine;
      ASSERT_EQ(engine.Play(), 1);
      ASSERT_TRUE(ports->WaitForMessage("stop-board-synth", kStart)) << "the song was never started";

      auto killing = std::chrono::steady_clock::now();
      if (c.server == Server::kKilledBeforeStop) {
        server.Kill();
        EXPECT_EQ(engine.Stop(), 1);
      } else {
        server.Stop();
        const auto stopping = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.Stop(), 1);
        std::printf("[ measured ] chip mode %d: Stop returned in %lld ms while the server was stopped\n", c.chip,
                    MsSince(stopping));
        EXPECT_TRUE(host.messages.ShownIds().empty()) << "a stalled server is no lost one";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        killing = std::chrono::steady_clock::now();
        if (killed) {
          server.Kill();
        } else {
          server.Continue();
          EXPECT_TRUE(ports->WaitForMessage("stop-board-synth", kStop)) << "the stop message never left";
        }
      }
      if (killed) {
        ports.reset();
        const bool told = jacktest::WaitUntil([&] { return !host.messages.ShownIds().empty(); }, kTellingBoundMs);
        EXPECT_TRUE(told) << "the stop message that never left was not told";
        if (told)
          std::printf("[ measured ] chip mode %d: 7002 %lld ms after the server was sent SIGKILL\n", c.chip,
                      MsSince(killing));
        ASSERT_NO_FATAL_FAILURE(ServerBackWithSynth(server, ports, backend, engine, "stop-board-synth"));
      }
      EXPECT_EQ(host.messages.ShownIds(), killed ? std::vector<int>{7002} : std::vector<int>{});

      ASSERT_EQ(engine.Play(), 1);
      EXPECT_TRUE(ports->WaitForMessage("stop-board-synth", kStart)) << "the next Play did not reach the server";
      engine.Stop();
      EXPECT_TRUE(ports->WaitForMessage("stop-board-synth", kStop));
    }
    EXPECT_EQ(host.messages.ShownIds(), killed ? std::vector<int>{7002} : std::vector<int>{})
        << "told once, and only of the server that went";
    // A thread that noticed the loss before Stop posted the Stop command; none did after.
    EXPECT_LE(host.notify.PostsOf(platform::kWmCommand).size(), c.server == Server::kKilledBeforeStop ? 1u : 0u);
  }
}

}  // namespace
