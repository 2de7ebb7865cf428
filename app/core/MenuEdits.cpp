// The edits that fit the program's two menus to the chip mode, output profile and language.
#include "app/core/MenuEdits.h"

#include <initializer_list>

#include "platform/text/Format.h"

namespace {

// The four web-page item commands; KeepOneWebItem removes all of them but one.
constexpr int kWebJapanese = 40977;
constexpr int kWebGlobal = 40979;
constexpr int kWebKorean = 40991;
constexpr int kWebChinese = 40992;

// Collects MenuEdit records in call order; each helper appends one edit per id in the order the
// ids are listed, which is the order the edits later apply in. The string table must outlive the
// list.
class MenuEditList {
 public:
  explicit MenuEditList(const platform::StringTable& texts) : m_texts(texts) {}

  void Remove(int menu, std::initializer_list<int> ids) {
    for (int id : ids) m_edits.push_back({menu, MenuEdit::Op::Remove, id, {}});
  }
  void Label(int menu, int id, const std::string& text) { m_edits.push_back({menu, MenuEdit::Op::Label, id, text}); }
  /// A voice-file item's label in the interface language: the text of `key` for the generation.
  void VoiceLabel(int menu, int id, const char* key, const char* generation) {
    const auto format = m_texts.Find(key);
    // With no text for `key` in the table the key itself becomes the label, such as
    // "voicemenu.open".
    Label(menu, id, format ? platform::Format(*format, generation) : std::string(key));
  }
  void SeparatorsBefore(int menu, std::initializer_list<int> ids) {
    for (int id : ids) m_edits.push_back({menu, MenuEdit::Op::SeparatorBefore, id, {}});
  }
  void RemoveEditSeparators(int menu, std::initializer_list<int> positions) {
    for (int pos : positions) m_edits.push_back({menu, MenuEdit::Op::RemoveEditSeparator, pos, {}});
  }
  /// Removes every web-page item but the one of the language.
  void KeepOneWebItem(int menu, int webLanguage) {
    // webLanguage 2 keeps the Japanese item, 3 the Korean, 4 the Chinese and any other value the
    // global one; 3, for example, removes 40977, 40979 and 40992 in that order.
    int keep = webLanguage == 2 ? kWebJapanese : webLanguage == 3 ? kWebKorean : webLanguage == 4 ? kWebChinese : kWebGlobal;
    for (int id : {kWebJapanese, kWebGlobal, kWebKorean, kWebChinese})
      if (id != keep) m_edits.push_back({menu, MenuEdit::Op::Remove, id, {}});
  }
  // Moves the collected edits out, so it is meant to be called once, at the end.
  std::vector<MenuEdit> Take() { return std::move(m_edits); }

 private:
  const platform::StringTable& m_texts;
  std::vector<MenuEdit> m_edits;
};

void VoiceFileLabels(MenuEditList& edits, int menu, const char* generation) {
  edits.VoiceLabel(menu, 32781, "voicemenu.open", generation);
  edits.VoiceLabel(menu, 32783, "voicemenu.save", generation);
}

// Only chip modes 1, 2, 3 and 5 add edits here; any other mode adds none.
void ChipModeRow(MenuEditList& e, int chipMode, int webLanguage) {
  if (chipMode == 1 || chipMode == 2) {
    const char* g = chipMode == 1 ? "KZ-1" : "KZ-2";
    e.Remove(kMainMenu, {32773, 32774, 32779, 32784, 32832, 32771, 32778});
    VoiceFileLabels(e, kMainMenu, g);
    if (chipMode == 1) {
      // Both generations remove the same four song-menu items, in a different order, and the list
      // keeps each order.
      e.Remove(kSongMenu, {32775, 32777, 32773, 32778});
    } else {
      e.Remove(kSongMenu, {32775, 32777, 32778, 32773});
    }
    VoiceFileLabels(e, kSongMenu, g);
  } else if (chipMode == 3 || chipMode == 5) {
    e.Remove(kMainMenu, {32773});
    e.VoiceLabel(kMainMenu, 32782, "voicemenu.open01", "KZ-3");
    VoiceFileLabels(e, kMainMenu, "KZ-3");
    e.KeepOneWebItem(kMainMenu, webLanguage);
    e.Remove(kSongMenu, {32777, 32773});
    e.VoiceLabel(kSongMenu, 32782, "voicemenu.open01", "KZ-3");
    VoiceFileLabels(e, kSongMenu, "KZ-3");
    e.Remove(kSongMenu, {57643, 57644, 57635, 32770, 32768, 32769});
    // Position 3 is removed before position 0, so the first removal cannot shift the position of
    // the second.
    e.RemoveEditSeparators(kSongMenu, {3, 0});
  }
}

// Only profiles 1 to 8 add edits; any other profile returns before the song menu's separator.
void ProfileRow(MenuEditList& e, int profile) {
  switch (profile) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
      e.Remove(kMainMenu, {57601});
      e.SeparatorsBefore(kMainMenu, {32771});
      e.Remove(kSongMenu, {57601, 32780, 32778});
      break;
    case 3:
      e.SeparatorsBefore(kMainMenu, {32771});
      e.Remove(kSongMenu, {32780, 32778});
      break;
    case 4:
      e.SeparatorsBefore(kMainMenu, {32771});
      e.Remove(kSongMenu, {32780, 32778, 32830});
      break;
    case 5:
      e.SeparatorsBefore(kMainMenu, {32771});
      e.Remove(kSongMenu, {32778});
      break;
    default:
      return;
  }
  // Reached for profiles 1 to 8 only.
  e.SeparatorsBefore(kSongMenu, {32771});
}

// Chip mode 5 gets no separator row; only modes 1, 2 and 3 do.
void SeparatorRow(MenuEditList& e, int chipMode, int profile, int webLanguage) {
  if (chipMode == 1 || chipMode == 2) {
    e.SeparatorsBefore(kMainMenu, {32772, 32781, 57665});
    if (chipMode == 1) {
      e.Remove(kSongMenu, {32780});
    } else {
      e.Remove(kSongMenu, {32774, 32779, 32780});
    }
    e.SeparatorsBefore(kSongMenu, {32772, 32781, 57665});
  } else if (chipMode == 3) {
    e.SeparatorsBefore(kMainMenu, {32782, 57665});
    // The separator is requested before 32782 is removed, while the item is still there to place
    // it in front of.
    e.Remove(kMainMenu, {32782});
    if (profile == 1 || profile == 7) {
      e.Remove(kSongMenu, {32831});
    } else if (profile == 4) {
      e.Remove(kSongMenu, {32796, 32797, 32831, 40976});
      e.SeparatorsBefore(kMainMenu, {32772});
    } else if (profile == 6) {
      e.Remove(kSongMenu, {32796, 32797, 32831});
    }
    e.SeparatorsBefore(kSongMenu, {32772, 32782, 57665});
    e.Remove(kSongMenu, {32782});
    e.KeepOneWebItem(kSongMenu, webLanguage);
  }
}

}  // namespace

// Rows run in a fixed order: chip mode, the removals every mode shares, output profile, then
// separators. Ids such as 32774 or 32778 can appear in more than one row, and the list keeps every
// occurrence.
std::vector<MenuEdit> BuildMenuEdits(int chipMode, int outputProfile, int webLanguage,
                                     const platform::StringTable& texts) {
  MenuEditList e(texts);
  ChipModeRow(e, chipMode, webLanguage);
  e.Remove(kMainMenu, {57600, 32774, 32779, 32778, 32784});
  e.Remove(kSongMenu, {57600, 32774, 32779, 32784});
  ProfileRow(e, outputProfile);
  SeparatorRow(e, chipMode, outputProfile, webLanguage);
  return e.Take();
}
