// Tests of user messages by id and of the access log behind them.
#include "app/core/UserMessages.h"

#include <gtest/gtest.h>

#include "app/core/RecordingPresenter.h"
#include "app/core/TrillotApp.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/strings/StringTable.h"

namespace {

// Members are built in declaration order, so the host, app and presenter all exist before
// `messages` is built from the app, the presenter and the string table.
class UserMessagesFixture {
 public:
  // The English table is the default; the Chinese test passes a zh_CN table in its place.
  explicit UserMessagesFixture(const platform::StringTable& strings = platform::StringTable::English())
      : messages(app, presenter, strings) {}

  // Tests read `host.ui.accessLogChanges` to count log refreshes, and clear `host.ui.mainWindow`
  // to act as if no main window exists yet.
  platform::FakeHost host;
  CTrillotApp app;
  RecordingPresenter presenter;
  UserMessages messages;
};

TEST(UserMessages, ShowMessageFormatsTheTextAndTakesTheIdsStyle) {
  UserMessagesFixture f;
  // No answers are queued, so the box gives 1. The argument 3 fills the id's template, which gives
  // the "COM3" in the text.
  EXPECT_EQ(f.messages.ShowMessage(7080, platform::MakeFormatArgs(3)), 1);
  ASSERT_EQ(f.presenter.boxes.size(), 1u);
  EXPECT_EQ(f.presenter.boxes[0].text, "Automatically operated.\n- System has been changed to use COM3");
  EXPECT_EQ(f.presenter.boxes[0].style, 48u);
  EXPECT_EQ(f.presenter.boxes[0].helpId, 0);
}

TEST(UserMessages, ADetailIsOneMoreLineUnderTheIdsText) {
  UserMessagesFixture f;
  // Setting an output path is what these tests treat as batch mode. Boxes with a detail still
  // appear in it.
  f.app.SetOutputPath("out.mmf");
  EXPECT_EQ(f.messages.ShowMessageWithDetail(7101, {}, "The file is not a VELK file."), 1);
  // An empty detail adds no line, as boxes[1] shows: only the id's own two lines remain.
  EXPECT_EQ(f.messages.ShowMessageWithDetail(7101, {}, ""), 1);
  // An unknown id returns -1 and adds no box, so the presenter still holds 2 and ShownCount stays
  // at 2.
  EXPECT_EQ(f.messages.ShowMessageWithDetail(7999, {}, "no text"), -1);
  ASSERT_EQ(f.presenter.boxes.size(), 2u);
  EXPECT_EQ(f.presenter.boxes[0].text,
            "Can not convert file.\n- DLL: Can not create file.\n- The file is not a VELK file.");
  EXPECT_EQ(f.presenter.boxes[0].style, 16u);
  EXPECT_EQ(f.presenter.boxes[1].text, "Can not convert file.\n- DLL: Can not create file.");
  EXPECT_EQ(f.messages.ShownCount(), 2u);
}

TEST(UserMessages, UnknownIdShowsNothingAndReturnsMinusOne) {
  UserMessagesFixture f;
  EXPECT_EQ(f.messages.ShowMessage(7999, {}), -1);
  EXPECT_TRUE(f.presenter.boxes.empty());
  // The log ignores an unknown id too: no line is added and no refresh is counted.
  f.messages.AddAccessLog(7999, "detail", {});
  EXPECT_EQ(f.app.GetAccessLog().GetLineCount(), 0);
  EXPECT_EQ(f.host.ui.accessLogChanges, 0);
}

TEST(UserMessages, ShowMessageReturnsTheButtonPressed) {
  UserMessagesFixture f;
  // Answers are used in order, one per box: the first box gets 7 and the second gets 6.
  f.presenter.answers = {7, 6};
  EXPECT_EQ(f.messages.ShowMessage(7096, {}), 7);
  EXPECT_EQ(f.messages.ShowMessage(7091, {}), 6);
  EXPECT_EQ(f.presenter.boxes[0].style, 52u);
  EXPECT_EQ(f.presenter.boxes[1].style, 51u);
}

TEST(UserMessages, ShowMessageShowsTheBoxInBatchModeToo) {
  UserMessagesFixture f;
  f.app.SetOutputPath("out.mmf");
  EXPECT_EQ(f.messages.ShowMessage(7092, {}), 1);
  EXPECT_EQ(f.presenter.boxes.size(), 1u);
}

TEST(UserMessages, MessageBoxUnlessBatchAnswersByItselfInBatchMode) {
  UserMessagesFixture f;
  f.presenter.answers = {2};
  // Outside batch mode the box is shown with the style passed in, and the presenter's answer is
  // returned.
  EXPECT_EQ(f.messages.DoMessageBoxUnlessBatch(1, "Question?", 33, 0), 2);
  ASSERT_EQ(f.presenter.boxes.size(), 1u);
  EXPECT_EQ(f.presenter.boxes[0].style, 33u);

  f.app.SetOutputPath("out.mmf");
  // In batch mode no box is shown. The first argument, 7, comes back as the answer, and the text
  // goes to the presenter's notes instead.
  EXPECT_EQ(f.messages.DoMessageBoxUnlessBatch(7, "Notes", 49, 0), 7);
  EXPECT_EQ(f.presenter.boxes.size(), 1u);
  EXPECT_EQ(f.presenter.notes, std::vector<std::string>{"Notes"});
}

TEST(UserMessages, ChineseTemplatesAreFormattedInFull) {
  UserMessagesFixture f(platform::StringTable::ForLanguage("zh_CN"));
  f.messages.ShowMessage(7071, platform::MakeFormatArgs(124u, 0u));
  ASSERT_EQ(f.presenter.boxes.size(), 1u);
  // Only the filled numbers are checked, so the Chinese wording itself is never compared.
  EXPECT_NE(f.presenter.boxes[0].text.find("124 / 0"), std::string::npos);
  EXPECT_EQ(f.presenter.boxes[0].style, 65u);
}

TEST(UserMessages, AccessLogFormatsTheTitleAndIndentsTheDetail) {
  UserMessagesFixture f;
  // One entry gives two lines: the title with 3 filled in ("WS3"), then the detail indented four
  // spaces. Each entry counts as one refresh.
  f.messages.AddAccessLog(7527, "/voices/ws1.wav", platform::MakeFormatArgs(3));
  ASSERT_EQ(f.app.GetAccessLog().GetLineCount(), 2);
  EXPECT_EQ(f.app.GetAccessLog().GetLine(0), "FM Voice Edit : WS3 Load");
  EXPECT_EQ(f.app.GetAccessLog().GetLine(1), "    /voices/ws1.wav");
  EXPECT_EQ(f.host.ui.accessLogChanges, 1);
}

TEST(UserMessages, AccessLogTakesNothingBeforeTheMainWindowExists) {
  UserMessagesFixture f;
  f.host.ui.mainWindow = false;
  f.messages.AddAccessLog(7515, "song.mmf", {});
  EXPECT_EQ(f.app.GetAccessLog().GetLineCount(), 0);
  EXPECT_EQ(f.host.ui.accessLogChanges, 0);
}

TEST(UserMessages, FullAccessLogDropsEntriesWithoutRefreshing) {
  UserMessagesFixture f;
  // 250 entries of two lines each fill the log to 500 lines and count 250 refreshes.
  for (int i = 0; i < 250; ++i) f.messages.AddAccessLog(7504, "song" + std::to_string(i) + ".mmf", {});
  EXPECT_EQ(f.app.GetAccessLog().GetLineCount(), 500);
  EXPECT_EQ(f.host.ui.accessLogChanges, 250);
  // A log that is full drops the whole entry: no line is added, there is no refresh, and the last
  // line stays that of song249.
  f.messages.AddAccessLog(7515, "late.mmf", {});
  EXPECT_EQ(f.app.GetAccessLog().GetLineCount(), 500);
  EXPECT_EQ(f.host.ui.accessLogChanges, 250);
  EXPECT_EQ(f.app.GetAccessLog().GetLine(499), "    song249.mmf");
}

TEST(UserMessages, BeepGoesToThePresenter) {
  UserMessagesFixture f;
  f.messages.Beep();
  EXPECT_EQ(f.presenter.beeps, 1);
}

}  // namespace
