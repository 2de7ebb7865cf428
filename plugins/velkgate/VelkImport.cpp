// CnvFrom's work: a VELK image into song-data SMF bytes.
#include "plugins/velkgate/VelkImport.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "plugins/velkgate/ConvertOutput.h"
#include "plugins/velkgate/SetupTransfer.h"
#include "plugins/velkgate/TickRescaler.h"
#include "plugins/velkgate/TimeBase.h"
#include "plugins/velkgate/TrSigView.h"
#include "plugins/velkgate/VelkFileChunk.h"
#include "song/MemStream.h"
#include "song/SongSetup.h"
#include "song/VoiceItem.h"

namespace velkgate {

namespace {

constexpr uint32_t kRetimeDivision = 480;
constexpr uint16_t kMinPcmRate = 1500;
constexpr uint16_t kMaxPcmRate = 48000;

bool HasVelkId(const CnvParam& param) {
  return param.src && param.srcSize >= 4 && std::memcmp(param.src, "MMMD", 4) == 0;
}

bool IsReadableScoreTrack(uint8_t format) {
  return format == CScoreTrackChunk::kCompressed || format == CScoreTrackChunk::kPlain;
}

/// Clamps the rate of every voice that carries its wave; true when one changed.
bool ClampVoiceRates(CSongSetup& setup) {
  bool changed = false;
  for (int i = 0; i < CSongSetup::kVoiceItemCount; ++i) {
    CVoiceItem* voice = setup.GetVoiceItem(i);
    if (!voice || voice->GetWaveDataSize() == 0) continue;
    uint16_t rate = voice->GetPcmFs();
    uint16_t clamped = std::clamp(rate, kMinPcmRate, kMaxPcmRate);
    if (clamped != rate) {
      voice->SetPcmFs(clamped);
      changed = true;
    }
  }
  return changed;
}

/// The score events by tick: several tracks decode one after another.
std::vector<CSeqEvent*> SortedByTick(std::span<CSeqEvent* const> events) {
  // Ticks sorted beside their places, which keeps equal ticks in list order: the sort then
  // reads no event, and a large song's events lie all over the heap.
  std::vector<std::pair<uint32_t, uint32_t>> keys(events.size());
  for (size_t i = 0; i < events.size(); ++i)
    keys[i] = {events[i]->GetTick(), static_cast<uint32_t>(i)};
  std::sort(keys.begin(), keys.end());
  std::vector<CSeqEvent*> sorted(events.size());
  for (size_t i = 0; i < keys.size(); ++i) sorted[i] = events[keys[i].second];
  return sorted;
}

/// Master and score events in one tick order, and what the later steps would otherwise walk
/// the whole song again for.
struct MergedEvents {
  std::vector<CSeqEvent*> events;
  std::vector<CTickRescaler::TempoChange> tempos;
  bool anyDropped = false;
};

/// Merges the master events, as they stand, with the score events, master first at equal ticks,
/// collecting the tempo changes when asked. False, with the merge unfinished, when the score is
/// not in tick order: it is one walk over the song when its one track left it in order.
bool MergeInOrder(std::span<CSeqEvent* const> master, std::span<CSeqEvent* const> score,
                  bool collectTempos, MergedEvents& out) {
  out.events.clear();
  out.tempos.clear();
  out.anyDropped = false;
  out.events.reserve(master.size() + score.size());
  size_t i = 0;
  size_t j = 0;
  uint32_t lastScoreTick = 0;
  CTickRescaler::TempoChange change{};
  while (i < master.size() || j < score.size()) {
    CSeqEvent* e = nullptr;
    if (j == score.size() || (i < master.size() && master[i]->GetTick() <= score[j]->GetTick())) {
      e = master[i++];
    } else {
      e = score[j++];
      if (e->GetTick() < lastScoreTick) return false;
      lastScoreTick = e->GetTick();
    }
    out.events.push_back(e);
    if (e->IsDropped()) out.anyDropped = true;
    if (collectTempos && CTickRescaler::ChangeOf(*e, change)) out.tempos.push_back(change);
  }
  return true;
}

/// Moves the events of both lists into `to` (empty) in tick order; the two lists end empty.
/// Moved rather than copied: a large song is held once.
MergedEvents MoveInTickOrder(CEventList& master, CEventList& score, bool collectTempos,
                             CEventList& to) {
  MergedEvents merged;
  if (!MergeInOrder(master.Elements(), score.Elements(), collectTempos, merged)) {
    const std::vector<CSeqEvent*> sorted = SortedByTick(score.Elements());
    MergeInOrder(master.Elements(), sorted, collectTempos, merged);
  }
  to.Replace(std::move(merged.events));
  master.ReleaseAll();
  score.ReleaseAll();
  merged.events.clear();
  return merged;
}

/// Deletes the events marked dropped, keeping the order of the rest.
void DeleteDropped(CEventList& list) {
  std::vector<CSeqEvent*> items = list.TakeItems();
  auto kept = std::remove_if(items.begin(), items.end(), [](CSeqEvent* e) {
    if (!e->IsDropped()) return false;
    delete e;
    return true;
  });
  items.erase(kept, items.end());
  list.Replace(std::move(items));
}

}  // namespace

uint32_t CVelkImport::Run() noexcept {
  try {
    return Convert();
  } catch (...) {
    return m_result;
  }
}

uint32_t CVelkImport::RetimeTo480(std::span<CSeqEvent* const> events,
                                  std::vector<CTickRescaler::TempoChange> tempos,
                                  uint32_t msPerTick) {
  const uint64_t usPerTick = uint64_t{msPerTick} * 1000;
  CTickRescaler rescaler(
      std::move(tempos),
      [usPerTick](uint32_t tempo) { return CTickRescaler::Rate{usPerTick * kRetimeDivision, tempo}; },
      1);
  for (CSeqEvent* e : events) {
    if (e->IsDropped()) continue;
    uint32_t start = 0;
    uint32_t end = 0;
    rescaler.Next(*e, start, end);
    e->SetTick(start);
    e->SetEndTick(end);
  }
  return rescaler.GetFirstTempo();
}

uint32_t CVelkImport::Convert() {
  uint32_t& flags = m_param.flags;
  flags &= kEntryMask;
  bool retime = (flags & CNVF_RETIME_480) != 0;
  if (!HasVelkId(m_param)) return CNVERR_FORMAT;

  bool compat = false;
  flags |= uint32_t{CheckTrSig(m_param.src, m_param.srcSize, compat)} << CNVF_SIG_STATE_SHIFT;

  CMemStream source(const_cast<uint8_t*>(m_param.src), static_cast<int32_t>(m_param.srcSize), false);
  CVelkFileChunk file(source, flags);
  if (file.GetContentsInfoChunk().GetId() != CContentsInfoChunk::kId ||
      !IsReadableScoreTrack(file.GetScoreTrackFormat(5)))
    return CNVERR_FORMAT;
  // The stored CRC is not checked: a file whose CRC does not match converts like any other.

  CMidiList list;
  CContentsInfo record;
  file.ReadContentsInfo(record, compat);
  list.GetContentsInfo() = record;

  CEventList score;
  TimeBase timeBase = TimeBaseOfCode(file.ScoreTracksToEvents(score, flags));
  flags |= timeBase.flagValue;

  CSongSetup setup;
  TransferSetup(file, setup);
  if (ClampVoiceRates(setup)) flags |= CNVF_RATE_CORRECTED;

  CEventList master;
  file.MasterTracksToEvents(master);
  CEventList& events = list.GetMainList();
  MergedEvents merged = MoveInTickOrder(master, score, retime, events);

  uint32_t firstTempo =
      retime ? RetimeTo480(events.Elements(), std::move(merged.tempos), timeBase.milliseconds) : 0;
  if (merged.anyDropped) DeleteDropped(events);

  setup.SetTimeBase(retime ? kRetimeDivision : 0);
  list.GetSetup().Assign(setup);
  list.GetSetup().SetOwnsObjects(setup.SetOwnsObjects(0));
  list.SetTempo(retime ? (firstTempo + kRetimeDivision / 2) / kRetimeDivision : timeBase.milliseconds * 1000);
  list.SetTempoMs(timeBase.milliseconds);
  list.SetDivision(kRetimeDivision);
  if (retime) list.SetConversionKind(1);
  list.SetRamCheck(false);

  std::vector<uint8_t> smf;
  uint32_t report = 0;
  if (!list.MoveToSmf(smf, &report)) return CNVERR_FAILED;
  return CopyToDestination(m_param, smf.data(), static_cast<uint32_t>(smf.size()));
}

}  // namespace velkgate
