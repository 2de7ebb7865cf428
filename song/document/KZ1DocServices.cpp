// The song document's smaller services: density checks, numbered exports, the master-volume
// event, phrase parts, wave blocks, the density and stream-size lists and a few accessors.
#include <algorithm>
#include <cctype>

#include "platform/host/HostServices.h"
#include "song/document/KZ1Doc.h"
#include "song/document/MetaMsgClass.h"
#include "song/midilist/MidiList.h"

namespace {

// A song fails when its average density is above 500 or its peak density is above 1000; a value
// equal to a limit passes.
constexpr uint32_t kAverageDensityLimit = 500;
constexpr uint32_t kMaxDensityLimit = 1000;
// Each nonzero part takes at most four channels.
constexpr int kPartLimit = 4;
constexpr uint32_t kTimeSignatureExtra = 10;

bool IsGen35(int chip) { return chip == 3 || chip == 5; }

// Compares the last four characters without regard to case; a path shorter than four never
// matches.
bool EndsWithMmf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".mmf";
}

// The tick of the first note-on of a list, if any.
bool FirstNoteTick(const CKZ1Doc::EventList& list, uint32_t& tick) {
  for (const auto& m : list) {
    // This is the first note-on in list order, which is the earliest only when the list is in tick
    // order.
    if (ClassifyMetaMsg(*m) == kMsgNoteOn) {
      tick = m->GetTick();
      return true;
    }
  }
  return false;
}

}  // namespace

int CKZ1Doc::CheckDensity() {
  const int chip = platform::settings().GetChipMode();
  // Chip modes other than 3 and 5 pass without a check.
  if (!IsGen35(chip)) return 1;
  // A zero mode parameter 0 fails with message 7063 before any density figure is looked at.
  if (platform::settings().GetModeParameter(chip, 0) == 0) {
    platform::ShowMessage(7063);
    return 0;
  }
  return CheckDensityForBoard();
}

int CKZ1Doc::CheckDensityForBoard() {
  if (!DensityLimitsApply()) return 1;
  return CheckDensityFigures({m_density.average, m_density.maximum});
}

bool CKZ1Doc::DensityLimitsApply() {
  if (!IsGen35(platform::settings().GetChipMode())) return false;
  const int profile = platform::settings().GetOutputProfile();
  // Limits apply only to output profiles 1, 2, 3 and 8.
  return profile == 1 || profile == 2 || profile == 3 || profile == 8;
}

int CKZ1Doc::CheckDensityFigures(const DensityFigures& figures) {
  int result = 1;
  // Both limits are tested, so a song over both shows both messages.
  if (figures.average > kAverageDensityLimit) {
    platform::ShowMessage(7061);
    result = 0;
  }
  if (figures.maximum > kMaxDensityLimit) {
    platform::ShowMessage(7062);
    result = 0;
  }
  return result;
}

CKZ1Doc::DensityFigures CKZ1Doc::DensityFiguresOf(const CMidiList& list) {
  // 64 bits: a long dense song overflows total x 1000 in 32.
  const uint64_t span = list.GetDensityLength();
  // Example: a total of 3 over a span of 4 gives 3000 / 4 = 750; a zero span gives 0.
  const uint64_t average = span ? uint64_t{list.GetDensityTotal()} * 1000 / span : 0;
  return {static_cast<uint32_t>(average), list.GetMaxDensity()};
}

int CKZ1Doc::IsNumberedExport() const {
  const auto& s = platform::settings();
  // An export is numbered only in chip mode 3 or 5, with output profile 4, with the flag set, and
  // for a path not ending in .mmf.
  if (!IsGen35(s.GetChipMode()) || s.GetOutputProfile() != 4 || !m_numberedExport) return 0;
  return EndsWithMmf(m_path) ? 0 : 1;
}

int CKZ1Doc::SetMasterVolumeEvent(int value) {
  const int profile = platform::settings().GetOutputProfile();
  // Profiles 1, 6 and 7 report success without touching the song.
  if (profile == 1 || profile == 6 || profile == 7) return 1;
  uint32_t first = 0;
  uint32_t firstPcm = 0;
  const bool inPlay = FirstNoteTick(m_midlist, first);
  const bool inPcm = FirstNoteTick(m_midlist_PCM, firstPcm);
  if (!inPlay && !inPcm) return 0;
  // The earlier of the two first notes counts, and when the play list has no note the PCM one
  // counts.
  if (!inPlay || (inPcm && firstPcm < first)) first = firstPcm;
  CMidiMsg* volume = nullptr;
  for (auto& m : m_midlist) {
    // Of the device volume events longer than seven bytes at or before that tick, the last one in
    // list order is changed.
    if (m->GetTick() > first) continue;
    if (ClassifyMetaMsg(*m) == kMsgDeviceVolume && m->GetLength() > 7) volume = m.get();
  }
  if (!volume) return 0;
  // Byte 7 takes the low seven bits of value: 200 becomes 72.
  volume->GetData()[7] = static_cast<uint8_t>(value & 0x7F);
  return 1;
}

int CKZ1Doc::SetChannelPart(int channel, int part, int step) {
  if (!StoreChannelPart(channel, part, step)) return 0;
  SetModifiedFlags(0);
  return 1;
}

int CKZ1Doc::StoreChannelPart(int channel, int part, int step) {
  // Parts run from 0 to 4. A channel whose value is 0, and any channel during a numbered export,
  // is refused.
  if (!InChannel(channel) || part < 0 || part > kPartLimit) return 0;
  if (IsNumberedExport() || GetChannelValue(channel) == 0) return 0;
  // Part 0 takes any number of channels, so both directions end.
  for (int tries = 0; part != 0 && tries <= kPartLimit; ++tries) {
    int holders = 0;
    for (int k = 0; k < 16; ++k) holders += (k != channel && m_channelPart[k] == part) ? 1 : 0;
    if (holders < kPartLimit) break;
    // A full part moves down for step -1 and up otherwise, with 4 wrapping to 0. Example: part 4
    // full at step 1 gives part 0.
    part = step == -1 ? part - 1 : (part + 1) % (kPartLimit + 1);
  }
  m_channelPart[channel] = part;
  // Slot use is rebuilt from nothing: each nonnegative word of the channel's table, and its voice
  // slot when inside the assign area, are marked used.
  ClearSlotUse(channel);
  // The channel's use of its voices comes again from its voice map and its voice slot.
  for (int i = 0; i < kChannelTableSize; ++i) {
    const int32_t slot = GetChannelTableWord(channel, i);
    if (slot >= 0) SetSlotUse(channel, slot, 1);
  }
  const int voice = GetChannelVoiceSlot(channel);
  if (voice >= 0 && voice < CVoiceAssignTable::kAreaSize) SetSlotUse(channel, voice, 1);
  return 1;
}

int CKZ1Doc::SetWaveBlock(int i, const CNamedBlock* block) {
  if (i < 0 || i >= kWaveBlockCount) return 0;
  if (!block) {
    m_waveBlocks[i].reset();
    return 1;
  }
  if (!m_waveBlocks[i]) m_waveBlocks[i] = std::make_unique<CNamedBlock>();
  // A block already stored at the index is not copied onto itself.
  if (m_waveBlocks[i].get() != block) *m_waveBlocks[i] = *block;
  return 1;
}

void CKZ1Doc::ClearWaveList(int refresh) {
  // Both summary words go to all ones, and the graph is rebuilt only when refresh is 1.
  m_streamSummary[0] = m_streamSummary[1] = 0xFFFFFFFFu;
  m_waveList.clear();
  if (refresh == 1) platform::ui().RebuildStreamSizeGraph();
}

void CKZ1Doc::ResetDensityInfo(int clearSpan) {
  m_density = DensityBlock{};
  // The graph span is kept unless clearSpan is nonzero.
  if (clearSpan) m_graphSpan = 0;
  m_densityList.clear();
}

void CKZ1Doc::SetDensityInfo(uint32_t state, uint32_t average, uint32_t maximum,
                             uint32_t maxTime, uint32_t span,
                             const std::vector<CMsgKey>& points) {
  // CheckDensityForBoard reads the average and maximum stored here.
  m_density.valid = 1;
  m_density.state = state;
  m_density.average = average;
  m_density.maximum = maximum;
  m_density.maxTime = maxTime;
  m_graphSpan = span;
  m_densityList = points;
}

void CKZ1Doc::SetStreamSizeList(uint32_t range1, uint32_t range2,
                                const std::vector<CValuePoint>& points) {
  m_streamSummary[0] = range1;
  m_streamSummary[1] = range2;
  m_waveList = points;
  // Unlike ClearWaveList, this always rebuilds the graph.
  platform::ui().RebuildStreamSizeGraph();
}

int CKZ1Doc::MakeMsgKeys(std::vector<CMsgKey>& target) const {
  // A target that already holds keys is refused with 0 and left unchanged.
  if (!target.empty()) return 0;
  for (const CMsgKey& point : m_densityList) {
    CMsgKey key;
    key.Set(point);
    target.push_back(key);
  }
  return 1;
}

int CKZ1Doc::CollectMetaEvents(EventList& target) const {
  // A target that is not empty is refused. Only time-signature events are copied, each with extra
  // value 10.
  if (!target.empty()) return 0;
  for (const auto& m : m_midlist) {
    if (ClassifyMetaMsg(*m) != kMsgTimeSignature) continue;
    auto copy = std::make_unique<CMidiMsg>(*m);
    copy->SetExtra(kTimeSignatureExtra);
    target.push_back(std::move(copy));
  }
  return 1;
}

int CKZ1Doc::GetBoardValue() const {
  // Without a board device the stored value reads as 0.
  return platform::board().HasBoardDevice() ? m_boardValue : 0;
}
