// The rules of the file dialogs' option panels and the file choosers, without windows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/core/FileChooser.h"
#include "app/core/FileDialogRules.h"
#include "platform/strings/StringTable.h"

namespace {

TEST(ParseFileFilter, NamesAndPatternsOfEveryFilterText) {
  const struct {
    const char* text;
    std::vector<std::string> qt;
  } cases[] = {
      {"Standard MIDI File (*.mid)|*.mid||", {"Standard MIDI File (*.mid)"}},
      {"KZ-1 file (*.kz1)|*.kz1|All files (*.*)|*.*||", {"KZ-1 file (*.kz1)", "All files (*.*)"}},
      {"Score file (*.mld)|*.mld||", {"Score file (*.mld)"}},
      {"Score file (*.spf)|*.spf||", {"Score file (*.spf)"}},
      {"Score file (*.mmf)|*.mmf||", {"Score file (*.mmf)"}},
      {"Sound File (*.wav *.aif)|*.wav;*.aif||", {"Sound File (*.wav *.aif)"}},
      {"KZ3 Native Format File (*.K3N)|*.K3N||", {"KZ3 Native Format File (*.K3N)"}},
      {"KZ3 Hardware Format File (*.k3h)|*.k3h||", {"KZ3 Hardware Format File (*.k3h)"}},
      {"Direct Play File(*.k3h;*.mmf)|*.k3h;*.mmf||", {"Direct Play File (*.k3h *.mmf)"}},
      {"Direct Play File(*.mmf)|*.mmf||", {"Direct Play File (*.mmf)"}},
      {"Direct Play File(*.spf)|*.spf||", {"Direct Play File (*.spf)"}},
      {"Direct Play File(*.mld)|*.mld||", {"Direct Play File (*.mld)"}},
      {"", {}},
      {"No patterns||", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> qt;
    for (const FileFilter& f : ParseFileFilter(c.text)) qt.push_back(f.QtText());
    EXPECT_EQ(qt, c.qt) << c.text;
  }
}

// Every file-filter string of the table must exist and must parse to these names. An entry whose
// '|' layout breaks shows up here.
TEST(ParseFileFilter, FiltersOfTheStringTable) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {2082, {"KZ3 Hardware Format File (*.k3h)"}},
      {2083, {"KZ-1 file (*.kz1)", "All files (*.*)"}},
      {2084, {"KZ3 Native Format File (*.K3N)"}},
      {2085, {"Score file (*.mld)"}},
      {2086, {"Score file (*.mmf)"}},
      {2087, {"Standard MIDI File (*.mid)"}},
      {2186, {"Score file (*.spf)"}},
      {2192, {"Direct Play File (*.k3h *.mmf)"}},
      {2193, {"Direct Play File (*.mmf)"}},
      {2194, {"Direct Play File (*.spf)"}},
      {2195, {"Direct Play File (*.mld)"}},
  };
  for (const auto& [id, qt] : cases) {
    const auto text = platform::strings().Find(id);
    ASSERT_TRUE(text) << id;
    std::vector<std::string> got;
    for (const FileFilter& f : ParseFileFilter(std::string(*text))) got.push_back(f.QtText());
    EXPECT_EQ(got, qt) << id;
  }
}

// Chip mode 1 starts with channels 0 to 3 ticked (0x000F). While fewer than four are ticked, all
// 16 channels stay enabled. Unticking 2 leaves 0x000B and frees every channel, and ticking 9 makes
// 0x020B. Now at four, only the ticked channels stay enabled.
TEST(SmfChannelChoice, ChipModeOneTicksFourAndHoldsTheLimit) {
  SmfChannelChoice c(1);
  EXPECT_EQ(c.GetChannelMask(), 0x000F);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(c.IsEnabled(n), n < 4) << n;
  c.Click(2, false);
  EXPECT_EQ(c.GetChannelMask(), 0x000B);
  for (int n = 0; n < 16; ++n) EXPECT_TRUE(c.IsEnabled(n)) << n;
  c.Click(9, true);
  EXPECT_EQ(c.GetChannelMask(), 0x020B);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(c.IsEnabled(n), n == 0 || n == 1 || n == 3 || n == 9) << n;
}

// Mode 3 ticks all 16 channels with a limit of 16. A mask of 0 cannot be accepted, and ticking
// channel 5 alone (bit 5, 0x0020) can.
TEST(SmfChannelChoice, NoChannelMeansNoFile) {
  SmfChannelChoice c(3);
  EXPECT_EQ(c.GetChannelMask(), 0xFFFF);
  EXPECT_EQ(c.GetLimit(), 16);
  for (int n = 0; n < 16; ++n) c.Click(n, false);
  EXPECT_EQ(c.GetChannelMask(), 0);
  EXPECT_FALSE(c.CanAccept());
  c.Click(5, true);
  EXPECT_TRUE(c.CanAccept());
  EXPECT_EQ(c.GetChannelMask(), 0x0020);
}

TEST(FileDialogRules, PanelValueTables) {
  EXPECT_EQ(SmfChannelChoice::TimeBaseOfIndex(2), 24);
  // Indexes 0 to 5 map to these time bases; index 2 is checked on its own first.
  const int timeBases[] = {6, 12, 24, 48, 15, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SmfChannelChoice::TimeBaseOfIndex(i), timeBases[i]);
  EXPECT_EQ(Kz1TempoFactorOfIndex(0), 1);
  EXPECT_EQ(Kz1TempoFactorOfIndex(1), 2);
  // Codes 0 to 3 give 1, 2, 4 and 5 ms, and codes 16 to 19 give 10, 20, 40 and 50 ms. An unlisted
  // code such as 5 gives 4 ms, the same as code 2.
  for (const auto& [code, ms] : std::vector<std::pair<int, int>>{
           {0, 1}, {1, 2}, {2, 4}, {3, 5}, {16, 10}, {17, 20}, {18, 40}, {19, 50}, {5, 4}}) {
    EXPECT_EQ(SaveVelkTimeBaseOfCode(code), ms) << code;
  }
  // Index 4 maps back to code 2, the code of index 0.
  const int codes[] = {2, 3, 16, 17, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SaveVelkCodeOfIndex(i), codes[i]) << i;
  // Only a whole-text integer counts, and a leading minus is kept. Empty text, letters, trailing
  // characters or a value beyond int range all give 0.
  for (const auto& [text, tempo] : std::vector<std::pair<std::string, int>>{
           {"200", 200}, {"abc", 0}, {"", 0}, {"-5", -5}, {"12x", 0}, {"99999999999", 0}}) {
    EXPECT_EQ(VelkTempoOfText(text), tempo) << text;
  }
  // The first flag gives 4 bits and the second 8; with neither set the result is 0.
  EXPECT_EQ(SoundBitsPerSample(true, false), 4);
  EXPECT_EQ(SoundBitsPerSample(false, true), 8);
  EXPECT_EQ(SoundBitsPerSample(false, false), 0);
  // The second text is used only when the flag is set and that text is not empty.
  EXPECT_EQ(CommentLine(false, "c", "a"), "c");
  EXPECT_EQ(CommentLine(true, "c", "a"), "a");
  EXPECT_EQ(CommentLine(true, "c", ""), "c");
  // The filter ids match the string-table texts above: 2085 is mld, 2186 is spf and 2086 is mmf.
  for (int p : {1, 6, 7}) EXPECT_EQ(SongExtensionOfProfile(p), "mld");
  EXPECT_EQ(SongExtensionOfProfile(4), "spf");
  EXPECT_EQ(SongExtensionOfProfile(2), "mmf");
  EXPECT_EQ(SongFilterIdOfProfile(7), 2085);
  EXPECT_EQ(SongFilterIdOfProfile(4), 2186);
  EXPECT_EQ(SongFilterIdOfProfile(8), 2086);
}

// The ending must match at the end of the whole path, in any case. A text shorter than the ending
// fails. FileNameOf keeps what follows the last '/', or the whole text when there is none.
TEST(FileCommandRules, EndingsAndNameLimits) {
  EXPECT_TRUE(HasEndingNoCase("/a/song.MMF", ".mmf"));
  EXPECT_FALSE(HasEndingNoCase("/a/song.mmf.bak", ".mmf"));
  EXPECT_FALSE(HasEndingNoCase("mmf", ".mmf"));
  EXPECT_EQ(FileNameOf("/a/b/song.mid"), "song.mid");
  EXPECT_EQ(FileNameOf("song.mid"), "song.mid");
  // The title is the name without folder and extension: 59 characters pass.
  EXPECT_TRUE(FitsFileTitleLimit("/x.y/" + std::string(59, 'a') + ".mmf"));
  EXPECT_FALSE(FitsFileTitleLimit("/x/" + std::string(60, 'a') + ".mmf"));
  EXPECT_TRUE(FitsFileTitleLimit(std::string(59, 'a')));
  // Save counts from the last '/', the '/' included: 64 characters pass.
  EXPECT_TRUE(FitsSaveNameLimit("/long/folder/" + std::string(59, 'b') + ".mmf"));
  EXPECT_FALSE(FitsSaveNameLimit("/" + std::string(60, 'b') + ".mmf"));
  EXPECT_TRUE(FitsSaveNameLimit(std::string(64, 'c')));
  EXPECT_FALSE(FitsSaveNameLimit(std::string(65, 'c')));
}

/// `n` times a UTF-8 character.
std::string Times(int n, const std::string& character) {
  std::string text;
  for (int i = 0; i < n; ++i) text += character;
  return text;
}

TEST(FileCommandRules, NameLimitsCountTheNarrowCodePage) {
  // The limits count a name as the narrow code page holds it, as message 7026's "59byte" says:
  // a double-byte character counts two, where its UTF-8 form has three bytes.
  const std::string song = "\xE6\xAD\x8C";  // a kanji, two bytes in CP932 and GBK
  const std::string you = "\xE4\xBD\xA0";   // a hanzi that CP932 does not hold, two bytes in GBK
  struct Case {
    const char* codePage;
    std::string path;
    bool title;  // FitsFileTitleLimit
    bool save;   // FitsSaveNameLimit
  };
  const Case cases[] = {
      {"CP932", "/o/" + Times(20, song) + ".mmf", true, true},
      {"CP932", "/o/" + Times(29, song) + "a.mmf", true, true},   // 59 bytes, 64 from the '/'
      {"CP932", "/o/" + Times(30, song) + ".mmf", false, false},  // 60 bytes, 65 from the '/'
      // What the code page cannot hold is stored as one '?'.
      {"CP932", "/o/" + Times(59, you) + ".mmf", true, true},
      {"GBK", "/o/" + Times(29, you) + "a.mmf", true, true},
      {"GBK", "/o/" + Times(30, you) + ".mmf", false, false},
  };
  // The variable is saved before the loop and restored after it, so later tests see the code page
  // they started with.
  const char* old = std::getenv("TRILLOT_ANSI_CODEPAGE");
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.path);
    ::setenv("TRILLOT_ANSI_CODEPAGE", c.codePage, 1);
    EXPECT_EQ(FitsFileTitleLimit(c.path), c.title);
    EXPECT_EQ(FitsSaveNameLimit(c.path), c.save);
  }
  if (old) {
    ::setenv("TRILLOT_ANSI_CODEPAGE", saved.c_str(), 1);
  } else {
    ::unsetenv("TRILLOT_ANSI_CODEPAGE");
  }
}

// With numbering, a "_2" or "_3" before the extension is dropped but "_5" stays. Without
// numbering, the suffix always stays. PathInFolder moves the file name into the folder with or
// without a trailing '/', and an empty folder keeps the path as it was.
TEST(FileCommandRules, ReloadPaths) {
  const struct {
    const char* song;
    bool numbered;
    const char* smf;
  } cases[] = {
      {"/s/tune_3.spf", true, "/s/tune.mid"},  {"/s/tune_2.spf", true, "/s/tune.mid"},
      {"/s/tune_5.spf", true, "/s/tune_5.mid"}, {"/s/tune_3.spf", false, "/s/tune_3.mid"},
      {"/s/tune.mmf", true, "/s/tune.mid"},    {"/s/tune.MID", false, "/s/tune.MID"},
      {"_3.spf", true, "_3.mid"},              {"ab", false, "mid"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReloadSmfPath(c.song, c.numbered), c.smf) << c.song;
  EXPECT_EQ(PathInFolder("/s/tune.mid", "/in"), "/in/tune.mid");
  EXPECT_EQ(PathInFolder("/s/tune.mid", "/in/"), "/in/tune.mid");
  EXPECT_EQ(PathInFolder("/s/tune.mid", ""), "/s/tune.mid");
}

TEST(FileCommandRules, ConverterKindsAndDirectPlay) {
  // Rows are profiles 0 to 8 and columns are makers 0 to 4. Profiles 2, 3, 4, 5 and 8 give one
  // kind for every maker, and rows 1 and 7 are alike. Profile 0, like profile 9 below, gives 0.
  const int kinds[9][5] = {
      // profile: maker 0 (none), 1, 2, 3, 4
      {0, 0, 0, 0, 0},      {10, 10, 11, 12, 13}, {8, 8, 8, 8, 8},      {8, 8, 8, 8, 8},  {17, 17, 17, 17, 17},
      {18, 18, 18, 18, 18}, {10, 14, 15, 10, 16}, {10, 10, 11, 12, 13}, {8, 8, 8, 8, 8},
  };
  for (int profile = 0; profile <= 8; ++profile) {
    for (int maker = 0; maker <= 4; ++maker) {
      EXPECT_EQ(SongConverterKind(profile, maker), kinds[profile][maker]) << profile << "/" << maker;
    }
  }
  EXPECT_EQ(SongConverterKind(9, 1), 0);
  // Profile 6 gives the mld filter, 4 the spf filter, 5 the combined k3h and mmf filter, and 2 the
  // mmf filter.
  EXPECT_EQ(DirectPlayFilterIdOfProfile(6), 2195);
  EXPECT_EQ(DirectPlayFilterIdOfProfile(4), 2194);
  EXPECT_EQ(DirectPlayFilterIdOfProfile(5), 2192);
  EXPECT_EQ(DirectPlayFilterIdOfProfile(2), 2193);
  // A direct-play file is one ending in .k3h, .mmf, .spf or .mld, in any case, at the very end of
  // the name.
  for (const char* ok : {"a.K3H", "a.mmf", "a.Spf", "a.MLD"}) EXPECT_TRUE(IsDirectPlayFile(ok)) << ok;
  for (const char* no : {"a.mid", "a.mmf.bak", "mld"}) EXPECT_FALSE(IsDirectPlayFile(no)) << no;
}

// The headless chooser always cancels. The scripted chooser hands out its queued answers in turn
// and cancels once they run out. It keeps every request, the unanswered one included.
TEST(FileChooser, HeadlessCancelsAndTheScriptAnswersInTurn) {
  FileRequest request;
  request.kind = FileDialogKind::SmfLoad;
  HeadlessFileChooser headless;
  EXPECT_FALSE(headless.Choose(request).ok);

  ScriptedFileChooser scripted;
  FileAnswer first;
  first.ok = true;
  first.path = "/tmp/a.mid";
  first.channelMask = 0x0003;
  scripted.Answer(first);
  const FileAnswer got = scripted.Choose(request);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.path, "/tmp/a.mid");
  EXPECT_EQ(got.channelMask, 0x0003);
  EXPECT_FALSE(scripted.Choose(request).ok);
  ASSERT_EQ(scripted.Requests().size(), 2u);
  EXPECT_EQ(scripted.Requests()[0].kind, FileDialogKind::SmfLoad);
}

}  // namespace
