// First pass of the import.
#include "plugins/midigate/ImportScan.h"

#include <cstring>

#include "app/CnvParam.h"
#include "plugins/midigate/Failure.h"
#include "plugins/midigate/TrackSet.h"
#include "song/SmfDialect.h"
#include "song/SmfDialectText.h"
#include "song/SongTextInfo.h"

namespace midigate {

namespace {

// At least five bytes are needed: maker, model, device, group and command.
bool IsDialectMessage(const SmfEvent& event, uint8_t group, uint8_t command) {
  return event.length >= 5 && event.data[0] == kDialectMakerId && event.data[1] == kDialectModelId &&
         event.data[2] == kDialectDeviceId && event.data[3] == group && event.data[4] == command;
}

}  // namespace

bool EndsInF7(const SmfEvent& event) {
  // Both the F0 and escape forms count. An empty body is never accepted.
  return (event.status == kStatusSysEx || event.status == kStatusEscape) && event.length > 0 &&
         event.data[event.length - 1] == 0xF7;
}

bool IsMasterVolume(const SmfEvent& event) {
  // The device byte data[1] is not checked. data[5] is the MSB that the callers read as the
  // volume.
  return EndsInF7(event) && event.length == 7 && event.data[0] == 0x7F && event.data[2] == 0x04 &&
         event.data[3] == 0x01;
}

CImportScan::CImportScan(uint32_t& flags, bool fixedTempo)
    : m_flags(flags), m_fixedTempo(fixedTempo), m_tempoAtZero(fixedTempo) {
  std::memset(m_pendingMsb, kUnset, sizeof m_pendingMsb);
  std::memset(m_pendingLsb, kUnset, sizeof m_pendingLsb);
  std::memset(m_msb, kUnset, sizeof m_msb);
  std::memset(m_lsb, kUnset, sizeof m_lsb);
  std::memset(m_program, kUnset, sizeof m_program);
  std::memset(m_lastRecorded, kUnset, sizeof m_lastRecorded);
}

void CImportScan::Run(CTrackSet& tracks) {
  DispatchEvents(tracks, *this);
}

void CImportScan::OnMeta(const SmfEvent& event) {
  switch (event.metaType) {
    case kMetaText:
      // A later QX text replaces the whole song text of an earlier one.
      if (IsQXlnText(event.data, event.length)) ReadQxInfo(event.data, event.length);
      break;
    case kMetaCopyright: {
      uint32_t kept = event.length < kInfoFieldSize - 1 ? event.length : kInfoFieldSize - 1;
      std::memcpy(m_copyright, event.data, kept);
      m_copyright[kept] = '\0';
      m_hasCopyright = true;
      break;
    }
    case kMetaTempo: {
      // With a fixed tempo, tempo events are not checked at all.
      if (m_fixedTempo) break;
      if (event.length < 3) Fail();
      uint32_t tempo = (uint32_t{event.data[0]} << 16) | (uint32_t{event.data[1]} << 8) | event.data[2];
      if (tempo < kMinImportTempo || tempo > kMaxImportTempo) Fail();
      if (event.tick == 0) m_tempoAtZero = true;
      break;
    }
    case kMetaTimeSignature:
      if (event.length < 2) Fail();
      if (event.tick == 0) m_timeSignatureAtZero = true;
      break;
    case kMetaSequencerSpecific:
      // Four id bytes and sixteen channel bytes make the 20. Only the low two bits of each channel
      // byte are kept, moved to bits 4 and 5: 0x03 gives 0x30. The last such event wins.
      if (event.length >= 20 && event.data[0] == kDialectMakerId && event.data[1] == 0x02 &&
          event.data[2] == 0x00 && event.data[3] == 0x04) {
        for (int channel = 0; channel < 16; ++channel) {
          m_channelBytes[channel] = static_cast<uint8_t>((event.data[4 + channel] & 3) << 4);
        }
        m_hasChannelBytes = true;
      }
      break;
    default:
      break;
  }
}

void CImportScan::ReadQxInfo(const uint8_t* text, uint32_t n) {
  // "QXln" and its separator come before any field; anything shorter is no song information.
  if (n < 6) Fail();
  char language[2] = {0, 0};
  uint32_t pos = 6;
  // A language code sits in bytes 5 and 6 only when byte 7 is ':' and byte 5 is not; the fields
  // then start at 8 instead of 6.
  if (n > 7 && text[5] != ':' && text[7] == ':') {
    language[0] = static_cast<char>(text[5]);
    language[1] = static_cast<char>(text[6]);
    pos = 8;
  }
  m_songText.Reset();
  m_songText.SetLanguage(static_cast<uint8_t>(language[0]), static_cast<uint8_t>(language[1]));
  char field[kInfoFieldSize];
  for (int k = 1; k <= CSongTextInfo::kTextCount; ++k) {
    // Each call returns how many bytes its field used, so pos walks the text field by field.
    pos += static_cast<uint32_t>(SplitInfoField(text + pos, n - pos, field));
    m_songText.SetText(k, field);
  }
  int index = QxLanguageIndex(language[0], language[1]);
  m_languageIndex = index < 0 ? kUnset : static_cast<uint8_t>(index);
  m_hasSongText = true;
}

void CImportScan::OnSysEx(const SmfEvent& event) {
  if (!EndsInF7(event)) return;
  if (IsMasterVolume(event)) {
    uint8_t value = event.data[5];
    // Every Master Volume is checked, not only the one the header takes.
    if (value >= 0x80) Fail();
    // Only the first value is kept, while every one must pass the check above.
    if (m_masterVolume == kUnset) m_masterVolume = value;
  } else if (IsDialectMessage(event, kGroupDevice, kDeviceVoice)) {
    m_voiceDefinitions = true;
  } else if (IsDialectMessage(event, kGroupSong, kSongChannelStatus)) {
    // The block points into the source bytes and is not copied. The first such message wins.
    if (!m_channelBlock.Present()) m_channelBlock = {event.raw, event.rawLength};
  } else if (IsDialectMessage(event, kGroupSong, kSongContentsTexts)) {
    if (!m_infoBlock.Present()) m_infoBlock = {event.raw, event.rawLength};
  }
}

void CImportScan::OnChannel(const SmfEvent& event) {
  uint8_t channel = event.Channel();
  switch (event.Kind()) {
    case 0xB0:
      // Bank selects wait in the pending slots until a program change applies them.
      if (event.Data1() == 0) m_pendingMsb[channel] = MapBankMsb(event.Data2());
      if (event.Data1() == 32) m_pendingLsb[channel] = event.Data2();
      break;
    case 0xC0:
      m_program[channel] = event.Data1();
      // A program change without a new bank select keeps the bank it had.
      if (m_pendingMsb[channel] != kUnset) m_msb[channel] = m_pendingMsb[channel];
      if (m_pendingLsb[channel] != kUnset) m_lsb[channel] = m_pendingLsb[channel];
      m_pendingMsb[channel] = kUnset;
      m_pendingLsb[channel] = kUnset;
      break;
    case 0x80:
    case 0x90:
      // A note before any Master Volume fixes the volume at 100, so a later Master Volume no
      // longer sets the header's value.
      if (m_masterVolume == kUnset) {
        m_masterVolume = 100;
        m_flags |= CNVF_DEFAULT_VOLUME;
      }
      if (event.Kind() == 0x90 && event.Data2() > 0) OnNoteOn(channel, event.Data1());
      break;
    default:
      break;
  }
}

void CImportScan::OnNoteOn(uint8_t channel, uint8_t key) {
  // Only the melody and drum banks record voices; unset counts as bank 0.
  if (m_msb[channel] != kBankDrum && m_msb[channel] != kBankMelody) return;
  VoiceUse voice;
  voice.msb = m_msb[channel] == kUnset ? 0 : m_msb[channel];
  voice.lsb = m_lsb[channel] == kUnset ? 0 : m_lsb[channel];
  voice.program = m_program[channel] == kUnset ? 0 : m_program[channel];
  if (voice.msb == kBankDrum) {
    // Drum keys outside 13..91 and drum program 10 are not recorded. The key is part of a drum
    // voice, and its LSB is always 0.
    if (key < 13 || key > 91 || voice.program == 10) return;
    voice.lsb = 0;
    if (voice.program >= 11) voice.program = 0;
    voice.key = key;
    Record(channel, voice, false);
  } else if (voice.msb == kBankMelody) {
    // Melody LSB 10 is not recorded, and LSB 11 or more counts as 0.
    if (voice.lsb == 10) return;
    if (voice.lsb >= 11) voice.lsb = 0;
    Record(channel, voice, true);
  }
}

void CImportScan::Record(uint8_t channel, const VoiceUse& voice, bool melody) {
  // A full table stops recording; the conversion goes on without the later voices.
  if (m_voices.size() >= kVoiceUseCapacity) return;
  // A melody voice is skipped when its channel last recorded the same program, even if the LSB
  // differs.
  if (melody && voice.program == m_lastRecorded[channel]) return;
  if (melody) m_lastRecorded[channel] = voice.program;
  // The four bytes packed into one key: msb 1, lsb 2, program 3 and key 4 give 0x01020304. The set
  // drops repeats, and the vector keeps the order of first use.
  uint32_t id = (uint32_t{voice.msb} << 24) | (uint32_t{voice.lsb} << 16) | (uint32_t{voice.program} << 8) | voice.key;
  if (m_voiceKeys.insert(id).second) m_voices.push_back(voice);
}

}  // namespace midigate
