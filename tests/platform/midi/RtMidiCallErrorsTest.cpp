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
  // An input: RtMidi's JACK output would leave a buffer behind for each connection it tries.
  RtMidiIn in(RtMidi::UNIX_JACK, "Trillot call errors");
  platform::RtMidiCallErrors errors;
  in.setErrorCallback(&platform::RtMidiCallErrors::Report, &errors);

  in.setClientName("Trillot renamed");
  EXPECT_FALSE(errors.Failed()) << "a warning failed the call";
  in.openPort(0, "Trillot Input");
  EXPECT_TRUE(errors.Failed()) << "a port that could not be made";
  errors.Clear();
  EXPECT_FALSE(errors.Failed());
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
