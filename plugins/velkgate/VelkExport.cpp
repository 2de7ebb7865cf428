// CnvTo's work: song-data SMF bytes into a stamped VELK image.
#include "plugins/velkgate/VelkExport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "plugins/velkgate/ConvertOutput.h"
#include "plugins/velkgate/GridNotes.h"
#include "plugins/velkgate/MasterSequenceChunk.h"
#include "plugins/velkgate/MasterTrackChunk.h"
#include "plugins/velkgate/RedundantEvents.h"
#include "plugins/velkgate/ScoreTrackChunk.h"
#include "plugins/velkgate/TempoMessage.h"
#include "plugins/velkgate/TickRescaler.h"
#include "plugins/velkgate/TrSig.h"
#include "plugins/velkgate/TrSigView.h"
#include "plugins/velkgate/VelkFileChunk.h"
#include "song/MemStream.h"
#include "song/SmfDialect.h"
#include "song/SongSetup.h"
#include "velk/Crc16.h"

namespace velkgate {

namespace {

constexpr uint8_t kLedMark = 0x10;
constexpr uint8_t kNoMasterTrack = 0x04;  // copy status bit
constexpr uint8_t kChordMeta[] = {kDialectMakerId, 0x7B, 0x01};
constexpr uint32_t kShortestSongMs = 20;
constexpr uint16_t kMinStreamRate = 4000;
constexpr uint16_t kMaxWideStreamRate = 24000;
constexpr uint16_t kMaxStreamRate = 12000;
constexpr int kLastStreamSlot = 32;

bool IsDroppedNote(const CSeqEvent* e) {
  uint8_t kind = e->GetDataByte(0) & 0xF0;
  return (kind == 0x80 || kind == 0x90) && e->GetDataByte(1) > CVelkExport::kHighestNote;
}

bool IsNoteOn(const CSeqEvent& e) {
  return e.GetExtra() == 0 && (e.GetDataByte(0) & 0xF0) == 0x90 && e.GetLength() >= 3;
}

/// Tempo, time and key signatures and chords travel in the master track.
bool IsMasterEvent(const CSeqEvent& e) {
  if (e.GetExtra() != 0) return false;
  if (IsTempoMessage(e.GetData(), e.GetLength())) return true;
  if (e.GetDataByte(0) != 0xFF) return false;
  uint8_t type = e.GetDataByte(1);
  if (type == 0x58 || type == 0x59) return true;
  return type == 0x7F && e.GetDataByte(3) == kChordMeta[0] && e.GetDataByte(4) == kChordMeta[1] &&
         e.GetDataByte(5) == kChordMeta[2];
}

uint16_t MaxStreamRate(uint8_t format) { return format == 0 ? kMaxWideStreamRate : kMaxStreamRate; }

}  // namespace

uint32_t CVelkExport::Run() noexcept {
  try {
    return Convert();
  } catch (...) {
    return m_result;
  }
}

// The song's events between the lists and the score list, in one array that the split compacts
// in place: the first `kept` entries are the score's so far and the ones from `next` on are not
// split yet. Both go with the array when the conversion ends early; the ones between have gone
// to the master list or been deleted.
class CEventsInHand {
 public:
  explicit CEventsInHand(std::vector<CSeqEvent*>&& items) noexcept : m_events(std::move(items)) {}
  ~CEventsInHand() {
    for (int32_t i = 0; i < m_events.GetCount(); ++i)
      if (i < m_kept || i >= m_next) delete m_events[i];
  }
  CEventsInHand(const CEventsInHand&) = delete;
  CEventsInHand& operator=(const CEventsInHand&) = delete;

  CEventArray& Events() { return m_events; }
  void SetSplit(int32_t kept, int32_t next) {
    m_kept = kept;
    m_next = next;
  }
  /// The score's events, in the array's own storage; the array is left empty.
  std::vector<CSeqEvent*> TakeKept() noexcept {
    m_events.Truncate(m_kept);
    m_kept = 0;
    m_next = 0;
    return m_events.Release();
  }

 private:
  CEventArray m_events;
  int32_t m_kept = 0;
  int32_t m_next = 0;
};

void CVelkExport::MergeLists(CEventList& streamList, CEventArray& events, uint32_t& flags) {
  events.Compact([&flags](CSeqEvent* e) {
    if (!IsDroppedNote(e)) return true;
    flags |= CNVF_NOTES_DROPPED;
    delete e;
    return false;
  });
  const int32_t mainCount = events.GetCount();
  const int32_t streamCount = streamList.GetCount();
  if (streamCount == 0) return;
  // Grown before the stream list gives up its events: a failure leaves each with its owner.
  events.Extend(mainCount + streamCount);
  const std::vector<CSeqEvent*> stream = streamList.TakeItems();
  // The main list's events move to the end, so that the merge (the main list's events first at
  // equal ticks) writes only where it has already read.
  for (int32_t i = mainCount - 1; i >= 0; --i) events.SetAt(streamCount + i, events[i]);
  int32_t from = streamCount;
  int32_t out = 0;
  const int32_t total = mainCount + streamCount;
  for (CSeqEvent* b : stream) {
    while (from < total && events[from]->GetTick() <= b->GetTick()) events.SetAt(out++, events[from++]);
    events.SetAt(out++, b);
  }
  // The rest of the main list stands where it is.
}

bool CVelkExport::SplitOnVelkGrid(const CMidiList& list, CEventsInHand& hand, CEventList& master,
                                  std::vector<uint32_t>& lengthened) const {
  CEventArray& events = hand.Events();
  const uint64_t division = list.GetDivision();
  const uint64_t usPerListTick = uint64_t{list.GetTempoMs()} * 1000;
  // Microseconds from SMF ticks: by the tempo per quarter note, or without a division by the
  // list's own tick length.
  CTickRescaler rescaler(
      events,
      [division, usPerListTick](uint32_t tempo) {
        return division != 0 ? CTickRescaler::Rate{tempo, division} : CTickRescaler::Rate{usPerListTick, 1};
      },
      uint64_t{m_timeBase.milliseconds} * 1000);
  bool fits = true;
  uint32_t previous = 0;
  int32_t kept = 0;
  const int32_t count = events.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    CSeqEvent* e = events[i];
    if (e->IsDropped()) {
      rescaler.Pass(*e);
      delete e;
      hand.SetSplit(kept, i + 1);
      continue;
    }
    uint32_t start = 0;
    uint32_t end = 0;
    rescaler.Next(*e, start, end);
    const bool note = IsNoteOn(*e);
    bool longer = note && rescaler.LastEndMoved();
    // A note struck and released at once still sounds: it lasts a tick, as the shortest do.
    if (end == start && note && start < UINT32_MAX) {
      end = start + 1;
      longer = true;
    }
    if (end - start > kMaxSpan || (start > previous && start - previous > kMaxSpan)) fits = false;
    previous = start;
    // The rescaler keeps what it needs of earlier events, so each event is moved in place
    // rather than copied: a large song is held once, not twice.
    e->SetTick(start);
    e->SetEndTick(end);
    if (IsMasterEvent(*e)) {
      master.Add(e);
    } else {
      if (longer) lengthened.push_back(static_cast<uint32_t>(kept));
      events.SetAt(kept++, e);
    }
    hand.SetSplit(kept, i + 1);
  }
  return fits;
}

bool CVelkExport::PassesLedCheck(uint8_t contentsClass, const CSongSetup& setup) const {
  if (contentsClass != 1 || (m_in & CNVF_SKIP_LED_CHECK)) return true;
  for (int ch = 0; ch < CSongSetup::kChannelCount; ++ch)
    if (setup.GetStatus(ch) & kLedMark) return true;
  return false;
}

bool CVelkExport::AddStreamWaves(const CSongSetup& setup, CScoreTrackChunk& track) const {
  COwnedList<CWaveDataChunk> waves;
  for (int s = 0; s <= kLastStreamSlot; ++s) {
    const CStreamPCMSlot* slot = setup.GetStreamPcmSlot(s);
    if (!slot || slot->GetDataSize() == 0) continue;
    uint16_t rate = slot->GetRate();
    if (rate < kMinStreamRate || rate > MaxStreamRate(slot->GetFormat())) return false;
    waves.Add(new CWaveDataChunk(static_cast<uint8_t>(slot->GetId()),
                                 CWaveDataChunk::FormatByteOfCode(slot->GetFormat()), rate,
                                 slot->GetData(), slot->GetDataSize()));
  }
  if (!waves.IsEmpty()) track.SetStreamPcm(std::make_unique<CStreamPcmChunk>(waves));
  return true;
}

uint32_t CVelkExport::Convert() {
  m_in = m_param.flags;
  m_param.flags &= 0xFFFF;
  if (!m_param.src) return m_result;
  CMidiList list;
  // A song the reader refuses ends here, through the exception, with CNVERR_FAILED.
  // Nothing written to VELK comes of the event density, so the reader does not scan for it.
  list.ReadSmf(m_param.src, m_param.srcSize, &m_param.flags, false);
  CContentsInfo record;
  if (list.HasContentsInfo())
    record = list.GetContentsInfo();
  else
    record.Reset(3);
  const CSongSetup& setup = list.GetSetup();
  m_timeBase = TimeBaseOfFlags(m_in);
  bool compress = (m_in & CNVF_COMPRESS) != 0;

  CEventList master;
  CEventList score;
  bool fits = false;
  std::vector<uint32_t> lengthened;
  {
    // One array from the main list's storage to the score list's: no copy of the song's list.
    CEventsInHand hand(list.GetMainList().TakeItems());
    MergeLists(list.GetStreamList(), hand.Events(), m_param.flags);
    RemoveRedundantEvents(hand.Events(), kNoForcedMono, m_param.flags, RemovedEvents::kDelete);
    fits = SplitOnVelkGrid(list, hand, master, lengthened);
    score.Replace(hand.TakeKept());
  }
  // A file read back ties overlapping notes of a key and refuses a program change under a
  // sounding note: each note keeps its own span, and a change follows the notes before it.
  SeparateNotesOnGrid(score, lengthened);
  if (!fits) {
    m_param.flags |= CNVF_LENGTH_OVER;
    return CNVERR_FAILED;
  }
  if (!PassesLedCheck(record.GetContentsClass(), setup)) {
    m_param.flags |= CNVF_NO_LED_CHANNEL;
    return CNVERR_FAILED;
  }

  CVelkFileChunk file;
  BuildCrc16Table();
  CSeekRecord seek;
  // The coded sequence is all that is written of the score: its events go as they are encoded.
  auto sequence = std::make_unique<CScoreSequenceChunk>(std::move(score), seek, compress,
                                                        record.GetContentsClass() == 1);
  if (uint64_t{sequence->GetSequenceLength()} * m_timeBase.milliseconds <= kShortestSongMs)
    return CNVERR_TOOSHORT;

  uint8_t status[CScoreTrackChunk::kChannelCount];
  for (int ch = 0; ch < CScoreTrackChunk::kChannelCount; ++ch) status[ch] = setup.GetStatus(ch);
  auto track = std::make_unique<CScoreTrackChunk>(
      5, compress ? CScoreTrackChunk::kCompressed : CScoreTrackChunk::kPlain, m_timeBase.code,
      m_timeBase.code, status);
  track->SetSetup(std::make_unique<CSetupDataChunk>(setup, m_param.flags));
  if (seek.HasPoints()) track->SetSeek(std::make_unique<CSeekPhraseChunk>(seek));
  track->SetSequence(std::move(sequence));
  if (!AddStreamWaves(setup, *track)) {
    m_param.flags |= CNVF_BAD_RATE;
    return CNVERR_FAILED;
  }
  file.AddScoreTrack(track.release());
  if (!(record.GetOptionByte1() & kNoMasterTrack)) {
    auto masterTrack = std::make_unique<CMasterTrackChunk>(0, 0, m_timeBase.code, 0, nullptr);
    masterTrack->SetSequence(std::make_unique<CMasterSequenceChunk>(master));
    file.AddMasterTrack(masterTrack.release());
  }
  master.DeleteAll();

  // The tag is stamped over placeholders, whatever tag the song came with.
  record.SetOptionText(0, GetTrSigPlaceholder());
  record.SetOptionText(2, GetTrSigPlaceholder());
  file.WriteContentsInfo(record);
  StampTrSig(file, record);

  CMemStream image;
  file.Serialize(image);
  return CopyToDestination(m_param, image);
}

}  // namespace velkgate
