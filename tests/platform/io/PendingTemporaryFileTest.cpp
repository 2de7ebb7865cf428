// The temporary file of a write: made beside the target, found by a signal's clean-up until it
// is renamed into place, removed when the write gives up.
#include <gtest/gtest.h>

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

class PendingTemporaryFileTest : public ::testing::Test {
 protected:
  size_t Files() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  iotest::TempFolder folder{"trillot-pending"};
  const fs::path& dir = folder.Path();
};

TEST_F(PendingTemporaryFileTest, TheCleanUpFindsItUntilItIsRenamed) {
  platform::PendingTemporaryFile kept(dir.string());
  ASSERT_GE(kept.Descriptor(), 0);
  EXPECT_TRUE(std::regex_match(fs::path(kept.Path()).filename().string(),
                               std::regex(R"(\.Trillot\.[A-Za-z0-9]{6})")));
  ASSERT_TRUE(kept.RenameTo((dir / "song.mmf").string()));
  platform::PendingTemporaryFile pending(dir.string());
  ASSERT_GE(pending.Descriptor(), 0);
  EXPECT_EQ(Files(), 2u);
  // What a signal's handler does: the write in progress loses its file, the renamed one stays.
  platform::RemovePendingTemporaryFiles();
  EXPECT_FALSE(fs::exists(pending.Path()));
  EXPECT_TRUE(fs::exists(dir / "song.mmf"));
  EXPECT_EQ(Files(), 1u);
}

TEST_F(PendingTemporaryFileTest, AWriteThatGivesUpLeavesNothing) {
  {
    platform::PendingTemporaryFile tmp(dir.string());
    ASSERT_GE(tmp.Descriptor(), 0);
    EXPECT_TRUE(tmp.Close());
    // A rename that fails keeps the file for the destructor.
    EXPECT_FALSE(tmp.RenameTo((dir / "missing" / "song.mmf").string()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Files(), 1u);
  }
  EXPECT_EQ(Files(), 0u);
  platform::PendingTemporaryFile none((dir / "missing").string());
  EXPECT_EQ(none.Descriptor(), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PendingTemporaryFileTest, ManyWritesAtOnceAreEachFound) {
  // More writes than the clean-up has places for: every one still works, and the clean-up
  // still removes those it knows.
  std::vector<std::unique_ptr<platform::PendingTemporaryFile>> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(std::make_unique<platform::PendingTemporaryFile>(dir.string()));
    ASSERT_GE(files.back()->Descriptor(), 0);
  }
  EXPECT_EQ(Files(), 12u);
  platform::RemovePendingTemporaryFiles();
  EXPECT_LE(Files(), 4u);
  files.clear();
  EXPECT_EQ(Files(), 0u);
}

}  // namespace
