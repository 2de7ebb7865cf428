// The rules the file dialogs' option panels keep, apart from their windows.
#include "app/core/FileDialogRules.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "song/TextCodec.h"

namespace {

// Only trailing blanks and tabs are dropped and leading ones stay, so "Songs (*.mmf)" cut at its
// "(" gives "Songs".
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Every '|' closes a field, so "a||b" gives "a", "", "b". The text after the last '|' is kept only
// when non-empty, so a closing "||" leaves exactly one empty field.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == '|') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& text) {
  const std::vector<std::string> fields = SplitBars(text);
  std::vector<FileFilter> filters;
  // Name and pattern fields alternate; the closing "||" leaves empty fields behind.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    // An empty name field ends the list, so anything after the "||" terminator is never read.
    if (fields[i].empty()) break;
    const size_t paren = fields[i].find('(');
    FileFilter f;
    f.name = TrimRight(paren == std::string::npos ? fields[i] : fields[i].substr(0, paren));
    // Trace "Music (*.mid)|*.mid;*.smf||": the fields are "Music (*.mid)", "*.mid;*.smf" and "",
    // giving one filter named "Music" with patterns "*.mid *.smf". A filter whose pattern field is
    // empty is skipped.
    for (char c : fields[i + 1]) f.patterns += c == ';' ? ' ' : c;
    if (!f.patterns.empty()) filters.push_back(std::move(f));
  }
  return filters;
}

// Chip mode 1 ticks boxes 0..3 and, at the fourth tick, disables boxes 4..15. Any other mode ticks
// all sixteen boxes and leaves them all enabled.
SmfChannelChoice::SmfChannelChoice(int chipMode) : m_limit(chipMode == 1 ? 4 : kChannels) {
  m_enabled.fill(true);
  // The boxes are ticked as clicks would tick them, so the limit disables the rest.
  for (int n = 0; n < m_limit; ++n) {
    m_ticked[n] = true;
    Click(n, true);
  }
}

// The mask is rebuilt from all sixteen boxes on each click, bit k for box k, so box 3 alone gives
// 0x0008. The count only moves by one per call, so each call is expected to change the box's
// state.
void SmfChannelChoice::Click(int n, bool ticked) {
  const int i = Index(n);
  m_ticked[i] = ticked;
  m_mask = 0;
  for (int k = 0; k < kChannels; ++k) {
    if (m_ticked[k]) m_mask = static_cast<uint16_t>(m_mask | (1u << k));
  }
  if (!ticked) {
    // Leaving the limit re-enables every box so that another one can be ticked. Reaching the limit
    // again enables only the ticked boxes, so no further box can be added.
    if (m_count == m_limit) m_enabled.fill(true);
    --m_count;
    return;
  }
  ++m_count;
  if (m_count == m_limit) {
    for (int k = 0; k < kChannels; ++k) m_enabled[k] = m_ticked[k];
  }
}

int SmfChannelChoice::TimeBaseOfIndex(int index) {
  // Index 3 gives 48 and index 5 gives 30.
  return index >= 0 && index < static_cast<int>(kTimeBases.size()) ? kTimeBases[index] : 24;
}

// Only spaces are skipped around the number. "  120 " gives 120, while "12a", an empty text or a
// value outside int range gives 0, the same as a real "0".
int VelkTempoOfText(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
  while (*end == ' ') ++end;
  return *end == '\0' ? static_cast<int>(value) : 0;
}

int SaveVelkCodeOfIndex(int index) {
  switch (index) {
    // Entries 0..3 give codes 2, 3, 16 and 17, which SaveVelkTimeBaseOfCode turns into 4, 5, 10
    // and 20; an index outside 1..3 falls back to code 2.
    case 1: return 3;
    case 2: return 16;
    case 3: return 17;
    default: return 2;
  }
}

int SaveVelkTimeBaseOfCode(int code) {
  switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 5;
    case 16: return 10;
    case 17: return 20;
    case 18: return 40;
    case 19: return 50;
    // An unknown code gives 4, the same milliseconds as code 2.
    default: return 4;
  }
}

std::string CommentLine(bool ticked, const std::string& comment, const std::string& alternative) {
  if (!ticked) return comment;
  return alternative.empty() ? comment : alternative;
}

std::string SongExtensionOfProfile(int profile) {
  if (profile == 1 || profile == 6 || profile == 7) return "mld";
  return profile == 4 ? "spf" : "mmf";
}

int SongFilterIdOfProfile(int profile) {
  if (profile == 1 || profile == 6 || profile == 7) return 2085;
  return profile == 4 ? 2186 : 2086;
}

bool HasEndingNoCase(const std::string& path, const std::string& ending) {
  if (path.size() < ending.size()) return false;
  const size_t start = path.size() - ending.size();
  for (size_t i = 0; i < ending.size(); ++i) {
    // Each byte goes through unsigned char before tolower, so bytes above 0x7F are passed as valid
    // values. The ending may be of any length.
    if (std::tolower(static_cast<unsigned char>(path[start + i])) != std::tolower(static_cast<unsigned char>(ending[i])))
      return false;
  }
  return true;
}

std::string FileNameOf(const std::string& path) {
  // Only '/' separates folders here, so a path with no '/' is its own file name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t NarrowLength(std::string_view text) {
  std::string narrow;
  // The byte count of the narrow form is the length, so a double-byte character counts two.
  if (CTextCodec::Utf8ToNarrow(text, narrow)) return narrow.size();
  // A code page iconv does not know: one a character.
  return CTextCodec::DecodeUtf8(text).size();
}

bool FitsFileTitleLimit(const std::string& path) {
  const std::string name = FileNameOf(path);
  // With no dot, npos keeps the whole name. With several dots only the last extension goes, so
  // "a.b.mmf" has the title "a.b".
  const size_t dot = name.rfind('.');
  return NarrowLength(std::string_view(name).substr(0, dot)) <= kMaxFileTitle;
}

bool FitsSaveNameLimit(const std::string& path) {
  // When there is a slash, the counted part starts at it: "/songs/a.mmf" counts "/a.mmf", which is
  // 6. Without a slash the whole path counts.
  const size_t slash = path.rfind('/');
  return NarrowLength(std::string_view(path).substr(slash == std::string::npos ? 0 : slash)) <=
         kMaxSaveName;
}

std::string ReloadSmfPath(const std::string& songPath, bool numberedPart) {
  if (HasEndingNoCase(songPath, ".mid")) return songPath;
  const size_t n = songPath.size();
  // "a_2.spf" (7 characters) has '_' at n-6 and '2' at n-5, so it reloads "a.mid". A "_5" part, or
  // a path shorter than 7, falls to the last rule.
  if (numberedPart && n >= 7 && songPath[n - 6] == '_' && songPath[n - 5] >= '2' && songPath[n - 5] <= '4') {
    return songPath.substr(0, n - 6) + ".mid";
  }
  // "song.mmf" becomes "song.mid"; a path shorter than three characters becomes just "mid".
  return songPath.substr(0, n >= 3 ? n - 3 : 0) + "mid";
}

std::string PathInFolder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return path;
  // "x/a.mmf" with the folder "out" or "out/" gives "out/a.mmf".
  return folder + (folder.back() == '/' ? "" : "/") + FileNameOf(path);
}

int SongConverterKind(int profile, int makerId) {
  switch (profile) {
    case 1:
    // Maker ids 1..4 give kinds 10..13, so profile 7 with maker 3 gives 12; any other maker gives
    // 10.
    case 7: return makerId >= 1 && makerId <= 4 ? 9 + makerId : 10;
    case 2:
    case 3:
    case 8: return 8;
    case 4: return 17;
    case 5: return 18;
    case 6:
      // Maker 3 has no kind of its own under profile 6 and falls to 10.
      switch (makerId) {
        case 1: return 14;
        case 2: return 15;
        case 4: return 16;
        default: return 10;
      }
    default: return 0;
  }
}

int DirectPlayFilterIdOfProfile(int profile) {
  switch (profile) {
    case 1:
    case 6:
    case 7: return 2195;
    case 4: return 2194;
    case 5: return 2192;
    default: return 2193;
  }
}

bool IsDirectPlayFile(const std::string& path) {
  // Only the ending is checked, with case ignored, so "SONG.MMF" passes.
  for (const char* ending : {".k3h", ".mmf", ".spf", ".mld"}) {
    if (HasEndingNoCase(path, ending)) return true;
  }
  return false;
}
