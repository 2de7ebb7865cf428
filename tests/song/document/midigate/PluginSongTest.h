// Shared set-up of the tests that open and write songs through the real plug-ins: a fake host
// whose program folder is the build's, the default voices of the chip mode, the shell's binder
// (which loads Velkgate and Midigate from that folder with dlopen), the generation-1 export
// service and a temporary folder of the test's own.
#pragma once

#include "TestPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CnvParam.h"
#include "app/core/ConverterBinder.h"
#include "app/core/KZ1ExportService.h"
#include "platform/host/testing/FakeHost.h"
#include "platform/io/FileIo.h"
#include "song/MemStream.h"
#include "song/VoiceLibrary.h"
#include "song/VoiceTable1.h"
#include "song/document/KZ1Doc.h"
#include "tests/song/SmfTestImages.h"

namespace plugintest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

/// Format 0, division 480: tempo 600000, channel 0 bank 0x7C program 5 with notes 60 and 64,
/// channel 1 bank 0x7C program 16 with note 67, START at 0, cue A at 480, STOP at 960.
inline Bytes CueSong() {
  smftest::Track t;
  t.Event(0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0})
      .Meta(0, 0x07, "START")
      .Event(0, {0xB0, 0x00, 0x7C})
      .Event(0, {0xC0, 0x05})
      .Event(0, {0xB1, 0x00, 0x7C})
      .Event(0, {0xC1, 0x10})
      .Event(0, {0x90, 60, 100})
      .Event(0, {0x91, 67, 90})
      .Event(480, {0x80, 60, 0})
      .Meta(0, 0x07, "01LSTPA")
      .Event(0, {0x90, 64, 80})
      .Event(480, {0x80, 64, 0})
      .Event(0, {0x81, 67, 0})
      .Meta(0, 0x07, "STOP")
      .EndOfTrack();
  return smftest::Image({t}, 0, 480);
}

class PluginSongTest : public testing::Test {
 protected:
  void SetUp() override {
    host.settings.outputProfile = 2;
    host.settings.appDir = std::string(TRILLOT_BIN_DIR) + "/";
    host.registry.voiceLibrary = &library;
    ASSERT_NO_FATAL_FAILURE(UseChipMode(3));
    services = platform::host();
    services.binder = &binder;
    services.kz1Export = &kz1;
    scope = std::make_unique<platform::ScopedHost>(services);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("trillot_plugins_" + std::string(info->test_suite_name()) + "_" +
                                       info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    scope.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /// The chip mode and its default voices. Chip mode 1 reads "DefaultVoice.dat" into the
  /// generation-1 table, as the program's start-up does in that mode.
  void UseChipMode(int chip) {
    host.settings.chipMode = chip;
    if (chip == 1) {
      auto bytes = platform::ReadWholeFile(std::string(TRILLOT_BIN_DIR) + "/DefaultVoice.dat");
      ASSERT_TRUE(bytes) << "DefaultVoice.dat is made with the program";
      CMemStream stream(bytes->data(), static_cast<int32_t>(bytes->size()), false);
      ReadVoiceTable(library.GetGen1VoiceTable(0), stream);
    }
    ASSERT_TRUE(library.LoadDefaultVoices());
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  /// The bytes written as "song.mid" and opened as the command line opens a song.
  void OpenSmf(CKZ1Doc& doc, const Bytes& smf) {
    ASSERT_TRUE(platform::WriteFileAtomic(Path("song.mid"), smf));
    ASSERT_EQ(doc.OpenWithChannelMask(Path("song.mid"), 0xFFFF, 24), 1);
  }

  /// Midigate's CnvTo of the song's native data, as Export to SMF calls it: the plain Standard
  /// MIDI File, or nothing when the conversion fails.
  Bytes MidigateSmf(const CMemStream& native) {
    const auto size = static_cast<uint32_t>(native.GetSize());
    Bytes out(size_t{size} * 7);
    CnvParam param{};
    param.src = native.GetData();
    param.srcSize = size;
    param.dst = out.data();
    param.dstSize = size * 7;
    const uint32_t result = binder.Convert(param, 7, 1);
    if (!IsConvertSuccess(result) || result > out.size()) return {};
    out.resize(result);
    return out;
  }

  platform::FakeHost host;
  CVoiceLibrary library;
  ConverterBinder binder;
  CKZ1ExportService kz1;
  platform::HostServices services;
  std::unique_ptr<platform::ScopedHost> scope;
  fs::path dir;
};

}  // namespace plugintest
