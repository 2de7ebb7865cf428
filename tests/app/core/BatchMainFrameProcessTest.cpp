// A batch conversion without a screen builds no window: for the same song, settings and output
// name it must write, say, store and play exactly what the window program does with its hidden
// window on Qt's offscreen platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ProgramFolder.h"
#include "SmfBytes.h"

namespace {

namespace fs = std::filesystem;
using startuptest::Bytes;
using startuptest::Format0Smf;
using startuptest::ProgramFolder;
using startuptest::PutVarLen;
using startuptest::ReadBytes;
using startuptest::RunProgram;
using startuptest::RunResult;
using startuptest::WriteBytes;

const std::string kRecordingStandIn = std::string(TRILLOT_EMU_FIXTURE_DIR) + "/recording/kz3qelemu.so";

/// A few notes on two channels; with `qxNotes` also note 108 (a cue note while the QX cue
/// switch is on) and a marker; with a master volume, its message first.
Bytes Song(bool qxNotes, std::optional<uint8_t> masterVolume = std::nullopt) {
  Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x05, 0x00, 0xC1, 0x30};
  if (masterVolume) {
    const Bytes volume = {0x00, 0xF0, 0x07, 0x7F, 0x7F, 0x04, 0x01, 0x00, *masterVolume, 0xF7};
    track.insert(track.end(), volume.begin(), volume.end());
  }
  if (qxNotes) {
    const Bytes marker = {0x00, 0xFF, 0x06, 0x01, 'A'};
    track.insert(track.end(), marker.begin(), marker.end());
  }
  const uint8_t keys[] = {60, 64, 67, 72, 108};
  for (size_t i = 0; i < (qxNotes ? 5u : 4u); ++i) {
    const auto ch = static_cast<uint8_t>(i % 2);
    const Bytes on = {0x00, static_cast<uint8_t>(0x90 | ch), keys[i], 100};
    track.insert(track.end(), on.begin(), on.end());
    PutVarLen(track, 240);
    const Bytes off = {static_cast<uint8_t>(0x80 | ch), keys[i], 0};
    track.insert(track.end(), off.begin(), off.end());
  }
  const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end.begin(), end.end());
  return Format0Smf(480, track);
}

struct BatchCase {
  const char* name;
  /// The profile before the run; empty for none.
  std::string profile;
  /// The song given, in the program folder; empty for none.
  std::string song;
  /// The output name, in the program folder.
  std::string output;
  std::vector<std::string> moreArgs = {};
  /// "Trillot.ini"; empty keeps the build's.
  std::string ini = {};
};

/// Everything a run leaves behind.
struct RunTrace {
  RunResult run;
  std::optional<Bytes> output;
  std::string profile;
  std::string deviceCalls;
};

class BatchMainFrame : public ::testing::TestWithParam<BatchCase> {
 protected:
  BatchMainFrame() {
    folder.Replace("kz3qelemu.so", kRecordingStandIn);
    folder.SetEnv("TRILLOT_UI_REPORT", "");
    WriteBytes(Path("tune.mid"), Song(false));
    WriteBytes(Path("cues.mid"), Song(true));
    WriteBytes(Path("loud.mid"), Song(false, 90));
    WriteBytes(Path("silent.mid"), Song(false, 0));
    WriteBytes(Path("broken.mid"), {'M', 'T', 'h', 'd'});
  }

  std::string Path(const std::string& name) const { return folder.AppDir() + name; }

  /// A VELK file of the tune, written with the master volume a profile gives.
  void MakeVelkFile(const std::string& name, const std::string& profile) {
    folder.WriteProfile(profile);
    folder.SetEnv("QT_QPA_PLATFORM", "");
    const RunResult run = RunProgram(folder, {Path("tune.mid"), "-OUTPUT:" + Path(name)});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  /// One run of the case: with `window`, the window program on the offscreen platform.
  RunTrace Run(const BatchCase& c, bool window) {
    fs::remove(folder.ProfilePath());
    if (!c.profile.empty()) folder.WriteProfile(c.profile);
    fs::remove(folder.RecordPath());
    fs::remove(Path(c.output));
    folder.SetEnv("QT_QPA_PLATFORM", window ? "offscreen" : "");
    std::vector<std::string> args;
    if (!c.song.empty()) args.push_back(Path(c.song));
    args.push_back("-OUTPUT:" + Path(c.output));
    args.insert(args.end(), c.moreArgs.begin(), c.moreArgs.end());
    RunTrace trace;
    trace.run = RunProgram(folder, args);
    if (fs::exists(Path(c.output))) trace.output = ReadBytes(Path(c.output));
    trace.profile = ProgramFolder::ReadFile(folder.ProfilePath());
    trace.deviceCalls = folder.ReadRecord();
    return trace;
  }

  ProgramFolder folder;
};

TEST_P(BatchMainFrame, RunsAsTheWindowProgramDoes) {
  const BatchCase& c = GetParam();
  if (!c.ini.empty()) folder.WriteIni(c.ini);
  if (c.song == "tune.mmf") {
    ASSERT_NO_FATAL_FAILURE(MakeVelkFile(c.song, "[Setting]\nMasterVolume=60\n"));
  }
  const RunTrace window = Run(c, true);
  const RunTrace screenless = Run(c, false);
  EXPECT_EQ(screenless.run.status, window.run.status);
  EXPECT_EQ(screenless.run.err, window.run.err);
  EXPECT_EQ(screenless.output.has_value(), window.output.has_value());
  if (screenless.output && window.output) {
    EXPECT_TRUE(*screenless.output == *window.output) << "output bytes differ";
  }
  EXPECT_EQ(screenless.profile, window.profile);
  EXPECT_EQ(screenless.deviceCalls, window.deviceCalls);
  // The cases are meant to reach the conversion: a run that did nothing at all proves little.
  EXPECT_FALSE(window.deviceCalls.empty() && window.run.err.empty() && !window.output);
}

const char kPreset[] = "[Setting\\Volume]\nSet=C\n[Setting\\Volume\\C]\nMV=70\nSP=12\nHP=5\nEQ=3\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchMainFrame,
    ::testing::Values(
        BatchCase{"NoProfile", "", "tune.mid", "out.mmf"},
        BatchCase{"ToSmf", "", "tune.mid", "out.mid"},
        BatchCase{"VelkWithItsMasterVolumeToSmf", "", "tune.mmf", "out.mid"},
        BatchCase{"VelkToVelk", "[Setting]\nMasterVolume=90\n", "tune.mmf", "out.mmf"},
        BatchCase{"ToKz1", "", "tune.mid", "out.kz1"},
        BatchCase{"EndingNoCommandTakes", "", "tune.mid", "out.txt"},
        BatchCase{"NameWithoutEnding", "", "tune.mid", "out"},
        BatchCase{"MissingSong", "", "missing.mid", "out.mmf"},
        BatchCase{"BrokenSong", "", "broken.mid", "out.mmf"},
        BatchCase{"NoSong", "", "", "out.mmf"},
        BatchCase{"StoredMasterVolume", "[Setting]\nMasterVolume=90\n", "tune.mid", "out.mmf"},
        BatchCase{"StoredMasterVolumeOfHundred", "[Setting]\nMasterVolume=128\n", "tune.mid", "out.mmf"},
        BatchCase{"StoredMasterVolumeAboveTheEdit", "[Setting]\nMasterVolume=200\n", "tune.mid", "out.mmf"},
        BatchCase{"StoredMasterVolumeBelowZero", "[Setting]\nMasterVolume=-5\n", "tune.mid", "out.mmf"},
        BatchCase{"StoredPreset", kPreset, "tune.mid", "out.mmf"},
        BatchCase{"StoredPresetToSmf", kPreset, "tune.mid", "out.mid"},
        // A song's own master volume; at 0 the bar's spin does not move, so its edit's value stands.
        BatchCase{"SongWithItsMasterVolume", kPreset, "loud.mid", "out.mmf"},
        BatchCase{"SilentSongWithAPreset", kPreset, "silent.mid", "out.mmf"},
        BatchCase{"SilentSongWithAStoredMasterVolume", "[Setting]\nMasterVolume=90\n", "silent.mid", "out.mid"},
        BatchCase{"SilentSongWithAMasterVolumeAboveTheEdit", "[Setting]\nMasterVolume=200\n", "silent.mid",
                  "out.mmf"},
        BatchCase{"PresetNamedInOtherCase", "[Setting\\Volume]\nSet=c\n[Setting\\Volume\\C]\nMV=33\n", "tune.mid",
                  "out.mmf"},
        BatchCase{"PresetOfNoEntry", "[Setting\\Volume]\nSet=Zed\n[Setting\\Volume\\Zed]\nMV=33\n", "tune.mid",
                  "out.mmf"},
        BatchCase{"PresetAboveTheMaster", "[Setting\\Volume]\nSet=B\n[Setting\\Volume\\B]\nMV=300\nSP=40\n",
                  "tune.mid", "out.mmf"},
        BatchCase{"QXCueSwitchOn", "[Setting]\nFMMMode=1\n", "cues.mid", "out.mmf"},
        BatchCase{"QXCueSwitchOff", "", "cues.mid", "out.mmf"},
        BatchCase{"VoiceModeAllChannels", "[Setting]\nKZ-3_ModeSetting=1\n", "tune.mid", "out.mmf"},
        BatchCase{"SongWindowPlaced",
                  "[WindowPosition\\CChildFrame]\ntop=10\nbottom=300\nleft=20\nright=500\nshowCmd=3\n", "tune.mid",
                  "out.mmf"},
        BatchCase{"SongWindowPlacedUpsideDown", "[WindowPosition\\CChildFrame]\ntop=100\nbottom=50\nleft=9\nright=2\n",
                  "tune.mid", "out.mmf"},
        BatchCase{"ComPortThatCannotOpen", "", "tune.mid", "out.mmf", {"-COM:3"}},
        BatchCase{"ChipModeOne", "", "tune.mid", "out.mmf", {}, "[Setting]\nKZMode=1\nMakerID=1\n"}),
    [](const ::testing::TestParamInfo<BatchCase>& param) { return std::string(param.param.name); });

}  // namespace

namespace {

TEST(BatchMainFrameSongWindow, KeepsAStoredPlacementTheWindowWouldCut) {
  // The hidden song window of the window program is cut to the largest height its frame allows
  // on the offscreen screen; the screenless run, with no window, stores back what it read.
  ProgramFolder folder;
  folder.SetEnv("QT_QPA_PLATFORM", "");
  WriteBytes(folder.AppDir() + "tune.mid", Song(false));
  folder.WriteProfile("[WindowPosition\\CChildFrame]\ntop=0\nbottom=2000\nleft=-50\nright=3000\n");
  const RunResult run = RunProgram(folder, {folder.AppDir() + "tune.mid", "-OUTPUT:" + folder.AppDir() + "out.mmf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(folder.ReadProfile(), ::testing::HasSubstr("[WindowPosition\\CChildFrame]\ntop=0\nbottom=2000\nleft=-50\n"
                                                         "right=3000\nshowCmd=0\nptMinPositionX=0\n"));
}

}  // namespace
