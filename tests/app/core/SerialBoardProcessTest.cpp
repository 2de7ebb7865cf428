// The program started with "-COM:1" against a scripted board on a pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ProgramFolder.h"
#include "SmfBytes.h"
#include "tests/device/PtyBoard.h"

namespace {

using startuptest::ProgramFolder;
using startuptest::RunProgram;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Answer is given the pair FC and 12, the same reply the answerer thread of the batch test sends
// after each FC it sees.
TEST(TrillotSerialBoard, AnsweringBoardIsGreetedCheckedAndResetAtExit) {
  ptytest::PtyBoard board;
  ASSERT_TRUE(board.Ok());
  board.Answer({{"FC", "12"}});
  ProgramFolder folder;
  // TRILLOT_COM1 points the program's port 1 at the pseudo-terminal's slave side.
  folder.SetEnv("TRILLOT_COM1", board.SlaveName());
  auto run = RunProgram(folder, {"-COM:1"});
  board.StopAnswering();
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string seen = board.Take();
  EXPECT_THAT(seen, StartsWith("XFCFC"));
  // The closing traffic is split into adjacent literals, which join into one string; it must be
  // the very end of everything the board received.
  EXPECT_THAT(seen, EndsWith("FF02" "003000" "003100" "003200" "003300" "320000" "FF00"));
}

// Nothing answers, so the start waits out its read limit. The run must take 15 to 40 seconds, well
// under RunProgram's 120-second hang limit.
TEST(TrillotSerialBoard, DeadBoardEndsTheStartAfterTheReadLimit) {
  ptytest::PtyBoard board;
  ASSERT_TRUE(board.Ok());
  ProgramFolder folder;
  folder.SetEnv("TRILLOT_COM1", board.SlaveName());
  const auto start = std::chrono::steady_clock::now();
  auto run = RunProgram(folder, {"-COM:1"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("Unexpected problem is occurred."));
  EXPECT_GE(took, std::chrono::seconds(15));
  EXPECT_LT(took, std::chrono::seconds(40));
  EXPECT_THAT(board.Take(), StartsWith("XFC"));
}

// The board answers the two handshakes of the start and then no more: the save's link test
// finds it gone, and the run names the device as a start on a silent board does.
TEST(TrillotSerialBoard, BoardThatDiesDuringABatchRunIsNamedAndTheRunEndsAsEveryRunThatWroteNothing) {
  // The expected end of stderr, in order: the device name with silent, then exit, then nothing,
  // the output path and end.
  struct Case {
    const char* language;
    const char* silent;
    const char* exit;
    const char* nothing;
    const char* end;
  };
  const Case cases[] = {
      {"en", ": No board answers.\n", "Trillot: Exit application.\nTrillot: - Unexpected problem is occurred.\n",
       "Trillot: Nothing was written to ", ".\n"},
      {"zh", "：没有评估板应答。\n",
       "Trillot: 退出应用程序。\nTrillot: - 发生了意外问题。\n",
       "Trillot: 没有写入 ", "。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ptytest::PtyBoard board;
    ASSERT_TRUE(board.Ok());
    ProgramFolder folder;
    folder.SetEnv("TRILLOT_COM1", board.SlaveName());
    folder.SetEnv("TRILLOT_LANG", c.language);
    folder.SetEnv("QT_QPA_PLATFORM", "");
    const std::string song = folder.AppDir() + "song.mid";
    const std::string out = folder.AppDir() + "old.mmf";
    startuptest::WriteBytes(
        song, startuptest::Format0Smf(480, {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00,
                                            0x00, 0xFF, 0x2F, 0x00}));
    // The output already exists with "old", so the test can see that the failed run left it as it
    // was.
    startuptest::WriteBytes(out, {'o', 'l', 'd'});
    std::atomic<bool> done{false};
    // Collects all traffic and counts each "FC" in it, replying "12" once for each one not yet
    // answered. For "XFCFC" the finds at 1 and 3 give two replies, and the thread stops. Searching
    // again from at + 2 keeps one FC from being counted twice.
    std::thread answerer([&board, &done] {
      std::string seen;
      for (size_t answered = 0; !done && answered < 2;) {
        seen += board.Take();
        for (size_t at = seen.find("FC"), n = 0; at != std::string::npos;
             at = seen.find("FC", at + 2), ++n) {
          if (n >= answered) {
            board.Send("12");
            ++answered;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    auto run = RunProgram(folder, {song, "-COM:1", "-OUTPUT:" + out});
    // Set after the run, so the thread also ends if fewer than two FC ever came.
    done = true;
    answerer.join();
    EXPECT_EQ(run.status, 1);
    const std::string nothing = std::string(c.nothing) + out;
    EXPECT_THAT(run.err, EndsWith("Trillot: " + board.SlaveName() + c.silent + c.exit + nothing +
                                  c.end));
    // The output still holds only "old".
    EXPECT_EQ(startuptest::ReadBytes(out), (startuptest::Bytes{'o', 'l', 'd'}));
  }
}

TEST(TrillotSerialBoard, DeviceThatCannotBeOpenedIsNamedWithItsReason) {
  ProgramFolder folder;
  folder.SetEnv("QT_QPA_PLATFORM", "");
  const std::string song = folder.AppDir() + "song.mid";
  const std::string out = folder.AppDir() + "out.mmf";
  startuptest::WriteBytes(song, startuptest::Format0Smf(480, {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C,
                                                              0x00, 0x00, 0xFF, 0x2F, 0x00}));
  // The FIFO opens, but its line cannot be set up.
  const std::string fifo = folder.AppDir() + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Never told to answer, so it stays silent for the last case.
  ptytest::PtyBoard silent;
  ASSERT_TRUE(silent.Ok());
  struct Case {
    const char* what;
    std::string device;
    std::string reason;
  };
  const Case cases[] = {
      {"a missing device", folder.AppDir() + "ttyGone", "No such file or directory"},
      // It opens, but has no line to set up.
      {"a FIFO", fifo, "Inappropriate ioctl for device"},
      {"a name with a line break", folder.AppDir() + "tty\nTrillot: x", "No such file or directory"},
      // It opens, and nothing answers on it within the read limit.
      {"a line without a board", silent.SlaveName(), "No board answers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.SetEnv("TRILLOT_COM1", c.device);
    auto run = RunProgram(folder, {song, "-COM:1", "-OUTPUT:" + out});
    EXPECT_EQ(run.status, 2);
    std::string printed = c.device;
    // The program is expected to print a line break in the device name as the two characters
    // backslash and n, so the name stays on one line. Only the first break is replaced, the one
    // name here that has any.
    if (const size_t at = printed.find('\n'); at != std::string::npos) printed.replace(at, 1, "\\n");
    EXPECT_EQ(run.err, "Trillot: " + printed + ": " + c.reason +
                           ".\nTrillot: Exit application.\nTrillot: - Unexpected problem is occurred.\n");
    // A start that failed on its device must not create the output.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
