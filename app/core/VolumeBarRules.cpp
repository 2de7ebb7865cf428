// The volume bar's rules without its window.
#include "app/core/VolumeBarRules.h"

#include <algorithm>
#include <cctype>

#include "app/core/MainFrameTables.h"
#include "app/core/SettingKeys.h"
#include "platform/host/HostServices.h"

namespace volumebar {

// Stops at the first non-digit, so "20dB" gives 20 and "x5" gives 0. Only the low 16 bits are
// compared with 31: "45" gives 31 with showMax set.
LevelText ReadLevelText(const std::string& text) {
  uint32_t number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    number = number * 10 + static_cast<uint32_t>(c - '0');
    // Stopping once past 1677721 keeps the total far inside 32 bits.
    if (number > 0xFFFFFFu / 10) break;
  }
  LevelText out;
  if ((number & 0xFFFF) > kLevelMax) {
    out.value = kLevelMax;
    out.showMax = true;
  } else {
    out.value = static_cast<int>(number & 0xFFFF);
  }
  return out;
}

// Profiles with no case of their own, such as 0, take the preset's master.
MasterRule MasterRuleFor(int outputProfile) {
  switch (outputProfile) {
    case 1:
    case 7: return MasterRule::kHundredWithoutSong;
    case 4:
    case 6: return MasterRule::kKeep;
    default: return MasterRule::kFromPreset;
  }
}

// All four modes share the default range: 0 to 31, starting at 31.
std::optional<LevelRange> LevelRangeFor(int chipMode) {
  if (chipMode == 1 || chipMode == 2 || chipMode == 3 || chipMode == 5) return LevelRange{};
  return std::nullopt;
}

// The stored text must be a case-insensitive prefix of a name: "def" matches "Default", "Defaults"
// does not, and an empty text matches the first entry.
int PresetIndexOf(const std::string& stored) {
  const auto startsWith = [&stored](const std::string& name) {
    if (stored.size() > name.size()) return false;
    return std::equal(stored.begin(), stored.end(), name.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  const std::vector<std::string> names = mainframe::VolumePresetNames();
  const auto it = std::find_if(names.begin(), names.end(), startsWith);
  return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

bool PresetHoldsMaster(int outputProfile) {
  return outputProfile != 1 && outputProfile != 4 && outputProfile != 6 && outputProfile != 7;
}

std::string PresetSection(const std::string& name) { return std::string(profile_keys::kVolume) + "\\" + name; }

// "Default" never reads the profile. Other names fall back per key to the same defaults, 100 and
// 31.
Levels ReadPreset(const std::string& name, int outputProfile) {
  Levels levels;
  if (name == kDefaultPreset) return levels;
  platform::IProfile& profile = platform::profile();
  const std::string section = PresetSection(name);
  if (outputProfile == 2 || outputProfile == 3 || outputProfile == 5 || outputProfile == 8)
    levels.mv = profile.GetProfileInt(section, "MV", kDefaultMaster);
  levels.hp = profile.GetProfileInt(section, "HP", kLevelMax);
  levels.sp = profile.GetProfileInt(section, "SP", kLevelMax);
  levels.eq = profile.GetProfileInt(section, "EQ", kLevelMax);
  return levels;
}

// The name is recorded as the chosen preset before its levels are written, one key each.
void StorePreset(const std::string& name, int outputProfile, const Levels& levels) {
  WriteProfileSetting(profile_keys::kVolumePreset, name);
  platform::IProfile& profile = platform::profile();
  const std::string section = PresetSection(name);
  if (PresetHoldsMaster(outputProfile)) profile.WriteProfileInt(section, "MV", levels.mv);
  profile.WriteProfileInt(section, "SP", levels.sp);
  profile.WriteProfileInt(section, "HP", levels.hp);
  profile.WriteProfileInt(section, "EQ", levels.eq);
}

}  // namespace volumebar
