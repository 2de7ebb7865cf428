// The program's folder and case-insensitive file lookup in it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Full path of the running executable, or empty when it cannot be read.
std::string ExecutablePath();

/// The program's folder ending in '/': TRILLOT_APP_DIR when set, else the executable's folder.
std::string AppDir();

/// The path of a file named like `name` in `dir`, compared without case; empty when none.
std::string FindCaseInsensitive(const std::string& dir, const std::string& name);

/// Joins a folder and a name with exactly one '/'.
std::string JoinPath(const std::string& dir, const std::string& name);

/// A file name as a message line may show it, so that a name cannot break, forge or hide the
/// lines around it: control characters (C0, DEL and the C1 controls U+0080..U+009F) and bytes
/// that are no UTF-8 escaped as in C ("\n", "\x1b", a C1 control as its two bytes
/// "\xc2\x9b"), and a backslash doubled ("\\"), so that every escape reads one way.
std::string PrintableName(std::string_view name);

}  // namespace platform
