// Window > Cascade and Window > Tile: every window inside the client area at a usable size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "uikit/MdiArrange.h"

namespace {

using ui::SizeLimits;

std::vector<SizeLimits> Free(int n) { return std::vector<SizeLimits>(static_cast<size_t>(n)); }

TEST(MdiArrange, CascadeStepsEachWindowDownAndRightAtTheSameUsableSize) {
  const QSize area(800, 430);
  struct Case {
    int windows;
    QSize size;  // each window's
  };
  // The area less the other windows' steps; at least half of it.
  for (const Case c :
       {Case{1, {800, 430}}, Case{2, {775, 405}}, Case{6, {675, 305}}, Case{8, {625, 255}}}) {
    SCOPED_TRACE(c.windows);
    const std::vector<QRect> rects = ui::CascadeRects(area, 25, Free(c.windows));
    ASSERT_EQ(rects.size(), static_cast<size_t>(c.windows));
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].size(), c.size) << i;
      const int offset = static_cast<int>(i) * 25;
      EXPECT_EQ(rects[i].topLeft(), QPoint(offset, offset)) << i;
    }
  }
}

TEST(MdiArrange, LimitsOfAWindowHoldAndItStaysInsideTheArea) {
  const QSize area(800, 430);
  std::vector<SizeLimits> windows = Free(3);
  windows[0].maximum = QSize(600, 200);  // a window capped in height, like the song window
  windows[1].minimum = QSize(100, 420);  // one never shorter than 420 pixels
  const std::vector<QRect> cascade = ui::CascadeRects(area, 25, windows);
  EXPECT_EQ(cascade[0], QRect(0, 0, 600, 200));
  // The tall one rises to end inside the area, and so moves right of the caption it would cover.
  EXPECT_EQ(cascade[1], QRect(100, 10, 675, 420));
  for (const QRect& r : cascade) EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(r));
  // The tall window's row, the last, takes its 420 pixels, the other row what is left.
  const std::vector<QRect> tile = ui::TileRects(area, 25, windows);
  EXPECT_EQ(tile, (std::vector<QRect>{QRect(0, 0, 400, 10), QRect(0, 10, 800, 420),
                                      QRect(400, 0, 400, 10)}));
}

TEST(MdiArrange, TileFillsTheAreaWithAGridWhoseLastRowShares) {
  const QSize area(800, 430);
  // Five windows: three columns; the last row's two windows share its width.
  const std::vector<QRect> rects = ui::TileRects(area, 25, Free(5));
  const std::vector<QRect> expected = {QRect(0, 0, 266, 215), QRect(266, 0, 267, 215),
                                       QRect(533, 0, 267, 215), QRect(0, 215, 400, 215),
                                       QRect(400, 215, 400, 215)};
  EXPECT_EQ(rects, expected);
  // Where every window fits its even share, minimums change nothing.
  std::vector<SizeLimits> small = Free(5);
  for (SizeLimits& w : small) w.minimum = QSize(200, 150);
  EXPECT_EQ(ui::TileRects(area, 25, small), expected);
  EXPECT_EQ(ui::TileRects(area, 25, Free(1)), std::vector<QRect>{QRect(0, 0, 800, 430)});
  EXPECT_TRUE(ui::TileRects(area, 25, {}).empty());
  EXPECT_TRUE(ui::CascadeRects(area, 25, {}).empty());
}

/// Whether any two rectangles share a pixel.
bool AnyOverlap(const std::vector<QRect>& rects) {
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) return true;
  return false;
}

/// The first window whose title bar (its top `step` pixels) a window above it covers within
/// `width` pixels of its left edge; -1 when none.
int FirstHiddenTitle(const std::vector<QRect>& rects, int step, int width) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const QRect title(rects[i].topLeft(), QSize(std::min(width, rects[i].width()), step));
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[j].intersects(title)) return static_cast<int>(i);
  }
  return -1;
}

/// What is wrong with an arrangement, empty when nothing is: a window outside its limits, or
/// outside the area where its minimum would let it lie inside, or the start of a title bar (the
/// icon and the start of the caption, two steps from its left edge) under a window above it.
std::string ArrangementFault(const QSize& area, int step, const std::vector<SizeLimits>& windows,
                             const std::vector<QRect>& rects) {
  if (rects.size() != windows.size()) return "wrong number of rectangles";
  std::ostringstream fault;
  for (size_t i = 0; i < rects.size(); ++i) {
    const QRect& r = rects[i];
    const QSize& least = windows[i].minimum;
    const QSize& most = windows[i].maximum;
    const bool sized = r.width() >= least.width() && r.height() >= least.height() &&
                       r.width() <= std::max(most.width(), least.width()) &&
                       r.height() <= std::max(most.height(), least.height());
    // Where the minimum is larger than the area, the window starts at its edge.
    const bool inside =
        (least.width() > area.width() ? r.x() == 0 : r.x() >= 0 && r.right() < area.width()) &&
        (least.height() > area.height() ? r.y() == 0 : r.y() >= 0 && r.bottom() < area.height());
    if (!sized) fault << "window " << i << " is outside its limits; ";
    if (!inside) fault << "window " << i << " lies outside the area; ";
    const QRect start(r.topLeft(),
                      QSize(std::min(2 * step, r.width()), std::min(step, r.height())));
    for (size_t j = i + 1; j < rects.size(); ++j) {
      if (rects[j].intersects(start)) {
        fault << "window " << j << " covers the title of window " << i << "; ";
        break;
      }
    }
  }
  return fault.str();
}

std::string Describe(const std::vector<QRect>& rects) {
  std::ostringstream out;
  for (const QRect& r : rects)
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << "  ";
  return out.str();
}

/// Windows of two kinds in every stacking order that matters here: no tall one, one or two at
/// every place, and the lowest or the highest of the short ones the song window, which is never
/// made taller than 400 pixels.
std::vector<std::vector<SizeLimits>> Mixes(int count, QSize shortOne, QSize tallOne) {
  std::vector<std::vector<SizeLimits>> mixes;
  for (int first = -1; first < count; ++first) {
    for (int second = first; second < (first < 0 ? 0 : count); ++second) {
      for (const bool songBelow : {true, false}) {
        std::vector<SizeLimits> windows(static_cast<size_t>(count), SizeLimits{shortOne});
        for (int i : {first, second})
          if (i >= 0) windows[static_cast<size_t>(i)].minimum = tallOne;
        for (int k = 0; k < count; ++k) {
          const size_t i = static_cast<size_t>(songBelow ? k : count - 1 - k);
          if (windows[i].minimum != shortOne) continue;
          windows[i].maximum.setHeight(400);
          break;
        }
        mixes.push_back(windows);
      }
    }
  }
  return mixes;
}

TEST(MdiArrange, EveryTitleBarStaysInSightAfterCascadeAndTileOfTheProgramsWindows) {
  struct Kinds {
    QSize shortOne;
    QSize tallOne;
    std::vector<QSize> areas;
    std::vector<int> steps;  // title bars and their frames
  };
  // The client area of the 800 x 600 frame down to that of the frame's least size (798 x 84),
  // and narrower ones, as where a bar docks at the side.
  const std::vector<QSize> areas = {{798, 405}, {798, 340}, {798, 270}, {798, 200}, {798, 140},
                                    {798, 84},  {640, 405}, {640, 200}, {640, 84},  {570, 405},
                                    {500, 405}, {500, 200}, {500, 84}};
  const Kinds kinds[] = {
      // The program's views and lists and its two graphs, never shorter than 280 pixels; title
      // bars of 28 pixels with their frames, and a little lower or higher, as another font makes.
      {{120, 28}, {120, 280}, areas, {24, 28, 32}},
      // The wider graphs the other tests here use, in the 800 x 600 frame's area and narrower.
      {{150, 90}, {400, 280}, {{798, 405}, {640, 405}, {570, 405}, {540, 405}, {500, 405}}, {28}},
  };
  int cases = 0;
  int failed = 0;
  for (const Kinds& kind : kinds) {
    for (const int step : kind.steps) {
      for (const QSize& area : kind.areas) {
        // One to ten children: the song window, piano roll, event list, text score, voice list,
        // both assign maps, both graphs and the access log.
        for (int n = 1; n <= 10; ++n) {
          for (const std::vector<SizeLimits>& windows : Mixes(n, kind.shortOne, kind.tallOne)) {
            for (const bool cascade : {true, false}) {
              ++cases;
              const std::vector<QRect> rects = cascade ? ui::CascadeRects(area, step, windows)
                                                       : ui::TileRects(area, step, windows);
              const std::string fault = ArrangementFault(area, step, windows, rects);
              if (fault.empty() || ++failed > 5) continue;
              ADD_FAILURE() << (cascade ? "Cascade" : "Tile") << " of " << n << " in "
                            << area.width() << "x" << area.height() << ", step " << step << ": "
                            << fault << "\n  " << Describe(rects);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failed, 0) << "of " << cases << " arrangements";
}

TEST(MdiArrange, TileGivesAWindowThatNeedsMoreThanItsShareItsMinimumAndTheOthersTheRest) {
  const QSize area(798, 405);
  struct Case {
    const char* what;
    std::vector<QSize> minimums;
    std::vector<QRect> expected;
  };
  const Case cases[] = {
      // Six windows, one of them a graph never shorter than 280 pixels: its row takes 280.
      {"a tall window",
       {{100, 80}, {100, 80}, {100, 80}, {100, 80}, {100, 80}, {100, 280}},
       {QRect(0, 0, 266, 125), QRect(266, 0, 266, 125), QRect(532, 0, 266, 125),
        QRect(0, 125, 266, 280), QRect(266, 125, 266, 280), QRect(532, 125, 266, 280)}},
      // Four windows, one of them wide: the other of its row shares what it leaves.
      {"a wide window",
       {{600, 50}, {50, 50}, {50, 50}, {50, 50}},
       {QRect(198, 202, 600, 203), QRect(0, 0, 399, 202), QRect(399, 0, 399, 202),
        QRect(0, 202, 198, 203)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SizeLimits> windows;
    for (const QSize& m : c.minimums) windows.push_back({m, SizeLimits{}.maximum});
    const std::vector<QRect> rects = ui::TileRects(area, 28, windows);
    EXPECT_EQ(rects, c.expected);
    EXPECT_FALSE(AnyOverlap(rects));
  }
}

/// A window's limits, or its place, as one value that orders them.
using Quad = std::tuple<int, int, int, int>;
Quad Key(const SizeLimits& w) {
  return {w.minimum.height(), w.minimum.width(), w.maximum.height(), w.maximum.width()};
}

/// Each window's limits with its place, in the order of their limits: what stays the same when
/// only the windows' order changes.
std::vector<std::pair<Quad, Quad>> PlacesByLimits(const std::vector<SizeLimits>& windows,
                                                  const std::vector<QRect>& rects) {
  std::vector<std::pair<Quad, Quad>> places;
  for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) {
    const QRect& r = rects[i];
    places.push_back({Key(windows[i]), {r.x(), r.y(), r.width(), r.height()}});
  }
  std::sort(places.begin(), places.end());
  return places;
}

TEST(MdiArrange, TileGivesTheProgramsNineWindowsOneGridInEveryOrder) {
  // The song window (never taller than 400 pixels), piano roll, event list, voice list, both
  // assign maps and access log, and the two graphs never shorter than 280 pixels.
  const QSize view(120, 28);
  const QSize graph(120, 280);
  std::vector<SizeLimits> nine = {{view, {QWIDGETSIZE_MAX, 400}}};
  for (int i = 0; i < 6; ++i) nine.push_back({view});
  for (int i = 0; i < 2; ++i) nine.push_back({graph});
  struct Case {
    QSize area;
    bool grid;  // whether some order of the windows fits three rows of three
  };
  const Case cases[] = {
      {{798, 405}, true},   // the client area of the 800 x 600 frame
      {{798, 336}, true},   // the graphs' row and two rows of title bars, exactly
      {{360, 405}, true},   // three windows at their least width, exactly
      {{798, 335}, false},  // no three rows hold the graphs and the title bars
      {{359, 405}, false},
  };
  const auto less = [](const SizeLimits& a, const SizeLimits& b) { return Key(a) < Key(b); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area.width()) + "x" + std::to_string(c.area.height()));
    std::vector<SizeLimits> windows = nine;
    std::sort(windows.begin(), windows.end(), less);
    std::optional<std::vector<std::pair<Quad, Quad>>> firstGrid;
    int orders = 0;
    int faults = 0;
    do {
      ++orders;
      const std::vector<QRect> rects = ui::TileRects(c.area, 28, windows);
      std::string fault = ArrangementFault(c.area, 28, windows, rects);
      if (c.grid) {
        if (AnyOverlap(rects)) fault += "windows overlap; ";
        // The same grid whatever the order.
        const std::vector<std::pair<Quad, Quad>> places = PlacesByLimits(windows, rects);
        if (!firstGrid) firstGrid = places;
        if (places != *firstGrid) fault += "another grid than for the first order; ";
      } else if (!AnyOverlap(rects)) {
        fault += "a grid below the windows' minimums; ";
      }
      if (!fault.empty() && ++faults <= 3)
        ADD_FAILURE() << "order " << orders << ": " << fault << "\n  " << Describe(rects);
    } while (std::next_permutation(windows.begin(), windows.end(), less));
    EXPECT_EQ(orders, 252);
    EXPECT_EQ(faults, 0) << "of " << orders << " orders";
  }
}

TEST(MdiArrange, TileCascadesWhereTheGridCannotHoldEveryWindowAndEachTitleShows) {
  struct Case {
    const char* what;
    QSize area;
    int step;
    std::vector<QSize> minimums;  // bottom of the stack first
    int titleShown;               // pixels of each title bar from its left; 0 for all of it
  };
  const Case cases[] = {
      // Three song views, a voice list, two maps and, on top, the two graphs of 280 pixels: the
      // grid's three rows cannot hold them.
      {"eight windows, two graphs on top",
       {798, 405},
       28,
       {{150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {200, 280}, {200, 280}},
       0},
      {"twelve windows taller than a third of the area",
       {800, 430},
       25,
       std::vector<QSize>(12, QSize(200, 300)),
       0},
      {"a window wider than half the area among small ones",
       {640, 300},
       25,
       {{100, 200}, {100, 200}, {500, 60}, {100, 200}, {100, 200}},
       0},
      // Two runs side by side a step right each would need 700 pixels: they run straight down.
      {"runs too wide to stand side by side",
       {640, 300},
       25,
       std::vector<QSize>(6, QSize(300, 200)),
       100},
      // Six small windows and two wide graphs on top: where the runs cannot stand side by side,
      // the graphs lie over the right part of the small windows' title bars, not their start.
      {"eight windows, two wide graphs on top, 570 pixels wide",
       {570, 405},
       28,
       {{150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {400, 280}, {400, 280}},
       56},
      {"eight windows, two wide graphs on top, 540 pixels wide",
       {540, 405},
       28,
       {{150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {400, 280}, {400, 280}},
       56},
      {"eight windows, two wide graphs on top, 500 pixels wide",
       {500, 405},
       28,
       {{150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {150, 90}, {400, 280}, {400, 280}},
       56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SizeLimits> windows;
    for (const QSize& m : c.minimums) windows.push_back({m, SizeLimits{}.maximum});
    const std::vector<QRect> rects = ui::TileRects(c.area, c.step, windows);
    ASSERT_EQ(rects.size(), windows.size());
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_TRUE(QRect(QPoint(0, 0), c.area).contains(rects[i])) << i;
      EXPECT_GE(rects[i].width(), c.minimums[i].width()) << i;
      EXPECT_GE(rects[i].height(), c.minimums[i].height()) << i;
    }
    EXPECT_EQ(FirstHiddenTitle(rects, c.step, c.titleShown > 0 ? c.titleShown : c.area.width()),
              -1);
  }
  // Each run a cascade in its own half: the first from the corner, the windows above it beside.
  std::vector<SizeLimits> eight(8);
  for (size_t i = 0; i < eight.size(); ++i)
    eight[i].minimum = i < 6 ? QSize(150, 90) : QSize(200, 280);
  const std::vector<QRect> rects = ui::TileRects({798, 405}, 28, eight);
  EXPECT_EQ(rects[0], QRect(0, 0, 259, 265));
  EXPECT_EQ(rects[5], QRect(140, 140, 259, 265));
  EXPECT_EQ(rects[6], QRect(399, 0, 371, 377));
  EXPECT_EQ(rects[7], QRect(427, 28, 371, 377));
}

/// A shown main window (of 800 x 600 unless told) whose client is an MDI area.
struct MdiMain {
  explicit MdiMain(const QSize& size = {800, 600}) : area(new QMdiArea(&main)) {
    // As the program's: a window that sticks out can be scrolled to.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    main.setCentralWidget(area);
    main.resize(size);
    main.show();
  }
  /// A shown window at least this large.
  QMdiSubWindow* Add(const QSize& minimum) {
    auto* w = area->addSubWindow(new QWidget);
    w->setWindowTitle(QStringLiteral("Window %1").arg(area->subWindowList().size() - 1));
    w->setMinimumSize(minimum);
    w->show();
    return w;
  }
  /// The program's nine windows in the order it opens them: the song window, never taller than
  /// 400 pixels, its views and the tool windows, the two graphs and the access log last.
  std::vector<QMdiSubWindow*> AddNine() {
    std::vector<QMdiSubWindow*> windows;
    for (int i = 0; i < 9; ++i)
      windows.push_back(Add(i == 6 || i == 7 ? QSize(120, 280) : QSize(120, 28)));
    windows.front()->setMaximumHeight(400);
    QApplication::processEvents();
    return windows;
  }
  QMainWindow main;
  QMdiArea* area;
};

TEST(MdiArrange, TheCommandsLeaveTheMainWindowItsSize) {
  MdiMain mdi;
  QMainWindow& main = mdi.main;
  QMdiArea* area = mdi.area;
  std::vector<QMdiSubWindow*> windows;
  for (int i = 0; i < 6; ++i) {
    // Taller than a tile of two rows: the area's own tiling grows the window to hold it.
    windows.push_back(mdi.Add({0, i == 2 ? area->viewport()->height() / 2 + 60 : 0}));
  }
  QApplication::processEvents();
  const QSize before = main.size();
  const QRect room(QPoint(0, 0), area->viewport()->size());
  ui::TileSubWindows(*area);
  QApplication::processEvents();
  EXPECT_EQ(main.size(), before);
  std::vector<QRect> tiled;
  for (QMdiSubWindow* w : windows) {
    EXPECT_TRUE(room.contains(w->geometry()));
    tiled.push_back(w->geometry());
  }
  // The tall window's row takes what it needs; none lies over another.
  EXPECT_FALSE(AnyOverlap(tiled));
  ui::CascadeSubWindows(*area);
  QApplication::processEvents();
  EXPECT_EQ(main.size(), before);
  for (QMdiSubWindow* w : windows) {
    EXPECT_TRUE(room.contains(w->geometry()));
    EXPECT_GE(w->width(), room.width() / 2);
    EXPECT_GE(w->height(), room.height() / 2);
  }
  // The window on top stays the one in front, at the end of the run.
  const QRect top = area->subWindowList(QMdiArea::StackingOrder).back()->geometry();
  for (QMdiSubWindow* w : windows) EXPECT_LE(w->x(), top.x());
}

/// A point of the window's caption where the window itself is what a click meets, in the middle of
/// at least `kShortestOpen` such pixels in a row; none when other windows leave no run so long.
constexpr int kShortestOpen = 24;
std::optional<QPoint> OpenCaptionPoint(QMdiArea& area, QMdiSubWindow* window) {
  const QRect caption = ui::TitleLabelRect(*window);
  int open = 0;
  for (int x = caption.left(); x <= caption.right(); ++x) {
    const QPoint p(x, caption.center().y());
    QWidget* hit = area.viewport()->childAt(p);
    open = hit == window || (hit && window->isAncestorOf(hit)) ? open + 1 : 0;
    if (open == kShortestOpen) return QPoint(x - kShortestOpen / 2, p.y());
  }
  return std::nullopt;
}

/// The windows' titles, bottom of the stack first.
std::vector<std::string> StackedTitles(QMdiArea& area) {
  std::vector<std::string> titles;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::StackingOrder))
    titles.push_back(w->windowTitle().toStdString());
  return titles;
}

TEST(MdiArrange, TileKeepsEachWindowInItsPlaceWhicheverIsActive) {
  struct Case {
    QSize main;
    bool grid;  // whether the nine fit a grid there
  };
  // The program's nine windows: in an area too low for the graphs in two rows, only some orders fit the grid; in one too low
  // for the graphs' row and two rows of title bars, none does, and they lie in a stair.
  for (const Case c : {Case{{800, 430}, true}, Case{{800, 330}, false}}) {
    SCOPED_TRACE(c.grid ? "grid" : "stair");
    MdiMain mdi(c.main);
    const std::vector<QMdiSubWindow*> windows = mdi.AddNine();
    const auto tile = [&] {
      ui::TileSubWindows(*mdi.area);
      QApplication::processEvents();
      std::vector<QRect> places;
      for (QMdiSubWindow* w : windows) places.push_back(w->geometry());
      return places;
    };
    const std::vector<QRect> first = tile();
    ASSERT_EQ(AnyOverlap(first), !c.grid) << Describe(first);
    const std::vector<std::string> stack = StackedTitles(*mdi.area);
    for (QMdiSubWindow* active : windows) {
      SCOPED_TRACE(active->windowTitle().toStdString());
      mdi.area->setActiveSubWindow(active);
      QApplication::processEvents();
      ASSERT_EQ(mdi.area->subWindowList(QMdiArea::StackingOrder).back(), active);
      const std::vector<QRect> places = tile();
      EXPECT_EQ(places, first) << Describe(places);
      EXPECT_EQ(mdi.area->activeSubWindow(), active);
      if (c.grid) continue;
      // The stair's stacking too, so that each title stays in sight.
      EXPECT_EQ(StackedTitles(*mdi.area), stack);
      for (QMdiSubWindow* w : windows)
        EXPECT_TRUE(OpenCaptionPoint(*mdi.area, w)) << w->windowTitle().toStdString();
    }
  }
}

TEST(MdiArrange, TileLeavesTheBarsOfMinimisedWindowsInSightAndTilesTheOthersAboveThem) {
  struct Case {
    const char* what;
    QSize main;
    std::vector<int> minimised;  // of the nine, in the order they were opened
    bool grid;                   // whether the others fit a grid above the bars
    bool clear;                  // whether they fit above the bars at all
  };
  const Case cases[] = {
      {"the piano roll, in the client area of the 800 x 600 main window", {798, 405}, {1}, true,
       true},
      {"the piano roll, in that of a 1600 x 1000 main window", {1598, 805}, {1}, true, true},
      {"four, in two rows of bars", {420, 430}, {1, 2, 4, 5}, true, true},
      {"the piano roll, where the others lie in a stair above it", {798, 340}, {1}, false, true},
      // The graphs are taller than the room above the bars: the bars lie over them.
      {"four, in the client area of the 800 x 480 main window", {798, 285}, {1, 2, 3, 4}, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdiMain mdi(c.main);
    const std::vector<QMdiSubWindow*> windows = mdi.AddNine();
    for (int i : c.minimised) {
      windows[static_cast<size_t>(i)]->showMinimized();
      QApplication::processEvents();
    }
    ui::TileSubWindows(*mdi.area);
    QApplication::processEvents();
    const QRect shown(QPoint(0, 0), mdi.area->viewport()->size());
    std::vector<QRect> tiled;
    std::vector<QRect> bars;
    for (QMdiSubWindow* w : windows) {
      SCOPED_TRACE(w->windowTitle().toStdString());
      // Every bar and every title in sight.
      EXPECT_TRUE(OpenCaptionPoint(*mdi.area, w));
      (w->isMinimized() ? bars : tiled).push_back(w->geometry());
    }
    for (const QRect& bar : bars) EXPECT_TRUE(shown.contains(bar)) << Describe({bar});
    EXPECT_EQ(AnyOverlap(tiled), !c.grid) << Describe(tiled);
    if (!c.clear) continue;
    // The others fill the rest of the area, none over a bar.
    int barsTop = shown.height();
    for (const QRect& bar : bars) barsTop = std::min(barsTop, bar.y());
    int bottom = 0;
    for (const QRect& r : tiled) {
      EXPECT_TRUE(shown.contains(r)) << Describe({r});
      for (const QRect& bar : bars) EXPECT_FALSE(r.intersects(bar)) << Describe({r, bar});
      bottom = std::max(bottom, r.y() + r.height());
    }
    EXPECT_EQ(bottom, barsTop) << Describe(tiled);
  }
}

/// Whether the whole window, a bar or a window, is in sight: none of its pixels lies under another
/// window or outside the shown part of the area. The corners its frame leaves out are not its own.
bool WholeInSight(QMdiArea& area, QMdiSubWindow* window) {
  const QRect r = window->geometry();
  if (!QRect(QPoint(0, 0), area.viewport()->size()).contains(r)) return false;
  const QRegion own = window->mask().isEmpty() ? QRegion(window->rect()) : window->mask();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (!own.contains(QPoint(x, y) - r.topLeft())) continue;
      QWidget* hit = area.viewport()->childAt(QPoint(x, y));
      if (hit != window && !(hit && window->isAncestorOf(hit))) return false;
    }
  }
  return true;
}

TEST(MdiArrange, CascadeLeavesTheBarsOfMinimisedWindowsInSightAndCascadesTheOthersAboveThem) {
  struct Case {
    const char* what;
    QSize main;
    std::vector<int> minimised;  // of the nine, in the order they were opened
    bool clear;                  // whether the others fit above the bars
  };
  const Case cases[] = {
      {"four, in the client area of the 800 x 600 main window", {798, 405}, {1, 2, 4, 5}, true},
      {"four, in that of an 800 x 530 one", {798, 335}, {1, 2, 4, 5}, true},
      {"a graph and three others", {798, 405}, {0, 3, 6, 8}, true},
      {"four, in two rows of bars", {420, 430}, {1, 2, 4, 5}, true},
      // The graphs are taller than the room above the bars: the bars lie over them.
      {"four, in the client area of the 800 x 480 main window", {798, 285}, {1, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdiMain mdi(c.main);
    const std::vector<QMdiSubWindow*> windows = mdi.AddNine();
    // As a user would come to it: tiled first, then four minimised.
    ui::TileSubWindows(*mdi.area);
    QApplication::processEvents();
    for (int i : c.minimised) {
      windows[static_cast<size_t>(i)]->showMinimized();
      QApplication::processEvents();
    }
    ui::CascadeSubWindows(*mdi.area);
    QApplication::processEvents();
    std::vector<QRect> bars;
    for (QMdiSubWindow* w : windows)
      if (w->isMinimized()) bars.push_back(w->geometry());
    ASSERT_EQ(bars.size(), c.minimised.size());
    int barsTop = mdi.area->viewport()->height();
    for (const QRect& bar : bars) barsTop = std::min(barsTop, bar.y());
    for (QMdiSubWindow* w : windows) {
      SCOPED_TRACE(w->windowTitle().toStdString());
      if (w->isMinimized()) {
        // The whole bar, its buttons too.
        EXPECT_TRUE(WholeInSight(*mdi.area, w)) << Describe({w->geometry()});
        continue;
      }
      EXPECT_TRUE(OpenCaptionPoint(*mdi.area, w)) << "its caption lies under another window";
      if (!c.clear) continue;
      EXPECT_LE(w->geometry().bottom(), barsTop - 1) << Describe({w->geometry()});
    }
  }
}

TEST(MdiArrange, AClickOnTheMinimiseButtonMinimisesTheWindow) {
  MdiMain mdi;
  QMdiSubWindow* w = mdi.Add({120, 28});
  w->setGeometry(40, 30, 300, 200);
  QApplication::processEvents();
  const QRect button = ui::MinimizeButtonRect(*w);
  ASSERT_FALSE(button.isEmpty());
  ASSERT_EQ(mdi.area->viewport()->childAt(button.center()), w);
  // The window presses the button the mouse is over, as a hand moves it there first.
  const QPoint at = w->mapFrom(mdi.area->viewport(), button.center());
  QTest::mouseMove(w, at);
  QTest::mouseClick(w, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_TRUE(w->isMinimized());
}

/// The windows' places in the area, bottom of the stack first.
std::vector<QRect> Places(QMdiArea& area) {
  std::vector<QRect> places;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::StackingOrder))
    places.push_back(w->geometry());
  return places;
}

TEST(MdiArrange, EachCaptionCanBeClickedAfterEitherCommandAndASecondOneChangesNothing) {
  struct Case {
    const char* what;
    bool cascade;
    QSize main;
    std::vector<QSize> minimums;  // bottom of the stack first
  };
  const QSize view(120, 28);
  const QSize graph(120, 280);
  const std::vector<QSize> eight = {view, view, view, view, view, view, graph, graph};
  std::vector<QSize> nine = eight;
  nine.push_back(view);
  const std::vector<QSize> ten = {view, view, view, view, view, view, view, graph, graph, view};
  const Case cases[] = {
      // Six windows of a quarter of the height and, on top, two of three quarters: no three rows
      // hold them.
      {"Tile of eight the grid cannot hold",
       false,
       {800, 600},
       {{150, 150},
        {150, 150},
        {150, 150},
        {150, 150},
        {150, 150},
        {150, 150},
        {150, 450},
        {150, 450}}},
      // The program's views and lists and, on top, its two graphs (and the access log), in a
      // client area like that of the 800 x 600 main window.
      {"Cascade of eight, two graphs on top", true, {798, 405}, eight},
      {"Cascade of nine", true, {798, 405}, nine},
      // In an area lower than the graphs, which stick out below it and scroll.
      {"Cascade of ten in a low area", true, {798, 120}, ten},
      {"Tile of ten in a low area", false, {798, 120}, ten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdiMain mdi(c.main);
    QMdiArea* area = mdi.area;
    mdi.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi.main));
    for (const QSize& minimum : c.minimums) mdi.Add(minimum);
    QApplication::processEvents();
    const auto arrange = [&] {
      if (c.cascade) {
        ui::CascadeSubWindows(*area);
      } else {
        ui::TileSubWindows(*area);
      }
      QApplication::processEvents();
    };
    arrange();
    const std::vector<QRect> first = Places(*area);
    // Again, with the area scrolled as far as it goes: the same places.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      bar->setValue(bar->maximum());
    QApplication::processEvents();
    arrange();
    EXPECT_EQ(Places(*area), first);
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    std::vector<QPoint> points;
    const QSize shown = area->viewport()->size();
    for (QMdiSubWindow* w : stack) {
      SCOPED_TRACE(w->windowTitle().toStdString());
      // Inside the shown part of the area, as far as the window's minimum lets it.
      const QRect r = w->geometry();
      EXPECT_TRUE(r.x() >= 0 && r.y() >= 0) << r.x() << "," << r.y();
      EXPECT_TRUE(w->minimumWidth() > shown.width() || r.right() < shown.width()) << r.right();
      EXPECT_TRUE(w->minimumHeight() > shown.height() || r.bottom() < shown.height()) << r.bottom();
      const std::optional<QPoint> p = OpenCaptionPoint(*area, w);
      ASSERT_TRUE(p) << "its caption lies under another window";
      points.push_back(*p);
    }
    // From the top of the stack down, a click on each caption makes that window the active one.
    for (qsizetype i = stack.size(); i-- > 0;) {
      QMdiSubWindow* w = stack[i];
      SCOPED_TRACE(w->windowTitle().toStdString());
      QWidget* hit = area->viewport()->childAt(points[static_cast<size_t>(i)]);
      ASSERT_TRUE(hit);
      QTest::mouseClick(hit, Qt::LeftButton, {},
                        hit->mapFrom(area->viewport(), points[static_cast<size_t>(i)]));
      EXPECT_EQ(area->activeSubWindow(), w);
    }
  }
}

}  // namespace
