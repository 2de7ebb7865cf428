/*
 * Checks CVListModel in two modes. Mode 1 is one table with the columns Default and Extended. Mode
 * 2 is ten bank columns on a normal tab and a drum tab. The fixture sets chip mode 1, and Mode
 * makes a model in the given mode. The tests cover layout, hit testing that refuses grid lines,
 * names capped at 16 characters, copy and paste through the shell, which menu items are greyed,
 * and scroll steps. Copy stores the entry or voice in the shell, where CanPaste and Paste read it.
 */
#include "voice/models/VListModel.h"

#include <gmock/gmock.h>

#include <cstring>

#include "tests/voice/models/VamFixture.h"
#include "uikit/ScrollSteps.h"

namespace {

using ::testing::ElementsAre;

class VListModelTest : public vamtest::VamTest {
 protected:
  VListModelTest() { host.settings.chipMode = 1; }

  CVListModel Mode(int mode) {
    CVListModel model;
    model.SetMode(mode);
    return model;
  }

  static std::vector<bool> Enabled(const VListMenu& menu) {
    std::vector<bool> out;
    for (const VListMenuItem& item : menu) out.push_back(item.enabled);
    return out;
  }
};

TEST_F(VListModelTest, LayoutByMode) {
  // Mode 1 has no tab strip, so the tab height is 0, and its columns are 0 and 1; a third header
  // is empty.
  const CVListModel one = Mode(1);
  EXPECT_EQ(one.GetTabCount(), 1);
  EXPECT_EQ(one.GetTabHeight(), 0);
  EXPECT_EQ(one.GetLastColumn(), 1);
  EXPECT_EQ(one.ColumnHeader(0), "Default");
  EXPECT_EQ(one.ColumnHeader(1), "Extended");
  EXPECT_EQ(one.ColumnHeader(2), "");

  CVListModel two = Mode(2);
  EXPECT_EQ(two.GetTabCount(), 2);
  EXPECT_EQ(two.TabLabel(1), "Drum");
  EXPECT_EQ(two.GetTabHeight(), 25);
  EXPECT_EQ(two.GetLastColumn(), 9);
  EXPECT_EQ(two.ColumnHeader(1), "Bank 1 (default)");
  EXPECT_EQ(two.ColumnHeader(9), "Bank 9 (user)");
  // On the drum tab, banks start at 128, so column 9 is bank 128 + 9 = 137.
  two.SetTab(1);
  EXPECT_EQ(two.ColumnHeader(0), "Bank 128 (default)");
  EXPECT_EQ(two.ColumnHeader(2), "Bank 130 (user)");
  EXPECT_EQ(two.BankOf(9), 137);
}

TEST_F(VListModelTest, HitTestFindsCellsAndRefusesLines) {
  struct Case {
    int mode, x, y, vPos, column, row;
  };
  // In mode 1, row 0 is at y 30, and the line under it is at y 40. In mode 2 the 25 px tab strip
  // moves row 0 to y 50 and its line to 65. vPos is added to the row, so 127 plus the next row
  // passes the last row and gives -1.
  const Case cases[] = {
      {1, 200, 30, 0, 1, 0},     // the "Extended" column, first row
      {1, 100, 30, 0, 0, 0},
      {1, 200, 40, 0, -1, -1},   // a horizontal grid line
      {1, 200, 10, 0, -1, -1},   // the header
      {1, 40, 30, 0, -1, -1},    // the label column
      {1, 320, 30, 0, -1, -1},   // right of the last column
      {1, 100, 30, 5, 0, 5},     // scrolled
      {1, 100, 45, 127, -1, -1}, // below row 127
      {2, 100, 50, 0, 0, 0},     // below the tab strip and header
      {2, 100, 65, 0, -1, -1},   // the line under row 0
      {2, 100, 40, 0, -1, -1},   // the header under the strip
  };
  for (const Case& c : cases) {
    const CVListModel model = Mode(c.mode);
    // row starts at 99, so a miss shows that HitTest writes -1 itself.
    int row = 99;
    EXPECT_EQ(model.HitTest(c.x, c.y, 0, c.vPos, &row), c.column) << c.mode << " " << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.mode << " " << c.x << "," << c.y;
  }
}

TEST_F(VListModelTest, ClickOnGridLineClearsSelection) {
  CVListModel model = Mode(1);
  model.Click(200, 30, 0, 0);
  EXPECT_EQ(model.GetSelectedColumn(), 1);
  EXPECT_EQ(model.GetSelectedRow(), 0);
  // A click on a grid line clears the selection it does not hit.
  model.Click(200, 60, 0, 0);
  EXPECT_FALSE(model.HasSelection());
}

TEST_F(VListModelTest, NamesReadAtMostSixteenCharacters) {
  uint8_t* entry = library.GetVoiceTableEntry(1, 4);
  // The 17 bytes hold no terminator within 16, so the text stops at the 16th character.
  std::memcpy(entry, "ABCDEFGHIJKLMNOPQ", 17);
  const CVListModel one = Mode(1);
  EXPECT_EQ(one.CellText(library, 1, 4), "ABCDEFGHIJKLMNOP");

  CVoice2 voice;
  // The remaining bytes of the 16-byte name are zero, so the text ends after "Piano". Column 3 has
  // no voice at program 7 and reads empty.
  const uint8_t name[16] = {'P', 'i', 'a', 'n', 'o'};
  voice.SetName(name);
  library.SetVoice2(130, 7, voice);
  CVListModel two = Mode(2);
  two.SetTab(1);
  EXPECT_EQ(two.CellText(library, 2, 7), "Piano");
  EXPECT_EQ(two.CellText(library, 3, 7), "");
}

TEST_F(VListModelTest, Gen1PasteOnlyIntoExtended) {
  CVListModel model = Mode(1);
  std::memcpy(library.GetVoiceTableEntry(0, 2), "Organ", 6);
  // Rows are 20 px apart from y 30, so y 70 is program 2 and y 90 is program 3.
  model.Click(100, 70, 0, 0);  // Default, program 2
  ASSERT_TRUE(model.CanCopy(library, shell));
  ASSERT_TRUE(model.Copy(library, shell));
  EXPECT_TRUE(shell.hasEntry);
  EXPECT_FALSE(model.CanPaste(shell));
  model.Click(200, 90, 0, 0);  // Extended, program 3
  ASSERT_TRUE(model.CanPaste(shell));
  ASSERT_TRUE(model.Paste(library, shell));
  // The paste copies the 33-byte entry of Default program 2 into Extended program 3.
  EXPECT_EQ(0, std::memcmp(library.GetVoiceTableEntry(1, 3), library.GetVoiceTableEntry(0, 2), 33));
  EXPECT_EQ(shell.voiceUpdates, 1);
}

TEST_F(VListModelTest, Gen2CopiesVoicesAndPastesIntoUserBanks) {
  CVListModel model = Mode(2);
  // Column 0 is bank 0, and a cleared voice there cannot be copied until it has a name and an
  // algorithm.
  model.Click(100, 50, 0, 0);  // bank 0, program 0: a cleared voice
  EXPECT_FALSE(model.CanCopy(library, shell));
  CVoice2 voice;
  voice.SetNameText("Bass");
  voice.SetAlgorithm(1);
  library.SetVoice2(0, 0, voice);
  ASSERT_TRUE(model.CanCopy(library, shell));
  model.Copy(library, shell);
  ASSERT_NE(shell.voice2, nullptr);
  model.Click(200, 50, 0, 0);  // bank 1: default
  EXPECT_FALSE(model.CanPaste(shell));
  // Bank columns are 128 px wide here, so this x falls in column 2, a user bank that accepts the
  // paste, while column 1 refuses it.
  model.Click(56 + 2 * 128 + 5, 70, 0, 0);  // bank 2, program 1
  ASSERT_TRUE(model.Paste(library, shell));
  const CVoice2* stored = library.GetVoice2List().Find(2, 1);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetAlgorithm(), 1);
  EXPECT_EQ(library.IsModified(), 1);
}

TEST_F(VListModelTest, CellMenuGreysByRules) {
  CVListModel model = Mode(1);
  model.Click(200, 30, 0, 0);
  VListMenu menu = model.CellMenu(library, shell);
  std::vector<int> ids;
  for (const VListMenuItem& item : menu) ids.push_back(item.id);
  // Id 0 is the separator. A clip entry in the shell enables the sixth item, and idle at 0
  // disables the fifth and sixth.
  EXPECT_THAT(ids, ElementsAre(57643, 57644, 0, 57635, 57634, 57637));
  EXPECT_THAT(Enabled(menu), ElementsAre(false, false, true, false, true, false));
  shell.hasEntry = true;
  EXPECT_THAT(Enabled(model.CellMenu(library, shell)), ElementsAre(false, false, true, false, true, true));
  shell.idle = 0;
  EXPECT_THAT(Enabled(model.CellMenu(library, shell)), ElementsAre(false, false, true, false, false, false));
}

TEST_F(VListModelTest, ScrollSteps) {
  const CVListModel model = Mode(2);
  // A page moves four rows: 10 becomes 14. The steps stop at 0 and 127, and Bottom goes to 127. A
  // column page with 3 visible moves 3, Bottom goes to 9, and mode 1 stops at column 1.
  EXPECT_EQ(CVListModel::ScrollRow(scroll::kPageDown, 10, 0), 14);
  EXPECT_EQ(CVListModel::ScrollRow(scroll::kPageUp, 2, 0), 0);
  EXPECT_EQ(CVListModel::ScrollRow(scroll::kBottom, 0, 0), 127);
  EXPECT_EQ(CVListModel::ScrollRow(scroll::kLineDown, 127, 0), 127);
  EXPECT_EQ(model.ScrollColumn(scroll::kPageDown, 0, 0, 3), 3);
  EXPECT_EQ(model.ScrollColumn(scroll::kBottom, 0, 0, 3), 9);
  EXPECT_EQ(Mode(1).ScrollColumn(scroll::kLineDown, 1, 0, 1), 1);
}

}  // namespace
