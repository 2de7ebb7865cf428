// A sequencer of the tests' own in place of the kernel's: the test program defines the snd_seq_*
// functions that RtMidi's ALSA code and the port layer call (AlsaSeqStandIn.cpp) and exports
// them, so that the shared RtMidi library binds to them instead of libasound's, and RtMidi's real
// ALSA code runs on a machine with no sequencer. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace alsatest {

using Message = std::vector<uint8_t>;

/// A device's port that takes messages (an output of the program's lists), in client `client`
/// (added, under `clientName`, when it is not there yet).
void AddPort(int client, const std::string& clientName, int port, const std::string& portName);
/// The device goes: its client with every port, and the subscriptions to them.
void RemoveClient(int client);
/// Every device's client gone, the counts and hooks cleared; the program's own clients stay.
void Reset();

/// The calls that read the sequencer's client and port tables so far (each one an ioctl on the
/// kernel's sequencer).
size_t Queries();
/// Runs `action` once, right after the `n`-th such call from now has taken its answer, on the
/// thread that made the call; an action armed before and not yet run is dropped.
void AfterQueries(size_t n, std::function<void()> action);
/// Whether the armed action has run; DropAction forgets one that has not.
bool ActionRan();
void DropAction();
/// From now on every such call fails with `error` (a negative errno), 0 for none.
void FailQueries(int error);

/// What reached port `port` of client `client` through a subscription, message by message.
std::vector<Message> Received(int client, int port);

/// A device with one port, 0, named after it, in a client of its own.
struct Device {
  int client;
  std::string name;
  std::string PortName() const { return name + " MIDI 1"; }
};
void Plug(const Device& device);
void Unplug(const Device& device);

/// What reached the device's port.
std::vector<Message> Received(const Device& device);

/// The tests' devices, listed in this order: the three others before USB Keys.
inline const Device kSynthA{20, "Synth A"};
inline const Device kSoftSynth{21, "Soft Synth"};
inline const Device kSynthB{22, "Synth B"};
inline const Device kUsbKeys{64, "USB Keys"};

/// The index of the first name that contains `part`, -1 when none does.
int IndexOf(const std::vector<std::string>& names, const std::string& part);

/// Sleeps until an output port checks its device again when asked (it asks the sequencer at
/// most every 50 ms).
void WaitForTheNextCheck();

/// Makes `change` happen in a check of a port, right after each of the check's queries in turn:
/// arms it after query n (n = 1, 2, ...), waits for the next check and runs it through `check`
/// (given n),
/// then `undo`, until a check ends before query n or `check` answers false. The number of checks
/// during which the change happened.
int ChangeDuringEachQueryOfACheck(const std::function<void()>& change, const std::function<void()>& undo,
                                  const std::function<bool(size_t query)>& check);

}  // namespace alsatest
