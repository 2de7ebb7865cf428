// The event list's row formatter: a pure function of the event and the tab's context.
#include "views/EListRow.h"

#include <cstring>
#include <map>
#include <string_view>

#include "app/core/NoteName.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/MidiMsg.h"

namespace {

using Row = std::optional<EListRow>;

// Indexed by the event's extra kind minus one, so kinds 1..9 map onto these nine section rows in
// order.
constexpr const char* kSectionTypes[] = {"=== Intro. ===", "=== Ending ===",    "=== A Melody ===",
                                         "=== B Melody ===", "=== Bridge ===", "=== Interlude ===",
                                         "=== Refrain ===",  "=== Start ===",  "=== Stop ==="};

/// Reads bytes only below the event's length.
class Bytes {
 public:
  explicit Bytes(const CMidiMsg& m) : m_data(m.GetData()), m_length(m.GetLength()) {}
  bool Has(uint32_t count) const { return m_length >= count; }
  // Past the end, At returns -1. That matches no status or selector, so a short event simply finds
  // no row.
  int At(uint32_t i) const { return i < m_length ? m_data[i] : -1; }
  uint32_t Length() const { return m_length; }
  const uint8_t* Data() const { return m_data; }

 private:
  const uint8_t* m_data;
  uint32_t m_length;
};

// A channel of -1 marks a row with no channel, and its channel column is left blank.
EListRow Base(const CMidiMsg& m, const char* type, int channel) {
  EListRow row;
  row.event = &m;
  row.tick = m.GetTick();
  row.channel = static_cast<int8_t>(channel);
  row.type = type;
  return row;
}

void SetValue(EListRow& row, int index, EListValueKind kind, int32_t value) {
  row.kinds[static_cast<size_t>(index)] = kind;
  row.values[static_cast<size_t>(index)] = value;
}

struct ControllerRow {
  int controller;
  const char* type;
  // Example: Mono Mode On (controller 126) makes a row only when its value is 1, and that row
  // shows no value.
  int needValue;  // -1: show data byte 2; else the value that gives a valueless row
  bool hiddenUnderProfile4;
};

constexpr ControllerRow kControllers[] = {
    {0, "BkM#0", -1, false},           {1, "Mod#1", -1, false},
    {6, "DataEntryMSB#6", -1, false},  {7, "Vol#7", -1, true},
    {10, "Pan#10", -1, false},         {11, "Exp#11", -1, false},
    {32, "BkL#32", -1, false},         {38, "DataEntryLSB#38", -1, false},
    {64, "Hold#64", -1, true},         {100, "RPN LSB#100", -1, false},
    {101, "RPN MSB#101", -1, false},   {120, "All Sound Off", 0, true},
    {121, "Reset All Ctrl", 0, true},  {123, "All Note Off", 0, true},
    {126, "Mono Mode On", 1, true},    {127, "Poly Mode On", 0, true},
};

// The stream-PCM tab shows only pan (controller 10). Elsewhere, a controller missing from the
// table, one hidden under profile 4, or one whose value does not match needValue gives no row.
Row ControlChange(const CMidiMsg& m, const Bytes& b, const EListContext& c, int channel) {
  const int controller = b.At(1);
  const int value = b.At(2);
  if (c.tab == SongTabKind::StreamPcm) {
    if (controller != 10) return {};
    EListRow row = Base(m, "Pan#10", channel);
    SetValue(row, 0, EListValueKind::Unsigned, value);
    return row;
  }
  for (const ControllerRow& r : kControllers) {
    if (r.controller != controller) continue;
    if (r.hiddenUnderProfile4 && c.outputProfile == 4) return {};
    if (r.needValue >= 0 && value != r.needValue) return {};
    EListRow row = Base(m, r.type, channel);
    if (r.needValue < 0) SetValue(row, 0, EListValueKind::Unsigned, value);
    return row;
  }
  return {};
}

Row Note(const CMidiMsg& m, const Bytes& b, const EListContext& c, int channel) {
  // The length in ticks runs from the event's start tick to its end tick.
  const uint32_t length = m.GetEndTick() - m.GetTick();
  if (c.tab == SongTabKind::StreamPcm) {
    EListRow row = Base(m, "WaveID", channel);
    const int note = b.At(1);
    // Shows the note's PCM slot when the table has one (not 255), and otherwise the raw note
    // number.
    const int slot = note < 128 ? c.slotByNote[static_cast<size_t>(note)] : 255;
    SetValue(row, 0, EListValueKind::Unsigned, slot != 255 ? slot : note);
    SetValue(row, 1, EListValueKind::Unsigned, static_cast<int32_t>(length));
    SetValue(row, 2, EListValueKind::Signed, b.At(2));
    return row;
  }
  EListRow row = Base(m, "Note", channel);
  SetValue(row, 0, EListValueKind::NoteName, b.At(1));
  // A zero length is shown as 1. Velocity is left out under profile 4.
  SetValue(row, 1, EListValueKind::Unsigned, static_cast<int32_t>(length == 0 ? 1 : length));
  if (c.outputProfile != 4) SetValue(row, 2, EListValueKind::Signed, b.At(2));
  return row;
}

/// The data bytes a channel message carries after its status.
uint32_t ChannelMessageLength(int high) { return (high == 0xC0 || high == 0xD0) ? 2 : 3; }

Row ChannelMessage(const CMidiMsg& m, const Bytes& b, const EListContext& c) {
  const int high = b.At(0) & 0xF0;
  const int channel = b.At(0) & 0x0F;
  // An event shorter than its message needs (2 bytes for program change and channel pressure, 3
  // for the rest) gives no row. Polyphonic and channel pressure then fall to the default and are
  // never listed.
  if (!b.Has(ChannelMessageLength(high))) return {};
  const bool pcm = c.tab == SongTabKind::StreamPcm;
  // Only the Channel tab filters by channel. The stream-PCM tab still lists notes and controllers
  // from every channel.
  const bool filtered = c.tab == SongTabKind::Channel && channel != c.channel;
  switch (high) {
    case 0x80:
    case 0x90:
      if (!pcm && filtered) return {};
      return Note(m, b, c, channel);
    case 0xB0:
      if (!pcm && filtered) return {};
      return ControlChange(m, b, c, channel);
    case 0xC0: {
      if (pcm || filtered) return {};
      EListRow row = Base(m, "Pch", channel);
      // The shown program number is offset by the OriginPch setting. Example: program byte 0 with
      // OriginPch 1 shows 1.
      SetValue(row, 0, EListValueKind::Unsigned, b.At(1) + c.originPch);
      return row;
    }
    case 0xE0: {
      if (pcm || filtered) return {};
      EListRow row = Base(m, "PB", channel);
      // Joins the two 7-bit data bytes, low byte first, and subtracts the centre. Example: bytes
      // 0x00, 0x40 give 0x40<<7 = 8192, which shows as 0.
      SetValue(row, 0, EListValueKind::Signed, (((b.At(2) & 0x7F) << 7) | (b.At(1) & 0x7F)) - 8192);
      return row;
    }
    default: return {};
  }
}

struct SysExRow {
  int selector;
  const char* type;
  int valueCount;
  EListValueKind kind;
  bool hiddenUnderProfile4;
};

constexpr SysExRow kSysExRows[] = {
    {0x00, "KZ-3 Master Vol", 1, EListValueKind::Unsigned, true},
    {0x08, "KZ-3 StrmPCM Pair", 3, EListValueKind::Signed, false},
    {0x09, "KZ-3 StrmPCM Pan", 1, EListValueKind::Unsigned, false},
    {0x0B, "KZ-3 StrmPCM Wave Pan", 3, EListValueKind::Signed, false},
    {0x10, "KZ-3 Interrupt", 1, EListValueKind::Signed, false},
    {0x7F, "KZ-3 Native Reset", 0, EListValueKind::None, false},
};

Row DeviceSysEx(const CMidiMsg& m, const Bytes& b, const EListContext& c) {
  // Needs at least 7 bytes, with bytes 2 to 5 matching the fixed header. Byte 6 selects the row,
  // and its values start at byte 7.
  if (!b.Has(7) || b.At(2) != 0x43 || b.At(3) != 0x79 || b.At(4) != 0x06 || b.At(5) != 0x7F) return {};
  for (const SysExRow& r : kSysExRows) {
    if (r.selector != b.At(6)) continue;
    if (r.hiddenUnderProfile4 && c.outputProfile == 4) return {};
    // Example: the three-value StrmPCM Pair row needs 10 bytes; a shorter event gives no row.
    if (!b.Has(7 + static_cast<uint32_t>(r.valueCount))) return {};
    EListRow row = Base(m, r.type, -1);
    for (int i = 0; i < r.valueCount; ++i) SetValue(row, i, r.kind, b.At(7 + static_cast<uint32_t>(i)));
    return row;
  }
  return {};
}

Row Meta(const CMidiMsg& m, const Bytes& b) {
  if (!b.Has(3)) return {};
  // A marker meta event (type 0x06) is listed only when its text is exactly three bytes and reads
  // Q00 or Q0F.
  if (b.At(1) == 0x06) {
    const uint32_t textLength = static_cast<uint32_t>(b.At(2));
    if (textLength != 3 || !b.Has(3 + textLength)) return {};
    if (std::memcmp(b.Data() + 3, "Q00", 3) == 0) return Base(m, "=== Q00 ===", -1);
    if (std::memcmp(b.Data() + 3, "Q0F", 3) == 0) return Base(m, "=== Q0F ===", -1);
    return {};
  }
  // A set-tempo meta event (type 0x51) must have length byte 3 and exactly 6 bytes in all. Its
  // three data bytes form a big-endian tempo value.
  if (b.At(1) == 0x51 && b.At(2) == 3 && b.Length() == 6) {
    EListRow row = Base(m, "Tick", -1);
    SetValue(row, 0, EListValueKind::Tempo, (b.At(3) << 16) | (b.At(4) << 8) | b.At(5));
    return row;
  }
  return {};
}

Row SystemMessage(const CMidiMsg& m, const Bytes& b, const EListContext& c) {
  // In chip modes 1 and 2, the second byte selects an FMVOL row (which reads its value from byte
  // 2) or a PB(ExMsg) row. Any other second byte gives no row.
  if (c.chipMode == 1 || c.chipMode == 2) {
    if (b.At(1) == 0xF0) {
      if (!b.Has(3)) return {};
      EListRow row = Base(m, "FMVOL", -1);
      SetValue(row, 0, EListValueKind::Unsigned, b.At(2));
      return row;
    }
    if (b.At(1) == 0xF1) return Base(m, "PB(ExMsg)", -1);
    return {};
  }
  // Only chip modes 3 and 5 list system exclusive (0xF0) and meta (0xFF) events; every other mode
  // lists no system messages.
  if (c.chipMode != 3 && c.chipMode != 5) return {};
  if (b.At(0) == 0xF0) return DeviceSysEx(m, b, c);
  if (b.At(0) == 0xFF) return Meta(m, b);
  return {};
}

}  // namespace

std::optional<EListRow> MakeEListRow(const CMidiMsg& event, const EListContext& context) {
  const uint32_t kind = event.GetExtra();
  // Extra kinds 1..9 are section rows with no channel or values, whatever bytes the event holds.
  // Any other nonzero kind is never listed.
  if (kind >= 1 && kind <= 9) return Base(event, kSectionTypes[kind - 1], -1);
  if (kind != 0) return {};
  const Bytes b(event);
  if (!b.Has(1)) return {};
  if (b.At(0) >= 0xF0) return SystemMessage(event, b, context);
  // A first byte below 0x80 is not a status byte, so no row is made.
  if (b.At(0) < 0x80) return {};
  return ChannelMessage(event, b, context);
}

namespace {

std::string ValueText(EListValueKind kind, int32_t value, int originNote) {
  switch (kind) {
    case EListValueKind::None: return {};
    case EListValueKind::Unsigned: return platform::Format("%u", static_cast<uint32_t>(value));
    case EListValueKind::Signed: return platform::Format("%d", value);
    case EListValueKind::NoteName: return GetNoteName(value, originNote);
    case EListValueKind::Tempo:
      // Microseconds per quarter note through single precision, shown in milliseconds.
      return platform::Format("%1.3f", static_cast<double>(static_cast<float>(value)) / 1000.0);
  }
  return {};
}

/// The string-table key of every type text a row can carry; marker rows ("=== Q00 ===") show
/// their marker as it is.
const std::map<std::string_view, const char*>& TypeKeys() {
  // Built once on first use. Lookups compare text, so any pointer to an equal type string finds
  // its key.
  static const std::map<std::string_view, const char*> keys = {
      {"=== Intro. ===", "elist.intro"},     {"=== Ending ===", "elist.ending"},
      {"=== A Melody ===", "elist.aMelody"}, {"=== B Melody ===", "elist.bMelody"},
      {"=== Bridge ===", "elist.bridge"},    {"=== Interlude ===", "elist.interlude"},
      {"=== Refrain ===", "elist.refrain"},  {"=== Start ===", "elist.start"},
      {"=== Stop ===", "elist.stop"},        {"BkM#0", "elist.bankMsb"},
      {"Mod#1", "elist.modulation"},         {"DataEntryMSB#6", "elist.dataEntryMsb"},
      {"Vol#7", "elist.volume"},             {"Pan#10", "elist.pan"},
      {"Exp#11", "elist.expression"},        {"BkL#32", "elist.bankLsb"},
      {"DataEntryLSB#38", "elist.dataEntryLsb"}, {"Hold#64", "elist.hold"},
      {"RPN LSB#100", "elist.rpnLsb"},       {"RPN MSB#101", "elist.rpnMsb"},
      {"All Sound Off", "elist.allSoundOff"}, {"Reset All Ctrl", "elist.resetAllCtrl"},
      {"All Note Off", "elist.allNoteOff"},  {"Mono Mode On", "elist.monoModeOn"},
      {"Poly Mode On", "elist.polyModeOn"},  {"WaveID", "elist.waveId"},
      {"Note", "elist.note"},                {"Pch", "elist.pch"},
      {"PB", "elist.pitchBend"},             {"KZ-3 Master Vol", "elist.masterVol"},
      {"KZ-3 StrmPCM Pair", "elist.strmPcmPair"}, {"KZ-3 StrmPCM Pan", "elist.strmPcmPan"},
      {"KZ-3 StrmPCM Wave Pan", "elist.strmPcmWavePan"}, {"KZ-3 Interrupt", "elist.interrupt"},
      {"KZ-3 Native Reset", "elist.nativeReset"}, {"Tick", "elist.tempo"},
      {"FMVOL", "elist.fmVol"},              {"PB(ExMsg)", "elist.pitchBendEx"},
  };
  return keys;
}

/// The type text in the user-interface language.
std::string TypeText(const char* type) {
  const auto it = TypeKeys().find(type);
  // Types missing from the map, such as the Q00 and Q0F markers, are shown verbatim.
  return it != TypeKeys().end() ? platform::Text(it->second) : std::string(type);
}

}  // namespace

std::string EListRowText(const EListRow& row, int column, int originNote) {
  switch (column) {
    case kEListTick: return platform::Format("%u", row.tick);
    // Channels are shown 1-based: stored channel 9 shows as "10", and -1 shows nothing.
    case kEListCh: return row.channel >= 0 ? platform::Format("%d", row.channel + 1) : std::string();
    case kEListType: return TypeText(row.type);
    case kEListValue1:
    case kEListValue2:
    case kEListValue3: {
      // Value columns map onto value slots 0 to 2 in order. A slot never set shows empty, provided
      // EListRow starts its kinds at None.
      const auto i = static_cast<size_t>(column - kEListValue1);
      return ValueText(row.kinds[i], row.values[i], originNote);
    }
    default: return {};
  }
}

std::optional<std::array<std::string, kEListColumnCount>> EListRowTexts(const CMidiMsg& event,
                                                                       const EListContext& context,
                                                                       int originNote) {
  // Formats all columns of one event at once and gives nullopt when the event makes no row under
  // this context.
  const std::optional<EListRow> row = MakeEListRow(event, context);
  if (!row) return std::nullopt;
  std::array<std::string, kEListColumnCount> texts;
  for (int c = 0; c < kEListColumnCount; ++c) texts[static_cast<size_t>(c)] = EListRowText(*row, c, originNote);
  return texts;
}
