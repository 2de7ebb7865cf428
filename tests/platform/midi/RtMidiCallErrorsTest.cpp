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

// RtMidi's ALSA API warns, in these words, of a message that the sequencer refused (its device
// went) and of one that its encoder will not take: only the first fails the send, so that a play
// ends with its device and goes on past a message the device never understood. An error of any
// kind, or a throw, fails the call.
TEST(RtMidiCallErrors, OfTheAlsaSendWarningsOnlyTheRefusedMessageFailsTheSend) {
  struct Case {
    RtMidiError::Type type;
    const char* text;
    bool fails;
  };
  const Case cases[] = {
      {RtMidiError::WARNING, "MidiOutAlsa::sendMessage: error sending MIDI message to port.", true},
      {RtMidiError::WARNING, "MidiOutAlsa::sendMessage: event parsing error!", false},
      {RtMidiError::DEBUG_WARNING, "MidiOutAlsa::sendMessage: event parsing error!", false},
      {RtMidiError::DRIVER_ERROR, "a driver error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::RtMidiCallErrors errors;
    const bool sent = errors.Succeeds([&] { platform::RtMidiCallErrors::Report(c.type, c.text, &errors); });
    EXPECT_EQ(sent, !c.fails);
    EXPECT_EQ(errors.Failed(), c.fails);
  }
  platform::RtMidiCallErrors errors;
  EXPECT_FALSE(errors.Succeeds([] { throw RtMidiError("thrown", RtMidiError::DRIVER_ERROR); }));
  EXPECT_TRUE(errors.Succeeds([] {})) << "each call starts with nothing reported";
}

}  // namespace
