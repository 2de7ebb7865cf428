// Test helper: a fixture for batch runs of the program in a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramFolder.h"

namespace startuptest {

/// Runs `Trillot song -OUTPUT:name` in a fresh program folder, its outputs in "out/".
class BatchRunTest : public ::testing::Test {
 protected:
  BatchRunTest() {
    // Nothing of a display: the batch run takes the offscreen platform itself.
    folder.SetEnv("QT_QPA_PLATFORM", "");
    folder.SetEnv("TRILLOT_UI_REPORT", "");
    std::filesystem::create_directories(Out(""));
  }

  std::string Out(const std::string& name) const { return folder.AppDir() + "out/" + name; }
  RunResult Convert(const std::string& song, const std::string& output) {
    return RunProgram(folder, {song, "-OUTPUT:" + output});
  }

  ProgramFolder folder;
};

}  // namespace startuptest
