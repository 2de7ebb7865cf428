// The main window on a real display whose window manager draws title bars: where the frame, the
// MDI children, the bars and the tool windows land. The program runs with its live report, and
// the test's hand (xdotool) clicks its menus and drags its bars as a user would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopSession.h"
#include "tests/app/core/ProgramFolder.h"
#include "tests/app/ui/UiReportLines.h"
#include "tests/RequiredTool.h"
#include "tools/demosong/DemoSong.h"

namespace {

using desktoptest::DesktopSession;
using desktoptest::Rect;
using reporttest::ForEachReportLine;
using reporttest::Quoted;
using startuptest::ProgramFolder;
using startuptest::RunProgram;
using startuptest::RunResult;
using ::testing::HasSubstr;
using ::testing::Not;

/// How long a condition may take to come: far more than it needs, even in a sanitizer build.
constexpr auto kLimit = std::chrono::seconds(60);

constexpr int kExit = 57665;
constexpr int kCascade = 57650;
constexpr int kTile = 57651;
constexpr int kVoiceList = 32800;
constexpr int kVoiceAssignMap = 32798;
constexpr int kStreamPcmAssignMap = 32796;
constexpr int kMixer = 32797;
constexpr int kEventDensity = 32805;
constexpr int kStmSize = 32831;
constexpr int kFileAccessLog = 40980;

struct Bar {
  bool visible = false;
  bool floating = false;
  Rect rect;
  Rect screen;
};

struct Dialog {
  bool visible = false;
  Rect screen;
  unsigned long xid = 0;
};

/// What the program's live report says.
struct Screen {
  bool picture = false;
  bool placing = false;
  std::optional<Rect> outer;
  unsigned long xid = 0;
  /// The MDI client area on the screen.
  std::optional<Rect> client;
  /// The shown MDI children by class, in the client area, bottom of the stack first.
  std::vector<std::pair<std::string, Rect>> windows;
  /// Where each of them shows its caption (a click there activates it), in the same order.
  std::vector<Rect> captions;
  /// The least size of each of them (width and height), in the same order.
  std::vector<Rect> minimums;
  /// Whether each of them is minimised, and where its minimise button is, in the same order.
  std::vector<bool> minimized;
  std::vector<Rect> minimizeButtons;
  /// The active MDI child's class; empty when none is.
  std::string active;
  /// The class of the MDI child the mouse is over; empty when none.
  std::string hovered;
  std::map<std::string, Dialog> dialogs;
  /// The menu bar's titles (without their "&") on the screen.
  std::map<std::string, Rect> titles;
  bool popup = false;
  /// The open menu's enabled entries on the screen.
  std::map<int, Rect> entries;
  bool modal = false;
  /// Something holds the mouse or the keyboard (a drag, a menu).
  bool grab = false;
  /// A child changed its size a moment ago: its title bar's buttons are not yet where drawn.
  bool resizing = false;
  std::map<int, Bar> bars;
  /// The main menu's checked items.
  std::map<int, bool> checked;

  std::optional<Rect> Window(const std::string& name) const {
    for (const auto& [n, r] : windows)
      if (n == name) return r;
    return std::nullopt;
  }
  /// Started, placed and free for a user's hand.
  bool Settled() const {
    return outer && client && xid != 0 && !picture && !placing && !popup && !modal && !grab &&
           !resizing;
  }
};

/// The rectangle after "key=" (or after the first word when `key` is empty).
Rect RectAfter(const std::string& line, const std::string& key) {
  Rect r;
  const size_t at = key.empty() ? line.find(' ') : line.find(" " + key + "=");
  if (at == std::string::npos) return r;
  std::istringstream in(line.substr(at + (key.empty() ? 1 : key.size() + 2)));
  in >> r.x >> r.y >> r.width >> r.height;
  return r;
}

unsigned long ValueAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? 0 : std::stoul(line.substr(at + key.size() + 2));
}

bool Flag(const std::string& line, const std::string& key) {
  return line.find(" " + key + "=1") != std::string::npos;
}

Screen ParseScreen(const std::string& text) {
  Screen s;
  int menu = 0;
  ForEachReportLine(text, [&](size_t, const std::string& word, std::istringstream& words,
                              const std::string& line) {
    if (word == "picture") {
      s.picture = true;
    } else if (word == "placing") {
      s.placing = true;
    } else if (word == "outer") {
      s.outer = RectAfter(line, "");
      s.xid = ValueAfter(line, "xid");
    } else if (word == "client") {
      s.client = RectAfter(line, "");
    } else if (word == "window") {
      std::string name;
      words >> name;
      if (Flag(line, "visible")) {
        s.windows.push_back({name, RectAfter(line, "rect")});
        s.captions.push_back(RectAfter(line, "title"));
        const Rect least = RectAfter(line, "minimum");
        s.minimums.push_back({0, 0, least.x, least.y});
        s.minimized.push_back(Flag(line, "minimized"));
        s.minimizeButtons.push_back(RectAfter(line, "minimize"));
      }
      if (Flag(line, "active")) s.active = name;
      if (Flag(line, "hover")) s.hovered = name;
    } else if (word == "dialog") {
      std::string name;
      words >> name;
      s.dialogs[name] = {Flag(line, "visible"), RectAfter(line, "screen"), ValueAfter(line, "xid")};
    } else if (word == "menubar") {
      std::string title = Quoted(line);
      std::erase(title, '&');
      s.titles[title] = RectAfter(line, "screen");
    } else if (word == "open-menu") {
      s.popup = true;
    } else if (word == "entry") {
      int id = 0;
      words >> id;
      if (Flag(line, "enabled")) s.entries[id] = RectAfter(line, "screen");
    } else if (word == "modal") {
      s.modal = true;
    } else if (word == "grab") {
      s.grab = true;
    } else if (word == "resizing") {
      s.resizing = true;
    } else if (word == "bar") {
      int id = 0;
      words >> id;
      s.bars[id] = {Flag(line, "visible"), Flag(line, "floating"), RectAfter(line, "rect"),
                    RectAfter(line, "screen")};
    } else if (word == "menu") {
      words >> menu;
    } else if (word == "item" && menu == 1000) {
      int id = 0;
      words >> id;
      s.checked[id] = Flag(line, "checked");
    }
  });
  return s;
}

/// The program on the desktop's display with its live report, until it ends or the run goes.
class DesktopRun {
 public:
  DesktopRun(ProgramFolder& folder, const DesktopSession& desktop,
             const std::vector<std::string>& args = {})
      : m_report(folder.AppDir() + "live-report.txt"), m_pidFile(folder.AppDir() + "pid") {
    std::remove(m_report.c_str());
    folder.SetEnv("DISPLAY", desktop.Display());
    folder.SetEnv("QT_QPA_PLATFORM", "xcb");
    // The one-shot report would end the run at once.
    folder.SetEnv("TRILLOT_UI_REPORT", "");
    folder.SetEnv("TRILLOT_UI_LIVE_REPORT", m_report);
    // No D-Bus session on this display: Qt's look for one ends at once.
    folder.SetEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.AppDir() + "no-bus");
    // Through a shell that notes its process id, which the program then takes over, so that a
    // run that must not outlive a failed test can be ended.
    const std::vector<std::string> prefix = {"/bin/sh", "-c", "echo $$ > \"$0\"; exec \"$@\"",
                                             m_pidFile};
    m_thread = std::thread([this, &folder, args, prefix] {
      m_result = RunProgram(folder, args, prefix);
      m_done = true;
    });
  }
  ~DesktopRun() {
    if (!m_done) {
      std::ifstream pid(m_pidFile);
      int value = 0;
      if (pid >> value && value > 0) ::kill(value, SIGTERM);
    }
    if (m_thread.joinable()) m_thread.join();
  }
  DesktopRun(const DesktopRun&) = delete;
  DesktopRun& operator=(const DesktopRun&) = delete;

  /// The screen once `ready` holds for it; none when the program ended or the limit passed
  /// first.
  std::optional<Screen> WaitFor(const std::function<bool(const Screen&)>& ready) const {
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (!m_done && std::chrono::steady_clock::now() < end) {
      m_last = ProgramFolder::ReadFile(m_report);
      const Screen s = ParseScreen(m_last);
      if (ready(s)) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  std::optional<Screen> WaitForSettled() const {
    return WaitFor([](const Screen& s) { return s.Settled(); });
  }

  /// The report as last read, for a failure's message.
  const std::string& LastReport() const { return m_last; }

  /// Waits for the program to end; its status.
  RunResult WaitForEnd() {
    if (m_thread.joinable()) m_thread.join();
    return m_result;
  }

 private:
  std::string m_report;
  std::string m_pidFile;
  mutable std::string m_last;
  std::atomic<bool> m_done{false};
  RunResult m_result;
  std::thread m_thread;
};

int CenterX(const Rect& r) { return r.x + r.width / 2; }
int CenterY(const Rect& r) { return r.y + r.height / 2; }

/// Clicks a menu bar title, then the entry of the command in the menu that opens.
bool ClickMenuItem(const DesktopSession& desktop, const DesktopRun& run, const std::string& title,
                   int command) {
  const auto before =
      run.WaitFor([&](const Screen& s) { return s.Settled() && s.titles.count(title); });
  if (!before) return false;
  const Rect t = before->titles.at(title);
  if (!desktop.Click(CenterX(t), CenterY(t))) return false;
  const auto open =
      run.WaitFor([&](const Screen& s) { return s.popup && s.entries.count(command); });
  if (!open) return false;
  const Rect e = open->entries.at(command);
  return desktop.Click(CenterX(e), CenterY(e));
}

/// The command chosen from its menu, and the menu gone again.
bool ChooseMenuItem(const DesktopSession& desktop, const DesktopRun& run, const std::string& title,
                    int command) {
  return ClickMenuItem(desktop, run, title, command) &&
         run.WaitFor([](const Screen& s) { return !s.popup; });
}

/// File > Exit, and the program's end.
RunResult Exit(const DesktopSession& desktop, DesktopRun& run) {
  if (!ClickMenuItem(desktop, run, "File", kExit)) return {};
  return run.WaitForEnd();
}

/// A value of the profile's text, or -1.
int ProfileInt(const std::string& profile, const std::string& section, const std::string& key) {
  std::istringstream in(profile);
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[" + section + "]";
    } else if (inSection && line.rfind(key + "=", 0) == 0) {
      return std::stoi(line.substr(key.size() + 1));
    }
  }
  return -1;
}

/// The placement rectangle the profile holds for a window.
Rect StoredPlace(const std::string& profile, const std::string& window) {
  const std::string section = "WindowPosition\\" + window;
  const int left = ProfileInt(profile, section, "left");
  const int top = ProfileInt(profile, section, "top");
  return {left, top, ProfileInt(profile, section, "right") - left,
          ProfileInt(profile, section, "bottom") - top};
}

std::string PlacementSection(const std::string& window, const Rect& r) {
  return "[WindowPosition\\" + window + "]\nleft=" + std::to_string(r.x) +
         "\ntop=" + std::to_string(r.y) + "\nright=" + std::to_string(r.Right()) +
         "\nbottom=" + std::to_string(r.Bottom()) + "\n";
}

std::string WriteDemoSong(const ProgramFolder& folder) {
  const std::string song = folder.AppDir() + "demo.mid";
  const std::vector<uint8_t> bytes = demosong::Build();
  std::ofstream(song, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return song;
}

class MainFrameDesktopProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = DesktopSession::Missing();
    TRILLOT_REQUIRE_TOOL(missing.empty(), "needs " << missing);
    desktop.emplace();
    ASSERT_FALSE(desktop->Display().empty()) << "Xvfb or openbox did not start";
  }
  std::optional<DesktopSession> desktop;
};

TEST_F(MainFrameDesktopProcess, TheFrameAndItsTitleBarLieOnTheScreen) {
  struct Case {
    const char* what;
    std::string profile;
  };
  const Case cases[] = {
      {"a first start", ""},
      {"a placement larger than the screen", PlacementSection("CMainFrame", {100, 50, 2400, 1600})},
      {"a placement at negative coordinates",
       PlacementSection("CMainFrame", {-300, -200, 800, 600})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    folder.WriteProfile(c.profile);
    DesktopRun run(folder, *desktop);
    // Once placed, the window manager's frame is where the program put it.
    std::optional<Rect> frame;
    const auto placed = run.WaitFor([&](const Screen& s) {
      frame = s.Settled() ? desktop->FrameOf(s.xid) : std::nullopt;
      return frame && *frame == *s.outer;
    });
    ASSERT_TRUE(placed) << "the window was never placed; the report:\n" << run.LastReport();
    EXPECT_GE(frame->x, 0);
    EXPECT_GE(frame->y, 0);
    EXPECT_TRUE(DesktopSession::Screen().Contains(*frame))
        << frame->x << "," << frame->y << " " << frame->width << "x" << frame->height;
    ASSERT_EQ(Exit(*desktop, run).status, 0);
    // What the profile keeps is the frame, decorations included.
    EXPECT_EQ(StoredPlace(folder.ReadProfile(), "CMainFrame"), *frame);
  }
}

TEST_F(MainFrameDesktopProcess, CascadeAndTileLayTheWindowsOutInsideTheClientArea) {
  ProgramFolder folder;
  // Four windows come back with the song, the voice list makes five, and the event density,
  // which is never shorter than 280 pixels, six: more than two even rows of the client area
  // hold.
  folder.WriteProfile("[WindowState]\nCPRollFrm=1\nCEListFrm=1\nCKZ1TextScoreFrm=1\n");
  DesktopRun run(folder, *desktop, {WriteDemoSong(folder)});
  ASSERT_TRUE(run.WaitFor([](const Screen& s) { return s.Settled() && s.windows.size() == 4; }));
  ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Tool", kVoiceList));
  ASSERT_TRUE(run.WaitFor([](const Screen& s) { return s.Settled() && s.windows.size() == 5; }));
  ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Tool", kEventDensity));
  const auto six =
      run.WaitFor([](const Screen& s) { return s.Settled() && s.windows.size() == 6; });
  ASSERT_TRUE(six);
  const Rect outer = *six->outer;
  const Rect area{0, 0, six->client->width, six->client->height};

  // Cascade: down and right a step at a time, each window inside the area and at least half its
  // size in each direction.
  ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Window", kCascade));
  const auto cascaded = run.WaitFor([&](const Screen& s) {
    if (!s.Settled() || s.windows.size() != 6) return false;
    for (size_t i = 0; i < s.windows.size(); ++i) {
      const Rect& r = s.windows[i].second;
      if (!area.Contains(r) || r.width < area.width / 2 || r.height < area.height / 2) return false;
      if (i > 0 && (r.x <= s.windows[i - 1].second.x || r.y <= s.windows[i - 1].second.y))
        return false;
    }
    return true;
  });
  EXPECT_TRUE(cascaded) << "the windows were not cascaded at usable sizes; the report:\n"
                        << run.LastReport();
  EXPECT_EQ(run.WaitForSettled()->outer->width, outer.width);
  EXPECT_EQ(run.WaitForSettled()->outer->height, outer.height);

  // Tile: three columns of two rows cover the area, the graph's row as tall as the graph needs,
  // no window over another, and the main window keeps its size.
  ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Window", kTile));
  const auto tiled = run.WaitFor([&](const Screen& s) {
    if (!s.Settled() || s.windows.size() != 6 || s.outer->width != outer.width ||
        s.outer->height != outer.height)
      return false;
    for (size_t i = 0; i < s.windows.size(); ++i) {
      const Rect& r = s.windows[i].second;
      if (!area.Contains(r) || r.width < area.width / 3 - 1) return false;
      for (size_t j = i + 1; j < s.windows.size(); ++j) {
        const Rect& o = s.windows[j].second;
        if (r.x < o.Right() && o.x < r.Right() && r.y < o.Bottom() && o.y < r.Bottom())
          return false;
      }
    }
    for (int y = 2; y < area.height; y += 8) {
      for (int x = 2; x < area.width; x += 8) {
        bool covered = false;
        for (const auto& [name, r] : s.windows) covered = covered || r.Contains({x, y, 1, 1});
        if (!covered) return false;
      }
    }
    return true;
  });
  EXPECT_TRUE(tiled)
      << "the windows were not tiled over the client area side by side, or the main window changed "
         "its size; the report:\n"
      << run.LastReport();
  EXPECT_EQ(Exit(*desktop, run).status, 0);
}

/// A point on the screen of window `i`'s caption that no window above it covers and the client
/// area shows: the middle of the longest such run along the caption's middle line. None when
/// that run is shorter than `shortest` pixels.
std::optional<std::pair<int, int>> OpenCaptionPoint(const Screen& s, size_t i, int shortest) {
  const Rect& caption = s.captions[i];
  const int y = caption.y + caption.height / 2;
  int best = 0;
  int bestLength = 0;
  int start = 0;
  int length = 0;
  for (int x = caption.x; x < caption.Right(); ++x) {
    bool open = x >= 0 && y >= 0 && x < s.client->width && y < s.client->height;
    for (size_t j = i + 1; open && j < s.windows.size(); ++j)
      open = !s.windows[j].second.Contains({x, y, 1, 1});
    length = open ? length + 1 : 0;
    if (length == 1) start = x;
    if (length > bestLength) {
      best = start;
      bestLength = length;
    }
  }
  if (bestLength < shortest) return std::nullopt;
  return std::pair{s.client->x + best + bestLength / 2, s.client->y + y};
}

/// Enough of a caption in a row for a click, away from its ends.
constexpr int kShortestCaption = 24;

/// Every window inside the client area as far as its least size lets it, with enough of its
/// caption in sight to be clicked.
bool EachCaptionToClick(const Screen& s) {
  const Rect area{0, 0, s.client->width, s.client->height};
  for (size_t i = 0; i < s.windows.size(); ++i) {
    const Rect& r = s.windows[i].second;
    const Rect& least = s.minimums[i];
    const bool across = least.width > area.width ? r.x == 0 : r.x >= 0 && r.Right() <= area.width;
    const bool down = least.height > area.height ? r.y == 0 : r.y >= 0 && r.Bottom() <= area.height;
    if (!across || !down || !OpenCaptionPoint(s, i, kShortestCaption)) return false;
  }
  return true;
}

/// The main window's frame where most tests here place it.
constexpr Rect kFrame{100, 50, 800, 600};

/// A main window (of 800 x 600 unless told) whose song comes back with its piano roll and event
/// list, and five tool windows more, two of them graphs never shorter than 280 pixels (and the
/// access log when `log`): eight or nine children, the most the program opens without the text
/// score.
void OpenEightOrNine(ProgramFolder& folder, std::optional<DesktopRun>& run,
                     const DesktopSession& desktop, bool log, const Rect& frame = kFrame) {
  folder.WriteProfile(PlacementSection("CMainFrame", frame) +
                      "[WindowState]\nCPRollFrm=1\nCEListFrm=1\n");
  run.emplace(folder, desktop, std::vector<std::string>{WriteDemoSong(folder)});
  ASSERT_TRUE(run->WaitFor([](const Screen& s) { return s.Settled() && s.windows.size() == 3; }));
  std::vector<std::pair<std::string, int>> commands = {{"Tool", kVoiceList},
                                                       {"Tool", kVoiceAssignMap},
                                                       {"Tool", kStreamPcmAssignMap},
                                                       {"Tool", kEventDensity},
                                                       {"Tool", kStmSize}};
  if (log) commands.push_back({"View", kFileAccessLog});
  size_t count = 3;
  for (const auto& [menu, command] : commands) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(ChooseMenuItem(desktop, *run, menu, command));
    ++count;
    ASSERT_TRUE(run->WaitFor([&](const Screen& s) {
      return s.Settled() && s.windows.size() == count;
    })) << run->LastReport();
  }
}

/// A click on each caption, from the top of the stack down, makes that window the active one. A
/// click raises only the window clicked, so each caption below stays as open as it was.
void ClickEachCaption(const DesktopSession& desktop, const DesktopRun& run, const Screen& s) {
  for (size_t i = s.windows.size(); i-- > 0;) {
    const std::string& name = s.windows[i].first;
    SCOPED_TRACE(name);
    const auto [x, y] = *OpenCaptionPoint(s, i, kShortestCaption);
    ASSERT_TRUE(desktop.Click(x, y));
    EXPECT_TRUE(run.WaitFor([&](const Screen& now) { return now.Settled() && now.active == name; }))
        << "the click at " << x << "," << y << " did not activate it; the report:\n"
        << run.LastReport();
  }
}

/// Chooses Window > Cascade or Tile and waits until each of the `count` windows shows its title
/// bar to click.
std::optional<Screen> ArrangedWithEachCaptionToClick(const DesktopSession& desktop,
                                                     const DesktopRun& run, int command,
                                                     size_t count) {
  if (!ChooseMenuItem(desktop, run, "Window", command)) return std::nullopt;
  return run.WaitFor([&](const Screen& s) {
    return s.Settled() && s.windows.size() == count && EachCaptionToClick(s);
  });
}

TEST_F(MainFrameDesktopProcess, TileLeavesTheTitleBarOfEachOfEightWindowsToClick) {
  ProgramFolder folder;
  std::optional<DesktopRun> run;
  OpenEightOrNine(folder, run, *desktop, false);
  if (HasFatalFailure()) return;
  // Even rows of the client area cannot hold all eight.
  const auto tiled = ArrangedWithEachCaptionToClick(*desktop, *run, kTile, 8);
  ASSERT_TRUE(tiled) << "a window's title bar lies under another after Tile; the report:\n"
                     << run->LastReport();
  ClickEachCaption(*desktop, *run, *tiled);
  EXPECT_EQ(Exit(*desktop, *run).status, 0);
}

/// The windows' places by class, whatever their stacking.
std::map<std::string, Rect> PlacesByName(const Screen& s) {
  return {s.windows.begin(), s.windows.end()};
}

/// Whether two rectangles share a pixel.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

/// Every window inside the client area and none over another.
bool SideBySideInsideTheClient(const Screen& s) {
  const Rect area{0, 0, s.client->width, s.client->height};
  for (size_t i = 0; i < s.windows.size(); ++i) {
    const Rect& r = s.windows[i].second;
    if (!area.Contains(r)) return false;
    for (size_t j = i + 1; j < s.windows.size(); ++j)
      if (Overlap(r, s.windows[j].second)) return false;
  }
  return true;
}

/// Chooses Window > Tile and waits until the nine windows lie side by side where `grid`, else
/// each with its title bar to click, with `active` the active one; the screen then, or none.
std::optional<Screen> TiledNine(const DesktopSession& desktop, const DesktopRun& run,
                                const std::string& active, bool grid) {
  if (!ChooseMenuItem(desktop, run, "Window", kTile)) return std::nullopt;
  return run.WaitFor([&](const Screen& s) {
    return s.Settled() && s.active == active && s.windows.size() == 9 &&
           (grid ? SideBySideInsideTheClient(s) : EachCaptionToClick(s));
  });
}

/// Nine windows in a main window of the frame `frame`, tiled, then each made active by a click on
/// its title bar and tiled again: every time the same places, side by side where `grid`, else in a
/// stair that leaves each title bar to click. Three runs of the program, each making three of the
/// windows active in turn: a run stays far shorter than a hung one, even on a busy machine.
void TileOneLayoutWhicheverIsActive(const DesktopSession& desktop, const Rect& frame, bool grid) {
  constexpr size_t kRuns = 3;
  std::map<std::string, Rect> layout;
  for (size_t turn = 0; turn < kRuns; ++turn) {
    SCOPED_TRACE("run " + std::to_string(turn + 1));
    ProgramFolder folder;
    std::optional<DesktopRun> run;
    OpenEightOrNine(folder, run, desktop, true, frame);
    if (::testing::Test::HasFatalFailure()) return;
    const auto first = run->WaitForSettled();
    ASSERT_TRUE(first);
    const auto tiled = TiledNine(desktop, *run, first->active, grid);
    ASSERT_TRUE(tiled) << "Tile laid windows over each other or over a title bar; the report:\n"
                       << run->LastReport();
    ASSERT_EQ(SideBySideInsideTheClient(*tiled), grid) << run->LastReport();
    // Every run tiles the same.
    if (layout.empty()) layout = PlacesByName(*tiled);
    EXPECT_EQ(PlacesByName(*tiled), layout);
    // A click on one title bar, then Tile again: the same places, whichever window the click made
    // active and however that restacked them.
    std::vector<std::string> names;
    for (const auto& [name, place] : layout) names.push_back(name);
    for (size_t k = turn; k < names.size(); k += kRuns) {
      const std::string& name = names[k];
      SCOPED_TRACE(name);
      const auto before = run->WaitForSettled();
      ASSERT_TRUE(before);
      size_t i = 0;
      while (i < before->windows.size() && before->windows[i].first != name) ++i;
      ASSERT_LT(i, before->windows.size());
      const std::optional<std::pair<int, int>> caption =
          OpenCaptionPoint(*before, i, kShortestCaption);
      ASSERT_TRUE(caption) << "its title bar is covered; the report:\n" << run->LastReport();
      ASSERT_TRUE(desktop.Click(caption->first, caption->second));
      ASSERT_TRUE(run->WaitFor([&](const Screen& s) { return s.Settled() && s.active == name; }))
          << "the click did not activate it; the report:\n"
          << run->LastReport();
      const auto again = TiledNine(desktop, *run, name, grid);
      ASSERT_TRUE(again) << "Tile laid windows over each other or over a title bar; the report:\n"
                         << run->LastReport();
      EXPECT_EQ(PlacesByName(*again), layout);
    }
    EXPECT_EQ(Exit(desktop, *run).status, 0);
  }
}

TEST_F(MainFrameDesktopProcess, TileGivesNineWindowsOneGridWhicheverIsActive) {
  TileOneLayoutWhicheverIsActive(*desktop, kFrame, true);
}

TEST_F(MainFrameDesktopProcess, TileGivesNineWindowsOneStairWhicheverIsActive) {
  // Too low for the graphs' row and two rows of title bars: no grid holds the nine.
  TileOneLayoutWhicheverIsActive(*desktop, {100, 50, 800, 530}, false);
}

/// The windows that are not minimised, each with its caption, least size and buttons.
Screen Unminimised(const Screen& s) {
  Screen others = s;
  others.windows.clear();
  others.captions.clear();
  others.minimums.clear();
  others.minimized.clear();
  others.minimizeButtons.clear();
  for (size_t i = 0; i < s.windows.size(); ++i) {
    if (s.minimized[i]) continue;
    others.windows.push_back(s.windows[i]);
    others.captions.push_back(s.captions[i]);
    others.minimums.push_back(s.minimums[i]);
    others.minimized.push_back(false);
    others.minimizeButtons.push_back(s.minimizeButtons[i]);
  }
  return others;
}

/// The bars of the minimised windows.
std::vector<Rect> BarsOf(const Screen& s) {
  std::vector<Rect> bars;
  for (size_t i = 0; i < s.windows.size(); ++i)
    if (s.minimized[i]) bars.push_back(s.windows[i].second);
  return bars;
}

/// Whether the bars of the minimised windows lie inside the client area, no other window over
/// any of them.
bool BarsInSight(const Screen& s) {
  const Rect area{0, 0, s.client->width, s.client->height};
  const Screen others = Unminimised(s);
  for (const Rect& bar : BarsOf(s)) {
    if (!area.Contains(bar)) return false;
    for (const auto& [name, r] : others.windows)
      if (Overlap(r, bar)) return false;
  }
  return true;
}

/// Whether the bars of the minimised windows lie inside the client area and the other windows
/// side by side inside it, none over a bar.
bool TiledAboveTheBars(const Screen& s) {
  return BarsInSight(s) && SideBySideInsideTheClient(Unminimised(s));
}

/// Whether the bars of the minimised windows lie inside the client area and the other windows
/// inside it above the top of the bars, each with its caption to click.
bool CascadedAboveTheBars(const Screen& s) {
  const Screen others = Unminimised(s);
  if (!BarsInSight(s) || !EachCaptionToClick(others)) return false;
  Rect above{0, 0, s.client->width, s.client->height};
  for (const Rect& bar : BarsOf(s)) above.height = std::min(above.height, bar.y);
  for (const auto& [name, r] : others.windows)
    if (!above.Contains(r)) return false;
  return true;
}

/// Presses a button of the title bar of window `name` (the button's rectangle on the screen) as a
/// hand does, and says whether it could. The window takes a click on a button only where it saw
/// the mouse move over the button first; where the mouse, last seen over its caption, jumps onto
/// the button in one move, it reads that move as part of a drag. So the mouse comes onto the
/// button from outside the window, and once the window has seen it there, moves on it and clicks.
bool PressTitleButton(const DesktopSession& desktop, const DesktopRun& run, const std::string& name,
                      const Rect& button) {
  const auto before =
      run.WaitFor([](const Screen& s) { return s.Settled() && s.titles.count("File"); });
  if (!before) return false;
  const Rect away = before->titles.at("File");
  const int x = CenterX(button);
  const int y = CenterY(button);
  return desktop.Hand("mousemove --sync " + std::to_string(CenterX(away)) + " " +
                      std::to_string(CenterY(away))) &&
         run.WaitFor([&](const Screen& s) { return s.hovered != name; }) &&
         desktop.Hand("mousemove --sync " + std::to_string(x - 1) + " " + std::to_string(y)) &&
         run.WaitFor([&](const Screen& s) { return s.hovered == name; }) && desktop.Click(x, y);
}

/// Minimises window `name` with a click on its title bar's minimise button, where the settled
/// screen shows it, and waits until it is minimised and the screen settled again.
void MinimiseByItsButton(const DesktopSession& desktop, const DesktopRun& run,
                         const std::string& name) {
  const auto before = run.WaitFor([&](const Screen& s) { return s.Settled() && s.Window(name); });
  ASSERT_TRUE(before) << "no " << name << "; the report:\n" << run.LastReport();
  size_t i = 0;
  while (before->windows[i].first != name) ++i;
  const Rect button = before->minimizeButtons[i];
  ASSERT_GT(button.width, 0) << name << " has no minimise button";
  for (size_t j = i + 1; j < before->windows.size(); ++j)
    ASSERT_FALSE(Overlap(before->windows[j].second, button))
        << name << "'s minimise button lies under " << before->windows[j].first;
  ASSERT_TRUE(PressTitleButton(
      desktop, run, name,
      {before->client->x + button.x, before->client->y + button.y, button.width, button.height}))
      << run.LastReport();
  ASSERT_TRUE(run.WaitFor([&](const Screen& s) {
    for (size_t k = 0; k < s.windows.size(); ++k)
      if (s.windows[k].first == name) return s.Settled() && s.minimized[k];
    return false;
  })) << "the click did not minimise "
      << name << "; the report:\n"
      << run.LastReport();
}

TEST_F(MainFrameDesktopProcess, TileLeavesTheBarOfAMinimisedWindowInSight) {
  // The main window of 800 x 600 and one as large as the screen.
  for (const Rect& frame : {kFrame, DesktopSession::Screen()}) {
    SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
    ProgramFolder folder;
    std::optional<DesktopRun> run;
    OpenEightOrNine(folder, run, *desktop, true, frame);
    if (HasFatalFailure()) return;
    // Tiled, every title bar is in sight: the piano roll's minimise button, pressed.
    ASSERT_TRUE(ChooseMenuItem(*desktop, *run, "Window", kTile));
    const auto tiled = run->WaitFor([](const Screen& s) {
      return s.Settled() && s.windows.size() == 9 && SideBySideInsideTheClient(s);
    });
    ASSERT_TRUE(tiled) << "the nine were not tiled side by side; the report:\n"
                       << run->LastReport();
    MinimiseByItsButton(*desktop, *run, "CPRollFrm");
    if (HasFatalFailure()) return;
    // Tile again: the others above its bar.
    ASSERT_TRUE(ChooseMenuItem(*desktop, *run, "Window", kTile));
    EXPECT_TRUE(run->WaitFor([](const Screen& s) {
      return s.Settled() && s.windows.size() == 9 && TiledAboveTheBars(s);
    })) << "Tile laid a window over the bar of the minimised one; the report:\n"
        << run->LastReport();
    EXPECT_EQ(Exit(*desktop, *run).status, 0);
  }
}

TEST_F(MainFrameDesktopProcess, CascadeLeavesTheBarsOfFourMinimisedWindowsInSight) {
  // The main window of 800 x 600, where Tile makes a grid, and one of 800 x 530, where it makes a
  // stair: either way the four's minimise buttons are in sight.
  for (const Rect& frame : {kFrame, Rect{100, 50, 800, 530}}) {
    SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
    ProgramFolder folder;
    std::optional<DesktopRun> run;
    OpenEightOrNine(folder, run, *desktop, true, frame);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ChooseMenuItem(*desktop, *run, "Window", kTile));
    ASSERT_TRUE(run->WaitFor([](const Screen& s) {
      return s.Settled() && s.windows.size() == 9 && EachCaptionToClick(s);
    })) << "Tile hid a title bar; the report:\n"
        << run->LastReport();
    // Each button pressed where the screen shows it once the one before is a bar.
    for (const char* name : {"CPRollFrm", "CEListFrm", "CVAMFrm", "CAAMFrm"}) {
      SCOPED_TRACE(name);
      MinimiseByItsButton(*desktop, *run, name);
      if (HasFatalFailure()) return;
    }
    const auto minimised = run->WaitForSettled();
    ASSERT_TRUE(minimised);
    ASSERT_TRUE(ChooseMenuItem(*desktop, *run, "Window", kCascade));
    EXPECT_TRUE(run->WaitFor([&](const Screen& s) {
      return s.Settled() && s.windows.size() == 9 && s.windows != minimised->windows &&
             BarsOf(s).size() == 4 && CascadedAboveTheBars(s);
    })) << "Cascade laid a window over a bar of a minimised one, below the bars or over a title "
           "bar; the report:\n"
        << run->LastReport();
    EXPECT_EQ(Exit(*desktop, *run).status, 0);
  }
}

TEST_F(MainFrameDesktopProcess, CascadeLeavesTheTitleBarOfEachOfEightAndNineWindowsToClick) {
  for (const bool log : {false, true}) {
    const size_t count = log ? 9 : 8;
    SCOPED_TRACE(count);
    ProgramFolder folder;
    std::optional<DesktopRun> run;
    OpenEightOrNine(folder, run, *desktop, log);
    if (HasFatalFailure()) return;
    const auto cascaded = ArrangedWithEachCaptionToClick(*desktop, *run, kCascade, count);
    ASSERT_TRUE(cascaded) << "a window's title bar lies under another after Cascade; the report:\n"
                          << run->LastReport();
    // Wherever the windows are, Cascade puts them in the same places: after Tile, and again.
    ASSERT_TRUE(ChooseMenuItem(*desktop, *run, "Window", kTile));
    ASSERT_TRUE(run->WaitFor([&](const Screen& s) {
      return s.Settled() && s.windows != cascaded->windows && EachCaptionToClick(s);
    })) << "Tile changed nothing or hid a title bar; the report:\n"
        << run->LastReport();
    for (int again = 0; again < 2; ++again) {
      ASSERT_TRUE(ChooseMenuItem(*desktop, *run, "Window", kCascade));
      EXPECT_TRUE(run->WaitFor([&](const Screen& s) {
        return s.Settled() && s.windows == cascaded->windows;
      })) << "Cascade gave another layout; the report:\n"
          << run->LastReport();
    }
    ClickEachCaption(*desktop, *run, *cascaded);
    EXPECT_EQ(Exit(*desktop, *run).status, 0);
  }
}

TEST_F(MainFrameDesktopProcess, ABarFloatingAtTheEndComesBackDockedAtTheTop) {
  struct Case {
    int bar;
    int viewCommand;
  };
  for (const Case c : {Case{2529, 40978}, Case{2554, 40985}}) {
    SCOPED_TRACE(c.bar);
    ProgramFolder folder;
    {
      DesktopRun run(folder, *desktop);
      const auto start =
          run.WaitFor([&](const Screen& s) { return s.Settled() && s.bars.count(c.bar); });
      ASSERT_TRUE(start);
      const Rect handle = start->bars.at(c.bar).screen;
      const Rect outer = *start->outer;
      // The bar's handle, dragged off the window: the bar floats.
      const int x = handle.x + 4;
      const int y = CenterY(handle);
      ASSERT_TRUE(desktop->Hand("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                                " mousedown 1 mousemove --sync " + std::to_string(x + 20) + " " +
                                std::to_string(y + 20) + " mousemove --sync " +
                                std::to_string(outer.Right() + 200) + " " +
                                std::to_string(outer.y + outer.height / 2)));
      const bool floated = run.WaitFor([&](const Screen& s) {
                                return s.bars.count(c.bar) && s.bars.at(c.bar).floating;
                              })
                               .has_value();
      ASSERT_TRUE(desktop->Hand("mouseup 1"));
      ASSERT_TRUE(floated) << "the drag did not float the bar";
      ASSERT_TRUE(run.WaitFor([&](const Screen& s) {
        return s.Settled() && s.bars.at(c.bar).floating && s.bars.at(c.bar).visible;
      }));
      ASSERT_EQ(Exit(*desktop, run).status, 0);
    }
    EXPECT_THAT(folder.ReadProfile(), HasSubstr(std::to_string(c.bar) + ":T:"));
    DesktopRun next(folder, *desktop);
    const auto again = next.WaitForSettled();
    ASSERT_TRUE(again);
    const Bar& bar = again->bars.at(c.bar);
    EXPECT_TRUE(bar.visible);
    EXPECT_FALSE(bar.floating);
    EXPECT_LT(bar.screen.Bottom(), again->client->y + 1) << "not docked above the client area";
    EXPECT_TRUE(again->checked.count(c.viewCommand) && again->checked.at(c.viewCommand));
    EXPECT_EQ(Exit(*desktop, next).status, 0);
  }
}

TEST_F(MainFrameDesktopProcess, ToolWindowsOpenWhereTheyWereLeft) {
  ProgramFolder folder;
  const std::string song = WriteDemoSong(folder);
  const Rect voiceList{360, 142, 320, 400};
  const Rect voiceMap{200, 60, 310, 212};
  folder.WriteProfile(PlacementSection("CVListFrmKZ3", voiceList) +
                      PlacementSection("CVAMFrm", voiceMap));
  {
    DesktopRun run(folder, *desktop, {song});
    ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Tool", kVoiceList));
    const auto list =
        run.WaitFor([](const Screen& s) { return s.Settled() && s.Window("CVListFrmKZ3"); });
    ASSERT_TRUE(list);
    EXPECT_EQ(*list->Window("CVListFrmKZ3"), voiceList);
    ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Tool", kVoiceAssignMap));
    const auto map =
        run.WaitFor([](const Screen& s) { return s.Settled() && s.Window("CVAMFrm"); });
    ASSERT_TRUE(map);
    EXPECT_EQ(*map->Window("CVAMFrm"), voiceMap);
    ASSERT_EQ(Exit(*desktop, run).status, 0);
  }
  std::string profile = folder.ReadProfile();
  EXPECT_EQ(StoredPlace(profile, "CVListFrmKZ3"), voiceList);
  EXPECT_EQ(StoredPlace(profile, "CVAMFrm"), voiceMap);
  // The mixers were never shown: no place of theirs is kept.
  EXPECT_THAT(profile, Not(HasSubstr("[WindowPosition\\CMixer")));

  // Without a place of its own the mixer opens over the main window's client area.
  Rect mixer;
  {
    DesktopRun run(folder, *desktop, {song});
    ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Tool", kMixer));
    std::optional<Rect> frame;
    const auto shown = run.WaitFor([&](const Screen& s) {
      if (!s.Settled() || !s.dialogs.count("CMixer16Dlg") || !s.dialogs.at("CMixer16Dlg").visible)
        return false;
      frame = desktop->FrameOf(s.dialogs.at("CMixer16Dlg").xid);
      return frame && *frame == s.dialogs.at("CMixer16Dlg").screen;
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->client->Contains({frame->x, frame->y, 1, 1}))
        << frame->x << "," << frame->y << " is outside the client area";
    mixer = *frame;
    ASSERT_EQ(Exit(*desktop, run).status, 0);
  }
  profile = folder.ReadProfile();
  EXPECT_EQ(StoredPlace(profile, "CMixer16Dlg").x, mixer.x);
  EXPECT_EQ(StoredPlace(profile, "CMixer16Dlg").y, mixer.y);

  // With one it opens there.
  const Rect kept{700, 300, mixer.width, mixer.height};
  folder.WriteProfile(PlacementSection("CMixer16Dlg", kept));
  DesktopRun run(folder, *desktop, {song});
  ASSERT_TRUE(ChooseMenuItem(*desktop, run, "Tool", kMixer));
  std::optional<Rect> frame;
  ASSERT_TRUE(run.WaitFor([&](const Screen& s) {
    if (!s.Settled() || !s.dialogs.count("CMixer16Dlg") || !s.dialogs.at("CMixer16Dlg").visible)
      return false;
    frame = desktop->FrameOf(s.dialogs.at("CMixer16Dlg").xid);
    return frame && *frame == s.dialogs.at("CMixer16Dlg").screen;
  }));
  EXPECT_EQ(frame->x, kept.x);
  EXPECT_EQ(frame->y, kept.y);
  EXPECT_EQ(Exit(*desktop, run).status, 0);
}

}  // namespace
