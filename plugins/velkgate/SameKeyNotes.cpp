// Notes of one key and channel kept apart on the VELK grid.
#include "plugins/velkgate/SameKeyNotes.h"

#include <cstdint>
#include <new>
#include <vector>

#include "plugins/velkgate/VelkgateFlags.h"

namespace velkgate {

namespace {

constexpr int kChannels = 16;
constexpr int kKeys = 128;

bool IsWrittenNote(const CSeqEvent& e) {
  return e.GetExtra() == 0 && (e.GetDataByte(0) & 0xF0) == 0x90 && e.GetLength() >= 3 &&
         e.GetEndTick() > e.GetTick();
}

class Separator {
 public:
  explicit Separator(size_t count) {
    try {
      m_out.reserve(count);
      m_moved.reserve(count);
      m_last.assign(kChannels * kKeys, nullptr);
    } catch (const std::bad_alloc&) {
      throw kErrOutOfMemory;
    }
  }

  /// Every event in its new order; none is lost, and nothing here allocates.
  std::vector<CSeqEvent*> Run(const std::vector<CSeqEvent*>& items) {
    size_t next = 0;
    size_t movedAt = 0;
    while (next < items.size() || movedAt < m_moved.size()) {
      // A moved note comes before the events of its new tick: it stood before them.
      const bool takeMoved =
          movedAt < m_moved.size() &&
          (next == items.size() || m_moved[movedAt]->GetTick() <= items[next]->GetTick());
      CSeqEvent* e = takeMoved ? m_moved[movedAt++] : items[next++];
      if (IsWrittenNote(*e) && !Place(*e)) {
        m_moved.push_back(e);
        continue;
      }
      m_out.push_back(e);
    }
    return std::move(m_out);
  }

 private:
  /// True when the note stays at its tick; false when it moved one tick on.
  bool Place(CSeqEvent& note) {
    CSeqEvent*& last = m_last[(note.GetDataByte(0) & 0x0F) * kKeys + (note.GetDataByte(1) & 0x7F)];
    const uint32_t start = note.GetTick();
    // A tick past the last one a file can hold is no place to move to.
    if (last && last->GetEndTick() > start && last->GetTick() < UINT32_MAX) {
      if (last->GetTick() < start) {
        last->SetEndTick(start);
      } else {
        // Both start on this tick: the one before keeps a tick of its own.
        const uint32_t moved = last->GetTick() + 1;
        last->SetEndTick(moved);
        note.SetTick(moved);
        if (note.GetEndTick() <= moved) note.SetEndTick(moved + 1);
        return false;
      }
    }
    last = &note;
    return true;
  }

  std::vector<CSeqEvent*> m_out;
  std::vector<CSeqEvent*> m_moved;
  std::vector<CSeqEvent*> m_last;
};

}  // namespace

void SeparateSameKeyNotes(CEventList& score) {
  Separator separator(static_cast<size_t>(score.GetCount()));
  std::vector<CSeqEvent*> items = score.TakeItems();
  score.Replace(separator.Run(items));
}

}  // namespace velkgate
