// One read of a song-data SMF into a MIDI list.
#include "song/midilist/MidiListReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/host/HostServices.h"
#include "platform/text/CodePage.h"
#include "song/MemStream.h"
#include "song/NamedBlock.h"
#include "song/SmfChannelStreams.h"
#include "song/SmfDialectText.h"
#include "song/SmfDivision.h"
#include "song/SmfStreamReaders.h"
#include "song/SongTextInfo.h"
#include "song/StreamPCMSlot.h"
#include "song/TextCodec.h"
#include "song/VoiceItem.h"
#include "song/midilist/MidiList.h"

namespace {

// Copied into m_lastTimeSignature when the default is added, so a later identical FF 58 is not
// added again.
constexpr uint8_t kDefaultTimeSignature[4] = {0x04, 0x02, 0x18, 0x08};
// Stream slots named by dialect messages must be 1..32.
constexpr uint32_t kMaxSlot = 32;
constexpr uint8_t kMaxUserWave = 32;
// On a stream-key channel, note-ons above this key are dropped altogether.
constexpr uint8_t kLastStreamKey = 110;

bool IsSlot(uint8_t s) { return s >= 1 && s <= kMaxSlot; }

/// Converts a contents text of the given text code into the narrow code page.
std::string DecodeText(const uint8_t* p, uint32_t n, uint8_t code) {
  // A text that fails to convert becomes empty, and every result is cut to kMaxText bytes.
  std::string_view raw(reinterpret_cast<const char*>(p), n);
  std::string out;
  if (code == kTextCodeUtf8) {
    if (!CTextCodec::Utf8ToNarrow(raw, out)) out.clear();
  } else if (code == kTextCodeUtf16) {
    std::u16string units;
    // UTF-16 is read as little-endian pairs; an odd last byte is ignored.
    for (uint32_t i = 0; i + 1 < n; i += 2) units.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    if (!CTextCodec::Utf16ToNarrow(units, out)) out.clear();
  } else {
    out.assign(raw);
  }
  if (out.size() > CContentsInfo::kMaxText) out.resize(CContentsInfo::kMaxText);
  return out;
}

/// Stores a text by its tag: ST..AN the song texts, VN..MI the text fields 1..8.
void StoreTaggedText(CContentsInfo& info, int tag, const std::string& text) {
  // A 0 in the table marks a tag with no text field, which is then not stored.
  static constexpr int kFieldOfTag[] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 7, 8};
  if (tag >= kTagST && tag <= kTagAN) {
    // Song texts are addressed one above the tag's index.
    info.GetSongTextInfo().SetText(tag + 1, text);
  } else if (tag >= kTagVN && tag <= kTagMI && kFieldOfTag[tag] != 0) {
    info.SetText(kFieldOfTag[tag], text);
  }
}

bool IsNoteOnOrStop(const CSeqEvent& e, uint32_t tick) {
  // A predicate for InsertBefore: an event at the tick that is a sounding note-on or carries the
  // STOP cue code.
  return e.GetTick() == tick &&
         (((e.GetDataByte(0) & 0xF0) == 0x90 && e.GetDataByte(2) != 0) || e.GetExtra() == kCueStop);
}

bool IsAtOrAfter(const CSeqEvent& e, uint32_t tick) { return e.GetTick() >= tick; }

bool IsAfterTickZero(const CSeqEvent& e, uint32_t) { return e.GetTick() > 0; }

}  // namespace

// kNone means no partner and no slot value read yet; the first pass fills both.
CMidiListReader::CMidiListReader(CMidiList& list, uint32_t* flags) : m_list(list), m_flags(flags) {
  m_partner.fill(kNone);
  for (auto& v : m_slotValues) v = {kNone, kNone};
}

void CMidiListReader::AddFlags(uint32_t bits) {
  // Bits add to the caller's word; a null pointer discards them.
  if (m_flags) *m_flags |= bits;
}

void CMidiListReader::Fail(uint32_t code) {
  // The failure code replaces the whole word, bits set before it included, and the read ends by
  // throwing kSmfMalformed.
  if (m_flags) *m_flags = code;
  throw kSmfMalformed;
}

void CMidiListReader::Read(const uint8_t* image, uint32_t size) {
  // Kinds 1 and 6 clamp tempos, rates and contents; kind 4 reads through the channel split and
  // ignores cues.
  m_kind = CMidiList::GetOutputKind();
  m_maker = platform::settings().GetMakerID();
  m_clamp = m_kind == 1 || m_kind == 6;
  m_phrase = m_kind == 4;
  std::vector<uint8_t> rewritten;
  const uint8_t* data = image;
  uint32_t dataSize = size;
  if (m_phrase && image) {
    try {
      CSmfChannelStreams split;
      // The split's stream replaces the input; when the split throws, data still points at the
      // input.
      split.SplitChannels(image, size);
      rewritten.resize(split.GetStreamSize());
      split.CopyStream(rewritten.data(), split.GetStreamSize());
      data = rewritten.data();
      dataSize = static_cast<uint32_t>(rewritten.size());
    } catch (int) {
      // Not a song the split applies to: the input is read as it is.
    }
  }
  // A null image reaches here with data still null and is refused.
  if (!data) throw kSmfMalformed;
  m_walk.Open(data, dataSize);
  // A division of 0 is the converter's own form: ticks of the time base, FF 51 giving the
  // microseconds of one tick. Nothing here divides by it. A time code is read as the division
  // and tempo that time its ticks the same; its own tempo events are dropped.
  const uint16_t divisionWord = m_walk.GetHeader().division;
  SmfDivision division;
  // A division word that cannot be read refuses the file.
  if (!SmfDivision::Read(divisionWord, division)) throw kSmfMalformed;
  m_division = division.ticksPerQuarter;
  m_fixedQuarter = division.fixedQuarterUs;
  // A time-code division fixes the first tempo, so no FF 51 of the file replaces it.
  if (division.IsTimeCode()) {
    m_tempoFound = true;
    m_firstTempo = division.RoundedTickUs();
  }
  // One note table per track, created at that track's first note-on.
  m_tracks.resize(m_walk.GetTrackCount());
  // Reset so the count belongs to this read alone.
  m_list.m_voiceDefinitionCount = 0;
  // The input read as it is: its density analysis goes along the two passes instead of
  // walking it twice more.
  m_densityAlong = data == image;
  if (m_densityAlong) m_density.Begin(divisionWord, m_list.m_densWidth);
  // The first pass gathers cue counts, the first tempo, pairs and slot values. CheckCues may
  // refuse the song. AddDefaults adds the default tempo and time signature at tick 0 before any
  // second-pass event. The second pass then builds the lists with those counts, followed by the
  // cue repair, the tidy and the density figures.
  FirstPass();
  CheckCues();
  AddDefaults();
  if (m_densityAlong) m_density.Start(m_lastEndTick);
  m_walk.Rewind();
  SecondPass();
  RepairStartStop();
  Tidy();
  FinishDensity(image, size);
}

void CMidiListReader::FinishDensity(const uint8_t* image, uint32_t size) {
  // A track ended at its FF 2F was not read to its end, as the analysis reads it.
  if (m_densityAlong && !m_endedEarly) {
    // A failed count leaves the analysis unfinished and reports the failure to the list.
    if (!m_densityFailed) m_density.Finish();
    m_list.TakeDensity(m_densityFailed ? nullptr : &m_density);
    return;
  }
  // Otherwise the caller's original bytes are analysed again, also when the read used the split
  // copy.
  CMemStream input(const_cast<uint8_t*>(image), static_cast<int32_t>(size), false);
  m_list.AnalyseDensity(input, m_list.m_densWidth);
}

// The two below are taken for nearly every event of a read that keeps no channel event.
inline void CMidiListReader::CountChannelDensity(uint32_t tick, uint8_t status) {
  try {
    // Only the status kind of a channel event is counted.
    m_density.CountChannel(tick, status & 0xF0);
  } catch (int) {
    // The song is read all the same; only its density is unknown.
    m_densityFailed = true;
  }
}

inline void CMidiListReader::CountChannelEvent(uint8_t status, const uint8_t* data) {
  const uint8_t kind = status & 0xF0;
  // Program change and channel pressure count two bytes, every other kind three.
  m_list.m_eventCount += (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
  // A master volume of 128 or more refuses the file before the first struck note.
  if (kind == 0x90 && data[1] != 0) m_noteSeen = true;
}

void CMidiListReader::CountDensity(const SmfEvent& e) {
  if (e.IsChannel()) {
    CountChannelDensity(e.tick, e.status);
    return;
  }
  try {
    m_density.Count(e);
  } catch (int) {
    m_densityFailed = true;
  }
}

void CMidiListReader::NoteEnd(const CSmfTrackCursor& cursor) {
  // A cursor stopped before its track's end means bytes followed FF 2F, which the along-count did
  // not see.
  if (cursor.GetPosition() < cursor.GetEnd()) m_endedEarly = true;
}

// ---- First pass ----------------------------------------------------------------------------

void CMidiListReader::FirstPass() {
  // Channel events count for nothing here.
  m_walk.WalkOthers([this](const SmfEvent& e, CSmfTrackCursor& cursor) {
    // Tempo collection for the analysis stops once the analysis reports it has them.
    if (m_densityAlong && !m_temposFound) m_temposFound = m_density.FirstTempos(e);
    CountEvent(e, cursor);
    return false;
  });
}

void CMidiListReader::CountEvent(const SmfEvent& e, CSmfTrackCursor& cursor) {
  if (e.IsSysEx()) {
    CountDeviceMessage(e);
    return;
  }
  if (!e.IsMeta()) return;
  switch (e.metaType) {
    case kMetaCuePoint: {
      // Phrase reads count no cues, as HandleCue drops them too.
      if (m_phrase) break;
      uint8_t code = CueCodeOfText(e.data, e.dataSize);
      if (code == kCueStart) {
        ++m_startCount;
        m_lastStartTick = e.tick;
      } else if (code == kCueStop) {
        ++m_stopCount;
        m_lastStopTick = e.tick;
      } else if (code >= kCueFirstSection && code <= kCueLastSection) {
        // Section counts are indexed by cue code, so the second pass can find each code's last
        // mark.
        ++m_sectionCount[code];
      }
      break;
    }
    case kMetaTempo:
      // Only the first FF 51 counts, and only without a fixed quarter; a time-code division has
      // already set m_tempoFound.
      if (!m_tempoFound && !m_fixedQuarter && e.dataSize >= 3) {
        m_tempoFound = true;
        m_firstTempo = (uint32_t{e.data[0]} << 16) | (uint32_t{e.data[1]} << 8) | e.data[2];
      }
      break;
    case kMetaTimeSignature:
      // Only a tick-0 time signature in the first track stops the default from being added.
      if (e.track == 0 && e.tick == 0) m_timeSignatureAtZero = true;
      break;
    case kMetaSequencerSpecific:
      if (e.dataSize == 6 && e.data[0] == kDialectMakerId && e.data[1] == 0x02 && e.data[2] == 0x01 &&
          e.data[3] == 0x02 && e.data[5] == 0x01) {
        // The low nibble names the rhythm channel, whose drum notes HandleProgram keeps from being
        // stream keys.
        m_rhythmChannel = e.data[4] & 0x0F;
      }
      break;
    case kMetaEndOfTrack:
      m_lastEndTick = std::max(m_lastEndTick, e.tick);
      NoteEnd(cursor);
      // Ending the cursor stops this track's walk at FF 2F.
      cursor.End();
      break;
    default:
      break;
  }
}

void CMidiListReader::CountDeviceMessage(const SmfEvent& e) {
  DialectMessage m;
  if (!ParseDialectMessage(e.data, e.dataSize, m)) return;
  // All of them, also past the most the list takes: a refused song says how many it defines.
  if (m.group == kGroupDevice && m.command == kDeviceVoice) ++m_list.m_voiceDefinitionCount;
  if (m.device != kDialectDeviceId) return;
  // A song tempo at tick 0 stops AddDefaults from adding the default tempo.
  if (m.group == kGroupSong && m.command == kSongTempo && e.tick == 0 && !m_fixedQuarter) {
    m_deviceTempoAtZero = true;
  }
  if (m.group != kGroupDevice) return;
  const uint8_t* p = m.payload;
  if (m.command == kDeviceStreamPair && m.payloadSize >= 3 && IsSlot(p[1]) && IsSlot(p[2])) {
    // Mode 0 pairs two adjacent slots both ways: 0, 3, 4 makes 3 and 4 partners, while 0, 3, 5
    // changes nothing. Mode 1 unpairs both slots.
    if (p[0] == 0 && (p[1] == p[2] + 1 || p[2] == p[1] + 1)) {
      m_partner[p[1]] = p[2];
      m_partner[p[2]] = p[1];
    } else if (p[0] == 1) {
      m_partner[p[1]] = kNone;
      m_partner[p[2]] = kNone;
    }
  } else if (m.command == kDeviceStreamSlot && m.payloadSize >= 3 && IsSlot(p[0])) {
    // A slot's two values decide in FinishStreamWave whether a pair is stereo.
    m_slotValues[p[0]] = {p[1], p[2]};
  }
}

void CMidiListReader::CheckCues() {
  if (m_phrase) return;
  // Exactly one of START and STOP present: RepairStartStop supplies the other.
  if ((m_stopCount > 0) != (m_startCount > 0)) AddFlags(CMidiList::kFlagCueSupplied);
  if (m_startCount > 1 || m_stopCount > 1) AddFlags(CMidiList::kFlagCueRepeated);
  // Compares the last mark of each kind: START at 960 with STOP at 480 refuses the song.
  if (m_startCount > 0 && m_stopCount > 0 && m_lastStopTick < m_lastStartTick) {
    Fail(CMidiList::kFailStopBeforeStart);
  }
}

void CMidiListReader::AddDefaults() {
  if (!m_deviceTempoAtZero) {
    // The default tempo is the time code's fixed quarter, else kDefaultQuarterTempo.
    const uint32_t quarter = m_fixedQuarter ? m_fixedQuarter : kDefaultQuarterTempo;
    std::vector<uint8_t> tempo = MakeTempoMessage(quarter);
    AddSong(0, tempo.data(), static_cast<uint32_t>(tempo.size()));
    // Remembered so that a later device tempo of the same value is not added again.
    m_lastDeviceTempo = quarter;
  }
  if (!m_timeSignatureAtZero) {
    AddSong(0, kDefaultTimeSignatureMeta, sizeof kDefaultTimeSignatureMeta);
    std::copy(std::begin(kDefaultTimeSignature), std::end(kDefaultTimeSignature),
              m_lastTimeSignature.begin());
    m_hasTimeSignature = true;
  }
  // The clamp runs after the first pass, once the file's division is known.
  if (m_clamp && m_tempoFound) m_firstTempo = ClampTickTempo(m_firstTempo, m_division, nullptr);
}

// ---- Second pass ---------------------------------------------------------------------------

void CMidiListReader::SecondPass() {
  const auto handle = [this](const SmfEvent& e, CSmfTrackCursor& cursor) {
    // Density is counted before handling, over every event the walk yields.
    if (m_densityAlong && !m_densityFailed) CountDensity(e);
    HandleEvent(e, cursor);
    // When handling has ended the cursor at FF 2F, the track's sounding notes are closed at that
    // tick.
    if (!cursor.IsActive()) EndTrack(e.track, e.tick);
  };
  if (m_keepChannelEvents) {
    m_walk.Walk(handle);
    return;
  }
  // Channel events leave only their counts: most of them are taken as they are read.
  m_walk.WalkChannelRuns(handle, [this](uint32_t tick, uint8_t status, const uint8_t* data) {
    if (m_densityAlong && !m_densityFailed) CountChannelDensity(tick, status);
    CountChannelEvent(status, data);
  });
}

void CMidiListReader::HandleEvent(const SmfEvent& e, CSmfTrackCursor& cursor) {
  if (e.IsMeta()) {
    HandleMeta(e, cursor);
  } else if (e.IsSysEx()) {
    HandleSysEx(e);
  } else if (e.IsChannel()) {
    HandleChannel(e);
  }
  // F7 escapes carry nothing of the song.
}

void CMidiListReader::EndTrack(uint32_t track, uint32_t tick) {
  m_lastTrackEnd = std::max(m_lastTrackEnd, tick);
  // A track that never had a note-on has no table.
  TrackNotes* notes = track < m_tracks.size() ? m_tracks[track].get() : nullptr;
  if (!notes || notes->count == 0) return;
  for (auto& queue : notes->notes) {
    // Notes still sounding end at the track's end tick.
    for (CSeqEvent* e : queue) e->SetEndTick(tick);
    queue.clear();
  }
  notes->count = 0;
}

CSeqEvent* CMidiListReader::AddSong(uint32_t tick, const uint8_t* bytes, uint32_t n, uint32_t cue) {
  // The list takes ownership; the returned pointer is kept for later in-place rewrites and end
  // ticks.
  auto event = std::make_unique<CSeqEvent>(tick, n, bytes, tick, cue);
  CSeqEvent* raw = event.get();
  m_list.AddSongEvent(std::move(event));
  return raw;
}

CSeqEvent* CMidiListReader::AddSetup(uint32_t tick, const uint8_t* bytes, uint32_t n) {
  auto event = std::make_unique<CSeqEvent>(tick, n, bytes, tick, 0);
  CSeqEvent* raw = event.get();
  m_list.AddSetupEvent(std::move(event));
  return raw;
}

// ---- Meta events ---------------------------------------------------------------------------

void CMidiListReader::HandleMeta(const SmfEvent& e, CSmfTrackCursor& cursor) {
  CContentsInfo& info = m_list.m_info;
  switch (e.metaType) {
    case kMetaText:
      // Only QXln texts are taken; they set the song texts and, from the two language bytes, the
      // code type when the language is known.
      if (IsQXlnText(e.data, e.dataSize)) {
        CSongTextInfo text(e.data, e.dataSize);
        info.SetSongTextInfo(text);
        int language = QxLanguageIndex(static_cast<char>(text.GetLangByte(0)),
                                       static_cast<char>(text.GetLangByte(1)));
        if (language >= 0) info.SetCodeType(static_cast<uint8_t>(language));
        m_songTextRead = true;
      }
      break;
    case kMetaCopyright:
      info.SetText4(std::string_view(reinterpret_cast<const char*>(e.data), e.dataSize));
      info.SetFlagC(false);
      info.SetOptionByte1(1);
      break;
    case kMetaMarker:
      AddSong(e.tick, e.stored, e.storedSize);
      break;
    case kMetaCuePoint:
      HandleCue(e);
      break;
    case kMetaEndOfTrack:
      // Each track's FF 2F is kept in the song list as well as closing the track's notes.
      AddSong(e.tick, e.stored, e.storedSize);
      NoteEnd(cursor);
      cursor.End();
      break;
    case kMetaTempo:
      HandleTickTempo(e);
      break;
    case kMetaTimeSignature:
      // A time signature equal to the last one kept, the tick-0 default included, is dropped.
      if (IsValidTimeSignature(e.data, e.dataSize) &&
          !(m_hasTimeSignature && std::equal(m_lastTimeSignature.begin(), m_lastTimeSignature.end(), e.data))) {
        std::copy(e.data, e.data + 4, m_lastTimeSignature.begin());
        m_hasTimeSignature = true;
        // Only a tick-0 time signature sets the list's numerator.
        if (e.tick == 0) m_list.m_timeSignature = e.data[0];
        AddSong(e.tick, e.stored, e.storedSize);
      }
      break;
    case kMetaKeySignature:
      if (IsValidKeySignature(e.data, e.dataSize)) AddSong(e.tick, e.stored, e.storedSize);
      break;
    case kMetaSequencerSpecific:
      HandleSequencerMeta(e);
      break;
    default:
      break;
  }
}

void CMidiListReader::HandleCue(const SmfEvent& e) {
  if (m_phrase) return;
  uint8_t code = CueCodeOfText(e.data, e.dataSize);
  // Only the last mark of each kind counts; earlier ones and section ends are dropped.
  if (code == kCueStart) {
    // With three STARTs counted in the first pass, only the third is added and sets m_startTick.
    if (++m_startSeen == m_startCount) {
      m_startTick = e.tick;
      AddSong(e.tick, e.stored, e.storedSize, code);
    }
  } else if (code == kCueStop) {
    if (++m_stopSeen == m_stopCount) AddSong(e.tick, e.stored, e.storedSize, code);
  } else if (code >= kCueFirstSection && code <= kCueLastSection) {
    if (++m_sectionSeen[code] == m_sectionCount[code]) AddSong(e.tick, e.stored, e.storedSize, code);
  } else if (SectionEndCodeOfText(e.data, e.dataSize) == 0) {
    AddSong(e.tick, e.stored, e.storedSize);
  }
}

void CMidiListReader::HandleTickTempo(const SmfEvent& e) {
  // Under a time-code division, FF 51 is dropped.
  if (m_fixedQuarter) return;
  if (e.dataSize < 3 || !m_clamp) {
    AddSong(e.tick, e.stored, e.storedSize);
    return;
  }
  uint32_t value = (uint32_t{e.data[0]} << 16) | (uint32_t{e.data[1]} << 8) | e.data[2];
  bool clamped = false;
  // Only kinds 1 and 6 clamp; an unchanged value keeps the stored bytes.
  value = ClampTickTempo(value, m_division, &clamped);
  if (!clamped) {
    AddSong(e.tick, e.stored, e.storedSize);
    return;
  }
  AddFlags(CMidiList::kFlagTempoClamped);
  // The clamped value is written as a fresh three-byte FF 51.
  const uint8_t bytes[6] = {0xFF, kMetaTempo, 0x03, static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  AddSong(e.tick, bytes, sizeof bytes);
}

void CMidiListReader::HandleSequencerMeta(const SmfEvent& e) {
  const uint8_t* d = e.data;
  if (e.dataSize < 3 || d[0] != kDialectMakerId || d[1] != kSequencerSectionId) return;
  if (d[2] == kSequencerSectionKind) {
    uint8_t code = CueCodeOfSequencerMeta(d, e.dataSize);
    if (code == 0 || m_phrase) return;
    // A section mark becomes a cue-point meta carrying its code; phrase reads drop it.
    std::vector<uint8_t> cue = MakeCueMeta(CueText(code));
    AddSong(e.tick, cue.data(), static_cast<uint32_t>(cue.size()), code);
  } else if (d[2] == 0x01 && IsValidChord(d, e.dataSize)) {
    // Valid chord data is kept as stored.
    AddSong(e.tick, e.stored, e.storedSize);
  }
}

// ---- System-exclusive messages -------------------------------------------------------------

void CMidiListReader::HandleSysEx(const SmfEvent& e) {
  DialectMessage m;
  if (!ParseDialectMessage(e.data, e.dataSize, m)) {
    // SysEx that is not a dialect message is kept as it is and not counted.
    AddSong(e.tick, e.stored, e.storedSize);
    return;
  }
  // Counts the message bytes plus the F0.
  m_list.m_eventCount += e.dataSize + 1;
  if (m.device == kDialectVoiceDeviceId) {
    // The voice device's messages are voice definitions whatever their group.
    HandleVoice(m);
  } else if (m.group == kGroupSong) {
    HandleSongRecord(e, m);
  } else if (m.group == kGroupDevice) {
    HandleDevice(e, m);
  } else {
    // Dialect messages of other groups are kept as they are.
    AddSong(e.tick, e.stored, e.storedSize);
  }
}

void CMidiListReader::HandleSongRecord(const SmfEvent& e, const DialectMessage& m) {
  CContentsInfo& info = m_list.m_info;
  switch (m.command) {
    case kSongContentsHeader:
      HandleContentsHeader(UnpackDialectBytes(m.payload, m.payloadSize));
      break;
    case kSongChannelStatus: {
      std::vector<uint8_t> status = UnpackDialectBytes(m.payload, m.payloadSize);
      // At most kChannels bytes are taken; extra bytes are ignored.
      for (size_t ch = 0; ch < status.size() && ch < kChannels; ++ch) {
        m_list.m_setup.SetStatus(static_cast<int>(ch), status[ch]);
      }
      break;
    }
    case kSongContentsTexts:
      ReadTextChunks(UnpackDialectBytes(m.payload, m.payloadSize));
      break;
    case kSongLastText: {
      std::vector<uint8_t> text = UnpackDialectBytes(m.payload, m.payloadSize);
      info.SetText9(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
      break;
    }
    case kSongTempo:
      HandleDeviceTempo(e, m);
      break;
    default:
      break;
  }
}

void CMidiListReader::HandleContentsHeader(const std::vector<uint8_t>& plain) {
  // A header shorter than five bytes is skipped and flagged.
  if (plain.size() < 5) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  CContentsInfo& info = m_list.m_info;
  info.SetContentsClass(plain[0]);
  info.SetContentsTypeByte(plain[1]);
  info.SetCodeType(plain[2]);
  info.SetOptionByte1(plain[3]);
  info.SetOptionByte2(plain[4]);
  // Clamping kinds replace a contents type other than 1 or 2 with fixed values.
  if (m_clamp && plain[1] != 1 && plain[1] != 2) {
    info.SetContentsClass(0);
    info.SetContentsTypeByte(1);
    info.SetCodeType(0);
    info.SetOptionByte1(4);
    info.SetOptionByte2(0);
  }
  m_list.m_contentsHeader = true;
  // The items after the header are read only when no song text was read earlier in the pass.
  if (!m_songTextRead) ReadContentsItems(plain.data() + 5, static_cast<uint32_t>(plain.size() - 5));
}

void CMidiListReader::ReadContentsItems(const uint8_t* p, uint32_t n) {
  auto lead = platform::CodePage::Ansi();
  uint32_t i = 0;
  // Items have the form "TT:text," with a two-letter tag; the loop ends at a third byte that is
  // not a colon.
  while (i + 3 <= n) {
    int tag = LookupInfoTag(static_cast<char>(p[i]), static_cast<char>(p[i + 1]));
    if (p[i + 2] != ':') break;
    i += 3;
    std::string text;
    while (i < n && p[i] != ',') {
      if (lead->IsLeadByte(p[i]) && i + 1 < n) {
        // The second byte of a double-byte character is never a separator.
        text.push_back(static_cast<char>(p[i]));
        text.push_back(static_cast<char>(p[i + 1]));
        i += 2;
        continue;
      }
      // A backslash before a comma or a backslash stores only the second byte: "a\,b" gives "a,b".
      if (p[i] == '\\' && i + 1 < n && (p[i + 1] == ',' || p[i + 1] == '\\')) ++i;
      text.push_back(static_cast<char>(p[i++]));
    }
    // When the last item has no comma, this steps past the end and ends the loop.
    ++i;  // the ','
    if (text.size() > CContentsInfo::kMaxText) text.resize(CContentsInfo::kMaxText);
    // Kinds 1 and 6 keep at most eight bytes of the CD text.
    if (tag == kTagCD && m_clamp && text.size() > 8) text.resize(8);
    StoreTaggedText(m_list.m_info, tag, text);
  }
}

void CMidiListReader::ReadTextChunks(const std::vector<uint8_t>& plain) {
  const uint8_t* p = plain.data();
  uint32_t n = static_cast<uint32_t>(plain.size());
  uint32_t pos = 0;
  bool first = true;
  // Each chunk has an 8-byte head of three id bytes, a text code and a big-endian 32-bit length; a
  // wrong id, a short head or an overlong length ends the loop.
  while (n - pos >= 8) {
    if (std::memcmp(p + pos, kContentsChunkId, 3) != 0) break;
    uint8_t code = p[pos + 3];
    uint32_t length = GetBE32(p + pos + 4);
    pos += 8;
    // A chunk never runs past the message.
    if (length > n - pos) break;
    // The first chunk's code serves as the text code for all items and for the list.
    if (first) {
      m_list.m_info.SetTextCodeType(code);
      m_list.m_textCode = code;
      first = false;
    }
    ReadTextItems(p + pos, length);
    pos += length;
  }
  // Set even when no chunk was read, which stops later header items from being read.
  m_songTextRead = true;
}

void CMidiListReader::ReadTextItems(const uint8_t* p, uint32_t n) {
  CContentsInfo& info = m_list.m_info;
  uint8_t code = info.GetTextCodeType();
  uint32_t pos = 0;
  // Each item is a two-letter tag, a big-endian 16-bit length and its bytes.
  while (n - pos >= 4) {
    int tag = LookupInfoTag(static_cast<char>(p[pos]), static_cast<char>(p[pos + 1]));
    uint32_t length = GetBE16(p + pos + 2);
    pos += 4;
    // An item running past the chunk ends the loop.
    if (length > n - pos) break;
    const uint8_t* text = p + pos;
    pos += length;
    // Unknown and skipped tags are stepped over by their length.
    if (tag < 0 || IsSkippedContentsTag(tag)) continue;
    if (tag == kTagES) {
      // ES and DV carry one byte each rather than a text.
      if (length >= 1) info.SetOptionByte3(text[0]);
    } else if (tag == kTagDV) {
      if (length >= 1) info.SetOptionByte4(text[0]);
    } else {
      StoreTaggedText(info, tag, DecodeText(text, length, code));
    }
  }
}

void CMidiListReader::HandleDeviceTempo(const SmfEvent& e, const DialectMessage& m) {
  if (m_fixedQuarter) return;
  uint32_t value = 0;
  // A tempo that cannot be decoded is skipped and flagged.
  if (!DecodeDialectTempo(m.payload, m.payloadSize, e.dataSize, value)) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  if (m_clamp) {
    bool clamped = false;
    value = ClampQuarterTempo(value, &clamped);
    if (clamped) AddFlags(CMidiList::kFlagTempoClamped);
  }
  // A tempo equal to the last one added, the default included, is dropped.
  if (value == m_lastDeviceTempo) return;
  m_lastDeviceTempo = value;
  std::vector<uint8_t> tempo = MakeTempoMessage(value);
  AddSong(e.tick, tempo.data(), static_cast<uint32_t>(tempo.size()));
}

void CMidiListReader::HandleDevice(const SmfEvent& e, const DialectMessage& m) {
  const uint8_t* p = m.payload;
  switch (m.command) {
    case kDeviceMasterVolume:
      HandleMasterVolume(e, m);
      break;
    case kDeviceVoice:
      HandleVoice(m);
      break;
    case kDeviceWave:
      HandleWave(m);
      break;
    case kDeviceStreamWave:
      HandleStreamWave(m);
      break;
    case kDeviceSetupMode:
      // Only stream modes 0..2 are taken.
      if (m.payloadSize < 1 || p[0] > 2) {
        AddFlags(CMidiList::kFlagSettingSkipped);
      } else {
        m_list.m_setup.SetStreamMode(p[0]);
      }
      break;
    case kDeviceStreamPair:
    case kDeviceStreamSwitch:
    case kDeviceStreamSlot:
      HandleStreamSetting(e, m);
      break;
    case kDeviceUserWave:
      HandleUserWave(m);
      break;
    case kDeviceSongValue:
      // A song value needs a first byte of 0..15.
      if (m.payloadSize < 1 || p[0] > 15) {
        AddFlags(CMidiList::kFlagSettingSkipped);
      } else {
        AddSong(e.tick, e.stored, e.storedSize);
      }
      break;
    case kDeviceGroupVoices:
      // Group voice lists are kept as they are.
      AddSong(e.tick, e.stored, e.storedSize);
      break;
    default:
      break;
  }
}

void CMidiListReader::HandleMasterVolume(const SmfEvent& e, const DialectMessage& m) {
  if (m.payloadSize < 1) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  uint8_t volume = m.payload[0];
  // A volume of 128 or more refuses the song when it is the first master volume or no note has
  // sounded yet; 100, then a note, then 0x90 passes.
  if (volume >= 0x80 && (!m_volumeSeen || !m_noteSeen)) Fail(CMidiList::kFailVolume);
  // Only the first volume goes to the setup; every valid one is kept in the song.
  if (!m_volumeSeen) {
    m_list.m_setup.SetMasterVolume(volume);
    m_volumeSeen = true;
  }
  AddSong(e.tick, e.stored, e.storedSize);
}

void CMidiListReader::HandleVoice(const DialectMessage& m) {
  // Counted before any check, so malformed definitions count towards the limit too.
  if (++m_voiceCount > kMaxVoiceDefinitions) Fail(CMidiList::kFailTooManyVoices);
  if (m.payloadSize < 5) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  const uint8_t* p = m.payload;
  // Banks other than melody and drum are dropped without a flag.
  if (p[0] != kBankMelody && p[0] != kBankDrum) return;
  uint8_t kind = p[4];
  if (kind > 3) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  std::vector<uint8_t> plain = UnpackDialectBytes(p + 5, m.payloadSize - 5);
  auto item = std::make_unique<CVoiceItem>();
  item->SetBankMsb(p[0]);
  item->SetBankLsb(p[1]);
  item->SetProgram(p[2]);
  item->SetNote(p[3]);
  // Bit 0 of kind chooses a PCM voice over FM, bit 1 an extension block, which comes first in the
  // unpacked data.
  item->SetPcmFlag(kind & 1);
  item->SetExtFlag((kind >> 1) & 1);
  size_t pos = 0;
  if (kind & 2) item->SetExtBlock(TakeVoiceBlock(plain, pos, CVoiceItem::kExtSize).data());
  if (kind & 1) {
    item->SetPcmVoice(TakeVoiceBlock(plain, pos, CVoiceItem::kPcmSize).data());
    uint16_t rate = item->GetPcmFs();
    // A PCM rate out of range is clamped and flagged.
    if (ClampVoicePcmRate(rate)) {
      item->SetPcmFs(rate);
      AddFlags(CMidiList::kFlagRateClamped);
    }
  } else {
    item->SetFmVoice(TakeVoiceBlock(plain, pos, CVoiceItem::kFmSize).data());
  }
  // Voice slots advance only for stored voices, and the setup takes the item.
  m_list.m_setup.SetVoiceItem(m_nextVoiceSlot++, item.release());
}

void CMidiListReader::HandleWave(const DialectMessage& m) {
  // Wave ids must be 0..127.
  if (m.payloadSize < 2 || m.payload[0] >= CMidiList::kWaveCount) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  uint8_t id = m.payload[0];
  uint8_t flags = m.payload[1];
  CMidiList::WaveEntry& wave = m_list.m_waves[id];
  // A completed wave is restarted by its next block.
  if (wave.complete) {
    wave.data.clear();
    wave.complete = false;
  }
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload + 2, m.payloadSize - 2);
  wave.data.insert(wave.data.end(), plain.begin(), plain.end());
  // A block with the continue bit is appended and waits for the last block.
  if (flags & kBlockContinues) return;
  wave.complete = true;
  CSongSetup& setup = m_list.m_setup;
  // Samples go to the setup only when a PCM voice uses the wave.
  if (!setup.FindPcmVoiceByWave(id)) return;
  setup.SetWaveSamplesForId(id, wave.data.data(), static_cast<uint32_t>(wave.data.size()));
  for (int i = 0; i < CSongSetup::kVoiceItemCount; ++i) {
    CVoiceItem* item = setup.GetVoiceItem(i);
    if (!item || !item->IsPcm() || item->GetRM() != 0 || item->GetWaveId() != id) continue;
    uint8_t header = item->GetWaveHeaderFlags();
    // Only the format bits change, in PCM voices with RM 0 that use this wave.
    item->SetWaveHeaderFlags(static_cast<uint8_t>((header & ~kBlockFormatMask) | (flags & kBlockFormatMask)));
  }
}

void CMidiListReader::HandleStreamWave(const DialectMessage& m) {
  // The slot must be 1..32.
  if (m.payloadSize < 2 || !IsSlot(m.payload[0])) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  uint8_t slot = m.payload[0];
  uint8_t flags = m.payload[1];
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload + 2, m.payloadSize - 2);
  // Every block begins with the slot's 16-bit rate.
  if (plain.size() < 2) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  CMidiList::StreamEntry& stream = m_list.m_streams[slot];
  // Only the first block of a run sets the rate and clears old data.
  if (!stream.started) {
    stream.data.clear();
    stream.rate = GetBE16(plain.data());
    stream.started = true;
  }
  stream.data.insert(stream.data.end(), plain.begin() + 2, plain.end());
  // The block without the continue bit completes the slot.
  if (!(flags & kBlockContinues)) FinishStreamWave(slot, flags);
}

void CMidiListReader::FinishStreamWave(int slot, uint8_t flags) {
  CMidiList::StreamEntry& stream = m_list.m_streams[static_cast<size_t>(slot)];
  // Cleared so the next block starts a new wave.
  stream.started = false;
  auto object = std::make_unique<CStreamPCMSlot>();
  uint8_t format = flags & kBlockFormatMask;
  object->SetRate(stream.rate);
  object->SetWaveData(stream.data.data(), static_cast<uint32_t>(stream.data.size()));
  object->SetFormat(format);
  object->SetFlag((flags >> 2) & 1);
  object->SetId(slot);
  uint8_t partner = m_partner[static_cast<size_t>(slot)];
  if (partner != kNone) {
    const auto& values = m_slotValues[partner];
    // Stereo only when the partner's two slot values are 0 and 127 in either order: 127, 0 sets
    // the index, while 64, 64 does not.
    bool stereo = (values[0] == 0 && values[1] == 127) || (values[0] == 127 && values[1] == 0);
    if (stereo) object->SetIndex(partner);
  }
  m_list.m_setup.SetStreamPcmSlot(slot, object.release());

  // The "Mwa" wave chunk of the slot, read back as the VELK writer will want it.
  uint32_t dataSize = static_cast<uint32_t>(stream.data.size());
  CMemStream image;
  const uint8_t id[4] = {'M', 'w', 'a', static_cast<uint8_t>(slot)};
  image.Write(id, 4);
  // The chunk length counts the format byte and the 16-bit rate as well as the data: 100 bytes
  // give 103.
  image.WriteBE32(dataSize + 3);
  // Formats 0 and 2 have their own header bytes; every other format gives 0x01.
  image.WriteByte(format == 0 ? 0x20 : format == 2 ? 0x11 : 0x01);
  image.WriteBE16(stream.rate);
  if (dataSize > 0) image.Write(stream.data.data(), dataSize);
  // Rewound so the chunk reads the image from its start.
  image.SeekToBegin();
  m_list.m_streamSlots.AddOwned(std::make_unique<CWaveDataChunk>(image));
}

void CMidiListReader::HandleUserWave(const DialectMessage& m) {
  // User waves must be 0..31.
  if (m.payloadSize < 1 || m.payload[0] >= kMaxUserWave) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  std::vector<uint8_t> plain = UnpackDialectBytes(m.payload + 1, m.payloadSize - 1);
  auto block = std::make_unique<CNamedBlock>();
  // A block that refuses the data is skipped and flagged.
  if (!block->SetData(plain.data(), static_cast<uint32_t>(plain.size()))) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  m_list.m_setup.SetUserWave(m.payload[0], block.release());
}

void CMidiListReader::HandleStreamSetting(const SmfEvent& e, const DialectMessage& m) {
  if (!IsValidStreamSetting(m)) {
    AddFlags(CMidiList::kFlagSettingSkipped);
    return;
  }
  const uint8_t* p = m.payload;
  // Slot settings also go into the song setup, and every valid setting is kept in the setup list.
  if (m.command == kDeviceStreamSlot) m_list.m_setup.SetSlotSetting(p[0], p[1], p[2]);
  // Tells Tidy to keep the setup list.
  m_streamSetting = true;
  AddSetup(e.tick, e.stored, e.storedSize);
}

// ---- Channel messages ----------------------------------------------------------------------

void CMidiListReader::HandleChannel(const SmfEvent& e) {
  if (!m_keepChannelEvents) {
    // Without kept channel events, the event leaves only its count and the note-seen mark.
    CountChannelEvent(e.status, e.data);
    return;
  }
  m_list.m_eventCount += e.ChannelSize();
  switch (e.Kind()) {
    case 0x90:
      if (e.Data2() != 0) {
        HandleNoteOn(e);
      } else {
        HandleNoteOff(e);
      }
      break;
    case 0x80:
      HandleNoteOff(e);
      break;
    case 0xB0:
      HandleControl(e, e.Data2());
      break;
    case 0xC0:
      HandleProgram(e);
      break;
    default: {
      // The stored length is ChannelSize, so only that many of the three bytes are kept.
      const uint8_t bytes[3] = {e.status, e.Data1(), e.Data2()};
      AddSong(e.tick, bytes, e.ChannelSize());
      break;
    }
  }
}

uint8_t CMidiListReader::FixBankMsb(uint8_t channel, uint8_t value) {
  uint8_t fixed = value;
  // 0x7A and 0x7B map to the melody and drum banks; every other MSB but 0 and those two becomes 0
  // and is flagged.
  if (value == 0x7A) fixed = kBankMelody;
  if (value == 0x7B) fixed = kBankDrum;
  if (fixed != 0 && fixed != kBankMelody && fixed != kBankDrum) {
    fixed = 0;
    AddFlags(CMidiList::kFlagVoiceChanged);
  }
  // Kind 4 forces the drum bank on channel index 9.
  if (m_kind == 4 && channel == 9 && fixed != kBankMelody && fixed != kBankDrum) {
    fixed = kBankDrum;
    AddFlags(CMidiList::kFlagVoiceChanged);
  }
  return fixed;
}

void CMidiListReader::HandleControl(const SmfEvent& e, uint8_t value) {
  uint8_t ch = e.Channel();
  uint8_t control = e.Data1();
  CSongSetup& setup = m_list.m_setup;
  ChannelState& state = m_channels[ch];
  // The fixed MSB is what the event, the channel state and the setup all receive.
  if (control == 0) value = FixBankMsb(ch, value);
  const uint8_t bytes[3] = {e.status, control, value};
  CSeqEvent* event = AddSong(e.tick, bytes, 3);
  switch (control) {
    case 0:
      state.msb = value;
      state.bankEvent = event;
      // The setup records only the first value per channel.
      if (setup.GetBankMsb(ch) == CSongSetup::kUnset) setup.SetBankMsb(ch, value);
      break;
    case 32:
      state.lsb = value;
      if (setup.GetBankLsb(ch) == CSongSetup::kUnset) setup.SetBankLsb(ch, value);
      break;
    case 7:
      if (setup.GetVolume(ch) == CSongSetup::kUnset) setup.SetVolume(ch, value);
      break;
    case 10:
      // On a stream-key channel a copy goes to the setup list, marked dropped until a trigger note
      // revives it.
      if (state.streamKeys) {
        // Kept for the stream player only when a trigger note follows on the channel.
        state.pendingPan = AddSetup(e.tick, bytes, 3);
        state.pendingPan->SetDropped(true);
      }
      break;
    case 56:
      // A non-zero value marks the channel as having no volume event.
      if (value != 0) setup.SetNoVolumeEvent(ch, 1);
      break;
    default:
      break;
  }
}

void CMidiListReader::SetBankEvent(uint8_t channel, uint8_t msb) {
  ChannelState& state = m_channels[channel];
  if (state.bankEvent) {
    // Rewrites the earlier bank select in place, keeping its tick.
    const uint8_t bytes[3] = {static_cast<uint8_t>(0xB0 | channel), 0, msb};
    *state.bankEvent = CSeqEvent(state.bankEvent->GetTick(), 3, bytes, state.bankEvent->GetTick(), 0);
  }
  state.msb = msb;
  AddFlags(CMidiList::kFlagVoiceChanged);
}

void CMidiListReader::EnsureBankSelect(uint8_t channel, uint32_t tick, uint8_t msb) {
  ChannelState& state = m_channels[channel];
  // Without a bank select on the channel, one is added at this tick.
  if (!state.bankEvent) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(0xB0 | channel), 0, msb};
    state.bankEvent = AddSong(tick, bytes, 3);
    state.msb = msb;
    AddFlags(CMidiList::kFlagVoiceChanged);
  } else if (state.msb != msb && channel == 9) {
    SetBankEvent(channel, msb);
  }
}

void CMidiListReader::HandleProgram(const SmfEvent& e) {
  uint8_t ch = e.Channel();
  uint8_t program = e.Data1();
  ChannelState& state = m_channels[ch];
  // Kind 1 with maker 4 moves a melody bank with LSB 10 to bank 0, gives each channel a bank
  // select, and sets programs on channel index 9 to 0.
  bool maker4 = m_kind == 1 && m_maker == 4;
  if (maker4) {
    if (state.msb == kBankMelody && state.lsb == 10) SetBankEvent(ch, 0);
    EnsureBankSelect(ch, e.tick, ch == 9 ? kBankDrum : kBankMelody);
    if (ch == 9 && program != 0) {
      program = 0;
      AddFlags(CMidiList::kFlagVoiceChanged);
    }
  } else if (m_kind == 4 && ch == 9 && !state.bankEvent) {
    EnsureBankSelect(ch, e.tick, kBankDrum);
  }
  if (state.msb == kBankDrum) {
    // Drum programs above 9 (maker 4) or 10 become 0 and are flagged.
    if (program > (maker4 ? 9 : 10)) {
      program = 0;
      AddFlags(CMidiList::kFlagVoiceChanged);
    }
    // Drum-bank channels other than the rhythm channel carry stream keys.
    state.streamKeys = ch != m_rhythmChannel;
  } else {
    state.streamKeys = false;
  }
  CSongSetup& setup = m_list.m_setup;
  if (setup.GetProgram(ch) == CSongSetup::kUnset) setup.SetProgram(ch, program);
  const uint8_t bytes[2] = {e.status, program};
  AddSong(e.tick, bytes, 2);
}

void CMidiListReader::HandleNoteOn(const SmfEvent& e) {
  uint8_t ch = e.Channel();
  uint8_t key = e.Data1();
  ChannelState& state = m_channels[ch];
  m_noteSeen = true;
  const uint8_t bytes[3] = {e.status, key, e.Data2()};
  CSeqEvent* event = nullptr;
  // On stream-key channels, notes above key 110 are dropped, keys 0..12 and 92..110 go to the
  // setup list as triggers, and keys 13..91 go to the song list: key 95 goes to the setup list,
  // key 60 to the song list.
  if (state.streamKeys) {
    if (key > kLastStreamKey) return;
    if (key <= 12 || key >= 92) {
      event = AddSetup(e.tick, bytes, 3);
      m_streamSetting = true;
      // The trigger revives a pending pan of its channel.
      if (state.pendingPan) state.pendingPan->SetDropped(false);
      state.pendingPan = nullptr;
    }
  }
  if (!event) event = AddSong(e.tick, bytes, 3);
  auto& notes = m_tracks[e.track];
  if (!notes) notes = std::make_unique<TrackNotes>();
  // Queued per channel and key for a release to close; each queued note-on is counted for the
  // track.
  notes->notes[ch * kKeys + key].push_back(event);
  ++notes->count;
}

void CMidiListReader::HandleNoteOff(const SmfEvent& e) {
  // Releases are added to no list; each sets the end tick of the oldest open note of its track,
  // channel and key, and one with no open note is ignored.
  TrackNotes* notes = m_tracks[e.track].get();
  if (!notes) return;
  auto& queue = notes->notes[e.Channel() * kKeys + e.Data1()];
  if (queue.empty()) return;
  queue.front()->SetEndTick(e.tick);
  queue.erase(queue.begin());
  --notes->count;
}

// ---- End of the read -----------------------------------------------------------------------

void CMidiListReader::InsertBefore(CSeqEvent* event, bool (*isPlace)(const CSeqEvent&, uint32_t),
                                   uint32_t tick) {
  std::unique_ptr<CSeqEvent> owned(event);
  CSeqEventList& list = m_list.m_songList;
  CSeqEventIter it(list);
  CSeqEvent* e = nullptr;
  // Positions count from 1; the event goes before the first match, or after the last event when
  // none matches.
  int32_t position = 1;
  while (it.Next(e) && !isPlace(*e, tick)) ++position;
  // The list takes ownership of the event.
  list.InsertAt(position, CSeqEventList::ToValue(owned.release()));
}

void CMidiListReader::RepairStartStop() {
  if (m_stopCount > 0 && m_startCount == 0) {
    std::vector<uint8_t> cue = MakeCueMeta(kCueStartText);
    auto* start = new CSeqEvent(0, static_cast<uint32_t>(cue.size()), cue.data(), 0, kCueStart);
    // Before the first note or STOP at tick 0, else after the events of tick 0.
    bool placed = false;
    // Only tick-0 events are scanned.
    CSeqEventIter it(m_list.m_songList);
    CSeqEvent* e = nullptr;
    while (it.Next(e) && e->GetTick() == 0) placed = placed || IsNoteOnOrStop(*e, 0);
    // With a tempo and a note-on at tick 0, START goes before the note; with no note or STOP at
    // tick 0, it goes before the first event after tick 0.
    InsertBefore(start, placed ? IsNoteOnOrStop : IsAfterTickZero, 0);
  } else if (m_startCount > 0 && m_stopCount == 0) {
    // STOP goes at the later of the START tick and the last track end, before the first event at
    // or after that tick.
    uint32_t tick = std::max(m_startTick, m_lastTrackEnd);
    std::vector<uint8_t> cue = MakeCueMeta(kCueStopText);
    auto* stop = new CSeqEvent(tick, static_cast<uint32_t>(cue.size()), cue.data(), tick, kCueStop);
    InsertBefore(stop, IsAtOrAfter, tick);
  }
}

void CMidiListReader::Tidy() {
  CSeqEventList& setupList = m_list.m_setupList;
  std::vector<CSeqEvent*> dropped;
  CSeqEventIter it(setupList);
  CSeqEvent* e = nullptr;
  while (it.Next(e)) {
    // Without a stream setting every setup event goes; otherwise only the dropped ones, which are
    // pans with no trigger after them.
    if (e->IsDropped() || !m_streamSetting) dropped.push_back(e);
  }
  if (!m_streamSetting) {
    setupList.DeleteAll();
  } else {
    for (CSeqEvent* d : dropped) {
      setupList.RemoveItem(d);
      delete d;
    }
  }
  m_list.m_division = m_division;
  // With no tempo found, the list gets kDefaultTickTempo.
  m_list.SetTempo(m_tempoFound ? m_firstTempo : kDefaultTickTempo);
  m_list.m_quarterRate = CMidiList::kQuarterRate;
  CSongSetup& setup = m_list.m_setup;
  if (!m_volumeSeen) setup.SetMasterVolume(100);
  setup.SetTimeBase(m_division);
  // Channel values never set get bank 0, program 0 and volume 100.
  for (int ch = 0; ch < kChannels; ++ch) {
    if (setup.GetBankMsb(ch) == CSongSetup::kUnset) setup.SetBankMsb(ch, 0);
    if (setup.GetBankLsb(ch) == CSongSetup::kUnset) setup.SetBankLsb(ch, 0);
    if (setup.GetProgram(ch) == CSongSetup::kUnset) setup.SetProgram(ch, 0);
    if (setup.GetVolume(ch) == CSongSetup::kUnset) setup.SetVolume(ch, 100);
  }
  CContentsInfo& info = m_list.m_info;
  // With no text code read, the output kind chooses one: kind 1 takes a setting only with maker 2,
  // kinds 2 and 4 the info code setting, and kind 5 keeps none.
  if (info.GetTextCodeType() == kTextCodeNone) {
    int code = 0;
    platform::IAppSettings& settings = platform::settings();
    switch (m_kind) {
      case 1: code = m_maker == 2 ? settings.GetInfoCodeTypeDoCoMo() : 0; break;
      case 2:
      case 4: code = settings.GetInfoCodeType(); break;
      case 5: code = kTextCodeNone; break;
      default: code = 0; break;
    }
    info.SetTextCodeType(static_cast<uint8_t>(code));
    m_list.m_textCode = static_cast<uint8_t>(code);
  }
}
