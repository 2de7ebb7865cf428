// The voice library: lookups, marked setters, user waves and the default voices by chip mode.
#include "TestPaths.h"
#include "song/VoiceLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/testing/FakeHost.h"
#include "platform/io/FileIo.h"
#include "platform/io/Paths.h"
#include "song/MemStream.h"
#include "song/NamedBlock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Only the name and algorithm are set. The tests use the name to tell which file or copy a voice
// came from, and use algorithm 4 to tell an original from its fixed copy, which the library gives
// algorithm 0.
CVoiceItem Fm(const char* name, int algorithm = 0) {
  CVoiceItem item;
  item.SetName(name);
  item.SetAlgorithm(static_cast<uint8_t>(algorithm));
  return item;
}

// A PCM voice carrying wave id 1, header id 1 and three samples. Two such voices hold identical
// samples, which the wave-sharing test relies on.
CVoiceItem RamPcm(const char* name) {
  CVoiceItem item;
  item.SetName(name);
  item.SetPcmFlag(1);
  item.SetWaveId(1);
  item.SetWaveHeaderId(1);
  const uint8_t samples[] = {1, 2, 3};
  item.SetWaveSamples(samples, 3);
  return item;
}

// The first byte marks the block so that stored copies can be told apart. Callers pass the slot
// number, or 7, 8 or 9 for replaced or planted waves.
CNamedBlock Wave(uint8_t first) {
  CNamedBlock block;
  const uint8_t data[] = {first, 2, 3, 4};
  block.SetData(data, 4);
  return block;
}

// A temporary program folder, removed at the end.
class ProgramFolder {
 public:
  ProgramFolder() {
    // The folder is named after this object's address, so two live folders never share a path.
    m_path = std::filesystem::temp_directory_path() /
             ("VoiceLibraryTest-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(m_path);
  }
  ~ProgramFolder() { std::filesystem::remove_all(m_path); }
  // Gives the path with a trailing '/', the form the tests assign to host.settings.appDir.
  std::string Dir() const { return m_path.string() + "/"; }
  void Write(const char* name, const Bytes& bytes) const {
    // ASSERT_TRUE in a void helper ends only this helper, not the calling test, so a failed write
    // shows up as a failure at the later load.
    ASSERT_TRUE(platform::WriteFileAtomic((m_path / name).string(), bytes));
  }

 private:
  std::filesystem::path m_path;
};

// A default bank whose melody voice 0 carries the file's name, with a PCM voice, a drum voice,
// a four-operator voice at program 5 and user waves 15, 23 and 30.
Bytes DefaultBank(const char* name) {
  CVoiceBank bank;
  // Melody voice 0 is named after the file, so a test can read back which of the default files the
  // library chose.
  bank.SetVoice(124, 0, 0, 0, Fm(name));
  bank.SetVoice(124, 0, 5, 0, Fm("four", 4));
  bank.SetVoice(125, 0, 0, 36, Fm("kick"));
  bank.SetVoice(124, 0, 9, 0, RamPcm("pcm"));
  // Slot 30 goes into every bank too, yet the loader is expected never to return it.
  for (int slot : {15, 23, 30}) {
    const CNamedBlock wave = Wave(static_cast<uint8_t>(slot));
    bank.SetWaveSlot(slot, &wave);
  }
  CMemStream out;
  bank.SaveChunks(out, true);
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

Bytes UserBank() {
  CVoiceBank bank;
  // The user voice sits at bank LSB 1, program 3. Its presence shows whether DefKZ3_U.vk3 was
  // merged.
  bank.SetVoice(124, 1, 3, 0, Fm("user"));
  CMemStream out;
  bank.SaveChunks(out, true);
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

TEST(VoiceLibrary, DefaultBankFollowsProfileAndModeSetting) {
  ProgramFolder folder;
  for (const char* name : {"DefKZ3_16.vk3", "DefKZ3_32.vk3", "DefKZ3P_16.vk3", "DefKZ3P_32.vk3"}) {
    folder.Write(name, DefaultBank(name));
  }
  folder.Write("DefKZ3_U.vk3", UserBank());
  struct Case {
    int profile;
    int setting;  // -1: absent
    const char* file;
    bool pcmKept;
  };
  // Profile 2 picks _32 for settings 1 and 2 and _16 otherwise, including an absent setting and 3.
  // Profiles 4 and 6 pick the P files and drop the PCM voice, user bank and user waves. Profile 8
  // with setting 2 behaves as profile 2.
  const Case cases[] = {
      {2, 1, "DefKZ3_32.vk3", true},   {2, 2, "DefKZ3_32.vk3", true},
      {2, -1, "DefKZ3_16.vk3", true},  {2, 0, "DefKZ3_16.vk3", true},
      {2, 3, "DefKZ3_16.vk3", true},   {4, -1, "DefKZ3P_16.vk3", false},
      {6, 1, "DefKZ3P_32.vk3", false}, {8, 2, "DefKZ3_32.vk3", true},
  };
  for (const Case& c : cases) {
    // Every failure in the loop is labelled with the case's profile and setting.
    SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.setting));
    platform::FakeHost host;
    host.settings.appDir = folder.Dir();
    host.settings.outputProfile = c.profile;
    // With -1 nothing is written, so the library reads a profile that lacks the key.
    if (c.setting >= 0) host.profile.WriteProfileInt("Setting", "KZ-3_ModeSetting", c.setting);
    CVoiceLibrary library;
    ASSERT_TRUE(library.LoadDefaultVoices());
    CVoiceBank& bank = library.GetVoiceBank();
    ASSERT_NE(bank.FindByProgram(124, 0, 0), nullptr);
    EXPECT_STREQ(bank.FindByProgram(124, 0, 0)->GetName(), c.file);
    EXPECT_EQ(bank.FindByProgram(124, 0, 9) != nullptr, c.pcmKept);
    // The user bank of the other profiles is absent, which is no error.
    EXPECT_EQ(bank.FindByProgram(124, 1, 3) != nullptr, c.pcmKept);
    // User waves 15 and 23 come over; the FM-only banks carry none.
    EXPECT_EQ(library.GetWaveBlock(15) != nullptr, c.pcmKept);
    EXPECT_EQ(library.GetWaveBlock(23) != nullptr, c.pcmKept);
    // Slots 30 and 31 stay empty whatever the file held.
    EXPECT_EQ(library.GetWaveBlock(30), nullptr);
    EXPECT_EQ(library.GetWaveBlock(31), nullptr);
  }
}

TEST(VoiceLibrary, DefaultBankWithARecordCutInALaterChunkStillLoads) {
  ProgramFolder folder;
  Bytes file = DefaultBank("bank");
  // A further voice chunk whose only record stops inside its header.
  const Bytes cut = {'F', 'M', 'K', '3', 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.insert(file.end(), cut.begin(), cut.end());
  folder.Write("DefKZ3_16.vk3", file);
  platform::FakeHost host;
  host.settings.appDir = folder.Dir();
  CVoiceLibrary library;
  ASSERT_TRUE(library.LoadDefaultVoices());
  CVoiceBank& bank = library.GetVoiceBank();
  ASSERT_NE(bank.FindByProgram(124, 0, 0), nullptr);
  EXPECT_STREQ(bank.FindByProgram(124, 0, 0)->GetName(), "bank");
  EXPECT_NE(bank.FindByProgram(124, 0, 9), nullptr);
  EXPECT_NE(library.GetWaveBlock(15), nullptr);
}

TEST(VoiceLibrary, DefaultBankGainsTheFixedBankCopies) {
  ProgramFolder folder;
  folder.Write("DefKZ3_16.vk3", DefaultBank("bank"));
  platform::FakeHost host;
  host.settings.appDir = folder.Dir();
  CVoiceLibrary library;
  ASSERT_TRUE(library.LoadDefaultVoices());
  CVoiceBank& bank = library.GetVoiceBank();
  // Program 5's four-operator voice gains a copy at bank LSB 10 with algorithm 0 and the same
  // name, while the original keeps algorithm 4.
  const CVoiceItem* copy = bank.FindByProgram(124, 10, 5);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetAlgorithm(), 0);
  EXPECT_STREQ(copy->GetName(), "four");
  EXPECT_EQ(bank.FindByProgram(124, 0, 5)->GetAlgorithm(), 4);
  // The drum at program 0, note 36 is copied to program 10, note 36 and marked as fixed bank.
  ASSERT_NE(bank.FindVoice(125, 0, 10, 36), nullptr);
  EXPECT_STREQ(bank.FindVoice(125, 0, 10, 36)->GetName(), "kick");
  EXPECT_TRUE(bank.FindVoice(125, 0, 10, 36)->IsFixedBank());
  EXPECT_FALSE(copy->IsUserEditable());
  // Neither the defaults nor their fixed copies are saved with the library's voices: only the
  // user waves are.
  CMemStream out;
  ASSERT_TRUE(library.SaveVoiceBank(out));
  ASSERT_GE(out.GetSize(), 4);
  // The saved stream opens with the four bytes F W K 3, which shows that no voice chunk from the
  // defaults was written.
  EXPECT_EQ(Bytes(out.GetData(), out.GetData() + 4), (Bytes{'F', 'W', 'K', '3'}));
}

TEST(VoiceLibrary, FixedBankCopiesReplaceVoicesAlreadyAtTheirAddress) {
  // A default bank that holds voices at the fixed addresses already: the copies take their
  // place, one voice an address.
  CVoiceBank file;
  file.SetVoice(124, 0, 5, 0, Fm("four", 4));
  file.SetVoice(124, 10, 5, 0, Fm("old melody", 2));
  file.SetVoice(125, 0, 0, 36, Fm("kick"));
  file.SetVoice(125, 0, 10, 36, Fm("old drum"));
  CMemStream image;
  file.SaveChunks(image, true);
  ProgramFolder folder;
  folder.Write("DefKZ3_16.vk3", Bytes(image.GetData(), image.GetData() + image.GetSize()));
  platform::FakeHost host;
  host.settings.appDir = folder.Dir();
  CVoiceLibrary library;
  ASSERT_TRUE(library.LoadDefaultVoices());
  int melodies = 0, drums = 0;
  CVoiceBankIter it(library.GetVoiceBank());
  // The loop counts every item at each fixed address, so a leftover stored voice would raise a
  // count to 2.
  while (const CVoiceItem* item = it.NextItem()) {
    if (item->GetBankMsb() == 124 && item->GetBankLsb() == 10 && item->GetProgram() == 5) {
      ++melodies;
      EXPECT_STREQ(item->GetName(), "four");
      EXPECT_EQ(item->GetAlgorithm(), 0);
    }
    if (item->GetBankMsb() == 125 && item->GetProgram() == 10 && item->GetNote() == 36) {
      ++drums;
      EXPECT_STREQ(item->GetName(), "kick");
    }
  }
  EXPECT_EQ(melodies, 1);
  EXPECT_EQ(drums, 1);
}

TEST(VoiceLibrary, MissingOrBrokenBanksFailChipModeThree) {
  ProgramFolder folder;
  platform::FakeHost host;
  // One host serves all three scopes. Only the folder's files and chipMode change between them.
  host.settings.appDir = folder.Dir();
  {
    CVoiceLibrary library;
    // With no files at all, loading fails.
    EXPECT_FALSE(library.LoadDefaultVoices());
  }
  folder.Write("DefKZ3_16.vk3", DefaultBank("bank"));
  // A valid default file paired with a broken user bank still makes the whole load fail.
  folder.Write("DefKZ3_U.vk3", Bytes{'F', 'M', 'K', '3', 0, 0, 0, 9, 1});
  {
    CVoiceLibrary library;
    EXPECT_FALSE(library.LoadDefaultVoices());
  }
  host.settings.chipMode = 5;
  {
    CVoiceLibrary library;
    // In chip mode 5 the load succeeds without reading any bank, leaving it empty.
    EXPECT_TRUE(library.LoadDefaultVoices());
    EXPECT_EQ(library.GetVoiceBank().GetCount(), 0);
  }
}

TEST(VoiceLibrary, ChipModesOneAndTwo) {
  ProgramFolder folder;
  platform::FakeHost host;
  host.settings.appDir = folder.Dir();
  host.settings.chipMode = 1;
  CVoiceLibrary library;
  // A mark put into the live voice table must reach the copy table once chip mode 1 loads.
  library.GetVoiceTable().GetEntry(3)[0] = 0x5A;
  EXPECT_TRUE(library.LoadDefaultVoices());
  EXPECT_EQ(library.GetCopyVoiceTable().GetEntry(3)[0], 0x5A);

  host.settings.chipMode = 2;
  // In chip mode 2 a missing DefKZ2FM.vkz is not an error, and the list stays empty.
  EXPECT_TRUE(library.LoadDefaultVoices());  // no file: still true
  EXPECT_EQ(library.GetVoice2List().GetCount(), 0);
  CVoice2List list;
  CVoice2 v;
  v.SetNameText("fm");
  v.SetOpAR(1, 15);
  list.Set(0, 0, v);
  CMemStream out;
  list.WriteChunks(out);
  folder.Write("DefKZ2FM.vkz", Bytes(out.GetData(), out.GetData() + out.GetSize()));
  // The same library loads again, and now picks up the single voice written to the folder.
  EXPECT_TRUE(library.LoadDefaultVoices());
  EXPECT_EQ(library.GetVoice2List().GetCount(), 1);
  EXPECT_EQ(library.GetVoice2(0, 0)->GetOpAR(1), 15);
}

TEST(VoiceLibrary, LookupsFallBackToClearedWorkRecords) {
  platform::FakeHost host;
  CVoiceLibrary library;
  library.GetVoiceBank().SetVoice(124, 0, 7, 0, Fm("seven"));
  // Both note 255 and note 60 find the melody voice at program 7.
  EXPECT_STREQ(library.FindOrCreateVoice(124, 0, 7, 255)->GetName(), "seven");
  EXPECT_STREQ(library.FindOrCreateVoice(124, 0, 7, 60)->GetName(), "seven");

  // A missing address gives a work record, not a new bank entry. It is cleared and carries the
  // asked bank and program, with note 0 when 255 was passed.
  CVoiceItem* work = library.FindOrCreateVoice(124, 0, 8, 255);
  ASSERT_NE(work, nullptr);
  EXPECT_STREQ(work->GetName(), "");
  EXPECT_EQ(work->GetBankMsb(), 124);
  EXPECT_EQ(work->GetBankLsb(), 0);
  EXPECT_EQ(work->GetProgram(), 8);
  EXPECT_EQ(work->GetNote(), 0);
  work->SetName("dirty");
  CVoiceItem* drum = library.FindOrCreateVoice(125, 0, 0, 40);
  // The same work record is handed back and cleared again: "dirty" is gone and the new note 40 is
  // set. The bank still holds only one voice.
  EXPECT_EQ(drum, work);
  EXPECT_STREQ(drum->GetName(), "");
  EXPECT_EQ(drum->GetNote(), 40);
  EXPECT_EQ(library.GetVoiceBank().GetCount(), 1);

  CVoice2* v2 = library.GetVoice2(3, 4);
  v2->SetFB(5);
  // An absent CVoice2 is a scratch record. An edit does not survive the next GetVoice2, and
  // nothing is added to the list.
  EXPECT_EQ(library.GetVoice2(3, 4)->GetFB(), 0);
  EXPECT_EQ(library.GetVoice2List().GetCount(), 0);
}

TEST(VoiceLibrary, SettersMarkTheLibraryAndTheDocument) {
  platform::FakeHost host;
  CVoiceLibrary library;
  EXPECT_EQ(library.GetFirstField(), 0);
  library.SetVoice(125, 0, 1, 40, Fm("d"));
  // The first setter raises the library's first field from 0 to 1 and adds one to the document's
  // modified count.
  EXPECT_EQ(library.GetFirstField(), 1);
  EXPECT_EQ(host.ui.documentModified, 1);
  EXPECT_EQ(library.SetModified(0), 1);
  library.SetVoiceByProgram(124, 1, 2, Fm("m"));
  CVoice2 v;
  library.SetVoice2(1, 2, v);
  // Two more setters bring the count from 1 to 3, one per setter.
  EXPECT_EQ(host.ui.documentModified, 3);
  EXPECT_EQ(library.SetModified(0), 1);
  EXPECT_NE(library.GetVoiceBank().FindVoice(125, 0, 1, 40), nullptr);
  EXPECT_NE(library.GetVoiceBank().FindByProgram(124, 1, 2), nullptr);
  EXPECT_NE(library.GetVoice2List().Find(1, 2), nullptr);
  // Wave blocks change no voice and mark nothing.
  library.SetWaveBlock(3, Wave(1));
  EXPECT_EQ(host.ui.documentModified, 3);
}

TEST(VoiceLibrary, UserWavesAreOwnedCopiesAndGoIntoTheSavedBank) {
  platform::FakeHost host;
  CVoiceLibrary library;
  CNamedBlock wave = Wave(7);
  // The library stores its own copy, so its pointer differs from the caller's block.
  EXPECT_TRUE(library.SetWaveBlock(15, wave));
  EXPECT_NE(library.GetWaveBlock(15), &wave);
  EXPECT_EQ(library.GetWaveBlock(15)->GetData()[0], 7);
  EXPECT_TRUE(library.SetWaveBlock(15, Wave(8)));
  EXPECT_EQ(library.GetWaveBlock(15)->GetData()[0], 8);
  // Slot 32 is refused. Slots up to 31 appear in other tests.
  EXPECT_FALSE(library.SetWaveBlock(32, wave));
  EXPECT_EQ(library.GetWaveBlock(32), nullptr);

  const CNamedBlock stale = Wave(9);
  // A wave put straight into the bank, bypassing the library, does not survive a save.
  library.GetVoiceBank().SetWaveSlot(3, &stale);  // emptied by the save: the library has none
  library.SetVoice(124, 1, 0, 0, Fm("user"));
  CMemStream out;
  ASSERT_TRUE(library.SaveVoiceBank(out));
  CVoiceBank back;
  ASSERT_TRUE(back.LoadBytes(out.GetData(), static_cast<uint32_t>(out.GetSize()), 0));
  // Only the user voice and wave 15, holding its latest data 8, return after the round trip.
  EXPECT_EQ(back.GetCount(), 1);
  ASSERT_NE(back.GetWaveSlot(15), nullptr);
  EXPECT_EQ(back.GetWaveSlot(15)->GetData()[0], 8);
  EXPECT_EQ(back.GetWaveSlot(3), nullptr);

  EXPECT_TRUE(library.DeleteWaveBlock(15));
  EXPECT_EQ(library.GetWaveBlock(15), nullptr);
  // Deleting an empty slot still answers true.
  EXPECT_TRUE(library.DeleteWaveBlock(15));
}

TEST(VoiceLibrary, SharesIdenticalWavesOnlyInChipModesThreeAndFive) {
  for (int mode : {1, 2, 3, 5}) {
    SCOPED_TRACE(mode);
    platform::FakeHost host;
    host.settings.chipMode = mode;
    CVoiceLibrary library;
    CVoiceItem a = RamPcm("a");
    a.SetWaveId(4);
    a.SetWaveHeaderId(4);
    library.GetVoiceBank().SetVoice(125, 0, 1, 20, a);
    library.GetVoiceBank().SetVoice(125, 0, 1, 21, RamPcm("b"));
    // Voice a carries wave id 4 and b carries id 1, with equal samples. In modes 3 and 5 sharing
    // repoints a to 1, while modes 1 and 2 leave it at 4. The call answers true in all four modes.
    EXPECT_TRUE(library.ShareIdenticalWaves(a));
    const int expected = (mode == 3 || mode == 5) ? 1 : 4;
    EXPECT_EQ(library.GetVoiceBank().FindVoice(125, 0, 1, 20)->GetWaveId(), expected);
  }
}

TEST(VoiceLibrary, GenerationOneTablesAndSmallHelpers) {
  CVoiceLibrary library;
  library.GetFileVoiceTable().GetEntry(2)[0] = 0x11;
  library.GetVoiceTable().GetEntry(2)[0] = 0x22;
  // Flag 1 with index 0x102 reaches entry 2 of the file table, and flag 0 with index 2 reaches
  // entry 2 of the live table.
  EXPECT_EQ(library.GetVoiceTableEntry(1, 0x102)[0], 0x11);
  EXPECT_EQ(library.GetVoiceTableEntry(0, 2)[0], 0x22);
  // Flag 5 selects the file table and flag 0 the live table.
  EXPECT_EQ(&library.GetGen1VoiceTable(5), &library.GetFileVoiceTable());
  EXPECT_EQ(&library.GetGen1VoiceTable(0), &library.GetVoiceTable());
  EXPECT_EQ(library.GetBankBaseIndex(7), 0);
  EXPECT_EQ(IsValueOne(1), 1);
  EXPECT_EQ(IsValueOne(2), 0);
  EXPECT_EQ(ReturnTrue3(0, 0, 0), 1);
}

// The files the build generates beside the executable.
TEST(VoiceLibrary, LoadsTheGeneratedDefaultVoices) {
  struct Case {
    int profile;
    int setting;
    bool fourOp;
    bool userWaves;
  };
  const Case cases[] = {{2, 0, true, true}, {2, 1, false, true}, {4, 0, true, false},
                        {6, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.setting));
    platform::FakeHost host;
    // Reads the default files that the build puts in TRILLOT_BIN_DIR rather than files written by
    // the test.
    host.settings.appDir = TRILLOT_BIN_DIR;
    host.settings.outputProfile = c.profile;
    host.profile.WriteProfileInt("Setting", "KZ-3_ModeSetting", c.setting);
    CVoiceLibrary library;
    ASSERT_TRUE(library.LoadDefaultVoices());
    const CVoiceBank& bank = library.GetVoiceBank();
    // 414 voices: 128 melodies, their 128 fixed copies, and 79 drums (notes 13 to 91) at program 0
    // plus their 79 copies at program 10.
    EXPECT_EQ(bank.GetCount(), 2 * 128 + 2 * 79);
    bool anyFourOp = false;
    for (int program = 0; program < 128; ++program) {
      const CVoiceItem* voice = bank.FindByProgram(124, 0, program);
      const CVoiceItem* fixed = bank.FindByProgram(124, 10, program);
      ASSERT_TRUE(voice && fixed) << program;
      EXPECT_FALSE(voice->IsPcm());
      EXPECT_STRNE(voice->GetName(), "");
      EXPECT_STREQ(fixed->GetName(), voice->GetName());
      EXPECT_EQ(fixed->GetAlgorithm(), 0);
      EXPECT_TRUE(fixed->IsFixedBank());
      anyFourOp = anyFourOp || voice->GetOperatorCount() == 4;
    }
    // Four-operator voices appear only in the setting 0 cases, and user waves only for profile 2.
    EXPECT_EQ(anyFourOp, c.fourOp);
    for (int note = 0; note < 128; ++note) {
      const bool drum = note >= 13 && note <= 91;
      EXPECT_EQ(bank.FindVoice(125, 0, 0, note) != nullptr, drum) << note;
      EXPECT_EQ(bank.FindVoice(125, 0, 10, note) != nullptr, drum) << note;
    }
    for (int slot : {15, 23, 31}) {
      EXPECT_EQ(library.GetWaveBlock(slot) != nullptr, c.userWaves) << slot;
    }
  }
}

TEST(VoiceLibrary, GeneratedFilesOfChipModesOneAndTwoLoad) {
  const auto table = platform::ReadWholeFile(platform::JoinPath(TRILLOT_BIN_DIR, "DefaultVoice.dat"));
  ASSERT_TRUE(table);
  // 128 entries of 32 bytes each: 4096 bytes.
  ASSERT_EQ(table->size(), 128u * 32u);
  // The const_cast is needed because CMemStream takes a non-const pointer to the file's bytes.
  CMemStream stream(const_cast<uint8_t*>(table->data()), static_cast<int32_t>(table->size()),
                    false);
  CVoiceLibrary library;
  ReadVoiceTable(library.GetVoiceTable(), stream);
  EXPECT_EQ(library.GetVoiceTable().GetBank(), 1);
  for (int i = 0; i < 128; ++i) {
    EXPECT_NE(library.GetVoiceTable().GetEntry(i)[0], 0) << i;  // every entry is named
    EXPECT_GT(library.GetVoiceTable().GetAR(i, CVoiceTable1::kCarrier), 0) << i;
  }

  platform::FakeHost host;
  host.settings.appDir = TRILLOT_BIN_DIR;
  host.settings.chipMode = 2;
  ASSERT_TRUE(library.LoadDefaultVoices());
  const CVoice2List& list = library.GetVoice2List();
  // 207 entries: 128 programs in bank 0 and 79 drum notes, 13 to 91, under 128.
  EXPECT_EQ(list.GetCount(), 128 + 79);
  for (int program = 0; program < 128; ++program) EXPECT_NE(list.Find(0, program), nullptr);
  for (int note = 13; note <= 91; ++note) EXPECT_NE(list.Find(128, note), nullptr) << note;
}

}  // namespace
