// Tests of the program Trillot as a process, each in a program folder of its own.
#include "TestPaths.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFolder.h"
#include "platform/sys/SingleInstanceLock.h"

namespace {

using startuptest::ProgramFolder;
using startuptest::RunProgram;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Emulator libraries from the fixture folder that tests copy over the folder's kz3qelemu.so with
// Replace. The recording one is read back through the record file named by TRILLOT_EMU_RECORD; the
// failing one is expected to end the start with status 2.
const std::string kRecordingStandIn = std::string(TRILLOT_EMU_FIXTURE_DIR) + "/recording/kz3qelemu.so";
const std::string kFailingStandIn = std::string(TRILLOT_EMU_FIXTURE_DIR) + "/failing_init/kz3qelemu.so";

// Splits text at each '\n' into lines without their breaks. A last line with no break still
// counts, so "a\nb" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The profile starts with OutputFormat=7 and KZ-3_ModeSetting=2, and the run is expected to leave
// OutputFormat=3, KZ-3_ModeSetting=0 and an added OutputType=1.
TEST(TrillotProcess, CleanStartReportsTheWindowAndFixesTheProfile) {
  ProgramFolder folder;
  folder.WriteProfile("[Setting]\nOutputFormat=7\nKZ-3_ModeSetting=2\n");
  // No arguments: a window run, which the folder's TRILLOT_UI_REPORT ends after the report is
  // written.
  auto run = RunProgram(folder, {});
  EXPECT_EQ(run.status, 0) << run.err;
  // Without a MIDI system its line comes once; nothing else is said.
  const std::vector<std::string> lines = Lines(run.err);
  // Exactly one line of stderr, so any further warning fails the test as well.
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_THAT(lines[0], HasSubstr("no MIDI system found"));
  // The numbers are compared as the report prints them, in their order and with their group
  // separators.
  EXPECT_THAT(folder.ReadReport(), HasSubstr("toolbar 32772 32775 57603 | 57634 57637 | 32800"));
  std::string profile = folder.ReadProfile();
  EXPECT_THAT(profile, HasSubstr("OutputType=1"));
  EXPECT_THAT(profile, HasSubstr("OutputFormat=3"));
  EXPECT_THAT(profile, HasSubstr("KZ-3_ModeSetting=0"));
  // The frame's close saved its placement, its bars and the volume preset.
  EXPECT_THAT(profile, HasSubstr("[WindowPosition\\CMainFrame]"));
  EXPECT_THAT(profile, HasSubstr("[ToolBarState]"));
  EXPECT_THAT(profile, HasSubstr("[Setting\\Volume]\nSet=Default"));
}

// A settings file the program cannot use is left as it is, and the start says so in the
// interface's language.
TEST(TrillotProcess, SettingsFileThatCannotBeUsedIsLeftAsItIsAndNamed) {
  // With folder set, the profile path is made a directory instead of a file holding the malformed
  // text.
  struct Case {
    const char* what;
    const char* language;
    bool folder;
    const char* line;  // with "%s" for the file
  };
  const Case cases[] = {
      {"malformed", "en", false,
       "Trillot: the settings file %s is malformed; it is left as it is and the settings of this run are not "
       "saved.\n"},
      {"a folder", "en", true,
       "Trillot: the settings file %s is not a settings file; it is left as it is and the settings of this run "
       "are not saved.\n"},
      {"malformed, in Chinese", "zh_CN", false,
       "Trillot: 设置文件 %s 格式不正确；它保持原样，本次运行的设置不会被保存。\n"},
      {"a folder, in Chinese", "zh_CN", true, "Trillot: %s 不是设置文件；它保持原样，本次运行的设置不会被保存。\n"},
  };
  // Each case gets a new ProgramFolder, so neither the profile nor TRILLOT_LANG carries over to
  // the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    folder.SetEnv("TRILLOT_LANG", c.language);
    // The last section header has no closing bracket.
    const std::string malformed = "[Setting]\nOutputType=1\n[Broken\n";
    if (c.folder) {
      std::filesystem::create_directory(folder.ProfilePath());
    } else {
      folder.WriteProfile(malformed);
    }
    auto run = RunProgram(folder, {});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string line = c.line;
    // The expected line holds the full profile path in place of the first "%s".
    line.replace(line.find("%s"), 2, folder.ProfilePath());
    EXPECT_THAT(run.err, HasSubstr(line));
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(folder.ProfilePath()));
    } else {
      // The malformed file must come back byte for byte, so the run wrote nothing into it.
      EXPECT_EQ(folder.ReadProfile(), malformed);
    }
  }
}

TEST(TrillotProcess, NoDisplayWithoutAnOutputNameEndsAtOnce) {
  ProgramFolder folder;
  // An empty value drops QT_QPA_PLATFORM from the run's environment, and RunEnvironment always
  // erases DISPLAY and WAYLAND_DISPLAY, so the run has no display at all.
  folder.SetEnv("QT_QPA_PLATFORM", "");
  for (bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside a running instance" : "alone");
    // This process's TRILLOT_RUNTIME_DIR is saved and pointed at the folder's runtime folder, so
    // the lock taken below lies where the run looks. It is put back at the end of each pass.
    const char* old = std::getenv("TRILLOT_RUNTIME_DIR");
    std::string saved = old ? old : "";
    ::setenv("TRILLOT_RUNTIME_DIR", folder.RuntimeDir().c_str(), 1);
    std::unique_ptr<platform::SingleInstanceLock> lock;
    // In the second pass this process holds the instance lock. The run must still end with status
    // 2, not the status 3 of SecondInstanceIsRefused, so the missing display is found before the
    // lock.
    if (beside) lock = std::make_unique<platform::SingleInstanceLock>("KORVAN_Trillot");
    auto run = RunProgram(folder, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr("no display"));
    // No report file: the run ended before any window was made.
    EXPECT_FALSE(std::filesystem::exists(folder.ReportPath()));
    if (old) {
      ::setenv("TRILLOT_RUNTIME_DIR", saved.c_str(), 1);
    } else {
      ::unsetenv("TRILLOT_RUNTIME_DIR");
    }
  }
  // No lock was taken: the profile was never written.
  EXPECT_EQ(folder.ReadProfile(), "");
}

// One start that ends early. prepare alters the new folder before the run; an empty message means
// stderr must be empty.
struct EndedStart {
  const char* name;
  std::function<void(ProgramFolder&)> prepare;
  std::vector<std::string> args;
  int status;
  std::string message;  // "" for none
};

void PrintTo(const EndedStart& c, std::ostream* os) { *os << c.name; }

class TrillotProcessEnds : public ::testing::TestWithParam<EndedStart> {};

// Every case must leave no report file, so none of these starts got as far as its window.
TEST_P(TrillotProcessEnds, WithItsMessageAndStatus) {
  const EndedStart& c = GetParam();
  ProgramFolder folder;
  c.prepare(folder);
  auto run = RunProgram(folder, c.args);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (!c.message.empty()) {
    EXPECT_THAT(run.err, HasSubstr(c.message));
  } else {
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.ReportPath()));
}

// Each case is named by its name field through the last argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrillotProcessEnds,
    ::testing::Values(
        EndedStart{"NoIni", [](ProgramFolder& f) { f.Remove("Trillot.ini"); }, {}, 2,
                   "Trillot.ini(initial) file doesn't exist."},
        EndedStart{"ChipModeOne", [](ProgramFolder& f) { f.WriteIni("[Setting]\nKZMode=1\nMakerID=1\n"); }, {}, 2,
                   "Illegal parameter of Trillot.ini(initial) file."},
        EndedStart{"MakerFive", [](ProgramFolder& f) { f.WriteIni("[Setting]\nKZMode=3\nMakerID=5\n"); }, {}, 2, ""},
        EndedStart{"NoEmulator", [](ProgramFolder& f) { f.Remove("kz3qelemu.so"); }, {}, 2,
                   "Unexpected problem is occurred."},
        EndedStart{"FailingEmulator", [](ProgramFolder& f) { f.Replace("kz3qelemu.so", kFailingStandIn); }, {}, 2,
                   "Unexpected problem is occurred."},
        EndedStart{"NoVoices", [](ProgramFolder& f) { f.Remove("DefKZ3_16.vk3"); }, {}, 2, "Can not open voice file."},
        // Files that are not regular files are refused at once, as missing ones.
        EndedStart{"IniIsAFifo",
                   [](ProgramFolder& f) {
                     // An ASSERT inside the lambda only returns from the lambda; the failure is
                     // still recorded and the run goes ahead.
                     f.Remove("Trillot.ini");
                     ASSERT_EQ(::mkfifo((f.AppDir() + "Trillot.ini").c_str(), 0600), 0);
                   },
                   {}, 2, "Trillot.ini(initial) file doesn't exist."},
        EndedStart{"VoicesAreALinkToADevice",
                   [](ProgramFolder& f) {
                     f.Remove("DefKZ3_16.vk3");
                     // The voice file's name is made a symbolic link to a character device.
                     std::filesystem::create_symlink("/dev/zero", f.AppDir() + "DefKZ3_16.vk3");
                   },
                   {}, 2, "Can not open voice file."},
        EndedStart{"ComPort", [](ProgramFolder&) {}, {"-COM:3"}, 2, "Unexpected problem is occurred."},
        // The window program cannot open its display: no abort, the start ends and says which.
        EndedStart{"DisplayThatCannotBeOpened",
                   [](ProgramFolder& f) {
                     // An empty QT_QPA_PLATFORM drops it, so the run takes the DISPLAY set on the
                     // next line.
                     f.SetEnv("QT_QPA_PLATFORM", "");
                     // The expected message calls DeadDisplay again while the case list is built.
                     // The two agree only if the first free display number from 97 up is the same
                     // both times.
                     f.SetEnv("DISPLAY", startuptest::DeadDisplay());
                   },
                   {}, 2, "Trillot: The display " + startuptest::DeadDisplay() + " can not be opened.\n"}),
    [](const ::testing::TestParamInfo<EndedStart>& param) { return std::string(param.param.name); });

// While this process holds the lock under the folder's runtime folder, a start is refused with
// status 3.
TEST(TrillotProcess, SecondInstanceIsRefused) {
  ProgramFolder folder;
  const char* old = std::getenv("TRILLOT_RUNTIME_DIR");
  std::string saved = old ? old : "";
  ::setenv("TRILLOT_RUNTIME_DIR", folder.RuntimeDir().c_str(), 1);
  {
    // Released at the end of the block, before TRILLOT_RUNTIME_DIR is put back.
    platform::SingleInstanceLock first("KORVAN_Trillot");
    ASSERT_TRUE(first.Acquired());
    auto run = RunProgram(folder, {});
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.err, HasSubstr("Application is already running."));
  }
  if (old) {
    ::setenv("TRILLOT_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TRILLOT_RUNTIME_DIR");
  }
}

// The recording emulator's calls must come in exactly this order, one line each, with nothing
// before, between or after.
TEST(TrillotProcess, RecordingStandInSeesTheDeviceLifeOfAStart) {
  ProgramFolder folder;
  folder.Replace("kz3qelemu.so", kRecordingStandIn);
  auto run = RunProgram(folder, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Lines(folder.ReadRecord()),
              ElementsAre("KzSound_Initialize()", "KzSound_Create(1)", "KzSound_Delete(1)", "KzSound_Terminate()"));
}

// A format-0 song: tempo, a program and one note on channel 0.
void WriteSong(const std::string& path) {
  // Tempo, program 5, note 60 on and off, end of track. The delta 0x83 0x60 reads as (3 << 7) |
  // 0x60 = 480 ticks, one beat at the header's division 0x01E0 = 480.
  const uint8_t track[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64,
                           0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  // The length 18 keeps the embedded NULs: 14 header bytes (format 0, one track, division 480) and
  // "MTrk".
  std::string bytes = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk", 18);
  // The track length as four big-endian bytes; only the low byte is set, which holds for the 23
  // bytes here.
  bytes += {0, 0, 0, static_cast<char>(sizeof track)};
  bytes.append(reinterpret_cast<const char*>(track), sizeof track);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(TrillotProcess, SongOnTheCommandLineOpens) {
  ProgramFolder folder;
  const std::string song = folder.AppDir() + "song.mid";
  WriteSong(song);
  auto run = RunProgram(folder, {song});
  EXPECT_EQ(run.status, 0) << run.err;
  // The report's title line is expected to start with the song's full path.
  EXPECT_THAT(folder.ReadReport(), HasSubstr("title \"" + song));
}

TEST(TrillotProcess, SongThatCannotBeOpenedEndsTheStart) {
  ProgramFolder folder;
  const std::string song = folder.AppDir() + "broken.mid";
  // Only the four bytes "MThd": a header cut short.
  std::ofstream(song, std::ios::binary) << "MThd";
  auto run = RunProgram(folder, {song});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.ReportPath()));
}

TEST(TrillotProcess, OutputNameWithoutASongWritesNothing) {
  ProgramFolder folder;
  // A batch run needs no display: it takes the offscreen platform itself.
  folder.SetEnv("QT_QPA_PLATFORM", "");
  // An output name without a song ends with status 1, and no output file may be left behind.
  auto run = RunProgram(folder, {"-OUTPUT:" + folder.AppDir() + "out.mmf"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.AppDir() + "out.mmf"));
}

/// User ids of no one on the machine, of this test process alone: its runs in /tmp meet no
/// other's.
uid_t UnusedUser(int n) { return static_cast<uid_t>(30000000 + 4 * ::getpid() + n); }

// The lock folder of one user under a runtime folder; for example "/tmp" and uid 1000 give
// "/tmp/KORVAN_Trillot-1000".
std::string UsersLockFolder(const std::string& runtime, uid_t uid) {
  return runtime + "/KORVAN_Trillot-" + std::to_string(uid);
}

/// Batch runs of the program as other users: the folder open to them, a song, and for each
/// user an output and a profile of its own in "out/". What their runs leave in /tmp goes with
/// the object.
class OtherUsersRuns {
 public:
  // Empty values drop the platform and the report from every run. AppDir ends with "/", so app's
  // first parent_path is the app folder itself and the second is the folder's root. mkdtemp made
  // that root 0700, and 0755 lets the other users reach the song.
  explicit OtherUsersRuns(std::vector<uid_t> users) : m_users(std::move(users)) {
    m_folder.SetEnv("QT_QPA_PLATFORM", "");
    m_folder.SetEnv("TRILLOT_UI_REPORT", "");
    const std::filesystem::path app = m_folder.AppDir();
    ::chmod(app.parent_path().parent_path().c_str(), 0755);
    ::chmod(app.c_str(), 0755);
    std::filesystem::create_directory(app / "out");
    ::chmod((app / "out").c_str(), 0777);
    WriteSong(Song());
  }
  ~OtherUsersRuns() {
    std::error_code ec;
    // Runs with no runtime folder named leave their lock folders in /tmp; they are removed here.
    // The shared /tmp lock file is removed only if lstat finds it owned by one of these users, and
    // lstat does not follow a link.
    for (const uid_t uid : m_users) std::filesystem::remove_all(UsersLockFolder("/tmp", uid), ec);
    // Where every user's lock once was.
    struct stat st {};
    if (::lstat("/tmp/KORVAN_Trillot.lock", &st) == 0 &&
        std::find(m_users.begin(), m_users.end(), st.st_uid) != m_users.end()) {
      std::filesystem::remove("/tmp/KORVAN_Trillot.lock", ec);
    }
  }

  ProgramFolder& Folder() { return m_folder; }
  std::string Song() const { return m_folder.AppDir() + "song.mid"; }
  std::string Out(uid_t uid) const { return m_folder.AppDir() + "out/" + std::to_string(uid) + ".mmf"; }

  // The old output is removed first, so an exists check sees only this run's file. Each user gets
  // its own profile, and setpriv switches the real and effective uid and gid and drops the
  // supplementary groups.
  startuptest::RunResult Convert(uid_t uid) {
    const std::string id = std::to_string(uid);
    std::filesystem::remove(Out(uid));
    m_folder.SetEnv("TRILLOT_PROFILE", m_folder.AppDir() + "out/" + id + ".conf");
    return RunProgram(m_folder, {Song(), "-OUTPUT:" + Out(uid)},
                      {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }

 private:
  ProgramFolder m_folder;
  std::vector<uid_t> m_users;
};

TEST(TrillotProcess, UsersOfASharedRuntimeFolderRunSideBySide) {
  // Only root can start the program as the made-up users.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as other users";
  const uid_t a = UnusedUser(0);
  const uid_t b = UnusedUser(1);
  OtherUsersRuns runs({a, b});
  const std::string shared = runs.Folder().AppDir() + "shared";
  std::filesystem::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  struct Case {
    const char* what;
    std::string named;  // TRILLOT_RUNTIME_DIR; empty for none
    std::string runtime;
  };
  const Case cases[] = {
      {"no runtime folder named: /tmp", "", "/tmp"},
      {"a TRILLOT_RUNTIME_DIR that every user can write to", shared, shared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty value drops the variable, so the first case names no runtime folder.
    // XDG_RUNTIME_DIR is dropped too, so the test's own value does not pass through to the runs.
    runs.Folder().SetEnv("TRILLOT_RUNTIME_DIR", c.named);
    runs.Folder().SetEnv("XDG_RUNTIME_DIR", "");
    // One after the other: the lock file that the first leaves stops no one.
    for (const uid_t uid : {a, b}) {
      auto run = runs.Convert(uid);
      EXPECT_EQ(run.status, 0) << uid << ": " << run.err;
      EXPECT_TRUE(std::filesystem::exists(runs.Out(uid)));
    }
    // While the first user's instance runs (its lock held), that user's second run is refused
    // and the other user's runs.
    const std::string lock = UsersLockFolder(c.runtime, a) + "/KORVAN_Trillot.lock";
    // Opens the lock file that user a's run left, and an exclusive non-blocking flock on it from
    // this process stands in for a running instance of a. The continue keeps flock off a failed
    // open.
    const int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(held, 0) << lock;
    if (held < 0) continue;
    EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto again = runs.Convert(a);
    EXPECT_EQ(again.status, 3);
    // The whole stderr is compared, so the refusal must give exactly these two lines.
    EXPECT_EQ(again.err, "Trillot: Can not open application.\nTrillot: - Application is already running.\n");
    auto other = runs.Convert(b);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(std::filesystem::exists(runs.Out(b)));
    ::close(held);
  }
}

TEST(TrillotProcess, LockFolderPlantedByAnotherUserEndsTheStartWithItsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
  const uid_t user = UnusedUser(0);
  // The code labels uid 65534 as nobody; it owns both the planted paths and the planters folder.
  const uid_t planter = 65534;  // nobody
  OtherUsersRuns runs({user});
  runs.Folder().SetEnv("TRILLOT_RUNTIME_DIR", "");
  runs.Folder().SetEnv("XDG_RUNTIME_DIR", "");
  const std::string planted = UsersLockFolder("/tmp", user);
  const std::string planters = runs.Folder().AppDir() + "planters";
  std::filesystem::create_directory(planters);
  ASSERT_EQ(::chown(planters.c_str(), planter, planter), 0);
  ::chmod(planters.c_str(), 0777);
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* language;
    const char* reason;
  };
  const Case cases[] = {
      {"a link to a folder of the planter's", [&] { std::filesystem::create_symlink(planters, planted); }, "en",
       "Its folder is a symbolic link"},
      {"a folder of the planter's", [&] { std::filesystem::create_directory(planted); }, "en",
       "Its folder belongs to another user"},
      {"a file of the planter's", [&] { std::ofstream(planted) << "x"; }, "en", "Not a directory"},
      {"a folder of the planter's, in Chinese", [&] { std::filesystem::create_directory(planted); }, "zh_CN",
       "它的文件夹属于另一个用户"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all clears what the last case planted; on a symbolic link it removes the link, not
    // the folder it points to.
    std::filesystem::remove_all(planted);
    c.plant();
    // lchown changes the owner of the planted path itself, and of a link rather than its target.
    ASSERT_EQ(::lchown(planted.c_str(), planter, planter), 0);
    ::chmod(planted.c_str(), 0777);
    runs.Folder().SetEnv("TRILLOT_LANG", c.language);
    auto run = runs.Convert(user);
    EXPECT_EQ(run.status, 2);
    const std::string lock = planted + "/KORVAN_Trillot.lock";
    // The English text is compared whole; the Chinese one only for the lock path and the reason.
    if (std::string(c.language) == "en") {
      EXPECT_EQ(run.err, "Trillot: Can not open application.\nTrillot: - The lock file " + lock +
                             " can not be made: " + c.reason + ".\n");
    } else {
      EXPECT_THAT(run.err, HasSubstr(lock));
      EXPECT_THAT(run.err, HasSubstr(c.reason));
    }
    EXPECT_FALSE(std::filesystem::exists(runs.Out(user)));
    // The run made nothing through the planted link or inside the planter's folder.
    EXPECT_TRUE(std::filesystem::is_empty(planters));
  }
  // Removed here; the destructor would also clear this path, since user is one of its users.
  std::filesystem::remove_all(planted);
}

}  // namespace

namespace {

TEST(TrillotProcess, ExportsTheVoiceLookups) {
  // nm -D lists the dynamic symbols, and " T " marks a defined code symbol. If popen fails,
  // symbols stays empty and both expectations fail.
  std::string command = "nm -D --defined-only " + std::string(TRILLOT_BIN_DIR) + "/Trillot";
  std::string symbols;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) symbols.append(buffer, n);
    ::pclose(pipe);
  }
  EXPECT_THAT(symbols, HasSubstr(" T Trillot_GetVAMVoiceItem\n"));
  EXPECT_THAT(symbols, HasSubstr(" T Trillot_GetVoiceItem\n"));
}

}  // namespace
