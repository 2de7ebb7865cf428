// A MIDI backend for tests: named devices, a log of what was done to them, scripted answers
// and failures on demand.
#include "platform/midi/testing/FakeMidiBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include "platform/text/Format.h"

namespace platform {

// Shared through a shared_ptr by the backend and every port it opened, so a port that outlives the
// backend still logs into it; one mutex guards every field below.
struct FakeMidiBackend::State {
  mutable std::mutex mutex;
  std::vector<std::string> outputs;
  std::vector<std::string> inputs;
  // Indexes whose open fails even when they are in range, added by FailOpenOutput and
  // FailOpenInput and never removed here.
  std::set<int> failOut;
  std::set<int> failIn;
  bool failConnect = false;
  bool failSends = false;
  // A send made while holding stores holdsEnded + 1, so IsDelivered stays false until
  // HoldDeliveries(false) ends that hold. Example: holdsEnded 0, hold on, send gives 1, and after
  // the hold ends holdsEnded is 1, so the send counts as delivered.
  bool holding = false;
  uint64_t holdsEnded = 0;
  // Every send is checked against all answers, and each one whose prefix matches fires, in the
  // order added.
  std::vector<Answer> answers;
  std::vector<std::string> log;
  // Keyed by output index, so messages from every port ever opened at one index gather in one
  // list.
  std::map<int, std::vector<std::vector<uint8_t>>> sent;
  // Open inputs by index; shared with the ports so that a delivery never outlives its target.
  struct OpenInput {
    std::shared_ptr<MidiInputDispatch> dispatch;
    std::shared_ptr<std::atomic<bool>> lost;
  };
  // A multimap because one input index may be open several times; each FakeInput erases only the
  // entry whose dispatch is its own.
  std::multimap<int, OpenInput> openInputs;
  int openOutputs = 0;
  // Every port opened, by its log name, with the flag that LoseOpenPorts sets.
  std::vector<std::pair<std::string, std::weak_ptr<std::atomic<bool>>>> ports;
  // Threads started by DeliverLater; each captures this State, so they must be joined before it
  // goes.
  std::vector<std::thread> threads;

  ~State() { JoinThreads(); }

  void Append(std::string line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(std::move(line));
  }

  // The targets are copied under the lock and delivered outside it, because a callback may send or
  // open ports, which takes the mutex again. Lost inputs are skipped; a target closed in between
  // stays alive through the shared_ptr, and its shut dispatch drops the message.
  void DeliverTo(int input, const std::vector<uint8_t>& message) {
    std::vector<std::shared_ptr<MidiInputDispatch>> targets;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto [first, last] = openInputs.equal_range(input);
      for (auto it = first; it != last; ++it)
        if (!it->second.lost->load()) targets.push_back(it->second.dispatch);
    }
    for (const auto& target : targets) target->Deliver(message.data(), message.size());
  }

  void DeliverLater(int input, std::vector<uint8_t> message, int delayMs) {
    std::lock_guard<std::mutex> lock(mutex);
    threads.emplace_back([this, input, message = std::move(message), delayMs] {
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      DeliverTo(input, message);
    });
  }

  // Called only with the mutex held (OpenOutput, OpenInput). Only a weak_ptr is kept, so a
  // destroyed port is not kept alive and LoseOpenPorts passes over it.
  std::shared_ptr<std::atomic<bool>> NewPort(std::string label) {
    auto lost = std::make_shared<std::atomic<bool>>(false);
    ports.emplace_back(std::move(label), lost);
    return lost;
  }

  // Repeats because a thread being joined may start another, for instance when a delivered message
  // makes a send whose answer runs from a thread. Joining happens outside the lock, since the
  // threads take it in DeliverTo; the loop ends once a pass finds no new thread.
  void JoinThreads() {
    for (;;) {
      std::vector<std::thread> running;
      {
        std::lock_guard<std::mutex> lock(mutex);
        running.swap(threads);
      }
      if (running.empty()) return;
      for (std::thread& t : running) t.join();
    }
  }
};

namespace {

class FakeOutput final : public IMidiOutput {
 public:
  FakeOutput(std::shared_ptr<FakeMidiBackend::State> state, int index, std::string name,
             std::shared_ptr<std::atomic<bool>> lost)
      : m_state(std::move(state)), m_index(index), m_name(std::move(name)), m_lost(std::move(lost)) {}
  ~FakeOutput() override { Close(); }

  std::string Name() const override { return m_name; }
  int Index() const { return m_index; }

  // Takes the port lock and then the state lock, the same order as Close and IsDelivered. Matching
  // answers are copied and delivered only after both locks are released, since a delivery runs an
  // input callback that may send again.
  bool Send(const uint8_t* data, size_t size) override {
    if (!data || size == 0) return false;
    std::vector<FakeMidiBackend::Answer> matched;
    {
      std::lock_guard<std::mutex> portLock(m_mutex);
      // A lost port refuses before failSends is looked at, so it logs nothing.
      if (!m_open || m_lost->load()) return false;
      std::lock_guard<std::mutex> lock(m_state->mutex);
      if (m_state->failSends) {
        m_state->log.push_back("send out " + std::to_string(m_index) + " refused: " + FakeMidiBackend::Hex(data, size));
        return false;
      }
      m_state->log.push_back("send out " + std::to_string(m_index) + ": " + FakeMidiBackend::Hex(data, size));
      if (m_state->holding) m_leavesWithHold = m_state->holdsEnded + 1;
      m_state->sent[m_index].emplace_back(data, data + size);
      for (const auto& answer : m_state->answers) {
        // An empty prefix matches every message.
        if (answer.prefix.size() <= size && std::equal(answer.prefix.begin(), answer.prefix.end(), data)) {
          matched.push_back(answer);
        }
      }
    }
    for (auto& answer : matched) {
      if (answer.fromThread) {
        m_state->DeliverLater(answer.input, std::move(answer.reply), answer.delayMs);
      } else {
        m_state->DeliverTo(answer.input, answer.reply);
      }
    }
    return true;
  }

  // Only the first Close counts down openOutputs and logs "close out N"; later ones return early.
  void Close() override {
    std::lock_guard<std::mutex> portLock(m_mutex);
    if (!m_open) return;
    m_open = false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    --m_state->openOutputs;
    m_state->log.push_back("close out " + std::to_string(m_index));
  }

  bool IsOpen() const override {
    std::lock_guard<std::mutex> portLock(m_mutex);
    return m_open && !m_lost->load();
  }
  // Reads only the atomic, so it stays true after Close as well.
  bool IsLost() const override { return m_lost->load(); }
  bool IsDelivered() const override {
    std::lock_guard<std::mutex> portLock(m_mutex);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->holdsEnded >= m_leavesWithHold;
  }

 private:
  std::shared_ptr<FakeMidiBackend::State> m_state;
  const int m_index;
  const std::string m_name;
  const std::shared_ptr<std::atomic<bool>> m_lost;
  mutable std::mutex m_mutex;
  bool m_open = true;
  uint64_t m_leavesWithHold = 0;  // the last send leaves when this many holds have ended
};

class FakeInput final : public IMidiInput {
 public:
  FakeInput(std::shared_ptr<FakeMidiBackend::State> state, int index, std::string name,
            std::shared_ptr<MidiInputDispatch> dispatch, std::shared_ptr<std::atomic<bool>> lost)
      : m_state(std::move(state)),
        m_index(index),
        m_name(std::move(name)),
        m_dispatch(std::move(dispatch)),
        m_lost(std::move(lost)) {}
  ~FakeInput() override { Close(); }

  std::string Name() const override { return m_name; }

  bool Connect(std::shared_ptr<IMidiOutput> output) override {
    // A null output is logged as "none", and the connection then fails inside the dispatch.
    std::string target = output ? OutputLabel(*output) : "none";
    bool fail;
    {
      std::lock_guard<std::mutex> lock(m_state->mutex);
      fail = m_state->failConnect;
    }
    std::string line = "connect in " + std::to_string(m_index) + " -> " + target;
    // Fails when connections are set to fail, the input was lost, or the dispatch refuses (a null
    // or closed output, or a shut input); either way a line such as "connect in 2 -> out 1" is
    // logged, with " failed" added on failure.
    if (fail || m_lost->load() || !m_dispatch->Connect(std::move(output))) {
      m_state->Append(line + " failed");
      return false;
    }
    m_state->Append(line);
    return true;
  }

  bool Disconnect() override {
    bool had = m_dispatch->Disconnect();
    if (had) m_state->Append("disconnect in " + std::to_string(m_index));
    return had;
  }

  // The IsShut check keeps a second Close from logging again. Shut comes before the entry is
  // erased, so a delivery that already copied this dispatch drops its message.
  void Close() override {
    if (m_dispatch->IsShut()) return;
    m_dispatch->Shut();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto [first, last] = m_state->openInputs.equal_range(m_index);
    for (auto it = first; it != last; ++it) {
      if (it->second.dispatch == m_dispatch) {
        m_state->openInputs.erase(it);
        break;
      }
    }
    m_state->log.push_back("close in " + std::to_string(m_index));
  }

  bool IsOpen() const override { return !m_dispatch->IsShut() && !m_lost->load(); }

 private:
  static std::string OutputLabel(const IMidiOutput& output) {
    // Fake outputs are labelled by index, as in the log's "out 1"; any other output by its name.
    if (auto* fake = dynamic_cast<const FakeOutput*>(&output)) return "out " + std::to_string(fake->Index());
    return output.Name();
  }

  std::shared_ptr<FakeMidiBackend::State> m_state;
  const int m_index;
  const std::string m_name;
  std::shared_ptr<MidiInputDispatch> m_dispatch;
  const std::shared_ptr<std::atomic<bool>> m_lost;
};

bool InRange(int index, const std::vector<std::string>& names) {
  return index >= 0 && static_cast<size_t>(index) < names.size();
}

}  // namespace

FakeMidiBackend::FakeMidiBackend(std::vector<std::string> outputs, std::vector<std::string> inputs)
    : m_state(std::make_shared<State>()) {
  SetDevices(std::move(outputs), std::move(inputs));
}

// Joins the delivery threads before the backend goes; the State joins again on its own
// destruction, which can come later while ports still hold it.
FakeMidiBackend::~FakeMidiBackend() { WaitForThreads(); }

std::vector<std::string> FakeMidiBackend::OutputNames() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->outputs;
}

std::vector<std::string> FakeMidiBackend::InputNames() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->inputs;
}

std::shared_ptr<IMidiOutput> FakeMidiBackend::OpenOutput(int index) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  std::string line = "open out " + std::to_string(index);
  // Both a bad index and a scripted failure log "open out N failed" and count nothing as open.
  if (!InRange(index, m_state->outputs) || m_state->failOut.count(index)) {
    m_state->log.push_back(line + " failed");
    return nullptr;
  }
  m_state->log.push_back(line);
  ++m_state->openOutputs;
  // The name is taken from the list now, so a later SetDevices does not rename a port already
  // open.
  return std::make_shared<FakeOutput>(m_state, index, m_state->outputs[static_cast<size_t>(index)],
                                      m_state->NewPort("out " + std::to_string(index)));
}

std::unique_ptr<IMidiInput> FakeMidiBackend::OpenInput(int index, MidiCallback callback) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  std::string line = "open in " + std::to_string(index);
  if (!InRange(index, m_state->inputs) || m_state->failIn.count(index)) {
    m_state->log.push_back(line + " failed");
    return nullptr;
  }
  m_state->log.push_back(line);
  auto dispatch = std::make_shared<MidiInputDispatch>(std::move(callback));
  auto lost = m_state->NewPort("in " + std::to_string(index));
  // Registering the input is what lets Feed and answers reach it.
  m_state->openInputs.emplace(index, State::OpenInput{dispatch, lost});
  return std::make_unique<FakeInput>(m_state, index, m_state->inputs[static_cast<size_t>(index)], dispatch, lost);
}

// Changes only the lists and what later opens find by index; ports already open stay open and keep
// their names.
void FakeMidiBackend::SetDevices(std::vector<std::string> outputs, std::vector<std::string> inputs) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->outputs = std::move(outputs);
  m_state->inputs = std::move(inputs);
}

void FakeMidiBackend::FailOpenOutput(int index) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->failOut.insert(index);
}

void FakeMidiBackend::FailOpenInput(int index) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->failIn.insert(index);
}

void FakeMidiBackend::FailConnect(bool fail) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->failConnect = fail;
}

void FakeMidiBackend::FailSends(bool fail) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->failSends = fail;
}

void FakeMidiBackend::HoldDeliveries(bool hold) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Only a change from holding to not holding ends a hold, so HoldDeliveries(false) twice counts
  // once.
  if (m_state->holding && !hold) ++m_state->holdsEnded;
  m_state->holding = hold;
}

// Flags every port still alive and logs "lost out 0" or "lost in 1" once for each, using exchange.
// Clearing the list leaves ports opened later unaffected by this call.
void FakeMidiBackend::LoseOpenPorts() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  for (auto& [label, weak] : m_state->ports) {
    std::shared_ptr<std::atomic<bool>> lost = weak.lock();
    if (lost && !lost->exchange(true)) m_state->log.push_back("lost " + label);
  }
  m_state->ports.clear();
}

void FakeMidiBackend::AddAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->answers.push_back(std::move(answer));
}

void FakeMidiBackend::ClearAnswers() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->answers.clear();
}

bool FakeMidiBackend::Feed(int input, const std::vector<uint8_t>& message) {
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // False only when no input of that index is open; a lost one still counts, and DeliverTo then
    // skips it.
    if (m_state->openInputs.count(input) == 0) return false;
  }
  m_state->DeliverTo(input, message);
  return true;
}

// Nothing is checked now; the message reaches whichever inputs of that index are open and not lost
// when the thread runs.
void FakeMidiBackend::FeedFromThread(int input, std::vector<uint8_t> message, int delayMs) {
  m_state->DeliverLater(input, std::move(message), delayMs);
}

void FakeMidiBackend::WaitForThreads() { m_state->JoinThreads(); }

std::vector<std::string> FakeMidiBackend::Log() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->log;
}

void FakeMidiBackend::ClearLog() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->log.clear();
}

std::vector<std::vector<uint8_t>> FakeMidiBackend::Sent(int index) const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto it = m_state->sent.find(index);
  return it == m_state->sent.end() ? std::vector<std::vector<uint8_t>>{} : it->second;
}

int FakeMidiBackend::OpenOutputCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->openOutputs;
}

int FakeMidiBackend::OpenInputCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Counts entries, so an input index open twice counts two.
  return static_cast<int>(m_state->openInputs.size());
}

std::string FakeMidiBackend::Hex(const uint8_t* data, size_t size) { return HexBytes(data, size); }

}  // namespace platform
