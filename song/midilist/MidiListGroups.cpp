// The MIDI list's read and write entries, the per-group files, the stream-rate figures and
// the checks of the stream-PCM trigger notes.
#include <algorithm>
#include <new>

#include "platform/host/HostServices.h"
#include "song/PtrChain.h"
#include "song/SmfEventStreamList.h"
#include "song/SmfMultiTrackWalk.h"
#include "song/SmfStreamReaders.h"
#include "song/SmfTrackSet.h"
#include "song/StreamPCMSlot.h"
#include "song/midilist/MidiList.h"
#include "song/midilist/MidiListReader.h"
#include "song/midilist/MidiListWriter.h"

namespace {

/// The slot 1..49 a stream key triggers, 0 for another key (a byte above 127 is no key).
int SlotOfStreamKey(uint8_t key) {
  // Keys 0..12 give slots 1..13 and keys 92..127 give 14..49: key 12 gives 13, key 92 gives 14,
  // key 127 gives 49.
  if (key <= 12) return key + 1;
  if (key >= 92 && key <= 127) return key - 78;
  return 0;
}

bool IsTrigger(const CSeqEvent& e) {
  // Only note-ons with a non-zero velocity on a stream key are triggers; velocity 0 is a release.
  return e.GetLength() >= 3 && (e.GetDataByte(0) & 0xF0) == 0x90 && e.GetDataByte(2) != 0 &&
         SlotOfStreamKey(e.GetDataByte(1)) != 0;
}

uint8_t MapBankMsb(uint8_t value) {
  // 0x7A and 0x7B become 0x7C and 0x7D, those two pass unchanged, and every other MSB becomes 0.
  if (value == 0x7A) return 0x7C;
  if (value == 0x7B) return 0x7D;
  return (value == 0x7C || value == 0x7D) ? value : 0;
}

void WriteWithDelta(CMemStream& out, uint32_t& lastTick, uint32_t tick, const uint8_t* bytes, uint32_t n) {
  // An event earlier than the last one written gets delta 0, and lastTick never moves back, so the
  // written ticks never go backwards.
  WriteStreamVarLen(out, tick >= lastTick ? tick - lastTick : 0);
  out.Write(bytes, n);
  lastTick = std::max(lastTick, tick);
}

/// The event's bytes with its status byte, for events stored under running status.
std::vector<uint8_t> EventBytes(const SmfEvent& e) {
  // Channel events are rebuilt from status and data because their stored bytes may lack the status
  // under running status.
  if (!e.IsChannel()) return std::vector<uint8_t>(e.stored, e.stored + e.storedSize);
  std::vector<uint8_t> bytes = {e.status};
  bytes.insert(bytes.end(), e.data, e.data + e.dataSize);
  return bytes;
}

void StartTrack(CMemStream& out, uint16_t division, int32_t& lengthPosition) {
  // Format 0 with one track; the track length is written as 0, and lengthPosition remembers where
  // EndTrack patches it.
  WriteSmfHeader(out, 0, 1, division);
  out.Write(kSmfTrackId, 4);
  lengthPosition = out.GetPosition();
  out.WriteBE32(0);
}

void EndTrack(CMemStream& out, int32_t lengthPosition, uint32_t& lastTick, uint32_t endTick) {
  const uint8_t end[3] = {0xFF, kMetaEndOfTrack, 0x00};
  // The single end-of-track goes at the later of the last written tick and the latest end tick
  // seen.
  WriteWithDelta(out, lastTick, std::max(lastTick, endTick), end, 3);
  int32_t endPosition = out.GetPosition();
  out.Seek(0, lengthPosition);
  // The patched length counts the bytes after the length field; the stream then returns to the end
  // of the track.
  out.WriteBE32(static_cast<uint32_t>(endPosition - lengthPosition - 4));
  out.Seek(0, endPosition);
}

}  // namespace

int CMidiList::ReadSmf(CMemStream& stream, uint32_t* flags) {
  return Read(stream, flags, true);
}

int CMidiList::ReadSmfFigures(CMemStream& stream, uint32_t* flags) {
  return Read(stream, flags, false);
}

int CMidiList::Read(CMemStream& stream, uint32_t* flags, bool keepChannelEvents) {
  // The reader lives only in this scope, but the events it added to the list's lists remain after
  // a throw.
  try {
    CMidiListReader reader(*this, flags);
    reader.KeepChannelEvents(keepChannelEvents);
    reader.Read(stream.GetData(), static_cast<uint32_t>(stream.GetSize()));
  } catch (int code) {
    // The thrown int is returned as the result.
    return code;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 1;
}

int CMidiList::WriteSmf(CMemStream& out, const CSeqEventList& first, const CSeqEventList& second,
                        uint32_t* flags, const uint8_t* groupCodes, int mode) {
  // The track is built in a private stream, so out gets nothing when the writer throws.
  CMemStream file;
  try {
    CMidiListWriter writer(*this, flags);
    writer.Write(file, first, second);
    // The split writes its own rewritten one-track copy to out in place of file.
    if (mode == 1 && groupCodes) {
      SplitGroups(file, out, groupCodes);
      return 1;
    }
    // Stream-rate figures are taken only outside mode 1, so mode 1 without group codes writes the
    // file without them.
    if (mode != 1) AnalyseStreamRate(file);
  } catch (int code) {
    // Out of memory propagates to the caller; every other failure becomes 0.
    if (code == kErrOutOfMemory) throw;
    return 0;
  }
  out.Write(file.GetData(), static_cast<uint32_t>(file.GetSize()));
  return 1;
}

void CMidiList::SplitGroups(const CMemStream& file, CMemStream& out, const uint8_t* groupCodes) {
  // Exactly 16 codes are taken, one group number per MIDI channel.
  std::copy_n(groupCodes, m_groupCodes.size(), m_groupCodes.begin());
  // The voice tables are emptied so they hold only what PrepareGroupVoices records for this song.
  for (auto& group : m_groupVoices) {
    for (auto& entry : group) entry.fill(kFree);
  }
  CMemStream buffer;
  PrepareGroupVoices(file, buffer);
  out.Write(buffer.GetData(), static_cast<uint32_t>(buffer.GetSize()));
  CSmfTrackSet tracks;
  tracks.Parse(buffer.GetData(), static_cast<uint32_t>(buffer.GetSize()), groupCodes);
  for (int g = 1; g <= kGroupCount; ++g) {
    auto& stream = m_groupStreams[static_cast<size_t>(g - 1)];
    // Every group gets a fresh stream, also a group with no track, so nothing of an earlier split
    // remains.
    stream = std::make_unique<CMemStream>();
    uint32_t size = tracks.GetTrackSize(g);
    if (size == 0) continue;
    std::vector<uint8_t> bytes(size);
    tracks.CopyTrack(g, bytes.data(), size);
    FinishGroupTrack(*stream, bytes.data(), size, g);
  }
}

void CMidiList::AnalyseStreamRate(const CMemStream& file) {
  CPtrChain slots;
  // Slot 0 is never passed, and slots the setup lacks are left out.
  for (int s = 1; s < CSongSetup::kStreamSlotCount; ++s) {
    if (CStreamPCMSlot* slot = m_setup.GetStreamPcmSlot(s)) slots.AddTail(reinterpret_cast<CPtrChain::Value>(slot));
  }
  CSmfEventStreamList analysis;
  analysis.AnalyseStreamRate(file.GetData(), static_cast<uint32_t>(file.GetSize()), slots);
  m_streamSummary1 = analysis.GetMaxRate();
  m_streamSummary2 = analysis.GetMaxTime();
  m_streamPoints = analysis.GetPoints();
  // When the first point's third value is above zero, an all-zero point is put before it.
  if (!m_streamPoints.empty() && m_streamPoints.front().GetThird() > 0) {
    m_streamPoints.insert(m_streamPoints.begin(), CValuePoint(0, 0, 0));
  }
}

uint32_t CMidiList::PrepareGroupVoices(const CMemStream& image, CMemStream& buffer) {
  // A bank select stays pending per channel until a program change takes it as the channel's voice
  // address.
  struct Channel {
    uint8_t pendingMsb = 0, pendingLsb = 0, msb = 0, lsb = 0, program = 0;
  };
  std::array<Channel, 16> channels{};
  // Counts, per channel and key, the note-ons dropped, so that as many releases are dropped too.
  std::vector<uint16_t> droppedNotes(16 * 128, 0);
  CSmfMultiTrackWalk walk;
  walk.Open(image.GetData(), static_cast<uint32_t>(image.GetSize()));
  int32_t start = buffer.GetPosition();
  int32_t lengthPosition = 0;
  StartTrack(buffer, walk.GetHeader().division, lengthPosition);
  uint32_t lastTick = 0;
  uint32_t endTick = 0;
  // Every kept event of every track goes into the one new track, with deltas from WriteWithDelta.
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    std::vector<uint8_t> bytes = EventBytes(e);
    // End-of-track events are not copied; one is written after the walk at the latest of their
    // ticks.
    if (e.IsMeta() && e.metaType == kMetaEndOfTrack) {
      endTick = std::max(endTick, e.tick);
      return;
    }
    if (e.IsChannel()) {
      Channel& c = channels[e.Channel()];
      uint16_t& dropped = droppedNotes[e.Channel() * 128u + e.Data1()];
      switch (e.Kind()) {
        // Polyphonic and channel pressure are left out of the copy.
        case 0xA0:
        case 0xD0:
          return;
        case 0xB0:
          // The bank MSB is normalised both in the copy and in the pending value.
          if (e.Data1() == 0) bytes[2] = c.pendingMsb = MapBankMsb(e.Data2());
          if (e.Data1() == 32) c.pendingLsb = e.Data2();
          break;
        case 0xC0:
          c.msb = c.pendingMsb;
          c.lsb = c.pendingLsb;
          // On the drum bank, programs above 10 become 0 in the copy and in the voice address.
          c.program = (c.msb == 0x7D && e.Data1() > 10) ? 0 : e.Data1();
          bytes[1] = c.program;
          break;
        case 0x80:
        case 0x90:
          // A release first uses up a dropped-note count for its channel and key, so releases are
          // matched by count, not paired one by one.
          if (e.IsNoteRelease()) {
            if (dropped > 0) {
              --dropped;
              return;
            }
            break;
          } else {
            bool drum = c.msb == 0x7D;
            // Drum voices are told apart by note with LSB 0; bank 0x7C with an LSB above 10 also
            // uses LSB 0; every other voice has note 0xFF.
            uint8_t lsb = (drum || (c.msb == 0x7C && c.lsb > 10)) ? 0 : c.lsb;
            uint8_t note = drum ? e.Data1() : 0xFF;
            // Without a lookup every note counts as assigned with index 0; a negative index drops
            // the note and counts it for its release.
            int index = m_voiceLookup ? m_voiceLookup(c.msb, lsb, c.program, note) : 0;
            if (index < 0) {
              ++dropped;
              return;
            }
            // The voice goes to the group the channel's code names; a code outside 1..4 records
            // nothing.
            AddGroupVoice(m_groupCodes[e.Channel()], c.msb, lsb, c.program, note);
          }
          break;
        default:
          break;
      }
    }
    WriteWithDelta(buffer, lastTick, e.tick, bytes.data(), static_cast<uint32_t>(bytes.size()));
  });
  EndTrack(buffer, lengthPosition, lastTick, endTick);
  // The size is the bytes written since the buffer's position on entry, header included.
  return static_cast<uint32_t>(buffer.GetPosition() - start);
}

void CMidiList::FinishGroupTrack(CMemStream& out, const uint8_t* image, uint32_t size, int group) {
  std::vector<uint8_t> entries;
  for (int i = 0; i < kGroupVoiceCount; ++i) {
    std::array<uint8_t, 4> v = GetGroupVoice(group, i);
    if (v[0] != kFree) entries.insert(entries.end(), v.begin(), v.end());
  }
  // Only used entries go into the voice list, four bytes each; a group with no voices gets a list
  // with no entries.
  std::vector<uint8_t> voices =
      MakeDialectMessage(kGroupDevice, kDeviceGroupVoices, entries.data(), static_cast<uint32_t>(entries.size()));
  CSmfMultiTrackWalk walk;
  walk.Open(image, size);
  int32_t lengthPosition = 0;
  StartTrack(out, walk.GetHeader().division, lengthPosition);
  uint32_t lastTick = 0;
  uint32_t endTick = 0;
  bool inserted = false;
  // The voice list is written once, at tick 0, after every tick-0 event of the track.
  auto insert = [&]() {
    if (inserted) return;
    inserted = true;
    WriteWithDelta(out, lastTick, 0, voices.data(), static_cast<uint32_t>(voices.size()));
  };
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    bool endOfTrack = e.IsMeta() && e.metaType == kMetaEndOfTrack;
    // The first event past tick 0, or the end of track, triggers the insert, so the list comes
    // just before it.
    if (e.tick > 0 || endOfTrack) insert();
    if (endOfTrack) {
      endTick = std::max(endTick, e.tick);
      return;
    }
    std::vector<uint8_t> bytes = EventBytes(e);
    WriteWithDelta(out, lastTick, e.tick, bytes.data(), static_cast<uint32_t>(bytes.size()));
  });
  // Covers a walk that met neither; the guard in insert stops a second copy.
  insert();
  EndTrack(out, lengthPosition, lastTick, endTick);
}

int CMidiList::CheckStreamTriggers(const CSeqEventList& list) const {
  uint8_t mode = m_setup.GetStreamMode();
  // An unset mode counts as 2; only mode 0 turns the check off.
  if (mode == CSongSetup::kUnset) mode = 2;
  if (mode == 0) return 0;
  CSeqEventIter it(list);
  CSeqEvent* e = nullptr;
  bool any = false;
  uint32_t previousEnd = 0;
  while (it.Next(e)) {
    if (!IsTrigger(*e)) continue;
    // Each trigger is compared only with the trigger before it, and the list is taken as ordered
    // by tick. Example: a trigger spanning 0..480 followed by one at 240 returns 1.
    if (any && e->GetTick() < previousEnd) return 1;
    any = true;
    previousEnd = e->GetEndTick();
  }
  return 0;
}

int CMidiList::CheckStreamTriggers2(const CSeqEventList& list) const {
  // Indexed by slot 0..49, so every slot SlotOfStreamKey gives fits.
  std::array<bool, 50> paired{};
  for (int s = 1; s < CSongSetup::kStreamSlotCount; ++s) {
    const CStreamPCMSlot* slot = m_setup.GetStreamPcmSlot(s);
    int partner = slot ? slot->GetIndex() : -1;
    // A slot's index names its partner, and both sides are marked.
    if (partner >= 1 && partner < 50) paired[static_cast<size_t>(s)] = paired[static_cast<size_t>(partner)] = true;
  }
  int chipMode = platform::settings().GetChipMode();
  uint8_t flagMask = (chipMode == 3 || chipMode == 5) ? 0x30 : 0x04;  // VS and LED bits
  CSeqEventIter it(list);
  CSeqEvent* e = nullptr;
  while (it.Next(e)) {
    const uint8_t* d = e->GetData();
    // Pair messages mark their two slots as they are met, so only triggers after them see the
    // pair.
    if (e->GetLength() >= 10 && d[0] == 0xF0 && e->GetKind() == 2 && d[7] == 0) {
      // F0 len 43 79 06 7F 08 0 a b: a pair of two slots.
      uint8_t a = e->GetDataByte(8), b = e->GetDataByte(9);
      if (a < 50 && b < 50) paired[a] = paired[b] = true;
    }
    if (!IsTrigger(*e)) continue;
    int slot = SlotOfStreamKey(e->GetDataByte(1));
    // The flags tested are the setup's status byte for the trigger's channel.
    uint8_t status = m_setup.GetStatus(e->GetDataByte(0) & 0x0F);
    if (paired[static_cast<size_t>(slot)] && (status & flagMask)) return 1;
  }
  return 0;
}
