// Window > Cascade and Window > Tile: every window inside the client area at a usable size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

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
  const std::vector<QRect> tile = ui::TileRects(area, windows);
  EXPECT_EQ(tile[1], QRect(400, 0, 400, 420));
  for (const QRect& r : tile) EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(r));
}

TEST(MdiArrange, TileFillsTheAreaWithAGridWhoseLastRowShares) {
  const QSize area(800, 430);
  // Five windows: three columns; the last row's two windows share its width.
  const std::vector<QRect> rects = ui::TileRects(area, Free(5));
  const std::vector<QRect> expected = {QRect(0, 0, 266, 215), QRect(266, 0, 267, 215),
                                       QRect(533, 0, 267, 215), QRect(0, 215, 400, 215),
                                       QRect(400, 215, 400, 215)};
  EXPECT_EQ(rects, expected);
  EXPECT_EQ(ui::TileRects(area, Free(1)), std::vector<QRect>{QRect(0, 0, 800, 430)});
  EXPECT_TRUE(ui::TileRects(area, {}).empty());
  EXPECT_TRUE(ui::CascadeRects(area, 25, {}).empty());
}

TEST(MdiArrange, TheCommandsLeaveTheMainWindowItsSize) {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(800, 600);
  main.show();
  std::vector<QMdiSubWindow*> windows;
  for (int i = 0; i < 6; ++i) {
    auto* w = area->addSubWindow(new QWidget);
    // Taller than a tile of two rows: the area's own tiling grows the window to hold it.
    if (i == 2) w->setMinimumHeight(area->viewport()->height() / 2 + 60);
    w->show();
    windows.push_back(w);
  }
  QApplication::processEvents();
  const QSize before = main.size();
  const QRect room(QPoint(0, 0), area->viewport()->size());
  ui::TileSubWindows(*area);
  QApplication::processEvents();
  EXPECT_EQ(main.size(), before);
  for (QMdiSubWindow* w : windows) EXPECT_TRUE(room.contains(w->geometry()));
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

}  // namespace
