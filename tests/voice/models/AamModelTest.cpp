/*
 * Checks the stream PCM helpers and the CAamModel table. It covers which sample rates each
 * profile, bit depth and channel count allows, how wave names are shortened and how long an export
 * name may be, which cell a point hits under each chip mode, and the texts of a slot that holds a
 * wave. The rate and name tests call free functions directly. The cell test builds a document
 * through the VamTest fixture, so the model reads the slots from that document.
 */
#include "voice/models/AamModel.h"

#include <gtest/gtest.h>

#include "song/StreamPCMSlot.h"
#include "tests/voice/models/VamFixture.h"

namespace {

// One expected outcome of RateMessage: message 0 where the rate is accepted, otherwise the id of
// the message it returns.
struct RateCase {
  int profile;
  int bits;
  int channels;
  uint32_t rate;
  int message;
};

TEST(StreamPcmRateMessage, LimitsByProfileKindAndChannels) {
  // Worked limits: profile 2 with 8 bits in stereo accepts 4000 but gives 7020 at 4001, while mono
  // at 8001 gives 7014. Profile 7 accepts 48000 at 4 bits mono but gives 7021 for 48001 at 8 bits
  // stereo.
  const RateCase cases[] = {
      {2, 4, 1, 22050, 7015}, {2, 4, 1, 8000, 0},   {2, 4, 1, 3999, 7016}, {2, 8, 1, 8001, 7014},
      {2, 8, 2, 4001, 7020},  {2, 8, 2, 4000, 0},   {5, 8, 1, 12001, 7012}, {5, 4, 2, 24001, 7013},
      {7, 8, 2, 48001, 7021}, {7, 4, 1, 48000, 0},  {4, 8, 2, 96000, 0},   {1, 8, 1, 96000, 0},
      {1, 4, 2, 16001, 7015}, {8, 4, 2, 8001, 7014},
  };
  for (const RateCase& c : cases) {
    EXPECT_EQ(stream_pcm::RateMessage(c.profile, c.bits, c.channels, c.rate), c.message)
        << c.profile << "/" << c.bits << "/" << c.channels << "/" << c.rate;
  }
}

TEST(StreamPcmName, KeepsShortPathsAndShortensLongOnes) {
  // A 16-character name is kept whole. In "waves/abcdefg.wav" the file part is cut and ends in
  // "~", and the folder and extension stay. An export name of 59 + 4 = 63 characters fits, but 64
  // does not.
  EXPECT_EQ(stream_pcm::WaveName("abcdefghijklmnop"), "abcdefghijklmnop");
  EXPECT_EQ(stream_pcm::WaveName("waves/abcdefg.wav"), "waves/abcde~.wav");
  EXPECT_TRUE(stream_pcm::ExportNameFits(std::string(59, 'a') + ".sk3"));
  EXPECT_FALSE(stream_pcm::ExportNameFits(std::string(60, 'a') + ".sk3"));
}

TEST(CAamModel, HitTestsByChipMode) {
  // The model is made for chip mode 3. The test passes the same first column to every HitTest
  // call, and row receives the row that was hit.
  CAamModel m(3);
  int row = 0;
  EXPECT_EQ(m.HitTest(60, 25, 1000, 1000, m.GetFirstColumn(), 0, &row), CAamModel::kColFs);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(m.HitTest(200, 65, 1000, 1000, m.GetFirstColumn(), 0, &row), CAamModel::kColWaveType);
  EXPECT_EQ(row, 3);
  // At y 40 no row is hit, and at x 460 the point lies right of every column. Both give -1.
  EXPECT_EQ(m.HitTest(60, 40, 1000, 1000, m.GetFirstColumn(), 0, &row), -1);
  EXPECT_EQ(m.HitTest(460, 25, 1000, 1000, m.GetFirstColumn(), 0, &row), -1);
  // After the mode changes, a point at the same height hits the wave-name column, so the column
  // layout follows the mode. Mode 4 moves the first column to 1.
  m.SetMode(5, 49);
  EXPECT_EQ(m.HitTest(100, 25, 1000, 1000, m.GetFirstColumn(), 0, &row), CAamModel::kColWaveName);
  m.SetMode(4, 10);
  EXPECT_EQ(m.GetFirstColumn(), 1);
}

class AamCellTest : public vamtest::VamTest {};

TEST_F(AamCellTest, CellTextsOfAnAssignedWave) {
  // Slots are built on the fixture's document before slot 3 is replaced by a copy of the source
  // set up below.
  Make(5);
  doc->BuildStreamPcmSlots();
  CStreamPCMSlot source;
  source.SetRate(8000);
  source.SetFormat(0);
  source.SetFlag(1);
  source.SetName("drum.wav");
  // The ten bytes are all zero; only their count matters, and it shows as "10 Byte".
  const uint8_t bytes[10] = {};
  source.SetWaveData(bytes, sizeof bytes);
  doc->SetStreamPcmSlot(3, source);
  // Setting 0 of slot 3 set to 64 shows in the Pan column. Setting 2 set to 0 below turns that
  // column into "OFF". Slot 4 has no wave, so its cells are empty.
  doc->SetStreamPcmSetting(3, 0, 64);
  CAamModel m(5);
  EXPECT_TRUE(CAamModel::HasWave(*doc, 3));
  EXPECT_FALSE(CAamModel::HasWave(*doc, 4));
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColFs), "8000Hz");
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColWaveType), "4bit ADPCM");
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColSize), "10 Byte");
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColStereo), "S");
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColPan), "64");
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColWaveName), "drum.wav");
  doc->SetStreamPcmSetting(3, 2, 0);
  EXPECT_EQ(m.CellText(*doc, 3, CAamModel::kColPan), "OFF");
  EXPECT_EQ(m.CellText(*doc, 4, CAamModel::kColFs), "");
}

}  // namespace
