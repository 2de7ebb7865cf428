/*
 * Checks CVListModelKZ3, a voice grid with two tabs: tab 0 addresses bank 124 and tab 1 addresses
 * bank 125, as the header texts show. The fixture sets chip mode 3, Tab makes a model on one tab,
 * and Selected clicks inside a cell. The clipboard state lives in the fixture's shell, so a Copy
 * from one model is what a later Paste or CanPaste on another model sees. The tests cover hit
 * testing, headers, cell texts and grey drum notes, the copy and paste rules, wave-id handling on
 * map pastes, the bank header menu and storing an edited voice.
 */
#include "voice/models/VListModelKZ3.h"

#include <gmock/gmock.h>

#include "song/NamedBlock.h"
#include "tests/voice/models/VamFixture.h"

namespace {

using ::testing::ElementsAre;
using Address = CVListModelKZ3::Address;

class VListModelKZ3Test : public vamtest::VamTest {
 protected:
  // Every test here runs with chip mode 3 unless it changes the host settings itself.
  VListModelKZ3Test() { host.settings.chipMode = 3; }

  CVListModelKZ3 Tab(int tab) {
    CVListModelKZ3 model;
    model.SetTab(tab);
    return model;
  }

  /// A cell of the tab selected by its column and row.
  CVListModelKZ3 Selected(int tab, int column, int row) {
    CVListModelKZ3 model = Tab(tab);
    // The grid starts at x 56 and y 85, with columns 225 px wide and rows 20 px high. The click
    // lands 10 px right of and 5 px below the cell's corner: column 2, row 4 gives (516, 170).
    model.Click(56 + column * 225 + 10, 85 + row * 20 + 5, 0, 0);
    return model;
  }

  // The enabled flags are collected in menu order so ElementsAre can compare them with one
  // expected list.
  static std::vector<bool> Enabled(const VListMenu& menu) {
    std::vector<bool> out;
    for (const VListMenuItem& item : menu) out.push_back(item.enabled);
    return out;
  }
};

TEST_F(VListModelKZ3Test, HitTestGivesTheVoiceOfTheCell) {
  struct Case {
    int tab, x, y;
    Address at;
  };
  // Worked: (516, 188) gives column (516-56)/225 = 2 and row (188-85)/20 = 5. Tab 0 stores these
  // as {124, 2, 5, -1}. Tab 1 moves them to the last two fields, {125, 0, 2, 5}. The point x = 56
  // + 10*225 lies just past the last column.
  const Case cases[] = {
      {0, 100, 90, {124, 0, 0, -1}},
      {0, 516, 188, {124, 2, 5, -1}},
      {1, 516, 188, {125, 0, 2, 5}},
      {0, 50, 90, {}},   // the label column
      {0, 100, 80, {}},  // the third header row
      {0, 56 + 10 * 225, 90, {}},
  };
  for (const Case& c : cases) {
    CVListModelKZ3 model = Tab(c.tab);
    model.Click(c.x, c.y, 0, 0);
    EXPECT_EQ(model.GetSelection(), c.at) << c.x << "," << c.y;
  }
  CVListModelKZ3 model = Tab(0);
  int row = -1;
  // The third and fourth arguments are added to the hit column and row: column 0 + 3 = 3, row 0 +
  // 120 = 120. Eight rows lower the row would be 8 + 120 = 128, and the call gives -1.
  EXPECT_EQ(model.HitTest(100, 90, 3, 120, &row), 3);
  EXPECT_EQ(row, 120);
  EXPECT_EQ(model.HitTest(100, 90 + 8 * 20, 3, 120, &row), -1);
}

TEST_F(VListModelKZ3Test, HeadersAndLabelsPerTab) {
  const CVListModelKZ3 normal = Tab(0);
  // The header number of column 3 is "3" on the normal tab and "4" on the drum tab. Row 0 is
  // labelled "1" on the normal tab and "0" on the drum tab.
  EXPECT_EQ(normal.HeaderText(0, 3, 1), "124");
  EXPECT_EQ(normal.HeaderText(1, 3, 1), "3");
  EXPECT_EQ(normal.CornerText(1), "Bank L");
  EXPECT_EQ(normal.CornerText(2), "Pch#");
  EXPECT_EQ(normal.RowLabel(0, 1), "1");
  const CVListModelKZ3 drum = Tab(1);
  EXPECT_EQ(drum.HeaderText(0, 3, 1), "125");
  EXPECT_EQ(drum.HeaderText(1, 3, 1), "4");
  EXPECT_EQ(drum.CornerText(1), "Pch#");
  EXPECT_EQ(drum.CornerText(2), "Note#");
  EXPECT_EQ(drum.RowLabel(0, 1), "0");
}

TEST_F(VListModelKZ3Test, CellTextsAndGreyDrumNotes) {
  library.GetVoiceBank().SetVoice(124, 1, 0, 0, Fm(124, 1, 0, 0));
  library.GetVoiceBank().SetVoice(124, 1, 1, 0, Fm(124, 1, 1, 4));
  library.GetVoiceBank().SetVoice(124, 1, 2, 0, Pcm(124, 1, 2, 10, 3));
  library.GetVoiceBank().SetVoice(125, 0, 2, 5, Fm(125, 0, 2, 0));
  library.GetVoiceBank().SetVoice(125, 0, 2, 40, Fm(125, 0, 2, 0));
  const CVListModelKZ3 normal = Tab(0);
  // CellOf takes the column, the row, the chip mode and the profile. On the normal tab, "F2", "F4"
  // and "P" come from the voices stored above.
  EXPECT_EQ(normal.CellOf(library, 1, 0, 3, 2).name, "Fm Voice");
  EXPECT_EQ(normal.CellOf(library, 1, 0, 3, 2).type, "F2");
  EXPECT_EQ(normal.CellOf(library, 1, 1, 3, 2).type, "F4");
  EXPECT_EQ(normal.CellOf(library, 1, 2, 3, 2).type, "P");
  EXPECT_EQ(normal.CellOf(library, 1, 3, 3, 2).name, "");
  EXPECT_EQ(normal.CellOf(library, 1, 3, 3, 2).type, "");
  const CVListModelKZ3 drum = Tab(1);
  EXPECT_EQ(drum.CellOf(library, 2, 5, 3, 2).name, "Fm Voice");
  EXPECT_EQ(drum.CellOf(library, 2, 5, 3, 2).type, "");  // outside 13..91
  EXPECT_EQ(drum.CellOf(library, 2, 40, 3, 2).type, "F2");
  struct Case {
    int chip, profile, note;
    unsigned back;
  };
  // Only chip 5 with profile 4 greys drum notes: 13 to 34 and 91 are grey, while 35 and 92 are
  // white. A grey cell has grey text as well; a white one has text 0.
  const Case cases[] = {{5, 4, 13, 0xF0F0F0}, {5, 4, 34, 0xF0F0F0}, {5, 4, 35, 0xFFFFFF}, {5, 4, 91, 0xF0F0F0},
                        {5, 4, 92, 0xFFFFFF}, {3, 4, 13, 0xFFFFFF}, {5, 2, 13, 0xFFFFFF}};
  for (const Case& c : cases) {
    const CVListModelKZ3::Cell cell = drum.CellOf(library, 0, c.note, c.chip, c.profile);
    EXPECT_EQ(cell.back, c.back) << c.chip << "/" << c.profile << " note " << c.note;
    EXPECT_EQ(cell.text, c.back == 0xF0F0F0 ? 0x808080u : 0u);
  }
  // The normal tab never greys, even for chip 5 with profile 4.
  EXPECT_EQ(normal.CellOf(library, 0, 13, 5, 4).back, 0xFFFFFFu);
}

TEST_F(VListModelKZ3Test, CopyAndPasteRules) {
  library.GetVoiceBank().SetVoice(124, 1, 0, 0, Fm(124, 1, 0, 2));
  // The copy source is tab 0, column 1, row 0. Pasting back onto that source is refused.
  CVListModelKZ3 model = Selected(0, 1, 0);
  EXPECT_FALSE(model.CanPaste(library, shell));
  ASSERT_TRUE(model.CanCopy(shell));
  model.Copy(library, shell);
  ASSERT_NE(shell.item, nullptr);
  // A copy from the list leaves kind 1 in the shell, and the paste test below shows that kind
  // keeps the wave header id.
  EXPECT_EQ(shell.kind, 1);
  struct Case {
    int tab, column, row;
    bool paste;
  };
  // Tab 0 accepts a paste in column 2 but not in column 0. On the drum tab, note 13 is accepted
  // but 12 is not, and column 0 is refused at any note tested.
  const Case cases[] = {{0, 2, 0, true}, {0, 0, 0, false}, {1, 2, 13, true}, {1, 2, 12, false}, {1, 0, 40, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Selected(c.tab, c.column, c.row).CanPaste(library, shell), c.paste) << c.tab << " " << c.column;
  }
  EXPECT_FALSE(Selected(1, 2, 92).CanCopy(shell));
  // With idle at 0, copying and pasting are both refused, and both items of the cell menu are
  // disabled.
  shell.idle = 0;
  EXPECT_FALSE(Selected(0, 2, 0).CanPaste(library, shell));
  EXPECT_FALSE(model.CanCopy(shell));
  EXPECT_THAT(Enabled(model.CellMenu(library, shell)), ElementsAre(false, false));
}

TEST_F(VListModelKZ3Test, ListCopyPastesAsItIs) {
  library.GetVoiceBank().SetVoice(124, 1, 0, 0, Pcm(124, 1, 0, 8, 5));
  CVListModelKZ3 from = Selected(0, 1, 0);
  from.Copy(library, shell);
  const CVListModelKZ3 to = Selected(1, 3, 20);
  // A kind-1 paste needs no document here. It stores the voice under the new address with its wave
  // header id 5 unchanged, marks the library and counts one voice update.
  ASSERT_EQ(to.Paste(library, nullptr, shell), 0);
  const CVoiceItem* stored = library.GetVoiceBank().FindVoice(125, 0, 3, 20);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetWaveHeaderId(), 5);
  EXPECT_EQ(library.IsModified(), 1);
  EXPECT_EQ(shell.voiceUpdates, 1);
}

TEST_F(VListModelKZ3Test, MapCopyTakesAFreeWaveIdAndTheSongsUserWaves) {
  Make(3);
  // The library's voice already uses wave 0, so the pasted kind-2 voice receives wave id 1 and
  // header id 1 rather than 0.
  library.GetVoiceBank().SetVoice(124, 1, 0, 0, Pcm(124, 1, 0, 8, 0));
  // Other samples than the library's wave 0, so the two stay apart.
  shell.SetClipVoiceItem(new CVoiceItem(Pcm(124, 1, 9, 9, 0)), 2);
  const CVListModelKZ3 to = Selected(0, 2, 4);
  ASSERT_EQ(to.Paste(library, doc.get(), shell), 0);
  const CVoiceItem* stored = library.GetVoiceBank().FindByProgram(124, 2, 4);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetWaveId(), 1);
  EXPECT_EQ(stored->GetWaveHeaderId(), 1);

  // The song holds wave 15. Pasting a voice that refers to it brings block 15, 64 bytes long, into
  // the library, and no block 23 appears.
  AddSongWave(15);
  shell.SetClipVoiceItem(new CVoiceItem(Fm(124, 1, 9, 4, {15, 1, 1, 1})), 2);
  ASSERT_EQ(Selected(0, 2, 5).Paste(library, doc.get(), shell), 0);
  ASSERT_NE(library.GetWaveBlock(15), nullptr);
  EXPECT_EQ(library.GetWaveBlock(15)->GetSize(), 64);
  EXPECT_EQ(library.GetWaveBlock(23), nullptr);
}

TEST_F(VListModelKZ3Test, MapCopyWithoutFreeWaveIdIsRefused) {
  // Every id from 0 to 127 is taken in LSB 5, so no free wave id remains. The paste gives 7070 and
  // shows that message once. It stores nothing and leaves the modified flag and the update count
  // untouched.
  for (int id = 0; id < 128; ++id) library.GetVoiceBank().SetVoice(124, 5, id, 0, Pcm(124, 5, id, 1, id));
  library.SetModified(0);
  shell.SetClipVoiceItem(new CVoiceItem(Pcm(124, 1, 9, 8, 0)), 2);
  EXPECT_EQ(Selected(0, 2, 4).Paste(library, nullptr, shell), 7070);
  EXPECT_THAT(host.messages.ShownIds(), ElementsAre(7070));
  EXPECT_EQ(library.GetVoiceBank().FindByProgram(124, 2, 4), nullptr);
  EXPECT_EQ(library.IsModified(), 0);
  EXPECT_EQ(shell.voiceUpdates, 0);
}

TEST_F(VListModelKZ3Test, BankHeaderChoosesTheBankOfTheBankCommands) {
  struct Case {
    int tab, profile, column;
    Address bank;
    bool importable;
  };
  const Case cases[] = {{0, 2, 0, {124, 0, 0, -1}, false}, {0, 2, 3, {124, 3, 0, -1}, true},
                        {1, 2, 0, {125, 0, 0, -1}, false}, {1, 2, 1, {125, 0, 1, -1}, false},
                        {1, 4, 1, {125, 0, 1, -1}, true},  {1, 2, 2, {125, 0, 2, -1}, true}};
  for (const Case& c : cases) {
    host.settings.outputProfile = c.profile;
    CVListModelKZ3 model = Tab(c.tab);
    // y 30 lies in the first header row, and the click is 100 px into the column.
    ASSERT_TRUE(model.SelectBankAt(56 + c.column * 225 + 100, 30, 0));
    EXPECT_EQ(model.GetBankSelection(), c.bank);
    const VListMenu menu = model.BankMenu();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].id, 32789);
    EXPECT_EQ(menu[0].label, "&Import from Bank Voice...");
    // Import is enabled on tab 0 only for column 3, not column 0. On the drum tab, column 2 is
    // enabled, while column 1 is enabled only under profile 4. The second item is always enabled.
    EXPECT_EQ(menu[0].enabled, c.importable) << c.tab << " " << c.column << " profile " << c.profile;
    EXPECT_EQ(menu[1].id, 32790);
    EXPECT_TRUE(menu[1].enabled);
  }
  CVListModelKZ3 model = Tab(0);
  EXPECT_FALSE(model.SelectBankAt(100, 50, 0));  // the second header row
  EXPECT_FALSE(model.SelectBankAt(30, 30, 0));   // the corner
}

TEST_F(VListModelKZ3Test, EditedVoiceIsStoredAndMarksTheLibrary) {
  const Address at{124, 2, 7, -1};
  // VoiceAt on an empty address gives a voice carrying the address's LSB, 2.
  CVoiceItem edited = CVListModelKZ3::VoiceAt(library, at);
  EXPECT_EQ(edited.GetBankLsb(), 2);
  edited.SetName("Edited");
  edited.SetAlgorithm(3);
  CVoiceItem* stored = CVListModelKZ3::StoreEditedVoice(library, at, edited);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored, library.GetVoiceBank().FindByProgram(124, 2, 7));
  EXPECT_STREQ(stored->GetName(), "Edited");
  EXPECT_EQ(library.IsModified(), 1);

  library.SetModified(0);
  // Storing the stored voice again, unchanged, leaves the modified flag at 0.
  CVListModelKZ3::StoreEditedVoice(library, at, *stored);
  EXPECT_EQ(library.IsModified(), 0);

  const Address fixed{124, 10, 7, -1};
  // An address with LSB 10 is refused: nothing is stored, and the result is nullptr.
  EXPECT_EQ(CVListModelKZ3::StoreEditedVoice(library, fixed, CVListModelKZ3::VoiceAt(library, fixed)), nullptr);
  EXPECT_EQ(library.GetVoiceBank().FindByProgram(124, 10, 7), nullptr);
}

}  // namespace
