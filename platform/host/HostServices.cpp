// The installed host services and the headless defaults used when none are installed.
#include "platform/host/HostServices.h"

#include <cstdio>
#include <map>

#include "platform/io/FileIo.h"
#include "platform/io/Paths.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"

namespace platform {
namespace {

// Answers for a run with no settings installed: chip mode 3, output profile 2, maker id 1, master
// volume 100 and batch mode always on. The other numeric settings are 0, whatever arguments are
// passed.
class DefaultSettings final : public IAppSettings {
 public:
  int GetChipMode() const override { return 3; }
  int GetOutputProfile() const override { return 2; }
  int GetMakerID() const override { return 1; }
  int GetInfoCodeType() const override { return 0; }
  int GetInfoCodeTypeDoCoMo() const override { return 0; }
  std::string GetAppDir() const override { return AppDir(); }
  int GetOriginPch() const override { return 0; }
  int GetOriginNote() const override { return 0; }
  int GetProfileOption() const override { return 0; }
  int GetModeParameter(int, int) const override { return 0; }
  int IsKZ5OutputProfile(int) const override { return 0; }
  int GetMasterVolume() const override { return 100; }
  int GetHpVolume() const override { return 0; }
  bool IsBatchMode() const override { return true; }
};

// Keeps values for the run only; the shell installs the real store.
class MemoryProfile final : public IProfile {
 public:
  // Section and key are joined with a newline into one map key, so section "a" with key "b" is
  // looked up as "a\nb". A missing entry gives back def.
  int GetProfileInt(const std::string& section, const std::string& key, int def) const override {
    auto it = m_ints.find(section + "\n" + key);
    return it == m_ints.end() ? def : it->second;
  }
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& def) const override {
    auto it = m_strings.find(section + "\n" + key);
    return it == m_strings.end() ? def : it->second;
  }
  // Always succeeds, and a later write to the same section and key replaces the earlier value.
  // Integers and strings are kept in separate maps, so one section and key can hold one of each.
  bool WriteProfileInt(const std::string& section, const std::string& key, int value) override {
    m_ints[section + "\n" + key] = value;
    return true;
  }
  bool WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value) override {
    m_strings[section + "\n" + key] = value;
    return true;
  }
  bool DeleteSection(const std::string&) override { return true; }

 private:
  std::map<std::string, int> m_ints;
  std::map<std::string, std::string> m_strings;
};

class StderrMessages final : public IUserMessages {
 public:
  // Only the id reaches standard error and the arguments are dropped. It returns 1, the OK button,
  // so callers go on as if the user accepted.
  int ShowMessage(int id, const FormatArgs&) override {
    std::fprintf(stderr, "Trillot: message %d\n", id);
    return 1;
  }
  // Shows no box: the caller's default answer comes straight back.
  int DoMessageBoxUnlessBatch(int defaultAnswer, const std::string&, unsigned, int) override {
    return defaultAnswer;
  }
  void AddAccessLog(int, const std::string&, const FormatArgs&) override {}
};

// With no plug-in loader, every conversion gives 0, which the interface reads as a plug-in that
// could not be called.
class NoBinder final : public IConverterBinder {
 public:
  uint32_t Convert(CnvParam&, int, int) override { return 0; }
  // 0x80000000 is the interface's value for "no report call made". The report argument is left as
  // the caller set it.
  uint32_t ConvertAndGetReport(CnvParam&, int, int, uint32_t&, uint32_t& reportStatus) override {
    reportStatus = 0x80000000u;
    return 0;
  }
  int IsAvailable(int, int) override { return 0; }
  uint32_t GetVersion(int) override { return 0; }
};

// Acts as a main window without a board device: HasBoardDevice is false and each send returns 0
// without sending anything.
class NoBoard final : public IBoardCommands {
 public:
  bool HasBoardDevice() const override { return false; }
  int SendVoice(const CVoiceItem&, int) override { return 0; }
  int SendBankVoices(const CVoiceItem&) override { return 0; }
  int SendVoiceItem(const CStreamPCMSlot&) override { return 0; }
  int SendBoardCommand06(int) override { return 0; }
  int SendBoardCommand07(int) override { return 0; }
  int SendBoardData0C(int, const uint8_t*, uint32_t) override { return 0; }
  int SendBoardCommand0D(int) override { return 0; }
  int SendBoardCommand11(int) override { return 0; }
};

class NoKZ1Export final : public IKZ1Export {
 public:
  // Returns 0, the interface's failure, and leaves the stream as it came.
  int ConvertToKZ1(CMemStream&, int, const SongOutputRecord&) override { return 0; }
};

// Shows nothing. Notes and playback questions pass with 1, and ReportConvertResult gives 0, the
// value for nothing shown.
class SilentReports final : public IConverterReports {
 public:
  int ReportConvertResult(int, uint32_t, uint32_t) override { return 0; }
  int ReportConverterNotes(int, uint32_t) override { return 1; }
  // Results 0 to 0x7FFFFFFF give 1. 0x80000000 and above give 0, as the interface asks.
  int ReportConverterNotesShort(uint32_t result) override { return result < 0x80000000u ? 1 : 0; }
  int ReportMobilePlaybackNotes(uint32_t) override { return 1; }
};

// Nothing to post to before a shell installs its sink.
class NoMainWindowSink final : public NotifySink {
 protected:
  void Deliver(uint32_t, intptr_t, intptr_t, bool) override {}
};

// One instance of each default. The plain IUiHooks serves as it is, since each of its hooks has a
// body of its own. The registry starts with every pointer null.
struct Defaults {
  DefaultSettings settings;
  MemoryProfile profile;
  StderrMessages messages;
  NoBinder binder;
  IUiHooks ui;
  NoBoard board;
  NoKZ1Export kz1Export;
  DocumentRegistry registry;
  SilentReports reports;
  NoMainWindowSink notify;
};

// Being a function-local static, the defaults are built on the first call, whatever order the
// other files' statics are built in.
Defaults& defaults() {
  static Defaults d;
  return d;
}

// The current set. Its pointers start null, so every accessor falls back to the defaults until a
// ScopedHost installs something.
HostServices& installed() {
  static HostServices services;
  return services;
}

}  // namespace

HostServices& host() { return installed(); }
// Each accessor chooses per service: an installed pointer wins, else the default, so a host may
// install only some services.
IAppSettings& settings() { return installed().settings ? *installed().settings : defaults().settings; }
IProfile& profile() { return installed().profile ? *installed().profile : defaults().profile; }
IUserMessages& messages() { return installed().messages ? *installed().messages : defaults().messages; }

void NoteFileFailure(const FileError& error) { NoteFileFailure(error.path, error.Reason()); }

// The line goes to NoteForBatch, which the interface says only batch conversion prints. Its format
// is the "batch.fileError" text, with "%s: %s." as the fallback.
void NoteFileFailure(const std::string& path, const std::string& reason) {
  messages().NoteForBatch(
      Format(TextOr("batch.fileError", "%s: %s."), PrintableName(path), PrintableName(reason)));
}
IConverterBinder& binder() { return installed().binder ? *installed().binder : defaults().binder; }
IUiHooks& ui() { return installed().ui ? *installed().ui : defaults().ui; }
IBoardCommands& board() { return installed().board ? *installed().board : defaults().board; }
IKZ1Export& kz1Export() {
  return installed().kz1Export ? *installed().kz1Export : defaults().kz1Export;
}
DocumentRegistry& registry() {
  return installed().registry ? *installed().registry : defaults().registry;
}

IConverterReports& reports() {
  return installed().reports ? *installed().reports : defaults().reports;
}
INotifySink& notify() { return installed().notify ? *installed().notify : defaults().notify; }

// Copies the whole current set before replacing it, and the destructor puts that copy back, so
// nested scopes unwind in order. A service left null in services falls back to its default even if
// an outer scope had installed one.
ScopedHost::ScopedHost(const HostServices& services) : m_previous(installed()) {
  installed() = services;
}

ScopedHost::~ScopedHost() { installed() = m_previous; }

}  // namespace platform
