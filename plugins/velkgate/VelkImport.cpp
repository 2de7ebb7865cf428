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

/// What the later steps would otherwise walk the whole song again for.
struct MergedEvents {
  std::vector<CTickRescaler::TempoChange> tempos;  // in the merged order
  bool anyDropped = false;
};

/// One walk over the score: whether it is in tick order, any event marked dropped, and the
/// tempo changes with their places when asked.
struct ScoreWalk {
  bool inOrder = true;
  bool anyDropped = false;
  std::vector<std::pair<size_t, CTickRescaler::TempoChange>> tempos;
};

ScoreWalk WalkScore(std::span<CSeqEvent* const> score, bool collectTempos) {
  ScoreWalk walk;
  uint32_t lastTick = 0;
  CTickRescaler::TempoChange change{};
  for (size_t k = 0; k < score.size(); ++k) {
    const CSeqEvent& e = *score[k];
    if (e.GetTick() < lastTick) {
      walk.inOrder = false;
      return walk;
    }
    lastTick = e.GetTick();
    if (e.IsDropped()) walk.anyDropped = true;
    if (collectTempos && CTickRescaler::ChangeOf(e, change)) walk.tempos.push_back({k, change});
  }
  return walk;
}

/// Where each master event goes among the tick-ordered score events: before the first one not
/// earlier than it, never before the place of the master event ahead of it. That is where a
/// merge that takes the master event first at equal ticks puts it, with the master events as
/// they stand.
std::vector<size_t> MasterPlaces(std::span<CSeqEvent* const> master,
                                 std::span<CSeqEvent* const> score) {
  std::vector<size_t> places(master.size());
  auto from = score.begin();
  for (size_t i = 0; i < master.size(); ++i) {
    const uint32_t tick = master[i]->GetTick();
    from = std::partition_point(from, score.end(),
                                [tick](const CSeqEvent* e) { return e->GetTick() < tick; });
    places[i] = static_cast<size_t>(from - score.begin());
  }
  return places;
}

/// The tempo changes of both lists in the merged order: master event i stands at places[i] + i,
/// score event k behind every master event placed at or before k.
std::vector<CTickRescaler::TempoChange> MergedTempos(
    std::span<CSeqEvent* const> master, const std::vector<size_t>& places,
    const std::vector<std::pair<size_t, CTickRescaler::TempoChange>>& scoreTempos) {
  std::vector<std::pair<size_t, CTickRescaler::TempoChange>> all;
  CTickRescaler::TempoChange change{};
  for (size_t i = 0; i < master.size(); ++i)
    if (CTickRescaler::ChangeOf(*master[i], change)) all.push_back({places[i] + i, change});
  const size_t fromMaster = all.size();
  for (const auto& [k, tempo] : scoreTempos) {
    const auto before = std::upper_bound(places.begin(), places.end(), k) - places.begin();
    all.push_back({k + static_cast<size_t>(before), tempo});
  }
  std::inplace_merge(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(fromMaster), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CTickRescaler::TempoChange> tempos;
  tempos.reserve(all.size());
  for (const auto& entry : all) tempos.push_back(entry.second);
  return tempos;
}

/// Moves the score events into `to` (empty) with the master events put in among them in tick
/// order, master first at equal ticks; the two lists end empty. The score's own storage takes
/// the few master events: a large song is held once and walked once here.
MergedEvents MoveInTickOrder(CEventList& master, CEventList& score, bool collectTempos,
                             CEventList& to) {
  ScoreWalk walk = WalkScore(score.Elements(), collectTempos);
  if (!walk.inOrder) {
    // Several tracks decode one after another.
    score.Replace(SortedByTick(score.Elements()));
    walk = WalkScore(score.Elements(), collectTempos);
  }
  const std::vector<size_t> places = MasterPlaces(master.Elements(), score.Elements());
  MergedEvents merged;
  if (collectTempos) merged.tempos = MergedTempos(master.Elements(), places, walk.tempos);
  merged.anyDropped = walk.anyDropped;
  for (const CSeqEvent* e : master.Elements())
    if (e->IsDropped()) merged.anyDropped = true;

  // Room taken while the list still owns its events; nothing below can fail.
  score.Reserve(static_cast<size_t>(score.GetCount()) + places.size());
  std::vector<CSeqEvent*> items = score.TakeItems();
  const std::span<CSeqEvent* const> masterEvents = master.Elements();
  size_t end = items.size();
  items.resize(items.size() + masterEvents.size());
  for (size_t i = masterEvents.size(); i-- > 0;) {
    const size_t from = places[i];
    std::copy_backward(items.begin() + static_cast<std::ptrdiff_t>(from),
                       items.begin() + static_cast<std::ptrdiff_t>(end),
                       items.begin() + static_cast<std::ptrdiff_t>(end + i + 1));
    items[from + i] = masterEvents[i];
    end = from;
  }
  to.Replace(std::move(items));
  master.ReleaseAll();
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
    if (e->IsDropped()) {
      rescaler.Pass(*e);
      continue;
    }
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
