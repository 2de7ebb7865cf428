// What every backend shares: an output opened by the name it is listed under, while the list
// moves under it.
#include "platform/midi/MidiBackend.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class NamedOutput final : public platform::IMidiOutput {
 public:
  explicit NamedOutput(std::string name) : m_name(std::move(name)) {}
  std::string Name() const override { return m_name; }
  bool Send(const uint8_t*, size_t) override { return m_open; }
  void Close() override { m_open = false; }
  bool IsOpen() const override { return m_open; }
  bool IsLost() const override { return false; }

 private:
  const std::string m_name;
  bool m_open = true;
};

/// A list of outputs that takes the next of `lists` at each look (the last one stays), as ports
/// come and go; an output opens by its index in the list as it is when it opens, and is named
/// after what it was listed under at the look just before.
class MovingList final : public platform::IMidiBackend {
 public:
  explicit MovingList(std::deque<Names> lists) : m_lists(std::move(lists)) {}
  Names OutputNames() override {
    m_current = m_lists.front();
    if (m_lists.size() > 1) m_lists.pop_front();
    return m_current;
  }
  Names InputNames() override { return {}; }
  std::shared_ptr<platform::IMidiOutput> OpenOutput(int index) override {
    const Names now = OutputNames();
    if (index < 0 || static_cast<size_t>(index) >= now.size()) return nullptr;
    auto out = std::make_shared<NamedOutput>(now[static_cast<size_t>(index)]);
    opened.push_back(out);
    return out;
  }
  std::unique_ptr<platform::IMidiInput> OpenInput(int, platform::MidiCallback) override { return nullptr; }

  std::vector<std::shared_ptr<NamedOutput>> opened;

 private:
  std::deque<Names> m_lists;
  Names m_current;
};

TEST(IMidiBackend, AnOutputOpenedByItsNameIsTheOneOfThatNameWhereverTheListMoves) {
  const Names before = {"Synth A", "USB Keys", "Synth B"};
  const Names gone = {"USB Keys", "Synth B"};
  const Names came = {"Synth A", "Soft Synth", "USB Keys", "Synth B"};
  struct Case {
    const char* name;
    std::deque<Names> lists;
    bool found;
    size_t opened;  // ports opened, all but a found one closed again
  };
  const Case cases[] = {
      {"the list holds still", {before}, true, 1},
      {"Synth A went before the look", {gone}, true, 1},
      {"Synth A goes while the port opens", {before, gone}, true, 2},
      {"Soft Synth comes while the port opens", {before, came}, true, 2},
      {"USB Keys is no longer listed", {{"Synth A", "Synth B"}}, false, 0},
      {"the list moves at every look",
       {before, gone, before, gone, before, gone, before, gone, before, gone},
       false,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovingList backend(c.lists);
    const std::shared_ptr<platform::IMidiOutput> out = backend.OpenOutputNamed("USB Keys");
    ASSERT_EQ(out != nullptr, c.found);
    if (out) {
      EXPECT_EQ(out->Name(), "USB Keys");
      EXPECT_TRUE(out->IsOpen());
    }
    ASSERT_EQ(backend.opened.size(), c.opened);
    for (const auto& port : backend.opened) {
      if (port == out) continue;
      EXPECT_FALSE(port->IsOpen()) << port->Name() << " was left open";
    }
  }
}

}  // namespace
