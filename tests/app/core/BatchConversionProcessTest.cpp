// Batch conversion by the built program as a process, without a display and with one of the
// test's own: what it writes, what it prints and the status it ends with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BatchRunTest.h"
#include "ProgramFolder.h"
#include "SmfBytes.h"
#include "WatchedRun.h"
#include "tests/RequiredTool.h"
#include "platform/sys/SingleInstanceLock.h"
#include "velk/Crc16.h"

namespace {

namespace fs = std::filesystem;
using startuptest::ProgramFolder;
using startuptest::RunProgram;
using startuptest::RunResult;
using startuptest::Bytes;
using startuptest::Format0Smf;
using startuptest::PutVarLen;
using startuptest::ReadBytes;
using startuptest::WriteBytes;
using ::testing::HasSubstr;

const char kNothingWritten[] = "Trillot: Nothing was written to ";
const char kSaveFailed[] = "Trillot: Can not save VELK(SMF) file.\nTrillot: - Illegal output stream.\n";
const char kAlreadyRunning[] = "Trillot: Can not open application.\nTrillot: - Application is already running.\n";

struct Note {
  int key;
  int channel;
  bool operator==(const Note&) const = default;
};

void PrintTo(const Note& n, std::ostream* os) { *os << "key " << n.key << " ch " << n.channel; }

// A format-0 song at 120 beats per minute: programs on two channels and a short tune on them.
const std::vector<Note> kTune = {{60, 0}, {64, 1}, {67, 0}, {72, 1}, {62, 0}, {65, 1}};

Bytes TuneSmf() {
  Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00, 0xC1, 0x00};
  for (const Note& n : kTune) {
    const auto ch = static_cast<uint8_t>(n.channel);
    const auto key = static_cast<uint8_t>(n.key);
    Bytes on = {0x00, static_cast<uint8_t>(0x90 | ch), key, 100};
    track.insert(track.end(), on.begin(), on.end());
    PutVarLen(track, 240);
    Bytes off = {static_cast<uint8_t>(0x80 | ch), key, 0};
    track.insert(track.end(), off.begin(), off.end());
  }
  Bytes end = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end.begin(), end.end());
  return Format0Smf(480, track);
}

/// A song of one note at a tempo, in microseconds a quarter note; a second tempo follows at
/// the note's end when `later` is given.
Bytes SongAtTempo(uint32_t tempo, std::optional<uint32_t> later = std::nullopt) {
  const auto tempoEvent = [](uint32_t t) {
    return Bytes{0xFF, 0x51, 0x03, static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t)};
  };
  Bytes track = {0x00};
  const Bytes first = tempoEvent(tempo);
  track.insert(track.end(), first.begin(), first.end());
  const Bytes tune = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};
  track.insert(track.end(), tune.begin(), tune.end());
  if (later) {
    track.push_back(0x00);
    const Bytes second = tempoEvent(*later);
    track.insert(track.end(), second.begin(), second.end());
  }
  const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end.begin(), end.end());
  return Format0Smf(480, track);
}

/// The voices a channel plays: under each of its programs (after a bank select when a bank MSB
/// is given) one short note of each key.
struct VoicePart {
  uint8_t channel;
  std::optional<uint8_t> bankMsb;
  std::vector<uint8_t> programs;
  std::vector<uint8_t> keys;
};

/// `count` programs or keys from `first` on.
std::vector<uint8_t> Numbers(int first, int count) {
  std::vector<uint8_t> values;
  for (int v = first; v < first + count; ++v) values.push_back(static_cast<uint8_t>(v));
  return values;
}

/// A song whose parts play one after the other. Each program of a channel needs a voice of its
/// own, and on a drum channel (the tenth, or any under bank 125) so does each key of it.
Bytes VoicesSong(const std::vector<VoicePart>& parts) {
  Bytes track;
  for (const VoicePart& part : parts) {
    const uint8_t ch = part.channel;
    if (part.bankMsb) {
      const Bytes bank = {0x00, static_cast<uint8_t>(0xB0 | ch), 0, *part.bankMsb, 0x00, static_cast<uint8_t>(0xB0 | ch), 32, 0};
      track.insert(track.end(), bank.begin(), bank.end());
    }
    for (const uint8_t program : part.programs) {
      const Bytes change = {0x00, static_cast<uint8_t>(0xC0 | ch), program};
      track.insert(track.end(), change.begin(), change.end());
      for (const uint8_t key : part.keys) {
        const Bytes note = {0x00, static_cast<uint8_t>(0x90 | ch), key, 100, 0x10, static_cast<uint8_t>(0x80 | ch), key, 0};
        track.insert(track.end(), note.begin(), note.end());
      }
    }
  }
  const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end.begin(), end.end());
  return Format0Smf(480, track);
}

/// An input of the tests' own, kept where it showed a fault.
std::string TestInput(const std::string& name) { return std::string(TRILLOT_SOURCE_DIR) + "/tests/inputs/" + name; }

uint32_t BE(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

/// The note-ons of the first track of an SMF in file order; nullopt when it does not parse.
std::optional<std::vector<Note>> NoteOns(const Bytes& smf) {
  try {
    if (smf.size() < 22 || std::string(smf.begin(), smf.begin() + 4) != "MThd") return std::nullopt;
    size_t p = 8 + BE(smf, 4, 4);
    if (std::string(smf.begin() + static_cast<long>(p), smf.begin() + static_cast<long>(p) + 4) != "MTrk")
      return std::nullopt;
    const size_t end = p + 8 + BE(smf, p + 4, 4);
    p += 8;
    std::vector<Note> notes;
    uint8_t status = 0;
    auto varLen = [&] {
      uint32_t v = 0;
      uint8_t c = 0;
      do {
        c = smf.at(p++);
        v = (v << 7) | (c & 0x7F);
      } while (c & 0x80);
      return v;
    };
    while (p < end) {
      varLen();
      uint8_t b = smf.at(p);
      if (b & 0x80) {
        status = b;
        ++p;
      }
      if (status == 0xFF) {
        const uint8_t type = smf.at(p++);
        p += varLen();
        if (type == 0x2F) break;
      } else if (status == 0xF0 || status == 0xF7) {
        p += varLen();
      } else {
        const uint8_t kind = status & 0xF0;
        const uint8_t d1 = smf.at(p++);
        const uint8_t d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : smf.at(p++);
        if (kind == 0x90 && d2 != 0) notes.push_back({d1, status & 0x0F});
      }
    }
    return notes;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

class TrillotBatchProcess : public startuptest::BatchRunTest {
 protected:
  std::string Song() const { return folder.AppDir() + "song.mid"; }
  std::string Written(const std::string& name, const Bytes& bytes) const {
    WriteBytes(folder.AppDir() + name, bytes);
    return folder.AppDir() + name;
  }

  /// Runs on the display; where the program reports what its boxes say.
  std::string UseDisplay(const std::string& display) {
    folder.SetEnv("DISPLAY", display);
    // No D-Bus session on this display: Qt's look for one ends at once, where without an
    // address libdbus would try to launch a bus of its own.
    folder.SetEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.AppDir() + "no-bus");
    const std::string report = folder.AppDir() + "live-report.txt";
    folder.SetEnv("TRILLOT_UI_LIVE_REPORT", report);
    return report;
  }

  /// Songs the readers refuse for their bytes: empty, cut short, or text.
  struct RefusedSongs {
    std::string nothingMid, nothingMmf, cutHeader, cutTrack, textMid, textMmf;
  };
  RefusedSongs WriteRefusedSongs() const {
    const Bytes tune = TuneSmf();
    const std::string text = "Dear reader, this is a letter and no song.\n";
    return {Written("0bytes.mid", {}),
            Written("0bytes.mmf", {}),
            Written("cutheader.mid", Bytes(tune.begin(), tune.begin() + 10)),
            Written("cuttrack.mid", Bytes(tune.begin(), tune.begin() + 40)),
            Written("text.mid", Bytes(text.begin(), text.end())),
            Written("text.mmf", Bytes(text.begin(), text.end()))};
  }

  /// Whole songs but for the chunk where the header's one track should begin, which is not
  /// "MTrk": a chunk of another id before the track, a header whose length says 8 (2 bytes
  /// more than it has), a track chunk named "XTrk".
  struct NoTrackSongs {
    std::string unknownChunk, header8, xtrk;
  };
  NoTrackSongs WriteNoTrackSongs() const {
    const Bytes tune = TuneSmf();
    const auto track = tune.begin() + 14;
    Bytes unknown(tune.begin(), track);
    unknown.insert(unknown.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
    unknown.insert(unknown.end(), track, tune.end());
    Bytes header8(tune.begin(), track);
    header8[7] = 8;
    header8.insert(header8.end(), {0, 0});
    header8.insert(header8.end(), track, tune.end());
    Bytes xtrk = tune;
    xtrk[14] = 'X';
    return {Written("unknownchunk.mid", unknown), Written("header8.mid", header8), Written("xtrk.mid", xtrk)};
  }
};

TEST_F(TrillotBatchProcess, SmfToVelkAndBack) {
  WriteBytes(Song(), TuneSmf());
  RunResult toVelk = Convert(Song(), Out("song.mmf"));
  ASSERT_EQ(toVelk.status, 0) << toVelk.err;
  EXPECT_EQ(toVelk.err, "");
  const Bytes image = ReadBytes(Out("song.mmf"));
  ASSERT_GT(image.size(), 10u);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "MMMD");
  const auto n = static_cast<uint32_t>(image.size());
  EXPECT_EQ(VelkCrc16(n - 2, image.data()), BE(image, n - 2, 2));

  RunResult toSmf = Convert(Out("song.mmf"), Out("back.MID"));
  ASSERT_EQ(toSmf.status, 0) << toSmf.err;
  EXPECT_EQ(toSmf.err, "");
  const Bytes smf = ReadBytes(Out("back.MID"));
  ASSERT_GE(smf.size(), 14u);
  EXPECT_EQ(BE(smf, 8, 2), 0u);  // format 0
  EXPECT_EQ(NoteOns(smf), kTune);
}

TEST_F(TrillotBatchProcess, ReadsNoFontConfigurationSoABrokenOneSaysNothing) {
  // The run draws no text, so the system's font configuration is never read: a damaged one
  // (the font library prints its parse errors itself) leaves standard error to the program.
  const std::string broken = folder.AppDir() + "fonts.conf";
  std::ofstream(broken) << "<fontconfig><dir>";
  folder.SetEnv("FONTCONFIG_FILE", broken);
  WriteBytes(Song(), TuneSmf());
  RunResult run = Convert(Song(), Out("song.mmf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_GT(ReadBytes(Out("song.mmf")).size(), 10u);
}

TEST_F(TrillotBatchProcess, OutputNamesWithoutAKnownEndingWriteNothing) {
  WriteBytes(Song(), TuneSmf());
  for (const char* name : {"song.txt", "abc"}) {
    SCOPED_TRACE(name);
    RunResult run = Convert(Song(), Out(name));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Trillot: No command writes " + Out(name) + ": its name does not end in .mmf, .kz1, .mid.\n" +
                           kNothingWritten + Out(name) + ".\n");
  }
  EXPECT_TRUE(fs::is_empty(Out("")));
}

TEST_F(TrillotBatchProcess, KZ1ExportRunsAndSaysWhyItFails) {
  // The batch run exports KZ-1 data in the chip mode it starts in (3), where it once wrote
  // nothing without a word: the conversion job refuses the chip-mode-3 image, and the run
  // says so and keeps the old file.
  WriteBytes(Song(), TuneSmf());
  WriteBytes(Out("song.kz1"), {'o', 'l', 'd'});
  RunResult run = Convert(Song(), Out("song.kz1"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Trillot: File Format Error\n" + std::string(kNothingWritten) + Out("song.kz1") + ".\n");
  EXPECT_EQ(ReadBytes(Out("song.kz1")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(TrillotBatchProcess, MissingSongLeavesTheOldOutput) {
  WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
  const std::string missing = folder.AppDir() + "missing.mid";
  RunResult run = Convert(missing, Out("old.mmf"));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("Trillot: Can not open " + missing + ": No such file or directory.\n"));
  EXPECT_THAT(run.err, ::testing::EndsWith(kNothingWritten + Out("old.mmf") + ".\n"));
  EXPECT_EQ(ReadBytes(Out("old.mmf")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(TrillotBatchProcess, ReadOnlyFolderKeepsItsOldFiles) {
  WriteBytes(Song(), TuneSmf());
  const std::string locked = folder.AppDir() + "locked/";
  fs::create_directories(locked);
  WriteBytes(locked + "old.mmf", {'o', 'l', 'd', '1'});
  WriteBytes(locked + "old.mid", {'o', 'l', 'd', '2'});
  ::chmod(locked.c_str(), 0555);
  // Folder modes do not stop root: then the program runs under an unprivileged user id, which
  // needs the rest of the folder open to it.
  std::vector<std::string> asUser;
  if (::geteuid() == 0) {
    asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const fs::path root = fs::path(folder.AppDir()).parent_path().parent_path();
    for (const fs::path& p : {root, root / "run"}) ::chmod(p.c_str(), 0777);
  }
  for (const char* name : {"old.mmf", "old.mid"}) {
    SCOPED_TRACE(name);
    RunResult run = RunProgram(folder, {Song(), "-OUTPUT:" + locked + name}, asUser);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kSaveFailed + ("Trillot: " + locked + name + ": Permission denied.\n") +
                           (kNothingWritten + locked + name) + ".\n");
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(ReadBytes(locked + "old.mmf"), (Bytes{'o', 'l', 'd', '1'}));
  EXPECT_EQ(ReadBytes(locked + "old.mid"), (Bytes{'o', 'l', 'd', '2'}));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(locked)) ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(TrillotBatchProcess, SecondInstanceWritesNothing) {
  WriteBytes(Song(), TuneSmf());
  WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
  const char* old = std::getenv("TRILLOT_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ::setenv("TRILLOT_RUNTIME_DIR", folder.RuntimeDir().c_str(), 1);
  {
    platform::SingleInstanceLock first("KORVAN_Trillot");
    ASSERT_TRUE(first.Acquired());
    RunResult run = Convert(Song(), Out("old.mmf"));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, kAlreadyRunning);
  }
  if (old) {
    ::setenv("TRILLOT_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TRILLOT_RUNTIME_DIR");
  }
  EXPECT_EQ(ReadBytes(Out("old.mmf")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(TrillotBatchProcess, OutputNameWithoutASongEndsAtOnce) {
  // The command line's rules take an argument that starts with '-' for an option, and drop
  // it: the run says that no song was given, and which arguments the rules took for none.
  WriteBytes(folder.AppDir() + "-song.mid", TuneSmf());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string why;
  };
  const Case cases[] = {
      {"no song", {"-OUTPUT:" + Out("song.mmf")}, "No song was given."},
      {"a song named like an option", {"-song.mid", "-OUTPUT:" + Out("song.mmf")},
       "No song was given: -song.mid was taken for an option."},
      {"two of them", {"-OUTPUT:" + Out("song.mmf"), "-a.mid", "-OUTPUT:" + Out("b.mid")},
       "No song was given: -a.mid, -OUTPUT:" + Out("b.mid") + " were taken for options."},
      {"a control character in one", {"-song\n.mid", "-OUTPUT:" + Out("song.mmf")},
       "No song was given: -song\\n.mid was taken for an option."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = RunProgram(folder, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Trillot: " + c.why + "\n" + kNothingWritten + Out("song.mmf") + ".\n");
    EXPECT_TRUE(fs::is_empty(Out("")));
  }
}

/// A name as the program's lines show it: with its line breaks and backslashes escaped, and
/// every byte outside ASCII as "\xNN" (the names that reach this are ASCII but for controls
/// and bytes that are no UTF-8).
std::string Printed(const std::string& name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (b >= 0x80) {
      out += std::string("\\x") + kHex[b >> 4] + kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

/// The files of a folder, links and other kinds included.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TrillotBatchProcess, BadOutputsSayWhyAndWriteNothing) {
  WriteBytes(Song(), TuneSmf());
  // A song the converter refuses, with messages of its own: an output refused before the song
  // is read shows none of them.
  const std::string cut = folder.AppDir() + "cut.mid";
  const Bytes tune = TuneSmf();
  WriteBytes(cut, Bytes(tune.begin(), tune.begin() + 40));
  const auto fifo = [](const std::string& path) { return [path] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }; };
  struct Case {
    const char* what;
    std::string output;
    std::function<void()> make;
    std::string reasonPath;  // the file the reason names
    std::string reason;
    bool converted;  // whether the song is converted before the write fails
    std::string song = "";  // the song given, when not Song()
  };
  const Case cases[] = {
      {"missing folder, song file", Out("gone/x.mmf"), [] {}, Out("gone/x.mmf"), "No such file or directory", true},
      {"missing folder, SMF", Out("gone/x.mid"), [] {}, Out("gone/x.mid"), "No such file or directory", true},
      // Anything in the way but a regular file is refused at once, before the song is read.
      {"a folder in the way", Out("dir.mmf"), [this] { fs::create_directories(Out("dir.mmf/keep")); },
       Out("dir.mmf"), "Is a directory", false},
      {"a folder in the way of an SMF", Out("dir.mid"), [this] { fs::create_directories(Out("dir.mid")); },
       Out("dir.mid"), "Is a directory", false},
      {"a FIFO in the way", Out("fifo.mid"), fifo(Out("fifo.mid")), Out("fifo.mid"), "Not a regular file", false},
      {"a FIFO in the way of a song file", Out("fifo.mmf"), fifo(Out("fifo.mmf")), Out("fifo.mmf"),
       "Not a regular file", false},
      {"a link to a device", Out("null.mid"), [this] { fs::create_symlink("/dev/null", Out("null.mid")); },
       "/dev/null", "Not a regular file", false},
      {"a link to a device named as a song file", Out("zero.mmf"),
       [this] { fs::create_symlink("/dev/zero", Out("zero.mmf")); }, "/dev/zero", "Not a regular file", false},
      {"a link to a FIFO", Out("to-fifo.mmf"),
       [this] {
         ASSERT_EQ(::mkfifo(Out("a-fifo").c_str(), 0600), 0);
         fs::create_symlink("a-fifo", Out("to-fifo.mmf"));
       },
       Out("a-fifo"), "Not a regular file", false},
      {"a link to a folder", Out("to-dir.mid"), [this] { fs::create_symlink(Out("dir.mid"), Out("to-dir.mid")); },
       Out("dir.mid"), "Is a directory", false},
      {"a FIFO in the way of a song that does not convert", Out("fifo2.mmf"), fifo(Out("fifo2.mmf")),
       Out("fifo2.mmf"), "Not a regular file", false, cut},
      // A name cannot forge a line of its own.
      {"a line break in the name", Out("gone\nTrillot: x/x.mid"), [] {}, Out("gone\nTrillot: x/x.mid"),
       "No such file or directory", true},
      // Nor hide one: a C1 control (U+009B starts a terminal's commands), a byte that is no
      // UTF-8, and a backslash before an "n", which would read as a line break.
      {"a C1 control, a stray byte and a backslash in the name", Out("gone\xC2\x9B" "2J\xFF\\n/x.mid"), [] {},
       Out("gone\xC2\x9B" "2J\xFF\\n/x.mid"), "No such file or directory", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::vector<std::string> before = Entries(Out(""));
    RunResult run = Convert(c.song.empty() ? Song() : c.song, c.output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, (c.converted ? kSaveFailed : "") + ("Trillot: " + Printed(c.reasonPath) + ": " + c.reason + ".\n") +
                           kNothingWritten + Printed(c.output) + ".\n");
    // Nothing was added or replaced beside the output either.
    EXPECT_EQ(Entries(Out("")), before);
  }
  EXPECT_TRUE(fs::is_directory(Out("dir.mmf/keep")));
  EXPECT_TRUE(fs::is_fifo(Out("fifo.mid")));
  EXPECT_TRUE(fs::is_fifo(Out("a-fifo")));
  EXPECT_TRUE(fs::is_symlink(Out("null.mid")));
  EXPECT_TRUE(fs::is_symlink(Out("zero.mmf")));
}

TEST_F(TrillotBatchProcess, OutputsOfAnyNameLengthAndThroughLinksAreWritten) {
  WriteBytes(Song(), TuneSmf());
  const std::string elsewhere = folder.AppDir() + "elsewhere/";
  fs::create_directories(elsewhere);
  WriteBytes(elsewhere + "target.mid", {'o', 'l', 'd'});
  fs::create_symlink("../elsewhere/target.mid", Out("link.mid"));
  fs::create_symlink(elsewhere + "new.mid", Out("dangling.mid"));
  struct Case {
    const char* what;
    std::string output;
    std::string written;  // the file that receives the bytes
  };
  const std::string longest = std::string(251, 'n') + ".mid";  // 255 bytes, the most a name has
  const Case cases[] = {
      {"a name of 255 bytes", Out(longest), Out(longest)},
      {"a name of 246 bytes", Out(std::string(242, 'm') + ".MID"), Out(std::string(242, 'm') + ".MID")},
      {"a link to a file in another folder", Out("link.mid"), elsewhere + "target.mid"},
      {"a link to a file not yet there", Out("dangling.mid"), elsewhere + "new.mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = Convert(Song(), c.output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NoteOns(ReadBytes(c.written)), kTune);
  }
  // The links stay links, and no temporary file is left in either folder.
  EXPECT_EQ(fs::read_symlink(Out("link.mid")), "../elsewhere/target.mid");
  EXPECT_TRUE(fs::is_symlink(Out("dangling.mid")));
  EXPECT_EQ(Entries(elsewhere), (std::vector<std::string>{"new.mid", "target.mid"}));
  EXPECT_EQ(Entries(Out("")).size(), 4u);
}

TEST_F(TrillotBatchProcess, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
  WriteBytes(Out("old.mid"), {'o', 'l', 'd'});
  const std::string in = folder.AppDir() + "in/";
  fs::create_directories(in);
  struct Case {
    const char* what;
    std::string input;
    std::function<void()> make;
    std::string output;
    std::string printed;  // the input as the line shows it
  };
  auto fifo = [](const std::string& path) { return [path] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }; };
  auto zero = [](const std::string& path) { return [path] { fs::create_symlink("/dev/zero", path); }; };
  const Case cases[] = {
      {"a FIFO named as an SMF", in + "fifo.mid", fifo(in + "fifo.mid"), Out("old.mmf"), in + "fifo.mid"},
      {"a FIFO named as a VELK file", in + "fifo.mmf", fifo(in + "fifo.mmf"), Out("old.mid"), in + "fifo.mmf"},
      {"a FIFO named as a native file", in + "fifo.K3N", fifo(in + "fifo.K3N"), Out("old.mid"), in + "fifo.K3N"},
      {"a FIFO named as a KZ-1 file", in + "fifo.kz1", fifo(in + "fifo.kz1"), Out("old.mid"), in + "fifo.kz1"},
      {"a link to /dev/zero named as an SMF", in + "zero.mid", zero(in + "zero.mid"), Out("old.mmf"), in + "zero.mid"},
      {"a link to /dev/zero named as a VELK file", in + "zero.mmf", zero(in + "zero.mmf"), Out("old.mid"),
       in + "zero.mmf"},
      {"a folder named as an SMF", in + "dir.mid", [&] { fs::create_directories(in + "dir.mid"); }, Out("old.mmf"),
       in + "dir.mid"},
      // A name cannot forge a line of its own.
      {"a FIFO with a line break in its name", in + "f\nTrillot: x.mid", fifo(in + "f\nTrillot: x.mid"),
       Out("old.mmf"), in + "f\\nTrillot: x.mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    RunResult run = Convert(c.input, c.output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Trillot: Can not open " + c.printed + ": Not a regular file.\n" + kNothingWritten + c.output +
                           ".\n");
    EXPECT_EQ(ReadBytes(c.output), (Bytes{'o', 'l', 'd'}));
  }
}

TEST_F(TrillotBatchProcess, MissingRuntimeFolderIsMadePrivate) {
  WriteBytes(Song(), TuneSmf());
  const std::string run = folder.AppDir() + "runtime/trillot";
  folder.SetEnv("TRILLOT_RUNTIME_DIR", run);
  RunResult result = Convert(Song(), Out("song.mmf"));
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat st {};
  ASSERT_EQ(::stat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TrillotBatchProcess, LockFileThatCannotBeMadeEndsTheStartWithItsReason) {
  WriteBytes(Song(), TuneSmf());
  WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
  // A plain file where the runtime folder's parent should be.
  WriteBytes(folder.AppDir() + "plain", {'x'});
  folder.SetEnv("TRILLOT_RUNTIME_DIR", folder.AppDir() + "plain/run");
  RunResult run = Convert(Song(), Out("old.mmf"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "Trillot: Can not open application.\nTrillot: - The lock file " + folder.AppDir() +
                         "plain/run/KORVAN_Trillot.lock can not be made: Not a directory.\n");
  EXPECT_EQ(ReadBytes(Out("old.mmf")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(TrillotBatchProcess, MissingPlugInIsNamed) {
  WriteBytes(Song(), TuneSmf());
  WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
  struct Case {
    const char* plugin;
    std::string message;  // what the conversion then says
  };
  const Case cases[] = {
      {"Midigate.so", "Trillot: Can not open " + Song() + ".\n"},
      {"Velkgate.so", "Trillot: Can not save VELK file.\nTrillot: - Illegal output stream.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    const std::string path = folder.AppDir() + c.plugin;
    fs::rename(path, path + ".away");
    RunResult run = Convert(Song(), Out("old.mmf"));
    fs::rename(path + ".away", path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Trillot: The plug-in " + std::string(c.plugin) + " can not be loaded: it is not in " +
                           folder.AppDir() + ".\n" + c.message + kNothingWritten + Out("old.mmf") + ".\n");
    EXPECT_EQ(ReadBytes(Out("old.mmf")), (Bytes{'o', 'l', 'd'}));
  }
}

// The program's own files, where a batch run finds one it cannot read: the file is named with the
// system's reason before the message that ends the start. One that reads but is no voice bank
// has no reason beyond that message.
TEST_F(TrillotBatchProcess, ProgramFilesThatCannotBeReadAreNamedWithTheSystemsReason) {
  WriteBytes(Song(), TuneSmf());
  const std::string voices = folder.AppDir() + "DefKZ3_16.vk3";
  const std::string emulator = folder.AppDir() + "kz3qelemu.so";
  const std::string voiceMessage = "Trillot: Can not open voice file.\nTrillot: - Illegal file format.\n";
  const std::string emulatorMessage = "Trillot: Exit application.\nTrillot: - Unexpected problem is occurred.\n";
  struct Case {
    const char* what;
    std::string file;
    std::function<void(const std::string&)> spoil;
    std::string lines;
  };
  const Case cases[] = {
      {"missing voices", voices, [](const std::string&) {}, "Trillot: " + voices + ": No such file or directory.\n" + voiceMessage},
      {"voices that are a folder", voices, [](const std::string& p) { fs::create_directory(p); },
       "Trillot: " + voices + ": Not a regular file.\n" + voiceMessage},
      {"voices that are no bank", voices, [](const std::string& p) { WriteBytes(p, {'n', 'o'}); }, voiceMessage},
      {"missing emulator", emulator, [](const std::string&) {},
       "Trillot: " + emulator + ": No such file or directory.\n" + emulatorMessage},
      {"emulator that is no library", emulator, [](const std::string& p) { WriteBytes(p, Bytes(64, 'x')); },
       "Trillot: " + emulator + ": invalid ELF header.\n" + emulatorMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::rename(c.file, c.file + ".away");
    c.spoil(c.file);
    RunResult run = Convert(Song(), Out("song.mmf"));
    fs::remove_all(c.file);
    fs::rename(c.file + ".away", c.file);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.lines);
    EXPECT_FALSE(fs::exists(Out("song.mmf")));
  }
}

/// What of a printed line is in the program's own words: the line less its "Trillot: ", the
/// names it shows (the words with a '/' or a '.' in them, and a plug-in's entry points) and the
/// reasons the system gives (its texts of error numbers).
std::string ProgramsOwnWords(const std::string& line) {
  std::string rest = line.substr(std::min(line.size(), std::string("Trillot: ").size()));
  for (int code = 1; code < 134; ++code) {
    const std::string reason = std::strerror(code);
    for (size_t at = rest.find(reason); at != std::string::npos; at = rest.find(reason)) rest.erase(at, reason.size());
  }
  std::istringstream words(rest);
  std::string own;
  for (std::string word; words >> word;) {
    const bool name = word.find_first_of("/.") != std::string::npos || word.rfind("CnvFrom", 0) == 0 ||
                      word.rfind("CnvTo", 0) == 0;
    if (!name) own += word + " ";
  }
  return own;
}

/// Whether a text holds an English word: two lower-case letters in a row. The names of formats
/// ("DLL", "VELK", "SMF") are capitals.
bool HasEnglishWord(const std::string& text) {
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  return std::adjacent_find(text.begin(), text.end(), [&](char a, char b) { return lower(a) && lower(b); }) !=
         text.end();
}

// Runs that say why they wrote nothing, or why the start ended, in the Chinese interface: every
// line they print is Chinese (names and the system's reasons inside a line aside).
TEST_F(TrillotBatchProcess, EveryLineOfARunInChineseIsChinese) {
  WriteBytes(Song(), TuneSmf());
  const std::string empty = folder.AppDir() + "empty.mid";
  WriteBytes(empty, Format0Smf(480, {0x00, 0xFF, 0x2F, 0x00}));
  const std::string format1 = folder.AppDir() + "format1.mid";
  Bytes smf = startuptest::SmfHeader(1, 1, 480);
  const Bytes track = startuptest::TrackChunk({0x00, 0xFF, 0x2F, 0x00});
  smf.insert(smf.end(), track.begin(), track.end());
  WriteBytes(format1, smf);
  const std::string voices129 = folder.AppDir() + "voices129.mid";
  WriteBytes(voices129, VoicesSong({{0, std::nullopt, Numbers(0, 128), {60}}, {9, std::nullopt, {0}, {36}}}));
  const std::string tooFast = folder.AppDir() + "tempo59999.mid";
  WriteBytes(tooFast, SongAtTempo(59999));
  // Songs refused for their bytes.
  const auto [nothingMid, nothingMmf, cutHeader, cutTrack, textMid, textMmf] = WriteRefusedSongs();
  const std::string cutVelk = Written("cut.mmf", {'M', 'M', 'M', 'D', 0, 0, 1, 0, 'C', 'N', 'T', 'I'});
  // A link in the output's place, made before the run and taken away after it.
  const auto link = [](const std::string& target, const std::string& path) {
    return [target, path](bool before) {
      if (before) {
        fs::create_symlink(target, path);
      } else {
        fs::remove(path);
      }
    };
  };
  const auto away = [this](const char* name) {
    return [this, name](bool gone) {
      const std::string path = folder.AppDir() + name;
      fs::rename(gone ? path : path + ".away", gone ? path + ".away" : path);
    };
  };
  const auto fifo = [](const std::string& path) {
    return [path](bool before) {
      if (!before) {
        fs::remove(path);
        return;
      }
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
  };
  // A library that has none of a plug-in's entry points, in the plug-in's place.
  const auto noEntry = [this](const char* name) {
    return [this, name](bool before) {
      const std::string path = folder.AppDir() + name;
      fs::rename(before ? path : path + ".away", before ? path + ".away" : path);
      if (before) fs::copy_file(folder.AppDir() + "kz3qelemu.so", path);
    };
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(bool)> spoil;  // true before the run, false after it
  };
  const Case cases[] = {
      {"a missing song", {folder.AppDir() + "gone.mid", "-OUTPUT:" + Out("a.mmf")}, {}},
      {"no song", {"-OUTPUT:" + Out("a.mmf")}, {}},
      {"an ending no command takes", {Song(), "-OUTPUT:" + Out("a.txt")}, {}},
      {"an empty song saved", {empty, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"an empty song exported to KZ-1", {empty, "-OUTPUT:" + Out("a.kz1")}, {}},
      {"a format-1 file", {format1, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"a time code of 23 frames", {TestInput("smpte-23-frames.mid"), "-OUTPUT:" + Out("a.mmf")}, {}},
      {"a title of 60 bytes", {Song(), "-OUTPUT:" + Out(std::string(60, 't') + ".mmf")}, {}},
      {"an output folder that is missing", {Song(), "-OUTPUT:" + Out("gone/a.mmf")}, {}},
      {"a missing plug-in", {Song(), "-OUTPUT:" + Out("a.mmf")}, away("Velkgate.so")},
      {"a plug-in without its entry point", {Song(), "-OUTPUT:" + Out("a.mmf")}, noEntry("Midigate.so")},
      {"a FIFO as the song", {folder.AppDir() + "fifo.mid", "-OUTPUT:" + Out("a.mmf")},
       fifo(folder.AppDir() + "fifo.mid")},
      {"a FIFO as the output", {Song(), "-OUTPUT:" + Out("fifo.mid")}, fifo(Out("fifo.mid"))},
      {"a folder as the output", {Song(), "-OUTPUT:" + Out("dir.mmf")},
       [this](bool before) { before ? fs::create_directory(Out("dir.mmf")) : fs::remove(Out("dir.mmf")); }},
      {"a link to a device as the output", {Song(), "-OUTPUT:" + Out("zero.mmf")}, link("/dev/zero", Out("zero.mmf"))},
      {"an empty SMF", {nothingMid, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"an empty VELK file", {nothingMmf, "-OUTPUT:" + Out("a.mid")}, {}},
      {"an SMF cut inside its header", {cutHeader, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"an SMF cut inside its track", {cutTrack, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"a text named as an SMF", {textMid, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"a text named as a VELK file", {textMmf, "-OUTPUT:" + Out("a.mid")}, {}},
      {"a VELK file cut short", {cutVelk, "-OUTPUT:" + Out("a.mid")}, {}},
      {"a song of 129 voices", {voices129, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"a tempo of 59999", {tooFast, "-OUTPUT:" + Out("a.mmf")}, {}},
      {"missing voices", {Song(), "-OUTPUT:" + Out("a.mmf")}, away("DefKZ3_16.vk3")},
      {"a missing emulator", {Song(), "-OUTPUT:" + Out("a.mmf")}, away("kz3qelemu.so")},
      {"a serial device that cannot be opened", {Song(), "-COM:1", "-OUTPUT:" + Out("a.mmf")},
       [this](bool before) {
         if (before) folder.SetEnv("TRILLOT_COM1", folder.AppDir() + "ttyGone");
         if (!before) folder.SetEnv("TRILLOT_COM1", "");
       }},
      {"a settings file that is malformed", {Song(), "-OUTPUT:" + Out("a.mmf")},
       [this](bool before) { folder.WriteProfile(before ? "no section=1\n" : ""); }},
  };
  folder.SetEnv("TRILLOT_LANG", "zh_CN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.spoil) c.spoil(true);
    RunResult run = RunProgram(folder, c.args);
    if (c.spoil) c.spoil(false);
    EXPECT_NE(run.err, "");
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.rfind("Trillot: ", 0) == 0) << line;
      EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](char b) { return (b & 0x80) != 0; })) << line;
      EXPECT_FALSE(HasEnglishWord(ProgramsOwnWords(line))) << line;
    }
  }
}

/// An X server of the test's own (Xvfb), on a display number it picks itself.
class VirtualDisplay {
 public:
  /// Whether Xvfb, xdotool and xinput are installed (scripts/deps.sh installs them).
  static bool Available() {
    return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                       "command -v xinput >/dev/null 2>&1") == 0;
  }

  VirtualDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // No reset when the last client goes, as on the desktop tests' display: the dismisser's
    // questions come and go between the program's connections.
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                                     "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      // The server goes with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // It writes the display number it took to descriptor 3.
      ::dup2(fds[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execvp("Xvfb", argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (m_pid > 0 && ::poll(&p, 1, 30 * 1000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) m_name = ":" + number;
  }
  ~VirtualDisplay() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// The DISPLAY value; empty when the server did not start.
  const std::string& Name() const { return m_name; }

 private:
  pid_t m_pid = -1;
  std::string m_name;
};

/// Answers the windows of the given titles that come up on the display with Escape, as a user
/// would (or, for a title given a name, by typing the name and Return, as into a file dialog),
/// until it is stopped, and keeps a log of what it saw and did for a failure to show.
/// Each window is first left alone for a while: a box must wait for its answer, so one that goes
/// by itself is reported. Others (the busy picture) are left alone. Before its first answer, the
/// text of a message box is read from the program's live report.
class BoxAnswerer {
 public:
  struct Result {
    std::vector<std::string> shown;       // titles of the windows that came up, in their order
    std::vector<std::string> texts;       // the texts of the message boxes answered, in their order
    std::vector<std::string> unanswered;  // titles of the windows that went before their answer
    std::vector<std::string> heldKeys;    // keys still down on the display after an answer
    std::string log;                      // what the answerer saw and did, with milliseconds
  };

  BoxAnswerer(std::string display, std::set<std::string> titles, std::string report = {},
              std::map<std::string, std::string> typed = {})
      : m_display(std::move(display)),
        m_titles(std::move(titles)),
        m_report(std::move(report)),
        m_typed(std::move(typed)),
        m_thread([this] { Run(); }) {}
  ~BoxAnswerer() { Stop(); }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  Result Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    return m_result;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // How long a box is left unanswered before the answer; it must still be there then.
  static constexpr auto kLeftAlone = std::chrono::milliseconds(1000);
  // An answered window still there after this long is answered again.
  static constexpr auto kAnswerAgainAfter = std::chrono::milliseconds(3000);
  // How long the live report may take to name a window that is up.
  static constexpr auto kReportWithin = std::chrono::milliseconds(10000);

  struct Window {
    std::string title;
    Clock::time_point seen;
    std::optional<Clock::time_point> answeredAt;
  };

  std::vector<std::string> Output(const std::string& command) const {
    std::vector<std::string> lines;
    FILE* p = ::popen(("DISPLAY=" + m_display + " " + command + " 2>/dev/null").c_str(), "r");
    if (!p) return lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
      std::string line = buf;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    ::pclose(p);
    return lines;
  }

  void Log(const std::string& what) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
    m_result.log += std::to_string(ms) + " ms: " + what + "\n";
  }

  /// The modal window that the live report says is up: its X window, and a message box's text.
  struct ReportedModal {
    std::string xid;
    std::optional<std::string> text;
  };

  /// The modal window of the live report; nothing when none is up.
  std::optional<ReportedModal> ReportedModalWindow() const {
    std::ifstream in(m_report);
    const std::string xidMarker = " xid=";
    const std::string marker = " text=\"";
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("modal ", 0) != 0) continue;
      ReportedModal modal;
      const size_t xid = line.find(xidMarker);
      if (xid != std::string::npos) {
        const size_t from = xid + xidMarker.size();
        modal.xid = line.substr(from, line.find(' ', from) - from);
      }
      const size_t at = line.find(marker);
      if (at == std::string::npos || line.back() != '"') return modal;
      std::string text;
      const std::string quoted = line.substr(at + marker.size(), line.size() - at - marker.size() - 1);
      for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) {
          text += quoted[++i] == 'n' ? '\n' : quoted[i];
        } else {
          text += quoted[i];
        }
      }
      modal.text = text;
      return modal;
    }
    return std::nullopt;
  }

  /// The live report of the window: the program writes it from its own loop, so it can still
  /// tell of the window before; it is read again until it names this one, for a while.
  std::optional<ReportedModal> ReportedModalWindow(const std::string& id) {
    const Clock::time_point until = Clock::now() + kReportWithin;
    for (;;) {
      std::optional<ReportedModal> modal = ReportedModalWindow();
      if (modal && modal->xid == id) return modal;
      if (Clock::now() >= until) {
        Log("the live report does not name " + id);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  /// Escape as a key of the display's own keyboard: the focus is put on the window first, and
  /// the key goes down and up through one request stream (XTEST), so that it cannot stay down.
  /// (`key --window` on the focused box sends the press through the display's keyboard; once
  /// the box has closed on it, the release does not go the same way, and the display holds
  /// Escape down and repeats it into every later window on it.)
  void Answer(const std::string& id, Window& w) {
    if (!w.answeredAt && !m_report.empty()) {
      const std::optional<ReportedModal> modal = ReportedModalWindow(id);
      if (modal && modal->text) {
        m_result.texts.push_back(*modal->text);
        Log("its text: " + *modal->text);
      }
    }
    Output("timeout 10 xdotool windowfocus --sync " + id);
    const auto typed = m_typed.find(w.title);
    if (typed == m_typed.end()) {
      Output("xdotool key Escape");
    } else {
      // Typed as keys of the display's own keyboard, as Escape is, over all the field holds: a
      // Return that the name field's completion list took (it can come up late on a busy
      // machine) leaves the name there, and the answer again must not add to it.
      Output("xdotool key ctrl+a");
      Output("xdotool type --delay 5 '" + typed->second + "'");
      Output("xdotool key Return");
    }
    w.answeredAt = Clock::now();
    Log("answered " + id + (typed == m_typed.end() ? " with Escape" : " with " + typed->second));
    for (const std::string& line : Output("xinput query-state 'Virtual core XTEST keyboard'")) {
      if (line.find("=down") == std::string::npos) continue;
      m_result.heldKeys.push_back(line);
      Log("held down after the answer: " + line);
    }
  }

  void Look() {
    std::set<std::string> visible;
    for (const std::string& id : Output("xdotool search --onlyvisible --name .")) visible.insert(id);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
      if (visible.count(it->first)) {
        ++it;
        continue;
      }
      if (it->second.answeredAt) {
        Log(it->first + " went after its answer");
      } else {
        Log(it->first + " \"" + it->second.title + "\" went without an answer");
        m_result.unanswered.push_back(it->second.title);
      }
      it = m_windows.erase(it);
    }
    const Clock::time_point now = Clock::now();
    for (const std::string& id : visible) {
      auto known = m_windows.find(id);
      if (known == m_windows.end()) {
        const std::vector<std::string> title = Output("xdotool getwindowname " + id);
        if (title.empty() || !m_titles.count(title[0])) continue;
        m_windows[id] = Window{title[0], now, std::nullopt};
        m_result.shown.push_back(title[0]);
        Log("saw " + id + " \"" + title[0] + "\"");
        continue;
      }
      Window& w = known->second;
      if (!w.answeredAt ? now - w.seen >= kLeftAlone : now - *w.answeredAt >= kAnswerAgainAfter) Answer(id, w);
    }
  }

  void Run() {
    while (!m_stop) {
      Look();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const auto& [id, w] : m_windows) Log(id + " \"" + w.title + "\" still up at the end");
  }

  std::string m_display;
  std::set<std::string> m_titles;
  std::string m_report;
  std::map<std::string, std::string> m_typed;
  std::map<std::string, Window> m_windows;
  Result m_result;
  const Clock::time_point m_start = Clock::now();
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(TrillotBatchProcess, WithADisplayEveryLineGoesToStandardErrorToo) {
  // On a display the boxes show as in any run; standard error must still say all that the
  // headless run says, once.
  TRILLOT_REQUIRE_TOOL(VirtualDisplay::Available(), "needs Xvfb, xdotool and xinput");
  const VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // What the boxes say is read from the program's live report.
  const std::string report = UseDisplay(display.Name());
  WriteBytes(Song(), TuneSmf());
  WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
  const Bytes tune = TuneSmf();
  const std::string cut = folder.AppDir() + "cut.mid";
  WriteBytes(cut, Bytes(tune.begin(), tune.begin() + 40));
  const std::string cutVelk = folder.AppDir() + "cut.mmf";
  WriteBytes(cutVelk, {'M', 'M', 'M', 'D', 0, 0, 1, 0, 'C', 'N', 'T', 'I'});
  const std::string nothing = folder.AppDir() + "0bytes.mid";
  WriteBytes(nothing, {});
  const std::string nothingVelk = folder.AppDir() + "0bytes.mmf";
  WriteBytes(nothingVelk, {});
  const std::string missingSong = folder.AppDir() + "not-there.mid";
  const std::string xtrk = WriteNoTrackSongs().xtrk;
  const std::string voices129 =
      Written("voices129.mid", VoicesSong({{0, std::nullopt, Numbers(0, 128), {60}}, {9, std::nullopt, {0}, {36}}}));
  const std::string tooFast = Written("tempo59999.mid", SongAtTempo(59999));
  const std::string frames23 = TestInput("smpte-23-frames.mid");
  // One byte more than the readers take, sparse.
  const std::string overSmf = Written("over.mid", startuptest::SmfHeader(0, 1, 480));
  ASSERT_EQ(::truncate(overSmf.c_str(), 613566757), 0);
  const std::string overVelk = Written("over.mmf", {'M', 'M', 'M', 'D'});
  ASSERT_EQ(::truncate(overVelk.c_str(), 1073741824), 0);
  ASSERT_EQ(::mkfifo(Out("fifo.mmf").c_str(), 0600), 0);
  const std::string missingPlugIn = " can not be loaded: it is not in " + folder.AppDir() + ".\n";
  const std::string saveFailed = "Can not save VELK(SMF) file.\n- Illegal output stream.";
  const std::string notConverted = "Can not convert file.\n- DLL: Can not create file.";
  struct Case {
    const char* what;
    const char* plugin;  // taken away for the run, or null
    std::string output;
    std::string err;
    std::vector<std::string> windows;  // the boxes and dialogs the run shows, by title
    std::vector<std::string> texts;    // what the message boxes among them say
    std::string song = "";              // the song given, when not Song()
  };
  const Case cases[] = {
      {"a write that fails", nullptr, Out("gone/x.mmf"),
       kSaveFailed + ("Trillot: " + Out("gone/x.mmf") + ": No such file or directory.\n") + kNothingWritten +
           Out("gone/x.mmf") + ".\n",
       {"Trillot", "Save As"},  // a failed save asks for another name
       {saveFailed}},
      {"no Velkgate", "Velkgate.so", Out("old.mmf"),
       "Trillot: The plug-in Velkgate.so" + missingPlugIn +
           "Trillot: Can not save VELK file.\nTrillot: - Illegal output stream.\n" + kNothingWritten +
           Out("old.mmf") + ".\n",
       {"Trillot"},
       {"Can not save VELK file.\n- Illegal output stream."}},
      {"no Midigate", "Midigate.so", Out("old.mmf"),
       "Trillot: The plug-in Midigate.so" + missingPlugIn + "Trillot: Can not open " + Song() + ".\n" +
           kNothingWritten + Out("old.mmf") + ".\n",
       {},
       {}},
      // The converter's box says why the song was refused, as standard error does.
      {"a song cut short", nullptr, Out("old.mmf"),
       "Trillot: Can not convert file.\nTrillot: - DLL: Can not create file.\n"
       "Trillot: - The file ends before the end of track 1.\nTrillot: Can not open " + cut + ".\n" +
           kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot"},
       {notConverted + "\n- The file ends before the end of track 1."},
       cut},
      {"a VELK file cut short", nullptr, Out("old.mid"),
       "Trillot: Can not convert file.\nTrillot: - DLL: Can not create file.\n"
       "Trillot: - The file has 12 bytes, fewer than the 264 its header declares.\n"
       "Trillot: Can not open VELK(SMF) file.\nTrillot: - Illegal file format.\nTrillot: Can not open " + cutVelk +
           ".\n" + kNothingWritten + Out("old.mid") + ".\n",
       {"Trillot", "Trillot"},
       {notConverted + "\n- The file has 12 bytes, fewer than the 264 its header declares.",
        "Can not open VELK(SMF) file.\n- Illegal file format."},
       cutVelk},
      // No reader is given an empty song: the program's own line is the box that says why.
      {"an empty song", nullptr, Out("old.mmf"),
       "Trillot: Can not open " + nothing + ": The file is empty.\n" + kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot"},
       {"Can not open " + nothing + ": The file is empty."},
       nothing},
      {"an empty VELK file", nullptr, Out("old.mid"),
       "Trillot: Can not open " + nothingVelk + ": The file is empty.\n" + kNothingWritten + Out("old.mid") +
           ".\n",
       {"Trillot"},
       {"Can not open " + nothingVelk + ": The file is empty."},
       nothingVelk},
      {"a chunk where the track should begin that is no track", nullptr, Out("old.mmf"),
       "Trillot: Can not convert file.\nTrillot: - DLL: Can not create file.\n"
       "Trillot: - The file has no track chunk where track 1 should begin.\nTrillot: Can not open " + xtrk + ".\n" +
           kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot"},
       {notConverted + "\n- The file has no track chunk where track 1 should begin."},
       xtrk},
      {"a tempo out of range", nullptr, Out("old.mmf"),
       "Trillot: Can not convert file.\nTrillot: - DLL: Can not create file.\n"
       "Trillot: - The tempo of 59999 microseconds a quarter note is outside 60000 to 6000000.\n"
       "Trillot: Can not open " + tooFast + ".\n" + kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot"},
       {notConverted + "\n- The tempo of 59999 microseconds a quarter note is outside 60000 to 6000000."},
       tooFast},
      // No other box says these: the program's own line is a box of its own.
      {"a song of 129 voices", nullptr, Out("old.mmf"),
       "Trillot: The song needs 129 voices: at most 128 fit.\nTrillot: Can not open " + voices129 + ".\n" +
           kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot"},
       {"The song needs 129 voices: at most 128 fit."},
       voices129},
      {"a time code of 23 frames", nullptr, Out("old.mmf"),
       "Trillot: Can not convert file.\nTrillot: - DLL: Illegal format type.\nTrillot: Can not open " + frames23 +
           ": The time division in its header can not be read.\n" + kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot", "Trillot"},
       {"Can not convert file.\n- DLL: Illegal format type.",
        "Can not open " + frames23 + ": The time division in its header can not be read."},
       frames23},
      {"a Standard MIDI File too large to read", nullptr, Out("old.mmf"),
       "Trillot: Can not open " + overSmf + ": Larger than the 613566756 bytes a song file of its kind may have.\n" +
           kNothingWritten + Out("old.mmf") + ".\n",
       {"Trillot"},
       {"Can not open " + overSmf + ": Larger than the 613566756 bytes a song file of its kind may have."},
       overSmf},
      // The VELK reader's own box stays; the size is the reason.
      {"a VELK file too large to read", nullptr, Out("old.mid"),
       "Trillot: Can not open VELK(SMF) file.\nTrillot: - Illegal file format.\nTrillot: Can not open " + overVelk +
           ": Larger than the 1073741823 bytes a song file of its kind may have.\n" + kNothingWritten + Out("old.mid") +
           ".\n",
       {"Trillot", "Trillot"},
       {"Can not open VELK(SMF) file.\n- Illegal file format.",
        "Can not open " + overVelk + ": Larger than the 1073741823 bytes a song file of its kind may have."},
       overVelk},
      // A song that is not there: the line alone, as before.
      {"a missing song", nullptr, Out("old.mmf"),
       "Trillot: Can not open " + missingSong + ": No such file or directory.\n" + kNothingWritten +
           Out("old.mmf") + ".\n",
       {},
       {},
       missingSong},
      // An output that can take no file: refused before the song is read, with no box and no
      // Save As dialog.
      {"a FIFO as the output", nullptr, Out("fifo.mmf"),
       "Trillot: " + Out("fifo.mmf") + ": Not a regular file.\n" + kNothingWritten + Out("fifo.mmf") + ".\n",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string plugin = c.plugin ? folder.AppDir() + c.plugin : std::string();
    if (c.plugin) fs::rename(plugin, plugin + ".away");
    BoxAnswerer answerer(display.Name(), {"Trillot", "Save As"}, report);
    RunResult run = Convert(c.song.empty() ? Song() : c.song, c.output);
    const BoxAnswerer::Result windows = answerer.Stop();
    if (c.plugin) fs::rename(plugin + ".away", plugin);
    EXPECT_EQ(run.status, 1) << windows.log;
    EXPECT_EQ(run.err, c.err) << windows.log;
    EXPECT_EQ(windows.shown, c.windows) << windows.log;
    EXPECT_EQ(windows.texts, c.texts) << windows.log;
    EXPECT_THAT(windows.unanswered, ::testing::IsEmpty()) << windows.log;
    EXPECT_THAT(windows.heldKeys, ::testing::IsEmpty()) << windows.log;
  }
  EXPECT_EQ(ReadBytes(Out("old.mmf")), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(fs::exists(Out("old.mid")));
  EXPECT_TRUE(fs::is_fifo(Out("fifo.mmf")));
}

TEST_F(TrillotBatchProcess, WithADisplayASaveAsToAnotherNameEndsByNamingTheFileWritten) {
  // The failed save's box, then Save As: the name typed there is written, and the run, which
  // ends with 0, says that it wrote that file and not the output named.
  TRILLOT_REQUIRE_TOOL(VirtualDisplay::Available(), "needs Xvfb, xdotool and xinput");
  const VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::string report = UseDisplay(display.Name());
  WriteBytes(Song(), TuneSmf());
  const std::string named = Out("gone/x.mmf");
  const std::string typed = Out("saved-as.mmf");
  struct Case {
    const char* language;
    std::string dialog;  // the Save As dialog's title
    std::string err;
  };
  const Case cases[] = {
      {"en", "Save As",
       kSaveFailed + ("Trillot: " + named + ": No such file or directory.\n") + "Trillot: The song was written to " +
           typed + ", not to " + named + ".\n"},
      {"zh_CN", "另存为",
       "Trillot: 无法保存 VELK(SMF) 文件。\nTrillot: - 输出流不合法。\nTrillot: " + named +
           "：No such file or directory。\nTrillot: 乐曲已写入 " + typed + "，而不是 " + named + "。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    folder.SetEnv("TRILLOT_LANG", c.language);
    fs::remove(typed);
    BoxAnswerer answerer(display.Name(), {"Trillot", c.dialog}, report, {{c.dialog, typed}});
    RunResult run = Convert(Song(), named);
    const BoxAnswerer::Result windows = answerer.Stop();
    EXPECT_EQ(run.status, 0) << windows.log;
    EXPECT_EQ(run.err, c.err) << windows.log;
    EXPECT_EQ(windows.shown, (std::vector<std::string>{"Trillot", c.dialog})) << windows.log;
    EXPECT_THAT(windows.unanswered, ::testing::IsEmpty()) << windows.log;
    EXPECT_THAT(windows.heldKeys, ::testing::IsEmpty()) << windows.log;
    const Bytes written = ReadBytes(typed);
    EXPECT_EQ(std::string(written.begin(), written.begin() + std::min<size_t>(written.size(), 4)), "MMMD");
    EXPECT_FALSE(fs::exists(named));
  }
}

/// A long format-0 song: `notes` notes an eighth long, one after the other, within every
/// density limit.
Bytes LongTuneSmf(int notes) {
  Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00};
  for (int i = 0; i < notes; ++i) {
    const auto key = static_cast<uint8_t>(48 + i % 24);
    Bytes on = {0x00, 0x90, key, 100};
    track.insert(track.end(), on.begin(), on.end());
    PutVarLen(track, 120);
    Bytes off = {0x80, key, 0};
    track.insert(track.end(), off.begin(), off.end());
  }
  Bytes end = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end.begin(), end.end());
  return Format0Smf(480, track);
}

/// Whether files in the folder can be made unnamed (O_TMPFILE), to be named when whole.
bool HasUnnamedFiles(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST_F(TrillotBatchProcess, SignalsAndLimitsDuringAWriteKeepTheOldOutput) {
  // Each run is held in a system call of its own (the fsync() of its output's bytes, the
  // rename that puts them in place, the set-up of its signal handlers), so that the signal
  // comes at that moment, every time.
  if (!startuptest::watched::CanHoldWrites()) GTEST_SKIP() << "needs seccomp user notification (Linux 5.5 or later)";
  WriteBytes(Song(), LongTuneSmf(3000));
  using startuptest::HeldCall;
  const bool unnamedFiles = HasUnnamedFiles(Out(""));
  struct Case {
    const char* what;
    std::string output;
    HeldCall heldIn;
    int signal;               // sent while the program is held; 0 for none
    long long fileSizeLimit;  // -1 for none
    int status;
    int endedBy;
    std::string err;
  };
  const std::string stopped = "Trillot: Stopped by ";
  const std::vector<std::string> oldFiles = {"old.mid", "old.mmf"};
  const Case cases[] = {
      {"SIGTERM", Out("old.mmf"), HeldCall::kFsync, SIGTERM, -1, -1, SIGTERM,
       stopped + "SIGTERM.\n" + kNothingWritten + Out("old.mmf") + ".\n"},
      {"SIGINT", Out("old.mid"), HeldCall::kFsync, SIGINT, -1, -1, SIGINT,
       stopped + "SIGINT.\n" + kNothingWritten + Out("old.mid") + ".\n"},
      {"SIGHUP", Out("old.mmf"), HeldCall::kFsync, SIGHUP, -1, -1, SIGHUP,
       stopped + "SIGHUP.\n" + kNothingWritten + Out("old.mmf") + ".\n"},
      // The quit key ends a run as the interrupt key does.
      {"SIGQUIT", Out("old.mid"), HeldCall::kFsync, SIGQUIT, -1, -1, SIGQUIT,
       stopped + "SIGQUIT.\n" + kNothingWritten + Out("old.mid") + ".\n"},
      // Between the moment the whole file gets a temporary name and the rename, a signal
      // removes that name.
      {"SIGTERM before the rename", Out("old.mmf"), HeldCall::kRename, SIGTERM, -1, -1, SIGTERM,
       stopped + "SIGTERM.\n" + kNothingWritten + Out("old.mmf") + ".\n"},
      // Nothing cleans up after a kill: the bytes are in a file with no name, which goes with
      // the process.
      {"SIGKILL", Out("old.mid"), HeldCall::kFsync, SIGKILL, -1, -1, SIGKILL, ""},
      // The first handler is there, the others are being set up: the signal says both lines,
      // where the heap's set-up once came between the handlers and the second line.
      {"SIGTERM as soon as its handler is there", Out("old.mmf"), HeldCall::kSignalAction, SIGTERM, -1, -1,
       SIGTERM, stopped + "SIGTERM.\n" + kNothingWritten + Out("old.mmf") + ".\n"},
      // The write fails with its reason as any failed write does, where SIGXFSZ killed it.
      {"a file-size limit of 0", Out("old.mmf"), HeldCall::kFsync, 0, 0, 1, 0,
       kSaveFailed + ("Trillot: " + Out("old.mmf") + ": File too large.\n") + kNothingWritten + Out("old.mmf") +
           ".\n"},
      {"a file-size limit below the song's size", Out("old.mid"), HeldCall::kFsync, 0, 1000, 1, 0,
       kSaveFailed + ("Trillot: " + Out("old.mid") + ": File too large.\n") + kNothingWritten + Out("old.mid") +
           ".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the bytes cannot be in a file with no name, a kill leaves their named file.
    if (c.signal == SIGKILL && !unnamedFiles) continue;
    // Each case on its own: nothing an earlier one left is counted against it.
    for (const std::string& name : Entries(Out(""))) fs::remove(Out(name));
    WriteBytes(Out("old.mmf"), {'o', 'l', 'd'});
    WriteBytes(Out("old.mid"), {'o', 'l', 'd'});
    startuptest::WatchedOptions options;
    options.fileSizeLimit = c.fileSizeLimit;
    std::vector<std::string> whileHeld;
    if (c.signal != 0) {
      options.heldIn = c.heldIn;
      // The output's bytes, in a file with no name ("out/#123 (deleted)") or a named one.
      if (c.heldIn == HeldCall::kFsync) options.holdAt = Out("");
      if (c.heldIn == HeldCall::kRename) options.holdAt = Out(".Trillot.");
      // The last of the handlers the program sets up.
      if (c.heldIn == HeldCall::kSignalAction) options.holdSignal = SIGABRT;
      options.whileHeld = [&](pid_t pid) {
        whileHeld = Entries(Out(""));
        ::kill(pid, c.signal);
      };
      // The signal ends the held call: it never goes on.
      options.answerHeld = false;
    }
    const startuptest::WatchedResult run = startuptest::RunWatched(folder, {Song(), "-OUTPUT:" + c.output}, options);
    EXPECT_EQ(run.held, c.signal != 0);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, c.endedBy);
    EXPECT_EQ(run.err, c.err);
    // While its bytes are written, the output has no name beside the old ones.
    if (c.signal != 0 && c.heldIn == HeldCall::kFsync && unnamedFiles) {
      EXPECT_EQ(whileHeld, oldFiles);
    }
    // No temporary file is left, and the old outputs stand.
    EXPECT_EQ(Entries(Out("")), oldFiles);
    EXPECT_EQ(ReadBytes(Out("old.mmf")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(ReadBytes(Out("old.mid")), (Bytes{'o', 'l', 'd'}));
  }
  // Without a signal the same runs write the whole song.
  const startuptest::WatchedResult run = startuptest::RunWatched(folder, {Song(), "-OUTPUT:" + Out("old.mmf")}, {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(ReadBytes(Out("old.mmf")).size(), 3000u);
  if (!unnamedFiles) GTEST_SKIP() << "the SIGKILL case needs unnamed files (O_TMPFILE) in " << Out("");
}

TEST_F(TrillotBatchProcess, ASignalRightAfterTheOutputIsNamedFindsItWritten) {
  // Each run is held in the call that gives its output its name (the rename over an old file,
  // the link of a new one) and stopped right after it: the signal comes before any of the
  // program's code after the call.
  if (!startuptest::watched::CanHoldWrites(true))
    GTEST_SKIP() << "needs seccomp user notification that only a kill interrupts (Linux 5.19 or later)";
  WriteBytes(Song(), LongTuneSmf(3000));
  using startuptest::HeldCall;
  const bool unnamedFiles = HasUnnamedFiles(Out(""));
  std::map<std::string, Bytes> written;
  for (const std::string ending : {".mmf", ".mid"}) {
    const RunResult plain = Convert(Song(), Out("plain" + ending));
    ASSERT_EQ(plain.status, 0) << plain.err;
    written[ending] = ReadBytes(Out("plain" + ending));
  }
  struct Case {
    const char* what;
    std::string name;
    bool old;  // an old output is there to be replaced
    HeldCall heldIn;
    int signal;
    std::string err;
  };
  const std::string stopped = "Trillot: Stopped by ";
  const Case cases[] = {
      {"SIGTERM right after the rename over an old output", "old.mmf", true, HeldCall::kRename, SIGTERM,
       stopped + "SIGTERM.\n"},
      {"SIGQUIT right after the rename over an old output", "old.mid", true, HeldCall::kRename, SIGQUIT,
       stopped + "SIGQUIT.\n"},
      // Where files can be unnamed, a new output's file gets the output's name first: a kill
      // after that leaves nothing beside it.
      {"SIGTERM right after a new output is named", "new.mmf", false, HeldCall::kLink, SIGTERM,
       stopped + "SIGTERM.\n"},
      {"SIGKILL right after a new output is named", "new.mid", false, HeldCall::kLink, SIGKILL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.heldIn == HeldCall::kLink && !unnamedFiles) continue;
    for (const std::string& name : Entries(Out(""))) fs::remove(Out(name));
    if (c.old) WriteBytes(Out(c.name), {'o', 'l', 'd'});
    startuptest::WatchedOptions options;
    options.heldIn = c.heldIn;
    // A new output's file: the first name it gets in the folder.
    options.holdAt = c.heldIn == HeldCall::kRename ? Out(".Trillot.") : Out("");
    options.afterHeld = [&c](pid_t pid) { ::kill(pid, c.signal); };
    const startuptest::WatchedResult run = startuptest::RunWatched(folder, {Song(), "-OUTPUT:" + Out(c.name)}, options);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(run.signal, c.signal);
    // The output is whole and in place, nothing else is beside it, and no line says that
    // nothing was written.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Entries(Out("")), std::vector<std::string>{c.name});
    EXPECT_EQ(ReadBytes(Out(c.name)), written[fs::path(c.name).extension().string()]);
  }
  if (!unnamedFiles) GTEST_SKIP() << "a new output is named at once only with unnamed files (O_TMPFILE) in " << Out("");
}

TEST_F(TrillotBatchProcess, ASignalAtTheVeryEndPrintsWholeLines) {
  // Each run is held in its last system call, after its exit has destroyed its static objects:
  // the signal comes at the last moment a handler can run, and what it prints must still be
  // there.
  if (!startuptest::watched::CanHoldWrites()) GTEST_SKIP() << "needs seccomp user notification (Linux 5.5 or later)";
  WriteBytes(Song(), TuneSmf());
  const std::string stopped = "Trillot: Stopped by ";
  struct Case {
    const char* what;
    std::string output;
    int signal;
    std::string err;
  };
  // The KZ-1 export of a chip-mode-3 song fails: its last line is the run's own.
  const std::string failed = "Trillot: File Format Error\n" + std::string(kNothingWritten) + Out("song.kz1") + ".\n";
  const Case cases[] = {
      {"SIGTERM after a run that wrote nothing", Out("song.kz1"), SIGTERM,
       failed + stopped + "SIGTERM.\n" + kNothingWritten + Out("song.kz1") + ".\n"},
      {"SIGINT after a run that wrote nothing", Out("song.kz1"), SIGINT,
       failed + stopped + "SIGINT.\n" + kNothingWritten + Out("song.kz1") + ".\n"},
      {"SIGHUP after a run that wrote nothing", Out("song.kz1"), SIGHUP,
       failed + stopped + "SIGHUP.\n" + kNothingWritten + Out("song.kz1") + ".\n"},
      {"SIGQUIT after a run that wrote nothing", Out("song.kz1"), SIGQUIT,
       failed + stopped + "SIGQUIT.\n" + kNothingWritten + Out("song.kz1") + ".\n"},
      {"SIGTERM after a run that wrote its output", Out("song.mmf"), SIGTERM, stopped + "SIGTERM.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startuptest::WatchedOptions options;
    options.heldIn = startuptest::HeldCall::kExit;
    options.whileHeld = [&c](pid_t pid) { ::kill(pid, c.signal); };
    // The signal ends the held call: the program never gets to end by itself.
    options.answerHeld = false;
    const startuptest::WatchedResult run = startuptest::RunWatched(folder, {Song(), "-OUTPUT:" + c.output}, options);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(fs::exists(Out("song.kz1")));
  EXPECT_TRUE(fs::exists(Out("song.mmf")));
}

TEST_F(TrillotBatchProcess, StandardDescriptorsClosedOrWithoutAReaderLeaveTheConversionWhole) {
  // A descriptor closed at the start is no free number for the lock file or the song: the
  // program's lines would land in the file that took it. A pipe whose reader has gone loses
  // the lines and nothing else.
  if (!startuptest::watched::CanHoldWrites()) GTEST_SKIP() << "needs seccomp user notification (Linux 5.5 or later)";
  // Two notes on one key overlap: opening the song ties them, and says so.
  const std::string song = TestInput("overlap-notice.mid");
  const std::string lock = folder.RuntimeDir() + "/KORVAN_Trillot.lock";
  RunResult open = Convert(song, Out("tie.mid"));
  ASSERT_EQ(open.status, 0) << open.err;
  ASSERT_THAT(open.err, HasSubstr("Trillot: Automatically operated.\n"));
  const Bytes tied = ReadBytes(Out("tie.mid"));
  struct Case {
    const char* what;
    std::vector<int> closed;
    bool errReaderGone;
    std::string display;  // the run's DISPLAY; empty for none
  };
  const Case cases[] = {
      {"2>&-", {2}, false, ""},
      {"1>&-", {1}, false, ""},
      {"0<&-", {0}, false, ""},
      {"all three", {0, 1, 2}, false, ""},
      {"2>| a pipe whose reader has gone", {}, true, ""},
      // The window program takes the run, finds no display and converts without one.
      {"2>| a pipe whose reader has gone, and a display that cannot be opened", {}, true,
       startuptest::DeadDisplay()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.SetEnv("DISPLAY", c.display);
    fs::remove(Out("tie.mid"));
    fs::remove(lock);
    startuptest::WatchedOptions options;
    options.closed = c.closed;
    options.errReaderGone = c.errReaderGone;
    // Held in its write, the program has its song, its lock file and its output open.
    std::vector<std::string> seen;
    options.holdAt = Out("");
    options.whileHeld = [&c, &seen](pid_t pid) {
      for (int fd : c.closed) seen.push_back(startuptest::watched::DescriptorPath(pid, fd));
    };
    const startuptest::WatchedResult run =
        startuptest::RunWatched(folder, {song, "-OUTPUT:" + Out("tie.mid")}, options);
    EXPECT_TRUE(run.held);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(seen, std::vector<std::string>(c.closed.size(), "/dev/null"));
    EXPECT_EQ(fs::file_size(lock), 0u);
    EXPECT_EQ(ReadBytes(Out("tie.mid")), tied);
  }
}

TEST_F(TrillotBatchProcess, DisplaysThatCannotBeUsedConvertAsWithoutOne) {
  WriteBytes(Song(), TuneSmf());
  RunResult plain = Convert(Song(), Out("plain.mmf"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Bytes expected = ReadBytes(Out("plain.mmf"));
  const std::string dead = startuptest::DeadDisplay();
  const std::string runs = " can not be opened: the conversion runs without one.\n";
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string err;
  };
  const Case cases[] = {
      {"an X display without a server", [&] { folder.SetEnv("DISPLAY", dead); }, "Trillot: The display " + dead + runs},
      {"an empty DISPLAY", [&] { folder.SetEmptyEnv("DISPLAY"); }, ""},
      {"a Wayland display that names no socket",
       [&] {
         folder.SetEnv("XDG_RUNTIME_DIR", folder.RuntimeDir());
         folder.SetEnv("WAYLAND_DISPLAY", "wayland-gone");
       },
       "Trillot: The display wayland-gone" + runs},
      {"an empty QT_QPA_PLATFORM", [&] { folder.SetEmptyEnv("QT_QPA_PLATFORM"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) {
      folder.SetEnv(name, "");
    }
    c.set();
    fs::remove(Out("song.mmf"));
    RunResult run = Convert(Song(), Out("song.mmf"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadBytes(Out("song.mmf")), expected);
  }
}

/// `n` times a kanji that the narrow code page (CP932) holds in two bytes.
std::string Kanji(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\xE6\xAD\x8C";
  return text;
}

TEST_F(TrillotBatchProcess, RunsThatWriteNothingSayWhy) {
  WriteBytes(Song(), TuneSmf());
  const std::string empty = folder.AppDir() + "empty.mid";
  WriteBytes(empty, Format0Smf(480, {0x00, 0xFF, 0x2F, 0x00}));
  const std::string frames23 = TestInput("smpte-23-frames.mid");
  const std::string untimed = "Trillot: Can not convert file.\nTrillot: - DLL: Illegal format type.\nTrillot: Can not open " +
                              frames23 + ": The time division in its header can not be read.\n";
  // A file of another format is refused for its format, whatever its division.
  const std::string format1 = folder.AppDir() + "format1.mid";
  const std::string format2 = folder.AppDir() + "format2.mid";
  const Bytes tracks = startuptest::TrackChunk({0x00, 0xFF, 0x2F, 0x00});
  for (const auto& [path, format] : {std::pair{format1, 1}, std::pair{format2, 2}}) {
    Bytes smf = startuptest::SmfHeader(static_cast<uint16_t>(format), 1, 0xE928);
    smf.insert(smf.end(), tracks.begin(), tracks.end());
    WriteBytes(path, smf);
  }
  const auto notFormat0 = [](const std::string& song) {
    return "Trillot: Can not convert SMF file.\nTrillot: - DLL: Nonsupport Format 1.\nTrillot: Can not open " + song +
           ".\n";
  };
  // The SMF converter takes tempos of 60000 to 6000000 microseconds a quarter note; the
  // converter's box names the one it refused.
  const auto tempoRefused = [](const std::string& tempo, const std::string& path) {
    return "Trillot: Can not convert file.\nTrillot: - DLL: Can not create file.\nTrillot: - The tempo of " + tempo +
           " microseconds a quarter note is outside 60000 to 6000000.\nTrillot: Can not open " + path + ".\n";
  };
  const std::string tooFast = Written("tempo59999.mid", SongAtTempo(59999));
  const std::string tooSlow = Written("tempo6000001.mid", SongAtTempo(6000001));
  const std::string slowLater = Written("later6000001.mid", SongAtTempo(500000, 6000001));
  // 128 voices fit a song; one more is refused, and the run says how many it needs.
  const auto voicesRefused = [](int needed, const std::string& path) {
    return "Trillot: The song needs " + std::to_string(needed) + " voices: at most 128 fit.\nTrillot: Can not open " +
           path + ".\n";
  };
  const std::string programs128 = Written("programs128.mid", VoicesSong({{0, std::nullopt, Numbers(0, 128), {60}}}));
  const std::string programs128Drum =
      Written("programs128drum.mid", VoicesSong({{0, std::nullopt, Numbers(0, 128), {60}}, {9, std::nullopt, {0}, {36}}}));
  // A drum-kit change in the middle: every key again under the second kit.
  const std::string kitChange = Written("kitchange.mid", VoicesSong({{9, std::nullopt, {0, 1}, Numbers(35, 65)}}));
  const std::string bankKits64 = Written("bankkits64.mid", VoicesSong({{9, 125, {0, 1}, Numbers(13, 64)}}));
  const std::string bankKits65 = Written("bankkits65.mid", VoicesSong({{9, 125, {0, 1}, Numbers(13, 65)}}));
  // Files the readers refuse for their bytes: the converter's box says why, in a line of its
  // own under the converter's lines.
  const auto [nothingMid, nothingMmf, cutHeader, cutTrack, textMid, textMmf] = WriteRefusedSongs();
  const auto [unknownChunk, header8, xtrk] = WriteNoTrackSongs();
  const std::string velk = Out("whole.mmf");
  ASSERT_EQ(Convert(Song(), velk).status, 0);
  const Bytes velkBytes = ReadBytes(velk);
  fs::remove(velk);
  const std::string cutVelk = Written("cut.mmf", Bytes(velkBytes.begin(), velkBytes.begin() + 30));
  const auto emptyRefused = [](const std::string& path) {
    return "Trillot: Can not open " + path + ": The file is empty.\n";
  };
  const auto smfRefused = [](const std::string& why, const std::string& path) {
    return "Trillot: Can not convert file.\nTrillot: - DLL: Can not create file.\nTrillot: - " + why +
           "\nTrillot: Can not open " + path + ".\n";
  };
  const auto velkRefused = [](const std::string& converter, const std::string& why, const std::string& path) {
    return "Trillot: Can not convert file.\nTrillot: - DLL: " + converter + "\nTrillot: - " + why +
           "\nTrillot: Can not open VELK(SMF) file.\nTrillot: - Illegal file format.\nTrillot: Can not open " + path +
           ".\n";
  };
  const std::string velkDeclared = std::to_string(8 + BE(velkBytes, 4, 4));
  struct Case {
    const char* what;
    std::string song;
    std::string output;
    int status;
    std::string why;  // the lines before the last
    const char* language = "en";
  };
  const Case cases[] = {
      // The save counts the name as the narrow code page holds it: 64 bytes from the '/'.
      {"a title of 20 kanji", Song(), Out(Kanji(20) + ".mmf"), 0, ""},
      {"a title of 59 bytes", Song(), Out(Kanji(29) + "a.mmf"), 0, ""},
      {"a title of 60 bytes", Song(), Out(Kanji(30) + ".mmf"), 1,
       "Trillot: Can not save File.\nTrillot: - File Name Exceed 59byte.\n"},
      {"an empty song saved", empty, Out("empty.mmf"), 1,
       "Trillot: Can not save VELK file.\nTrillot: - Illegal output stream.\n"},
      {"an empty song exported to KZ-1", empty, Out("empty.kz1"), 1,
       "Trillot: Can not export to KZ-1.\nTrillot: - Illegal output stream.\n"},
      // A time code of 23 frames a second times no tick, whatever the output.
      {"a time code of 23 frames saved", frames23, Out("frames23.mmf"), 1, untimed},
      {"a time code of 23 frames exported to SMF", frames23, Out("frames23.mid"), 1, untimed},
      {"a time code of 23 frames exported to KZ-1", frames23, Out("frames23.kz1"), 1, untimed},
      {"a format-1 file with a time code of 23 frames", format1, Out("format1.mmf"), 1, notFormat0(format1)},
      {"a format-2 file with a time code of 23 frames", format2, Out("format2.mmf"), 1, notFormat0(format2)},
      {"a tempo of 60000", Written("tempo60000.mid", SongAtTempo(60000)), Out("tempo60000.mmf"), 0, ""},
      {"a tempo of 6000000", Written("tempo6000000.mid", SongAtTempo(6000000)), Out("tempo6000000.mmf"), 0, ""},
      {"a tempo of 59999", tooFast, Out("tempo59999.mmf"), 1, tempoRefused("59999", tooFast)},
      {"a tempo of 6000001", tooSlow, Out("tempo6000001.mmf"), 1, tempoRefused("6000001", tooSlow)},
      {"a tempo of 6000001 exported to SMF", tooSlow, Out("tempo6000001.mid"), 1, tempoRefused("6000001", tooSlow)},
      {"a tempo of 6000001 after one that is taken", slowLater, Out("later.mmf"), 1,
       tempoRefused("6000001", slowLater)},
      {"128 programs", programs128, Out("programs128.mmf"), 0, ""},
      {"128 programs and a drum key", programs128Drum, Out("programs128drum.mmf"), 1,
       voicesRefused(129, programs128Drum)},
      {"65 drum keys under two kits", kitChange, Out("kitchange.mmf"), 1, voicesRefused(130, kitChange)},
      {"64 drum keys under two kits of bank 125", bankKits64, Out("bankkits64.mmf"), 0, ""},
      {"65 drum keys under two kits of bank 125", bankKits65, Out("bankkits65.mmf"), 1,
       voicesRefused(130, bankKits65)},
      {"65 drum keys under two kits exported to SMF", kitChange, Out("kitchange.mid"), 1,
       voicesRefused(130, kitChange)},
      {"a tempo of 59999 in Chinese", tooFast, Out("tempo59999.mmf"), 1,
       "Trillot: 无法转换文件。\nTrillot: - DLL：无法创建文件。\n"
       "Trillot: - 速度为每四分音符 59999 微秒，超出了 60000 至 6000000 的范围。\nTrillot: 无法打开 " + tooFast + "。\n",
       "zh_CN"},
      {"65 drum keys under two kits in Chinese", kitChange, Out("kitchange.mmf"), 1,
       "Trillot: 乐曲需要 130 个音色：最多只能容纳 128 个。\nTrillot: 无法打开 " + kitChange + "。\n", "zh_CN"},
      {"an empty SMF", nothingMid, Out("nothing.mmf"), 1, emptyRefused(nothingMid)},
      {"an empty VELK file", nothingMmf, Out("nothing.mid"), 1, emptyRefused(nothingMmf)},
      {"an SMF cut inside its header", cutHeader, Out("cutheader.mmf"), 1,
       smfRefused("The file ends before the end of its header.", cutHeader)},
      {"an SMF cut inside its track", cutTrack, Out("cuttrack.mmf"), 1,
       smfRefused("The file ends before the end of track 1.", cutTrack)},
      {"an SMF cut inside its track exported to SMF", cutTrack, Out("cuttrack.mid"), 1,
       smfRefused("The file ends before the end of track 1.", cutTrack)},
      {"a text named as an SMF", textMid, Out("text.mmf"), 1, smfRefused("The file is not a Standard MIDI File.", textMid)},
      {"an unknown chunk before the track", unknownChunk, Out("unknownchunk.mmf"), 1,
       smfRefused("The file has no track chunk where track 1 should begin.", unknownChunk)},
      {"a header whose length is 8", header8, Out("header8.mmf"), 1,
       smfRefused("The file has no track chunk where track 1 should begin.", header8)},
      {"a track chunk named XTrk", xtrk, Out("xtrk.mmf"), 1,
       smfRefused("The file has no track chunk where track 1 should begin.", xtrk)},
      {"a track chunk named XTrk exported to SMF", xtrk, Out("xtrk.mid"), 1,
       smfRefused("The file has no track chunk where track 1 should begin.", xtrk)},
      {"a text named as a VELK file", textMmf, Out("text.mid"), 1,
       velkRefused("Illegal format type.", "The file is not a VELK file.", textMmf)},
      {"a VELK file cut short", cutVelk, Out("cut.mid"), 1,
       velkRefused("Can not create file.", "The file has 30 bytes, fewer than the " + velkDeclared + " its header declares.",
                   cutVelk)},
      {"an empty SMF in Chinese", nothingMid, Out("nothing.mmf"), 1,
       "Trillot: 无法打开 " + nothingMid + "：文件是空的。\n", "zh_CN"},
      {"a track chunk named XTrk in Chinese", xtrk, Out("xtrk.mmf"), 1,
       "Trillot: 无法转换文件。\nTrillot: - DLL：无法创建文件。\nTrillot: - 文件在第 1 个音轨应开始的位置没有音轨块。\n"
       "Trillot: 无法打开 " + xtrk + "。\n",
       "zh_CN"},
      {"an SMF cut inside its track in Chinese", cutTrack, Out("cuttrack.mmf"), 1,
       "Trillot: 无法转换文件。\nTrillot: - DLL：无法创建文件。\nTrillot: - 文件在第 1 个音轨结束之前就结束了。\n"
       "Trillot: 无法打开 " + cutTrack + "。\n",
       "zh_CN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.SetEnv("TRILLOT_LANG", c.language);
    RunResult run = Convert(c.song, c.output);
    EXPECT_EQ(run.status, c.status);
    const std::string nothing = std::string(c.language) == "zh_CN" ? "Trillot: 没有写入 " + c.output + "。\n"
                                                                   : kNothingWritten + c.output + ".\n";
    EXPECT_EQ(run.err, c.status == 0 ? std::string() : c.why + nothing);
    EXPECT_EQ(fs::exists(c.output), c.status == 0);
  }
}

TEST_F(TrillotBatchProcess, AFileTooLargeToReadIsRefusedForItsSize) {
  // Refused before a byte is read, and said so with the limit, in the interface's language:
  // the reason comes before what the header would say, which is not why it was refused.
  const std::string huge = folder.AppDir() + "huge.mid";
  WriteBytes(huge, startuptest::SmfHeader(0, 1, 0));
  if (::truncate(huge.c_str(), 15LL << 40) != 0 && ::truncate(huge.c_str(), 3LL << 40) != 0) {
    GTEST_SKIP() << "needs a sparse file of terabytes, which the file system of " << huge << " does not hold";
  }
  // One byte over what the readers take: a Standard MIDI File is converted into seven times its
  // size, a VELK file into four times, and each must fit 32 bits.
  const std::string overSmf = folder.AppDir() + "over.mid";
  WriteBytes(overSmf, startuptest::SmfHeader(0, 1, 480));
  ASSERT_EQ(::truncate(overSmf.c_str(), 613566757), 0);
  const std::string overVelk = folder.AppDir() + "over.mmf";
  WriteBytes(overVelk, {'M', 'M', 'M', 'D'});
  ASSERT_EQ(::truncate(overVelk.c_str(), 1073741824), 0);
  struct Case {
    const char* what;
    std::string song;
    const char* language;
    std::string why;
  };
  const Case cases[] = {
      {"terabytes with an untimed division", huge, "en",
       "Trillot: Can not open " + huge + ": Larger than the 613566756 bytes a song file of its kind may have.\n"},
      {"a Standard MIDI File of one byte too many", overSmf, "en",
       "Trillot: Can not open " + overSmf + ": Larger than the 613566756 bytes a song file of its kind may have.\n"},
      // The VELK reader's own message stays.
      {"a VELK file of one byte too many", overVelk, "en",
       "Trillot: Can not open VELK(SMF) file.\nTrillot: - Illegal file format.\nTrillot: Can not open " + overVelk + ": Larger than the 1073741823 bytes a song file of its kind may have.\n"},
      {"in Chinese", overSmf, "zh_CN",
       "Trillot: 无法打开 " + overSmf + "：大于此类乐曲文件所允许的 613566756 字节。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.SetEnv("TRILLOT_LANG", c.language);
    RunResult run = Convert(c.song, Out("huge.mmf"));
    EXPECT_EQ(run.status, 1);
    const bool chinese = std::string(c.language) == "zh_CN";
    const std::string nothing = chinese ? "Trillot: 没有写入 " + Out("huge.mmf") + "。\n"
                                        : kNothingWritten + Out("huge.mmf") + ".\n";
    EXPECT_EQ(run.err, c.why + nothing);
    EXPECT_FALSE(fs::exists(Out("huge.mmf")));
  }
}

}  // namespace
