// Reads song-data SMF bytes into the converter's MIDI list: a checking pass, then a filling pass.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/velkgate/ByteHelpers.h"
#include "plugins/velkgate/MidiList.h"
#include "plugins/velkgate/SmfTrackWalker.h"
#include "plugins/velkgate/VelkgateFlags.h"
#include "song/NamedBlock.h"
#include "song/SmfDialect.h"
#include "song/SmfDialectText.h"
#include "song/SmfDivision.h"
#include "song/SongTextInfo.h"
#include "song/StreamPCMSlot.h"
#include "song/VoiceItem.h"

namespace velkgate {

namespace {

// Converts a Standard MIDI File into a CMidiList's main event list, stream list and song setup.
// Run reads the division first. ScanFirstPass then walks every event to count cues, find tick-zero
// tempo and time signature, the rhythm channel, stream slot pairs and pans, and how many events
// will be kept; ApplyCueRules and AddDefaults act on those findings. FillSecondPass rewinds the
// walker and routes each event through HandleMeta, HandleSysEx or HandleChannel, which rewrite,
// drop or store it, while note-ons wait in SoundingNotes until a note-off or track end gives them
// an end tick. Finish supplies a missing cue, drops unused stream-list events and fills setup
// defaults; warnings are OR'd into the caller's report word, and a rejection overwrites it and
// throws.
constexpr uint32_t kWarnReplaced = 0x01;
constexpr uint32_t kWarnCueSupplied = 0x02;
constexpr uint32_t kWarnCueRepeated = 0x04;
constexpr uint32_t kWarnCommand = 0x08;
constexpr uint32_t kWarnRateClamped = 0x20;
constexpr uint32_t kWarnProgramWhileSounding = 0x200;
// Results with the top bit set replace the whole report through Fail, while the warning bits above
// are OR'd in through Warn and can pile up.
constexpr uint32_t kResultFailed = 0x80000000u;
constexpr uint32_t kResultCueOrder = 0x80000001u;
constexpr uint32_t kResultTooManyVoices = 0x80000003u;

// Stream slots run from 1 to 32, so arrays indexed by slot hold kLastSlot + 1 entries and leave
// entry 0 unused.
constexpr int kChannels = 16;
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 32;
constexpr uint8_t kBankGeneral = 0x00;
constexpr uint8_t kDefaultVolume = 100;
constexpr uint8_t kDefaultMaster = 100;
// Prefixes matched against sequencer-specific meta data: the first marks the rhythm-channel meta
// whose bytes 4 and 5 the first pass reads, the second marks chord metas, which are kept when
// valid.
constexpr uint8_t kRhythmMeta[] = {kDialectMakerId, 0x02, 0x01, 0x02};
constexpr uint8_t kChordMeta[] = {kDialectMakerId, kSequencerSectionId, 0x01};

bool IsSlot(int s) { return s >= kFirstSlot && s <= kLastSlot; }

/// Slot of a stream key (0-12 and 92-110), 0 for another note.
int StreamSlotOfNote(uint8_t note) {
  // Keys 0-12 give slots 1-13 and keys 92-110 give slots 14-32, so the two ranges fill all 32
  // slots with no gap: note 12 gives 13, note 92 gives 14, note 110 gives 32.
  if (note <= 12) return note + 1;
  if (note >= 92 && note <= 110) return note - 78;
  return 0;
}

/// Bank MSB as the dialect maps it: 7A is 7C and 7B is 7D.
uint8_t MappedBank(uint8_t v) {
  if (v == 0x7A) return kBankMelody;
  if (v == 0x7B) return kBankDrum;
  return v;
}

/// True when a data byte has its top bit set. Channel messages, nearly every event, have two or
/// one; an unknown status byte brings a length of its own.
bool HasStatusInData(const SmfWalkEvent& e) {
  // The common two-byte case tests both bytes with one OR; e.g. data 3C 90 gives 0xBC, top bit
  // set, so true.
  if (e.dataSize == 2) return ((e.data[0] | e.data[1]) & 0x80) != 0;
  for (uint32_t i = 0; i < e.dataSize; ++i)
    if (e.data[i] & 0x80) return true;
  return false;
}

// True only when the event holds at least n bytes, so memcmp never reads past a short event.
bool StartsWith(const SmfWalkEvent& e, const uint8_t* prefix, uint32_t n) {
  return e.dataSize >= n && std::memcmp(e.data, prefix, n) == 0;
}

/// Note-ons waiting for their note-off: first in, first out per track, channel and note.
/// Queues are found through a hash of the three, and their entries come from one pool, so a
/// note costs no allocation of its own once the pool has grown to the most notes sounding.
class SoundingNotes {
 public:
  // Every track starts with an empty chain of queues; the per-track chain lets CloseTrack reach
  // only that track's queues.
  explicit SoundingNotes(size_t tracks) : m_firstOfTrack(tracks, kNone) {}

  /// Queues the note-on of a key (channel << 7 | note) of the track.
  void Push(uint32_t track, uint32_t key, CSeqEvent* event) {
    Queue& queue = m_queues[FindOrAdd(track, key)];
    uint32_t node = NewNode(event);
    // A queue emptied by Pop keeps a stale tail, so the head test, not the tail, decides whether
    // the new node starts the queue.
    if (queue.head == kNone) queue.head = node;
    else m_nodes[queue.tail].next = node;
    queue.tail = node;
  }
  /// The oldest note-on of the key, taken off its queue; null when none sounds.
  CSeqEvent* Pop(uint32_t track, uint32_t key) {
    uint32_t index = Find(track, key);
    // kNone comes back both before any Push and for a key never pushed; the note-off then has
    // nothing to end.
    if (index == kNone) return nullptr;
    Queue& queue = m_queues[index];
    uint32_t node = queue.head;
    // Queues are never removed from the table, so a drained queue is found here and reported
    // empty.
    if (node == kNone) return nullptr;
    queue.head = m_nodes[node].next;
    CSeqEvent* event = m_nodes[node].event;
    // The node goes back on the free list for the next Push; the event itself is only referenced,
    // never freed here.
    FreeNode(node);
    return event;
  }
  /// Gives every note still sounding on the track the end tick and forgets them.
  void CloseTrack(uint32_t track, uint32_t tick) {
    // Walks every queue the track has opened and drains it; the queues stay in the table, ready
    // for the same key again.
    for (uint32_t q = m_firstOfTrack[track]; q != kNone; q = m_queues[q].nextOfTrack) {
      Queue& queue = m_queues[q];
      while (queue.head != kNone) {
        uint32_t node = queue.head;
        m_nodes[node].event->SetEndTick(tick);
        queue.head = m_nodes[node].next;
        FreeNode(node);
      }
    }
  }

 private:
  // kNone marks a free hash slot, an empty queue, the end of a node or track chain, and an empty
  // free list.
  static constexpr uint32_t kNone = UINT32_MAX;
  // One FIFO per track and key: head and tail index m_nodes, and nextOfTrack links the queues of
  // one track, newest first.
  struct Queue {
    uint32_t fullKey;
    uint32_t head;
    uint32_t tail;
    uint32_t nextOfTrack;
  };
  // A pooled list cell: next links the following note-on of the same queue, or the next free node
  // while on the free list.
  struct Node {
    CSeqEvent* event;
    uint32_t next;
  };

  // The key needs 11 bits: channel 15, note 127 gives (15 << 7) | 127 = 2047, so shifting the
  // track by 11 keeps them apart; track 2 with that key gives 4096 + 2047 = 6143.
  static uint32_t FullKey(uint32_t track, uint32_t key) { return (track << 11) | key; }
  size_t SlotOf(uint32_t fullKey) const {
    // Multiplies by a fixed odd constant and keeps the top m_slotBits bits, giving an index below
    // m_slots.size(): with 6 bits, 0-63. Valid only once Grow has set m_slotBits, which Find's
    // empty check and FindOrAdd's Grow ensure.
    return (fullKey * 0x9E3779B1u) >> (32 - m_slotBits);
  }

  uint32_t Find(uint32_t track, uint32_t key) const {
    if (m_slots.empty()) return kNone;
    const uint32_t fullKey = FullKey(track, key);
    const size_t mask = m_slots.size() - 1;
    // Linear probing with wrap-around through the mask; it stops at the key's queue or the first
    // free slot, and the table is never full, so a free slot always ends it.
    for (size_t s = SlotOf(fullKey);; s = (s + 1) & mask) {
      uint32_t q = m_slots[s];
      if (q == kNone || m_queues[q].fullKey == fullKey) return q;
    }
  }
  uint32_t FindOrAdd(uint32_t track, uint32_t key) {
    // At most half the slots in use, so a probe ends soon at a free slot.
    if (2 * (m_queues.size() + 1) > m_slots.size()) Grow();
    const uint32_t fullKey = FullKey(track, key);
    const size_t mask = m_slots.size() - 1;
    size_t s = SlotOf(fullKey);
    for (;; s = (s + 1) & mask) {
      uint32_t q = m_slots[s];
      if (q == kNone) break;
      if (m_queues[q].fullKey == fullKey) return q;
    }
    // New queues are appended and never moved or removed, so their index stays valid in the slots
    // and the track chain, where the new queue becomes the head.
    auto q = static_cast<uint32_t>(m_queues.size());
    m_queues.push_back(Queue{fullKey, kNone, kNone, m_firstOfTrack[track]});
    m_firstOfTrack[track] = q;
    m_slots[s] = q;
    return q;
  }
  void Grow() {
    // Starts at 64 slots and doubles; every queue is placed again because SlotOf depends on
    // m_slotBits.
    m_slotBits = m_slots.empty() ? 6 : m_slotBits + 1;
    m_slots.assign(size_t{1} << m_slotBits, kNone);
    const size_t mask = m_slots.size() - 1;
    for (uint32_t q = 0; q < m_queues.size(); ++q) {
      size_t s = SlotOf(m_queues[q].fullKey);
      while (m_slots[s] != kNone) s = (s + 1) & mask;
      m_slots[s] = q;
    }
  }
  uint32_t NewNode(CSeqEvent* event) {
    // The most recently freed node is reused before m_nodes grows, so the pool never exceeds the
    // most note-ons waiting at once.
    uint32_t node = m_freeNode;
    if (node != kNone) {
      m_freeNode = m_nodes[node].next;
      m_nodes[node] = Node{event, kNone};
      return node;
    }
    node = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back(Node{event, kNone});
    return node;
  }
  void FreeNode(uint32_t node) {
    m_nodes[node].next = m_freeNode;
    m_freeNode = node;
  }

  std::vector<uint32_t> m_firstOfTrack;
  std::vector<Queue> m_queues;
  std::vector<uint32_t> m_slots;
  uint32_t m_slotBits = 0;
  std::vector<Node> m_nodes;
  uint32_t m_freeNode = kNone;
};

/// What the first pass learns about the song.
struct FirstPass {
  // Counts of start and stop cues and the tick of the last of each; ApplyCueRules checks them and
  // Finish uses them to place a missing cue.
  uint32_t startCount = 0;
  uint32_t stopCount = 0;
  uint32_t lastStartTick = 0;
  uint32_t lastStopTick = 0;
  // Per section code, how many section cues the file holds; the second pass stores only the last
  // of them.
  uint32_t sectionCount[kCueLastSection + 1] = {};
  bool timeSignatureAtZero = false;
  bool tempoAtZero = false;
  // -1 until a rhythm-channel sequencer meta names a channel 0-15; a later such meta replaces it.
  int rhythmChannel = -1;
  // Indexed by stream slot 1-32: partner is the neighbour paired by a stream-pair command (0 for
  // none), pan the slot's pan value or 255 when its flag byte is nonzero, sounding the stream
  // notes on at the current point of the walk.
  int partner[kLastSlot + 1] = {};
  int pan[kLastSlot + 1] = {};
  int sounding[kLastSlot + 1] = {};
  // Per channel, whether any note on it mapped to a stream slot; the second pass then also copies
  // that channel's pan controllers to the stream list.
  bool playsStreamKeys[kChannels] = {};
  /// Events other than note-offs: no more than these go into the main list.
  size_t storable = 0;
  /// The first FF 51 and device tempo in merged order, for the density scan (0 for none).
  bool tickTempoSeen = false;
  uint32_t tickTempo = 0;
  bool quarterTempoSeen = false;
  uint32_t quarterTempo = 0;
};

class SmfReader {
 public:
  // Only binds the reader to the list and the input; nothing is read until Run. m_sounding is
  // sized from the walker's track count, which the member order allows because m_walker is built
  // first.
  SmfReader(CMidiList& list, const uint8_t* smf, uint32_t size, uint32_t* report, bool density)
      : m_list(list), m_setup(list.GetSetup()), m_report(report), m_walker(smf, size),
        m_sounding(m_walker.GetTrackCount()), m_density(list.GetDensityWindowMs()),
        m_densityWanted(density), m_densityOk(density) {}

  void Run();

 private:
  bool IsTimeCode() const { return m_division.IsTimeCode(); }
  // Second-pass state of one MIDI channel: the bank from its last bank select, whether a program
  // or note has set it up, whether its notes go to the stream list, and the last pan copied there,
  // pending until a stream note confirms it.
  struct Channel {
    uint8_t bank = kBankGeneral;
    bool programSeen = false;
    bool stream = false;
    int sounding = 0;
    CSeqEvent* pendingPan = nullptr;
  };

  void Warn(uint32_t bits) {
    // Bits accumulate across the read; with no report pointer, warnings are dropped.
    if (m_report) *m_report |= bits;
  }
  [[noreturn]] void Fail(uint32_t result) {
    // Replaces any warnings gathered so far with the result code, then throws, which ends the
    // read; ReadSmf passes the throw on unchanged.
    if (m_report) *m_report = result;
    throw kErrRejected;
  }

  void ScanFirstPass();
  void ScanChannel(const SmfWalkEvent& e);
  void ScanSysEx(const SmfWalkEvent& e);
  void ApplyCueRules();
  void AddDefaults();
  void FillSecondPass();
  void Finish();

  CSeqEvent* Store(CEventList& list, uint32_t tick, const uint8_t* bytes, uint32_t n,
                   uint32_t cue = 0);
  CSeqEvent* StoreWalked(const SmfWalkEvent& e, uint32_t cue = 0) {
    return StoreWalked(m_list.GetMainList(), e, cue);
  }
  CSeqEvent* StoreWalked(CEventList& list, const SmfWalkEvent& e, uint32_t cue = 0);

  void HandleMeta(const SmfWalkEvent& e);
  void HandleCuePoint(const SmfWalkEvent& e);
  void HandleSequencerMeta(const SmfWalkEvent& e);
  void HandleChannel(const SmfWalkEvent& e);
  void HandleController(const SmfWalkEvent& e, int ch);
  void HandleProgram(const SmfWalkEvent& e, int ch);
  void HandleNote(const SmfWalkEvent& e, int ch, bool on);
  void CloseTrackNotes(int track, uint32_t tick);
  void HandleSysEx(const SmfWalkEvent& e);
  void HandleSong(const SmfWalkEvent& e, const DialectMessage& m);
  void HandleContentsHeader(const DialectMessage& m);
  void HandleContentsTexts(const DialectMessage& m);
  void ReadTextChunk(const uint8_t* p, const uint8_t* end, bool bytesOnly);
  void HandleTempo(const SmfWalkEvent& e, const DialectMessage& m);
  void HandleDevice(const SmfWalkEvent& e, const DialectMessage& m);
  void HandleMaster(const SmfWalkEvent& e, const DialectMessage& m);
  void HandleVoice(const DialectMessage& m, bool secondLayout);
  void HandleWave(const DialectMessage& m);
  void HandleStreamWave(const DialectMessage& m);
  void HandleStreamCommand(const SmfWalkEvent& e, const DialectMessage& m);
  void HandleUserWave(const DialectMessage& m);

  void InsertStop();
  void InsertStart();
  void DropTentative();

  CMidiList& m_list;
  CSongSetup& m_setup;
  uint32_t* m_report;
  CSmfTrackWalker m_walker;
  /// A time code is read as the division and tempo that time its ticks the same; its own tempo
  /// events are dropped.
  SmfDivision m_division;
  // Filled by ScanFirstPass and only read afterwards, by the second pass and Finish.
  FirstPass m_first;

  Channel m_channels[kChannels];
  SoundingNotes m_sounding;
  CSmfDensityScan m_density;
  const bool m_densityWanted;
  bool m_densityOk;
  // How many of each cue the second pass has met, compared with m_first's counts so that only the
  // last is stored.
  uint32_t m_startSeen = 0;
  uint32_t m_stopSeen = 0;
  uint32_t m_sectionSeen[kCueLastSection + 1] = {};
  // The last time signature stored; a new one identical to it is dropped.
  bool m_firstTimeSignature = true;
  uint8_t m_timeSignature[4] = {};
  // Until the first FF 51 is seen, Finish uses the default tick tempo; afterwards
  // m_firstTempoValue.
  bool m_firstTempo = true;
  uint32_t m_firstTempoValue = 0;
  // The last device tempo stored, whether the tick-0 default or one from a song tempo message; a
  // repeat of the same value is dropped.
  bool m_haveDeviceTempo = false;
  uint32_t m_deviceTempo = 0;
  // HandleMaster takes a master volume into the setup only until both a master message and a note
  // have been seen.
  bool m_masterSeen = false;
  bool m_noteSeen = false;
  // Every voice message counts toward kMaxVoiceDefinitions, ones later ignored included;
  // m_nextVoice counts only stored voices and indexes the setup.
  uint32_t m_voiceMessages = 0;
  int m_nextVoice = 0;
  // Set by a marked text meta or a contents-texts message; after that, contents-header tag items
  // are skipped and the option text is not used.
  bool m_songTextGiven = false;
  CSongTextInfo m_optionSongText;
  // Set when a stream note or stream command is stored; without it DropTentative empties the
  // stream list.
  bool m_streamUsed = false;
  // Slots that have had a stream note; from then on, stream-slot commands still go to the stream
  // list but no longer change the setup.
  bool m_slotNoted[kLastSlot + 1] = {};
  // The latest note-off or track-end tick, the earliest tick a supplied stop cue may take.
  uint32_t m_lastEnd = 0;
  uint32_t m_firstDeltaTick = 0;
  bool m_anyEvent = false;
};

// ---- First pass -----------------------------------------------------------------------------

void SmfReader::ScanFirstPass() {
  bool tempoSeen = false;
  // Local per-channel bank, stream and sounding state, so the first pass can tell which notes hit
  // stream slots without touching m_channels, which the second pass starts fresh.
  uint8_t bank[kChannels] = {};
  bool streamChannel[kChannels] = {};
  int sounding[kChannels] = {};
  SmfWalkEvent e;
  while (m_walker.Next(e)) {
    // Every event is counted and note-offs taken back below, giving the reserve size for the main
    // list; events later dropped or sent elsewhere only make the reserve larger than needed.
    ++m_first.storable;
    if (e.IsMeta()) {
      if (e.metaType == kMetaCuePoint) {
        uint8_t code = CueCodeOfText(e.data, e.dataSize);
        if (code == kCueStart) {
          ++m_first.startCount;
          m_first.lastStartTick = e.tick;
        } else if (code == kCueStop) {
          ++m_first.stopCount;
          m_first.lastStopTick = e.tick;
        } else if (code >= kCueFirstSection && code <= kCueLastSection) {
          ++m_first.sectionCount[code];
        }
      } else if (e.metaType == kMetaTempo && !IsTimeCode()) {
        tempoSeen = true;
        // Only the first FF 51 in walk order is kept for the density scan; under a time code none
        // is taken.
        if (!m_first.tickTempoSeen)
          m_first.tickTempoSeen = CSmfDensityScan::ReadMetaTempo(e, m_first.tickTempo);
      } else if (e.metaType == kMetaTimeSignature && e.tick == 0) {
        m_first.timeSignatureAtZero = true;
      } else if (e.metaType == kMetaSequencerSpecific && e.dataSize >= 6 &&
                 StartsWith(e, kRhythmMeta, sizeof kRhythmMeta) && e.data[5] == 0x01 &&
                 e.data[4] < kChannels) {
        // The meta's byte 5 must be 1 and byte 4 a channel below 16; a later such meta replaces
        // the channel.
        m_first.rhythmChannel = e.data[4];
      }
    } else if (e.IsSysEx()) {
      if (!m_first.quarterTempoSeen && !IsTimeCode())
        m_first.quarterTempoSeen = CSmfDensityScan::ReadDeviceTempo(e, m_first.quarterTempo);
      ScanSysEx(e);
    } else {
      int ch = e.status & 0x0F;
      uint8_t kind = e.status & 0xF0;
      // Any data byte with its top bit set rejects the file as not an SMF.
      if (HasStatusInData(e)) throw kErrNotSmf;
      if (kind == 0xB0 && e.dataSize >= 2 && e.data[0] == 0x00) {
        bank[ch] = MappedBank(e.data[1]);
      } else if (kind == 0xC0) {
        // A program change makes the channel a stream channel when its bank is drum and it is not
        // the rhythm channel known so far in the walk; e.g. bank select 7B, then a program on
        // channel 2 with no rhythm meta yet, makes channel 2 stream.
        streamChannel[ch] = bank[ch] == kBankDrum && ch != m_first.rhythmChannel;
        if (sounding[ch] > 0) Warn(kWarnProgramWhileSounding);
      } else if ((kind == 0x90 || kind == 0x80) && e.dataSize >= 2) {
        // A note-on with velocity 0 counts as a note-off, as in the standard.
        bool on = kind == 0x90 && e.data[1] > 0;
        if (!on) --m_first.storable;
        // Counts never drop below zero, so a stray note-off can't cancel a later sounding note.
        sounding[ch] += on ? 1 : (sounding[ch] > 0 ? -1 : 0);
        int slot = streamChannel[ch] ? StreamSlotOfNote(e.data[0]) : 0;
        if (slot) {
          m_first.playsStreamKeys[ch] = true;
          m_first.sounding[slot] += on ? 1 : (m_first.sounding[slot] > 0 ? -1 : 0);
        }
      }
    }
  }
  (void)tempoSeen;
}

void SmfReader::ScanSysEx(const SmfWalkEvent& e) {
  DialectMessage m;
  // Only F0 messages that parse as the dialect and address device 0x06 matter here; everything
  // else waits for the second pass.
  if (e.status != 0xF0 || !ParseDialectMessage(e.data, e.dataSize, m) || m.device != 0x06) return;
  const uint8_t* p = m.payload;
  if (m.group == kGroupSong && m.command == kSongTempo && e.tick == 0) {
    // A song tempo at tick 0 means AddDefaults adds none; under a time code this stays false, so a
    // default is added anyway.
    m_first.tempoAtZero = !IsTimeCode();
  } else if (m.group == kGroupDevice && m.command == kDeviceStreamPair && m.payloadSize >= 3) {
    int a = p[1];
    int b = p[2];
    // Pairing and unpairing are ignored for a slot outside 1-32, or while either slot has a stream
    // note sounding at this point of the walk.
    if (!IsSlot(a) || !IsSlot(b) || m_first.sounding[a] > 0 || m_first.sounding[b] > 0) return;
    // A nonzero first byte breaks a pair only where the two were paired with each other; zero
    // pairs only neighbours, e.g. slots 5 and 6 pair but 5 and 7 are ignored.
    if (p[0] != 0) {
      if (m_first.partner[a] == b) m_first.partner[a] = 0;
      if (m_first.partner[b] == a) m_first.partner[b] = 0;
    } else if (a == b + 1 || b == a + 1) {
      m_first.partner[a] = b;
      m_first.partner[b] = a;
    }
  } else if (m.group == kGroupDevice && m.command == kDeviceStreamSlot && m.payloadSize >= 3 &&
             IsSlot(p[0])) {
    // 255 stands for a nonzero flag byte and never matches the 0 and 127 that HandleStreamWave
    // looks for.
    m_first.pan[p[0]] = p[1] != 0 ? 255 : p[2];
  }
}

void SmfReader::ApplyCueRules() {
  bool start = m_first.startCount > 0;
  bool stop = m_first.stopCount > 0;
  // Rejects a file whose last stop comes before its last start, e.g. start at tick 960 and stop at
  // 480; equal ticks pass.
  if (start && stop && m_first.lastStopTick < m_first.lastStartTick) Fail(kResultCueOrder);
  // Exactly one kind present: Finish inserts the other, so this only warns.
  if (start != stop) Warn(kWarnCueSupplied);
  if (m_first.startCount > 1 || m_first.stopCount > 1) Warn(kWarnCueRepeated);
}

void SmfReader::AddDefaults() {
  // Runs before the second pass, so these tick-0 events are added before every walked event.
  if (!m_first.tempoAtZero) {
    const uint32_t quarter = IsTimeCode() ? m_division.fixedQuarterUs : kDefaultQuarterTempo;
    std::vector<uint8_t> tempo = MakeTempoMessage(quarter);
    Store(m_list.GetMainList(), 0, tempo.data(), static_cast<uint32_t>(tempo.size()));
    // Marks the default as the current device tempo, so an identical song tempo later is dropped
    // by HandleTempo.
    m_haveDeviceTempo = true;
    m_deviceTempo = quarter;
  }
  if (!m_first.timeSignatureAtZero) {
    Store(m_list.GetMainList(), 0, kDefaultTimeSignatureMeta, sizeof kDefaultTimeSignatureMeta);
    // The default becomes the last time signature, so an identical one later in the file is
    // dropped as a repeat.
    m_firstTimeSignature = false;
    std::memcpy(m_timeSignature, kDefaultTimeSignatureMeta + 3, 4);
  }
}

// ---- Second pass ----------------------------------------------------------------------------

CSeqEvent* SmfReader::Store(CEventList& list, uint32_t tick, const uint8_t* bytes, uint32_t n,
                            uint32_t cue) {
  // The event is freed if Add throws; once added it is released and returned, so callers can still
  // set its end tick or dropped mark.
  auto event = std::make_unique<CSeqEvent>(tick, n, bytes, tick, cue);
  list.Add(event.get());
  return event.release();
}

CSeqEvent* SmfReader::StoreWalked(CEventList& list, const SmfWalkEvent& e, uint32_t cue) {
  const uint32_t n = e.StoredSize();
  // Nearly every event stands whole in the file, where the record copies it from.
  if (e.stored) return Store(list, e.tick, e.stored, n, cue);
  // Under running status most fit the record's own bytes: they are put together on the stack.
  uint8_t small[CSeqEvent::kInlineBytes];
  // Only an event that fits the inline size uses the stack buffer; a larger one takes a heap
  // buffer that lives only until Store returns.
  if (n <= sizeof small) {
    e.CopyStored(small);
    return Store(list, e.tick, small, n, cue);
  }
  std::vector<uint8_t> bytes(n);
  e.CopyStored(bytes.data());
  return Store(list, e.tick, bytes.data(), n, cue);
}

void SmfReader::FillSecondPass() {
  CEventList& main = m_list.GetMainList();
  // The count already includes the defaults AddDefaults added, plus the first pass's estimate of
  // walked events.
  main.Reserve(static_cast<size_t>(main.GetCount()) + m_first.storable);
  // ScanFirstPass left the walker at the end; both passes see events in the same order, which the
  // per-cue counts rely on.
  m_walker.Rewind();
  // The density scan rides along this walk rather than walking the file again.
  m_density.Begin(m_walker.GetDivision(), m_first.tickTempo, m_first.quarterTempo);
  SmfWalkEvent e;
  while (m_walker.Next(e)) {
    // Once Add fails, the scan is not fed again for the rest of the walk, and Finish hands it over
    // marked failed.
    if (m_densityOk) m_densityOk = m_density.Add(e);
    if (!m_anyEvent) {
      m_anyEvent = true;
      m_firstDeltaTick = e.tick;
    }
    if (e.IsMeta()) {
      HandleMeta(e);
    } else if (e.IsSysEx()) {
      HandleSysEx(e);
    } else {
      HandleChannel(e);
    }
    // Notes still sounding when their track ends take the track's last tick as their end, so a
    // missing note-off never leaves a note open.
    if (e.endsTrack) {
      CloseTrackNotes(e.track, e.tick);
      m_lastEnd = std::max(m_lastEnd, e.tick);
    }
  }
}

void SmfReader::HandleMeta(const SmfWalkEvent& e) {
  switch (e.metaType) {
    case kMetaText:
      // Only text metas that begin with the marker are read; any other text meta is dropped.
      if (e.dataSize >= kQxTextMarker.size() &&
          std::memcmp(e.data, kQxTextMarker.data(), kQxTextMarker.size()) == 0) {
        CSongTextInfo text(e.data, e.dataSize);
        // A language code sits in bytes 5-6 when byte 7 is a colon and byte 5 is not; an unknown
        // code leaves the index as it was.
        if (e.dataSize >= 8 && e.data[5] != ':' && e.data[7] == ':') {
          int index = QxLanguageIndex(static_cast<char>(e.data[5]), static_cast<char>(e.data[6]));
          if (index >= 0) m_list.SetLanguageIndex(index);
        }
        m_list.GetContentsInfo().SetSongTextInfo(text);
        m_songTextGiven = true;
      }
      break;
    case kMetaCopyright: {
      CContentsInfo& info = m_list.GetContentsInfo();
      info.SetText(CMidiList::TextFieldOfTag(kTagCR),
                   std::string_view(reinterpret_cast<const char*>(e.data), e.dataSize));
      info.SetOptionByte1(1);
      info.SetFlagC(true);
      break;
    }
    case kMetaMarker:
    case kMetaEndOfTrack:
      StoreWalked(e);
      break;
    case kMetaCuePoint:
      HandleCuePoint(e);
      break;
    case kMetaTempo:
      // Under a time code every FF 51 is dropped: the division alone times the ticks.
      if (IsTimeCode()) break;
      if (m_firstTempo && e.dataSize >= 3) {
        m_firstTempo = false;
        // Three big-endian bytes, e.g. 07 A1 20 gives 500000; only the first FF 51 in walk order
        // is kept for Finish.
        m_firstTempoValue = (uint32_t{e.data[0]} << 16) | (uint32_t{e.data[1]} << 8) | e.data[2];
      }
      StoreWalked(e);
      break;
    case kMetaTimeSignature:
      if (!IsValidTimeSignature(e.data, e.dataSize)) break;
      // Compares four data bytes with the last stored signature, so two identical signatures in a
      // row keep only the first.
      if (!m_firstTimeSignature && std::memcmp(m_timeSignature, e.data, 4) == 0) break;
      m_firstTimeSignature = false;
      std::memcpy(m_timeSignature, e.data, 4);
      StoreWalked(e);
      break;
    case kMetaKeySignature:
      if (IsValidKeySignature(e.data, e.dataSize)) StoreWalked(e);
      break;
    case kMetaSequencerSpecific:
      HandleSequencerMeta(e);
      break;
    // Any other meta type is dropped.
    default:
      break;
  }
}

void SmfReader::HandleCuePoint(const SmfWalkEvent& e) {
  uint8_t code = CueCodeOfText(e.data, e.dataSize);
  if (code == kCueStart) {
    // Only the last start cue of the file is stored, tagged with its code: with starts at ticks 0
    // and 960, the count reaches 2 only at 960.
    if (++m_startSeen == m_first.startCount) StoreWalked(e, code);
  } else if (code == kCueStop) {
    if (++m_stopSeen == m_first.stopCount) StoreWalked(e, code);
  } else if (code >= kCueFirstSection && code <= kCueLastSection) {
    if (++m_sectionSeen[code] == m_first.sectionCount[code]) StoreWalked(e, code);
  } else if (SectionEndCodeOfText(e.data, e.dataSize) == 0) {
    StoreWalked(e);
  }
}


void SmfReader::HandleSequencerMeta(const SmfWalkEvent& e) {
  // Metas of another maker, and empty ones, are stored untouched.
  if (e.dataSize == 0 || e.data[0] != kDialectMakerId) {
    StoreWalked(e);
    return;
  }
  if (StartsWith(e, kChordMeta, sizeof kChordMeta)) {
    if (IsValidChord(e.data, e.dataSize)) StoreWalked(e);
    return;
  }
  // Remaining dialect metas become cue-point metas tagged with their code; they are not in the
  // first pass's counts, so each is stored; code 0 drops the meta.
  uint8_t code = CueCodeOfSequencerMeta(e.data, e.dataSize);
  if (code == 0) return;
  std::vector<uint8_t> cue = MakeCueMeta(CueText(code));
  Store(m_list.GetMainList(), e.tick, cue.data(), static_cast<uint32_t>(cue.size()), code);
}

void SmfReader::HandleChannel(const SmfWalkEvent& e) {
  if (HasStatusInData(e)) throw kErrNotSmf;
  int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0xB0:
      HandleController(e, ch);
      break;
    case 0xC0:
      HandleProgram(e, ch);
      break;
    case 0x90:
      // Velocity 0 makes a 0x90 a note-off.
      HandleNote(e, ch, e.data[1] > 0);
      break;
    case 0x80:
      HandleNote(e, ch, false);
      break;
    default:
      // Any other channel message, pitch bend or pressure for instance, is stored unchanged.
      StoreWalked(e);
      break;
  }
}

void SmfReader::HandleController(const SmfWalkEvent& e, int ch) {
  uint8_t control = e.data[0];
  uint8_t value = e.data[1];
  Channel& c = m_channels[ch];
  switch (control) {
    case 0x00: {
      uint8_t bank = MappedBank(value);
      // After MappedBank, a bank outside general, melody and drum becomes general with a warning.
      if (bank != kBankGeneral && bank != kBankMelody && bank != kBankDrum) {
        bank = kBankGeneral;
        Warn(kWarnReplaced);
      }
      // The bank select is rebuilt with the mapped value and stored in place of the original,
      // hence the return that skips the StoreWalked below.
      const uint8_t bytes[3] = {e.status, 0x00, bank};
      Store(m_list.GetMainList(), e.tick, bytes, 3);
      m_setup.SetBankMsb(ch, bank);
      c.bank = bank;
      return;
    }
    case 0x07:
      m_setup.SetVolume(ch, value);
      break;
    case 0x0A:
      // On a channel that plays stream keys, a copy of the pan goes to the stream list, marked
      // dropped until HandleNote stores a stream note on the channel; the original still goes to
      // the main list below.
      if (m_first.playsStreamKeys[ch]) {
        c.pendingPan = StoreWalked(m_list.GetStreamList(), e);
        c.pendingPan->SetDropped(true);
      }
      break;
    case 0x20:
      m_setup.SetBankLsb(ch, value);
      break;
    case 0x38:
      // A nonzero controller 56 sets the channel's bit, e.g. channel 3 ORs in 0x0008; a zero never
      // clears it.
      if (value != 0)
        m_list.SetControl56Channels(
            static_cast<uint16_t>(m_list.GetControl56Channels() | (1u << ch)));
      break;
    default:
      break;
  }
  StoreWalked(e);
}

void SmfReader::HandleProgram(const SmfWalkEvent& e, int ch) {
  Channel& c = m_channels[ch];
  uint8_t program = e.data[0];
  c.programSeen = true;
  // On the drum bank only programs 0-10 are kept, e.g. 12 becomes 0 with a warning; the channel
  // turns stream unless it is the rhythm channel the first pass ended with.
  if (c.bank == kBankDrum) {
    if (program > 10) {
      program = 0;
      Warn(kWarnReplaced);
    }
    c.stream = ch != m_first.rhythmChannel;
  } else {
    c.stream = false;
  }
  m_setup.SetProgram(ch, program);
  // Stored rebuilt, so the list holds the replaced program, not the file's.
  const uint8_t bytes[2] = {e.status, program};
  Store(m_list.GetMainList(), e.tick, bytes, 2);
}

void SmfReader::HandleNote(const SmfWalkEvent& e, int ch, bool on) {
  Channel& c = m_channels[ch];
  // A note before any program change sets the channel to the general bank and not stream, even
  // after an earlier bank select.
  if (!c.programSeen) {
    c.programSeen = true;
    c.bank = kBankGeneral;
    c.stream = false;
  }
  uint8_t note = e.data[0];
  const auto track = static_cast<uint32_t>(e.track);
  // The key is channel << 7 | note; e.g. channel 9, note 36 gives 1152 + 36 = 1188.
  const uint32_t key = (static_cast<uint32_t>(ch) << 7) | note;
  if (!on) {
    CSeqEvent* sounding = m_sounding.Pop(track, key);
    // A note-off with no waiting note-on is dropped; a matched one is never stored itself, and its
    // tick becomes the oldest waiting note-on's end tick.
    if (!sounding) return;
    sounding->SetEndTick(e.tick);
    m_lastEnd = std::max(m_lastEnd, e.tick);
    return;
  }
  m_noteSeen = true;
  CSeqEvent* event = nullptr;
  if (c.stream) {
    int slot = StreamSlotOfNote(note);
    // On a stream channel, keys above 110 are dropped altogether, while keys 13-91 fall through to
    // the main list.
    if (note > 110) return;
    if (slot) {
      event = StoreWalked(m_list.GetStreamList(), e);
      // A stream note confirms the channel's last pan copy, so DropTentative keeps it.
      if (c.pendingPan) c.pendingPan->SetDropped(false);
      // Marks the slot used in the setup and stops later slot commands from changing its setup
      // values.
      m_setup.SetSlotFlag(slot, 1);
      m_slotNoted[slot] = true;
      m_streamUsed = true;
    }
  }
  if (!event) event = StoreWalked(e);
  // Stream and main-list note-ons alike wait here for their note-off.
  m_sounding.Push(track, key, event);
}

void SmfReader::CloseTrackNotes(int track, uint32_t tick) {
  m_sounding.CloseTrack(static_cast<uint32_t>(track), tick);
}

// ---- SysEx ----------------------------------------------------------------------------------

void SmfReader::HandleSysEx(const SmfWalkEvent& e) {
  // Sysex events with any status other than F0 are dropped.
  if (e.status != 0xF0) return;
  DialectMessage m;
  if (!ParseDialectMessage(e.data, e.dataSize, m)) {
    StoreWalked(e);
    return;
  }
  // Voice-device messages are read into the setup and also stored, even when HandleVoice ignores
  // them, unless it rejects the read.
  if (m.device == kDialectVoiceDeviceId) {
    HandleVoice(m, true);
    StoreWalked(e);
  } else if (m.group == kGroupSong) {
    HandleSong(e, m);
  } else if (m.group == kGroupDevice) {
    // Dialect messages of any other group are dropped.
    HandleDevice(e, m);
  }
}

void SmfReader::HandleSong(const SmfWalkEvent& e, const DialectMessage& m) {
  switch (m.command) {
    case kSongContentsHeader:
      HandleContentsHeader(m);
      break;
    case kSongChannelStatus: {
      std::vector<uint8_t> plain = UnpackDialectBytes(m.payload, m.payloadSize);
      // Channel status needs one unpacked byte per channel; fewer is a warning and nothing is set.
      if (plain.size() < kChannels) {
        Warn(kWarnCommand);
        break;
      }
      for (int ch = 0; ch < kChannels; ++ch) m_setup.SetStatus(ch, plain[ch]);
      break;
    }
    case kSongContentsTexts:
      HandleContentsTexts(m);
      break;
    case kSongLastText: {
      std::vector<uint8_t> plain = UnpackDialectBytes(m.payload, m.payloadSize);
      // The last text goes into field 9, cut to kMaxTextValue bytes.
      size_t n = std::min<size_t>(plain.size(), CMidiList::kMaxTextValue);
      m_list.GetContentsInfo().SetText(
          9, std::string_view(reinterpret_cast<const char*>(plain.data()), n));
      break;
    }
    case kSongTempo:
      HandleTempo(e, m);
      break;
    default:
      break;
  }
}

void SmfReader::HandleContentsHeader(const DialectMessage& m) {
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload, m.payloadSize);
  if (plain.size() < 5) {
    Warn(kWarnCommand);
    return;
  }
  CContentsInfo& info = m_list.GetContentsInfo();
  // The first five unpacked bytes set the contents class, type, code type and two option bytes;
  // the code type also becomes the list's text code.
  info.SetContentsClass(plain[0]);
  info.SetContentsTypeByte(plain[1]);
  info.SetCodeType(plain[2]);
  info.SetOptionByte1(plain[3]);
  info.SetOptionByte2(plain[4]);
  m_list.SetTextCodeType(plain[2]);
  m_list.SetHasContentsInfo(true);
  // Song text already given by a text meta or a contents-texts message wins, so the tag items are
  // skipped.
  if (m_songTextGiven) return;
  const uint8_t* p = plain.data() + 5;
  const uint8_t* end = plain.data() + plain.size();
  // Items are two-character tags followed by a colon; where byte 2 isn't a colon, the scan moves
  // on one byte and tries again.
  while (end - p >= 3) {
    int tag = ContentsTagIndex(static_cast<char>(p[0]), static_cast<char>(p[1]));
    bool item = p[2] == ':';
    p += item ? 3 : 1;
    if (!item) continue;
    std::string value;
    m_list.ReadTagValue(p, end, value, CMidiList::kMaxTextValue);
    // Tags ST to AN go into the option song text at tag + 1, which Finish uses only if no song
    // text is given; others go to their mapped field, or nowhere.
    if (tag >= kTagST && tag <= kTagAN) {
      m_optionSongText.SetText(tag + 1, value);
    } else if (int text = CMidiList::TextFieldOfTag(tag)) {
      info.SetText(text, value);
    }
  }
}

void SmfReader::HandleContentsTexts(const DialectMessage& m) {
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload, m.payloadSize);
  struct Chunk {
    const uint8_t* body;
    const uint8_t* end;
    uint8_t code;
  };
  std::vector<Chunk> chunks;
  const uint8_t* p = plain.data();
  const uint8_t* end = p + plain.size();
  while (end - p >= 8) {
    // Each chunk has an 8-byte header: byte 3 is its text code and bytes 4-7 its big-endian body
    // size, clipped to what is left; e.g. size 0x20 with 12 bytes left gives a 12-byte body and
    // ends the list.
    uint32_t size = (uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
    const uint8_t* body = p + 8;
    uint32_t left = static_cast<uint32_t>(end - body);
    const uint8_t* bodyEnd = body + std::min(size, left);
    chunks.push_back({body, bodyEnd, p[3]});
    p = bodyEnd;
  }
  // No complete header means no chunk, and nothing changes.
  if (chunks.empty()) return;
  uint8_t code = chunks[0].code;
  m_list.GetContentsInfo().SetTextCodeType(code);
  m_list.SetTextCodeType(code);
  // The first chunk decides the code type; if it isn't the byte-item code, the first later chunk
  // with that code is read first, for its ES and DV bytes only.
  if (code != kTextCodeByteItems) {
    for (size_t i = 1; i < chunks.size(); ++i) {
      if (chunks[i].code != kTextCodeByteItems) continue;
      ReadTextChunk(chunks[i].body, chunks[i].end, true);
      break;
    }
  }
  // The first chunk is read last, so its own ES and DV bytes override the other chunk's.
  ReadTextChunk(chunks[0].body, chunks[0].end, false);
  m_songTextGiven = true;
}

void SmfReader::ReadTextChunk(const uint8_t* p, const uint8_t* end, bool bytesOnly) {
  CContentsInfo& info = m_list.GetContentsInfo();
  // Each entry needs at least a two-byte tag and two more bytes.
  while (end - p >= 4) {
    int tag = ContentsTagIndex(static_cast<char>(p[0]), static_cast<char>(p[1]));
    p += 2;
    // ES and DV carry a 16-bit big-endian length and that many bytes, of which only the first is
    // kept: length 0x0002 with bytes 05 09 sets 05. A length past the end stops the chunk.
    if (tag == kTagES || tag == kTagDV) {
      uint32_t n = (uint32_t{p[0]} << 8) | p[1];
      p += 2;
      if (n > static_cast<uint32_t>(end - p)) return;
      if (n >= 1) {
        if (tag == kTagES) info.SetOptionByte3(p[0]);
        else info.SetOptionByte4(p[0]);
      }
      p += n;
      continue;
    }
    std::string value;
    try {
      // Running out of bytes ends the chunk quietly; any other error ends the read.
      m_list.ReadEntryValue(p, end, value, CMidiList::kMaxTextValue);
    } catch (int error) {
      if (error != kErrEndOfData) throw;
      return;
    }
    // A byte-items chunk from HandleContentsTexts supplies only ES and DV; its text values are
    // read to move past them and dropped.
    if (bytesOnly) continue;
    if (tag >= kTagST && tag <= kTagAN) {
      info.GetSongTextInfo().SetText(tag + 1, value);
    } else if (int text = CMidiList::TextFieldOfTag(tag)) {
      info.SetText(text, value);
    }
  }
}

void SmfReader::HandleTempo(const SmfWalkEvent& e, const DialectMessage& m) {
  if (IsTimeCode()) return;
  uint32_t value = 0;
  if (!DecodeDialectTempo(m.payload, m.payloadSize, e.declaredLength, value)) {
    Warn(kWarnCommand);
    return;
  }
  // Repeats of the current device tempo, the tick-0 default included, are dropped; a change is
  // stored as a newly built tempo message.
  if (m_haveDeviceTempo && value == m_deviceTempo) return;
  m_haveDeviceTempo = true;
  m_deviceTempo = value;
  std::vector<uint8_t> tempo = MakeTempoMessage(value);
  Store(m_list.GetMainList(), e.tick, tempo.data(), static_cast<uint32_t>(tempo.size()));
}

void SmfReader::HandleDevice(const SmfWalkEvent& e, const DialectMessage& m) {
  const uint8_t* p = m.payload;
  switch (m.command) {
    case kDeviceMasterVolume:
      HandleMaster(e, m);
      break;
    case kDeviceVoice:
      HandleVoice(m, false);
      break;
    case kDeviceWave:
      HandleWave(m);
      break;
    case kDeviceStreamWave:
      HandleStreamWave(m);
      break;
    case kDeviceSetupMode:
      // Stream mode takes 0-2; anything else, or no byte, warns and leaves the setup alone.
      if (m.payloadSize < 1 || p[0] > 2) Warn(kWarnCommand);
      else m_setup.SetStreamMode(p[0]);
      break;
    case kDeviceStreamPair:
    case kDeviceStreamSwitch:
    case kDeviceStreamSlot:
      HandleStreamCommand(e, m);
      break;
    case kDeviceUserWave:
      HandleUserWave(m);
      break;
    case kDeviceSongValue:
      // Song value messages are stored only with a first byte of 0-15.
      if (m.payloadSize < 1 || p[0] > 15) Warn(kWarnCommand);
      else StoreWalked(e);
      break;
    case kDeviceGroupVoices:
      StoreWalked(e);
      break;
    // Other device commands are dropped.
    default:
      break;
  }
}

void SmfReader::HandleMaster(const SmfWalkEvent& e, const DialectMessage& m) {
  if (m.payloadSize < 1) {
    Warn(kWarnCommand);
    return;
  }
  uint8_t value = m.payload[0];
  // The setup takes the master volume only until both a master message and a note have been seen;
  // in that window a value with the top bit set rejects the whole read.
  if (!m_masterSeen || !m_noteSeen) {
    if (value >= 0x80) Fail(kResultFailed);
    m_setup.SetMasterVolume(value);
  }
  m_masterSeen = true;
  // The stored message is rebuilt with the top bit cleared, e.g. 0x85 after a note becomes 0x05.
  const uint8_t v = value & 0x7F;
  std::vector<uint8_t> bytes = MakeDialectMessage(kGroupDevice, kDeviceMasterVolume, &v, 1);
  Store(m_list.GetMainList(), e.tick, bytes.data(), static_cast<uint32_t>(bytes.size()));
  (void)e;
}

void SmfReader::HandleVoice(const DialectMessage& m, bool secondLayout) {
  // Counted before any check, so short or ignored voice messages count toward the limit too.
  if (++m_voiceMessages > kMaxVoiceDefinitions) Fail(kResultTooManyVoices);
  if (m.payloadSize < 5) {
    Warn(kWarnCommand);
    return;
  }
  const uint8_t* p = m.payload;
  // The second layout is ignored unless byte 0 is the melody or drum bank; HandleSysEx still
  // stores the message.
  if (secondLayout && p[0] != kBankMelody && p[0] != kBankDrum) return;
  uint8_t kind = p[4];
  if (kind > 3) {
    Warn(kWarnCommand);
    return;
  }
  // The packed rest is read in order: for the second layout a header block first, then a PCM or FM
  // voice block, depending on whether kind is zero.
  std::vector<uint8_t> plain = UnpackDialectBytes(p + 5, m.payloadSize - 5);
  size_t pos = 0;
  auto item = std::make_unique<CVoiceItem>();
  if (secondLayout) item->SetHeader(TakeVoiceBlock(plain, pos, CVoiceItem::GetHeaderSize()).data());
  item->SetBankMsb(p[0]);
  item->SetBankLsb(p[1]);
  item->SetProgram(p[2]);
  item->SetNote(p[3]);
  item->SetPcmFlag(kind != 0 ? 1 : 0);
  if (kind != 0) {
    item->SetPcmVoice(TakeVoiceBlock(plain, pos, CVoiceItem::GetPcmVoiceSize()).data());
    uint16_t rate = item->GetPcmFs();
    if (ClampVoicePcmRate(rate)) {
      item->SetPcmFs(rate);
      Warn(kWarnRateClamped);
    }
  } else {
    item->SetFmVoice(TakeVoiceBlock(plain, pos, CVoiceItem::GetFmVoiceSize()).data());
  }
  // Voices fill setup entries 0, 1, 2 and on in the order accepted, and the setup takes the item.
  m_setup.SetVoiceItem(m_nextVoice++, item.release());
}

void SmfReader::HandleWave(const DialectMessage& m) {
  if (m.payloadSize < 2 || m.payload[0] >= CMidiList::kPcmWaveCount) {
    Warn(kWarnCommand);
    return;
  }
  uint8_t id = m.payload[0];
  uint8_t flags = m.payload[1];
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload + 2, m.payloadSize - 2);
  std::vector<uint8_t>& wave = m_list.GetPcmWave(id);
  // Blocks of one wave id are appended until one comes without the continue flag.
  wave.insert(wave.end(), plain.begin(), plain.end());
  if (flags & kBlockContinues) return;
  // On the last block, the voice found for the wave gets the samples, and every PCM voice with RM
  // 0, this id and wave data takes the last block's format bits.
  if (CVoiceItem* item = m_setup.FindPcmVoiceByWave(id)) {
    item->SetWaveHeaderId(id);
    item->SetWaveSamples(wave.data(), static_cast<uint32_t>(wave.size()));
  }
  for (int i = 0; i < CSongSetup::kVoiceItemCount; ++i) {
    CVoiceItem* item = m_setup.GetVoiceItem(i);
    if (!item || !item->IsPcm() || item->GetRM() != 0 || item->GetWaveId() != id) continue;
    if (item->GetWaveDataSize() == 0) continue;
    item->SetWaveHeaderFlags(
        static_cast<uint8_t>((item->GetWaveHeaderFlags() & ~kBlockFormatMask) |
                             (flags & kBlockFormatMask)));
  }
}

void SmfReader::HandleStreamWave(const DialectMessage& m) {
  if (m.payloadSize < 2 || !IsSlot(m.payload[0])) {
    Warn(kWarnCommand);
    return;
  }
  int s = m.payload[0];
  uint8_t flags = m.payload[1];
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload + 2, m.payloadSize - 2);
  if (plain.size() < 2) {
    Warn(kWarnCommand);
    return;
  }
  CMidiList::StreamWave& wave = m_list.GetStreamWave(s);
  // The first two unpacked bytes of each block are a big-endian rate, taken only from the slot's
  // first block: 1F 40 gives 8000. Every block's first two bytes are left out of the samples.
  if (wave.data.empty() && wave.rate == 0) wave.rate = static_cast<uint16_t>((plain[0] << 8) | plain[1]);
  wave.data.insert(wave.data.end(), plain.begin() + 2, plain.end());
  if (flags & kBlockContinues) return;
  auto slot = std::make_unique<CStreamPCMSlot>();
  slot->SetRate(wave.rate);
  slot->SetWaveData(wave.data.data(), static_cast<uint32_t>(wave.data.size()));
  slot->SetFormat(flags & kBlockFormatMask);
  slot->SetFlag(flags & 0x04);
  slot->SetId(s);
  int partner = m_first.partner[s];
  // A slot is linked to its paired neighbour only when the two pans are hard opposite, 0 and 127
  // either way round.
  if (partner && ((m_first.pan[s] == 0 && m_first.pan[partner] == 127) ||
                  (m_first.pan[s] == 127 && m_first.pan[partner] == 0)))
    slot->SetIndex(partner);
  m_setup.SetStreamPcmSlot(s, slot.release());
  uint8_t formatByte = CWaveDataChunk::FormatByteOfCode(flags & kBlockFormatMask);
  m_list.GetWaveChunks().Add(new CWaveDataChunk(static_cast<uint8_t>(s), formatByte, wave.rate,
                                                wave.data.data(),
                                                static_cast<uint32_t>(wave.data.size())));
}

void SmfReader::HandleStreamCommand(const SmfWalkEvent& e, const DialectMessage& m) {
  if (!IsValidStreamSetting(m)) {
    Warn(kWarnCommand);
    return;
  }
  const uint8_t* p = m.payload;
  // A slot setting reaches the setup only before the slot's first stream note; every valid command
  // is stored in the stream list regardless.
  if (m.command == kDeviceStreamSlot && !m_slotNoted[p[0]]) m_setup.SetSlotSetting(p[0], p[1], p[2]);
  StoreWalked(m_list.GetStreamList(), e);
  m_streamUsed = true;
}

void SmfReader::HandleUserWave(const DialectMessage& m) {
  if (m.payloadSize < 1 || m.payload[0] >= CSongSetup::kUserWaveCount) {
    Warn(kWarnCommand);
    return;
  }
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload + 1, m.payloadSize - 1);
  auto block = std::make_unique<CNamedBlock>();
  // A block that rejects its data is freed with a warning, leaving the setup's user wave as it
  // was.
  if (!block->SetData(plain.data(), static_cast<uint32_t>(plain.size()))) {
    Warn(kWarnCommand);
    return;
  }
  m_setup.SetUserWave(m.payload[0], block.release());
}

// ---- End of the read ------------------------------------------------------------------------

void SmfReader::InsertStop() {
  // The stop goes at the later of the last start cue and the last note or track end; e.g. start at
  // 1920 and last note-off at 1800 gives 1920.
  uint32_t tick = std::max(m_first.lastStartTick, m_lastEnd);
  std::vector<CSeqEvent*> items = m_list.GetMainList().Items();
  size_t at = items.size();
  // The stop lands before the first event at or past that tick, or right after the last start cue
  // at exactly that tick, so it follows the start it closes.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->GetTick() >= tick) {
      at = i;
      break;
    }
  }
  for (size_t i = at; i < items.size() && items[i]->GetTick() == tick; ++i)
    if (items[i]->GetExtra() == kCueStart) at = i + 1;
  std::vector<uint8_t> cue = MakeCueMeta(kCueStopText);
  auto stop = std::make_unique<CSeqEvent>(tick, static_cast<uint32_t>(cue.size()), cue.data(),
                                          tick, kCueStop);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), stop.get());
  stop.release();
  m_list.GetMainList().Replace(std::move(items));
}

void SmfReader::InsertStart() {
  std::vector<CSeqEvent*> items = m_list.GetMainList().Items();
  size_t at = items.size();
  // The start goes at tick 0 after the leading tick-0 events, such as default tempo and
  // controllers, but before the first note-on, stop cue or later event.
  for (size_t i = 0; i < items.size(); ++i) {
    const CSeqEvent* event = items[i];
    bool noteOn = (event->GetDataByte(0) & 0xF0) == 0x90;
    if (event->GetTick() > 0 || noteOn || event->GetExtra() == kCueStop) {
      at = i;
      break;
    }
  }
  std::vector<uint8_t> cue = MakeCueMeta(kCueStartText);
  auto start = std::make_unique<CSeqEvent>(0, static_cast<uint32_t>(cue.size()), cue.data(), 0,
                                           kCueStart);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), start.get());
  start.release();
  m_list.GetMainList().Replace(std::move(items));
}

void SmfReader::DropTentative() {
  CEventList& stream = m_list.GetStreamList();
  // With no stream note or command stored, the whole stream list, pan copies included, is deleted.
  if (!m_streamUsed) {
    stream.DeleteAll();
    return;
  }
  std::vector<CSeqEvent*> items = stream.Items();
  std::vector<CSeqEvent*> kept;
  kept.reserve(items.size());
  for (CSeqEvent* event : items)
    if (!event->IsDropped()) kept.push_back(event);
  // The list is replaced before the dropped events are deleted, so it never holds a freed pointer.
  stream.Replace(std::move(kept));
  for (CSeqEvent* event : items)
    if (event->IsDropped()) delete event;
}

void SmfReader::Finish() {
  CContentsInfo& info = m_list.GetContentsInfo();
  // Option text from a contents header stands only when no song text was given.
  if (!m_songTextGiven) info.SetSongTextInfo(m_optionSongText);
  bool start = m_first.startCount > 0;
  bool stop = m_first.stopCount > 0;
  // At most one of these runs; a file with neither cue gets none.
  if (start && !stop) InsertStop();
  if (stop && !start) InsertStart();
  DropTentative();
  uint32_t division = m_division.ticksPerQuarter;
  // Tick tempo: under a time code the division's rounded microseconds per tick, else the first FF
  // 51 or the default.
  uint32_t tempo = IsTimeCode() ? m_division.RoundedTickUs()
                                : (m_firstTempo ? kDefaultTickTempo : m_firstTempoValue);
  m_list.SetDivision(division);
  m_list.SetTempo(tempo);
  m_list.SetValue120(120);
  // Whole milliseconds, truncated: 500000 gives 500.
  m_list.SetTempoMs(tempo / 1000);
  m_setup.SetTimeBase(static_cast<uint16_t>(division));
  if (!m_masterSeen) m_setup.SetMasterVolume(kDefaultMaster);
  // Fills only what no event set; a channel with a bank select but no volume change still gets
  // volume 100.
  for (int ch = 0; ch < kChannels; ++ch) {
    if (m_setup.GetBankMsb(ch) == CSongSetup::kUnset) m_setup.SetBankMsb(ch, 0);
    if (m_setup.GetBankLsb(ch) == CSongSetup::kUnset) m_setup.SetBankLsb(ch, 0);
    if (m_setup.GetProgram(ch) == CSongSetup::kUnset) m_setup.SetProgram(ch, 0);
    if (m_setup.GetVolume(ch) == CSongSetup::kUnset) m_setup.SetVolume(ch, kDefaultVolume);
  }
  // The density result is handed over only when asked for, and marked failed if any event broke
  // the scan.
  if (!m_densityWanted) return;
  if (m_densityOk) m_density.Finish();
  m_list.TakeDensity(m_density, m_densityOk);
}

void SmfReader::Run() {
  // An unreadable division rejects the file before the list or setup is touched.
  if (!SmfDivision::Read(m_walker.GetDivision(), m_division)) throw kErrNotSmf;
  m_setup.SetOwnsObjects(1);
  // The order matters: the second pass relies on the first pass's counts and slot data, the
  // defaults must come before walked events, and Finish needs the complete lists.
  ScanFirstPass();
  ApplyCueRules();
  AddDefaults();
  FillSecondPass();
  Finish();
}

}  // namespace

// Maps a contents tag to its text field number 1-8; 0 means the tag has no field and callers skip
// it. Field 9 is set directly by the last-text song command.
int CMidiList::TextFieldOfTag(int tag) {
  switch (tag) {
    case kTagVN: return 1;
    case kTagCN: return 2;
    case kTagCA: return 3;
    case kTagCR: return 4;
    case kTagCD: return 5;
    case kTagUD: return 6;
    case kTagGR: return 7;
    case kTagMI: return 8;
    default: return 0;
  }
}

void CMidiList::ReadSmf(const uint8_t* smf, uint32_t size, uint32_t* report, bool density) {
  try {
    // The reader lives only for this call; events stored before an error stay in the list.
    SmfReader reader(*this, smf, size, report, density);
    reader.Run();
  } catch (int error) {
    // A read past a track or the bytes is a broken file like any other.
    throw error == kErrEndOfData ? kErrNotSmf : error;
  }
}

}  // namespace velkgate
