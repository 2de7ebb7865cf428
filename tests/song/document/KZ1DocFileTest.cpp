// Loading by file ending and safe saving of the song document.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "song/MemStream.h"
#include "song/document/DocArchive.h"
#include "song/document/ImportSupport.h"
#include "song/document/testing/RecordingDocFakes.h"

namespace {

namespace fs = std::filesystem;
using doctest::AddEvent;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, because
// the stream buffer reports end of input at once.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The default open mode truncates, so the file ends up holding exactly these bytes. The save tests
// use this to plant an earlier version and then check that it was left unchanged.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own folder under the system temp directory, named after the test.
// File-existence checks therefore see only what that test wrote.
class KZ1DocFile : public doctest::DocTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("trillot_doc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing the folder before creating it removes files left by an earlier run that stopped
    // before TearDown. Without this, stale files could satisfy fs::exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /// Loads through the archive as the open operation does; the thrown code, or 1.
  int Load(CKZ1Doc& d, const std::string& name) {
    // Load installs the recording readers on a freshly reset song, then serializes through a
    // loading archive built only from the name. Most cases never create the file, so what is read
    // comes from the fakes. A 0 or -1 result therefore means Serialize threw that int, and 1 means
    // it returned normally.
    d.ResetSong();
    d.SetReaders(&readers);
    CDocArchive archive = CDocArchive::ForLoading(name);
    try {
      d.Serialize(archive);
    } catch (int code) {
      return code;
    }
    return 1;
  }

  fs::path dir;
  // Each reader call is recorded with the reader's name in .first. Its return value comes from
  // `read` when a test sets it.
  RecordingDocReaders readers;
  // Records which builder entry ran and the options it got. It also holds the bytes a successful
  // build produces.
  RecordingDocBuilders builders;
};

TEST_F(KZ1DocFile, LoaderPicksTheReaderByEnding) {
  struct Case {
    const char* name;
    const char* reader;  // null: refused without a reader
    int result;
  };
  // The ending is matched regardless of case: .MID and .mid both reach smf, and .SPF reaches velk
  // like .mmf. The endings .mld and .txt, and a name with no ending, throw 0 before any reader is
  // called.
  const Case cases[] = {
      {"song.MID", "smf", 1},     {"song.mid", "smf", 1},   {"song.mmf", "velk", 1},
      {"song.SPF", "velk", 1},    {"song.kz1", "kz1", 1},   {"song.K3N", "native", 1},
      {"song.k5n", "native", 1},  {"song.mld", nullptr, 0}, {"song.txt", nullptr, 0},
      {"ab", nullptr, 0},
  };
  for (const auto& c : cases) {
    CKZ1Doc& d = Make(3);
    // Calls are cleared per case, so the single-call check sees only this case's reader.
    readers.calls.clear();
    EXPECT_EQ(Load(d, c.name), c.result) << c.name;
    if (c.reader) {
      ASSERT_EQ(readers.calls.size(), 1u) << c.name;
      EXPECT_EQ(readers.calls[0].first, c.reader) << c.name;
    } else {
      EXPECT_TRUE(readers.calls.empty()) << c.name;
    }
  }
  // Refusing an ending shows no message.
  EXPECT_TRUE(host.messages.shown.empty());
}

TEST_F(KZ1DocFile, FailedReadShowsItsMessageOnlyWhenReporting) {
  struct Case {
    const char* name;
    int message;
    int thrown;
  };
  const Case cases[] = {
      {"a.spf", 7032, -1}, {"a.mmf", 7032, -1}, {"a.kz1", 7034, -1}, {"a.K3N", 7092, 0},
      {"a.mid", 0, 0}};
  // Every reader reports failure by returning 0. What differs by ending is the thrown code and the
  // message id. VELK endings give 7032 and -1, .kz1 gives 7034 and -1, and .K3N gives 7092 and 0.
  // MIDI throws 0 silently.
  readers.read = [](CKZ1Doc&, const std::string&, const std::string&) { return 0; };
  for (int report = 0; report <= 1; ++report) {
    for (const auto& c : cases) {
      host.messages.shown.clear();
      CKZ1Doc& d = Make(3);
      // The drop flag decides whether the message is shown. The thrown code is the same either
      // way.
      d.SetDropFlag(report);
      EXPECT_EQ(Load(d, c.name), c.thrown) << c.name;
      // The message is expected only when reporting and the case has one. So .mid expects nothing
      // even with report set.
      const std::vector<int> expected =
          (report && c.message) ? std::vector<int>{c.message} : std::vector<int>{};
      EXPECT_EQ(host.messages.ShownIds(), expected) << c.name << " report " << report;
    }
  }
}

TEST_F(KZ1DocFile, MissingReaderFailsLikeOneReturningZero) {
  // SetReaders is never called here. Serialize still throws an int and shows the same 7032 that a
  // VELK reader returning 0 gives.
  CKZ1Doc& d = Make(3);
  CDocArchive archive = CDocArchive::ForLoading("x.spf");
  EXPECT_THROW(d.Serialize(archive), int);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7032});
}

TEST_F(KZ1DocFile, LoadLeavesFlagsTwoAndRevalidatesCuePoints) {
  CKZ1Doc& d = Make(3);
  // The reader itself clears the modified flags, so the 2 seen afterwards is set by the load path.
  // The loader keeps all seven cue kinds and the start and stop cues at the values the reader
  // stored.
  readers.read = [](CKZ1Doc& song, const std::string&, const std::string&) {
    AddEvent(*song.GetMidiList(), 100, 900, {0x90, 60, 100});
    for (int kind = 1; kind <= 7; ++kind) song.SetCuePoint(kind, 100u * kind, 1);
    song.SetCuePoint(CKZ1Doc::kStartCue, 200, 1);
    song.SetCuePoint(CKZ1Doc::kStopCue, 1000, 1);
    song.SetModifiedFlags(0);
    return 1;
  };
  ASSERT_EQ(Load(d, "song.spf"), 1);
  // Testing every bit shows that only the value 2 remains after a load.
  EXPECT_EQ(d.TestModifiedFlags(0xFFFFFFFF), 2u);
  for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(d.GetCuePoint(kind), 100u * kind) << kind;
  EXPECT_EQ(d.GetCuePoint(CKZ1Doc::kStartCue), 200u);
  EXPECT_EQ(d.GetCuePoint(CKZ1Doc::kStopCue), 1000u);
  EXPECT_EQ(d.IsLoadedFromVelk(), 1);
  EXPECT_EQ(d.GetRefreshSuppress(), 0);
  EXPECT_EQ(d.GetChannelValue(0), 1);
}

TEST_F(KZ1DocFile, SmfLoadChecksTheTempoInChipModeOne) {
  // Chip mode 1 takes the SMF-specific check. The reader's time base 5 and tempo 500 come back as
  // 4 and 437, with message 7054.
  CKZ1Doc& d = Make(1);
  readers.read = [](CKZ1Doc& song, const std::string&, const std::string&) {
    song.SetTimeBase(5);
    song.SetTempo(500);
    return 1;
  };
  ASSERT_EQ(Load(d, "old.mid"), 1);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7054});
  EXPECT_EQ(d.GetTempo(), 437);
  EXPECT_EQ(d.GetTimeBase(), 4) << "chip mode 1 takes the pending time base";
}

TEST_F(KZ1DocFile, SaveWritesTheBuiltImage) {
  CKZ1Doc& d = Make(3);
  d.SetBuilders(&builders);
  // A successful save leaves TestModifiedFlags(3) at 2. Compare
  // UnwritableFolderGivesItsMessageAndZero, where a failed save after the same call reads 3.
  d.SetModifiedFlags(0);
  const fs::path target = dir / "song.mmf";
  ASSERT_EQ(d.SaveDocument(target.string()), 1);
  EXPECT_EQ(ReadFile(target), builders.bytes);
  EXPECT_EQ(builders.calls, std::vector<std::string>{"velk"});
  // The velk entry receives these three leading options on a plain .mmf save.
  EXPECT_EQ(builders.options[0], (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(d.TestModifiedFlags(3), 2u);
  EXPECT_EQ(d.GetPathName(), target.string());
  // Output image slot 0 is empty after the save.
  EXPECT_EQ(d.GetOutputImage(0), nullptr) << "the image is consumed by the save";
}

TEST_F(KZ1DocFile, SaveChoosesTheBuilderByProfile) {
  // Profiles 1, 6 and 7 use the converter, profile 4 uses the phrase builder, and 2, 3, 5 and 8
  // use velk.
  const std::pair<int, const char*> cases[] = {{1, "converter"}, {6, "converter"}, {7, "converter"},
                                               {2, "velk"},      {3, "velk"},      {5, "velk"},
                                               {8, "velk"},      {4, "phrase"}};
  for (const auto& [profile, entry] : cases) {
    host.settings.outputProfile = profile;
    CKZ1Doc& d = Make(3);
    d.SetBuilders(&builders);
    // The recorded calls are cleared per profile, so each comparison holds one entry.
    builders.calls.clear();
    EXPECT_EQ(d.BuildOutputImage(1, "", 1, 0, 0), 1) << profile;
    EXPECT_EQ(builders.calls, std::vector<std::string>{entry}) << profile;
  }
  // Profile 9 has no builder, so BuildOutputImage returns 0.
  host.settings.outputProfile = 9;
  CKZ1Doc& d = Make(3);
  d.SetBuilders(&builders);
  EXPECT_EQ(d.BuildOutputImage(1, "", 1, 0, 0), 0);
}

TEST_F(KZ1DocFile, BuilderThrowingLeavesTheOldFileByteIdentical) {
  const fs::path target = dir / "song.mmf";
  // The old content includes a zero byte, so the byte comparison also covers data past a
  // terminator.
  const std::vector<uint8_t> old = {'o', 'l', 'd', 0, 1, 2};
  WriteFile(target, old);
  CKZ1Doc& d = Make(3);
  builders.throws = true;
  d.SetBuilders(&builders);
  // The builder's int escapes SaveDocument and the target keeps its old bytes. The next two blocks
  // check the same for a build returning 0 and for a document with no builders installed.
  EXPECT_THROW(d.SaveDocument(target.string()), int);
  EXPECT_EQ(ReadFile(target), old);

  builders.throws = false;
  builders.SetResult(0);
  EXPECT_EQ(d.SaveDocument(target.string()), 0) << "a failed build writes nothing";
  EXPECT_EQ(ReadFile(target), old);

  CKZ1Doc& noBuilders = Make(3);
  EXPECT_EQ(noBuilders.SaveDocument(target.string()), 0);
  EXPECT_EQ(ReadFile(target), old);
}

TEST_F(KZ1DocFile, DeclinedSaveWritesNothing) {
  const fs::path target = dir / "song.mmf";
  WriteFile(target, {'o', 'l', 'd'});
  // This builder marks the save as declined but still builds an image. SaveDocument must then
  // return 0 and leave the file untouched.
  struct Declining : RecordingDocBuilders {
    int ExportVelk(CKZ1Doc& doc, CMemStream& image, int a, const std::string& b,
                   const SongOutputRecord& c, int d, int e, int f) override {
      doc.SetSaveDeclined(1);
      return RecordingDocBuilders::ExportVelk(doc, image, a, b, c, d, e, f);
    }
  } declining;
  CKZ1Doc& d = Make(3);
  d.SetBuilders(&declining);
  EXPECT_EQ(d.SaveDocument(target.string()), 0);
  EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(KZ1DocFile, PhraseProfileWritesNumberedFilesAndLogsEach) {
  host.settings.outputProfile = 4;
  CKZ1Doc& d = Make(3);
  d.SetBuilders(&builders);
  const fs::path target = dir / "song.mmf";
  ASSERT_EQ(d.SaveDocument(target.string()), 1);
  // The first part keeps the given name, and later parts get _2, _3 and _4 before the ending.
  const char* names[] = {"song.mmf", "song_2.mmf", "song_3.mmf", "song_4.mmf"};
  for (int n = 0; n < 4; ++n) {
    std::vector<uint8_t> expected = builders.bytes;
    // The fake builder appends the part number, so each file is checked for its own part and not
    // for a copy of another.
    expected.push_back(static_cast<uint8_t>(n + 1));
    EXPECT_EQ(ReadFile(dir / names[n]), expected) << names[n];
    ASSERT_GT(host.messages.log.size(), static_cast<size_t>(n));
    EXPECT_EQ(host.messages.log[n].id, 7504);
    EXPECT_EQ(host.messages.log[n].detail, (dir / names[n]).string());
  }
  EXPECT_EQ(host.messages.log.size(), 4u);
}

TEST_F(KZ1DocFile, PhraseProfileSkipsEmptyPartsAndRefusesShortPaths) {
  host.settings.outputProfile = 4;
  CKZ1Doc& d = Make(3);
  // With two non-empty parts, only tune.spf and tune_2.spf appear.
  builders.phraseParts = 2;
  d.SetBuilders(&builders);
  ASSERT_EQ(d.SaveDocument((dir / "tune.spf").string()), 1);
  EXPECT_TRUE(fs::exists(dir / "tune_2.spf"));
  EXPECT_FALSE(fs::exists(dir / "tune_3.spf"));

  CKZ1Doc& shortPath = Make(3);
  shortPath.SetBuilders(&builders);
  // A path with no stem is refused with 0, and nothing is created in the working directory.
  EXPECT_EQ(shortPath.SaveDocument(".mmf"), 0);
  EXPECT_FALSE(fs::exists(".mmf"));
}

TEST_F(KZ1DocFile, PhraseProfileSavesAVelkLoadPlainly) {
  host.settings.outputProfile = 4;
  CKZ1Doc& d = Make(3);
  d.SetBuilders(&builders);
  const fs::path source = dir / "in.mmf";
  // The document is loaded from a VELK file, so a profile-4 save writes one file. That file holds
  // the first part only: the built bytes plus the part number 1.
  ASSERT_EQ(Load(d, source.string()), 1);
  d.SetPathName(source.string());
  ASSERT_EQ(d.SaveDocument(source.string()), 1);
  EXPECT_EQ(ReadFile(source).size(), builders.bytes.size() + 1) << "only the first part";
  EXPECT_FALSE(fs::exists(dir / "in_2.mmf"));
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7504);
}

TEST_F(KZ1DocFile, UnwritableFolderGivesItsMessageAndZero) {
  // A folder that does not exist cannot be written, whoever runs the test.
  const fs::path folder = dir / "missing";
  // Profile 2 (velk) reports 7031, while profiles 1 and 6 (converter) report 7030.
  const std::pair<int, int> cases[] = {{2, 7031}, {1, 7030}, {6, 7030}};
  for (const auto& [profile, message] : cases) {
    host.settings.outputProfile = profile;
    host.messages.shown.clear();
    CKZ1Doc& d = Make(3);
    d.SetBuilders(&builders);
    d.SetModifiedFlags(0);
    EXPECT_EQ(d.SaveDocument((folder / "song.mmf").string()), 0) << profile;
    EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{message}) << profile;
    // The song is no more saved than it was.
    EXPECT_EQ(d.TestModifiedFlags(3), 3u) << profile;
    // The note pairs the target path with the system's error text for the missing folder.
    EXPECT_EQ(host.messages.notes, std::vector<std::string>{(folder / "song.mmf").string() + ": No such file or directory."});
    host.messages.notes.clear();
  }
}

TEST_F(KZ1DocFile, ConvertedSizeComesFromTheHostConversion) {
  CKZ1Doc& d = Make(3);
  // The size is the number of bytes the host conversion wrote into the stream, here 5.
  host.kz1Export.write = [](CMemStream& s) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    s.Write(bytes, 5);
  };
  EXPECT_EQ(d.CalcConvertedSize(7), 5);
  // The option passed in reaches the conversion unchanged.
  EXPECT_EQ(host.kz1Export.options, std::vector<int>{7});
  host.kz1Export.result = 0;
  // A conversion result of 0 gives size 0, and IsImageReady still reads 1 afterwards.
  EXPECT_EQ(d.CalcConvertedSize(7), 0);
  EXPECT_EQ(d.IsImageReady(), 1);
}

TEST_F(KZ1DocFile, ImageSizeIsMeasuredInChipModesOneAndTwoOnly) {
  CKZ1Doc& three = Make(3);
  three.SetBuilders(&builders);
  // Chip mode 3 returns 0 without calling a builder. Chip mode 1 returns the length of the built
  // bytes.
  EXPECT_EQ(three.CalcImageSize(), 0);
  EXPECT_TRUE(builders.calls.empty());
  CKZ1Doc& one = Make(1);
  one.SetBuilders(&builders);
  EXPECT_EQ(one.CalcImageSize(), static_cast<int>(builders.bytes.size()));
}

TEST_F(KZ1DocFile, SetPathNameStoresAFullPath) {
  CKZ1Doc& d = Make(3);
  // The relative name is made absolute.
  d.SetPathName("rel/song.mmf");
  EXPECT_TRUE(fs::path(d.GetPathName()).is_absolute());
  EXPECT_EQ(fs::path(d.GetPathName()).filename(), "song.mmf");
  // An empty name keeps the previous path.
  d.SetPathName("");
  EXPECT_EQ(fs::path(d.GetPathName()).filename(), "song.mmf");
}

TEST_F(KZ1DocFile, SizeLimitIsTheOneItsReaderReadsWith) {
  // Chip mode 3 converts VELK and MIDI files into four and seven times their size, which must
  // fit 32 bits; the other readers read a file as it is, up to the song-data reader's 2 GiB.
  struct Case {
    const char* name;
    int chip;
    uint64_t limit;  // 0: no reader of its own limit
  };
  const Case cases[] = {
      {"song.mid", 3, 613566756},  {"song.MID", 3, 613566756},  {"song.mmf", 3, 1073741823},
      {"song.spf", 3, 1073741823}, {"song.K3N", 3, 2147483647}, {"song.k5n", 3, 2147483647},
      {"song.mid", 1, 2147483647}, {"song.mmf", 2, 2147483647}, {"song.kz1", 3, 0},
      {"song.mld", 3, 0},          {"song.txt", 3, 0},          {"song.mid", 5, 0},
  };
  for (const Case& c : cases) {
    // The static limit changes with the chip mode of the document Make creates last.
    Make(c.chip);
    EXPECT_EQ(CKZ1Doc::GetSongFileSizeLimit(c.name), c.limit) << c.name << " in chip mode " << c.chip;
  }
  // The reader refuses exactly what is over the limit.
  const uint32_t factor = 0x40000000;  // four bytes would make 2^32
  // 3 × 0x40000000 still fits 32 bits, but 4 × 0x40000000 does not. A three-byte file therefore
  // reads and a four-byte one is refused.
  ASSERT_EQ(songimport::MaxSongFileSize(factor), 3u);
  const fs::path file = dir / "song.k3n";
  WriteFile(file, {1, 2, 3});
  EXPECT_TRUE(songimport::ReadSongFile(file.string(), factor).has_value());
  WriteFile(file, {1, 2, 3, 4});
  EXPECT_FALSE(songimport::ReadSongFile(file.string(), factor).has_value());
}

}  // namespace
