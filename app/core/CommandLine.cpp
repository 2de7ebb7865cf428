// The command-line rules: an optional song file, "-COM:n" and "-OUTPUT:name".
#include "app/core/CommandLine.h"

#include "platform/text/Format.h"

namespace {

constexpr size_t kMinComLength = 5;     // "COM:" and at least one character
constexpr size_t kMinOutputLength = 8;  // "OUTPUT:" and at least one character

// Only one leading '-' or '/' is removed, so "--COM:1" becomes "-COM:1" and matches neither
// option.
std::string_view SkipPrefix(std::string_view arg) {
  if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) arg.remove_prefix(1);
  return arg;
}

// "COM:" must be upper case, while the output option takes "OUTPUT:" or "output:" only, not mixed
// case.
bool IsComForm(std::string_view rest) { return rest.size() >= kMinComLength && rest.substr(0, 4) == "COM:"; }

bool IsOutputForm(std::string_view rest) {
  return rest.size() >= kMinOutputLength && (rest.substr(0, 7) == "OUTPUT:" || rest.substr(0, 7) == "output:");
}

}  // namespace

int MatchComOption(std::string_view arg) {
  std::string_view rest = SkipPrefix(arg);
  if (!IsComForm(rest)) return 0;
  // Example: "-COM:3" gives 3. A number of 0, or none, gives 0, which ParseCommandLine treats as
  // not given.
  return platform::ParseDecimal(rest.substr(4));
}

std::optional<std::string> MatchOutputOption(std::string_view arg) {
  std::string_view rest = SkipPrefix(arg);
  if (!IsOutputForm(rest)) return std::nullopt;
  // Example: "/OUTPUT:a.mid" gives "a.mid".
  return std::string(rest.substr(7));
}

bool IsFlagArgument(std::string_view arg) {
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  if (arg[0] == '/') {
    return arg.starts_with("/COM:") || arg.starts_with("/OUTPUT:") || arg.starts_with("/output:");
  }
  return IsComForm(arg) || IsOutputForm(arg);
}

CommandLineInfo ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineInfo info;
  for (const std::string& arg : args) {
    bool taken = false;
    // Once an output is set, later output options are not matched and, unless taken otherwise,
    // land in unused.
    if (info.outputPath.empty()) {
      if (auto name = MatchOutputOption(arg)) {
        info.outputPath = *name;
        taken = true;
      }
    }
    // A port of 0 leaves comPort open, so a later COM option can still set it.
    if (info.comPort == 0) {
      info.comPort = MatchComOption(arg);
      taken = taken || info.comPort != 0;
    }
    // The file test runs last, so an argument already taken as an option still fails
    // IsFlagArgument and is never taken as the song too.
    if (info.fileName.empty() && !arg.empty() && !IsFlagArgument(arg)) {
      info.fileName = arg;
      taken = true;
    }
    if (!taken) info.unused.push_back(arg);
  }
  return info;
}
