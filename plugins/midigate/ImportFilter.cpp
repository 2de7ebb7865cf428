// Second pass of the import.
#include "plugins/midigate/ImportFilter.h"

#include <cstring>
#include <vector>

#include "app/CnvParam.h"
#include "plugins/midigate/ImportHeader.h"
#include "plugins/midigate/ImportScan.h"
#include "plugins/midigate/SmfBytes.h"
#include "plugins/midigate/SmfImage.h"
#include "plugins/midigate/TrackSet.h"
#include "song/SmfDialect.h"
#include "song/SmfDialectText.h"

namespace midigate {

namespace {

// A value byte of a SysEx body; 0xFF (out of every range) when the message has ended before it.
uint8_t ValueAt(const SmfEvent& event, uint32_t index) {
  // The test leaves out the last byte of the body, the F7 that every caller has already required.
  // With length 7, index 5 reads data[5], while index 6 gives 0xFF.
  return index + 1 < event.length ? event.data[index] : 0xFF;
}

void CopyEvent(CSmfImage& image, const SmfEvent& event) {
  // raw and rawLength pass the event's bytes as read; only the writer differs between the two
  // statuses.
  if (event.status == kStatusEscape) {
    image.WriteSysEx(event.tick, event.raw, event.rawLength);  // song data holds the F0 form
  } else {
    image.WriteEvent(event.tick, event.raw, event.rawLength);
  }
}

void WriteBytes(CSmfImage& image, uint64_t tick, const std::vector<uint8_t>& event) {
  image.WriteEvent(tick, event.data(), static_cast<uint32_t>(event.size()));
}

inline void CopyChannelEvent(CSmfImage& image, const SmfEvent& event) {
  // A body of one byte writes one data byte and any other length writes two, so Data2 is ignored
  // for one-byte messages.
  image.WriteChannelMessage(event.tick, event.status, event.Data1(), event.Data2(), event.length == 1 ? 1 : 2);
}

}  // namespace

CImportFilter::CImportFilter(const CImportScan& scan, CSmfImage& image, const SmfDivision& division,
                             uint32_t& flags)
    : m_scan(scan), m_image(image), m_division(division), m_flags(flags) {
  // The header wrote the defaults only when the song brought none at tick 0.
  if (!scan.TempoAtZero()) m_lastTempo = kDefaultQuarterTempo;
  // These match the default signature the header wrote (4 over 2 to the power 2), so a song's own
  // first 4/4 is dropped as a repeat.
  if (!scan.TimeSignatureAtZero()) {
    m_numerator = 4;
    m_denominator = 2;
  }
  // memset fills byte by byte, which suits these byte arrays, so each bank and RPN slot starts as
  // kUnset.
  std::memset(m_bankMsb, kUnset, sizeof m_bankMsb);
  std::memset(m_rpnMsb, kUnset, sizeof m_rpnMsb);
  std::memset(m_rpnLsb, kUnset, sizeof m_rpnLsb);
  for (int32_t& pos : m_bankLsbPos) pos = -1;
}

void CImportFilter::Run(CTrackSet& tracks) {
  // A time code's fixed tempo goes out before any event, so it is the first event at tick 0.
  if (m_division.IsTimeCode()) WriteTempo(0, m_division.fixedQuarterUs);
  DispatchEvents(tracks, *this);
  // m_endTick is the latest end of track met in any track, so the merged output ends after every
  // track's events.
  m_image.Finish(m_endTick);
}

void CImportFilter::OnMeta(const SmfEvent& event) {
  switch (event.metaType) {
    case kMetaEndOfTrack:
      // One end of track closes the merged output; it is written last.
      if (event.tick > m_endTick) m_endTick = event.tick;
      break;
    case kMetaTempo: OnTempo(event); break;
    case kMetaTimeSignature: OnTimeSignature(event); break;
    case kMetaCuePoint: OnCuePoint(event); break;
    case kMetaSequencerSpecific: OnSequencerEvent(event); break;
    case kMetaMarker:
    case kMetaKeySignature: CopyEvent(m_image, event); break;
    default: break;  // texts travel in the header blocks; the rest has no place in song data
  }
}

void CImportFilter::OnTempo(const SmfEvent& event) {
  // A time code's ticks keep their time whatever tempo the song names.
  if (m_division.IsTimeCode()) return;
  // The three bytes are microseconds per quarter, most significant first: 07 A1 20 gives 500000.
  WriteTempo(event.tick, (uint32_t{event.data[0]} << 16) | (uint32_t{event.data[1]} << 8) | event.data[2]);
}

void CImportFilter::WriteTempo(uint64_t tick, uint32_t tempo) {
  // The meta event always carries the per-tick value, while the change test below compares the
  // song's own tempo.
  uint32_t perTick = RoundTempoPerTick(tempo, m_division.ticksPerQuarter);
  const uint8_t value[3] = {static_cast<uint8_t>(perTick >> 16), static_cast<uint8_t>(perTick >> 8),
                            static_cast<uint8_t>(perTick)};
  m_image.WriteMeta(tick, kMetaTempo, value, sizeof value);
  if (tempo != m_lastTempo) {
    WriteDeviceTempo(m_image, tick, tempo);
    m_lastTempo = tempo;
  }
}

void CImportFilter::OnTimeSignature(const SmfEvent& event) {
  // Only the first two bytes are compared, so a signature that differs only in its later bytes is
  // dropped.
  if (event.data[0] == m_numerator && event.data[1] == m_denominator) return;
  m_numerator = event.data[0];
  m_denominator = event.data[1];
  CopyEvent(m_image, event);
}

void CImportFilter::OnCuePoint(const SmfEvent& event) {
  // The end marker of the open section is written before the stop cue at the same tick.
  if (m_pendingSection && CueCodeOfText(event.data, event.length) == kCueStop) CloseSection(event.tick);
  CopyEvent(m_image, event);
}

void CImportFilter::CloseSection(uint64_t tick) {
  WriteBytes(m_image, tick, MakeCueMeta(SectionEndText(m_pendingSection)));
  m_pendingSection = kCueNone;
}

void CImportFilter::OnSequencerEvent(const SmfEvent& event) {
  // Events of other makers are copied unchanged. Of the maker's own events, only the 0x01 kind and
  // section events that map to a cue survive; the rest are dropped.
  if (event.length == 0 || event.data[0] != kDialectMakerId) {
    CopyEvent(m_image, event);
    return;
  }
  if (event.length >= 3 && event.data[1] == kSequencerSectionId && event.data[2] == 0x01) {
    CopyEvent(m_image, event);
    return;
  }
  if (event.length < 4 || event.data[1] != kSequencerSectionId || event.data[2] != kSequencerSectionKind) return;
  // Only the low nibble names the section here.
  uint8_t section = CueCodeOfSectionNumber(event.data[3] & 0x0F);
  if (section == kCueNone) return;
  // An open section is closed at the same tick, so at most one section is open at a time.
  if (m_pendingSection) CloseSection(event.tick);
  WriteBytes(m_image, event.tick, MakeCueMeta(CueText(section)));
  m_pendingSection = section;
}

void CImportFilter::OnSysEx(const SmfEvent& event) {
  if (!EndsInF7(event)) return;
  if (IsMasterVolume(event)) {
    uint8_t value = event.data[5];
    // Only a value equal to the header's volume is dropped, and only before the first note. A
    // differing value is written, and the flag stays set for a later match.
    if (m_headerVolumePending && value == m_scan.MasterVolume()) {
      m_headerVolumePending = false;  // the header block already says it
      return;
    }
    WriteBytes(m_image, event.tick, MakeMasterVolumeMessage(value));
    return;
  }
  // Universal real-time messages other than Master Volume are copied unchanged.
  if (event.data[0] == 0x7F) {
    CopyEvent(m_image, event);
    return;
  }
  if (event.data[0] != kDialectMakerId || event.length < 6) return;
  bool keep;
  // Any group other than the device group is treated as song data, and only the commands the
  // header blocks carry are dropped.
  if (event.data[3] == kGroupDevice) {
    keep = KeepDeviceCommand(event);
  } else {
    uint8_t command = event.data[4];
    // The header blocks carry these.
    keep = command != kSongContentsHeader && command != kSongChannelStatus && command != kSongContentsTexts &&
           command != kSongTempo;
  }
  if (keep) CopyEvent(m_image, event);
}

bool CImportFilter::KeepDeviceCommand(const SmfEvent& event) {
  // A missing byte reads as 0xFF, which every range below rejects.
  uint8_t first = ValueAt(event, 5);
  bool keep;
  switch (event.data[4]) {
    case kDeviceVoice: keep = ValueAt(event, 9) <= 3; break;  // the voice kind
    case kDeviceWave:
    case kDeviceUserWave:
    case kDeviceGroupVoices: return true;
    case kDeviceStreamWave: keep = first >= 1 && first <= 32; break;
    case kDeviceSetupMode: keep = first <= 2; break;
    case kDeviceStreamPair:
    case kDeviceStreamSwitch: keep = first <= 1; break;
    case kDeviceStreamSlot: keep = first >= 1 && first <= 32 && ValueAt(event, 6) < 3; break;
    case kDeviceSongValue: keep = first < 16; break;
    // Unknown commands are dropped without setting CNVF_SYSEX_CHANGED; only known commands with
    // out-of-range values set it.
    default: return false;
  }
  if (!keep) m_flags |= CNVF_SYSEX_CHANGED;
  return keep;
}

inline void CImportFilter::OnChannel(const SmfEvent& event) {
  switch (event.Kind()) {
    case 0xB0: OnControl(event); break;
    case 0xC0: OnProgram(event); break;
    case 0x80:
    case 0x90: OnNote(event); break;
    default: CopyChannelEvent(m_image, event); break;
  }
}

void CImportFilter::OnControl(const SmfEvent& event) {
  uint8_t channel = event.Channel();
  uint8_t value = event.Data2();
  switch (event.Data1()) {
    case 0: {
      uint8_t bank = MapBankMsb(value);
      // An unknown bank is sent as bank 0 and noted. The mapped value is also what OnProgram later
      // checks.
      if (bank != 0 && bank != kBankMelody && bank != kBankDrum) {
        bank = 0;
        m_flags |= CNVF_VOICE_CHANGED;
      }
      m_bankMsb[channel] = bank;
      m_image.WriteChannel(event.tick, event.status, 0, bank);
      break;
    }
    case 32:
      m_image.WriteChannel(event.tick, event.status, 32, value);
      // After the write, the last byte of the image is the LSB's value, so OnProgram and
      // ClearBankLsb can change it in place.
      m_bankLsbPos[channel] = static_cast<int32_t>(m_image.Size()) - 1;
      break;
    case 98:
    case 99:
      // Selecting an NRPN clears the RPN state, so the next data entry is not taken for pitch-bend
      // sensitivity.
      m_rpnMsb[channel] = m_rpnLsb[channel] = kUnset;
      break;
    case 101:
      // The RPN select is not written here; OnDataEntry writes its own select only when both
      // halves are 0.
      if (value == 0) m_rpnMsb[channel] = 0; else m_rpnMsb[channel] = m_rpnLsb[channel] = kUnset;
      break;
    case 100:
      if (value == 0) m_rpnLsb[channel] = 0; else m_rpnMsb[channel] = m_rpnLsb[channel] = kUnset;
      break;
    case 6: OnDataEntry(event); break;
    // The data entry LSB is always dropped.
    case 38: break;
    case 55:
      // The value is kept only at tick 0 before any program change on the channel, and capped at
      // 16: 20 becomes 16. Anything later is dropped and noted.
      if (event.tick == 0 && !m_programSeen[channel]) {
        m_image.WriteChannel(event.tick, event.status, 55, value > 16 ? 16 : value);
      } else {
        m_flags |= CNVF_SYSEX_CHANGED;
      }
      break;
    default: CopyChannelEvent(m_image, event); break;
  }
}

void CImportFilter::OnDataEntry(const SmfEvent& event) {
  uint8_t channel = event.Channel();
  // Only the pitch-bend sensitivity reaches the chip, and only up to two octaves.
  if (m_rpnMsb[channel] != 0 || m_rpnLsb[channel] != 0 || event.Data2() > 24) return;
  // The RPN state is kept, so each later data entry writes the 101/100 select again before its
  // value.
  m_image.WriteChannel(event.tick, event.status, 101, 0);
  m_image.WriteChannel(event.tick, event.status, 100, 0);
  m_image.WriteChannel(event.tick, event.status, 6, event.Data2());
}

void CImportFilter::OnProgram(const SmfEvent& event) {
  uint8_t channel = event.Channel();
  uint8_t program = event.Data1();
  uint8_t bank = m_bankMsb[channel];
  // A drum program above 10 becomes 0. m_bankMsb still holds kUnset when no bank select came,
  // which counts as a bank other than melody.
  if (bank == kBankDrum && program > 10) {
    program = 0;
    m_flags |= CNVF_VOICE_CHANGED;
  }
  m_image.WriteChannel(event.tick, event.status, program);
  m_programSeen[channel] = true;
  int32_t pos = m_bankLsbPos[channel];
  if (pos < 0) return;
  uint8_t& lsb = m_image.ByteAt(static_cast<uint32_t>(pos));
  // The melody bank allows bank LSB 0..10 and every other bank only 0: an LSB of 12 under melody
  // becomes 0. The position stays set, so the next program change checks the same byte again.
  if ((bank == kBankMelody && lsb > 10) || (bank != kBankMelody && lsb != 0)) {
    lsb = 0;
    m_flags |= CNVF_VOICE_CHANGED;
  }
}

void CImportFilter::ClearBankLsb(uint8_t channel) {
  int32_t pos = m_bankLsbPos[channel];
  if (pos < 0) return;
  uint8_t& lsb = m_image.ByteAt(static_cast<uint32_t>(pos));
  if (lsb != 0) {
    lsb = 0;
    m_flags |= CNVF_VOICE_CHANGED;
  }
}

inline void CImportFilter::OnNote(const SmfEvent& event) {
  uint8_t channel = event.Channel();
  // A note before any program change on its channel clears the bank LSB already written there.
  if (!m_programSeen[channel]) ClearBankLsb(channel);
  uint16_t& count = m_sounding[channel][event.Data1()];
  // A note-on with velocity 0 counts as a key release.
  bool keyDown = event.Kind() == 0x90 && event.Data2() > 0;
  bool write;
  if (keyDown) {
    // The count never goes above 1. With on, on, off, off on one key, the first on and first off
    // are written and the other two are dropped and noted.
    write = count == 0;
    if (write) ++count;
  } else {
    write = count == 1;
    if (count > 0) --count;
  }
  if (!write) {
    m_flags |= CNVF_NOTES_TIED;
    return;
  }
  CopyChannelEvent(m_image, event);
  m_headerVolumePending = false;  // the first note written uses up the header's volume
}

}  // namespace midigate
