// Notes kept apart on the VELK grid: from the other notes of their key, and from the program
// changes and the values of their channel that follow them.
#include "plugins/velkgate/GridNotes.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "plugins/velkgate/VelkgateFlags.h"

namespace velkgate {

namespace {

constexpr int kChannels = 16;
constexpr int kKeys = 128;

bool IsChannelEvent(const CSeqEvent& e) {
  const uint8_t status = e.GetDataByte(0);
  return e.GetExtra() == 0 && status >= 0x80 && status < 0xF0;
}

bool IsWrittenNote(const CSeqEvent& e) {
  return e.GetExtra() == 0 && (e.GetDataByte(0) & 0xF0) == 0x90 && e.GetLength() >= 3 &&
         e.GetEndTick() > e.GetTick();
}

bool IsProgramChange(const CSeqEvent& e) {
  return e.GetExtra() == 0 && (e.GetDataByte(0) & 0xF0) == 0xC0;
}

/// A control change, program change or pitch bend: a value the channel's notes hear.
bool IsValueChange(const CSeqEvent& e) {
  const uint8_t kind = e.GetDataByte(0) & 0xF0;
  return kind == 0xB0 || kind == 0xC0 || kind == 0xE0;
}

/// Controllers 0..127, then the pitch bend.
constexpr size_t kValueKinds = 129;
constexpr size_t kPitchBendKind = 128;

/// A control change's controller or the pitch bend; kValueKinds for any other event.
size_t ValueKindOf(const CSeqEvent& e) {
  const uint8_t kind = e.GetDataByte(0) & 0xF0;
  if (kind == 0xE0) return kPitchBendKind;
  if (kind == 0xB0 && e.GetLength() >= 3) return e.GetDataByte(1) & 0x7F;
  return kValueKinds;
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

  /// Every event in its new order; none is lost, and nothing here allocates. `lengthened`
  /// holds the positions in `items`, in order, of the notes that the grid made longer.
  std::vector<CSeqEvent*> Run(const std::vector<CSeqEvent*>& items,
                              const std::vector<uint32_t>& lengthened) {
    size_t next = 0;
    size_t movedAt = 0;
    size_t longer = 0;
    while (next < items.size() || movedAt < m_moved.size()) {
      // A moved event comes before the events of its new tick: it stood before them. Each is
      // moved to the tick after the one being walked, so the moved ones stay in tick order.
      const bool takeMoved =
          movedAt < m_moved.size() &&
          (next == items.size() || m_moved[movedAt].event->GetTick() <= items[next]->GetTick());
      Item item;
      if (takeMoved) {
        item = m_moved[movedAt++];
      } else {
        item.longer = longer < lengthened.size() && lengthened[longer] == next;
        if (item.longer) ++longer;
        item.event = items[next++];
      }
      if (!Stays(item, takeMoved)) {
        Queue(item, movedAt);
        continue;
      }
      m_out.push_back(item.event);
    }
    return std::move(m_out);
  }

 private:
  /// An event on its way, and whether it is a note that ends later on the grid than in the
  /// song.
  struct Item {
    CSeqEvent* event = nullptr;
    bool longer = false;
  };

  /// True when the event stays at its tick; false when it moved one tick on. `moved` when it
  /// was moved here from the tick before.
  bool Stays(Item& item, bool moved) {
    CSeqEvent& e = *item.event;
    if (!IsChannelEvent(e)) return true;
    const int channel = e.GetDataByte(0) & 0x0F;
    const uint32_t tick = e.GetTick();
    ValuesOfTick& values = ValuesAt(channel, tick);
    if (m_heldUntil[channel] > tick) {
      if (IsWrittenNote(e)) CarryOn(channel, values, moved);
      item.longer = MoveTo(e, m_heldUntil[channel]);
      return false;
    }
    // A value the song sets behind a note that the grid lengthened or moved comes after that
    // note's start and end in the file too: the note sounds without it, as in the song.
    if (IsValueChange(e) && m_valuesWait[channel] > tick) {
      Hold(e, channel, m_valuesWait[channel]);
      return false;
    }
    // Only a note lengthened to this tick or moved onto it ends just a tick after a change
    // that follows it: a note that ends later was under the change in the song itself.
    const uint32_t sounding = m_soundingUntil[channel];
    if (IsProgramChange(e) && sounding > tick && sounding - tick == 1 && sounding < UINT32_MAX) {
      Hold(e, channel, sounding);
      return false;
    }
    const size_t kind = ValueKindOf(e);
    if (kind < kValueKinds) {
      if (values.struck && values.heard[kind]) {
        Hold(e, channel, tick + 1);
        return false;
      }
      values.set[kind] = true;
      values.touched = true;
      return true;
    }
    if (!IsWrittenNote(e)) return true;
    if (!Place(item)) {
      // Struck here behind another of its key: what follows it here waits for it too.
      CarryOn(channel, values, moved);
      Struck(values, e, moved);
      Wait(channel, e.GetTick());
      return false;
    }
    m_soundingUntil[channel] = std::max(m_soundingUntil[channel], e.GetEndTick());
    Struck(values, e, moved);
    if (item.longer) Wait(channel, e.GetEndTick());
    return true;
  }

  /// The values the channel sets from here on wait until `tick`.
  void Wait(int channel, uint32_t tick) {
    m_valuesWait[channel] = std::max(m_valuesWait[channel], tick);
  }

  /// The event waits until `tick`, and the later events of its channel with it.
  void Hold(CSeqEvent& e, int channel, uint32_t tick) {
    m_heldUntil[channel] = tick;
    MoveTo(e, tick);
  }

  using ValueKinds = std::bitset<kValueKinds>;

  /// What a channel has set at a tick: a fresh record at each new tick.
  struct ValuesOfTick {
    uint32_t tick = 0;
    /// A note of a step struck at the tick, and the kinds of value set before the last one.
    bool struck = false;
    ValueKinds heard;
    /// The kinds of value set at the tick so far.
    ValueKinds set;
    /// The kinds that the notes moved here from the tick before had heard there.
    ValueKinds carried;
    /// Anything above differs from a fresh record.
    bool touched = false;
  };

  /// The kinds of value set before a note struck now; a note moved here also heard what was
  /// set before it where it stood.
  static ValueKinds HeardAt(const ValuesOfTick& values, bool moved) {
    return moved ? values.set | values.carried : values.set;
  }

  /// A note of a step struck at the values' tick (or moved a tick on from it) hears the kinds
  /// of value set before it.
  static void Struck(ValuesOfTick& values, const CSeqEvent& note, bool moved) {
    if (note.GetEndTick() - note.GetTick() != 1 || note.GetEndTick() == UINT32_MAX) return;
    values.struck = true;
    values.touched = true;
    values.heard = HeardAt(values, moved);
  }

  /// A note moving a tick on takes along what it heard.
  void CarryOn(int channel, const ValuesOfTick& values, bool moved) {
    Carried& carried = m_carried[channel];
    if (carried.tick != values.tick + 1) {
      carried.tick = values.tick + 1;
      carried.kinds.reset();
    }
    carried.kinds |= HeardAt(values, moved);
  }

  ValuesOfTick& ValuesAt(int channel, uint32_t tick) {
    ValuesOfTick& values = m_values[channel];
    if (values.tick != tick) {
      values.tick = tick;
      // Cleared only when used: most ticks of most songs set nothing twice.
      if (values.touched) {
        values.struck = false;
        values.heard.reset();
        values.set.reset();
        values.carried.reset();
        values.touched = false;
      }
      if (m_carried[channel].tick == tick) {
        values.carried = m_carried[channel].kinds;
        values.touched = true;
      }
    }
    return values;
  }

  /// An event can move more than once, but waits in the queue once at a time: the ones taken
  /// from it make room, and the queue never outgrows the list.
  void Queue(const Item& item, size_t& movedAt) {
    if (m_moved.size() == m_moved.capacity() && movedAt > 0) {
      m_moved.erase(m_moved.begin(), m_moved.begin() + static_cast<std::ptrdiff_t>(movedAt));
      movedAt = 0;
    }
    m_moved.push_back(item);
  }

  /// A note keeps its end when that lies later, and lasts at least a tick. True for a note
  /// that this makes end later.
  static bool MoveTo(CSeqEvent& e, uint32_t tick) {
    const bool written = IsWrittenNote(e);
    e.SetTick(tick);
    if (!written) {
      e.SetEndTick(tick);
      return false;
    }
    if (e.GetEndTick() > tick) return false;
    e.SetEndTick(tick + 1);
    return true;
  }

  /// True when the note stays at its tick; false when it moved one tick on.
  bool Place(Item& item) {
    CSeqEvent& note = *item.event;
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
        item.longer = MoveTo(note, moved);
        return false;
      }
    }
    last = &note;
    return true;
  }

  std::vector<CSeqEvent*> m_out;
  std::vector<Item> m_moved;
  std::vector<CSeqEvent*> m_last;
  /// The latest end of the notes of each channel written so far.
  uint32_t m_soundingUntil[kChannels] = {};
  /// Until this tick the events of a channel wait behind its event that was moved.
  uint32_t m_heldUntil[kChannels] = {};
  /// Until this tick the values of a channel wait for the notes before them that the grid
  /// lengthened or moved.
  uint32_t m_valuesWait[kChannels] = {};
  ValuesOfTick m_values[kChannels];
  /// The kinds of value that the notes moved to a tick take along to it.
  struct Carried {
    uint32_t tick = 0;
    ValueKinds kinds;
  };
  Carried m_carried[kChannels];
};

}  // namespace

void SeparateNotesOnGrid(CEventList& score, const std::vector<uint32_t>& lengthened) {
  Separator separator(static_cast<size_t>(score.GetCount()));
  std::vector<CSeqEvent*> items = score.TakeItems();
  score.Replace(separator.Run(items, lengthened));
}

}  // namespace velkgate
