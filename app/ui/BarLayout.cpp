/*
 * Converts bar placements to and from ';'-separated "id:side:line:visible" items, and spreads bars
 * over lines by width. ParseBarLayout reads what FormatBarLayout writes, refusing the whole text
 * if any item is malformed. FitBarLines uses widths alone.
 */
#include "app/ui/BarLayout.h"

#include <charconv>

namespace {

constexpr size_t kMaxText = 4096;
constexpr int kMaxLine = 64;

// Only a whole decimal int passes: "12" does, while "12a", " 12" and "" fail.
bool ReadInt(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Empty pieces are kept: "a;;b" gives three pieces and "" gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// Needs four fields, a one-character side among BarPlace's four, a line of 0 to 64 and a flag of 0
// or 1.
bool ParsePlace(std::string_view item, BarPlace& place) {
  const std::vector<std::string_view> fields = Split(item, ':');
  if (fields.size() != 4 || fields[1].size() != 1) return false;
  const char side = fields[1][0];
  if (side != BarPlace::kTop && side != BarPlace::kBottom && side != BarPlace::kLeft && side != BarPlace::kRight)
    return false;
  int visible = 0;
  if (!ReadInt(fields[0], place.id) || !ReadInt(fields[2], place.line) || !ReadInt(fields[3], visible)) return false;
  if (place.line < 0 || place.line > kMaxLine || (visible != 0 && visible != 1)) return false;
  place.side = side;
  place.visible = visible == 1;
  return true;
}

}  // namespace

std::string FormatBarLayout(const std::vector<BarPlace>& places) {
  std::string out;
  for (const BarPlace& p : places) {
    if (!out.empty()) out += ';';
    out += std::to_string(p.id) + ':' + p.side + ':' + std::to_string(p.line) + ':' + (p.visible ? '1' : '0');
  }
  return out;
}

std::optional<std::vector<BarPlace>> ParseBarLayout(const std::string& text) {
  // A trailing ';' makes an empty last item, which fails.
  if (text.empty() || text.size() > kMaxText) return std::nullopt;
  std::vector<BarPlace> places;
  for (std::string_view item : Split(text, ';')) {
    BarPlace place;
    if (!ParsePlace(item, place)) return std::nullopt;
    places.push_back(place);
  }
  return places;
}

std::vector<int> FitBarLines(const std::vector<int>& widths, int room) {
  std::vector<int> lines;
  int line = 0;
  int used = 0;
  for (int width : widths) {
    if (used > 0 && width > 0 && used + width > room) {
      ++line;
      used = 0;
    }
    used += width;
    lines.push_back(line);
  }
  return lines;
}
