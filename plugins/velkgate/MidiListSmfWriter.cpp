// Writes the converter's MIDI list as song-data SMF bytes: a format-0 file with one track whose
// head carries contents, setup, voices and waves, followed by the song's events.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/velkgate/ByteHelpers.h"
#include "plugins/velkgate/MidiList.h"
#include "plugins/velkgate/VelkgateFlags.h"
#include "song/NamedBlock.h"
#include "song/SmfDialect.h"
#include "song/SmfDialectText.h"
#include "song/StreamPCMSlot.h"
#include "song/VoiceItem.h"

namespace velkgate {

namespace {

// Code written through m_report when CheckRam fails, so a caller can tell a RAM failure from the
// plain 0 that WriteSmf and MoveToSmf also return on thrown errors.
constexpr uint32_t kResultRam = 0x80000001u;
// Limit on the total from CheckRam; exceeding it fails the build only when the list's RAM check is
// enabled.
constexpr uint32_t kRamLimit = 8176;
// Cost added to m_ram for each two-operator FM voice written by WriteVoices; the four-operator and
// PCM costs below are added the same way.
constexpr uint32_t kRamFm2 = 16;
constexpr uint32_t kRamFm4 = 30;
constexpr uint32_t kRamPcm = 14;
// Multiplied by the stream mode (0 to 2 after WriteStreamWaves) in CheckRam, unless the contents
// type is kContentsTypeNoStreamRam.
constexpr uint32_t kRamPerMode = 1024;
// Added once for each user wave that WriteStreamSettings actually writes.
constexpr uint32_t kRamUserWave = 2048;
constexpr uint8_t kContentsTypeNoStreamRam = 0x38;
// Each stream piece then carries n + 2 bytes, so a full piece is exactly kMaxDataBlockBytes long.
constexpr uint32_t kStreamBytesPerPiece = kMaxDataBlockBytes - 2;  // the rate leads each piece
// Inclusive bound: the slot loops visit slots 0 through 32.
constexpr int kLastStreamSlot = 32;
constexpr int kChannels = 16;
constexpr uint8_t kStreamSlotFlag = 0x04;
// Build reserves these bytes before anything else, and WriteFileHeader overwrites them last.
constexpr size_t kSmfFileHead = 22;  // "MThd", its six bytes, "MTrk" and the track length
// Only a sizing estimate: Room grows the track whenever the estimate is exceeded.
constexpr size_t kHeadRoom = 4096;
constexpr size_t kBytesPerEvent = 9;  // a note's start and end with their deltas
// PutAny copies messages up to this length byte by byte and uses memcpy for longer ones.
constexpr uint32_t kShortMessage = 16;

// Example: 1001 becomes 1002 and 1002 stays 1002.
uint32_t RoundUpEven(uint32_t v) { return v + (v & 1); }

bool IsUserBank(uint8_t msb) { return msb == kBankMelody || msb == kBankDrum; }

/// The tempo of a device tempo event, or false when it is none.
bool DeviceTempoOf(const CSeqEvent& e, uint32_t& tempo) {
  // The stored SysEx layout read here is 0xF0, a variable-length count, then the dialect message;
  // the count is handed to DecodeDialectTempo.
  DialectMessage m;
  const uint8_t* p = e.GetData();
  uint32_t n = e.GetLength();
  // At least the 0xF0 and one more byte are needed before the count can be read.
  if (n < 2 || p[0] != 0xF0) return false;
  const uint8_t* cursor = p + 1;
  uint32_t length = 0;
  try {
    // ReadVlq reports bad input by throwing an int, which turns into a plain false here.
    length = ReadVlq(cursor, p + n);
  } catch (int) {
    return false;
  }
  // Bytes left after the count, which is all ParseDialectMessage may read.
  uint32_t rest = static_cast<uint32_t>(p + n - cursor);
  if (!ParseDialectMessage(cursor, rest, m) || m.group != kGroupSong || m.command != kSongTempo)
    return false;
  return DecodeDialectTempo(m.payload, m.payloadSize, length, tempo);
}

/// The device message inside a stored SysEx event.
bool DeviceMessageOf(const CSeqEvent& e, DialectMessage& m) {
  const uint8_t* p = e.GetData();
  uint32_t n = e.GetLength();
  // The same layout as DeviceMessageOf's tempo case, but here the count is only skipped.
  if (n < 2 || p[0] != 0xF0) return false;
  const uint8_t* cursor = p + 1;
  try {
    ReadVlq(cursor, p + n);
  } catch (int) {
    return false;
  }
  // Messages are accepted only when their device field equals 0x06.
  return ParseDialectMessage(cursor, static_cast<uint32_t>(p + n - cursor), m) && m.device == 0x06;
}

// Builds one format-0 track in a single pass: head messages at tick 0, a RAM check, default tempo
// and meter, then every ordered event, filtered and deduplicated, with note ends produced from a
// heap and channel volumes spliced into the head afterwards.
class SmfWriter {
 public:
  // Holds references to the list and its setup for the writer's lifetime; report may be null and
  // is written only on a RAM failure.
  SmfWriter(CMidiList& list, uint32_t* report) : m_list(list), m_setup(list.GetSetup()), m_report(report) {}

  /// Builds the whole file over both lists' events; false when the RAM check fails. Given
  /// `consumed` (the main list, when the stream list is empty), its events are deleted as they
  /// are written.
  bool Build(const CEventList& main, const CEventList& stream, CEventList* consumed);
  /// The file's bytes, taken out of the writer.
  std::vector<uint8_t> TakeBytes() { return std::move(m_track); }

 private:
  // Fast path: an event no earlier than m_lastTick and fewer than 0x80 ticks later gets a one-byte
  // delta and is copied straight in, when the spare space after m_used exceeds 3 bytes. Example:
  // last tick 100, tick 130 and 90 3C 64 write 1E 90 3C 64 and advance m_used by 4. No running
  // status is used, so every message keeps its status byte.
  void Put(uint32_t tick, const uint8_t* bytes, uint32_t n) {
    // Most events are channel messages a short delta on, with room behind them.
    if (tick >= m_lastTick && tick - m_lastTick < 0x80 && n <= 3 && m_track.size() - m_used > 3) {
      uint8_t* out = m_track.data() + m_used;
      out[0] = static_cast<uint8_t>(tick - m_lastTick);
      for (uint32_t i = 0; i < n; ++i) out[1 + i] = bytes[i];
      m_used += 1 + n;
      m_lastTick = tick;
      return;
    }
    PutAny(tick, bytes, n);
  }
  // General path: any delta length and any message length, growing the track through Room.
  void PutAny(uint32_t tick, const uint8_t* bytes, uint32_t n);
  /// n bytes at the end of the track, which grows when it has no room for them.
  uint8_t* Room(uint32_t n);
  void Put(uint32_t tick, const std::vector<uint8_t>& bytes) {
    Put(tick, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  // Always three bytes, so it hits the fast path whenever the delta is short and space remains.
  void PutChannel(uint32_t tick, uint8_t status, uint8_t a, uint8_t b) {
    const uint8_t bytes[3] = {status, a, b};
    Put(tick, bytes, 3);
  }

  /// Both lists in one tick order: the main list itself when the stream list is empty.
  void Order(const CEventList& main, const CEventList& stream);
  void WriteHead();
  void WriteContentsHeader();
  void WriteChannelStatus();
  void WriteContentsTexts();
  void WriteLastText();
  void WriteVoices();
  void WriteWaves();
  void WriteStreamWaves();
  void WriteStreamSettings();
  bool CheckRam();
  void WriteVolumes();
  void WriteDefaults();
  void WriteFileHeader();

  /// The event at index i of the order, with what it takes of the writer's state.
  void WriteAt(size_t i);
  void WriteEvent(const CSeqEvent& e);
  void WriteController(const CSeqEvent& e);
  void WriteMeta(const CSeqEvent& e);
  void WriteCue(uint32_t tick, uint8_t code);
  void WriteSysEx(const CSeqEvent& e);
  void AddNoteOff(uint32_t tick, uint16_t key);
  void FlushNoteOffs(uint32_t tick);
  void FlushLoopEnd(uint32_t tick);

  CMidiList& m_list;
  CSongSetup& m_setup;
  uint32_t* m_report;
  // Filled only when the stream list is non-empty, as the merged order m_order then views.
  CEventArray m_events;
  // Views either the main list's own elements or m_events; it must not outlive whichever one it
  // views.
  std::span<CSeqEvent* const> m_order;
  // The track is sized ahead: the first m_used bytes of it are written.
  std::vector<uint8_t> m_track;
  size_t m_used = 0;
  // Tick of the latest message written; every delta is taken from it.
  uint32_t m_lastTick = 0;

  // Accumulated per voice in WriteVoices, then completed and rounded in CheckRam.
  uint32_t m_ram = 0;
  // Set from FM operators' wave-select values (masked to 0x1F) in WriteVoices; WriteStreamSettings
  // writes only the user waves marked here.
  std::array<bool, CSongSetup::kUserWaveCount> m_userWaveUsed{};
  // Number of PCM voices with RM 0 that refer to each wave id; CheckRam charges one copy of the
  // wave per such voice.
  std::array<uint32_t, 128> m_waveUsers{};
  // Size of each wave written by WriteWaves, or 0 when none was written.
  std::array<uint32_t, 128> m_waveWritten{};
  uint32_t m_userWavesWritten = 0;
  // Stream mode, settled to 0 to 2 by WriteStreamWaves before WriteStreamSettings and CheckRam use
  // it.
  uint8_t m_mode = 0;

  // Pending note ends, a heap earliest first, equal ticks in the order their notes came.
  struct NoteOff {
    uint32_t tick;
    uint32_t order;
    uint16_t key;  // channel << 8 | note
    // Used through std::greater, which makes the heap a min-heap; order breaks ties. Example: ends
    // at tick 480 from notes 7 and 3 pop as 3, then 7.
    bool operator>(const NoteOff& other) const {
      return tick != other.tick ? tick > other.tick : order > other.order;
    }
  };
  std::vector<NoteOff> m_noteOffs;
  // Increments with each queued end, giving the tie-break order.
  uint32_t m_noteOffCount = 0;
  // The channel volumes stand at tick 0 in the head, but which channels play is known only once
  // every event has been seen: they are put in at this offset then, so the song is read once.
  size_t m_volumesAt = 0;
  bool m_channelInUse[kChannels] = {};
  uint8_t m_loopEnd = 0;                          // section code of the pending loop end
  // True while the last RPN select on the channel (CC101 or CC100) chose 0; data entry is
  // forwarded only when both flags are true.
  bool m_rpnMsbZero[kChannels] = {};
  bool m_rpnLsbZero[kChannels] = {};
  // Last tempo meta written, seeded from the list in WriteHead; a tempo meta equal to it is
  // dropped.
  uint32_t m_tempo = 0;
  bool m_haveMeter = false;
  // Data bytes of the last time signature written, compared with each later one to drop repeats.
  uint8_t m_meter[4] = {};
  bool m_haveDeviceTempo = false;
  uint32_t m_deviceTempo = 0;
  // The first master-volume SysEx among the events is dropped, because WriteHead has already
  // written one from the setup.
  bool m_masterSkipped = false;
  // Latest tick seen on any event or end-of-track meta, used to place the final end-of-track.
  uint32_t m_trackEnd = 0;
};

uint8_t* SmfWriter::Room(uint32_t n) {
  // Grows to double the size, or exactly enough if doubling falls short. Allocation errors become
  // the int kErrOutOfMemory, which WriteSmf and MoveToSmf catch.
  if (m_track.size() - m_used < n) {
    try {
      m_track.resize(std::max(m_track.size() * 2, m_used + n));
    } catch (const std::bad_alloc&) {
      throw kErrOutOfMemory;
    } catch (const std::length_error&) {
      throw kErrOutOfMemory;
    }
  }
  // The pointer stays valid only until the next growth; m_used is advanced before the caller fills
  // the bytes.
  uint8_t* at = m_track.data() + m_used;
  m_used += n;
  return at;
}

void SmfWriter::PutAny(uint32_t tick, const uint8_t* bytes, uint32_t n) {
  uint8_t delta[5];
  // An event earlier than m_lastTick gets delta 0 instead of a wrapped unsigned difference.
  const uint32_t d = EncodeVlq(tick > m_lastTick ? tick - m_lastTick : 0, delta);
  uint8_t* out = Room(d + n);
  for (uint32_t i = 0; i < d; ++i) out[i] = delta[i];
  if (n <= kShortMessage) {
    for (uint32_t i = 0; i < n; ++i) out[d + i] = bytes[i];
  } else {
    std::memcpy(out + d, bytes, n);
  }
  // m_lastTick never moves back, so later deltas stay relative to the latest tick written.
  m_lastTick = std::max(m_lastTick, tick);
}

// ---- Head ------------------------------------------------------------------------------------

void SmfWriter::WriteContentsHeader() {
  const CContentsInfo& info = m_list.GetContentsInfo();
  // Five bytes from the contents info, with a fixed 0x01 as the third byte.
  const uint8_t plain[5] = {info.GetContentsClass(), info.GetContentsType(), 0x01,
                            info.GetOptionByte1(), info.GetOptionByte2()};
  Put(0, MakePackedDialectMessage(kGroupSong, kSongContentsHeader, nullptr, 0, plain, 5));
}

void SmfWriter::WriteChannelStatus() {
  uint8_t status[kChannels];
  // One status byte per channel, all 16 always sent.
  for (int ch = 0; ch < kChannels; ++ch) status[ch] = m_setup.GetStatus(ch);
  Put(0, MakePackedDialectMessage(kGroupSong, kSongChannelStatus, nullptr, 0, status, kChannels));
}

void SmfWriter::WriteContentsTexts() {
  const CContentsInfo& info = m_list.GetContentsInfo();
  uint8_t code = info.GetTextCodeType();
  std::vector<uint8_t> texts;
  // Each non-empty text becomes the first two characters of its tag name followed by the entry
  // converted into the info's text code. A failed conversion throws kErrTextConversion, ending the
  // build.
  auto addText = [&](int tag, const char* text) {
    size_t n = std::strlen(text);
    if (n == 0) return;
    std::string_view name = ContentsTagName(tag);
    AppendBytes(texts, reinterpret_cast<const uint8_t*>(name.data()), 2);
    if (!CMidiList::WriteEntryValue(texts, text, static_cast<uint32_t>(n), code, true))
      throw kErrTextConversion;
  };
  // Song texts 1 to 5 take five consecutive tags starting at kTagST.
  for (int k = 1; k <= 5; ++k) addText(kTagST + k - 1, info.GetSongTextInfo().GetText(k));
  // Tag and GetText field number pairs; the output follows this table's order, not the field
  // numbers.
  static constexpr std::pair<int, int> kTexts[] = {{kTagVN, 1}, {kTagCN, 2}, {kTagCA, 3},
                                                   {kTagCR, 4}, {kTagGR, 7}, {kTagMI, 8},
                                                   {kTagCD, 5}, {kTagUD, 6}};
  for (const auto& [tag, field] : kTexts) addText(tag, info.GetText(field).c_str());
  std::vector<uint8_t> bytes;
  auto addByte = [&](int tag, uint8_t value) {
    std::string_view name = ContentsTagName(tag);
    AppendBytes(bytes, reinterpret_cast<const uint8_t*>(name.data()), 2);
    // Byte items are stored as a big-endian length of 1 followed by the value.
    AppendBE16(bytes, 1);
    AppendByte(bytes, value);
  };
  // ES is always written; DV is written only when option byte 4 is 0 or 1.
  addByte(kTagES, info.GetOptionByte3());
  if (info.GetOptionByte4() <= 1) addByte(kTagDV, info.GetOptionByte4());
  // With the byte-item code, both kinds of entry share one chunk; clearing bytes keeps addChunk
  // from writing a second chunk.
  if (code == kTextCodeByteItems) {
    texts.insert(texts.end(), bytes.begin(), bytes.end());
    bytes.clear();
  }
  std::vector<uint8_t> body;
  // Chunk layout: a three-byte id, the code, a big-endian 32-bit length, then the entries; empty
  // entry lists add nothing.
  auto addChunk = [&](uint8_t chunkCode, const std::vector<uint8_t>& entries) {
    if (entries.empty()) return;
    AppendBytes(body, kContentsChunkId, 3);
    AppendByte(body, chunkCode);
    AppendBE32(body, static_cast<uint32_t>(entries.size()));
    AppendBytes(body, entries.data(), static_cast<uint32_t>(entries.size()));
  };
  addChunk(code, texts);
  addChunk(kTextCodeByteItems, bytes);
  // With no texts and no byte items at all, no message is written.
  if (body.empty()) return;
  Put(0, MakePackedDialectMessage(kGroupSong, kSongContentsTexts, nullptr, 0, body.data(),
                                  static_cast<uint32_t>(body.size())));
}

void SmfWriter::WriteLastText() {
  // Field 9 is sent as its raw bytes, with no text-code conversion.
  const std::string& text = m_list.GetContentsInfo().GetText(9);
  if (text.empty()) return;
  Put(0, MakePackedDialectMessage(kGroupSong, kSongLastText, nullptr, 0,
                                  reinterpret_cast<const uint8_t*>(text.data()),
                                  static_cast<uint32_t>(text.size())));
}

void SmfWriter::WriteVoices() {
  // Only voices in the two user banks are written, minus the two excluded bank/program cases below
  // and PCM voices with RM 0 that have no samples.
  for (int i = 0; i < CSongSetup::kVoiceItemCount; ++i) {
    const CVoiceItem* item = m_setup.GetVoiceItem(i);
    if (!item) continue;
    uint8_t msb = item->GetBankMsb();
    if (!IsUserBank(msb)) continue;
    if ((msb == kBankMelody && item->GetBankLsb() == 10) ||
        (msb == kBankDrum && item->GetProgram() == 10))
      continue;
    bool pcm = item->IsPcm() != 0;
    if (pcm && item->GetRM() == 0 && item->GetWaveSampleSize() == 0) continue;
    // Voice head: bank MSB, bank LSB, program, note, then 1 for PCM or 0 for FM.
    const uint8_t head[5] = {msb, item->GetBankLsb(), item->GetProgram(), item->GetNote(),
                             static_cast<uint8_t>(pcm ? 1 : 0)};
    const uint8_t* block = pcm ? item->GetPcmVoice() : item->GetFmVoice();
    uint32_t n = pcm ? CVoiceItem::GetPcmVoiceSize() : item->GetFmVoiceLength();
    Put(0, MakePackedDialectMessage(kGroupDevice, kDeviceVoice, head, 5, block, n));
    if (pcm) {
      m_ram += kRamPcm;
      // Only RM 0 PCM voices count as users of their wave, so each adds one more copy of that wave
      // in CheckRam.
      if (item->GetRM() == 0) ++m_waveUsers[item->GetWaveId()];
    } else {
      int operators = item->GetOperatorCount();
      m_ram += operators == 4 ? kRamFm4 : kRamFm2;
      // Operators are numbered from 1; the masked wave-select value indexes the user-wave flags.
      for (int op = 1; op <= operators; ++op) m_userWaveUsed[item->GetOpWS(op) & 0x1F] = true;
    }
  }
}

void SmfWriter::WriteWaves() {
  // Wave ids 0 to 127; a wave is sent when a user-bank PCM voice is found for it and it has
  // samples.
  for (int id = 0; id < 128; ++id) {
    const CVoiceItem* item = m_setup.FindPcmVoiceByWave(id);
    if (!item || !IsUserBank(item->GetBankMsb())) continue;
    uint32_t size = item->GetWaveSampleSize();
    if (size == 0) continue;
    m_waveWritten[static_cast<size_t>(id)] = size;
    const uint8_t* samples = item->GetWaveSamples();
    uint8_t format = item->GetWaveHeaderFlags() & kBlockFormatMask;
    // Samples are split into kMaxDataBlockBytes pieces, all but the last flagged kBlockContinues.
    // Example: 2.5 times the maximum gives three pieces, and only the third has no continue flag.
    for (uint32_t pos = 0; pos < size; pos += kMaxDataBlockBytes) {
      uint32_t n = std::min(kMaxDataBlockBytes, size - pos);
      bool last = pos + n == size;
      const uint8_t head[2] = {static_cast<uint8_t>(id),
                               static_cast<uint8_t>(format | (last ? 0 : kBlockContinues))};
      Put(0, MakePackedDialectMessage(kGroupDevice, kDeviceWave, head, 2, samples + pos, n));
    }
  }
}

void SmfWriter::WriteStreamWaves() {
  std::vector<uint8_t> plain(kMaxDataBlockBytes);
  bool anySlot = false;
  for (int s = 0; s <= kLastStreamSlot; ++s) {
    const CStreamPCMSlot* slot = m_setup.GetStreamPcmSlot(s);
    if (!slot || slot->GetDataSize() == 0) continue;
    anySlot = true;
    uint32_t size = slot->GetDataSize();
    uint8_t flags = static_cast<uint8_t>((slot->GetFormat() & kBlockFormatMask) |
                                         (slot->GetFlag() ? kStreamSlotFlag : 0));
    // Big-endian rate in the first two bytes, set once per slot; each piece's data is copied in
    // after it, reusing the buffer.
    plain[0] = static_cast<uint8_t>(slot->GetRate() >> 8);
    plain[1] = static_cast<uint8_t>(slot->GetRate());
    for (uint32_t pos = 0; pos < size; pos += kStreamBytesPerPiece) {
      uint32_t n = std::min(kStreamBytesPerPiece, size - pos);
      bool last = pos + n == size;
      std::memcpy(plain.data() + 2, slot->GetData() + pos, n);
      const uint8_t head[2] = {static_cast<uint8_t>(s),
                               static_cast<uint8_t>(flags | (last ? 0 : kBlockContinues))};
      Put(0, MakePackedDialectMessage(kGroupDevice, kDeviceStreamWave, head, 2, plain.data(), n + 2));
    }
  }
  // The setup's mode is used unless unset, in which case 2 is chosen when any slot holds data;
  // anything still above 2 becomes 0.
  m_mode = m_setup.GetStreamMode();
  if (m_mode == CSongSetup::kUnset && anySlot) m_mode = 2;
  if (m_mode > 2) m_mode = 0;
}

void SmfWriter::WriteStreamSettings() {
  // The mode message is always written, even when the mode is 0.
  Put(0, MakeDialectMessage(kGroupDevice, kDeviceSetupMode, &m_mode, 1));
  for (int s = 0; s <= kLastStreamSlot; ++s) {
    uint8_t mode = m_setup.GetSlotSettingFirst(s);
    uint8_t pan = m_setup.GetSlotSettingSecond(s);
    // A slot setting is sent only when its first value is set and its second is below 0x80.
    if (mode == CSongSetup::kUnset || pan >= 0x80) continue;
    const uint8_t payload[3] = {static_cast<uint8_t>(s), mode, pan};
    Put(0, MakeDialectMessage(kGroupDevice, kDeviceStreamSlot, payload, 3));
  }
  // Relies on WriteVoices having marked m_userWaveUsed; only marked, non-empty user waves are sent
  // and counted for CheckRam.
  for (int b = 0; b < CSongSetup::kUserWaveCount; ++b) {
    const CNamedBlock* block = m_setup.GetUserWave(b);
    if (!block || block->GetSize() == 0 || !m_userWaveUsed[static_cast<size_t>(b)]) continue;
    const uint8_t index = static_cast<uint8_t>(b);
    Put(0, MakePackedDialectMessage(kGroupDevice, kDeviceUserWave, &index, 1, block->GetData(),
                                    block->GetSize()));
    ++m_userWavesWritten;
  }
}

bool SmfWriter::CheckRam() {
  // Each wave costs its size times its voice count, rounded up to even. Example: 1001 bytes used
  // by 2 voices adds 2002.
  for (size_t id = 0; id < m_waveWritten.size(); ++id)
    m_ram += RoundUpEven(m_waveWritten[id] * m_waveUsers[id]);
  if (m_list.GetContentsInfo().GetContentsType() != kContentsTypeNoStreamRam)
    m_ram += kRamPerMode * m_mode;
  m_ram += kRamUserWave * m_userWavesWritten;
  m_ram = RoundUpEven(m_ram);
  // The total is stored on the list even when the check then fails.
  m_list.SetRamUse(m_ram);
  if (m_ram > kRamLimit && m_list.GetRamCheck()) {
    if (m_report) *m_report = kResultRam;
    return false;
  }
  return true;
}

void SmfWriter::WriteVolumes() {
  std::vector<uint8_t> volumes;
  // A volume is sent only for channels with a channel-voice event and a set volume, as controller
  // 7 with delta 0.
  for (int ch = 0; ch < kChannels; ++ch) {
    uint8_t volume = m_setup.GetVolume(ch);
    // At tick 0 in the head, each has a delta of 0.
    if (m_channelInUse[ch] && volume != CSongSetup::kUnset) {
      const uint8_t message[4] = {0x00, static_cast<uint8_t>(0xB0 | ch), 0x07, volume};
      AppendBytes(volumes, message, 4);
    }
  }
  if (volumes.empty()) return;
  // Inserted among the head's tick-0 messages, so the next event's delta, already measured from
  // tick 0, needs no change. This runs after the track is trimmed and before WriteFileHeader
  // computes the length.
  try {
    m_track.insert(m_track.begin() + static_cast<std::ptrdiff_t>(m_volumesAt), volumes.begin(),
                   volumes.end());
  } catch (const std::bad_alloc&) {
    throw kErrOutOfMemory;
  }
}

void SmfWriter::WriteDefaults() {
  bool tempoAtZero = false;
  bool meterAtZero = false;
  uint32_t tempo = 0;
  // Only the tick-0 events at the start of the order are scanned.
  for (size_t i = 0; i < m_order.size() && m_order[i]->GetTick() == 0; ++i) {
    const CSeqEvent& e = *m_order[i];
    if (DeviceTempoOf(e, tempo)) tempoAtZero = true;
    if (e.GetDataByte(0) == 0xFF && e.GetDataByte(1) == kMetaTimeSignature) meterAtZero = true;
  }
  if (!tempoAtZero) {
    // The default is recorded as the current device tempo, so a later SysEx with the same tempo is
    // dropped.
    Put(0, MakeTempoMessage(kDefaultQuarterTempo));
    m_haveDeviceTempo = true;
    m_deviceTempo = kDefaultQuarterTempo;
  }
  if (!meterAtZero) {
    Put(0, kDefaultTimeSignatureMeta, sizeof kDefaultTimeSignatureMeta);
    m_haveMeter = true;
    // Keeps the four bytes after the meta's type and length, matching what WriteMeta compares.
    std::memcpy(m_meter, kDefaultTimeSignatureMeta + 3, 4);
  }
}

// ---- Events ----------------------------------------------------------------------------------

void SmfWriter::AddNoteOff(uint32_t tick, uint16_t key) {
  try {
    m_noteOffs.push_back({tick, m_noteOffCount++, key});
  } catch (const std::bad_alloc&) {
    throw kErrOutOfMemory;
  }
  // Min-heap by tick, then by order, through NoteOff::operator>.
  std::push_heap(m_noteOffs.begin(), m_noteOffs.end(), std::greater<>());
}

void SmfWriter::FlushNoteOffs(uint32_t tick) {
  // Every end at or before tick is written at its own tick, as a note-on with velocity 0. Called
  // before each event, so an end at tick 480 precedes a new note at 480.
  while (!m_noteOffs.empty() && m_noteOffs.front().tick <= tick) {
    const NoteOff off = m_noteOffs.front();
    std::pop_heap(m_noteOffs.begin(), m_noteOffs.end(), std::greater<>());
    m_noteOffs.pop_back();
    PutChannel(off.tick, static_cast<uint8_t>(0x90 | (off.key >> 8)),
               static_cast<uint8_t>(off.key & 0x7F), 0x00);
  }
}

void SmfWriter::FlushLoopEnd(uint32_t tick) {
  // Code 0 means no section is open.
  if (m_loopEnd == 0) return;
  Put(tick, MakeCueMeta(SectionEndText(m_loopEnd)));
  m_loopEnd = 0;
}

void SmfWriter::WriteCue(uint32_t tick, uint8_t code) {
  // A start cue leaves an open section pending, while a stop cue or any other code closes it
  // first. Any other code opens a new section that stays pending until the next such cue or the
  // end of the song.
  if (code == kCueStart) {
    Put(tick, MakeCueMeta(kCueStartText));
  } else if (code == kCueStop) {
    FlushLoopEnd(tick);
    Put(tick, MakeCueMeta(kCueStopText));
  } else {
    FlushLoopEnd(tick);
    Put(tick, MakeCueMeta(CueText(code)));
    m_loopEnd = code;
  }
}

// The RPN select and data entry messages are never copied as they are. A data entry of at most 24,
// while RPN 0/0 is selected, is rewritten as a full 101=0, 100=0, 6=value sequence at its tick.
// Example: 101=0, 100=0, 6=12 outputs those three messages at the data entry's tick, while 6=30
// outputs nothing.
void SmfWriter::WriteController(const CSeqEvent& e) {
  uint8_t status = e.GetDataByte(0);
  int ch = status & 0x0F;
  uint8_t control = e.GetDataByte(1);
  uint8_t value = e.GetDataByte(2);
  switch (control) {
    case 6:
      if (m_rpnMsbZero[ch] && m_rpnLsbZero[ch] && value <= 24) {
        PutChannel(e.GetTick(), status, 0x65, 0x00);
        PutChannel(e.GetTick(), status, 0x64, 0x00);
        PutChannel(e.GetTick(), status, 0x06, value);
      }
      return;
    case 101:
      m_rpnMsbZero[ch] = value == 0;
      if (value != 0) m_rpnLsbZero[ch] = false;
      return;
    case 100:
      m_rpnLsbZero[ch] = value == 0;
      if (value != 0) m_rpnMsbZero[ch] = false;
      return;
    // An NRPN select cancels the RPN 0/0 selection.
    case 98:
    case 99:
      m_rpnMsbZero[ch] = false;
      m_rpnLsbZero[ch] = false;
      return;
    // Controllers 38 and 56 are dropped.
    case 38:
    case 56:
      return;
    default:
      Put(e.GetTick(), e.GetData(), e.GetLength());
      return;
  }
}

void SmfWriter::WriteMeta(const CSeqEvent& e) {
  uint8_t type = e.GetDataByte(1);
  uint32_t tick = e.GetTick();
  const uint8_t* p = e.GetData();
  uint32_t n = e.GetLength();
  switch (type) {
    case kMetaTempo: {
      if (n < 6) return;
      // The tempo is read from the three bytes after the type and length.
      uint32_t tempo = (uint32_t{p[3]} << 16) | (uint32_t{p[4]} << 8) | p[5];
      if (tempo == m_tempo) return;
      m_tempo = tempo;
      Put(tick, p, n);
      return;
    }
    case kMetaTimeSignature:
      if (n < 7) return;
      if (m_haveMeter && std::memcmp(m_meter, p + 3, 4) == 0) return;
      m_haveMeter = true;
      std::memcpy(m_meter, p + 3, 4);
      Put(tick, p, n);
      return;
    case kMetaKeySignature:
    case kMetaMarker:
      Put(tick, p, n);
      return;
    case kMetaSequencerSpecific:
      // Sequencer-specific metas are kept only with this maker id, section id and a following
      // 0x01.
      if (n >= 6 && p[3] == kDialectMakerId && p[4] == kSequencerSectionId && p[5] == 0x01)
        Put(tick, p, n);
      return;
    case kMetaEndOfTrack:
      // End-of-track metas are not copied; they only push back where the final one goes.
      m_trackEnd = std::max(m_trackEnd, tick);
      return;
    case kMetaCuePoint:
      // Cue metas that carry a cue code were already handled by WriteEvent; only plain ones are
      // copied here.
      if (e.GetExtra() == 0) Put(tick, p, n);
      return;
    default:
      return;
  }
}

void SmfWriter::WriteSysEx(const CSeqEvent& e) {
  DialectMessage m;
  if (!DeviceMessageOf(e, m)) return;
  // Device tempo changes are kept only when they differ from the last one written or defaulted.
  if (m.group == kGroupSong && m.command == kSongTempo) {
    uint32_t tempo = 0;
    if (!DeviceTempoOf(e, tempo)) return;
    if (m_haveDeviceTempo && tempo == m_deviceTempo) return;
    m_haveDeviceTempo = true;
    m_deviceTempo = tempo;
    Put(e.GetTick(), e.GetData(), e.GetLength());
    return;
  }
  // Other song-group messages are dropped, as are device messages not listed below.
  if (m.group != kGroupDevice) return;
  switch (m.command) {
    case kDeviceMasterVolume:
      if (!m_masterSkipped) {
        m_masterSkipped = true;
        return;
      }
      break;
    case kDeviceStreamPair:
    case kDeviceStreamSwitch:
    case kDeviceStreamSlot:
    case kDeviceSongValue:
      break;
    default:
      return;
  }
  Put(e.GetTick(), e.GetData(), e.GetLength());
}

void SmfWriter::WriteEvent(const CSeqEvent& e) {
  uint8_t status = e.GetDataByte(0);
  // A cue is a cue meta read from song data, or a marker of the sequence decoders: one byte,
  // the track number, with its cue code.
  if (e.GetExtra() != 0 && (status == 0xFF || status < 0x80)) {
    WriteCue(e.GetTick(), static_cast<uint8_t>(e.GetExtra()));
    return;
  }
  switch (status & 0xF0) {
    case 0x90:
      // Note-offs (0x8n) fall to the default case and are dropped; each note's end is produced
      // from its end tick instead. Aftertouch (0xAn, 0xDn) is dropped as well.
      Put(e.GetTick(), e.GetData(), e.GetLength());
      AddNoteOff(e.GetEndTick(),
                 static_cast<uint16_t>(((status & 0x0F) << 8) | (e.GetDataByte(1) & 0x7F)));
      return;
    case 0xC0:
    case 0xE0:
      Put(e.GetTick(), e.GetData(), e.GetLength());
      return;
    case 0xB0:
      WriteController(e);
      return;
    case 0xF0:
      if (status == 0xFF) WriteMeta(e);
      else if (status == 0xF0) WriteSysEx(e);
      return;
    default:
      return;
  }
}

void SmfWriter::Order(const CEventList& main, const CEventList& stream) {
  if (stream.IsEmpty()) {
    // No copy is made: m_order views the main list's elements directly.
    m_order = main.Elements();
    return;
  }
  CMidiList::MergeEventLists(main, stream, m_events);
  m_order = std::span<CSeqEvent* const>(m_events.begin(), m_events.end());
}

void SmfWriter::WriteHead() {
  // The list's tempo is written first and seeds m_tempo, so a matching tempo meta later is
  // dropped.
  m_tempo = m_list.GetTempo();
  const uint8_t tempo[6] = {0xFF, kMetaTempo, 0x03, static_cast<uint8_t>(m_tempo >> 16),
                            static_cast<uint8_t>(m_tempo >> 8), static_cast<uint8_t>(m_tempo)};
  Put(0, tempo, 6);
  WriteContentsHeader();
  WriteChannelStatus();
  WriteContentsTexts();
  WriteLastText();
  // This head message is why WriteSysEx drops the first master volume found among the events.
  const uint8_t master = m_setup.GetMasterVolume();
  Put(0, MakeDialectMessage(kGroupDevice, kDeviceMasterVolume, &master, 1));
  // The order matters: WriteVoices fills the wave and user-wave usage, and WriteStreamWaves
  // settles m_mode, before WriteStreamSettings and CheckRam read them.
  WriteVoices();
  WriteWaves();
  WriteStreamWaves();
  WriteStreamSettings();
}

void SmfWriter::WriteFileHeader() {
  // Into the room kept at the front: the track's length is known only now.
  std::vector<uint8_t> head;
  AppendBytes(head, kSmfHeaderId, 4);
  AppendBE32(head, kSmfHeaderLength);
  // Format 0, one track, and the setup's time base as the division.
  AppendBE16(head, 0);
  AppendBE16(head, 1);
  AppendBE16(head, m_setup.GetTimeBase());
  AppendBytes(head, kSmfTrackId, 4);
  // The track length excludes the 22 reserved bytes. Example: a 1022-byte buffer gives a length of
  // 1000.
  AppendBE32(head, static_cast<uint32_t>(m_track.size() - kSmfFileHead));
  std::copy(head.begin(), head.end(), m_track.begin());
}

void SmfWriter::WriteAt(size_t i) {
  const CSeqEvent& e = *m_order[i];
  // Without an end-of-track event the track ends at the sequence's last event.
  m_trackEnd = std::max(m_trackEnd, e.GetTick());
  const uint8_t status = e.GetDataByte(0);
  // Marked even for dropped events; WriteVolumes reads these flags once every event has been seen.
  if (status >= 0x80 && status < 0xF0) m_channelInUse[status & 0x0F] = true;
  // Called before this event's dropped test.
  CMidiList::MarkRepeatedPan(m_order, i);
  // Pending note ends are not flushed for dropped events; the next kept event or the final drain
  // writes them.
  if (e.IsDropped()) return;
  FlushNoteOffs(e.GetTick());
  WriteEvent(e);
}

bool SmfWriter::Build(const CEventList& main, const CEventList& stream, CEventList* consumed) {
  Order(main, stream);
  try {
    // Room for the file header and a few bytes an event: a large song's bytes grow once.
    m_track.resize(kSmfFileHead + kHeadRoom + m_order.size() * kBytesPerEvent);
  } catch (const std::bad_alloc&) {
    throw kErrOutOfMemory;
  } catch (const std::length_error&) {
    throw kErrOutOfMemory;
  }
  // m_used starts past the reserved file header, so the head's messages follow it.
  m_used = kSmfFileHead;  // filled in at the end
  WriteHead();
  // On failure no events are written and the partly built track is discarded with the writer.
  if (!CheckRam()) return false;
  // Recorded after the head and before the defaults, so the volumes land just ahead of the default
  // tempo and meter.
  m_volumesAt = m_used;
  WriteDefaults();

  if (consumed == &main && stream.IsEmpty()) {
    size_t i = 0;
    // The index follows the callback count, so m_order[i] is read before the list deletes the
    // element.
    consumed->ConsumeEach([&](CSeqEvent*) { WriteAt(i++); });
  } else {
    for (size_t i = 0; i < m_order.size(); ++i) WriteAt(i);
  }
  // The largest tick drains every remaining note end.
  FlushNoteOffs(UINT32_MAX);
  FlushLoopEnd(m_lastTick);
  static constexpr uint8_t kEnd[3] = {0xFF, kMetaEndOfTrack, 0x00};
  // The end-of-track goes at the later of the latest seen tick and the latest written tick.
  Put(std::max(m_trackEnd, m_lastTick), kEnd, 3);
  // Trims the unused estimate so WriteVolumes inserts at the true end and the length counts only
  // written bytes.
  m_track.resize(m_used);
  WriteVolumes();
  WriteFileHeader();
  return true;
}

}  // namespace

int CMidiList::WriteSmf(CMemStream& out, const CEventList& main, const CEventList& stream,
                        uint32_t* report) {
  try {
    SmfWriter writer(*this, report);
    // nullptr keeps both lists intact; a RAM failure returns 0 with the report code set.
    if (!writer.Build(main, stream, nullptr)) return 0;
    const std::vector<uint8_t> bytes = writer.TakeBytes();
    out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return 1;
  } catch (int) {
    return 0;
  }
}

int CMidiList::MoveToSmf(std::vector<uint8_t>& bytes, uint32_t* report) {
  try {
    SmfWriter writer(*this, report);
    // The main list is consumed only when the stream list is empty, matching Build's own
    // condition.
    if (!writer.Build(m_mainList, m_streamList, m_streamList.IsEmpty() ? &m_mainList : nullptr))
      return 0;
    bytes = writer.TakeBytes();
  } catch (int) {
    return 0;
  }
  // Both lists are emptied only after a successful build.
  m_mainList.DeleteAll();
  m_streamList.DeleteAll();
  return 1;
}

}  // namespace velkgate
