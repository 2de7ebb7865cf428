#include "uikit/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <cmath>
#include <optional>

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

/// One title bar down and right: a cascade by this step keeps each title in sight.
int TitleStep(const QMdiSubWindow& window) {
  QStyleOptionTitleBar option;
  option.initFrom(&window);
  const QStyle* style = window.style();
  return style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window) +
         style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
}

void Apply(const std::vector<QMdiSubWindow*>& windows, const std::vector<QRect>& rects) {
  for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) {
    windows[i]->setGeometry(rects[i]);
    windows[i]->raise();
  }
}

/// The lengths of parts of a length, one a need each: even shares where each part is at least its
/// need so; else each part that needs more than an even share of what is left takes its need and
/// the others share the rest evenly. None when the needs add up to more than the length.
std::optional<std::vector<int>> Divide(int length, const std::vector<int>& needs) {
  long long total = 0;
  for (int need : needs) total += need;
  if (total > length) return std::nullopt;
  std::vector<bool> fixed(needs.size(), false);
  int rest = length;
  int shared = static_cast<int>(needs.size());
  // Taking a need above the level lowers the level for the others: repeat until none is above.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < needs.size(); ++i) {
      if (fixed[i] || static_cast<long long>(needs[i]) * shared <= rest) continue;
      fixed[i] = true;
      rest -= needs[i];
      --shared;
      changed = true;
    }
  }
  std::vector<int> lengths;
  int index = 0;
  for (size_t i = 0; i < needs.size(); ++i) {
    lengths.push_back(fixed[i] ? needs[i] : Share(rest, shared, index++).second);
  }
  return lengths;
}

/// The tile's grid; none when a row or a window of it cannot be as large as its minimum.
std::optional<std::vector<QRect>> GridRects(const QSize& area,
                                            const std::vector<SizeLimits>& windows) {
  std::vector<QRect> rects;
  const int n = static_cast<int>(windows.size());
  if (n == 0) return rects;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const int rows = (n + columns - 1) / columns;
  std::vector<int> rowNeeds(static_cast<size_t>(rows), 0);
  for (int i = 0; i < n; ++i) {
    int& need = rowNeeds[static_cast<size_t>(i / columns)];
    need = std::max(need, windows[static_cast<size_t>(i)].minimum.height());
  }
  const std::optional<std::vector<int>> heights = Divide(area.height(), rowNeeds);
  if (!heights) return std::nullopt;
  int y = 0;
  for (int row = 0; row < rows; ++row) {
    const int first = row * columns;
    const int last = std::min(n, first + columns);
    std::vector<int> widthNeeds;
    for (int i = first; i < last; ++i)
      widthNeeds.push_back(windows[static_cast<size_t>(i)].minimum.width());
    const std::optional<std::vector<int>> widths = Divide(area.width(), widthNeeds);
    if (!widths) return std::nullopt;
    const int height = (*heights)[static_cast<size_t>(row)];
    int x = 0;
    for (int i = first; i < last; ++i) {
      const int width = (*widths)[static_cast<size_t>(i - first)];
      rects.push_back(
          QRect(QPoint(x, y), Limited(QSize(width, height), windows[static_cast<size_t>(i)])));
      x += width;
    }
    y += height;
  }
  return rects;
}

/// One cascade of the tile where the grid cannot hold the windows: its windows, its left edge
/// and its width.
struct Run {
  std::vector<size_t> windows;
  int start = 0;
  int width = 0;
};

/// The windows in runs, each as long as the area's height allows: a window goes on in the run
/// when, a step below the one before, it keeps its minimum height inside the area.
std::vector<Run> CascadeRuns(const QSize& area, int step, const std::vector<SizeLimits>& windows) {
  std::vector<Run> runs;
  for (size_t i = 0; i < windows.size(); ++i) {
    const int k = runs.empty() ? 0 : static_cast<int>(runs.back().windows.size());
    if (runs.empty() || k * step + windows[i].minimum.height() > area.height()) runs.emplace_back();
    runs.back().windows.push_back(i);
  }
  return runs;
}

/// Where the runs go: side by side, each as wide as its windows need and the rest shared, so
/// every title bar shows whole. Where they need more than the width, each run starts this much
/// right of the last window of the one before and reaches the right edge: the icon and the start
/// of each caption stay in sight.
void PlaceRuns(std::vector<Run>& runs, int width, int step,
               const std::vector<SizeLimits>& windows) {
  std::vector<int> needs;
  for (const Run& run : runs) {
    int widest = 0;
    for (size_t i : run.windows) widest = std::max(widest, windows[i].minimum.width());
    needs.push_back(static_cast<int>(run.windows.size() - 1) * step + widest);
  }
  const std::optional<std::vector<int>> widths = Divide(width, needs);
  const int keptInSight = 4 * step;
  int x = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    runs[r].start = x;
    runs[r].width = widths ? (*widths)[r] : width - x;
    x = widths ? x + (*widths)[r]
               : x + static_cast<int>(runs[r].windows.size() - 1) * step + keptInSight;
  }
}

/// The tile where the grid cannot hold the windows (see TileRects).
std::vector<QRect> CascadeRunRects(const QSize& area, int step,
                                   const std::vector<SizeLimits>& windows) {
  std::vector<Run> runs = CascadeRuns(area, step, windows);
  PlaceRuns(runs, area.width(), step, windows);
  std::vector<QRect> rects(windows.size());
  for (const Run& run : runs) {
    // A cascade in the run's own part of the area: the last window ends in its corner.
    const int steps = static_cast<int>(run.windows.size() - 1) * step;
    const QSize shared(run.width - steps, area.height() - steps);
    for (size_t k = 0; k < run.windows.size(); ++k) {
      const size_t i = run.windows[k];
      const int offset = static_cast<int>(k) * step;
      rects[i] =
          KeptInside(QRect(QPoint(run.start + offset, offset), Limited(shared, windows[i])), area);
    }
  }
  return rects;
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

std::vector<QRect> TileRects(const QSize& area, int step, const std::vector<SizeLimits>& windows) {
  if (std::optional<std::vector<QRect>> grid = GridRects(area, windows)) return *grid;
  return CascadeRunRects(area, std::max(step, 1), windows);
}

void CascadeSubWindows(QMdiArea& area) {
  const std::vector<QMdiSubWindow*> windows = Arranged(area);
  if (windows.empty()) return;
  Apply(windows, CascadeRects(Room(area), TitleStep(*windows.front()), LimitsOf(windows)));
}

void TileSubWindows(QMdiArea& area) {
  const std::vector<QMdiSubWindow*> windows = Arranged(area);
  if (windows.empty()) return;
  Apply(windows, TileRects(Room(area), TitleStep(*windows.front()), LimitsOf(windows)));
}

QRect TitleLabelRect(const QMdiSubWindow& window) {
  // The title bar as the window draws it: a border round it unless the style has none.
  QStyleOptionTitleBar option;
  option.initFrom(&window);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = window.windowFlags();
  option.titleBarState = window.windowState();
  option.text = window.windowTitle();
  option.icon = window.windowIcon();
  const QStyle* style = window.style();
  const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &option, &window) ? 0 : 4;
  const int height =
      style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window) + (border != 0 ? 4 : 0);
  option.rect = QRect(border, border, window.width() - 2 * border, height - border);
  const QRect label =
      style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &window);
  return label.translated(window.pos());
}

}  // namespace ui
