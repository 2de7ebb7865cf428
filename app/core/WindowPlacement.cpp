// A window's placement as the profile keeps it under "WindowPosition\<class name>".
#include "app/core/WindowPlacement.h"

#include <iterator>

#include "app/core/SettingKeys.h"
#include "platform/host/HostServices.h"

namespace {

// The class name is appended to the prefix as it stands.
std::string SectionOf(const std::string& windowClassName) {
  return profile_keys::kWindowPositionPrefix + windowClassName;
}

}  // namespace

// The array follows the key table's order, so index i pairs value and key; a failed write leaves
// earlier keys written and later ones untouched.
int SaveWindowPlacement(const std::string& windowClassName, const WindowPlacement& placement) {
  const std::string section = SectionOf(windowClassName);
  const PlacementRect& r = placement.rcNormalPosition;
  // Same order as profile_keys::kPlacementKeys.
  const int values[] = {placement.showCmd,       placement.ptMinPosition.x, placement.ptMinPosition.y,
                        placement.ptMaxPosition.x, placement.ptMaxPosition.y, r.top,
                        r.bottom,                r.left,                    r.right};
  platform::IProfile& profile = platform::profile();
  for (size_t i = 0; i < std::size(values); ++i) {
    if (!profile.WriteProfileInt(section, profile_keys::kPlacementKeys[i], values[i])) return -1;
  }
  return 0;
}

WindowPlacement RestoreWindowPlacement(const std::string& windowClassName, const WindowPlacement& current,
                                       const PlacementRect& windowRect, int defLeft, int defTop,
                                       int defRight, int defBottom) {
  // Both zero means defaulting to the window's size: a rectangle (10,20)-(810,620) gives a right
  // of 800 and a bottom of 600.
  if (defRight == 0 && defBottom == 0) {
    defRight = windowRect.Width();
    defBottom = windowRect.Height();
  }
  const std::string section = SectionOf(windowClassName);
  const platform::IProfile& profile = platform::profile();
  // Each key missing from the section takes its default.
  auto read = [&](const char* key, int def) { return profile.GetProfileInt(section, key, def); };

  WindowPlacement placement = current;
  read("showCmd", 1);
  placement.ptMinPosition = {read("ptMinPositionX", 0), read("ptMinPositionY", 0)};
  placement.ptMaxPosition = {read("ptMaxPositionX", 0), read("ptMaxPositionY", 0)};
  placement.rcNormalPosition.top = read("top", defTop);
  placement.rcNormalPosition.bottom = read("bottom", defBottom);
  placement.rcNormalPosition.left = read("left", defLeft);
  placement.rcNormalPosition.right = read("right", defRight);
  placement.showCmd = kShowHidden;
  return placement;
}

// Reading text rather than numbers lets a stored 0 count as present; only a non-empty left and top
// together count.
bool HasStoredPlacement(const std::string& windowClassName) {
  const std::string section = SectionOf(windowClassName);
  const platform::IProfile& profile = platform::profile();
  return !profile.GetProfileString(section, "left", "").empty() && !profile.GetProfileString(section, "top", "").empty();
}
