/*
 * Checks and adjusts a PCM voice's loop and end points against its wave. ExpandVoiceWave turns
 * either a ROM wave (when GetRM is set) or the voice's own sample bytes into signed 16-bit samples
 * through CWaveData. AdjustLoopEnd and CheckPcmApply measure the points against that sample count,
 * and they act only for chip modes 3 and 5. The other helpers clamp, step, parse and label the
 * typed values of the edit fields, with point limits that differ between wave format 0 and formats
 * 2 and 3.
 */
#include "voice/PcmWaveRules.h"

#include <algorithm>
#include <cstdlib>

#include "platform/strings/StringTable.h"
#include "song/VoiceItem.h"
#include "voice/RomWaveSource.h"
#include "voice/WaveData.h"

namespace voiceedit {

namespace {

// The largest value a 16-bit field holds; points, offsets and typed values are kept at or below
// it.
constexpr uint32_t kMax16 = 65535;

bool IsChipGen3or5(int chipMode) { return chipMode == 3 || chipMode == 5; }

// Returns 0 for an index outside the vector, so callers can ask for a neighbour before the first
// or after the last sample.
int Magnitude(const std::vector<int16_t>& s, int64_t i) {
  if (i < 0 || i >= static_cast<int64_t>(s.size())) return 0;
  return std::abs(static_cast<int>(s[static_cast<size_t>(i)]));
}

}  // namespace

// Returns false when there are no bytes, when CWaveData refuses them, or when the expansion fails
// or yields no sample. Because samples is cleared first, every false return leaves it empty.
bool ExpandVoiceWave(const CVoiceItem& voice, std::vector<int16_t>& samples) {
  samples.clear();
  CWaveData holder;
  if (voice.GetRM()) {
    const std::vector<uint8_t> rom = RomWaveSource::Read(voice.GetWaveId());
    if (rom.empty() || !holder.SetData(rom.data(), static_cast<uint32_t>(rom.size()), RomWaveSource::kKind)) return false;
  } else {
    const uint32_t n = voice.GetWaveSampleSize();
    if (n == 0 || !holder.SetData(voice.GetWaveSamples(), n, voice.GetPcmWaveFormat())) return false;
  }
  if (!holder.ExpandTo16Bit()) return false;
  const uint8_t* bytes = holder.GetSamples(0);
  // The count is the expanded byte count halved, so an odd trailing byte is dropped.
  const uint32_t count = holder.GetSampleBytes(0) / 2;
  samples.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Samples are stored high byte first; for example, bytes 0xFF, 0x38 give 0xFF38, which is
    // -200.
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]));
  }
  return count > 0;
}

uint32_t WaveByteLength(const CVoiceItem& voice) {
  // The ROM wave is read again on every call just to measure it.
  if (voice.GetRM()) return static_cast<uint32_t>(RomWaveSource::Read(voice.GetWaveId()).size());
  return voice.GetWaveSampleSize();
}

// Returns 0 when nothing changed, or when the chip mode is not 3 or 5, or when the wave can't be
// expanded. Returns 2 when only the loop point was pulled down to the end point, 1 when the end
// point was moved to its last allowed place, and 3 when both were collapsed. A later 1 or 3
// replaces the 2.
int AdjustLoopEnd(CVoiceItem& voice, int chipMode) {
  if (!IsChipGen3or5(chipMode)) return 0;
  std::vector<int16_t> samples;
  if (!ExpandVoiceWave(voice, samples)) return 0;
  // Held to 16 bits: the points cannot hold more.
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(samples.size()), kMax16);
  uint32_t lp = voice.GetPcmLoopPoint();
  uint32_t ep = voice.GetPcmEndPoint();
  int result = 0;
  if (lp > ep) {
    lp = ep;
    result = 2;
  }
  // ROM waves are always measured as format 0.
  const int format = voice.GetRM() ? 0 : voice.GetPcmWaveFormat();
  // In format 0 the end point may equal n; in formats 2 and 3 it may be at most n-1. For example,
  // with n=1000, lp=200 and ep=1200, format 0 gives ep=1000 (result 1). With lp=1100, both points
  // become 999 (result 3).
  if (format == 0) {
    if (ep >= n) {
      if (lp >= n) {
        lp = ep = n - 1;
        result = 3;
      } else if (ep != n) {
        ep = n;
        result = 1;
      }
    }
  } else if (format == 2 || format == 3) {
    if (ep + 1 >= n) {
      if (lp + 1 >= n) {
        // The n>=2 test keeps a one-sample wave from wrapping below zero.
        lp = ep = n >= 2 ? n - 2 : 0;
        result = 3;
      } else if (ep != n - 1) {
        ep = n - 1;
        result = 1;
      }
    }
  }
  voice.SetPcmLoopPoint(static_cast<uint16_t>(lp));
  voice.SetPcmEndPoint(static_cast<uint16_t>(ep));
  return result;
}

// Returns the highest typed point allowed: twice n for format 0 and n for formats 2 and 3, each
// capped at 65535. Any other format gets -1, meaning no limit. For example, format 0 with n=40000
// gives 65535.
int32_t PointLimit(int format, uint32_t n) {
  if (format == 0) return static_cast<int32_t>(std::min<uint64_t>(2ull * n, kMax16));
  if (format == 2 || format == 3) return static_cast<int32_t>(std::min<uint32_t>(n, kMax16));
  return -1;
}

// For known formats, n of 0 forces 0; unknown formats keep only the 0..65535 clamp.
uint16_t ClampTypedPoint(int64_t value, int format, uint32_t n) {
  value = std::clamp<int64_t>(value, 0, kMax16);
  const int32_t limit = PointLimit(format, n);
  if (limit < 0) return static_cast<uint16_t>(value);
  if (n == 0) return 0;
  return static_cast<uint16_t>(std::min<int64_t>(value, limit));
}

// A delta below 1 steps up by one, as far as the limit; any other delta steps down by one,
// stopping at 0. Unknown formats (limit -1) never step up.
uint16_t StepPoint(uint16_t value, int delta, int format, uint32_t n) {
  if (delta < 1) {
    const int32_t limit = PointLimit(format, n);
    if (limit >= 0 && value < limit) return static_cast<uint16_t>(value + 1);
    return value;
  }
  return value > 0 ? static_cast<uint16_t>(value - 1) : value;
}

uint16_t StepStartOffset(uint16_t value, int delta) {
  if (delta < 1) return value < kMax16 ? static_cast<uint16_t>(value + 1) : value;
  return value > 0 ? static_cast<uint16_t>(value - 1) : value;
}

uint16_t StepFs(uint16_t value, int delta) {
  // A value already outside kFsMin..kFsMax is left as it is rather than pulled back in.
  if (delta < 1) return (value >= kFsMin && value <= kFsMax - 1) ? static_cast<uint16_t>(value + 1) : value;
  return (value >= kFsMin + 1 && value <= kFsMax) ? static_cast<uint16_t>(value - 1) : value;
}

// Reads leading digits only, so "12a3" gives 12 and "-5" gives 0. The running value is held at
// 65535 after each digit, so a long digit string can't overflow.
uint16_t ParseTypedValue(const std::string& text) {
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), kMax16);
  }
  return static_cast<uint16_t>(value);
}

// corrected is true whenever the text was replaced: empty text or a value under kFsMin gives
// kFsMin, and a value over kFsMax gives kFsMax.
uint16_t FixFsOnLeave(const std::string& text, bool& corrected) {
  const uint16_t value = ParseTypedValue(text);
  corrected = true;
  if (text.empty() || value < kFsMin) return kFsMin;
  if (value > kFsMax) return kFsMax;
  corrected = false;
  return value;
}

// When expanded, format 0 shows the sample at LP and the one before EP. Formats 2 and 3 show the
// one after LP and the one at EP. Otherwise only the plain labels are shown.
PointLabels MakePointLabels(int format, bool expanded, uint16_t lp, uint16_t ep, const std::vector<int16_t>& s) {
  auto value = [&s](int64_t i) {
    // An index outside the samples (EP 0 asks for the one before the first) shows nothing.
    if (i < 0 || i >= static_cast<int64_t>(s.size())) return std::string();
    return std::to_string(Magnitude(s, i));
  };
  const std::string lpText = platform::Text("T2015.lp");
  const std::string epText = platform::Text("T2015.ep");
  if (expanded && format == 0) return {lpText, epText + "-1", value(lp), value(static_cast<int64_t>(ep) - 1)};
  if (expanded && (format == 2 || format == 3)) return {lpText + "+1", epText, value(static_cast<int64_t>(lp) + 1), value(ep)};
  return {lpText, epText, {}, {}};
}

// Returns 0 when the voice passes or isn't checked, otherwise a message number. An own wave with
// no bytes is refused before the chip mode is looked at. The points are measured by the same rules
// as AdjustLoopEnd. Only a one-point loop (lp equal to ep) goes on to the byte checks.
int CheckPcmApply(const CVoiceItem& voice, bool editable, int chipMode) {
  if (!editable || !voice.IsPcm()) return 0;
  if (voice.GetWaveSampleSize() == 0 && !voice.GetRM()) return 7143;
  if (!IsChipGen3or5(chipMode)) return 0;
  std::vector<int16_t> s;
  if (!ExpandVoiceWave(voice, s)) return 0;
  const int64_t n = static_cast<int64_t>(s.size());
  const int64_t lp = voice.GetPcmLoopPoint();
  const int64_t ep = voice.GetPcmEndPoint();
  const int format = voice.GetRM() ? 0 : voice.GetPcmWaveFormat();
  if (ep < lp) return 7153;
  if (format == 0) {
    if (lp > n - 1) return 7153;
    if (ep == 0 || ep > n) return 7154;
  } else if (format == 2 || format == 3) {
    if (lp > n - 2) return 7153;
    if (ep > n - 1) return 7154;
  }
  if (lp != ep) return 0;
  // The neighbour matches the labels: for format 0, lp=ep=500 checks samples 500 and 499. If
  // either has a magnitude of 1000 or more, the byte fields below are checked.
  const int64_t neighbour = format == 0 ? lp - 1 : lp + 1;
  if (Magnitude(s, lp) < 1000 && Magnitude(s, neighbour) < 1000) return 0;
  // Bit 3 of byte 4 chooses which of the byte rules apply.
  const bool xof = voice.GetPcmByte4Bit3() != 0;
  if (xof && voice.GetPcmByte4High() < 2) return 7155;
  if (xof && voice.GetPcmByte5Low() == 0 && voice.GetPcmByte6Low() != 0) return 7156;
  if (!xof && voice.GetPcmByte5High() < 2) return 7157;
  return 0;
}

}  // namespace voiceedit
