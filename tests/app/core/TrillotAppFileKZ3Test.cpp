// The File commands of chip modes 3 and 5 over a scripted file chooser, scripted plug-ins and
// real files: open, import, reload, close, save, save as, the exports, Direct Play and the
// update rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CnvParam.h"
#include "app/core/ConverterReportService.h"
#include "app/core/FileChooser.h"
#include "app/core/HeadlessMainFrame.h"
#include "app/core/RecordingPresenter.h"
#include "app/core/TrillotApp.h"
#include "app/core/UserMessages.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/strings/StringTable.h"
#include "song/document/KZ1Doc.h"
#include "tests/song/SmfTestImages.h"
#include "tests/song/document/DocTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A song-data SMF of one note, as a plug-in's CnvFrom gives it.
Bytes OneNoteSongData() {
  // The note-off comes 480 ticks after the note-on, so every "from" entry that answers with this
  // image gives the application a song of exactly one note.
  smftest::Track t;
  t.Event(0, {0xC0, 0x00}).Event(0, {0x90, 60, 100}).Event(480, {0x80, 60, 0}).EndOfTrack();
  return smftest::Image({t});
}

// A file that cannot be opened yields an empty vector, because the stream's buffer gives
// end-of-file at once.
Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file; a failed write is not reported, so tests check the file's
// contents rather than this call.
void WriteFile(const fs::path& p, const Bytes& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

// An accepted chooser answer for the path; every other FileAnswer field keeps its default unless a
// test sets it, as timeBaseMs, compress and tempoFactor are set below.
FileAnswer PathChoice(const std::string& path) {
  FileAnswer c;
  c.ok = true;
  c.path = path;
  return c;
}

// Gives an empty string for an id the table lacks, so such a filter could only ever match an empty
// one.
std::string Text(int id) { return std::string(platform::strings().Find(id).value_or("")); }

class TrillotAppFileKZ3 : public ::testing::Test {
 protected:
  // The directory is named after the test and the process id, so concurrent processes and reruns
  // never share files.
  TrillotAppFileKZ3() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("trillot_file_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    // Removed before it is created, so files left by an aborted run cannot satisfy a check such as
    // fs::is_empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Profile 2 is the starting point; tests that need another profile call Profile again.
    Profile(2);
    app.SetChipMode(3);
    app.SetFileChooser(&chooser);
    app.CreateMainFrame();
    // The plug-ins: the VELK converter both ways, Midigate into song data and back.
    Plugin(8, 1, {'M', 'M', 'M', 'D', 1, 2, 3});
    Plugin(8, 0, OneNoteSongData());
    Plugin(7, 0, OneNoteSongData());
    Plugin(7, 1, {'M', 'T', 'h', 'd', 9});
  }
  // The document is dropped before the main frame is destroyed, and the error_code overload keeps
  // the directory cleanup from throwing inside a destructor.
  ~TrillotAppFileKZ3() override {
    app.SetDocument(nullptr);
    app.DestroyMainFrame();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Keeps the host's setting and the application's profile in step, so both sides see the same
  // value.
  void Profile(int profile) {
    host.settings.outputProfile = profile;
    app.SetOutputProfile(profile);
  }

  /// A plug-in entry that writes `out` into the destination (flags OR'ed with `returned`; a
  /// time base among them replaces the one sent, with its coding bit).
  void Plugin(int kind, int direction, Bytes out, uint32_t returned = 0) {
    // `out` is captured by value, so each entry owns its bytes after Plugin returns; a later call
    // for the same kind and direction replaces the entry.
    auto entry = [this, direction, out, returned](CnvParam& p) -> uint32_t {
      // A save also reads back the file it makes: the flags it wrote with are the writer's.
      if (direction == 1) lastFlags = p.flags;
      // A returned value with any bit of 0x70 clears the whole 0xF0 nibble first, so it replaces
      // the sent time base instead of merging with it: 0xC0 sent with 0x20 returned leaves 0x20,
      // not 0xE0. 0x00100000 has no such bit and is simply OR'ed in.
      if (returned & 0x70) p.flags &= ~0xF0u;
      p.flags |= returned;
      // A null or short destination gets CNVERR_DSTSIZE and nothing is copied.
      if (!p.dst || p.dstSize < out.size()) return CNVERR_DSTSIZE;
      std::memcpy(p.dst, out.data(), out.size());
      return static_cast<uint32_t>(out.size());
    };
    // Direction 0 fills the entry's `from` slot and any other value its `to` slot.
    if (direction == 0) {
      host.binder.plugins[kind].from = entry;
    } else {
      host.binder.plugins[kind].to = entry;
    }
  }

  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  /// A song of one note, held by the application, with the given path.
  CKZ1Doc& Song(const std::string& path, bool modified = false) {
    // Replaces whatever document the application held; the modified flags are reset after the path
    // is set, so the song starts unmodified unless `modified` sets flag 0, which is what brings up
    // the close question.
    app.SetDocument(std::make_unique<CKZ1Doc>());
    CKZ1Doc& d = *app.GetDocument();
    d.SetRefreshSuppress(0);
    doctest::AddEvent(*d.GetMidiList(), 0, 480, {0x90, 60, 100});
    d.SetPathName(path);
    d.ResetModifiedFlags();
    if (modified) d.SetModifiedFlags(0);
    return d;
  }

  // The static_cast relies on CreateMainFrame in the constructor having made a HeadlessMainFrame.
  HeadlessMainFrame& Frame() { return static_cast<HeadlessMainFrame&>(*app.GetMainFrame()); }

  fs::path dir;
  // Declared before app, so the fake host is built first and destroyed last.
  platform::FakeHost host;
  CTrillotApp app;
  ScriptedFileChooser chooser;
  uint32_t lastFlags = 0;  // of the last conversion out of song data
};

// The upper-case "song.MMF" is accepted, so the ending check ignores case; the log names the file
// without its folder.
TEST_F(TrillotAppFileKZ3, OpenChecksTheEndingAfterTheCloseQuestion) {
  WriteFile(PathOf("song.MMF"), {'M', 'M', 'M', 'D'});
  chooser.Answer(PathChoice(PathOf("song.MMF")));
  app.OnFileOpen();
  ASSERT_NE(app.GetDocument(), nullptr);
  EXPECT_EQ(app.GetDocument()->GetOpenOption(), 200);
  EXPECT_EQ(app.GetDocument()->GetConverterOption(), 0);
  EXPECT_EQ(chooser.Requests()[0].defaultExtension, "mmf");
  EXPECT_EQ(chooser.Requests()[0].filter, Text(2086));
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7515);
  EXPECT_EQ(host.messages.log[0].detail, "song.MMF");

  // The modified song is asked about first (No), then the ending is refused.
  app.GetDocument()->SetModifiedFlags(0);
  // The single answer 7 goes to the first message shown, the close question 7091; the song is
  // closed before the ending is refused, so no document remains.
  host.messages.answers = {7};
  chooser.Answer(PathChoice(PathOf("song.mmf.bak")));
  app.OnFileOpen();
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7091, 7092}));
  EXPECT_EQ(app.GetDocument(), nullptr);
}

// Answer 2 to the close question stops the command before any dialog, so the chooser records no
// request.
TEST_F(TrillotAppFileKZ3, CancelOnTheCloseQuestionKeepsTheSong) {
  CKZ1Doc& d = Song(PathOf("song.mmf"), true);
  host.messages.answers = {2};
  app.OnFileOpen();
  EXPECT_EQ(app.GetDocument(), &d);
  EXPECT_TRUE(chooser.Requests().empty());
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7091}));
}

// The opener is stubbed to return 0, so every import fails and leaves no document; what is checked
// is the mask and kind it is called with and the message each profile shows.
TEST_F(TrillotAppFileKZ3, ImportFromSmfTakesEveryChannel) {
  std::vector<std::pair<uint32_t, int>> calls;
  app.SetSongOpener([&](CKZ1Doc&, const std::string&, uint32_t mask, int kind) {
    calls.push_back({mask, kind});
    return 0;
  });
  for (int profile : {2, 1}) {
    SCOPED_TRACE(profile);
    Profile(profile);
    host.messages.shown.clear();
    chooser.Answer(PathChoice(PathOf("tune.MID")));
    app.OnFileImportSMF();
    EXPECT_EQ(chooser.Requests().back().kind, FileDialogKind::Plain);
    EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{profile == 1 ? 7033 : 7092}));
    EXPECT_EQ(app.GetDocument(), nullptr);
  }
  // 0xFFFF sets one bit for each of the 16 MIDI channels; both profiles pass the same mask and
  // kind 24.
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, int>>{{0xFFFF, 24}, {0xFFFF, 24}}));
}

// All three rows reload tune.mid: the numbered name drops its "_3", and the .mmf song takes its
// stem. The file holds OneNoteSongData, so each reload succeeds and the log gives the full path.
TEST_F(TrillotAppFileKZ3, ReloadReadsTheSongsOwnSmf) {
  WriteFile(PathOf("tune.mid"), OneNoteSongData());
  struct Row {
    const char* song;
    int profile;
    bool numbered;
  };
  for (const Row& r : {Row{"tune_3.spf", 4, true}, Row{"tune.mmf", 4, true}, Row{"tune.mmf", 2, false}}) {
    SCOPED_TRACE(r.song);
    Profile(r.profile);
    host.messages.log.clear();
    CKZ1Doc& d = Song(PathOf(r.song));
    d.SetNumberedExport(r.numbered ? 1 : 0);
    EXPECT_TRUE(app.OnUpdateFileReloadSMF());
    app.OnFileReloadSMF();
    ASSERT_EQ(host.messages.log.size(), 1u);
    EXPECT_EQ(host.messages.log[0].id, 7522);
    EXPECT_EQ(host.messages.log[0].detail, PathOf("tune.mid"));
    EXPECT_NE(app.GetDocument(), nullptr);
  }
}

// gone.mid does not exist, so the update rule is off; run anyway, the command shows 7032 and
// closes the modified song without the close question 7091.
TEST_F(TrillotAppFileKZ3, FailedReloadClosesWithoutAsking) {
  Song(PathOf("gone.mmf"), true);
  EXPECT_FALSE(app.OnUpdateFileReloadSMF());
  app.OnFileReloadSMF();
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7032}));
  EXPECT_EQ(app.GetDocument(), nullptr);
}

// No answer is queued, so the SaveVelk dialog is cancelled and the directory stays empty.
TEST_F(TrillotAppFileKZ3, SaveOfAnUntitledOrMldSongRunsSaveAs) {
  for (const char* name : {"untitled", "song.mld"}) {
    SCOPED_TRACE(name);
    // A fresh chooser each round, so Requests()[0] is this round's dialog.
    chooser = ScriptedFileChooser();
    Song(std::string(name) == "untitled" ? name : PathOf(name));
    app.OnFileSave();
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].kind, FileDialogKind::SaveVelk);
    EXPECT_FALSE(chooser.Requests()[0].open);
    EXPECT_EQ(chooser.Requests()[0].compressShow, 0);
    EXPECT_EQ(chooser.Requests()[0].dvxShow, 0);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// A stem of 60 characters is refused with 7026 and nothing is written; one of 59 is saved.
TEST_F(TrillotAppFileKZ3, SaveAsTakesATitleOfFiftyNineCharacters) {
  const std::string title59(59, 'a');
  const std::string title60(60, 'b');
  Song("untitled");
  chooser.Answer(PathChoice(PathOf(title60 + ".mmf")));
  app.OnFileSaveAs();
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7026}));
  EXPECT_FALSE(fs::exists(PathOf(title60 + ".mmf")));

  host.messages.shown.clear();
  FileAnswer choice = PathChoice(PathOf(title59 + ".mmf"));
  choice.timeBaseMs = 10;
  choice.compress = 1;
  chooser.Answer(choice);
  app.OnFileSaveAs();
  EXPECT_TRUE(host.messages.ShownIds().empty());
  EXPECT_EQ(ReadFile(PathOf(title59 + ".mmf")), (Bytes{'M', 'M', 'M', 'D', 1, 2, 3}));
  EXPECT_EQ(app.GetDocument()->GetPathName(), PathOf(title59 + ".mmf"));
  EXPECT_EQ(app.GetDocument()->GetCnvOptionFlag(), 1);
  EXPECT_EQ(app.GetDocument()->TestModifiedFlags(1), 0u);
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7504);
  EXPECT_EQ(host.messages.log[0].detail, title59 + ".mmf");
  // The dialog's choices reach the converter: 10 ms and compression.
  EXPECT_EQ(lastFlags & 0xF0u, 0xC0u);
  EXPECT_TRUE(app.HasWrittenOutput());
}

// The limit is on the file name with its ending, not the whole path: 59 + 4 = 63 characters pass,
// 64 are refused before any dialog.
TEST_F(TrillotAppFileKZ3, SaveTakesANameOfSixtyThreeCharacters) {
  const std::string name63 = std::string(59, 'c') + ".mmf";
  const std::string name64 = std::string(60, 'd') + ".mmf";
  Song(PathOf(name64));
  app.OnFileSave();
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7026}));
  EXPECT_FALSE(fs::exists(PathOf(name64)));
  EXPECT_TRUE(chooser.Requests().empty());

  host.messages.shown.clear();
  Song(PathOf(name63));
  app.OnFileSave();
  EXPECT_TRUE(host.messages.ShownIds().empty());
  EXPECT_TRUE(fs::exists(PathOf(name63)));
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7504);
  EXPECT_EQ(host.messages.log[0].detail, PathOf(name63));
}

TEST_F(TrillotAppFileKZ3, SaveWritesTheTimeBaseAndCodingTheSongWasOpenedOrLastSavedWith) {
  struct Case {
    uint32_t read;  // the time base and coding the converter found in the file
    uint32_t saved;
  };
  // 1 and 2 ms are refused by the open; 40 and 50 ms no file of the converter holds.
  const Case cases[] = {{0x20, 0x20}, {0x30, 0x30}, {0x40, 0x40}, {0x50, 0x50},
                        {0xA0, 0xA0}, {0xD0, 0xD0}, {0xB0, 0xB0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    // Each round opens a fresh four-byte file, since the previous save overwrote it with the
    // writer's seven bytes.
    WriteFile(PathOf("song.mmf"), {'M', 'M', 'M', 'D'});
    // Every read value has a bit of 0x70 (0xA0 has 0x20, 0xD0 has 0x50), so it replaces the nibble
    // the open sent.
    Plugin(8, 0, OneNoteSongData(), c.read);
    chooser.Answer(PathChoice(PathOf("song.mmf")));
    app.OnFileOpen();
    ASSERT_NE(app.GetDocument(), nullptr);
    // Cleared so that a save which never reached the converter would fail the check.
    lastFlags = 0;
    app.OnFileSave();
    EXPECT_EQ(ReadFile(PathOf("song.mmf")), (Bytes{'M', 'M', 'M', 'D', 1, 2, 3}));
    EXPECT_EQ(lastFlags & 0xF0u, c.saved);
  }
  // Saved as 10 ms plain, the song is saved so again.
  FileAnswer choice = PathChoice(PathOf("other.mmf"));
  choice.timeBaseMs = 10;
  choice.compress = 0;
  chooser.Answer(choice);
  app.OnFileSaveAs();
  EXPECT_EQ(lastFlags & 0xF0u, 0x40u);
  lastFlags = 0;
  app.OnFileSave();
  EXPECT_EQ(lastFlags & 0xF0u, 0x40u);
}

// Each choice is in a folder that does not exist, so every write fails; a third dialog finds no
// queued answer and is cancelled.
TEST_F(TrillotAppFileKZ3, FailingSaveRepeatsSaveAsUntilCancel) {
  Song(PathOf("missing/song.mmf"));
  chooser.Answer(PathChoice(PathOf("missing/a.mmf")));
  chooser.Answer(PathChoice(PathOf("missing/b.mmf")));
  app.OnFileSave();
  // The save, two choices that fail as well, then Cancel.
  EXPECT_EQ(chooser.Requests().size(), 3u);
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7031, 7031, 7031}));
  // Each failed write also names its file and the system's reason, for batch runs.
  EXPECT_EQ(host.messages.notes, (std::vector<std::string>{PathOf("missing/song.mmf") + ": No such file or directory.",
                                                          PathOf("missing/a.mmf") + ": No such file or directory.",
                                                          PathOf("missing/b.mmf") + ": No such file or directory."}));
  EXPECT_FALSE(fs::exists(PathOf("missing")));
  EXPECT_FALSE(app.HasWrittenOutput());
}

// The output path replaces the dialog; the written bytes are those of the kind 7 "to" entry, and
// the log gives the full path.
TEST_F(TrillotAppFileKZ3, ExportToSmfInBatchWritesTheOutputNameWithoutADialog) {
  Song(PathOf("song.mmf"));
  app.SetOutputPath(PathOf("out.mid"));
  app.OnFileExportSMF();
  EXPECT_TRUE(chooser.Requests().empty());
  EXPECT_EQ(ReadFile(PathOf("out.mid")), (Bytes{'M', 'T', 'h', 'd', 9}));
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7521);
  EXPECT_EQ(host.messages.log[0].detail, PathOf("out.mid"));
  EXPECT_TRUE(app.HasWrittenOutput());
}

// Nothing is logged in any row, and old.mid is never the target, so its bytes survive.
TEST_F(TrillotAppFileKZ3, FailedExportsLeaveTheOldFile) {
  WriteFile(PathOf("old.mid"), {'o', 'l', 'd'});
  Song(PathOf("song.mmf"));
  struct Row {
    int profile;
    bool pluginFails;
    std::vector<int> messages;
  };
  // A plug-in's own message is the one message of its failure.
  for (const Row& r : {Row{2, true, {7103}}, Row{1, true, {7103}}, Row{1, false, {7030}}, Row{2, false, {7031}}}) {
    SCOPED_TRACE(r.profile);
    Profile(r.profile);
    host.messages.shown.clear();
    if (r.pluginFails) {
      // Every call fails with CNVERR_FORMAT; the rows without a plug-in failure restore the writer
      // with Plugin.
      host.binder.plugins[7].to = [](CnvParam&) { return CNVERR_FORMAT; };
    } else {
      Plugin(7, 1, {'M', 'T', 'h', 'd', 9});
      // A folder where the file should be: the rename over it fails.
      fs::create_directories(PathOf("taken.mid"));
      chooser.Answer(PathChoice(PathOf("taken.mid")));
    }
    app.OnFileExportSMF();
    EXPECT_EQ(host.messages.ShownIds(), r.messages);
  }
  EXPECT_EQ(ReadFile(PathOf("old.mid")), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(host.messages.log.empty());
  EXPECT_FALSE(app.HasWrittenOutput());
}

// The destination offered is at least four times the source; the entry writes four bytes whatever
// it is given.
TEST_F(TrillotAppFileKZ3, ExportToHardwareFormatWritesThePluginsBytes) {
  host.binder.plugins[9].to = [](CnvParam& p) -> uint32_t {
    EXPECT_GE(p.dstSize, 4 * p.srcSize);
    std::memcpy(p.dst, "K3H!", 4);
    return 4;
  };
  Song(PathOf("song.mmf"));
  EXPECT_TRUE(app.OnUpdateFileExportHardware());
  chooser.Answer(PathChoice(PathOf(std::string(60, 'h') + ".k3h")));
  chooser.Answer(PathChoice(PathOf("song.k3h")));
  // The first answer's 60-character stem is refused with 7026; the second call takes song.k3h, and
  // its log entry carries the file name without its folder.
  app.OnFileExportHardware();
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7026}));
  app.OnFileExportHardware();
  EXPECT_EQ(chooser.Requests().back().defaultExtension, "k3h");
  EXPECT_EQ(chooser.Requests().back().filter, Text(2082));
  EXPECT_EQ(ReadFile(PathOf("song.k3h")), (Bytes{'K', '3', 'H', '!'}));
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7516);
  EXPECT_EQ(host.messages.log[0].detail, "song.k3h");
}

// Profile 5; the .mld is played although only the filter text is checked, and no message is shown.
TEST_F(TrillotAppFileKZ3, DirectPlayTakesEverySongEndingWhateverTheFilter) {
  Profile(5);
  chooser.Answer(PathChoice(PathOf("tune.mld")));
  app.OnFileDirectPlay();
  EXPECT_EQ(chooser.Requests()[0].filter, Text(2192));
  EXPECT_EQ(Frame().DirectPlayPath(), PathOf("tune.mld"));
  EXPECT_TRUE(host.messages.ShownIds().empty());

  // The close question closes the direct-play window as it would a song.
  chooser.Answer(PathChoice(PathOf("tune.wav")));
  app.OnFileDirectPlay();
  EXPECT_EQ(Frame().DirectPlayPath(), "");
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7092}));
}

TEST_F(TrillotAppFileKZ3, OpenIsEnabledOnlyWhenThePluginReadsVelk) {
  EXPECT_TRUE(app.OnUpdateFileOpen());
  // With kind 8's `from` removed, Open is off while the rest of the entry stays.
  host.binder.plugins[8].from = nullptr;
  EXPECT_FALSE(app.OnUpdateFileOpen());
  EXPECT_TRUE(app.OnUpdateFileImportSMF());
  // Erasing the whole kind 7 entry turns Import SMF off.
  host.binder.plugins.erase(7);
  EXPECT_FALSE(app.OnUpdateFileImportSMF());
  app.SetChipMode(5);
  EXPECT_FALSE(app.OnUpdateFileOpen());
}

TEST_F(TrillotAppFileKZ3, UpdateRulesOfTheSaveSide) {
  // With no document the save-side commands are off, while Direct Play needs none.
  EXPECT_FALSE(app.OnUpdateFileSave());
  EXPECT_FALSE(app.OnUpdateFileSaveAs());
  EXPECT_FALSE(app.OnUpdateFileExportSMF());
  EXPECT_TRUE(app.OnUpdateFileDirectPlay());
  CKZ1Doc& d = Song(PathOf("song.mmf"));
  EXPECT_TRUE(app.OnUpdateFileSave());
  EXPECT_TRUE(app.OnUpdateFileSaveAs());
  // The phrase profile saves only a song whose view flag is 1.
  Profile(4);
  // Profile 4 saves through kind 17, given kind 8's writer, so only the view flag decides.
  host.binder.plugins[17].to = host.binder.plugins[8].to;
  d.SetViewFlag(0);
  EXPECT_FALSE(app.OnUpdateFileSave());
  d.SetViewFlag(1);
  EXPECT_TRUE(app.OnUpdateFileSave());
  Profile(9);
  EXPECT_FALSE(app.OnUpdateFileSaveAs());
  EXPECT_FALSE(app.OnUpdateFileDirectPlay());
  EXPECT_FALSE(app.IsFileCommandEnabled(32779));
  EXPECT_FALSE(app.IsFileCommandEnabled(32774));
  EXPECT_TRUE(app.IsFileCommandEnabled(57602));
  // The KZ-1 rows are on the window's route, and off outside chip mode 1.
  EXPECT_TRUE(app.IsFileCommand(32773));
  EXPECT_TRUE(app.IsFileCommand(32777));
  EXPECT_FALSE(app.IsFileCommandEnabled(32773));
  EXPECT_FALSE(app.IsFileCommandEnabled(32777));
}

// The song is unmodified, so Close asks nothing; it also clears the board flag and the playback
// state.
TEST_F(TrillotAppFileKZ3, CloseTakesTheSongAndItsWindows) {
  Song(PathOf("song.mmf"));
  app.SetSongOnBoard(true);
  app.SetBoardPlaybackState(5);
  app.OnFileClose();
  EXPECT_EQ(app.GetDocument(), nullptr);
  EXPECT_FALSE(app.IsSongOnBoard());
  EXPECT_EQ(app.GetBoardPlaybackState(), 0u);
  EXPECT_TRUE(host.messages.shown.empty());
}

// With the program's own messages in batch conversion: a note of the VELK converter is
// printed and the save goes on.
TEST_F(TrillotAppFileKZ3, VelkgateNoteInBatchStillSaves) {
  // Real UserMessages and ConverterReportService, with a RecordingPresenter, take the place of the
  // fake host's messages for the ScopedHost's lifetime.
  RecordingPresenter presenter;
  UserMessages messages(app, presenter, platform::strings());
  ConverterReportService reports;
  platform::HostServices services = platform::host();
  services.messages = &messages;
  services.reports = &reports;
  platform::ScopedHost scope(services);
  host.settings.batchMode = true;
  app.SetOutputPath(PathOf("out.mmf"));
  // 0x00100000 has no bit in 0x70, so it is OR'ed into the flags without touching the time base.
  Plugin(8, 1, {'M', 'M', 'M', 'D', 7}, 0x00100000);
  Song(PathOf("out.mmf"));
  app.OnFileSave();
  EXPECT_EQ(ReadFile(PathOf("out.mmf")), (Bytes{'M', 'M', 'M', 'D', 7}));
  ASSERT_EQ(presenter.notes.size(), 1u);
  EXPECT_EQ(presenter.notes[0], Text(7151));
  EXPECT_TRUE(presenter.boxes.empty());
  EXPECT_TRUE(app.HasWrittenOutput());
}

}  // namespace
