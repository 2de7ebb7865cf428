// Whole-file reads that take regular files only, and atomic writes through links and long names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/io/FileIo.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A fixture object is built for each test, so each test has its own TempFolder member; Write and
// Read go through binary streams, so the bytes compared are the bytes in the file.
class FileIoTest : public ::testing::Test {
 protected:
  std::string At(const std::string& name) const { return folder.At(name); }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  iotest::TempFolder folder{"trillot-fileio"};
  // This must stay declared after folder: members are initialized in declaration order, so folder
  // is built before dir binds to its Path().
  const fs::path& dir = folder.Path();
};

// A fifo opened for blocking reads waits for a writer and /dev/zero never ends, so a reader that
// opened either would hang this test instead of refusing it.
TEST_F(FileIoTest, OnlyRegularFilesAreReadAndNothingWaits) {
  Write(At("plain"), "bytes");
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", At("zero"));
  fs::create_directories(At("folder"));
  // An absolute link target, so the link resolves wherever it is read from.
  fs::create_symlink(At("plain"), At("link"));
  struct Case {
    const char* name;
    bool regular;
    int why;  // CheckRegularFile's code
  };
  constexpr int kNotRegular = platform::FileError::kNotRegularFile;
  for (const Case c : {Case{"plain", true, 0}, Case{"link", true, 0},
                       Case{"fifo", false, kNotRegular}, Case{"zero", false, kNotRegular},
                       Case{"folder", false, kNotRegular}, Case{"missing", false, ENOENT}}) {
    SCOPED_TRACE(c.name);
    const auto bytes = platform::ReadWholeFile(At(c.name));
    const auto size = platform::RegularFileSize(At(c.name));
    EXPECT_EQ(bytes.has_value(), c.regular);
    EXPECT_EQ(size.has_value(), c.regular);
    // Code 0 means a regular file; refusals carry kNotRegularFile or the errno of the failed
    // lookup.
    EXPECT_EQ(platform::CheckRegularFile(At(c.name)).code, c.why);
    if (c.regular) {
      EXPECT_EQ(*bytes, (Bytes{'b', 'y', 't', 'e', 's'}));
      EXPECT_EQ(*size, 5u);
    }
  }
}

TEST_F(FileIoTest, WriteReplacesTheFileALinkPointsToAndKeepsTheLink) {
  fs::create_directories(At("other"));
  Write(At("other/target"), "old");
  ::chmod(At("other/target").c_str(), 0640);
  // A relative target is resolved against the link's folder, so it reaches other/target.
  fs::create_symlink("other/target", At("link"));
  platform::FileError error;
  ASSERT_TRUE(platform::WriteFileAtomic(At("link"), Bytes{'n', 'e', 'w'}, &error)) << error.Reason();
  EXPECT_TRUE(fs::is_symlink(At("link")));
  EXPECT_EQ(Read(At("other/target")), "new");
  // The file keeps its permissions, and nothing is left beside it.
  struct stat st {};
  ASSERT_EQ(::stat(At("other/target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One entry in other: no temporary file of the write is left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(At("other")), fs::directory_iterator()), 1);
}

// 255 bytes is the usual NAME_MAX of Linux file systems, so no longer name fits in the folder; the
// count of one shows no temporary is left.
TEST_F(FileIoTest, TheLongestNameIsWritten) {
  const std::string name = std::string(255, 'n');
  ASSERT_TRUE(platform::WriteFileAtomic(At(name), Bytes{'x'}));
  EXPECT_EQ(Read(At(name)), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FailedWritesGiveTheReasonAndTheFile) {
  fs::create_directories(At("folder"));
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", At("null"));
  // A link to itself, which any lookup that follows links fails with ELOOP.
  fs::create_symlink("loop", At("loop"));
  struct Case {
    std::string path;
    int code;
    std::string file;
  };
  // error.path names the file the code is about: for null that is the link's target, /dev/null,
  // not the link.
  const Case cases[] = {{At("gone/x"), ENOENT, At("gone/x")},
                        {At("folder"), EISDIR, At("folder")},
                        {At("fifo"), platform::FileError::kNotRegularFile, At("fifo")},
                        {At("null"), platform::FileError::kNotRegularFile, "/dev/null"},
                        {At("loop"), ELOOP, At("loop")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::FileError error;
    EXPECT_FALSE(platform::WriteFileAtomic(c.path, Bytes{'x'}, &error));
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.path, c.file);
  }
  EXPECT_EQ((platform::FileError{platform::FileError::kNotRegularFile, ""}.Reason()), "Not a regular file");
  // Refused writes leave the fifo and the folder as they were.
  EXPECT_TRUE(fs::is_fifo(At("fifo")));
  EXPECT_TRUE(fs::is_directory(At("folder")));
}

// CheckWriteTarget resolves links and returns 0 for targets a write may create or replace, naming
// the resolved file: a dangling link names its target, which a write would create.
TEST_F(FileIoTest, WriteTargetInTheWayIsNamedBeforeAnythingIsWritten) {
  Write(At("plain"), "old");
  fs::create_directories(At("folder"));
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", At("zero.mmf"));
  fs::create_symlink("fifo", At("to-fifo"));
  fs::create_symlink(At("folder"), At("to-folder"));
  fs::create_symlink("plain", At("to-plain"));
  fs::create_symlink("new", At("dangling"));
  fs::create_symlink("loop", At("loop"));
  constexpr int kNotRegular = platform::FileError::kNotRegularFile;
  struct Case {
    std::string path;
    int code;
    std::string file;  // the file the code is about
  };
  // gone/x and loop pass the check with code 0; only the write itself reports ENOENT and ELOOP for
  // them.
  const Case cases[] = {
      {At("plain"), 0, At("plain")},
      {At("missing"), 0, At("missing")},
      {At("gone/x"), 0, At("gone/x")},  // the write says why
      {At("to-plain"), 0, At("plain")},
      {At("dangling"), 0, At("new")},
      {At("loop"), 0, At("loop")},  // the write says why
      {At("folder"), EISDIR, At("folder")},
      {At("to-folder"), EISDIR, At("folder")},
      {At("fifo"), kNotRegular, At("fifo")},
      {At("to-fifo"), kNotRegular, At("fifo")},
      {At("zero.mmf"), kNotRegular, "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::FileError error = platform::CheckWriteTarget(c.path);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.path, c.file);
    // The write refuses the same targets for the same reason.
    if (c.code != 0) {
      platform::FileError written;
      EXPECT_FALSE(platform::WriteFileAtomic(c.path, Bytes{'x'}, &written));
      EXPECT_EQ(written.code, c.code);
      EXPECT_EQ(written.path, c.file);
    }
  }
  EXPECT_EQ(Read(At("plain")), "old");
  EXPECT_FALSE(fs::exists(At("new")));
}

}  // namespace
