// The voice-usage scan of a song-data SMF.
#include "song/SmfVoiceScan.h"

#include <cstring>

#include "song/SmfDialect.h"
#include "song/SmfEventStream.h"
#include "song/SmfStreamReaders.h"
#include "song/SongBytes.h"

namespace {

// With value 1 this controller marks its channel mono in ScanChannelMessage; nothing later in a
// scan clears the mark.
constexpr uint8_t kMonoControl = 126;
constexpr uint8_t kDrumChannel = 9;
constexpr uint8_t kFixedFmBankLsb = 10;
constexpr uint8_t kDrumSetProgram = 10;

// Drum keys that the chip plays with PCM voices. The fixed General MIDI kit (bank 0) plays
// key 52 with FM; the user drum bank's program 10 plays it with PCM.
bool IsPcmDrumKey(uint8_t note, bool includes52) {
  // Example: note 52 with includes52 false passes the 40 test but fails 51, so it counts as FM;
  // with includes52 true it counts as PCM. Note 39 is FM either way.
  switch (note) {
    case 31: case 33: case 35: case 36: case 38: case 55: case 57: case 59:
      return true;
    default:
      return note >= 40 && (note <= 51 || (includes52 && note == 52));
  }
}

// The data of a SysEx event (after F0 and its length), or false when it does not fit.
bool SysExData(const uint8_t* bytes, uint32_t size, const uint8_t*& data, uint32_t& n) {
  const uint8_t* end = bytes + size;
  if (size < 2 || bytes[0] != 0xF0) return false;
  const uint8_t* p = bytes + 1;
  // ReadVarLen throws an int on a length it cannot read; that becomes false here, so one bad
  // record is skipped and the walk goes on.
  try {
    uint32_t length = ReadVarLen(&p, end);
    // The data must lie inside the event's own bytes; a length past them drops the record.
    if (length > static_cast<uint64_t>(end - p)) return false;
    data = p;
    n = length;
  } catch (int) {
    return false;
  }
  return true;
}

}  // namespace

// Clears only the results; the per-channel tables and the voice list are reset by Scan.
void CSmfVoiceScan::Reset() {
  m_streamFlags = 0;
  m_checkFlags = 0;
  m_stopPosition = kNoStop;
}

int CSmfVoiceScan::Scan(const uint8_t* image, uint32_t size, int polyphonyMode, int* status) {
  Reset();
  if (status) *status = 0;
  // programPending starts true, so a mono channel's first note counts even with no program change
  // before it.
  for (int ch = 0; ch < 16; ++ch) {
    m_channels[ch] = CScanChannel{};
    m_flags[ch] = ChannelFlags{};
  }
  m_voices.clear();
  m_voices.reserve(10);

  m_stopSeen = false;
  m_stopTick = 0;

  // One pass over the events as they are read: none of them is kept.
  CSmfEventStream events;
  // A lambda with no capture converts to the plain function pointer Walk takes; the scan object
  // travels as context.
  auto scanEvent = [](void* context, const CSmfEvent& event, const uint8_t* bytes) {
    static_cast<CSmfVoiceScan*>(context)->ScanEvent(event, bytes);
  };
  // A failed walk clears the flags and any stop position set by events read before the failure.
  if (!image || events.Walk(image, size, scanEvent, this) == 0) {
    // A song that cannot be read whole gives no flags, whatever its first events held.
    Reset();
    m_voices.clear();
    if (status) *status = kStatusUnreadable;
    return 1;
  }
  if (m_stopSeen) {
    // Example: a stop at tick 960 with the last note ending at 900, or also ending at 960, is
    // after the notes; ending at 1000 puts it before.
    m_stopPosition = m_stopTick >= events.GetLastNoteEnd() ? kStopAfterNotes : kStopBeforeNotes;
  }
  RunChecker(image, size, polyphonyMode, status);
  // The voice records serve only this scan's note classification.
  m_voices.clear();
  return 1;
}

void CSmfVoiceScan::ScanEvent(const CSmfEvent& event, const uint8_t* bytes) {
  switch (event.GetKind()) {
    case kKindChannel: ScanChannelMessage(bytes, event.GetSize()); break;
    case kKindNote: ScanNote(bytes, event.GetSize()); break;
    case kKindVoice: AddVoiceRecord(bytes, event.GetSize()); break;
    case kKindStreamPcm: ScanStreamData(bytes, event.GetSize()); break;
    case kKindCueStop:
      m_stopSeen = true;
      m_stopTick = event.GetTick();
      break;
    default: break;
  }
}

void CSmfVoiceScan::ScanChannelMessage(const uint8_t* b, uint32_t size) {
  int channel = b[0] & 0x0F;
  if ((b[0] & 0xF0) == 0xB0 && size >= 3) {
    if (b[1] == 0) m_channels[channel].bankMsb = b[2];
    if (b[1] == 32) m_channels[channel].bankLsb = b[2];
    // Only value 1 sets mono; other values of this controller change nothing.
    if (b[1] == kMonoControl && b[2] == 1) {
      m_flags[channel].mono = true;
      m_checkFlags |= kCheckMonoMode;
    }
  } else if ((b[0] & 0xF0) == 0xC0 && size >= 2) {
    m_channels[channel].program = b[1];
    // Each program change arms the channel again, so its next note is classified afresh.
    m_flags[channel].programPending = true;
  }
}

void CSmfVoiceScan::ScanNote(const uint8_t* b, uint32_t size) {
  if (size < 2) return;
  int channel = b[0] & 0x0F;
  ChannelFlags& flags = m_flags[channel];
  // Only the first note after each program change of a mono channel tells its voice.
  if (!flags.mono || !flags.programPending) return;
  ClassifyNote(channel, b[1]);
  flags.programPending = false;
}

void CSmfVoiceScan::ClassifyNote(int channel, uint8_t note) {
  const CScanChannel& c = m_channels[channel];
  ChannelFlags& flags = m_flags[channel];
  // A bank MSB matching none of the cases leaves both flags as they were.
  switch (c.bankMsb) {
    case kBankMelody:
      if (c.bankLsb == kFixedFmBankLsb) {
        flags.fmUsed = true;
      } else {
        SearchVoiceList(channel, note);
      }
      break;
    case kBankDrum:
      if (c.program == kDrumSetProgram) {
        (IsPcmDrumKey(note, true) ? flags.pcmUsed : flags.fmUsed) = true;
      } else {
        SearchVoiceList(channel, note);
      }
      break;
    case 0:
      if (channel == kDrumChannel) {
        (IsPcmDrumKey(note, false) ? flags.pcmUsed : flags.fmUsed) = true;
      } else {
        flags.fmUsed = true;
      }
      break;
    default:
      break;
  }
}

void CSmfVoiceScan::SearchVoiceList(int channel, uint8_t note) {
  const CScanChannel& c = m_channels[channel];
  ChannelFlags& flags = m_flags[channel];
  // Every matching record is applied, so records for the same voice can set both flags; a type
  // other than 0 or 1 sets neither.
  for (const CScanChannel& voice : m_voices) {
    if (voice.bankMsb != c.bankMsb || voice.bankLsb != c.bankLsb || voice.program != c.program) {
      continue;
    }
    if (voice.type == 0) {
      flags.fmUsed = true;
    } else if (voice.type == 1) {
      if (voice.bankMsb == kBankMelody || (voice.bankMsb == kBankDrum && voice.key == note)) {
        flags.pcmUsed = true;
      }
    }
  }
}

void CSmfVoiceScan::AddVoiceRecord(const uint8_t* bytes, uint32_t size) {
  const uint8_t* data = nullptr;
  uint32_t n = 0;
  // 43 79 06 7F 01, then bank MSB, bank LSB, program, key, type.
  if (!SysExData(bytes, size, data, n) || n < 10) return;
  // Fields follow the five header bytes in record order: bank MSB, bank LSB, program, key, type.
  m_voices.push_back({data[5], data[6], data[7], data[8], data[9]});
}

void CSmfVoiceScan::ScanStreamData(const uint8_t* bytes, uint32_t size) {
  const uint8_t* data = nullptr;
  uint32_t n = 0;
  // 43 79 06 7F 05, then the slot and the flags.
  if (!SysExData(bytes, size, data, n) || n < 7) return;
  // Only formats 2 and 3 leave a flag; other values of the masked bits are ignored.
  uint8_t format = data[6] & kBlockFormatMask;
  if (format == 2) m_streamFlags |= kStreamFormat2;
  if (format == 3) m_streamFlags |= kStreamFormat3;
}

void CSmfVoiceScan::RunChecker(const uint8_t* image, uint32_t size, int polyphonyMode,
                               int* status) {
  bool fmUsed = false, pcmUsed = false;
  for (const ChannelFlags& flags : m_flags) {
    fmUsed |= flags.fmUsed;
    pcmUsed |= flags.pcmUsed;
  }
  // Without a classified mono note the checker is not run, and the check flags hold at most the
  // mono bit.
  if (!fmUsed && !pcmUsed) return;

  CSongBytes song;
  // With size 0 nothing is allocated or copied and the checker gets an empty buffer.
  if (size > 0) std::memcpy(song.Alloc(size), image, size);
  int fmCount = 0, pcmCount = 0, checkStatus = 0;
  uint32_t result = 0;
  if (song.CheckVoiceAllocation(polyphonyMode, 0, fmCount, pcmCount, &checkStatus, &result)) {
    m_checkFlags |= kCheckRan;
    // Limits are one above the allowed voices: in mode 0 an fmCount of 17 is over, 16 is not; PCM
    // is over from 9.
    int fmLimit = polyphonyMode == 1 ? 33 : 17;
    if ((fmUsed && fmCount >= fmLimit) || (pcmUsed && pcmCount >= 9)) {
      m_checkFlags |= kCheckOverLimit;
    }
    return;
  }
  // A nonzero checkStatus from a failed call means the checker could not be used at all.
  if (checkStatus != 0) {
    if (status) *status = kStatusNoChecker;
    return;
  }
  if (result == 0) return;
  // A result with its top bit clear counts as over the limit without error; with it set the value
  // is handed out as the status.
  if (result < 0x80000000u) {
    m_checkFlags |= kCheckOverWithoutError | kCheckOverLimit;
  } else {
    m_checkFlags |= kCheckError | kCheckOverLimit;
    if (status) *status = static_cast<int>(result);
  }
}
