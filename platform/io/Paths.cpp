// The program's folder and case-insensitive file lookup in it.
#include "platform/io/Paths.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/text/Escape.h"

namespace platform {

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string AppDir() {
  if (const char* env = std::getenv("TRILLOT_APP_DIR"); env && *env) {
    std::string dir(env);
    if (dir.back() != '/') dir += '/';
    return dir;
  }
  std::string exe = ExecutablePath();
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return "./";
  return exe.substr(0, slash + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

namespace {

/// The length of the well-formed UTF-8 character of more than one byte at `at`; 0 when the
/// bytes there are none (a stray continuation byte, an overlong form, a surrogate, a code point
/// above U+10FFFF, a character cut short).
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;  // the range of the second byte; the others are 0x80..0xBF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

void AppendByteEscape(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    const char c = name[at];
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      if (c == '\\') {
        out += "\\\\";
      } else if (const std::string_view escape = ShortEscape(c); !escape.empty()) {
        out += escape;
      } else if (b < 0x20 || b == 0x7F) {
        AppendByteEscape(out, b);
      } else {
        out += c;
      }
      ++at;
      continue;
    }
    const size_t length = Utf8Length(name, at);
    // U+0080..U+009F, C2 80..C2 9F, are controls too: U+009B starts a terminal's commands.
    const bool control = length == 2 && b == 0xC2 && static_cast<unsigned char>(name[at + 1]) <= 0x9F;
    if (length == 0 || control) {
      // A byte of no character, or each byte of a control, as the byte it is.
      const size_t bytes = length == 0 ? 1 : length;
      for (size_t i = 0; i < bytes; ++i) AppendByteEscape(out, static_cast<unsigned char>(name[at + i]));
      at += bytes;
      continue;
    }
    out.append(name.substr(at, length));
    at += length;
  }
  return out;
}

std::string FindCaseInsensitive(const std::string& dir, const std::string& name) {
  std::string exact = JoinPath(dir, name);
  if (::access(exact.c_str(), F_OK) == 0) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!d) return {};
  while (dirent* e = ::readdir(d.get())) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) return JoinPath(dir, e->d_name);
  }
  return {};
}

}  // namespace platform
