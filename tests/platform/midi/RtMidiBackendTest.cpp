// The RtMidi backend without a MIDI system: forced off, or forced to a JACK server that is not
// there. (The JACK paths run under scripts/with-jack, in tests/device/jack.)
#include "platform/midi/RtMidiBackend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/midi/JackMidiClient.h"
#include "tests/ReapWithin.h"

namespace {

/// Every file descriptor the process may open is taken but `free` of them, till the end of the
/// object's life.
class FewFileDescriptors {
 public:
  explicit FewFileDescriptors(int free) {
    getrlimit(RLIMIT_NOFILE, &m_limit);
    rlimit lower = m_limit;
    lower.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, 1024);
    setrlimit(RLIMIT_NOFILE, &lower);
    for (int taken; (taken = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_taken.push_back(taken);
    for (; free > 0 && !m_taken.empty(); --free) {
      close(m_taken.back());
      m_taken.pop_back();
    }
  }
  ~FewFileDescriptors() {
    for (int taken : m_taken) close(taken);
    setrlimit(RLIMIT_NOFILE, &m_limit);
  }
  FewFileDescriptors(const FewFileDescriptors&) = delete;
  FewFileDescriptors& operator=(const FewFileDescriptors&) = delete;

 private:
  rlimit m_limit{};
  std::vector<int> m_taken;
};

/// libjack's metadata database lives in one folder for every JACK client of the user on the
/// machine. A client that runs out of file descriptors while creating it leaves a region file
/// of zero length, and from then on every client of the machine waits some 36 s to open. A
/// client of a child process with descriptors to spare creates it first (or finds it there), so
/// that a client short of them fails on a whole one and leaves it whole.
void LetLibjackCreateItsDatabase() {
  const pid_t child = fork();
  if (child == 0) {
    platform::JackMidiClient client("Trillot database");
    client.Start();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // Far more than a client waits on a database left unfinished.
  constexpr std::chrono::milliseconds kLimit{60000};
  ASSERT_TRUE(testwait::ReapWithin(child, kLimit))
      << "the child opening a JACK client (process " << child << ") did not end within " << kLimit.count()
      << " ms and was killed";
}

/// Whether the user's metadata database of libjack has a region file of zero length.
bool LibjackDatabaseIsBroken() {
  const std::string region = "/dev/shm/jack_db-" + std::to_string(getuid()) + "/__db.001";
  struct stat file {};
  return stat(region.c_str(), &file) == 0 && file.st_size == 0;
}

class RtMidiBackendNone : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string forced = GetParam();
    if (forced != "none" && forced != "jack" && platform::AlsaSequencerExists()) {
      GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    setenv("TRILLOT_MIDI_API", GetParam(), 1);
    // A server name of this process that no server has.
    setenv("JACK_DEFAULT_SERVER", ("trillot-absent-" + std::to_string(getpid())).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
  }
  void TearDown() override { unsetenv("TRILLOT_MIDI_API"); }
};

TEST_P(RtMidiBackendNone, ListsNothingOpensNothingAndSaysSoOnce) {
  platform::RtMidiBackend backend;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(backend.OutputNames().empty());
  EXPECT_TRUE(backend.InputNames().empty());
  EXPECT_EQ(backend.OpenOutput(0), nullptr);
  EXPECT_EQ(backend.OpenInput(0, [](const uint8_t*, size_t) {}), nullptr);
  EXPECT_EQ(backend.OutputName(0), "");
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, platform::NoMidiSystemText() + "\n");
  EXPECT_EQ(backend.Api(), platform::MidiApi::None);
}

TEST_P(RtMidiBackendNone, SaysNothingWhenTheNoticeIsOff) {
  platform::SetNoMidiSystemNotice(false);
  platform::RtMidiBackend backend;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(backend.OutputNames().empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  platform::SetNoMidiSystemNotice(true);
}

// libjack's metadata database prints its own failures on standard error, as when another server
// of the machine removes its files as it ends; with two file descriptors left it always fails
// (after retrying for some 12 s).
TEST(RtMidiBackendJackAbsent, SaysNothingWhenTheNoticeIsOffAndLibjackFailsOnTheWay) {
  setenv("TRILLOT_MIDI_API", "jack", 1);
  setenv("JACK_DEFAULT_SERVER", ("trillot-absent-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  LetLibjackCreateItsDatabase();
  ASSERT_FALSE(LibjackDatabaseIsBroken()) << "every JACK client of the machine would wait to open";
  platform::SetNoMidiSystemNotice(false);
  platform::RtMidiBackend backend;
  ::testing::internal::CaptureStderr();
  {
    const FewFileDescriptors few(2);
    EXPECT_TRUE(backend.OutputNames().empty());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(LibjackDatabaseIsBroken()) << "the database was left broken for every JACK client";
  platform::SetNoMidiSystemNotice(true);
  unsetenv("TRILLOT_MIDI_API");
}

// "jack" finds no server under the name; "alsa" no sequencer, whose libasound says nothing of it
// either; "bogus" is ignored, and the machine has neither an ALSA sequencer nor that server.
INSTANTIATE_TEST_SUITE_P(Forced, RtMidiBackendNone, ::testing::Values("none", "jack", "alsa", "bogus"));

TEST(MidiApiChoice, ForcedAlsaWithoutTheSequencerIsNone) {
  setenv("TRILLOT_MIDI_API", "alsa", 1);
  int asked = 0;
  EXPECT_EQ(platform::ChooseMidiApi([] { return false; }, [&] { return ++asked > 0; }), platform::MidiApi::None);
  EXPECT_EQ(asked, 0) << "JACK is not asked about";
  EXPECT_EQ(platform::ChooseMidiApi([] { return true; }, [&] { return ++asked > 0; }), platform::MidiApi::Alsa);
  unsetenv("TRILLOT_MIDI_API");
}

TEST(MidiApiChoice, AlsaWhenItsSequencerOpensElseJackWhenItsServerAnswers) {
  struct Case {
    const char* forced;
    bool alsa;
    bool jack;
    platform::MidiApi chosen;
  };
  const Case cases[] = {
      {"", true, true, platform::MidiApi::Alsa},   {"", false, true, platform::MidiApi::Jack},
      {"", false, false, platform::MidiApi::None}, {"jack", true, true, platform::MidiApi::Jack},
      {"jack", true, false, platform::MidiApi::None}, {"none", true, true, platform::MidiApi::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("forced \"") + c.forced + "\", ALSA " + (c.alsa ? "opens" : "does not open") +
                 ", JACK " + (c.jack ? "answers" : "does not answer"));
    setenv("TRILLOT_MIDI_API", c.forced, 1);
    EXPECT_EQ(platform::ChooseMidiApi([&] { return c.alsa; }, [&] { return c.jack; }), c.chosen);
  }
  unsetenv("TRILLOT_MIDI_API");
}

TEST(JackMidiClient, StartOnAnAbsentServerFailsAndPrintsNothing) {
  setenv("JACK_DEFAULT_SERVER", ("trillot-absent-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  ::testing::internal::CaptureStderr();
  platform::JackMidiClient client("Trillot absent");
  EXPECT_FALSE(client.Start());
  EXPECT_TRUE(client.PortNames(true).empty());
  EXPECT_EQ(client.OpenOutput("nobody:in", "nobody"), nullptr);
  EXPECT_EQ(client.OpenInput("nobody:out", "nobody", nullptr), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
