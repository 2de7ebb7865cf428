// Tests of the converter result and note reporters.
#include "app/core/ConverterReports.h"

#include <gtest/gtest.h>

#include "app/CnvParam.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/strings/StringTable.h"

namespace {

// Joins the string-table texts of the ids in the order given. An id the table lacks adds nothing,
// so a missing text makes the expected string shorter instead of failing here.
std::string TextOf(std::initializer_list<int> ids) {
  std::string text;
  for (int id : ids) text += platform::strings().Find(id).value_or("");
  return text;
}

// Each case checks the id that ConvertResultMessageId picks, and that ReportConvertResult shows
// exactly that one box and returns its answer. An id of 0 means no box and a return of 0.
TEST(ConverterReports, ConvertResultMessages) {
  struct Case {
    const char* name;
    int kind;
    uint32_t result;
    uint32_t flags;
    int id;
  };
  // Results with bit 31 set pick by their low bit, and 0x80000003, with two low bits, picks
  // nothing. With no low bit the flags decide: 0x02040000 (bits 18 and 25) gives 7100, and
  // 0x0A000000 (bits 25 and 27) gives 7099, so bit 18 ranks above 27 and 27 above 25. For
  // 0x80000040 the kind decides: 0, 4 and 7 give 7109, 1, 5, 8, 17 and 18 give 7110, and 9 gives
  // none. A success value or 0 shows nothing whatever the flags.
  const Case cases[] = {
      {"bit 18 wins", 8, 0x80000000, 0x02040000, 7100},
      {"bit 27", 8, 0x80000000, 0x0A000000, 7099},
      {"bit 25", 8, 0x80000000, 0x02000000, 7098},
      {"no bits", 8, 0x80000000, 0, 7101},
      {"destination", 8, 0x80000001, 0, 7102},
      {"format", 8, 0x80000002, 0, 7103},
      {"parameter", 8, 0x80000004, 0, 7104},
      {"event", 8, 0x80000008, 0, 7105},
      {"temporary buffer", 8, 0x80000010, 0, 7106},
      {"ram", 8, 0x80000020, 0, 7108},
      {"smf type kind 0", 0, 0x80000040, 0, 7109},
      {"smf type kind 4", 4, 0x80000040, 0, 7109},
      {"smf type kind 7", 7, 0x80000040, 0, 7109},
      {"contents type kind 1", 1, 0x80000040, 0, 7110},
      {"contents type kind 5", 5, 0x80000040, 0, 7110},
      {"contents type kind 8", 8, 0x80000040, 0, 7110},
      {"contents type kind 17", 17, 0x80000040, 0, 7110},
      {"contents type kind 18", 18, 0x80000040, 0, 7110},
      {"type for kind 9", 9, 0x80000040, 0, 0},
      {"too short", 8, 0x80000080, 0, 7111},
      {"no chunk", 8, 0x80000100, 0, 7147},
      {"other code", 8, 0x80000003, 0, 0},
      {"success", 8, 1234, 0x02040000, 0},
      {"binder failure", 8, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertResultMessageId(c.kind, c.result, c.flags), c.id);
    // A new host for each case starts with no shown boxes. The one scripted answer, 1, is what a
    // shown box hands back to ReportConvertResult.
    platform::FakeHost host;
    host.messages.answers = {1};
    EXPECT_EQ(ReportConvertResult(c.kind, c.result, c.flags), c.id == 0 ? 0 : 1);
    EXPECT_EQ(host.messages.ShownIds(), c.id == 0 ? std::vector<int>{} : std::vector<int>{c.id});
  }
}

// The optional fourth argument becomes the detail of the box, and an empty one stays empty. No
// answers are scripted here, yet both shown boxes return 1.
TEST(ConverterReports, AReasonIsOneMoreLineOfTheResultsBox) {
  platform::FakeHost host;
  EXPECT_EQ(ReportConvertResult(7, CNVERR_FAILED, 0, "The file ends before the end of track 1."), 1);
  EXPECT_EQ(ReportConvertResult(8, CNVERR_FORMAT, 0, ""), 1);
  // A result without a message shows no reason either.
  EXPECT_EQ(ReportConvertResult(9, CNVERR_SMFTYPE, 0, "The file is not a VELK file."), 0);
  // Only two boxes appear because kind 9 with CNVERR_SMFTYPE picks no message, the same as the
  // "type for kind 9" case above.
  ASSERT_EQ(host.messages.shown.size(), 2u);
  EXPECT_EQ(host.messages.shown[0].id, 7101);
  EXPECT_EQ(host.messages.shown[0].detail, "The file ends before the end of track 1.");
  EXPECT_EQ(host.messages.shown[1].id, 7103);
  EXPECT_EQ(host.messages.shown[1].detail, "");
}

// ConverterNoteIds gives an ordered list, and the order is compared. Bits 28 to 30 hold a value of
// 1 to 6, which adds 7121 and then one of 7115 to 7120. Value 7 adds nothing.
TEST(ConverterReports, NoteIdsByKindAndBits) {
  struct Case {
    const char* name;
    int kind;
    uint32_t flags;
    std::vector<int> ids;
  };
  // In the "velk order" case, 0x051A0000 | 0x10000000 sets bits 17, 19, 20, 24, 26 and 28. These
  // come out as 7113 (bit 24), 7114 (bit 26), 7121 and 7115 (value 1), 7122 (bit 17), and then
  // 7151 and 7123. With 0x03000000, bit 25 adds kNoteValuesDropped after 7113. Kind 20 only ever
  // gives 7123.
  const Case cases[] = {
      {"smf voice and tie", 7, 0x09000000, {7112, 7151}},
      {"smf ignores bits 17, 19, 20, 26 and 28-30", 7, 0x741A0000, {}},
      {"velk chunk and dropped notes", 8, 0x05000000, {7113, 7114}},
      {"velk values out of range dropped", 8, 0x03000000, {7113, kNoteValuesDropped}},
      {"trsig 1", 8, 0x10000000, {7121, 7115}},
      {"trsig 2", 17, 0x20000000, {7121, 7116}},
      {"trsig 3", 18, 0x30000000, {7121, 7117}},
      {"trsig 4", 8, 0x40000000, {7121, 7118}},
      {"trsig 5", 8, 0x50000000, {7121, 7119}},
      {"trsig 6 and fs", 8, 0x60020000, {7121, 7120, 7122}},
      {"trsig 7 adds nothing", 8, 0x70000000, {}},
      {"velk order", 8, 0x051A0000 | 0x10000000, {7113, 7114, 7121, 7115, 7122, 7151, 7123}},
      {"kind 20 mono only", 20, 0xFFFFFFFF, {7123}},
      {"kind 20 without the bit", 20, 0x01000000, {}},
      {"other kind", 9, 0xFFFFFFFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConverterNoteIds(c.kind, c.flags), c.ids);
  }
}

// Several notes share one box: its text is their texts joined in list order, with style 48.
TEST(ConverterReports, NotesShowInOneWarningBox) {
  platform::FakeHost host;
  EXPECT_EQ(ReportConverterNotes(8, 0x60020000), 1);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0].text, TextOf({7121, 7120, 7122}));
  EXPECT_EQ(host.messages.shown[0].style, 48u);
}

// The dropped-notes bit (26, note 7114) turns the box into style 49, and the call returns the
// scripted answer, here 2.
TEST(ConverterReports, DroppedNotesAskOkOrCancel) {
  platform::FakeHost host;
  host.messages.answers = {2};
  EXPECT_EQ(ReportConverterNotes(8, 0x04000000), 2);
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_EQ(host.messages.shown[0].style, 49u);
}

// Trsig value 7 gives kind 8 nothing to note, and kind 7 ignores bits 17 and 26. With no box shown
// the call still returns 1.
TEST(ConverterReports, NothingToNoteShowsNothingAndReturnsOne) {
  platform::FakeHost host;
  EXPECT_EQ(ReportConverterNotes(8, 0x70000000), 1);
  EXPECT_EQ(ReportConverterNotes(7, 0x04020000), 1);
  EXPECT_TRUE(host.messages.shown.empty());
}

// With batchMode set, no box is shown and every call returns 1.
TEST(ConverterReports, BatchConversionShowsNoBoxAndAnswersOk) {
  platform::FakeHost host;
  host.settings.batchMode = true;
  // Even the box that would ask OK or Cancel takes its default: the image is kept.
  EXPECT_EQ(ReportConverterNotes(8, 0x04000000), 1);
  EXPECT_EQ(ReportConverterNotes(8, 0x01000000), 1);
  EXPECT_TRUE(host.messages.shown.empty());
  EXPECT_EQ(ReportConverterNotes(8, 0), 1);
}

// Result bits 0x001, 0x020 and 0x200 give 7112, 7122 and 7049 in that order, and 0x100 gives
// nothing. A result with bit 31 set gives no ids and a return of 0. For example, 0x221 gives all
// three ids in one style-48 box.
TEST(ConverterReports, ShortNotes) {
  struct Case {
    uint32_t result;
    std::vector<int> ids;
    int returned;
  };
  const Case cases[] = {
      {0x221, {7112, 7122, 7049}, 1}, {0x001, {7112}, 1}, {0x200, {7049}, 1},
      {0x100, {}, 1},                 {0, {}, 1},         {0x80000221, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(ConverterShortNoteIds(c.result), c.ids);
    platform::FakeHost host;
    EXPECT_EQ(ReportConverterNotesShort(c.result), c.returned);
    ASSERT_EQ(host.messages.shown.size(), c.ids.empty() ? 0u : 1u);
    if (!c.ids.empty()) {
      std::string text;
      for (int id : c.ids) text += TextOf({id});
      EXPECT_EQ(host.messages.shown[0].text, text);
      EXPECT_EQ(host.messages.shown[0].style, 48u);
    }
  }
  // Batch mode shows no box for 0x221 and returns 1.
  platform::FakeHost batch;
  batch.settings.batchMode = true;
  EXPECT_EQ(ReportConverterNotesShort(0x221), 1);
  EXPECT_TRUE(batch.messages.shown.empty());
}

// 0x1C0 shows 7124, 7125 and 7126 in that order, and 0x080 alone shows 7125. The Cancel (2) on the
// first box does not stop the later ones, but the call returns 0. A result with bit 31 set shows
// nothing and returns 1, unlike ReportConverterNotesShort. Bits 0x03F give no ids.
TEST(ConverterReports, MobilePlaybackNotesShowEveryBoxEvenAfterCancel) {
  platform::FakeHost host;
  host.messages.answers = {2, 1, 1};
  EXPECT_EQ(ReportMobilePlaybackNotes(0x1C0), 0);
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7124, 7125, 7126}));

  platform::FakeHost ok;
  EXPECT_EQ(ReportMobilePlaybackNotes(0x080), 1);
  EXPECT_EQ(ok.messages.ShownIds(), std::vector<int>{7125});

  platform::FakeHost failed;
  EXPECT_EQ(ReportMobilePlaybackNotes(0x800001C0), 1);
  EXPECT_TRUE(failed.messages.shown.empty());
  EXPECT_EQ(MobilePlaybackNoteIds(0x03F), std::vector<int>{});
}

}  // namespace
