// The delivered plug-ins, loaded anew for every conversion as the program loads them, give back
// every heap block they took once they are unloaded: a window program that saves often must not grow.
#include "TestPaths.h"
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/CnvParam.h"
#include "app/core/ConverterDll.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/mem/AddressCheck.h"
#include "tests/app/core/SmfBytes.h"

namespace {

using startuptest::Bytes;

constexpr int kMidigate = 7;
constexpr int kVelkgate = 8;
constexpr int kPolyscan = 19;
constexpr int kFrom = 0;
constexpr int kTo = 1;

// Conversions before the heap is first measured: whatever a first load sets up for good (the
// loader's tables, the C library's code-page modules) is in place by then.
constexpr int kWarmRounds = 100;
constexpr int kRounds = 1000;
constexpr size_t kAllowedGrowth = 64 * 1024;

enum class Input { kPlainSmf, kSongData, kVelk };

struct Conversion {
  const char* name;
  int kind;
  int direction;
  Input input;
  uint32_t flags;
};

void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name; }

// A small song: a program, then sixteen notes on two channels, a beat apart.
Bytes SmallSmf() {
  Bytes events = {0x00, 0xC0, 0x00, 0x00, 0xC1, 0x05};
  for (uint8_t i = 0; i < 16; ++i) {
    const auto channel = static_cast<uint8_t>(i % 2);
    const auto note = static_cast<uint8_t>(60 + i);
    events.insert(events.end(), {0x00, static_cast<uint8_t>(0x90 | channel), note, 100});
    events.insert(events.end(), {0x83, 0x60, static_cast<uint8_t>(0x80 | channel), note, 0x40});
  }
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  return startuptest::Format0Smf(480, events);
}

class PluginUnload : public ::testing::TestWithParam<Conversion> {
 protected:
  PluginUnload() { m_host.settings.appDir = std::string(TRILLOT_BIN_DIR) + "/"; }

  /// One conversion through the binder, which loads the plug-in and unloads it again.
  uint32_t Convert(const Bytes& source, int kind, int direction, uint32_t flags, Bytes& out) {
    CnvParam param{};
    param.flags = flags;
    param.src = const_cast<uint8_t*>(source.data());
    param.srcSize = static_cast<uint32_t>(source.size());
    param.dst = out.data();
    param.dstSize = static_cast<uint32_t>(out.size());
    const uint32_t result = CConverterDll().Convert(&param, kCnvParamSize, kind, direction);
    // The fake host notes every busy picture; its record must not grow either.
    m_host.ui.busyPictures.clear();
    return result;
  }

  /// The input of the conversion, made by the plug-ins themselves from a small song.
  Bytes SourceOf(Input input) {
    Bytes smf = SmallSmf();
    if (input == Input::kPlainSmf) return smf;
    Bytes songData(1 << 16);
    const uint32_t n = Convert(smf, kMidigate, kFrom, 0, songData);
    EXPECT_TRUE(IsConvertSuccess(n)) << std::hex << n;
    songData.resize(IsConvertSuccess(n) ? n : 0);
    if (input == Input::kSongData) return songData;
    Bytes velk(1 << 16);
    const uint32_t m = Convert(songData, kVelkgate, kTo, 0x20, velk);
    EXPECT_TRUE(IsConvertSuccess(m)) << std::hex << m;
    velk.resize(IsConvertSuccess(m) ? m : 0);
    return velk;
  }

  platform::FakeHost m_host;
};

TEST_P(PluginUnload, GivesBackEveryHeapBlockItTook) {
  if (platform::kAddressSanitizer) {
    GTEST_SKIP() << "under AddressSanitizer the heap is the sanitizer's, which mallinfo2 does not see";
  }
  const Conversion& c = GetParam();
  const Bytes source = SourceOf(c.input);
  ASSERT_FALSE(source.empty());
  Bytes out(1 << 16);
  size_t measured = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const uint32_t result = Convert(source, c.kind, c.direction, c.flags, out);
    ASSERT_TRUE(IsConvertSuccess(result)) << "round " << round << ": " << std::hex << result;
    if (round == kWarmRounds) measured = mallinfo2().uordblks;
  }
  const size_t now = mallinfo2().uordblks;
  const size_t grown = now > measured ? now - measured : 0;
  EXPECT_LT(grown, kAllowedGrowth) << "heap in use grew by " << grown << " bytes over "
                                   << kRounds - kWarmRounds << " loads";
}

// Polyscan reports the peak point, so that its result (a tick position) is not 0, which the
// binder also gives when it could not call the plug-in.
INSTANTIATE_TEST_SUITE_P(
    DeliveredPlugins, PluginUnload,
    ::testing::Values(Conversion{"VelkgateCnvTo", kVelkgate, kTo, Input::kSongData, 0x20},
                      Conversion{"VelkgateCnvFrom", kVelkgate, kFrom, Input::kVelk, 0x21},
                      Conversion{"MidigateCnvFrom", kMidigate, kFrom, Input::kPlainSmf, 0},
                      Conversion{"MidigateCnvTo", kMidigate, kTo, Input::kSongData, 0},
                      Conversion{"PolyscanCnvTo", kPolyscan, kTo, Input::kSongData, CNVF_CHECK_PEAK}),
    [](const ::testing::TestParamInfo<Conversion>& row) { return std::string(row.param.name); });

}  // namespace
