// The temporary file of a write: made beside the target, unnamed while it is written where the
// file system allows, found by a signal's clean-up while it has a name and until it is renamed
// into place, removed when the write gives up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/io/PendingTemporaryFile.h"

namespace {

namespace fs = std::filesystem;
using Kind = platform::PendingTemporaryFile::Kind;

class PendingTemporaryFileTest : public ::testing::Test {
 protected:
  size_t Files() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  static bool IsTemporaryName(const std::string& path) {
    return std::regex_match(fs::path(path).filename().string(), std::regex(R"(\.Trillot\.[A-Za-z0-9]{6})"));
  }
  iotest::TempFolder folder{"trillot-pending"};
  const fs::path& dir = folder.Path();
};

TEST_F(PendingTemporaryFileTest, TheCleanUpFindsANamedFileUntilItIsRenamed) {
  platform::PendingTemporaryFile kept(dir.string(), Kind::kNamed);
  ASSERT_GE(kept.Descriptor(), 0);
  EXPECT_FALSE(kept.IsUnnamed());
  EXPECT_TRUE(IsTemporaryName(kept.Path()));
  ASSERT_TRUE(kept.Close());
  ASSERT_TRUE(kept.RenameTo((dir / "song.mmf").string()));
  platform::PendingTemporaryFile pending(dir.string(), Kind::kNamed);
  ASSERT_GE(pending.Descriptor(), 0);
  EXPECT_EQ(Files(), 2u);
  // What a signal's handler does: the write in progress loses its file, the renamed one stays.
  platform::RemovePendingTemporaryFiles();
  EXPECT_FALSE(fs::exists(pending.Path()));
  EXPECT_TRUE(fs::exists(dir / "song.mmf"));
  EXPECT_EQ(Files(), 1u);
}

TEST_F(PendingTemporaryFileTest, AnUnnamedFileIsNamedOnlyWhenClosedAndThenFoundByTheCleanUp) {
  platform::PendingTemporaryFile whole(dir.string());
  ASSERT_GE(whole.Descriptor(), 0);
  if (!whole.IsUnnamed()) GTEST_SKIP() << "the file system of " << dir << " has no unnamed files (O_TMPFILE)";
  ASSERT_EQ(::write(whole.Descriptor(), "new", 3), 3);
  // While it is written nothing of it is in the folder, and the clean-up has nothing to do.
  EXPECT_EQ(Files(), 0u);
  EXPECT_EQ(whole.Path(), "");
  platform::RemovePendingTemporaryFiles();
  ASSERT_TRUE(whole.Close());
  EXPECT_TRUE(IsTemporaryName(whole.Path()));
  EXPECT_EQ(Files(), 1u);
  ASSERT_TRUE(whole.RenameTo((dir / "song.mmf").string()));
  EXPECT_EQ(std::filesystem::file_size(dir / "song.mmf"), 3u);

  // Between its name and the rename, a signal's clean-up removes it.
  platform::PendingTemporaryFile pending(dir.string());
  ASSERT_TRUE(pending.IsUnnamed());
  ASSERT_TRUE(pending.Close());
  EXPECT_EQ(Files(), 2u);
  platform::RemovePendingTemporaryFiles();
  EXPECT_FALSE(fs::exists(pending.Path()));
  EXPECT_EQ(Files(), 1u);
}

int g_placedCount = 0;
void CountPlaced() { ++g_placedCount; }

TEST_F(PendingTemporaryFileTest, AnUnnamedFileTakesANewTargetsNameAndNoOther) {
  g_placedCount = 0;
  platform::PendingTemporaryFile fresh(dir.string());
  ASSERT_GE(fresh.Descriptor(), 0);
  if (!fresh.IsUnnamed()) GTEST_SKIP() << "the file system of " << dir << " has no unnamed files (O_TMPFILE)";
  ASSERT_EQ(::write(fresh.Descriptor(), "new", 3), 3);
  ASSERT_TRUE(fresh.LinkTo((dir / "song.mmf").string(), CountPlaced));
  EXPECT_EQ(g_placedCount, 1);
  ASSERT_TRUE(fresh.Close());
  // Its one name is the target's: nothing else was ever in the folder.
  EXPECT_EQ(fresh.Path(), "");
  EXPECT_EQ(Files(), 1u);
  EXPECT_EQ(fs::file_size(dir / "song.mmf"), 3u);

  // A target that is there is replaced by a rename, which marks the same.
  platform::PendingTemporaryFile over(dir.string());
  ASSERT_TRUE(over.IsUnnamed());
  EXPECT_FALSE(over.LinkTo((dir / "song.mmf").string(), CountPlaced));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(g_placedCount, 1);
  ASSERT_TRUE(over.Close());
  EXPECT_TRUE(IsTemporaryName(over.Path()));
  ASSERT_TRUE(over.RenameTo((dir / "song.mmf").string(), CountPlaced));
  EXPECT_EQ(g_placedCount, 2);
  EXPECT_EQ(fs::file_size(dir / "song.mmf"), 0u);
  EXPECT_EQ(Files(), 1u);
}

TEST_F(PendingTemporaryFileTest, AWriteThatGivesUpLeavesNothing) {
  for (const Kind kind : {Kind::kUnnamedWhereItCan, Kind::kNamed}) {
    SCOPED_TRACE(kind == Kind::kNamed ? "named" : "unnamed where it can");
    {
      platform::PendingTemporaryFile given(dir.string(), kind);
      ASSERT_GE(given.Descriptor(), 0);
    }
    EXPECT_EQ(Files(), 0u);
    {
      platform::PendingTemporaryFile tmp(dir.string(), kind);
      ASSERT_GE(tmp.Descriptor(), 0);
      EXPECT_TRUE(tmp.Close());
      // A rename that fails keeps the file for the destructor.
      EXPECT_FALSE(tmp.RenameTo((dir / "missing" / "song.mmf").string()));
      EXPECT_EQ(errno, ENOENT);
      EXPECT_EQ(Files(), 1u);
    }
    EXPECT_EQ(Files(), 0u);
    platform::PendingTemporaryFile none((dir / "missing").string(), kind);
    EXPECT_EQ(none.Descriptor(), -1);
    EXPECT_EQ(errno, ENOENT);
  }
}

TEST_F(PendingTemporaryFileTest, ManyWritesAtOnceAreEachFound) {
  // More writes than the clean-up has places for: every one still works, and the clean-up
  // still removes those it knows.
  std::vector<std::unique_ptr<platform::PendingTemporaryFile>> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(std::make_unique<platform::PendingTemporaryFile>(dir.string(), Kind::kNamed));
    ASSERT_GE(files.back()->Descriptor(), 0);
  }
  EXPECT_EQ(Files(), 12u);
  platform::RemovePendingTemporaryFiles();
  EXPECT_LE(Files(), 4u);
  files.clear();
  EXPECT_EQ(Files(), 0u);
}

}  // namespace
