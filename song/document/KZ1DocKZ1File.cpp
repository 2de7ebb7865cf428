// The generation-1 song file (".kz1"): header voices, channel slots and tempo, then 16-bit
// event words of notes, rests and voice changes on four channels.
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/host/HostServices.h"
#include "platform/io/FileIo.h"
#include "song/MemStream.h"
#include "song/VoiceLibrary.h"
#include "song/VoiceTable1.h"
#include "song/document/KZ1Doc.h"

namespace {

constexpr int kVoices = 8;
constexpr int kChannels = 4;
// The header ends with seven 16-bit words that are read and dropped.
constexpr int kSpareWords = 7;
// Set as the extra value of a long-code note whose low bits are 7; TieKZ1Notes lets such a note
// absorb the next note of its pitch, then clears the mark.
constexpr uint32_t kTieMark = 0xFFFFFFFFu;
// No played note carries this velocity. It marks a word of pitch code 0, which only shortens the
// notes sounding on its channel and is then dropped.
constexpr uint8_t kContinuationVelocity = 0xFF;
constexpr uint8_t kNoteVelocity = 100;
// Length codes from 11 up take their gate from kLongGate, lower codes from kShortGate.
constexpr int kFirstLongCode = 11;
// Ticks that a cut event sounds past the start of the note that cuts it.
constexpr int kCutAfter = 10;
constexpr int kBaseNote = 37;
// Twelve length units make a quarter note (480 ticks) at the tempo read with divisor 2; the
// divisor scales the tempo and the ticks alike, so a unit lasts as long at either.
constexpr uint32_t kUnitTicks = 2 * 480 / 12;
// Units each length code moves the clock on. A note of code 0 or 11 moves it by nothing, so the
// next word starts at the same tick.
constexpr int kRestStep[16] = {3, 2, 3, 4, 6, 8, 9, 12, 18, 24, 48, 1, 16, 24, 36, 48};
constexpr int kNoteStep[16] = {0, 2, 3, 4, 6, 8, 9, 12, 18, 24, 48, 0, 16, 24, 36, 48};
// Units a note sounds, chosen by its low three bits. Example: code 3 with low bits 2 at divisor 1
// sounds 3 units (240 ticks) and moves the clock 4 units (320 ticks).
constexpr int kShortGate[8] = {1, 2, 3, 5, 7, 8, 11, 17};
constexpr int kLongGate[8] = {15, 23, 29, 32, 35, 41, 47, 48};
// Semitones above kBaseNote for each pitch code. Codes 8 and 12 make no note, and code 0 is a
// continuation.
constexpr int kNoteOffset[16] = {0, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11};

// Integer division truncates: 1 unit at divisor 3 is 80 / 3 = 26 ticks.
uint32_t Ticks(int units, int divisor) {
  return static_cast<uint32_t>(units) * kUnitTicks / static_cast<uint32_t>(divisor);
}

// Bits 15 to 10 are 001100: octave 0 with pitch code 12. Codes 8 and 12 at other octaves pass as
// notes but emit no note-on.
bool IsRestWord(uint16_t w) { return (w & 0xFC00) == 0x3000; }

uint32_t ReadLE32(CMemStream& in) {
  uint8_t b[4];
  in.Read(b, sizeof b);
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The state the event words carry from one to the next.
struct WordState {
  uint32_t tick = 0;
  int divisor = 1;
  int voice[kChannels] = {0, 1, 2, 3};
  // 1 while a channel's vibrato is on, so a modulation event is emitted only when bit 7 of a word
  // changes it.
  int vibrato[kChannels] = {};
};

void Append(CKZ1Doc::EventList& list, uint32_t tick, uint32_t end,
            std::initializer_list<uint8_t> bytes, uint32_t extra) {
  std::vector<uint8_t> data(bytes);
  list.push_back(std::make_unique<CMidiMsg>(tick, end, static_cast<uint32_t>(data.size()),
                                            data.data(), extra));
}

int ChannelOf(const CMidiMsg& m) { return m.GetByte(0) & 0x0F; }

}  // namespace

int CKZ1Doc::ReadKZ1File(const std::string& path) {
  // Only chip mode 1 reads this format; in any other mode the read fails with 0.
  if (platform::settings().GetChipMode() != 1) return 0;
  try {
    std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path);
    if (!bytes) return 0;
    CMemStream in(bytes->data(), static_cast<int32_t>(bytes->size()), false);
    ReadKZ1Header(in);
    ReadKZ1Words(in);
    // Ties run after every word is read, because a tied note absorbs a later note of its pitch.
    TieKZ1Notes();
    RefreshChannelVoices(0);
    for (int k = 0; k < 16; ++k) SetChannelVolume(k, 127);
    RebuildVoiceSlotsKZ12();
    return 1;
  } catch (...) {
    return 0;
  }
}

void CKZ1Doc::ReadKZ1Header(CMemStream& in) {
  uint16_t word = 0;
  // The first word is read and ignored.
  in.ReadBE16(word);
  CVoiceLibrary* library = platform::registry().voiceLibrary;
  for (int i = 0; i < kVoices; ++i) {
    uint8_t record[CVoiceTable1::kEntrySize] = {};
    // Each voice starts from the library's first table entry, or from zeros when no library is
    // registered. Only bytes 20 to 27 come from the file.
    if (library) std::memcpy(record, library->GetVoiceTableEntry(0, 0), sizeof record);
    // The file keeps each operator word least significant byte first; the table big-endian.
    PutBE32(record + 20, ReadLE32(in));
    PutBE32(record + 24, ReadLE32(in));
    SetVoiceSlotBytes(i, 0, 0, i, 0);
    SetKZ1Voice(i, record);
  }
  in.ReadBE16(word);
  // Each channel takes the low three bits of its own nibble: word 0x3210 gives channels 0 to 3 the
  // slots 0, 1, 2 and 3.
  for (int k = 0; k < kChannels; ++k) SetChannelVoiceSlot(k, (word >> (4 * k)) & 7);
  uint16_t t = 0;
  in.ReadBE16(t);
  const int divisor = m_exportOption2 > 0 ? m_exportOption2 : 1;
  // Example: t = 49 at divisor 1 gives 8739 / 50 / 2 = 87.39, and adding 0.5 before truncating
  // makes 87.
  const float quotient = 8739.0f / static_cast<float>(t + 1) / static_cast<float>(2 * divisor);
  SetTempo(static_cast<int>(static_cast<int64_t>(quotient + 0.5f)));
  for (int i = 0; i < kSpareWords; ++i) in.ReadBE16(word);
}

void CKZ1Doc::ReadKZ1Words(CMemStream& in) {
  WordState s;
  // A divisor of 0 would divide by zero: it reads as 1.
  s.divisor = m_exportOption2 > 0 ? m_exportOption2 : 1;
  while (in.RemainingBytes() >= 2) {
    uint16_t w = 0;
    in.ReadBE16(w);
    if (w == 0) continue;
    // Word layout: bits 15-14 octave, 13-10 pitch code, 9-8 channel, 7 flag, 6-3 length code, 2-0
    // low bits.
    const int channel = (w >> 8) & 3;
    const int d = (w >> 3) & 15;
    const int low = w & 7;
    const bool flag = (w & 0x80) != 0;
    if (IsRestWord(w)) {
      // A rest with bit 7 set also gives its channel voice slot low, as a program change at the
      // rest's tick.
      if (flag) {
        const auto program = static_cast<uint8_t>(GetVoiceProgram(low) & 0x7F);
        Append(m_midlist, s.tick, 0, {static_cast<uint8_t>(0xC0 + channel), program}, 0);
        s.voice[channel] = low;
      }
      s.tick += Ticks(kRestStep[d], s.divisor);
      continue;
    }
    const int gate = d < kFirstLongCode ? kShortGate[low] : kLongGate[low];
    const uint32_t end = s.tick + Ticks(gate, s.divisor);
    if (static_cast<int>(flag) != s.vibrato[channel]) {
      // The modulation event is appended before the note, so at equal ticks it comes first.
      Append(m_midlist, s.tick, end,
             {static_cast<uint8_t>(0xB0 + channel), 0x01, static_cast<uint8_t>(flag ? 0x7F : 0)}, 0);
      s.vibrato[channel] = flag ? 1 : 0;
    }
    const int c = (w >> 10) & 15;
    const int octave = (w >> 14) & 3;
    if (c != 8 && c != 12) {
      // Example: pitch code 5 at octave 1 gives 3 + 37 + 12 = note 52.
      const auto note = static_cast<uint8_t>(kNoteOffset[c] + kBaseNote + 12 * octave);
      const uint8_t velocity = c == 0 ? kContinuationVelocity : kNoteVelocity;
      const uint32_t extra = (d >= kFirstLongCode && low == 7) ? kTieMark : 0;
      Append(m_midlist, s.tick, end, {static_cast<uint8_t>(0x90 + channel), note, velocity}, extra);
    }
    // The clock moves by the code's step, not by the gate, so notes may overlap or leave gaps.
    s.tick += Ticks(kNoteStep[d], s.divisor);
  }
}

void CKZ1Doc::TieKZ1Notes() {
  bool merged = true;
  // Each pass moves the whole list through work and rebuilds it from kept. Passes repeat until one
  // absorbs no note.
  while (merged) {
    merged = false;
    std::vector<std::unique_ptr<CMidiMsg>> work;
    work.reserve(m_midlist.size());
    for (auto& m : m_midlist) work.push_back(std::move(m));
    m_midlist.clear();
    std::vector<std::unique_ptr<CMidiMsg>> kept;
    kept.reserve(work.size());
    // Per channel, the kept events that may still sound at a later tick, in kept order. The
    // work array is in tick order, so an event ending before one tick ends before every later one.
    std::vector<CMidiMsg*> sounding[16];
    for (auto& e : work) {
      const uint32_t tick = e->GetTick();
      const bool noteOn = e->GetLength() >= 3 && (e->GetByte(0) & 0xF0) == 0x90;
      std::vector<CMidiMsg*>& active = sounding[ChannelOf(*e)];
      // Pointers into kept stay valid, because moving a unique_ptr leaves its object in place.
      std::erase_if(active, [tick](const CMidiMsg* k) { return k->GetEndTick() < tick; });
      if (!noteOn) {
        active.push_back(e.get());
        kept.push_back(std::move(e));
        continue;
      }
      // A continuation cuts every event of its channel that sounds past its tick to end 10 ticks
      // later. The continuation itself is dropped.
      if (e->GetByte(2) == kContinuationVelocity) {
        for (CMidiMsg* k : active) {
          if (k->GetEndTick() > tick) k->SetEndTick(tick + kCutAfter);
        }
        continue;
      }
      bool absorbed = false;
      for (CMidiMsg* k : active) {
        // A same-pitch note that ends exactly at this tick without a tie mark is not cut and stays
        // a separate note.
        const bool cut = k->GetExtra() != 0 || k->GetEndTick() != tick;
        // An event with another second byte is shortened to 10 ticks past the new note. One of the
        // same pitch takes the new note's end and extra value instead, and the new note is
        // dropped.
        if (k->GetLength() < 2 || k->GetByte(1) != e->GetByte(1)) {
          if (cut) k->SetEndTick(tick + kCutAfter);
        } else if (cut) {
          k->SetEndTick(e->GetEndTick());
          k->SetExtra(e->GetExtra());
          absorbed = true;
          break;
        }
      }
      if (absorbed) {
        merged = true;
        continue;
      }
      active.push_back(e.get());
      kept.push_back(std::move(e));
    }
    for (auto& k : kept) m_midlist.push_back(std::move(k));
  }
  for (auto& m : m_midlist) {
    // Only tie marks are cleared; other extra values stay.
    if (m->GetExtra() == kTieMark) m->SetExtra(0);
  }
}
