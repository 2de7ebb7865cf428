// The chip-mode 1 and 2 clean-up of overlapping notes in the song's event list.
#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "platform/host/HostServices.h"
#include "song/document/KZ1Doc.h"

namespace {

using Event = std::unique_ptr<CMidiMsg>;

bool IsNoteOnEvent(const CMidiMsg& m) { return m.GetLength() >= 2 && (m.GetByte(0) & 0xF0) == 0x90; }

void Shortened(Event note, std::vector<Event>& out) {
  if (note->GetEndTick() > note->GetTick() && note->GetEndTick() - note->GetTick() > 20) out.push_back(std::move(note));
}

/// The latest end of the notes in waiting: the notes leave at the front and join at the back,
/// and the kept notes' ends fall from the front on, so the front one is the latest.
class LatestEnd {
 public:
  void Join(size_t note, uint32_t end) {
    while (m_kept.size() > m_head && m_kept.back().end <= end) m_kept.pop_back();
    m_kept.push_back({note, end});
  }
  void Leave(size_t note) {
    if (m_kept[m_head].note == note) ++m_head;
  }
  uint32_t Get() const { return m_kept[m_head].end; }
  void Clear() {
    m_kept.clear();
    m_head = 0;
  }

 private:
  struct Kept {
    size_t note;
    uint32_t end;
  };
  std::vector<Kept> m_kept;
  size_t m_head = 0;
};

/// The notes of one channel while any of them sounds. A note held over many short ones keeps
/// them all here at once, so no step may scan the group: the notes wait in order of their start
/// (of equal starts the one that joined first), and the latest end among them is kept at hand.
class NoteGroup {
 public:
  bool Empty() const { return m_notes.empty(); }

  /// Takes the note; when memory runs out it throws and the note stays with the caller.
  void Add(Event& note) {
    m_notes.push_back(std::move(note));
    m_latestEnd = std::max(m_latestEnd, m_notes.back()->GetEndTick());
  }

  /// True when some note of the group still sounds 20 ticks after the tick.
  bool Overlaps(uint32_t tick) const { return (m_latestEnd < 20 ? 0 : m_latestEnd - 20) >= tick; }

  /// Empties the group into the output, each note cut where the next begins. Every note ends
  /// at or after its start, so the rest of a held note starts at or after every other note's
  /// end and ends last: it joins behind every note in waiting, no other rest is made while it
  /// waits, and once it is the earliest it leaves for a later rest or for good.
  void Rework(std::vector<Event>& out);

  /// Hands every note still waiting back, for a list to be refilled after a failure.
  void Release(std::vector<Event>& out) {
    for (Event& note : m_notes) {
      if (note) out.push_back(std::move(note));
    }
    m_notes.clear();
  }

 private:
  std::vector<Event> m_notes;
  uint32_t m_latestEnd = 0;
  // Kept from one rework to the next, with their room.
  std::vector<uint32_t> m_ends;
  LatestEnd m_latest;
};

void NoteGroup::Rework(std::vector<Event>& out) {
  const auto earlier = [](const Event& x, const Event& y) { return x->GetTick() < y->GetTick(); };
  if (!std::is_sorted(m_notes.begin(), m_notes.end(), earlier)) std::stable_sort(m_notes.begin(), m_notes.end(), earlier);
  m_ends.clear();
  m_latest.Clear();
  for (size_t i = 0; i < m_notes.size(); ++i) {
    m_ends.push_back(m_notes[i]->GetEndTick());
    m_latest.Join(i, m_ends[i]);
  }
  for (size_t a = 0; a < m_notes.size(); ++a) {
    const size_t b = a + 1;
    if (b == m_notes.size()) {
      out.push_back(std::move(m_notes[a]));
      break;
    }
    const uint32_t aEnd = m_ends[a];
    const uint32_t bStart = m_notes[b]->GetTick();
    Event rest;
    if (aEnd > m_ends[b]) {
      rest.reset(new (std::nothrow) CMidiMsg(*m_notes[a]));
      if (!rest) throw -108;
    }
    Event note = std::move(m_notes[a]);
    m_latest.Leave(a);
    note->SetEndTick(bStart + 20);
    Shortened(std::move(note), out);
    if (rest && aEnd > m_latest.Get()) {
      rest->SetTick(m_latest.Get());
      m_notes.push_back(std::move(rest));
      m_ends.push_back(aEnd);
      m_latest.Join(m_notes.size() - 1, aEnd);
    }
  }
  m_notes.clear();
  m_latestEnd = 0;
}

}  // namespace

void CKZ1Doc::Refill(std::vector<std::unique_ptr<CMidiMsg>>& events) {
  m_midlist.clear();
  // Each event goes before the first later one: equal ticks keep the given order.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& x, const Event& y) { return x->GetTick() < y->GetTick(); });
  for (Event& e : events) m_midlist.push_back(std::move(e));
}

void CKZ1Doc::FixNoteOverlaps() {
  const int chip = platform::settings().GetChipMode();
  if (chip != 1 && chip != 2) return;
  // A note cannot end before it starts: such a note ends at its start (and the refresh then
  // drops it); left as it is, its rest would start before the note it waits for, for ever.
  for (Event& e : m_midlist) {
    if (IsNoteOnEvent(*e) && e->GetEndTick() < e->GetTick()) e->SetEndTick(e->GetTick());
  }
  std::array<std::array<CMidiMsg*, 128>, 16> last{};
  for (auto it = m_midlist.begin(); it != m_midlist.end();) {
    CMidiMsg& m = **it;
    if (!IsNoteOnEvent(m)) {
      ++it;
      continue;
    }
    CMidiMsg*& held = last[m.GetByte(0) & 0x0F][m.GetByte(1) & 0x7F];
    if (held && m.GetTick() < held->GetEndTick()) {
      held->SetEndTick(std::max(held->GetEndTick(), m.GetEndTick()));
      it = m_midlist.erase(it);
      continue;
    }
    held = &m;
    ++it;
  }

  std::vector<Event> out;
  std::array<NoteGroup, 16> groups;
  try {
    for (Event& e : m_midlist) {
      if (!IsNoteOnEvent(*e)) {
        out.push_back(std::move(e));
        continue;
      }
      NoteGroup& group = groups[e->GetByte(0) & 0x0F];
      if (!group.Empty() && !group.Overlaps(e->GetTick())) group.Rework(out);
      group.Add(e);
    }
    for (NoteGroup& group : groups) group.Rework(out);
  } catch (...) {
    // Nothing is lost: every event, reworked or not, goes back into the list.
    for (Event& e : m_midlist) {
      if (e) out.push_back(std::move(e));
    }
    for (NoteGroup& group : groups) group.Release(out);
    Refill(out);
    throw;
  }
  Refill(out);
}
