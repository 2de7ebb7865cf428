// Loads a converter plug-in by kind for one operation and calls its entry points.
#include "app/core/ConverterDll.h"

#include <iterator>
#include <memory>

#include "platform/dynlib/LibraryLocator.h"
#include "platform/host/HostServices.h"
#include "platform/io/Paths.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"

namespace {

// Kind 19 is the last entry of kDllNames; chip mode 5 swaps its name in DllName.
constexpr int kCheckerKind = 19;
constexpr int kBusyConverting = 0;

// Indexed by kind: 20 names for kinds 0 to 19.
constexpr const char* kDllNames[] = {
    "Midigate1.DLL",      "Velkgate1.DLL",        "Basegate1.DLL",         "Imelgate1.DLL",
    "Midigate2.DLL",      "Velkgate2.DLL",        "Imelgate2.DLL",         "Midigate.DLL",
    "Velkgate.DLL",       "Hardgate.DLL",         "Imelgate.DLL",          "Imelgate_N.DLL",
    "Imelgate_F.DLL",     "Imelgate_S.DLL",       "Imelphrasegate.DLL",    "Imelphrasegate_N.DLL",
    "Imelphrasegate_SO.DLL", "Phrasegate.DLL",    "Velkgate3.DLL",         "Polyscan.DLL",
};

/// Why a plug-in did not load: the loader's reason, or that it is not in the program's folder.
/// The folder and the loader's reason may hold any name: printed escaped, as names are.
std::string LoadFailureReason(const std::string& loaderReason) {
  // When the loader gave no reason, the library was not located at all, so the note names the
  // program's folder.
  if (!loaderReason.empty()) return platform::PrintableName(loaderReason);
  return platform::Format(platform::TextOr("batch.pluginNotInFolder", "it is not in %s"),
                          platform::PrintableName(platform::settings().GetAppDir()));
}

}  // namespace

std::string CConverterDll::DllName(int kind, int chipMode) {
  // Kinds outside 0 to 19 give an empty name, and every caller then stops before loading.
  if (kind < 0 || kind >= static_cast<int>(std::size(kDllNames))) return {};
  if (kind == kCheckerKind && chipMode == 5) return "Polyscan5.dll";
  return kDllNames[kind];
}

std::string CConverterDll::DllName(int kind) { return DllName(kind, platform::settings().GetChipMode()); }

std::string CConverterDll::EntryName(int direction) {
  switch (direction) {
    case 0: return "CnvFrom";
    case 1: return "CnvTo";
    default: return {};
  }
}

// The held library is closed first, so a failed load leaves none open. m_loadError is set only
// when the file was located but could not be opened.
bool CConverterDll::Load(const std::string& dllName) {
  m_library.Close();
  m_loadError.clear();
  std::string path = platform::LocateLibrary(dllName, platform::settings().GetAppDir());
  if (path.empty()) return false;
  if (m_library.Open(path)) return true;
  m_loadError = m_library.LastError();
  return false;
}

uint32_t CConverterDll::Convert(CnvParam* param, uint32_t /*paramSize*/, int kind, int direction) {
  // Reset at every call, so Threw describes only this Convert, even when it returns early.
  m_threw = false;
  std::string dll = DllName(kind);
  std::string entryName = EntryName(direction);
  // These early returns come before Load, so the library held from an earlier call stays open.
  if (dll.empty() || entryName.empty() || !param) return 0;
  if (!Load(dll)) {
    NoteUnusable(dll, LoadFailureReason(m_loadError));
    return 0;
  }
  auto entry = m_library.Function<CnvEntryFunc>(entryName.c_str());
  if (!entry) {
    NoteUnusable(
        dll, platform::Format(platform::TextOr("batch.pluginNoEntry", "it has no %s"), entryName));
    return 0;
  }
  // The busy token lives until Convert returns, including through the catch, so the picture shows
  // only while the entry runs.
  std::unique_ptr<platform::IUiToken> busy = platform::ui().ShowBusyPicture(kBusyConverting);
  // Plug-ins take the record size of this build, whatever the caller passed (20 on the old target).
  try {
    return entry(param, kCnvParamSize);
  } catch (...) {
    m_threw = true;
    return 0;
  }
}

void CConverterDll::NoteUnusable(const std::string& dllName, const std::string& reason) const {
  const std::string file = platform::SharedObjectName(dllName);
  platform::messages().NoteForBatch(platform::Format(
      platform::TextOr("batch.pluginMissing", "The plug-in %s can not be loaded: %s."),
      platform::PrintableName(file), reason));
}

// Loading replaces any library an earlier Convert left open, so a later GetReport then asks this
// one.
int CConverterDll::IsAvailable(int kind, int direction) {
  std::string dll = DllName(kind);
  if (dll.empty() || !Load(dll)) return 0;
  std::string entryName = EntryName(direction);
  return !entryName.empty() && m_library.Symbol(entryName.c_str()) ? 1 : 0;
}

uint32_t CConverterDll::GetVersion(int kind) {
  std::string dll = DllName(kind);
  if (dll.empty() || !Load(dll)) return 0;
  auto version = m_library.Function<GetKZxVersionFunc>("GetKZxVersion");
  if (!version) return 0;
  try {
    return version();
  } catch (...) {
    return 0;
  }
}

int CConverterDll::GetVersionText(int kind, std::string& text) {
  // Only the low 16 bits count, and the lowest nibble is dropped. Example: 0x00011234 gives
  // "1.2.3". A version of 0x0000000F also gives "0.0.0", not empty text.
  uint32_t v = GetVersion(kind) & 0xFFFFu;
  text = v == 0 ? std::string() : platform::Format("%d.%d.%d", (v >> 12) & 0xF, (v >> 8) & 0xF, (v >> 4) & 0xF);
  return 1;
}

uint32_t CConverterDll::GetReport(uint32_t* report, int /*unused*/, int kind) {
  // No load happens here: the report comes from whatever library is held, and kind is only checked
  // to be named.
  if (DllName(kind).empty() || !m_library.IsOpen() || !report) return CNVERR_FAILED;
  auto entry = m_library.Function<GetKZxCnvReportFunc>("GetKZxCnvReport");
  if (!entry) return CNVERR_FAILED;
  try {
    return entry(report, sizeof(uint32_t));
  } catch (...) {
    return CNVERR_FAILED;
  }
}
