// The per-user settings profile, kept as an INI file of our own.
#include "platform/settings/IniProfileStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/io/FileIo.h"
#include "platform/io/Paths.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Escape.h"
#include "platform/text/Format.h"

namespace platform {
namespace {

// Our own store holds a few hundred short lines; a bigger file is not ours.
constexpr off_t kMaxProfileBytes = 16 << 20;

// An unset variable and one set to the empty string both give the empty string, so callers treat
// an empty value as unset.
std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The whole text as a signed decimal, wrapped to 32 bits as a DWORD value reads; else nothing.
std::optional<int> ParseStoredInt(const std::string& text) {
  // The text must be an optional sign followed only by digits; an empty text, a lone sign or any
  // other character (a space included) gives nothing. Digits accumulate in unsigned 32-bit
  // arithmetic, so the result is the number modulo 2^32: "-5" becomes 0u - 5 and casts back to -5,
  // and "3000000000" reads as -1294967296.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Quoting is needed when the value begins or ends with a space or tab, or begins with '"'.
// Otherwise DecodeValue would strip a value such as "a", quotes included, down to a.
bool NeedsQuotes(const std::string& value) {
  if (value.empty()) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return blank(value.front()) || blank(value.back()) || value.front() == '"';
}

/// Says that the file is left alone: `key` names the line, `english` is its text.
void Warn(const std::string& path, const char* key, const char* english) {
  // The translated line, or the English fallback, gets the printable path inserted and goes to
  // stderr.
  const std::string line = Format(TextOr(key, english), PrintableName(path));
  std::fprintf(stderr, "Trillot: %s\n", line.c_str());
}

void WarnUnreadable(const std::string& path) {
  Warn(path, "program.settingsUnreadable",
       "the settings file %s cannot be read; it is left as it is and the settings of this run are not saved.");
}

}  // namespace

// Load runs before the object is shared, so it takes no lock.
IniProfileStore::IniProfileStore(std::string path) : m_path(std::move(path)) { Load(); }

// The result is dropped; writes held for a file that is never written are lost here.
IniProfileStore::~IniProfileStore() { Flush(); }

// A clean store returns true without touching the disk; a failed Save leaves m_dirty set, so a
// later Flush tries again.
bool IniProfileStore::Flush() {
  std::lock_guard lock(m_mutex);
  if (!m_dirty) return true;
  if (!Save()) return false;
  m_dirty = false;
  return true;
}

// The lock is released before Flush because Flush takes the same non-recursive mutex itself.
void IniProfileStore::SetDeferred(bool deferred) {
  {
    std::lock_guard lock(m_mutex);
    m_deferred = deferred;
  }
  if (!deferred) Flush();
}

// Called with m_mutex held. While deferred it reports only whether the file may ever be written. A
// failed immediate Save keeps m_dirty set for the next Flush.
bool IniProfileStore::Changed() {
  m_dirty = true;
  if (m_deferred) return m_writable;
  if (!Save()) return false;
  m_dirty = false;
  return true;
}

// With neither XDG_CONFIG_HOME nor HOME set, the result is the relative path
// ./.config/KORVAN/Trillot.conf.
std::string IniProfileStore::DefaultPath() {
  if (std::string p = Environment("TRILLOT_PROFILE"); !p.empty()) return p;
  std::string base = Environment("XDG_CONFIG_HOME");
  if (base.empty()) {
    std::string home = Environment("HOME");
    base = (home.empty() ? std::string(".") : home) + "/.config";
  }
  return base + "/KORVAN/Trillot.conf";
}

void IniProfileStore::Load() {
  struct stat st {};
  if (::stat(m_path.c_str(), &st) != 0) {
    // A missing file or parent is an empty, writable store; any other stat error, such as a
    // permission error, makes the store unwritable.
    if (errno != ENOENT && errno != ENOTDIR) {
      m_writable = false;
      WarnUnreadable(m_path);
    }
    return;
  }
  // Directories, devices and FIFOs are refused, as is anything larger than 16 << 20 = 16777216
  // bytes.
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes) {
    m_writable = false;
    Warn(m_path, "program.settingsNotSettings",
         "the settings file %s is not a settings file; it is left as it is and the settings of this run are not "
         "saved.");
    return;
  }
  auto bytes = ReadWholeFile(m_path);
  if (!bytes) {
    m_writable = false;
    WarnUnreadable(m_path);
    return;
  }
  IniDocument::Parsed parsed = IniDocument::Parse(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (parsed.faults > 0) {
    // Reading what we can would lose the rest on the next write: keep the file whole instead.
    m_writable = false;
    Warn(m_path, "program.settingsMalformed",
         "the settings file %s is malformed; it is left as it is and the settings of this run are not saved.");
    return;
  }
  m_document = std::move(parsed.document);
  // The exact bytes read are kept, so Save can skip writing when the serialized text matches them.
  // A file whose formatting differs from Serialize's output is rewritten on the first save.
  m_onDisk.emplace(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

bool IniProfileStore::Save() {
  if (!m_writable) return false;
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(m_path).parent_path();
  // A failure to create the directories is ignored here and shows up as a failed WriteFileAtomic.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string text = m_document.Serialize();
  // Every start writes the same settings again: an unchanged file costs no write and no fsync.
  if (m_onDisk && *m_onDisk == text) return true;
  if (!WriteFileAtomic(m_path, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    return false;
  // m_onDisk changes only after the file was written, so a failed write is retried rather than
  // skipped as unchanged.
  m_onDisk = std::move(text);
  return true;
}

std::string IniProfileStore::EncodeValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      // In an unquoted value, a '"' can stay bare because DecodeValue strips only an outer pair
      // that both begins and ends the text.
      out += NeedsQuotes(value) ? "\\\"" : "\"";
    } else if (const std::string_view escape = ShortEscape(c); !escape.empty()) {
      out += escape;
    } else {
      out += c;
    }
  }
  return NeedsQuotes(value) ? "\"" + out + "\"" : out;
}

std::string IniProfileStore::DecodeValue(const std::string& stored) {
  std::string_view s = stored;
  // Only one outer pair is stripped, and only when there are at least two characters, so a lone
  // '"' stays as it is.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the text is kept literally.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      // An unknown escape keeps its backslash: a hand-written C:\dir reads back unchanged.
      default:
        out += '\\';
        out += e;  // a hand-written backslash stays as it is
    }
  }
  return out;
}

int IniProfileStore::GetProfileInt(const std::string& section, const std::string& key,
                                   int def) const {
  std::lock_guard lock(m_mutex);
  const std::string* stored = m_document.Find(section, key);
  if (!stored) return def;
  // The stored text is decoded first, so a quoted "42" reads as 42.
  return ParseStoredInt(DecodeValue(*stored)).value_or(def);
}

std::string IniProfileStore::GetProfileString(const std::string& section, const std::string& key,
                                              const std::string& def) const {
  std::lock_guard lock(m_mutex);
  const std::string* stored = m_document.Find(section, key);
  return stored ? DecodeValue(*stored) : def;
}

bool IniProfileStore::WriteProfileInt(const std::string& section, const std::string& key,
                                      int value) {
  // std::to_string writes plain decimal, which ParseStoredInt reads back exactly.
  return WriteProfileString(section, key, std::to_string(value));
}

bool IniProfileStore::WriteProfileString(const std::string& section, const std::string& key,
                                         const std::string& value) {
  // Invalid names are refused before any change, so nothing is stored for them.
  if (!IniDocument::IsValidSectionName(section) || !IniDocument::IsValidKeyName(key)) return false;
  std::lock_guard lock(m_mutex);
  m_document.Set(section, key, EncodeValue(value));
  return Changed();
}

bool IniProfileStore::DeleteSection(const std::string& section) {
  std::lock_guard lock(m_mutex);
  // Deleting a section that does not exist counts as success and writes nothing.
  if (!m_document.EraseSection(section)) return true;
  return Changed();
}

}  // namespace platform
