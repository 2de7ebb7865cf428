// The encoder of the score stream: which events are written, and how.
#include "plugins/velkgate/ScoreEncoder.h"

#include <new>

#include "plugins/velkgate/ByteHelpers.h"
#include "song/SmfDialect.h"
#include "song/SmfDialectText.h"

namespace velkgate {

namespace {

// Two bytes written after a delta as a placeholder event; Marker and Close both use it.
constexpr uint8_t kNop[2] = {0xFF, 0x00};
constexpr uint8_t kEnd[3] = {0xFF, 0x2F, 0x00};
// A data-entry value above this clears the channel's parameter state instead of becoming a pending
// range.
constexpr uint8_t kMaxRange = 24;
constexpr uint8_t kFirstStreamSlot = 1;
constexpr uint8_t kLastStreamSlot = 32;
// Written in place of the saved velocity by the first matching note after a class-1 reset.
constexpr uint8_t kClassOneVelocity = 64;

/// Phrase letters of the section codes 1..7.
uint8_t PhraseLetter(uint32_t code) {
  // Any other code yields 0. For example, code 3 takes kSectionLetters[2].
  return (code >= kCueFirstSection && code <= kCueLastSection)
             ? static_cast<uint8_t>(kSectionLetters[code - 1])
             : 0;
}

bool IsStreamSlot(uint8_t v) { return v >= kFirstStreamSlot && v <= kLastStreamSlot; }

}  // namespace

// A bad_alloc from reserving becomes kErrOutOfMemory, so callers see one error code for memory.
void CScoreEncoder::Reserve(int32_t events) {
  try {
    // A note takes about four bytes: the stream grows once or twice, not at every doubling.
    m_out.reserve(static_cast<size_t>(events) * 4);
  } catch (const std::bad_alloc&) {
    throw kErrOutOfMemory;
  }
}

// Each event goes to Take in list order, then Close appends the tail and the end.
void CScoreEncoder::Encode(const CEventList& list) {
  Reserve(list.GetCount());
  // Walked in place: a copy of a large song's list would only add to the peak.
  list.ForEach([this](const CSeqEvent* e) { Take(*e); });
  Close();
}

// If Take throws, ConsumeEach leaves the unconsumed events in the list and Close is not reached.
void CScoreEncoder::EncodeConsuming(CEventList& list) {
  // Not sized ahead: the stream grows as the events it replaces are freed, rather than adding
  // its whole size to a song that is all still there.
  list.ConsumeEach([this](const CSeqEvent* e) { Take(*e); });
  Close();
}

// Events must arrive in tick order because the difference is unsigned. For example, last tick 96
// and tick 120 write a delta of 24.
void CScoreEncoder::Delta(uint32_t tick) {
  AppendVlq(m_out, tick - m_lastTick);
  m_lastTick = tick;
  Started(tick);
}

// Close measures the tail of the stream from the latest start recorded here.
void CScoreEncoder::Started(uint32_t tick) {
  if (tick > m_latestStart) m_latestStart = tick;
}

void CScoreEncoder::Write(uint32_t tick, std::initializer_list<uint8_t> bytes) {
  Delta(tick);
  AppendShort(m_out, bytes.begin(), static_cast<uint32_t>(bytes.size()));
}

// Both parameter bytes become unset, so a later controller 6 is ignored until 101 and 100 each
// select 0 again.
void CScoreEncoder::ClearRpn(Channel& ch) {
  ch.rpnMsb = kUnset;
  ch.rpnLsb = kUnset;
  ch.pendingRange = kUnset;
  ch.rangePending = false;
}

// Status bytes below 0x90 are skipped, as are 0xA0 and 0xD0. Among system messages, only status
// 0xF0 reaches SysEx.
void CScoreEncoder::EncodeEvent(const CSeqEvent& e) {
  if (e.GetExtra() != 0) return Marker(e);
  uint8_t status = e.GetDataByte(0);
  if (status < 0x90) return;
  Channel& ch = m_channels[status & 0x0F];
  switch (status & 0xF0) {
    case 0x90: return Note(e, ch);
    case 0xB0: return ControlChange(e, ch);
    case 0xC0: return ProgramChange(e, ch);
    case 0xE0: return PitchBend(e, ch);
    default: break;
  }
  if (status == 0xF0) SysEx(e);
}

// The recorded offset is the stream position just after the placeholder. Start and stop set seek
// points, and every other code becomes a phrase.
void CScoreEncoder::Marker(const CSeqEvent& e) {
  Delta(e.GetTick());
  AppendShort(m_out, kNop, 2);
  auto offset = static_cast<uint32_t>(m_out.size());
  uint32_t code = e.GetExtra();
  if (code == kCueStart) m_seek.SetStart(offset);
  else if (code == kCueStop) m_seek.SetStop(offset);
  else m_seek.AddPhrase(PhraseLetter(code), offset, 0);
}

// A zero-length note writes nothing, not even a delta. Every written note ends with its length as
// a VLQ.
void CScoreEncoder::Note(const CSeqEvent& e, Channel& ch) {
  if (e.GetEndTick() == e.GetTick()) return;
  uint8_t status = e.GetDataByte(0);
  uint8_t key = e.GetDataByte(1);
  uint8_t velocity = e.GetDataByte(2);
  Delta(e.GetTick());
  bool withVelocity = velocity != ch.lastVelocity;
  // While a velocity is saved, a different velocity discards it and is written. The same velocity
  // right after the reset writes 64. Otherwise the short form is used.
  if (m_classOne && ch.savedVelocity != kUnset) {
    if (velocity != ch.savedVelocity) {
      ch.savedVelocity = kUnset;
      withVelocity = true;
    } else if (ch.lastVelocity == kUnset) {
      // After a class-1 reset the saved velocity is written as 64.
      velocity = kClassOneVelocity;
      withVelocity = true;
    } else {
      withVelocity = false;
    }
  }
  if (withVelocity) {
    const uint8_t bytes[3] = {status, key, velocity};
    AppendShort(m_out, bytes, 3);
    ch.lastVelocity = velocity;
  } else {
    // Short form: 0x8n and the key, for when the velocity repeats the last one written.
    const uint8_t bytes[2] = {static_cast<uint8_t>(0x80 | (status & 0x0F)), key};
    AppendShort(m_out, bytes, 2);
  }
  AppendVlq(m_out, e.GetEndTick() - e.GetTick());
}

void CScoreEncoder::ControlChange(const CSeqEvent& e, Channel& ch) {
  uint8_t status = e.GetDataByte(0);
  uint8_t controller = e.GetDataByte(1);
  uint8_t value = e.GetDataByte(2) & 0x7F;
  // Bank bytes wait for a program change, and data entry waits for a pitch bend. The five listed
  // controllers are written at once.
  switch (controller) {
    case 0: ch.pendingMsb = value; return;
    case 32: ch.pendingLsb = value; return;
    case 1:
    case 7:
    case 10:
    case 11:
    case 64: return Write(e.GetTick(), {status, controller, value});
    case 101:
      if (value == 0) ch.rpnMsb = 0;
      else ClearRpn(ch);
      return;
    case 100:
      if (value == 0) ch.rpnLsb = 0;
      else ClearRpn(ch);
      return;
    case 98:
    case 99: ClearRpn(ch); return;
    case 6:
      if (ch.rpnMsb != 0 || ch.rpnLsb != 0) return;
      // For example, a value of 48 clears the state, while a value of 12 is held as the pending
      // range.
      if (value > kMaxRange) return ClearRpn(ch);
      ch.pendingRange = value;
      ch.rangePending = true;
      return;
    default: ModeMessage(e, ch, controller, value);
  }
}

// Only 120, 121, 123 and 127 with value 0, or 126 with value 1, are written; anything else is
// dropped.
void CScoreEncoder::ModeMessage(const CSeqEvent& e, Channel& ch, uint8_t controller, uint8_t value) {
  uint8_t status = e.GetDataByte(0);
  bool allowed = ((controller == 120 || controller == 121 || controller == 123 ||
                   controller == 127) && value == 0) ||
                 (controller == 126 && value == 1);
  if (!allowed) return;
  if (controller != 121) return Write(e.GetTick(), {status, controller, value});
  if (!m_classOne) {
    Write(e.GetTick(), {status, 0x79, value});
    // Forgetting the last velocity makes the next note on this channel carry its velocity.
    ch.lastVelocity = kUnset;
    return;
  }
  // In class one, controller 121 is replaced by these six messages on its tick, and the velocity
  // is saved for Note to compare.
  uint8_t bend = static_cast<uint8_t>(0xE0 | (status & 0x0F));
  Write(e.GetTick(), {status, 0x01, 0x00});
  Write(e.GetTick(), {status, 0x0B, 0x7F});
  Write(e.GetTick(), {status, 0x40, 0x00});
  Write(e.GetTick(), {status, 0x64, 0x7F});
  Write(e.GetTick(), {status, 0x65, 0x7F});
  Write(e.GetTick(), {bend, 0x00, 0x40});
  ch.savedVelocity = ch.lastVelocity;
  ch.lastVelocity = kUnset;
}

// Pending bank bytes go out on the program's tick, ahead of it. A bank select with no later
// program change is never written.
void CScoreEncoder::ProgramChange(const CSeqEvent& e, Channel& ch) {
  auto control = static_cast<uint8_t>(0xB0 | (e.GetDataByte(0) & 0x0F));
  if (ch.pendingMsb != kUnset) Write(e.GetTick(), {control, 0x00, ch.pendingMsb});
  if (ch.pendingLsb != kUnset) Write(e.GetTick(), {control, 0x20, ch.pendingLsb});
  Write(e.GetTick(), {e.GetDataByte(0), static_cast<uint8_t>(e.GetDataByte(1) & 0x7F)});
  ch.pendingMsb = kUnset;
  ch.pendingLsb = kUnset;
}

void CScoreEncoder::PitchBend(const CSeqEvent& e, Channel& ch) {
  uint8_t status = e.GetDataByte(0);
  // The range stays pending, so each later bend compares again but writes nothing while the range
  // is unchanged.
  if (ch.rangePending && ch.pendingRange != ch.lastRange) {
    auto control = static_cast<uint8_t>(0xB0 | (status & 0x0F));
    Write(e.GetTick(), {control, 0x65, 0x00});
    Write(e.GetTick(), {control, 0x64, 0x00});
    Write(e.GetTick(), {control, 0x06, ch.pendingRange});
    ch.lastRange = ch.pendingRange;
  }
  Write(e.GetTick(), {status, static_cast<uint8_t>(e.GetDataByte(1) & 0x7F),
                      static_cast<uint8_t>(e.GetDataByte(2) & 0x7F)});
}

void CScoreEncoder::SysEx(const CSeqEvent& e) {
  // A message needs at least 8 bytes and the device group at byte 5. It is copied whole only for
  // the four commands accepted below.
  if (e.GetLength() < 8 || e.GetDataByte(5) != kGroupDevice) return;
  uint8_t command = e.GetDataByte(6);
  bool written = false;
  switch (command) {
    case kDeviceMasterVolume:
      written = true;
      // Only the first master-volume value is kept.
      if (m_masterByte == kUnset) m_masterByte = e.GetDataByte(7);
      break;
    case kDeviceStreamPair:
      written = IsStreamSlot(e.GetDataByte(8)) && IsStreamSlot(e.GetDataByte(9));
      break;
    case kDeviceStreamSlot: written = IsStreamSlot(e.GetDataByte(7)); break;
    case kDeviceSongValue: written = true; break;
    default: break;
  }
  if (!written) return;
  Delta(e.GetTick());
  AppendBytes(m_out, e.GetData(), e.GetLength());
}

void CScoreEncoder::Close() {
  // For example, a latest end of 1056 and a latest start of 960 give a tail of 96.
  uint32_t tail = m_latestEnd - m_latestStart;
  bool phrases = !m_seek.GetPhrases().empty();
  // Phrases, or a stop at or past the current end, need the longer close with an end offset
  // recorded. Otherwise the close is just the tail and the end bytes.
  if (phrases || (m_seek.HasStop() && m_seek.GetStop() >= m_out.size())) {
    if (phrases) {
      AppendVlq(m_out, tail);
      AppendShort(m_out, kNop, 2);
    }
    m_seek.SetEnd(static_cast<uint32_t>(m_out.size()));
    AppendByte(m_out, 0x00);
    AppendShort(m_out, kNop, 2);
    AppendByte(m_out, 0x00);
    AppendShort(m_out, kEnd, 3);
    return;
  }
  AppendVlq(m_out, tail);
  AppendShort(m_out, kEnd, 3);
}

}  // namespace velkgate
