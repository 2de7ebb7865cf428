// Recording fakes of every host service.
#include "platform/host/testing/FakeHost.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace platform {

// Chip -1 means the configured chipMode. Only chip 5 with output profile 2, 3, 5, 7 or 8 gives 1.
// With the defaults (chipMode 3) the answer is 0 whatever the profile.
int FakeSettings::IsKZ5OutputProfile(int chip) const {
  if (chip == -1) chip = chipMode;
  if (chip != 5) return 0;
  switch (outputProfile) {
    case 2: case 3: case 5: case 7: case 8: return 1;
    default: return 0;
  }
}

// Section and key are joined by a newline and lowercased, so "Song"/"Tempo" and "SONG"/"tempo"
// reach the same entry. DeleteSection relies on the "section\n" prefix this produces.
std::string FakeProfile::Key(const std::string& section, const std::string& key) {
  std::string k = section + "\n" + key;
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
  return k;
}

int FakeProfile::GetProfileInt(const std::string& section, const std::string& key, int def) const {
  auto it = m_values.find(Key(section, key));
  if (it == m_values.end()) return def;
  // stoll reads a leading number and ignores what follows, so "12x" gives 12. A value with no
  // number, or one outside long long, gives 0 rather than def. The cast then narrows anything
  // beyond int.
  try {
    return static_cast<int>(std::stoll(it->second));
  } catch (...) {
    return 0;
  }
}

std::string FakeProfile::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& def) const {
  auto it = m_values.find(Key(section, key));
  return it == m_values.end() ? def : it->second;
}

bool FakeProfile::WriteProfileInt(const std::string& section, const std::string& key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}

bool FakeProfile::WriteProfileString(const std::string& section, const std::string& key,
                                     const std::string& value) {
  // With failWrites set, nothing is recorded or stored.
  if (failWrites) return false;
  // The record keeps the caller's spelling; only the lookup key is lowercased.
  writes.push_back(section + "/" + key + "=" + value);
  m_values[Key(section, key)] = value;
  return true;
}

bool FakeProfile::DeleteSection(const std::string& section) {
  if (failWrites) return false;
  // The prefix is "section\n", so deleting "a" leaves keys of section "ab".
  std::string prefix = Key(section, "");
  for (auto it = m_values.begin(); it != m_values.end();) {
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? m_values.erase(it) : std::next(it);
  }
  // The deletion is recorded even when no key matched.
  writes.push_back(section + "/*deleted*");
  return true;
}

// A plain message is recorded like a detailed one, with an empty detail.
int FakeMessages::ShowMessage(int id, const FormatArgs& args) {
  return ShowMessageWithDetail(id, args, {});
}

int FakeMessages::ShowMessageWithDetail(int id, const FormatArgs& args, const std::string& detail) {
  std::lock_guard<std::mutex> lock(m_mutex);
  shown.push_back({id, args, {}, 0, detail});
  // An empty script answers 1, the first button.
  if (answers.empty()) return 1;
  int a = answers.front();
  answers.pop_front();
  return a;
}

int FakeMessages::DoMessageBoxUnlessBatch(int defaultAnswer, const std::string& text, unsigned style,
                                          int) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // In batch mode the default comes back without recording the box or using up a scripted answer.
  // Without settings, batch mode never applies.
  if (settings && settings->batchMode) return defaultAnswer;
  shown.push_back({0, {}, text, style, {}});
  // Unlike ShowMessage, an empty script gives the caller's default here.
  if (answers.empty()) return defaultAnswer;
  int a = answers.front();
  answers.pop_front();
  return a;
}

void FakeMessages::AddAccessLog(int id, const std::string& detail, const FormatArgs& args) {
  log.push_back({id, detail, args});
}

std::vector<int> FakeMessages::ShownIds() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<int> ids;
  for (const auto& m : shown) ids.push_back(m.id);
  return ids;
}

// The throw flag is dropped; a throwing entry just gives 0.
uint32_t FakeBinder::Convert(CnvParam& param, int kind, int direction) {
  bool threw = false;
  return ConvertTellingThrow(param, kind, direction, threw);
}

uint32_t FakeBinder::ConvertTellingThrow(CnvParam& param, int kind, int direction, bool& threw) {
  threw = false;
  // Every call is recorded, even for an unknown kind or a bad direction.
  calls.emplace_back(kind, direction);
  auto it = plugins.find(kind);
  if (it == plugins.end()) return 0;
  // Any direction but 0 selects `to`; the next check then refuses directions other than 0 and 1.
  const Entry& e = direction == 0 ? it->second.from : it->second.to;
  if (!e || (direction != 0 && direction != 1)) return 0;
  try {
    return e(param);
  } catch (...) {
    threw = true;
    return 0;
  }
}

uint32_t FakeBinder::ConvertAndGetReport(CnvParam& param, int kind, int direction,
                                         uint32_t& report, uint32_t& reportStatus) {
  // The status starts as failed, so it stays failed when the conversion fails or the kind has no
  // report entry.
  reportStatus = CNVERR_FAILED;
  const uint32_t result = Convert(param, kind, direction);
  if (!IsConvertSuccess(result)) return result;
  // Only kinds whose conversion succeeded are listed, whether or not they have a report entry.
  reportCalls.push_back(kind);
  auto it = plugins.find(kind);
  if (it == plugins.end() || !it->second.report) return result;
  try {
    // A throwing report entry leaves the status failed; the report word may already be written.
    reportStatus = it->second.report(report);
  } catch (...) {
    reportStatus = CNVERR_FAILED;
  }
  return result;
}

// Gives 1 only when the kind has an entry for that direction.
int FakeBinder::IsAvailable(int kind, int direction) {
  auto it = plugins.find(kind);
  if (it == plugins.end()) return 0;
  if (direction == 0) return it->second.from ? 1 : 0;
  if (direction == 1) return it->second.to ? 1 : 0;
  return 0;
}

uint32_t FakeBinder::GetVersion(int kind) {
  auto it = plugins.find(kind);
  return it == plugins.end() ? 0 : it->second.version;
}

int FakeBoardCommands::SendVoice(const CVoiceItem& item, int option) {
  // The item's address is recorded, so tests compare identity. It is dereferenced only if the item
  // still lives.
  calls.push_back({"SendVoice", {option}, &item, {}});
  return 1;
}

int FakeBoardCommands::SendBankVoices(const CVoiceItem& item) {
  calls.push_back({"SendBankVoices", {}, &item, {}});
  return 1;
}

int FakeBoardCommands::SendVoiceItem(const CStreamPCMSlot& slot) {
  calls.push_back({"SendVoiceItem", {}, &slot, {}});
  return 1;
}

int FakeBoardCommands::SendBoardCommand07(int value) {
  // Values above 2 are recorded with no bytes and answered 0. Smaller ones, negatives included,
  // are sent as a command.
  if (value > 2) {
    calls.push_back({"SendBoardCommand07", {value}, nullptr, {}});
    return 0;
  }
  return Command("SendBoardCommand07", 0x07, value);
}

int FakeBoardCommands::SendBoardData0C(int kind, const uint8_t* data, uint32_t size) {
  std::vector<uint8_t> block;
  // Null data records an empty block but keeps the given size among the values.
  if (data) block.assign(data, data + size);
  calls.push_back({"SendBoardData0C", {kind, static_cast<int>(size)}, nullptr, std::move(block)});
  return 1;
}

int FakeBoardCommands::Command(const char* name, uint8_t command, int value) {
  // value & 0x7F keeps the data byte below 0x80: 130 is sent as 2, while the recorded value stays
  // 130.
  std::vector<uint8_t> message = {0xF0, 0x43, 0x79, 0x06, 0x7F, command,
                                  static_cast<uint8_t>(value & 0x7F), 0xF7};
  calls.push_back({name, {value}, nullptr, std::move(message)});
  return 1;
}

std::vector<std::string> FakeBoardCommands::CallNames() const {
  std::vector<std::string> names;
  for (const auto& c : calls) names.push_back(c.name);
  return names;
}

// The option is recorded before `write` runs. `result` is returned whatever `write` did.
int FakeKZ1Export::ConvertToKZ1(CMemStream& stream, int option, const SongOutputRecord&) {
  options.push_back(option);
  if (write) write(stream);
  return result;
}

std::vector<std::string> FakeConverterReports::Names() const {
  std::vector<std::string> names;
  for (const auto& c : calls) names.push_back(c.name);
  return names;
}

std::vector<RecordedPost> FakeNotifySink::Posts() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_posts;
}

std::vector<RecordedPost> FakeNotifySink::PostsOf(uint32_t message) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<RecordedPost> out;
  for (const RecordedPost& post : m_posts)
    if (post.message == message) out.push_back(post);
  return out;
}

std::vector<RecordedPost> FakeNotifySink::TakeAll() {
  // The lock is held only for the swap. Taken runs for each post after it is released, while
  // m_posts keeps the full history.
  std::deque<RecordedPost> taken;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_waiting);
  }
  for (const RecordedPost& post : taken) Taken(post.message);
  return {taken.begin(), taken.end()};
}

bool FakeNotifySink::WaitForPosts(size_t count, int ms) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate is checked under the lock first, so enough earlier posts return true at once. A
  // timeout gives false.
  return m_posted.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_posts.size() >= count; });
}

// Each delivery goes both to the history and to the waiting queue. The coalesced flag is ignored,
// and waiters are woken.
void FakeNotifySink::Deliver(uint32_t message, intptr_t wParam, intptr_t lParam, bool) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_posts.push_back({message, wParam, lParam});
  m_waiting.push_back({message, wParam, lParam});
  m_posted.notify_all();
}

// The fakes are declared before m_scope, so they are built before it installs them and destroyed
// after it goes.
FakeHost::FakeHost()
    : m_scope(HostServices{&settings, &profile, &messages, &binder, &ui, &board, &kz1Export,
                           &registry, &reports, &notify}) {
  // This lets settings.batchMode reach DoMessageBoxUnlessBatch.
  messages.settings = &settings;
}

FakeHost::~FakeHost() = default;

}  // namespace platform
