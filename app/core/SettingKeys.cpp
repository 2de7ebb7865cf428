// Every key of the settings profile and of "Trillot.ini" with its default, and their readers.
#include "app/core/SettingKeys.h"

#include "app/CnvParam.h"
#include "platform/host/HostServices.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Format.h"

namespace profile_keys {

// Built once, on the first call, into a function-local static, so the same list comes back on
// every call and the reference stays valid for the whole run; it holds 26 integer keys.
const std::vector<ProfileIntKey>& AllIntKeys() {
  static const std::vector<ProfileIntKey> keys = {
      kOutputType,      kOutputTypeAtStart, kTrMode,        kCOMPort,       kCOMPortInDialogs,
      kModeSetting,     kStreamPCMReserve,  kOutputFormat,  kOutputFormatKZ12, kMIDIDeviceOut,
      kMIDIDeviceThruIn, kMIDIDeviceThruOut, kOriginPch,    kOriginNote,    kBlinkLED,
      kBlinkMTR,        kCopyStatus,        kEditStatus,    kDensWidth,     kMasterVolume,
      kFMMMode,         kVolumeMV,          kCodeTypeKORVAN, kCodeTypeVELKPhrase, kCodeTypeVELK,
      kCodeTypeDoCoMo,
  };
  return keys;
}

// The five string keys, built once in the same way as the integer list.
const std::vector<ProfileStringKey>& AllStringKeys() {
  static const std::vector<ProfileStringKey> keys = {
      kDefDirInput, kDefDirOutput, kDefDirSound, kDefDirVoice, kVolumePreset,
  };
  return keys;
}

}  // namespace profile_keys

// Each key carries its own section, name and default, so every reader of the same key gets the
// same fallback.
int ReadProfileSetting(const ProfileIntKey& key) {
  return platform::profile().GetProfileInt(key.section, key.key, key.def);
}

std::string ReadProfileSetting(const ProfileStringKey& key) {
  return platform::profile().GetProfileString(key.section, key.key, key.def);
}

// Returns what the profile store's write reports, so a failed write reaches the caller.
bool WriteProfileSetting(const ProfileIntKey& key, int value) {
  return platform::profile().WriteProfileInt(key.section, key.key, value);
}

bool WriteProfileSetting(const ProfileStringKey& key, const std::string& value) {
  return platform::profile().WriteProfileString(key.section, key.key, value);
}

// The bits come from the profile's current ModeSetting value, read again on each call rather than
// cached.
uint32_t CurrentVoiceModeBits() { return VoiceModeBits(ReadProfileSetting(profile_keys::kModeSetting)); }

// Kinds 0 to 3 are the input, output, sound and voice folders; any other kind gives an empty
// string without touching the profile.
std::string GetDefaultDir(int kind) {
  switch (kind) {
    case 0: return ReadProfileSetting(profile_keys::kDefDirInput);
    case 1: return ReadProfileSetting(profile_keys::kDefDirOutput);
    case 2: return ReadProfileSetting(profile_keys::kDefDirSound);
    case 3: return ReadProfileSetting(profile_keys::kDefDirVoice);
    default: return {};
  }
}

namespace {

// Values are read through a 256-character buffer: a longer one is cut before its number is taken.
constexpr size_t kIniValueChars = 255;

// The value is read from the kSetting section with `def` as the fallback and cut to 255 characters
// before parsing, so a 300-character value is parsed from its first 255 characters only.
int ReadIniNumber(const platform::IniFile& ini, const char* key, const char* def) {
  std::string text = ini.GetString(profile_keys::kSetting, key, def);
  if (text.size() > kIniValueChars) text.resize(kIniValueChars);
  return platform::ParseDecimal(text);
}

}  // namespace

// With no KZMode key, the empty default is what goes to ParseDecimal.
int ReadIniChipMode(const platform::IniFile& ini) { return ReadIniNumber(ini, "KZMode", ""); }

// With no MakerID key, the default text "1" is parsed, so the maker id starts as 1.
int ReadIniMakerID(const platform::IniFile& ini) { return ReadIniNumber(ini, "MakerID", "1"); }
