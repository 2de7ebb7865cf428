// The main window's fixed tables: menus, toolbars, status panes, sections and combo texts.
#include "app/core/MainFrameTables.h"

#include <algorithm>
#include <set>

#include "platform/strings/StringTable.h"

namespace mainframe {
namespace {

// A key missing from the table gives an empty string.
std::string Text(const std::string& key) {
  const auto text = platform::strings().Find(key);
  return text ? std::string(*text) : std::string();
}

MenuItem Cmd(int id) { return MenuItem::Command(id, CommandLabel(id)); }

// Id 0 marks a separator, so {57634, 0, 57637} gives a command, a separator and a command.
std::vector<MenuItem> Cmds(std::initializer_list<int> ids) {
  std::vector<MenuItem> items;
  for (int id : ids) items.push_back(id == 0 ? MenuItem::Separator() : Cmd(id));
  return items;
}

// The caption key is "menu." followed by the caption, such as "menu.File". The id is set so that
// FindPopup and the tool menus can find the popup.
MenuItem Popup(int id, const char* caption, std::vector<MenuItem> items) {
  MenuItem popup = MenuItem::Popup(Text(std::string("menu.") + caption), std::move(items));
  popup.id = id;
  return popup;
}

// The song menu's File list has six more commands than the main menu's.
std::vector<MenuItem> FileItems(int resource) {
  if (resource == kSongMenu) {
    return Cmds({57600, 57601, 32772, 32773, 32774, 32775, 57602, 57603, 32776, 32780, 32778, 32779, 32777, 32771,
                 32782, 32781, 32783, 32832, 32784, 57665});
  }
  return Cmds({57600, 57601, 32772, 32773, 32774, 32778, 32779, 32771, 32782, 32781, 32783, 32832, 32784, 57665});
}

/// The popup list and index of a command's item, searched depth first.
bool Locate(std::vector<MenuItem>& items, int id, std::vector<MenuItem>*& list, size_t& index) {
  // The search is depth first and the first command with the id wins. `list` points into the
  // model, so the caller can insert or erase in place.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == MenuItem::Kind::Command && items[i].id == id) {
      list = &items;
      index = i;
      return true;
    }
    if (items[i].kind == MenuItem::Kind::Popup && Locate(items[i].items, id, list, index)) return true;
  }
  return false;
}

// Only top-level popups are searched.
MenuItem* FindPopup(MenuModel& model, int popupId) {
  for (MenuItem& item : model.items)
    if (item.kind == MenuItem::Kind::Popup && item.id == popupId) return &item;
  return nullptr;
}

void Apply(MenuModel& model, const MenuEdit& edit) {
  // For this edit the id is a position in the Edit popup, not a command id. Only a separator at
  // that position is removed, and a missing popup or position is ignored.
  if (edit.op == MenuEdit::Op::RemoveEditSeparator) {
    MenuItem* popup = FindPopup(model, kPopupEdit);
    const size_t pos = static_cast<size_t>(edit.id);
    if (popup && pos < popup->items.size() && popup->items[pos].kind == MenuItem::Kind::Separator)
      popup->items.erase(popup->items.begin() + static_cast<std::ptrdiff_t>(pos));
    return;
  }
  std::vector<MenuItem>* list = nullptr;
  size_t index = 0;
  // An id found in no popup makes the edit do nothing.
  if (!Locate(model.items, edit.id, list, index)) return;
  switch (edit.op) {
    case MenuEdit::Op::Remove: list->erase(list->begin() + static_cast<std::ptrdiff_t>(index)); break;
    case MenuEdit::Op::Label: (*list)[index].text = edit.text; break;
    case MenuEdit::Op::SeparatorBefore:
      list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), MenuItem::Separator());
      break;
    // This op is handled above and is listed only so that the switch covers every op.
    case MenuEdit::Op::RemoveEditSeparator: break;
  }
}

}  // namespace

ToolbarLayout ToolbarFor(int outputProfile) {
  // Zero entries are separators. Every profile shares these twelve entries and adds its own after
  // them.
  const std::vector<int> head = {32772, 32775, 57603, 0, 57634, 57637, 0, 32800, 32797, 32804, 57664, 32798};
  auto with = [&head](std::initializer_list<int> tail) {
    std::vector<int> b = head;
    b.insert(b.end(), tail);
    return b;
  };
  switch (outputProfile) {
    case 1:
    case 7: return {1015, with({40974, 32796, 40975})};
    case 2:
    case 3:
    case 5:
    case 8: return {1021, with({40983, 40984, 32796})};
    case 4: {
      std::vector<int> b = with({40974});
      // Profile 4 and the default case also put 57601 first, so profile 4 gives layout 1018 with
      // 14 entries.
      b.insert(b.begin(), 57601);
      return {1018, b};
    }
    case 6: return {1019, with({40974})};
    default: {
      std::vector<int> b = with({40974, 32796, 40975});
      b.insert(b.begin(), 57601);
      return {1000, b};
    }
  }
}

std::vector<int> IndicatorsFor(int outputProfile) {
  switch (outputProfile) {
    case 1:
    case 4:
    case 6:
    // These profiles have no kPaneSTM pane.
    case 7: return {kMessagePane, kPaneTL, kPaneAD, kPaneMD, kPaneMDP, kPaneMode, kPaneSZ, kPaneFixed};
    default: return {kMessagePane, kPaneTL, kPaneSTM, kPaneAD, kPaneMD, kPaneMDP, kPaneMode, kPaneSZ, kPaneFixed};
  }
}

int PaneWidth(int paneId) {
  switch (paneId) {
    // Unknown pane ids give -1.
    case kMessagePane: return 0;
    case kPaneTL: return 150;
    case kPaneSTM: return 90;
    case kPaneAD: return 85;
    case kPaneMD: return 85;
    case kPaneMDP: return 100;
    case kPaneMode: return 35;
    case kPaneSZ: return 90;
    default: return -1;
  }
}

std::string CommandLabel(int id) { return Text("cmd." + std::to_string(id)); }

const std::vector<int>& ToolMenuResources() {
  // The list is static, so the returned reference stays valid for every caller.
  static const std::vector<int> resources = {kVoiceListMenu, kVoiceMapMenu, kStreamMapMenu};
  return resources;
}

MenuModel BuildToolMenuModel(int resource, const MenuModel& mainMenu) {
  MenuModel model;
  model.resourceId = resource;
  std::vector<MenuItem> own;
  if (resource == kVoiceListMenu || resource == kVoiceMapMenu) own.push_back(Popup(kPopupEdit, "Edit", Cmds({57634, 57637})));
  if (resource == kVoiceMapMenu) own.push_back(Popup(kPopupVam, "VAM", Cmds({32824, 40981, 40982})));
  if (resource == kStreamMapMenu) own.push_back(Popup(kPopupSpam, "SPAM", Cmds({32825, 32826, 32828, 32827})));
  // A resource that is not a tool menu gets an empty model carrying only its id.
  if (own.empty()) return model;
  model.items = mainMenu.items;
  // The window's own popups follow File, where a song window has its Edit.
  auto at = model.items.begin();
  // The window's own popups go right after a leading File popup, or at the front when the first
  // item is not File.
  if (at != model.items.end() && at->kind == MenuItem::Kind::Popup && at->id == kPopupFile) ++at;
  model.items.insert(at, own.begin(), own.end());
  return model;
}

MenuModel BuildMenuModel(int resource) {
  MenuModel model;
  model.resourceId = resource;
  const auto& tools = ToolMenuResources();
  if (std::find(tools.begin(), tools.end(), resource) != tools.end()) {
    // Each tool menu is built on a fresh main menu, without any of its edits applied.
    return BuildToolMenuModel(resource, BuildMenuModel(kMainMenu));
  }
  // Any other resource gets an empty model.
  if (resource != kMainMenu && resource != kSongMenu) return model;
  model.items.push_back(Popup(kPopupFile, "File", FileItems(resource)));
  if (resource == kSongMenu) {
    // Only the song menu has an Edit popup of its own, placed after File.
    model.items.push_back(
        Popup(kPopupEdit, "Edit", Cmds({57643, 57644, 0, 57635, 57634, 57637, 0, 32770, 32768, 32769})));
  }
  model.items.push_back(Popup(kPopupView, "View", Cmds({59392, 32795, 40978, 40985, 40980})));
  model.items.push_back(Popup(kPopupTool, "Tool", Cmds({32800, 32799, 32798, 32796, 40974, 40975, 40983, 40984, 32804,
                                                         32797, 32805, 32831, 40976, 32791})));
  model.items.push_back(Popup(kPopupOption, "Option", Cmds({32792, 32829, 32830})));
  model.items.push_back(Popup(kPopupWindow, "Window", Cmds({57650, 57651})));
  model.items.push_back(Popup(kPopupHelp, "Help", Cmds({57664, 40977, 40979, 40991, 40992})));
  return model;
}

void ApplyMenuEdits(MenuModel& model, const std::vector<MenuEdit>& edits) {
  // Edits apply in list order to the menu with the same resource id. A Remove therefore shifts the
  // positions that a later RemoveEditSeparator sees.
  for (const MenuEdit& edit : edits)
    if (edit.menu == model.resourceId) Apply(model, edit);
}

std::vector<int> AllCommandIds() {
  // The set drops duplicates and keeps the ids in ascending order.
  std::set<int> ids;
  // The tool menus are the main menu with popups of their own: it is built once for them all.
  const MenuModel main = BuildMenuModel(kMainMenu);
  std::vector<MenuModel> models = {main, BuildMenuModel(kSongMenu)};
  for (int resource : ToolMenuResources()) models.push_back(BuildToolMenuModel(resource, main));
  for (const MenuModel& model : models)
    for (int id : model.CommandIds()) ids.insert(id);
  // Profiles 0..9 reach every case of ToolbarFor, the default included, and separators are
  // skipped.
  for (int profile = 0; profile <= 9; ++profile)
    for (int id : ToolbarFor(profile).buttons)
      if (id != 0) ids.insert(id);
  // These three ids appear in neither the menus nor the toolbars above.
  for (int id : {1387, 1388, 1391}) ids.insert(id);
  return {ids.begin(), ids.end()};
}

const std::vector<Section>& Sections() {
  // The table order is the display order, and the codes run in a different order: "A Melody" is
  // second but has code 3.
  static const std::vector<Section> table = {{"Overall", 0}, {"A Melody", 3},  {"B Melody", 4}, {"Intro.", 1},
                                             {"Ending", 2},  {"Interlude", 6}, {"Bridge", 5},   {"Refrain", 7}};
  return table;
}

std::string SectionText(const Section& section) {
  // Code 3 reads the key "T2006.section3".
  return platform::Text("T2006.section" + std::to_string(section.code));
}

int SectionCodeOf(std::string_view text) {
  for (const Section& s : Sections())
    if (text == SectionText(s)) return s.code;
  // An unknown text gives 0, the same code as "Overall".
  return 0;
}

std::vector<std::string> KeyChangeTexts() {
  std::vector<std::string> texts;
  // There are 25 entries, from "+12" down to "-12". Only positive values get a '+', so zero reads
  // "0".
  for (int v = 12; v >= -12; --v) texts.push_back(v > 0 ? "+" + std::to_string(v) : std::to_string(v));
  return texts;
}

std::vector<std::string> TempoChangeTexts() {
  std::vector<std::string> texts;
  // There are 61 entries, from "70" to "130".
  for (int v = 70; v <= 130; ++v) texts.push_back(std::to_string(v));
  return texts;
}

std::vector<std::string> VolumePresetNames() { return {"Default", "A", "B", "C", "D", "E"}; }

std::string VolumePresetText(const std::string& name) {
  // Only "Default" is translated, and the letters are shown as they are.
  return name == "Default" ? platform::Text("T2554.default") : name;
}

std::string VoiceModeText(int modeSetting) {
  switch (modeSetting) {
    case 0: return platform::Text("T2022.fm16");
    case 1: return platform::Text("T2022.fm32");
    case 2: return platform::Text("T2022.all64");
    // Any other setting gives an empty text.
    default: return {};
  }
}

}  // namespace mainframe
