// The KZ-1 commands of the application object (import, export, board transfer) over a
// scripted file chooser, the fake generation-1 export, a recording board link and real files;
// and the real generation-1 export service over real songs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/FileChooser.h"
#include "app/core/KZ1ExportService.h"
#include "app/core/TrillotApp.h"
#include "device/BoardLink.h"
#include "platform/host/testing/FakeHost.h"
#include "song/SongSetup.h"
#include "tests/song/document/KZ12TestSupport.h"

namespace {

using kz12test::ReadFile;

/// A link that answers every handshake and records the song blocks it is sent.
class SongLink : public CBoardLink {
 public:
  // The vector is not owned; it is the fixture's `sent`, which outlives every link.
  explicit SongLink(std::vector<size_t>* sent) : m_sent(sent) {}
  // Every handshake is answered "OK" with result 1.
  int Handshake(char answer[2]) override {
    answer[0] = 'O';
    answer[1] = 'K';
    return 1;
  }
  int QueryStatus(uint32_t*, int) override { return 1; }
  int SetPlayParams(int, int, int) override { return 1; }
  int Reset() override { return 1; }
  int SendSetup(int, const uint8_t*, int, int, int, int) override { return 1; }
  int Stop() override { return 1; }
  // Only the block's size is recorded, which is all the board tests compare.
  int SendSong(const uint8_t*, uint32_t size) override {
    m_sent->push_back(size);
    return 1;
  }

 private:
  std::vector<size_t>* m_sent;
};

FileAnswer PathChoice(const std::string& path) {
  FileAnswer c;
  c.ok = true;
  c.path = path;
  return c;
}

// Builds an 84-byte block, zero except bytes 66, 67 and 69, followed by each word high byte first:
// 0x4623 gives 0x46, 0x23.
std::vector<uint8_t> Kz1File(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> out(84, 0);
  out[66] = 0x32;
  out[67] = 0x10;
  out[69] = 30;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w));
  }
  return out;
}

class TrillotAppKZ1 : public kz12test::KZ12FileTest {
 protected:
  // The chip mode is set in both the host settings and the application, and the application's
  // voice library is registered with the host.
  void SetUp() override {
    KZ12FileTest::SetUp();
    host.settings.chipMode = 1;
    app.SetChipMode(1);
    app.SetFileChooser(&chooser);
    host.registry.voiceLibrary = &app.GetVoiceLibrary();
  }

  // Replaces any held document; it is built with the fixture's builders and time base 4, then its
  // flags are reset so it starts unmodified.
  CKZ1Doc& Song() {
    app.SetDocument(std::make_unique<CKZ1Doc>());
    CKZ1Doc& d = *app.GetDocument();
    d.SetBuilders(&builders);
    d.SetRefreshSuppress(0);
    d.SetTimeBase(4);
    doctest::AddEvent(*d.GetMidiList(), 0, 480, {0x90, 60, 100});
    d.ResetModifiedFlags();
    return d;
  }

  /// The generation-1 export answers with an image of that size whose first word is `word`.
  void Image(int size, int word) {
    // The fake export succeeds and writes `size` bytes, all zero except the first word, high byte
    // first: Image(94, 94) gives 0x00, 0x5E. Tests pass the size as the word, so the first word
    // equals the length.
    host.kz1Export.result = 1;
    host.kz1Export.write = [size, word](CMemStream& s) {
      std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
      bytes[0] = static_cast<uint8_t>(word >> 8);
      bytes[1] = static_cast<uint8_t>(word);
      s.Write(bytes.data(), static_cast<uint32_t>(size));
    };
  }

  // Every link the factory makes records into the fixture's `sent`; port 1 must open, or the test
  // stops here.
  void ConnectBoard() {
    app.SetBoardLinkFactory([this](const std::string&) { return std::make_unique<SongLink>(&sent); });
    ASSERT_EQ(app.OpenBoardPort(1), 1);
  }

  CTrillotApp app;
  ScriptedFileChooser chooser;
  std::vector<size_t> sent;
};

TEST_F(TrillotAppKZ1, ImportReadsAtTheDialogsDivisor) {
  kz12test::WriteFile(dir / "tune.KZ1", Kz1File({0x4623, 0x4623}));
  // The divisor scales the tempo and the ticks alike: the second note, 6 units in, starts at
  // the same millisecond at either.
  double startMs[2] = {};
  for (int divisor : {1, 2}) {
    SCOPED_TRACE(divisor);
    FileAnswer choice = PathChoice(PathOf("tune.KZ1"));
    choice.tempoFactor = divisor;
    chooser.Answer(choice);
    app.OnFileImportKZ1();
    ASSERT_NE(app.GetDocument(), nullptr);
    const auto& list = *app.GetDocument()->GetMidiList();
    ASSERT_EQ(list.size(), 2u);
    // The tick halves with the divisor: 480 at 1, 240 at 2.
    EXPECT_EQ(list.back()->GetTick(), 480u / static_cast<uint32_t>(divisor));
    EXPECT_EQ(app.GetDocument()->GetTempo(), divisor == 1 ? 141 : 70);  // 8739 / 31 / (2 x divisor)
    startMs[divisor - 1] = app.GetDocument()->TickToMs(list.back()->GetTick());
  }
  // 6 units of 60000 / 12 / (8739 / 124) ms, within the rounding of the tempo (0.7 %).
  EXPECT_NEAR(startMs[0], 6 * 60000.0 / 12 / (8739.0 / 124), 4);
  EXPECT_NEAR(startMs[1], 6 * 60000.0 / 12 / (8739.0 / 124), 4);
  const FileRequest& request = chooser.Requests().back();
  EXPECT_EQ(request.kind, FileDialogKind::Kz1Load);
  EXPECT_EQ(request.defaultExtension, "kz1");
  EXPECT_TRUE(host.messages.log.empty());
}

// The ".bak" ending is refused with 7092; the 40-byte file, shorter than the 84 bytes Kz1File
// writes before any word, gives no document either.
TEST_F(TrillotAppKZ1, ImportRefusesOtherEndingsAndBrokenFiles) {
  kz12test::WriteFile(dir / "tune.kz1.bak", Kz1File({0x4620}));
  chooser.Answer(PathChoice(PathOf("tune.kz1.bak")));
  app.OnFileImportKZ1();
  EXPECT_EQ(app.GetDocument(), nullptr);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7092});

  kz12test::WriteFile(dir / "short.kz1", std::vector<uint8_t>(40, 0));
  chooser.Answer(PathChoice(PathOf("short.kz1")));
  app.OnFileImportKZ1();
  EXPECT_EQ(app.GetDocument(), nullptr);
}

TEST_F(TrillotAppKZ1, UpdateRulesEnableChipModeOneOnly) {
  for (int chip : {1, 2, 3}) {
    app.SetChipMode(chip);
    EXPECT_EQ(app.OnUpdateFileImportKZ1(), chip == 1) << chip;
    EXPECT_EQ(app.OnUpdateFileExportKZ1(), chip == 1) << chip;
  }
}

// The dialog's comment carries the step count and its filter the KZ-1 pattern; the file holds the
// image's 94 bytes.
TEST_F(TrillotAppKZ1, ExportOffersTheStepCountAndWritesTheImage) {
  Song();
  Image(94, 94);
  chooser.Answer(PathChoice(PathOf("out.kz1")));
  EXPECT_EQ(app.ExportKZ1(), 1);
  ASSERT_EQ(chooser.Requests().size(), 1u);
  EXPECT_EQ(chooser.Requests()[0].comment, "Step Size: 5 [step]");
  EXPECT_EQ(chooser.Requests()[0].filter, "KZ-1 file (*.kz1)|*.kz1|All files (*.*)|*.*||");
  EXPECT_EQ(ReadFile(dir / "out.kz1").size(), 94u);
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7504);
}

// An 84-byte image, the length of Kz1File's block before any word, makes the export return 0 with
// one beep and no file; clearing the output path afterwards returns later calls to the dialog.
TEST_F(TrillotAppKZ1, ExportStopsWithoutWriting) {
  Song();
  Image(84, 84);
  app.SetOutputPath(PathOf("never.kz1"));
  EXPECT_EQ(app.ExportKZ1(), 0);
  EXPECT_FALSE(app.HasWrittenOutput());
  app.SetOutputPath("");
  EXPECT_EQ(host.messages.beeps, 1);
  EXPECT_TRUE(chooser.Requests().empty());

  host.kz1Export.result = 0;
  host.kz1Export.reason = "Convert Error";
  EXPECT_EQ(app.ExportKZ1(), 0);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7088});
  // The shown list is not cleared, so an unchanged list means a failure without a reason adds no
  // message.
  host.kz1Export.reason.clear();
  EXPECT_EQ(app.ExportKZ1(), 0);
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7088});
  EXPECT_TRUE(host.messages.log.empty());
}

// The existing three-byte file is overwritten with the 100-byte image, and the log gives the full
// path.
TEST_F(TrillotAppKZ1, BatchExportWritesTheCommandLineNameWithoutADialog) {
  Song();
  Image(100, 100);
  const std::string target = PathOf("batch.kz1");
  kz12test::WriteFile(target, {1, 2, 3});
  app.SetOutputPath(target);
  EXPECT_EQ(app.ExportKZ1(), 1);
  EXPECT_TRUE(chooser.Requests().empty());
  EXPECT_EQ(ReadFile(target).size(), 100u);
  ASSERT_EQ(host.messages.log.size(), 1u);
  EXPECT_EQ(host.messages.log[0].id, 7504);
  EXPECT_EQ(host.messages.log[0].detail, target);
  EXPECT_TRUE(app.HasWrittenOutput());
}

// Each failing case shows 7088, then "- " and the reason, except "File Format Error", which adds
// no text; the target is never created.
TEST_F(TrillotAppKZ1, BatchExportRunsInEveryChipModeAndSaysWhyItFails) {
  // The chip-mode rule belongs to the menu item; the batch run exports whatever the mode.
  for (int chip : {1, 2, 3}) {
    SCOPED_TRACE(chip);
    app.SetChipMode(chip);
    host.settings.chipMode = chip;
    Song();
    Image(100, 100);
    const std::string target = PathOf("batch" + std::to_string(chip) + ".kz1");
    app.SetOutputPath(target);
    EXPECT_EQ(app.ExportKZ1(), 1);
    EXPECT_EQ(ReadFile(target).size(), 100u);
  }
  struct Case {
    std::string reason;
    std::vector<std::string> texts;  // after message 7088
  };
  const Case cases[] = {{"Note Range Error( Over 3 Octave )", {"- Note Range Error( Over 3 Octave )"}},
                        {"Convert Error", {"- Convert Error"}},
                        {"File Format Error", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    host.messages.shown.clear();
    host.kz1Export.result = 0;
    host.kz1Export.reason = c.reason;
    const std::string target = PathOf("failed.kz1");
    app.SetOutputPath(target);
    EXPECT_EQ(app.ExportKZ1(), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_EQ(host.messages.shown.size(), 1 + c.texts.size());
    EXPECT_EQ(host.messages.shown[0].id, 7088);
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(host.messages.shown[1 + i].text, c.texts[i]);
  }
}

// 28670 bytes are sent and 28672 refused with 7087. Success sets the board flag to 1 and the
// playback state to 0, while failure keeps 5; only a failed conversion leaves modified flags 3
// set.
TEST_F(TrillotAppKZ1, SendToBoardTable) {
  struct Case {
    const char* name;
    int size;  // 0: the conversion fails
    std::string reason;
    int result;
    std::vector<int> shown;
    std::vector<size_t> sent;
  };
  const std::vector<Case> cases = {
      {"converted and sent", 28670, "", 1, {}, {28670}},
      {"too large", 28672, "", 0, {7087}, {}},
      {"failure with a reason", 0, "Note Range Error( Over 3 Octave )", 0, {7088}, {}},
      {"failure without a reason", 0, "", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.shown.clear();
    sent.clear();
    CKZ1Doc& d = Song();
    ConnectBoard();
    d.ResetModifiedFlags();
    app.SetBoardFlag(0);
    app.SetBoardPlaybackState(5);
    if (c.size) {
      Image(c.size, c.size);
    } else {
      host.kz1Export.result = 0;
      // With no writer, the fake export produces no bytes at all.
      host.kz1Export.write = nullptr;
    }
    host.kz1Export.reason = c.reason;
    EXPECT_EQ(app.SendSongToBoardKZ1(), c.result);
    EXPECT_EQ(host.messages.ShownIds(), c.shown);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(app.GetBoardFlag(), c.result ? 1u : 0u);
    EXPECT_EQ(app.GetBoardPlaybackState(), c.result ? 0u : 5u);
    EXPECT_EQ(d.TestModifiedFlags(3), c.size ? 0u : 3u);
  }
}

// With no open link the export is never called, so it records no options.
TEST_F(TrillotAppKZ1, WithoutALinkNothingIsConverted) {
  Song();
  Image(200, 200);
  EXPECT_EQ(app.SendSongToBoardKZ1(), 0);
  EXPECT_TRUE(host.kz1Export.options.empty());
}

// The song is unmodified, so QueryCloseSong returns 1 and clears the board flag and the playback
// state.
TEST_F(TrillotAppKZ1, ClosingTheSongClearsTheBoardFlag) {
  Song();
  host.kz1Export.result = 0;
  app.SetBoardFlag(1);
  app.SetBoardPlaybackState(3);
  EXPECT_EQ(app.QueryCloseSong(), 1);
  EXPECT_EQ(app.GetBoardFlag(), 0u);
  EXPECT_EQ(app.GetBoardPlaybackState(), 0u);
}

class KZ1ExportServiceTest : public kz12test::KZ12FileTest {
 protected:
  void SetUp() override {
    KZ12FileTest::SetUp();
    host.registry.voiceLibrary = &library;
    // Byte 32 of each of the 128 entries of generation-1 table 0 is set to 0xF0 before any
    // conversion.
    for (int i = 0; i < 128; ++i) library.GetGen1VoiceTable(0).GetEntry(i)[32] = 0xF0;
  }

  /// Notes on channel 0 every 240 ticks, with phrase A from the fifth on.
  CKZ1Doc& PhraseSong() {
    // Note i starts at 240 × i, so the fifth note starts at 960, where cue 3 is set; cue 3 to the
    // stop cue at 1920 holds notes five to eight.
    CKZ1Doc& d = Make(1);
    d.SetBuilders(&builders);
    d.SetTimeBase(4);
    d.SetTempo(120);
    for (int i = 0; i < 8; ++i) {
      doctest::AddEvent(*d.GetMidiList(), static_cast<uint32_t>(240 * i), static_cast<uint32_t>(240 * i + 120),
                        {0x90, 60, 100});
    }
    CleanUp(d);
    d.SetCuePoint(CKZ1Doc::kStartCue, 0, 1);
    d.SetCuePoint(3, 960, 1);
    d.SetCuePoint(CKZ1Doc::kStopCue, 1920, 1);
    host.registry.document = &d;
    return d;
  }

  /// Note words in the converted image.
  static int NoteWords(const CMemStream& image) {
    // Steps over the words after the 84-byte block and counts those whose high byte lies outside
    // 0x30..0x33.
    int n = 0;
    for (int i = 84; i + 1 < image.GetSize(); i += 2) {
      if ((image.GetData()[i] & 0xFC) != 0x30) ++n;
    }
    return n;
  }

  CVoiceLibrary library;
  int converted = 0;
  CKZ1ExportService service{[this] { ++converted; }};
};

TEST_F(KZ1ExportServiceTest, SectionLetterGoesToTheJobUnlessFmmModeIsOn) {
  PhraseSong();
  SongOutputRecord setup;
  host.registry.document->BuildOutputSetup(setup, 1);
  struct Case {
    bool qxCue;
    int section;
    int notes;
  };
  // Section 0 converts all eight notes and section 3 the four from 960; with the QX cue on, the
  // section is ignored and all eight are converted.
  for (const Case& c : {Case{false, 0, 8}, Case{false, 3, 4}, Case{true, 3, 8}}) {
    host.ui.qxCue = c.qxCue;
    host.ui.selectedSection = c.section;
    CMemStream out;
    ASSERT_EQ(service.ConvertToKZ1(out, 0, setup), 1) << c.section;
    // The image's first word, high byte first, equals the image's whole length.
    EXPECT_EQ((out.GetData()[0] << 8) | out.GetData()[1], out.GetSize());
    EXPECT_EQ(NoteWords(out), c.notes) << c.qxCue << " " << c.section;
    EXPECT_TRUE(service.GetLastReason().empty());
  }
  // The service's callback runs once for each successful conversion.
  EXPECT_EQ(converted, 3);
}

TEST_F(KZ1ExportServiceTest, FailuresGiveTheirReasons) {
  CMemStream out;
  SongOutputRecord setup;
  // No document has been registered yet, so the conversion fails without a reason.
  EXPECT_EQ(service.ConvertToKZ1(out, 0, setup), 0);
  EXPECT_TRUE(service.GetLastReason().empty());

  // Notes over four octaves cannot be placed.
  CKZ1Doc& d = PhraseSong();
  // Keys 100 and 40 are 60 semitones apart, wider than any key range, so engine A (QX cue on)
  // refuses the song.
  doctest::AddEvent(*d.GetMidiList(), 2000, 2100, {0x90, 100, 100});
  doctest::AddEvent(*d.GetMidiList(), 2200, 2300, {0x90, 40, 100});
  d.BuildOutputSetup(setup, 1);
  host.ui.qxCue = true;
  EXPECT_EQ(service.ConvertToKZ1(out, 0, setup), 0);
  EXPECT_EQ(service.GetLastReason(), "Note Range Error( Over 3 Octave )");
  EXPECT_EQ(converted, 0);

  const std::pair<int, const char*> reasons[] = {{-8, "Note Range Error( Over 3 Octave )"},
                                                 {-1, "Convert Error"},
                                                 {1, "There are some notes exist out of range."},
                                                 {-10, "File Format Error"},
                                                 {2, "File Format Error"},
                                                 {0, ""}};
  // ReasonOf maps each result to its text; a result of 0 gives an empty reason.
  for (auto [result, text] : reasons) EXPECT_EQ(CKZ1ExportService::ReasonOf(result), text) << result;
}

TEST_F(KZ1ExportServiceTest, AFailedVelkImageBeepsWithoutAReason) {
  /// Builders that fail every export.
  class FailingBuilders : public kz12test::KZ12Builders {
   public:
    // Returning 0 makes the VELK image fail, which beeps once and leaves no reason.
    int ExportVelk(CKZ1Doc&, CMemStream&, int, const std::string&, const SongOutputRecord&, int, int,
                   int) override {
      return 0;
    }
  } failing;
  CKZ1Doc& d = PhraseSong();
  d.SetBuilders(&failing);
  SongOutputRecord setup;
  CMemStream out;
  EXPECT_EQ(service.ConvertToKZ1(out, 0, setup), 0);
  EXPECT_EQ(host.messages.beeps, 1);
  EXPECT_TRUE(service.GetLastReason().empty());
  EXPECT_EQ(converted, 0);
}

}  // namespace

namespace {

TEST_F(KZ1ExportServiceTest, KZ1DataKeepsTheKeysOfItsOctaves) {
  // A part is written in the first key range (1, 0, 2, 3) that holds all its notes. Range 1's
  // note words are the keys 49..84 themselves; the others move them by whole octaves, and the
  // file says nothing of the range, so the reader reads such a part moved into 49..84. Single
  // keys cover every key a range holds; the runs fill ranges 0, 2 and 3 end to end. Engine A
  // (QX cue on) also refuses keys above 107, engine B leaves out the notes no range holds.
  struct Case {
    std::vector<int> keys;
    int moved;            // semitones the reader moves the part by
    std::string reasonB;  // empty: converted
    std::string reasonA;
  };
  const std::string outOfRange = "There are some notes exist out of range.";
  const std::string overOctaves = "Note Range Error( Over 3 Octave )";
  std::vector<Case> cases;
  for (int key = 37; key <= 107; ++key) {
    // Below 49 the part is read 12 higher, 85..96 read 12 lower, and 97..107 read 24 lower; key 90
    // is read as 78, and 78 − (−12) gives 90 back.
    cases.push_back({{key}, key < 49 ? 12 : key <= 84 ? 0 : key <= 96 ? -12 : -24, "", ""});
  }
  auto run = [](int low, int high) {
    std::vector<int> keys;
    for (int key = low; key <= high; ++key) keys.push_back(key);
    return keys;
  };
  cases.push_back({run(49, 84), 0, "", ""});
  cases.push_back({run(37, 72), 12, "", ""});
  cases.push_back({run(61, 96), -12, "", ""});
  cases.push_back({run(73, 107), -24, "", ""});
  // Key 108 is above engine A's limit, while engine B still converts it in range 3, read 24 lower
  // as 84.
  cases.push_back({run(73, 108), -24, "", overOctaves});
  // Key 36 lies in no range, and 72..107 fits no single range although it spans 36 keys, so both
  // engines refuse.
  cases.push_back({{36}, 0, outOfRange, overOctaves});
  cases.push_back({run(72, 107), 0, outOfRange, overOctaves});
  for (const bool qxCue : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (qxCue ? "engine A, keys " : "engine B, keys ") << c.keys.front() << ".."
                                      << c.keys.back());
      host.ui.qxCue = qxCue;
      const std::string& reason = qxCue ? c.reasonA : c.reasonB;
      CKZ1Doc& d = Make(1);
      d.SetBuilders(&builders);
      d.SetTimeBase(4);
      d.SetTempo(120);
      for (size_t i = 0; i < c.keys.size(); ++i) {
        const auto tick = static_cast<uint32_t>(240 * i);
        doctest::AddEvent(*d.GetMidiList(), tick, tick + 120, {0x90, static_cast<uint8_t>(c.keys[i]), 100});
      }
      CleanUp(d);
      host.registry.document = &d;
      SongOutputRecord setup;
      d.BuildOutputSetup(setup, 1);
      CMemStream out;
      ASSERT_EQ(service.ConvertToKZ1(out, 0, setup), reason.empty() ? 1 : 0);
      EXPECT_EQ(service.GetLastReason(), reason);
      // A refused case writes no file, so there is nothing to read back.
      if (!reason.empty()) continue;
      kz12test::WriteFile(PathOf("song.kz1"), std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize()));
      CKZ1Doc back;
      back.SetExportOption2(2);
      ASSERT_EQ(back.ReadKZ1File(PathOf("song.kz1")), 1);
      std::vector<int> read;
      for (const auto& m : *back.GetMidiList()) {
        // Only note-on status bytes are counted; subtracting the shift must give back the keys in
        // the order they were written.
        if ((m->GetByte(0) & 0xF0) == 0x90) read.push_back(m->GetByte(1) - c.moved);
      }
      EXPECT_EQ(read, c.keys);
    }
  }
}

}  // namespace
