#include "uikit/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

/// The window's size for a wanted one, within its limits.
QSize Limited(const QSize& wanted, const SizeLimits& limits) {
  return wanted.expandedTo(limits.minimum).boundedTo(limits.maximum).expandedTo(limits.minimum);
}

/// A rectangle moved left and up, as far as its size allows, to end inside the area.
QRect KeptInside(QRect r, const QSize& area) {
  r.moveLeft(std::max(0, std::min(r.x(), area.width() - r.width())));
  r.moveTop(std::max(0, std::min(r.y(), area.height() - r.height())));
  return r;
}

/// The even share `index` of `count` of a length: its start and its length.
std::pair<int, int> Share(int length, int count, int index) {
  const int start = length * index / count;
  return {start, length * (index + 1) / count - start};
}

/// The shown children in stacking order, bottom first; maximised ones restored.
std::vector<QMdiSubWindow*> Arranged(QMdiArea& area) {
  std::vector<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::StackingOrder)) {
    if (w->isHidden() || w->isMinimized()) continue;
    if (w->isMaximized()) w->showNormal();
    windows.push_back(w);
  }
  return windows;
}

std::vector<SizeLimits> LimitsOf(const std::vector<QMdiSubWindow*>& windows) {
  std::vector<SizeLimits> limits;
  for (QMdiSubWindow* w : windows) {
    SizeLimits l;
    l.minimum = w->minimumSize().expandedTo(w->minimumSizeHint());
    l.maximum = w->maximumSize();
    limits.push_back(l);
  }
  return limits;
}

/// The client area without its scroll bars, which go once every window lies inside it.
QSize Room(const QMdiArea& area) { return area.maximumViewportSize(); }

void Apply(const std::vector<QMdiSubWindow*>& windows, const std::vector<QRect>& rects) {
  for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) {
    windows[i]->setGeometry(rects[i]);
    windows[i]->raise();
  }
}

}  // namespace

std::vector<QRect> CascadeRects(const QSize& area, int step,
                                const std::vector<SizeLimits>& windows) {
  std::vector<QRect> rects;
  const int n = static_cast<int>(windows.size());
  if (n == 0) return rects;
  step = std::max(step, 1);
  const QSize shared(std::max(area.width() - step * (n - 1), area.width() / 2),
                     std::max(area.height() - step * (n - 1), area.height() / 2));
  // How many steps fit before a window of that size would pass the area's edge.
  const int run = std::max(
      1, std::min(area.width() - shared.width(), area.height() - shared.height()) / step + 1);
  for (int i = 0; i < n; ++i) {
    const int offset = (i % run) * step;
    const QSize size = Limited(shared, windows[static_cast<size_t>(i)]);
    rects.push_back(KeptInside(QRect(QPoint(offset, offset), size), area));
  }
  return rects;
}

std::vector<QRect> TileRects(const QSize& area, const std::vector<SizeLimits>& windows) {
  std::vector<QRect> rects;
  const int n = static_cast<int>(windows.size());
  if (n == 0) return rects;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const int rows = (n + columns - 1) / columns;
  for (int i = 0; i < n; ++i) {
    const int row = i / columns;
    const int inRow = row == rows - 1 ? n - columns * (rows - 1) : columns;
    const auto [x, width] = Share(area.width(), inRow, i % columns);
    const auto [y, height] = Share(area.height(), rows, row);
    const QSize size = Limited(QSize(width, height), windows[static_cast<size_t>(i)]);
    rects.push_back(KeptInside(QRect(QPoint(x, y), size), area));
  }
  return rects;
}

void CascadeSubWindows(QMdiArea& area) {
  const std::vector<QMdiSubWindow*> windows = Arranged(area);
  if (windows.empty()) return;
  // One title bar down and right: each title stays in sight.
  QStyleOptionTitleBar option;
  option.initFrom(windows.front());
  const QStyle* style = windows.front()->style();
  const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, windows.front()) +
                   style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.front());
  Apply(windows, CascadeRects(Room(area), step, LimitsOf(windows)));
}

void TileSubWindows(QMdiArea& area) {
  const std::vector<QMdiSubWindow*> windows = Arranged(area);
  Apply(windows, TileRects(Room(area), LimitsOf(windows)));
}

}  // namespace ui
