// What RtMidi itself reports on a call, through the call errors of the RtMidi backend.
#include "platform/midi/RtMidiCallErrors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// RtMidi's own JACK API, on a server name that no server has, reaches the callback for real:
// RtMidi warns that it cannot rename a client (a warning of the kind its ALSA API gives for a
// message it does not take), and fails to make a port without a client.
TEST(RtMidiCallErrors, AWarningLeavesTheCallGoodAndAnErrorFailsIt) {
  setenv("JACK_DEFAULT_SERVER", ("trillot-absent-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  ::testing::internal::CaptureStderr();  // RtMidi and libjack say that no server runs
  RtMidiOut out(RtMidi::UNIX_JACK, "Trillot call errors");
  platform::RtMidiCallErrors errors;
  out.setErrorCallback(&platform::RtMidiCallErrors::Report, &errors);

  out.setClientName("Trillot renamed");
  EXPECT_FALSE(errors.Failed()) << "a warning failed the call";
  out.openPort(0, "Trillot Output");
  EXPECT_TRUE(errors.Failed()) << "a port that could not be made";
  errors.Clear();
  EXPECT_FALSE(errors.Failed());
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
