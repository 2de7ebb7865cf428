// The MIDI list: construction, the merge, the pan check, density and group-voice records.
#include "song/midilist/MidiList.h"

#include <string>

#include "platform/host/HostServices.h"
#include "song/SmfDialectText.h"
#include "song/SmfTimedEventList.h"
#include "song/TextCodec.h"

namespace {

bool IsPan(const CSeqEvent& e) {
  // A pan event is a three-byte control change on any channel whose controller number is 10.
  return e.GetLength() == 3 && (e.GetDataByte(0) & 0xF0) == 0xB0 && e.GetDataByte(1) == 10;
}

// The array holds the list's own event pointers in list order, so marks set through it land on the
// list's events.
std::vector<CSeqEvent*> ToArray(const CSeqEventList& list) {
  std::vector<CSeqEvent*> out;
  out.reserve(static_cast<size_t>(list.GetCount()));
  CSeqEventIter it(list);
  CSeqEvent* e = nullptr;
  while (it.Next(e)) out.push_back(e);
  return out;
}

}  // namespace

// The events are taken as ordered by tick: the inner scan covers only the run of events sharing
// the pan's tick and stops at the first event of another tick. Dropped events serve neither as
// reference nor as candidate. Example: at tick 96, channel 1 pans of 64, 64, 30, 64 drop the
// second 64, stop at 30, and keep the last 64.
void checkMidiList(const std::vector<CSeqEvent*>& events) {
  for (size_t i = 0; i < events.size(); ++i) {
    const CSeqEvent& pan = *events[i];
    if (pan.IsDropped() || !IsPan(pan)) continue;
    for (size_t j = i + 1; j < events.size() && events[j]->GetTick() == pan.GetTick(); ++j) {
      CSeqEvent& other = *events[j];
      // Pans of other channels, and events that are not pans, are stepped over without ending the
      // scan.
      if (other.IsDropped() || !IsPan(other) || other.GetDataByte(0) != pan.GetDataByte(0))
        continue;
      // A pan of another value of the channel is in force from here on: a later pan of the
      // first value sets it again, and is the channel's last.
      if (other.GetDataByte(2) != pan.GetDataByte(2)) break;
      other.SetDropped(true);
    }
  }
}

int checkMidiList(CSeqEventList& list) {
  // The walk marks events in place; the returned 1 carries no other outcome.
  checkMidiList(ToArray(list));
  return 1;
}

CMidiList::CMidiList() {
  int kind = GetOutputKind();
  // Output kinds 1 and 6 reset the contents information with 4, every other kind with 3.
  m_info.Reset(kind == 1 || kind == 6 ? 4 : 3);
  // Whatever the list's setup points to, it owns: the reader's objects and SetSongSetup's copies.
  m_setup.SetOwnsObjects(1);
  // Each group starts with an empty stream, so GetGroupStream has a stream to read before any
  // split.
  for (auto& stream : m_groupStreams) stream = std::make_unique<CMemStream>();
  // kFree in an entry's first byte marks it unused, as AddGroupVoice and GetGroupVoice test.
  for (auto& group : m_groupVoices) {
    for (auto& entry : group) entry.fill(kFree);
  }
  m_groupCodes.fill(0);
}

CMidiList::~CMidiList() {
  // The events of both lists go first; the stream-slot chunks are owned by their own list.
  DeleteEvents();
  m_streamSlots.DeleteAll();
}

void CMidiList::DeleteEvents() {
  // One walk deletes the events, then the chain empties at once: taking the head off event by
  // event costs two calls each.
  for (CSeqEventList* list : {&m_songList, &m_setupList}) {
    CSeqEventIter it(*list);
    CSeqEvent* e = nullptr;
    while (it.Next(e)) delete e;
    list->RemoveAll();
  }
}

const CMidiList::StreamEntry& CMidiList::GetStreamEntry(int slot) const {
  static const StreamEntry kNone;
  // An out-of-range slot yields one shared empty entry instead of an index past the array.
  return (slot >= 0 && slot < kStreamCount) ? m_streams[static_cast<size_t>(slot)] : kNone;
}

// With each input ordered by tick the result is too. The strict less-than gives a tie to the first
// list: a at ticks 0 and 96 with b at 0 and 48 gives a0, b0, b48, a96. The events themselves are
// shared, not copied.
std::vector<CSeqEvent*> CMidiList::MergedByTick(const CSeqEventList& a, const CSeqEventList& b) {
  std::vector<CSeqEvent*> out;
  out.reserve(static_cast<size_t>(a.GetCount()) + static_cast<size_t>(b.GetCount()));
  CSeqEventIter first(a);
  CSeqEventIter second(b);
  CSeqEvent* x = nullptr;
  CSeqEvent* y = nullptr;
  bool hasFirst = first.Next(x);
  bool hasSecond = second.Next(y);
  while (hasFirst || hasSecond) {
    if (!hasFirst || (hasSecond && y->GetTick() < x->GetTick())) {
      out.push_back(y);
      hasSecond = second.Next(y);
    } else {
      out.push_back(x);
      hasFirst = first.Next(x);
    }
  }
  return out;
}

// out receives the same pointers as the two inputs; nothing here moves their ownership.
int CMidiList::MergeByTick(const CSeqEventList& a, const CSeqEventList& b, CSeqEventList& out) {
  for (CSeqEvent* e : MergedByTick(a, b)) out.AddItem(e);
  return 1;
}

int CMidiList::AnalyseDensity(const CMemStream& image, uint32_t window) {
  CSmfTimedEventList analysis;
  // The analysis reports a file it cannot read by throwing an int, which turns into the failure
  // flag and 0.
  try {
    analysis.AnalyseDensity(image.GetData(), static_cast<uint32_t>(image.GetSize()), window);
  } catch (int) {
    return TakeDensity(nullptr);
  }
  return TakeDensity(&analysis);
}

int CMidiList::TakeDensity(const CSmfTimedEventList* analysis) {
  if (!analysis) {
    m_densityFailed = true;
    return 0;
  }
  m_densityFailed = false;
  m_maxDensity = analysis->GetMaxDensity();
  m_maxDensityTime = analysis->GetMaxTime();
  m_densityTotal = analysis->GetTotalBytes();
  m_densityLength = analysis->GetLength();
  m_aveDensity = analysis->GetAverageDensity();
  // The event count takes the analysis's byte total, replacing what the read counted.
  m_eventCount = m_densityTotal;
  m_densityPoints = analysis->GetPoints();
  return 1;
}

int CMidiList::CopyPoints(std::vector<CMsgKey>& out) const {
  // A non-empty out is refused so earlier contents are never mixed with the points.
  if (!out.empty()) return 0;
  out = m_densityPoints;
  return 1;
}

int CMidiList::CopyPoints2(std::vector<CMsgKey>& out) const {
  if (!out.empty()) return 0;
  out.reserve(m_streamPoints.size());
  // Each stream point's three values become one key in the same order.
  for (const CValuePoint& p : m_streamPoints)
    out.emplace_back(p.GetFirst(), p.GetSecond(), p.GetThird());
  return 1;
}

void CMidiList::AddGroupVoice(int group, uint8_t msb, uint8_t lsb, uint8_t program, uint8_t note) {
  // Groups are numbered 1..4; any other number, a group code of 0 included, records nothing.
  if (group < 1 || group > kGroupCount) return;
  auto& entries = m_groupVoices[static_cast<size_t>(group - 1)];
  // The duplicate test depends on the new voice's bank MSB: 0x7D needs all four bytes equal, 0x7C
  // needs MSB and LSB equal, and any other MSB matches an entry of a bank other than 0x7C and 0x7D
  // with the same program, whatever its MSB, LSB and note.
  for (const auto& e : entries) {
    if (e[0] == kFree) continue;
    bool same = false;
    if (msb == 0x7D) {
      same = e[0] == msb && e[1] == lsb && e[2] == program && e[3] == note;
    } else if (msb == 0x7C) {
      same = e[0] == 0x7C && e[1] == lsb;
    } else {
      same = e[0] != 0x7C && e[0] != 0x7D && e[2] == program;
    }
    if (same) return;
  }
  // The first free entry takes the voice; with all four entries used the loop ends and the voice
  // is dropped.
  for (auto& e : entries) {
    if (e[0] != kFree) continue;
    e = {msb, lsb, program, note};
    return;
  }
}

std::array<uint8_t, 4> CMidiList::GetGroupVoice(int group, int i) const {
  // An out-of-range group or index reads as a free entry.
  if (group < 1 || group > kGroupCount || i < 0 || i >= kGroupVoiceCount)
    return {kFree, kFree, kFree, kFree};
  return m_groupVoices[static_cast<size_t>(group - 1)][static_cast<size_t>(i)];
}

int CMidiList::GetGroupStream(int group, CMemStream& out) const {
  // Always returns 1; out is only ever appended to.
  if (group < 1 || group > kGroupCount) return 1;
  // A group with no stream has nothing to give, like an empty one.
  const CMemStream* stream = m_groupStreams[static_cast<size_t>(group - 1)].get();
  if (stream && stream->GetSize() > 0)
    out.Write(stream->GetData(), static_cast<uint32_t>(stream->GetSize()));
  return 1;
}

int CMidiList::GetOutputKind() {
  int profile = platform::settings().GetOutputProfile();
  // Profiles 2 and 8 and every unlisted value fall to the default 2.
  switch (profile) {
    case 1:
    case 7:
      return 1;
    case 3:
    case 4:
    case 5:
    case 6:
      return profile;
    case 10:
      return 7;
    default:
      return 2;
  }
}

int CMidiList::WriteInfoText(CMemStream& stream, const char* text, uint32_t length, uint8_t code,
                             int prefix) {
  // A null text counts as empty whatever length says.
  std::string_view plain(text ? text : "", text ? length : 0);
  std::string coded;
  if (code == kTextCodeUtf8) {
    if (!CTextCodec::NarrowToUtf8(plain, coded)) return 0;
  } else if (code == kTextCodeUtf16 && prefix) {
    // UTF-16 is written only with prefix set, as little-endian byte pairs: "A" becomes 41 00. The
    // UTF-16 code without prefix falls to the plain branch.
    std::u16string units;
    if (!CTextCodec::NarrowToUtf16(plain, units)) return 0;
    for (char16_t u : units) {
      coded.push_back(static_cast<char>(u & 0xFF));
      coded.push_back(static_cast<char>(u >> 8));
    }
  } else {
    coded.assign(plain);
  }
  // Both the conversion failures above and this length check return before anything is written, so
  // a failed call leaves the stream unchanged.
  if (coded.size() > 0xFFFF) return 0;
  // The big-endian length counts coded bytes, not characters.
  stream.WriteBE16(static_cast<uint16_t>(coded.size()));
  stream.Write(coded.data(), static_cast<uint32_t>(coded.size()));
  return 1;
}
