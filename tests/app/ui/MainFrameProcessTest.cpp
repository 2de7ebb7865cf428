// The main window as the program shows it: the program runs offscreen with the window report
// and the test reads the menus, toolbar, panes and bars the report lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/core/ProgramFolder.h"
#include "tests/app/core/SmfBytes.h"
#include "tests/app/ui/UiReportLines.h"
#include "tools/demosong/DemoSong.h"

namespace {

using reporttest::ForEachReportLine;
using reporttest::Quoted;
using startuptest::ProgramFolder;
using startuptest::RunProgram;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

struct Control {
  bool visible = false;
  bool enabled = false;
  std::string text;
};

/// The parts of the window report the acceptance reads.
struct Report {
  std::string title;
  /// The start-up picture's bitmap while it was up, 0 when none.
  int picture = 0;
  /// The frame's geometry: x, y, width, height; and with its decorations (the placement's).
  std::vector<int> frame;
  std::vector<int> outer;
  /// Menu resource -> popup caption -> item ids in order.
  std::map<int, std::vector<std::pair<std::string, std::vector<int>>>> menus;
  std::map<int, std::string> itemLabels;
  std::string toolbar;
  std::vector<std::string> panes;
  std::map<int, Control> controls;
  /// Bar id -> its line as the report writes it.
  std::map<int, std::string> bars;
};

Report Parse(const std::string& text) {
  Report r;
  int menu = 0;
  ForEachReportLine(text, [&](size_t indent, const std::string& word, std::istringstream& words, const std::string& line) {
    if (word == "title") {
      r.title = Quoted(line);
    } else if (word == "picture") {
      words >> r.picture;
    } else if (word == "frame") {
      for (int v = 0; words >> v;) r.frame.push_back(v);
    } else if (word == "outer") {
      for (int v = 0; words >> v;) r.outer.push_back(v);
    } else if (word == "menu") {
      words >> menu;
    } else if (word == "popup" && indent == 2) {
      r.menus[menu].push_back({Quoted(line), {}});
    } else if (word == "item" && indent == 4 && !r.menus[menu].empty()) {
      int id = 0;
      words >> id;
      r.menus[menu].back().second.push_back(id);
      if (menu == 1000) r.itemLabels[id] = Quoted(line);
    } else if (word == "toolbar") {
      r.toolbar = line;
    } else if (word == "pane") {
      r.panes.push_back(line);
    } else if (word == "bar") {
      int id = 0;
      words >> id;
      r.bars[id] = line;
    } else if (word == "control") {
      int id = 0;
      words >> id;
      Control& c = r.controls[id];
      c.visible = line.find("visible=1") != std::string::npos;
      c.enabled = line.find("enabled=1") != std::string::npos;
      c.text = Quoted(line);
    }
  });
  return r;
}

const std::vector<int>& Popup(const Report& r, int menu, int containing) {
  static const std::vector<int> none;
  auto it = r.menus.find(menu);
  if (it == r.menus.end()) return none;
  for (const auto& [caption, ids] : it->second)
    for (int id : ids)
      if (id == containing) return ids;
  return none;
}

TEST(MainFrameProcess, CleanProfileShowsTheMenusToolbarPanesAndBars) {
  ProgramFolder folder;
  const auto run = RunProgram(folder, {});
  ASSERT_EQ(run.status, 0) << run.err;
  const Report r = Parse(folder.ReadReport());

  EXPECT_THAT(Popup(r, 1000, 32772), ElementsAre(32772, 32771, 32781, 32783, 32832, 57665));
  EXPECT_EQ(r.itemLabels.at(32781), "Open KZ-3 Voice File...");
  EXPECT_EQ(r.itemLabels.at(32783), "Save KZ-3 Voice File...");
  EXPECT_THAT(Popup(r, 1000, 57664), ElementsAre(57664, 40979));

  EXPECT_EQ(r.toolbar, "toolbar 32772 32775 57603 | 57634 57637 | 32800 32797 32804 57664 32798 40983 40984 32796");
  ASSERT_EQ(r.panes.size(), 9u);
  const char* panes[] = {"pane 0 ",          "pane 61221 width=150", "pane 61222 width=90",
                         "pane 61218 width=85", "pane 61219 width=85", "pane 61220 width=100",
                         "pane 61216 width=35 text=\"FM16\"", "pane 61217 width=90", "pane 32785 "};
  for (size_t i = 0; i < r.panes.size(); ++i) EXPECT_THAT(r.panes[i], HasSubstr(panes[i])) << i;

  for (int id : {2302, 1384, 1385, 5001, 5000}) EXPECT_TRUE(r.controls.at(id).visible) << id;
  for (int id : {1389, 1381, 1379, 1390, 1382, 1380, 2507, 2508, 2509}) EXPECT_FALSE(r.controls.at(id).visible) << id;
  EXPECT_EQ(r.controls.at(2528).text, "RS[B]:");
  EXPECT_FALSE(r.controls.at(2532).visible);

  const std::string profile = folder.ReadProfile();
  EXPECT_THAT(profile, HasSubstr("[WindowPosition\\CMainFrame]"));
  EXPECT_THAT(profile, HasSubstr("[ToolBarState]"));
  EXPECT_THAT(profile, HasSubstr("[Setting\\Volume]\nSet=Default"));
}

TEST(MainFrameProcess, WindowProgramShowsTheStartUpPictureAndEveryToolMenu) {
  ProgramFolder folder;
  const auto run = RunProgram(folder, {});
  ASSERT_EQ(run.status, 0) << run.err;
  const Report r = Parse(folder.ReadReport());
  // Chip mode 3 with output profile 2: the first picture of the pair.
  EXPECT_EQ(r.picture, 2543);
  ASSERT_EQ(r.frame.size(), 4u);
  EXPECT_GT(r.frame[2], 0);
  const std::pair<int, std::vector<int>> own[] = {
      {1008, {57634, 57637}}, {1013, {32824, 40981, 40982}}, {1014, {32825, 32826, 32828, 32827}}};
  for (const auto& [menu, items] : own) {
    SCOPED_TRACE(menu);
    // File as the main menu has it after the start-up's edits, then the window's own items.
    EXPECT_THAT(Popup(r, menu, 57665), ElementsAre(32772, 32771, 32781, 32783, 32832, 57665));
    EXPECT_THAT(Popup(r, menu, items.front()), ElementsAreArray(items));
  }
}

TEST(MainFrameProcess, SecondStartKeepsTheFrameAndBarsAsTheFirstLeftThem) {
  ProgramFolder folder;
  std::vector<Report> starts;
  for (int start = 0; start < 3; ++start) {
    const auto run = RunProgram(folder, {});
    ASSERT_EQ(run.status, 0) << run.err;
    starts.push_back(Parse(folder.ReadReport()));
    ASSERT_EQ(starts.back().frame.size(), 4u) << start;
    ASSERT_EQ(starts.back().bars.size(), 3u) << start;
  }
  // The first start takes the default width, decorations included; the layout the program
  // saved itself brings back the same frame and bars, start after start (the first start's place
  // may be moved into the screen once).
  ASSERT_EQ(starts[0].outer.size(), 4u);
  EXPECT_EQ(starts[0].outer[2], 800);
  for (int start = 1; start < 3; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(starts[start].frame[2], starts[0].frame[2]);
    EXPECT_EQ(starts[start].frame[3], starts[0].frame[3]);
    EXPECT_EQ(starts[start].bars, starts[0].bars);
  }
  EXPECT_EQ(starts[2].frame, starts[1].frame);
}

TEST(MainFrameProcess, ChineseHelpMenuHoldsTheChineseManual) {
  ProgramFolder folder;
  folder.SetEnv("TRILLOT_LANG", "zh_CN");
  const auto run = RunProgram(folder, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Popup(Parse(folder.ReadReport()), 1000, 57664), ElementsAre(57664, 40992));
}

// A window start prints its own lines in the interface's language: the line that no MIDI system
// was found, and on the offscreen platform the text score's error box, which the screenshot run
// opens by reading a song whose first channel plays two notes at once.
TEST(MainFrameProcess, ItsLinesOnStandardErrorAreInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    const char* lines;
  };
  const Case cases[] = {
      {"en",
       "Trillot: no MIDI system found (no ALSA sequencer, no JACK server running); MIDI ports are unavailable.\n"
       "Trillot: It can not be converted to text score so that delta time of notes is minus.\n"},
      {"zh_CN",
       "Trillot: 未找到 MIDI 系统 (没有 ALSA 音序器，也没有正在运行的 JACK 服务器)；MIDI 端口不可用。\n"
       "Trillot: 音符的间隔时间为负，无法转换为文本乐谱。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ProgramFolder folder;
    folder.SetEnv("TRILLOT_LANG", c.language);
    folder.SetEnv("TRILLOT_SCREENSHOTS", folder.RuntimeDir() + "/shots");
    const std::string song = folder.AppDir() + "chord.mid";
    startuptest::WriteBytes(song, startuptest::Format0Smf(480, {0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x40, 0x64,
                                                                0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x80, 0x40,
                                                                0x00, 0x00, 0xFF, 0x2F, 0x00}));
    const auto run = RunProgram(folder, {song});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.lines);
  }
}

TEST(MainFrameProcess, RemovedFileItemsStayOutOfTheMainMenu) {
  ProgramFolder folder;
  ASSERT_EQ(RunProgram(folder, {}).status, 0);
  const Report r = Parse(folder.ReadReport());
  for (int id : {57600, 57601, 32773, 32774, 32778, 32779, 32782, 32784}) EXPECT_EQ(r.itemLabels.count(id), 0u) << id;
}

TEST(MainFrameProcess, DemoSongTitlesTheWindowAndStatesTheControlBar) {
  ProgramFolder folder;
  const std::string song = folder.AppDir() + "demo.mid";
  const std::vector<uint8_t> bytes = demosong::Build();
  std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  const auto run = RunProgram(folder, {song});
  ASSERT_EQ(run.status, 0) << run.err;
  const Report r = Parse(folder.ReadReport());
  EXPECT_THAT(r.title, HasSubstr(song));
  for (int id : {1397, 1383, 1392, 1393, 1377}) EXPECT_TRUE(r.controls.at(id).enabled) << id;
  EXPECT_FALSE(r.controls.at(1395).enabled);
  EXPECT_FALSE(r.controls.at(1396).visible);
}

}  // namespace
