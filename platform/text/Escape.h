// The escapes that text written for people or for the settings file shares.
#pragma once

#include <string_view>

namespace platform {

/// The C escape of a line break or tab ("\\n", "\\r", "\\t"); empty for any other character.
inline std::string_view ShortEscape(char c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return {};
  }
}

}  // namespace platform
