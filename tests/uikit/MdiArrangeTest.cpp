// Window > Cascade and Window > Tile: every window inside the client area at a usable size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <optional>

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
       {Case{1, {800, 430}}, Case{2, {775, 405}}, Case{6, {675, 305}}, Case{20, {400, 215}}}) {
    SCOPED_TRACE(c.windows);
    const std::vector<QRect> rects = ui::CascadeRects(area, 25, Free(c.windows));
    ASSERT_EQ(rects.size(), static_cast<size_t>(c.windows));
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].size(), c.size) << i;
      EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(rects[i])) << i;
    }
    // A run steps on until the next window would pass the area's edge, then starts again.
    const int run =
        std::min(area.width() - c.size.width(), area.height() - c.size.height()) / 25 + 1;
    for (size_t i = 0; i < rects.size(); ++i) {
      const int offset = static_cast<int>(i % static_cast<size_t>(run)) * 25;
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
  EXPECT_EQ(cascade[1], QRect(25, 10, 750, 420));
  for (const QRect& r : cascade) EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(r));
  // The tall window's row takes its 420 pixels, the other row what is left.
  const std::vector<QRect> tile = ui::TileRects(area, 25, windows);
  EXPECT_EQ(tile, (std::vector<QRect>{QRect(0, 0, 400, 200), QRect(400, 0, 400, 420),
                                      QRect(0, 420, 800, 10)}));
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
      // Four windows, one of them wide: the others of its row share what it leaves.
      {"a wide window",
       {{600, 50}, {50, 50}, {50, 50}, {50, 50}},
       {QRect(0, 0, 600, 202), QRect(600, 0, 198, 202), QRect(0, 202, 399, 203),
        QRect(399, 202, 399, 203)}},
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
      // Two runs side by side would need 700 pixels: the second lies over the first's right part.
      {"runs too wide to stand side by side",
       {640, 300},
       25,
       std::vector<QSize>(6, QSize(300, 200)),
       100},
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

/// A shown main window of 800 x 600 whose client is an MDI area.
struct MdiMain {
  MdiMain() : area(new QMdiArea(&main)) {
    main.setCentralWidget(area);
    main.resize(800, 600);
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

/// A point of the window's caption where the window itself is what a click meets; none when
/// another window covers all of it.
std::optional<QPoint> OpenCaptionPoint(QMdiArea& area, QMdiSubWindow* window) {
  const QRect caption = ui::TitleLabelRect(*window);
  for (int x = caption.left() + 2; x < caption.right() - 2; ++x) {
    const QPoint p(x, caption.center().y());
    QWidget* hit = area.viewport()->childAt(p);
    if (hit == window || (hit && window->isAncestorOf(hit))) return p;
  }
  return std::nullopt;
}

TEST(MdiArrange, TileOfWindowsTheGridCannotHoldLeavesEachCaptionToClick) {
  MdiMain mdi;
  QMdiArea* area = mdi.area;
  mdi.main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi.main));
  // Six windows of a quarter of the height and, on top, two of three quarters: no three rows
  // hold them.
  const int height = area->viewport()->height();
  for (int i = 0; i < 8; ++i) mdi.Add({150, i < 6 ? height / 4 : height * 3 / 4});
  QApplication::processEvents();
  ui::TileSubWindows(*area);
  QApplication::processEvents();
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  std::vector<QPoint> points;
  for (QMdiSubWindow* w : stack) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    EXPECT_TRUE(QRect(QPoint(0, 0), area->viewport()->size()).contains(w->geometry()));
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

}  // namespace
