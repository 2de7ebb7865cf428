// Tests of the INI profile store: defaults, round trips, and files it must not destroy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/settings/IniProfileStore.h"

namespace {

using Store = platform::IniProfileStore;

class IniProfileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/trillot-profile-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and gives null on failure; asserting here stops the
    // test before an empty m_dir is used or removed.
    ASSERT_NE(::mkdtemp(templ), nullptr);
    m_dir = templ;
  }
  // Removes the folder with every file a test left in it, so each test starts from a folder of its
  // own that no other run shares.
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  // Joins with "/" and creates nothing, so a name with a slash, as "KORVAN/Trillot.conf", names a
  // file in a folder that may not exist yet.
  std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

  // Binary mode writes the bytes exactly as given, with no line-end translation, which the
  // carriage-return and zero-byte texts below rely on.
  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A missing file leaves the stream failed and the result empty, so comparing with "" is not a
  // way to tell a missing file from an empty one.
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string m_dir;
};

TEST_F(IniProfileStore, MissingFileReadsDefaultsAndFirstWriteCreatesItWithItsFolder) {
  // The KORVAN folder does not exist yet; the store reads defaults from nothing and must create
  // the folder itself on the first write.
  std::string path = PathOf("KORVAN/Trillot.conf");
  Store store(path);
  // A missing file is writable: there is nothing in it that a write could destroy.
  EXPECT_TRUE(store.IsWritable());
  EXPECT_EQ(store.GetProfileInt("Setting", "OutputType", -1), -1);
  EXPECT_EQ(store.GetProfileString("Setting", "DefDir_INPUT", "none"), "none");

  ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputType", 1));
  EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=1\n");
}

TEST_F(IniProfileStore, DeferredWritesReachTheDiskTogetherOnFlushOrClose) {
  const std::string path = PathOf("Trillot.conf");
  WriteText(path, "[Setting]\nOutputType=2\n");
  {
    Store store(path);
    // From here writes stay in memory and reach the disk only on Flush, on SetDeferred(false) or
    // when the store is destroyed.
    store.SetDeferred(true);
    ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputType", 1));
    ASSERT_TRUE(store.WriteProfileString("WindowState", "CVListFrm", "1"));
    EXPECT_EQ(store.GetProfileInt("Setting", "OutputType", -1), 1);  // read back from memory
    EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=2\n");
    ASSERT_TRUE(store.Flush());
    // Both held writes land in one write of the file; sections are separated by one blank line.
    EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=1\n\n[WindowState]\nCVListFrm=1\n");
    // Nothing changed since: the file is not written again.
    std::filesystem::remove(path);
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Deleting a section is a change, but still deferred, so the removed file stays absent until
    // the store closes and writes the Setting section alone.
    ASSERT_TRUE(store.DeleteSection("WindowState"));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Closing the store writes what was held.
  EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=1\n");
  Store again(path);
  again.SetDeferred(true);
  ASSERT_TRUE(again.WriteProfileInt("Setting", "OutputType", 3));
  again.SetDeferred(false);  // ending the deferral writes too
  EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=3\n");
}

TEST_F(IniProfileStore, AWriteThatLeavesTheTextAsItIsDoesNotRewriteTheFile) {
  const std::string path = PathOf("Trillot.conf");
  WriteText(path, "[Setting]\nOutputType=1\nKZMode=3\n");
  // Gives 0 when the file is missing; an unchanged number means the file was left in place rather
  // than replaced.
  auto inode = [&path] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto before = inode();
  Store store(path);
  // A rewrite renames a new file over it (checked after each write: a later one may get the
  // number of the file an earlier one replaced).
  ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputType", 1));
  EXPECT_EQ(inode(), before);
  ASSERT_TRUE(store.WriteProfileString("Setting", "KZMode", "3"));
  EXPECT_EQ(inode(), before);
  // A real change: the value is replaced in its place, keeping KZMode after it.
  ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputType", 2));
  EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=2\nKZMode=3\n");
  // Back to what the file held at the start: that is a change from what it holds now.
  ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputType", 1));
  EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=1\nKZMode=3\n");
}

TEST_F(IniProfileStore, ValuesSurviveReopeningWithNamesComparedWithoutCase) {
  std::string path = PathOf("Trillot.conf");
  {
    Store store(path);
    ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputFormat", 3));
    // Backslashes in a section name are stored as they are, not as nested sections, as the last
    // check below shows.
    ASSERT_TRUE(store.WriteProfileInt("Setting\\Volume\\A", "MV", -5));
    ASSERT_TRUE(store.WriteProfileString("Setting", "DefDir_INPUT", "/home/a b/songs"));
    // Leading and trailing spaces, a line break, a tab, quotes and a backslash must all come back
    // unchanged from the file.
    ASSERT_TRUE(store.WriteProfileString("ToolBarState", "State", " two\nlines\t\"quoted\" \\ "));
    // An empty value is stored as a value: read back it gives "", not the default "Default".
    ASSERT_TRUE(store.WriteProfileString("Setting\\Volume", "Set", ""));
  }
  Store reopened(path);
  EXPECT_EQ(reopened.GetProfileInt("setting", "outputformat", 0), 3);
  EXPECT_EQ(reopened.GetProfileInt("SETTING\\VOLUME\\a", "mv", 0), -5);
  EXPECT_EQ(reopened.GetProfileString("Setting", "DefDir_INPUT", ""), "/home/a b/songs");
  EXPECT_EQ(reopened.GetProfileString("ToolBarState", "State", ""), " two\nlines\t\"quoted\" \\ ");
  EXPECT_EQ(reopened.GetProfileString("Setting\\Volume", "Set", "Default"), "");
  // Sections keep their backslashes and the case of their first writing.
  EXPECT_NE(ReadText(path).find("[Setting\\Volume\\A]\nMV=-5\n"), std::string::npos);
}

TEST_F(IniProfileStore, OverwritingKeepsTheFirstSpellingOfAName) {
  std::string path = PathOf("Trillot.conf");
  Store store(path);
  ASSERT_TRUE(store.WriteProfileInt("WindowState", "CVListFrm", 1));
  // Names match without case, so this overwrites the first key and the file keeps the first
  // spelling, with only the value changed.
  ASSERT_TRUE(store.WriteProfileInt("windowstate", "cvlistfrm", 0));
  EXPECT_EQ(ReadText(path), "[WindowState]\nCVListFrm=0\n");
}

TEST_F(IniProfileStore, IntegersWrapToThirtyTwoBitsAndTextReadsAsDefault) {
  std::string path = PathOf("Trillot.conf");
  // A is 2^32 - 1, which wraps to -1 in 32 bits; B is text and D is empty, so both give their
  // default; C has spaces around 12; E is the least 32-bit value.
  WriteText(path, "[Setting]\nA=4294967295\nB=abc\nC= 12 \nD=\nE=-2147483648\n");
  Store store(path);
  ASSERT_TRUE(store.IsWritable());
  EXPECT_EQ(store.GetProfileInt("Setting", "A", 0), -1);
  EXPECT_EQ(store.GetProfileInt("Setting", "B", 7), 7);
  EXPECT_EQ(store.GetProfileInt("Setting", "C", 0), 12);
  EXPECT_EQ(store.GetProfileInt("Setting", "D", 9), 9);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int, so -2147483648
  // would not have type int.
  EXPECT_EQ(store.GetProfileInt("Setting", "E", 0), -2147483647 - 1);
}

TEST_F(IniProfileStore, DeleteSectionRemovesEveryKeyOfIt) {
  std::string path = PathOf("Trillot.conf");
  Store store(path);
  ASSERT_TRUE(store.WriteProfileInt("WindowState", "CVListFrm", 1));
  ASSERT_TRUE(store.WriteProfileInt("Setting", "OutputType", 1));
  // The section name matches without case; every key of it goes, in memory as in the file.
  ASSERT_TRUE(store.DeleteSection("windowstate"));
  EXPECT_EQ(store.GetProfileInt("WindowState", "CVListFrm", 0), 0);
  EXPECT_EQ(ReadText(path), "[Setting]\nOutputType=1\n");
  // Deleting a section that was never there still succeeds.
  EXPECT_TRUE(store.DeleteSection("NoSuchSection"));
}

// A ']' in a section, a '=' or a line break in a key, or an empty section is refused, and a
// refused write leaves no file behind.
TEST_F(IniProfileStore, NamesThatCannotBeStoredAreRefused) {
  Store store(PathOf("Trillot.conf"));
  EXPECT_FALSE(store.WriteProfileInt("Bad]Name", "k", 1));
  EXPECT_FALSE(store.WriteProfileInt("Setting", "a=b", 1));
  EXPECT_FALSE(store.WriteProfileInt("Setting", "two\nlines", 1));
  EXPECT_FALSE(store.WriteProfileInt("", "k", 1));
  EXPECT_FALSE(std::filesystem::exists(PathOf("Trillot.conf")));
}

TEST_F(IniProfileStore, MalformedFileGivesDefaultsAndIsNeverOverwritten) {
  const std::string faults[] = {
      "OutputType=1\n[Setting]\n",            // a key before any section
      "[Setting]\nthis is not a key\n",       // no '='
      "[Setting\nOutputType=1\n",             // unclosed section
      std::string("[Setting]\nA=1\0\n", 15),  // a zero byte
  };
  for (const std::string& text : faults) {
    SCOPED_TRACE(text);
    std::string path = PathOf("Trillot.conf");
    WriteText(path, text);
    Store store(path);
    EXPECT_FALSE(store.IsWritable());
    EXPECT_EQ(store.GetProfileInt("Setting", "OutputType", -1), -1);
    // The write is refused for the disk but kept in memory, so the file stays byte for byte as it
    // was.
    EXPECT_FALSE(store.WriteProfileInt("Setting", "OutputType", 1));
    // The run still sees what it wrote.
    EXPECT_EQ(store.GetProfileInt("Setting", "OutputType", -1), 1);
    EXPECT_EQ(ReadText(path), text);
  }
}

// A folder stands where the file should be: it reads as nothing, cannot be written, and must still
// be a folder afterwards.
TEST_F(IniProfileStore, UnreadablePathGivesDefaultsAndIsLeftAlone) {
  std::string path = PathOf("Trillot.conf");
  std::filesystem::create_directory(path);
  Store store(path);
  EXPECT_FALSE(store.IsWritable());
  EXPECT_EQ(store.GetProfileString("Setting", "DefDir_VOICE", "x"), "x");
  EXPECT_FALSE(store.WriteProfileString("Setting", "DefDir_VOICE", "/v"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(IniProfileStore, CommentsAndBlankLinesOfAHandEditedFileAreAccepted) {
  std::string path = PathOf("Trillot.conf");
  // Carriage-return line ends, ';' and '#' comment lines, blank lines and spaces around a key and
  // its value are all accepted and leave the file writable.
  WriteText(path, "; edited by hand\r\n\r\n[Setting]\r\n  OriginNote = 1 \r\n# note\r\n");
  Store store(path);
  EXPECT_TRUE(store.IsWritable());
  EXPECT_EQ(store.GetProfileInt("Setting", "OriginNote", 0), 1);
}

// With TRILLOT_PROFILE set its value is the path as given; without it the path is
// KORVAN/Trillot.conf under XDG_CONFIG_HOME; both variables get their earlier values back.
TEST_F(IniProfileStore, DefaultPathFollowsTheEnvironment) {
  const char* saved = std::getenv("TRILLOT_PROFILE");
  std::string savedValue = saved ? saved : "";
  ::setenv("TRILLOT_PROFILE", "/tmp/x/Trillot.conf", 1);
  EXPECT_EQ(Store::DefaultPath(), "/tmp/x/Trillot.conf");
  ::unsetenv("TRILLOT_PROFILE");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string xdgValue = xdg ? xdg : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(Store::DefaultPath(), "/cfg/KORVAN/Trillot.conf");
  if (xdg)
    ::setenv("XDG_CONFIG_HOME", xdgValue.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (saved) ::setenv("TRILLOT_PROFILE", savedValue.c_str(), 1);
}

}  // namespace
