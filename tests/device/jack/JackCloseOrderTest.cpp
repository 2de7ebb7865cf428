// The order in which the program's JACK client runs and leaves the server, from the libjack calls
// the wrappers of JackCallLog.cpp record (run under scripts/with-jack). The tests' own ports are a
// helper process's, which the record does not see.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CaseTrace.h"
#include "JackCallLog.h"
#include "JackPorts.h"
#include "device/MidiThru.h"
#include "platform/midi/RtMidiBackend.h"

namespace {

using jacktest::IndexOf;
using jacktest::JackCall;
using jacktest::JackCallKind;

struct ClientSeen {
  std::string name;
  std::set<std::string> ports;  // every port it registered
  std::set<std::string> calls;  // the other functions called on it
  bool closed = false;
};

struct Verdict {
  std::vector<std::string> faults;
  std::map<uint64_t, ClientSeen> clients;  // those opened within the calls
};

// Walks the calls in order, client by client: a port leaves only an inactive client (libjack's
// notification thread walks the port list of an active one), an active client is deactivated
// before it is closed, nothing touches a client once its close began, no callback runs on an
// inactive client, and every client opened is closed by the end.
Verdict Judge(const std::vector<JackCall>& calls) {
  Verdict verdict;
  struct State {
    bool active = false;
    bool closed = false;
    std::map<uint64_t, std::string> ports;  // registered and not unregistered
  };
  std::map<uint64_t, State> states;
  auto fault = [&](const JackCall& call, const std::string& what) {
    const auto seen = verdict.clients.find(call.client);
    verdict.faults.push_back(
        "client \"" + (seen != verdict.clients.end() ? seen->second.name : "?") + "\": " + what);
  };
  for (const JackCall& call : calls) {
    if (call.kind == JackCallKind::Open) {
      verdict.clients[call.client].name = call.what;
      states[call.client] = {};
      continue;
    }
    const auto found = states.find(call.client);
    if (found == states.end()) continue;  // a client of an earlier test
    State& state = found->second;
    ClientSeen& seen = verdict.clients[call.client];
    const std::string port = state.ports.count(call.port) ? state.ports[call.port] : "a port";
    if (state.closed) {
      fault(call, call.what + " after the client was closed");
      continue;
    }
    switch (call.kind) {
      case JackCallKind::Open:
        break;
      case JackCallKind::Register:
        state.ports[call.port] = call.what;
        seen.ports.insert(call.what);
        break;
      case JackCallKind::Activate:
        state.active = true;
        seen.calls.insert(call.what);
        break;
      case JackCallKind::Deactivate:
        state.active = false;
        seen.calls.insert(call.what);
        break;
      case JackCallKind::Unregister:
        if (state.active) fault(call, "\"" + port + "\" unregistered while the client was active");
        if (!state.ports.count(call.port))
          fault(call, "a port unregistered that was not registered");
        state.ports.erase(call.port);
        seen.calls.insert(call.what);
        break;
      case JackCallKind::Close:
        if (state.active) fault(call, "closed while active (not deactivated first)");
        state.closed = true;
        seen.closed = true;
        break;
      case JackCallKind::OnClient:
        seen.calls.insert(call.what);
        break;
      case JackCallKind::OnPort:
        if (!state.ports.count(call.port))
          fault(call, call.what + " on a port after it was unregistered");
        break;
      case JackCallKind::LateCycle:
        fault(call, "its process callback ran: " + call.what);
        break;
    }
  }
  for (const auto& [number, state] : states) {
    if (state.closed) continue;
    const std::string name = verdict.clients[number].name;
    verdict.faults.push_back("client \"" + name + "\": never closed");
    for (const auto& [portNumber, port] : state.ports)
      verdict.faults.push_back("client \"" + name + "\": \"" + port +
                               "\" left registered on an open client");
  }
  return verdict;
}

const jacktest::Message kNote = {0x90, 0x3C, 0x40};

struct CloseCase {
  const char* name;
  std::function<void()> run;
  std::vector<std::string> ports;  // ports the case must have registered (and so judged)
  bool lister = false;             // the case must have had the backend's port lister
};

void OutputSentAndClosed() {
  jacktest::PortHost host;
  jacktest::VirtualSynth synth(host, "order-synth-o");
  platform::RtMidiBackend backend;
  std::shared_ptr<platform::IMidiOutput> out =
      backend.OpenOutput(IndexOf(backend.OutputNames(), "order-synth-o"));
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Send(kNote));
  EXPECT_EQ(synth.WaitFor(1).size(), 1u);
  out->Close();
}

void OutputDroppedWithoutClose() {
  jacktest::PortHost host;
  jacktest::VirtualSynth synth(host, "order-synth-d");
  platform::RtMidiBackend backend;
  std::shared_ptr<platform::IMidiOutput> out =
      backend.OpenOutput(IndexOf(backend.OutputNames(), "order-synth-d"));
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Send(kNote));
  out.reset();
  EXPECT_EQ(synth.WaitFor(1).size(), 1u);
}

void InputHeardAndClosed() {
  jacktest::PortHost host;
  jacktest::VirtualKeyboard keyboard(host, "order-keyboard-i");
  platform::RtMidiBackend backend;
  std::atomic<int> heard{0};
  std::unique_ptr<platform::IMidiInput> in = backend.OpenInput(
      IndexOf(backend.InputNames(), "order-keyboard-i"), [&](const uint8_t*, size_t) { ++heard; });
  ASSERT_NE(in, nullptr);
  keyboard.Play(kNote);
  EXPECT_TRUE(jacktest::WaitUntil([&] { return heard.load() > 0; }));
  in->Close();
}

void ListerOpenedAndDropped() {
  jacktest::PortHost host;
  jacktest::VirtualSynth synth(host, "order-synth-l");
  platform::RtMidiBackend backend;
  EXPECT_GE(IndexOf(backend.OutputNames(), "order-synth-l"), 0);
  backend.InputNames();
}

void ThruForwardedAndStopped() {
  jacktest::PortHost host;
  jacktest::VirtualKeyboard keyboard(host, "order-keyboard-t");
  jacktest::VirtualSynth synth(host, "order-synth-t");
  platform::RtMidiBackend backend;
  CMidiThru thru(backend);
  thru.SetInDevice(IndexOf(backend.InputNames(), "order-keyboard-t") + 1);
  thru.SetOutDevice(IndexOf(backend.OutputNames(), "order-synth-t") + 1);
  ASSERT_EQ(thru.Start(), 1);
  keyboard.Play(kNote);
  EXPECT_EQ(synth.WaitFor(1).size(), 1u);
  thru.Stop();
}

/// The output (or input) the case opens twice, with a close between: the second open takes the
/// parked port again.
void OutputOpenedTwice() {
  jacktest::PortHost host;
  jacktest::VirtualSynth synth(host, "order-synth-2");
  platform::RtMidiBackend backend;
  const int index = IndexOf(backend.OutputNames(), "order-synth-2");
  for (int round = 0; round < 2; ++round) {
    std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutput(index);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Send(kNote));
    out->Close();
  }
  EXPECT_EQ(synth.WaitFor(2).size(), 2u);
}

// Each case opens the program's client on the running server, passes a message where it can,
// and ends; the client is then judged.
TEST(RtMidiBackendJack, TheClientLeavesTheServerDeactivatedThenClosedAndNeverUnportsWhileActive) {
  const std::vector<CloseCase> cases = {
      {"output", OutputSentAndClosed, {"Output 1"}},
      {"output dropped unclosed", OutputDroppedWithoutClose, {"Output 1"}},
      {"output opened twice", OutputOpenedTwice, {"Output 1"}},
      {"input", InputHeardAndClosed, {"Input 1"}},
      {"port lister", ListerOpenedAndDropped, {}, true},
      {"thru", ThruForwardedAndStopped, {"Input 1", "Output 1"}},
  };
  for (const CloseCase& c : cases) {
    const jacktest::CaseTrace trace(c.name);
    const size_t mark = jacktest::JackCallMark();
    c.run();
    const Verdict verdict = Judge(jacktest::JackCallsSince(mark));
    EXPECT_TRUE(verdict.faults.empty()) << ::testing::PrintToString(verdict.faults);
    // The case judged what it is about: its ports were registered through the wrappers.
    std::set<std::string> registered;
    bool listed = false;
    for (const auto& [number, client] : verdict.clients) {
      registered.insert(client.ports.begin(), client.ports.end());
      if (client.ports.empty() && client.calls.count("jack_get_ports") && client.closed)
        listed = true;
    }
    EXPECT_EQ(registered, std::set<std::string>(c.ports.begin(), c.ports.end()))
        << "one port for each device used, however often it was opened";
    EXPECT_EQ(verdict.clients.size(), 1u) << "one client for the process";
    if (c.lister) {
      EXPECT_TRUE(listed) << "no port lister was opened, listed and closed";
    }
  }
}

// The judge itself: each fault the order has had, put back in a record of calls, is named.
TEST(RtMidiBackendJack, CloseOrderJudgeNamesEachFault) {
  using K = JackCallKind;
  const JackCall open{K::Open, 1, 0, "c"}, reg{K::Register, 1, 7, "p"},
      act{K::Activate, 1, 0, "jack_activate"}, deact{K::Deactivate, 1, 0, "jack_deactivate"},
      unreg{K::Unregister, 1, 7, "jack_port_unregister"},
      close{K::Close, 1, 0, "jack_client_close"};
  struct Row {
    const char* name;
    std::vector<JackCall> calls;
    const char* fault;  // part of the one fault expected; null when none
  };
  const std::vector<Row> rows = {
      {"safe order", {open, reg, act, deact, unreg, close}, nullptr},
      {"port closed with its client", {open, reg, act, deact, close}, nullptr},
      {"unregistered before deactivating",
       {open, reg, act, unreg, deact, close},
       "unregistered while the client was active"},
      {"closed while active", {open, reg, act, close}, "closed while active"},
      {"called after close",
       {open, act, deact, close, {K::OnClient, 1, 0, "jack_get_ports"}},
       "after the client was closed"},
      {"callback after deactivate",
       {open, reg, act, deact, {K::LateCycle, 1, 7, "x"}, close},
       "process callback ran"},
      {"port used after unregister",
       {open, reg, unreg, {K::OnPort, 1, 7, "jack_port_name"}, close},
       "after it was unregistered"},
      {"never closed", {open, reg, act, deact}, "never closed"},
  };
  for (const Row& row : rows) {
    const jacktest::CaseTrace trace(row.name);
    const Verdict verdict = Judge(row.calls);
    if (!row.fault) {
      EXPECT_TRUE(verdict.faults.empty()) << ::testing::PrintToString(verdict.faults);
      continue;
    }
    ASSERT_FALSE(verdict.faults.empty());
    EXPECT_NE(verdict.faults.front().find(row.fault), std::string::npos) << verdict.faults.front();
  }
}

}  // namespace
