#include "uikit/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace ui {

namespace {

/// The window's size for a wanted one, within its limits.
QSize Limited(const QSize& wanted, const SizeLimits& limits) {
  return wanted.expandedTo(limits.minimum).boundedTo(limits.maximum).expandedTo(limits.minimum);
}

/// A length within a least and a most (the least wins).
int Limited(int wanted, int least, int most) { return std::max(least, std::min(wanted, most)); }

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

/// The shown minimised windows, which the area shows as bars, in the order they were opened.
std::vector<QMdiSubWindow*> MinimizedBars(const QMdiArea& area) {
  std::vector<QMdiSubWindow*> bars;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
    if (!w->isHidden() && w->isMinimized()) bars.push_back(w);
  return bars;
}

/// How high a strip along the bottom of the room the bars of minimised windows take where the
/// room shows them. The area lines them up there, as it does whenever it changes its size: in the
/// order they were opened, from the left, in rows as wide as the room, each bar as large as the
/// first, the rows from the bottom up.
int BarsHeight(const QSize& room, const std::vector<QMdiSubWindow*>& bars) {
  if (bars.empty()) return 0;
  const QSize bar = bars.front()->size();
  const int columns = std::max(room.width() / std::max(bar.width(), 1), 1);
  const int rows = (static_cast<int>(bars.size()) + columns - 1) / columns;
  return std::min(rows * bar.height(), room.height());
}

/// The client area less the scroll bars that windows larger than it keep in sight (the others go
/// once every window lies inside it).
QSize Room(const QMdiArea& area, const std::vector<SizeLimits>& windows) {
  QSize room = area.maximumViewportSize();
  QSize largest(0, 0);
  for (const SizeLimits& w : windows) largest = largest.expandedTo(w.minimum);
  bool down = false;
  bool across = false;
  // One bar's room can make the other needed: two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    if (!down && largest.height() > room.height() &&
        area.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
      down = true;
      room.rwidth() -= area.verticalScrollBar()->sizeHint().width();
    }
    if (!across && largest.width() > room.width() &&
        area.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
      across = true;
      room.rheight() -= area.horizontalScrollBar()->sizeHint().height();
    }
  }
  return room.expandedTo(QSize(0, 0));
}

/// The room the shown windows are arranged in: the area less its kept scroll bars and less the
/// strip along the bottom where the bars of minimised windows lie, so that those stay in sight.
QSize RoomAboveBars(const QMdiArea& area, const std::vector<SizeLimits>& windows,
                    const std::vector<QMdiSubWindow*>& bars) {
  QSize room = Room(area, windows);
  room.rheight() -= BarsHeight(room, bars);
  return room;
}

/// The bars lie over any window too tall for the room above them.
void RaiseBars(const std::vector<QMdiSubWindow*>& bars) {
  for (QMdiSubWindow* bar : bars) bar->raise();
}

/// The area scrolled back to its start, where the windows lie as it shows them unscrolled.
void ScrollToStart(QMdiArea& area) {
  for (QScrollBar* bar : {area.horizontalScrollBar(), area.verticalScrollBar()})
    bar->setValue(bar->minimum());
}

/// One title bar down and right: a cascade by this step keeps each title in sight.
int TitleStep(const QMdiSubWindow& window) {
  QStyleOptionTitleBar option;
  option.initFrom(&window);
  const QStyle* style = window.style();
  return style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window) +
         style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
}

/// A part of the window's title bar as the window draws it, in the area's coordinates.
QRect TitleBarPart(const QMdiSubWindow& window, QStyle::SubControl part) {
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
  return style->subControlRect(QStyle::CC_TitleBar, &option, part, &window)
      .translated(window.pos());
}

/// The windows at their places, each raised over the ones before it in the order given where
/// `restack`: a cascade's windows lie each over the body of the one before, not its title.
void Apply(const std::vector<QMdiSubWindow*>& windows, const std::vector<QRect>& rects,
           bool restack) {
  for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) {
    windows[i]->setGeometry(rects[i]);
    if (restack) windows[i]->raise();
  }
}

/// The windows in the order they were opened.
std::vector<QMdiSubWindow*> InOpeningOrder(const QMdiArea& area,
                                           const std::vector<QMdiSubWindow*>& windows) {
  std::vector<QMdiSubWindow*> opened;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
    if (std::find(windows.begin(), windows.end(), w) != windows.end()) opened.push_back(w);
  return opened;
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

/// The windows in the order the grid lays them out: by their limits, the least first, so that the
/// tallest share the last rows; windows of equal limits in the order given.
std::vector<size_t> GridOrder(const std::vector<SizeLimits>& windows) {
  std::vector<size_t> order(windows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto key = [&](size_t i) {
    const SizeLimits& w = windows[i];
    return std::tuple(w.minimum.height(), w.minimum.width(), w.maximum.height(), w.maximum.width());
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  return order;
}

/// A search for the windows of each row of the grid, such that each row's windows side by side
/// at their minimum widths fit the width and the rows at their tallest minimum the height.
class RowSearch {
 public:
  RowSearch(const QSize& area, const std::vector<SizeLimits>& windows, int columns, int rows)
      : m_area(area),
        m_windows(windows),
        m_order(GridOrder(windows)),
        m_rows(static_cast<size_t>(rows)),
        m_widths(m_rows.size(), 0),
        m_heights(m_rows.size(), 0) {
    for (int row = 0; row < rows; ++row)
      m_capacity.push_back(row + 1 < rows ? columns
                                          : static_cast<int>(windows.size()) - row * columns);
  }

  /// Each row's windows in the grid's order; none where no assignment fits.
  std::optional<std::vector<std::vector<size_t>>> Find() {
    if (!Place(m_order.size())) return std::nullopt;
    for (std::vector<size_t>& row : m_rows) std::reverse(row.begin(), row.end());
    return m_rows;
  }

 private:
  /// Far more than a search over a dozen windows takes, and still quick: past it the search gives
  /// up and Tile cascades.
  static constexpr long kMostTries = 1'000'000;

  /// Places the first `count` windows of the order, the last of them first, from the last row
  /// up: the largest narrow the choice soonest. Where the windows fit row by row in the order,
  /// that is the assignment found first.
  bool Place(size_t count) {
    if (count == 0) return true;
    if (++m_tries > kMostTries) return false;
    const size_t window = m_order[count - 1];
    const QSize least = m_windows[window].minimum;
    for (size_t r = m_rows.size(); r-- > 0;) {
      if (static_cast<int>(m_rows[r].size()) >= m_capacity[r]) continue;
      // Empty rows of one size are alike: the one below was tried already.
      if (m_rows[r].empty() && r + 1 < m_rows.size() && m_rows[r + 1].empty() &&
          m_capacity[r + 1] == m_capacity[r])
        continue;
      const int width = m_widths[r] + least.width();
      const int height = std::max(m_heights[r], least.height());
      if (width > m_area.width() || m_height - m_heights[r] + height > m_area.height()) continue;
      const int heightBefore = m_heights[r];
      m_rows[r].push_back(window);
      m_widths[r] = width;
      m_height += height - heightBefore;
      m_heights[r] = height;
      if (Place(count - 1)) return true;
      m_rows[r].pop_back();
      m_widths[r] -= least.width();
      m_height -= height - heightBefore;
      m_heights[r] = heightBefore;
    }
    return false;
  }

  QSize m_area;
  const std::vector<SizeLimits>& m_windows;
  std::vector<size_t> m_order;
  std::vector<int> m_capacity;
  std::vector<std::vector<size_t>> m_rows;
  std::vector<int> m_widths;   // of each row's windows at their minimum, side by side
  std::vector<int> m_heights;  // each row's tallest minimum
  long long m_height = 0;      // of the rows, one above the other
  long m_tries = 0;
};

/// One cascade of the tile where the grid cannot hold the windows.
struct Run {
  std::vector<size_t> windows;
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

/// The runs side by side, each as wide as its windows need, `across` pixels apart within it, and
/// the rest shared; none when they need more than the area's width.
std::optional<std::vector<QRect>> SideBySideRuns(const QSize& area, int step, int across,
                                                 const std::vector<SizeLimits>& windows) {
  std::vector<Run> runs = CascadeRuns(area, step, windows);
  std::vector<int> needs;
  for (const Run& run : runs) {
    int widest = 0;
    for (size_t i : run.windows) widest = std::max(widest, windows[i].minimum.width());
    needs.push_back(static_cast<int>(run.windows.size() - 1) * across + widest);
  }
  const std::optional<std::vector<int>> widths = Divide(area.width(), needs);
  if (!widths) return std::nullopt;
  std::vector<QRect> rects(windows.size());
  int start = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    // A cascade in the run's own part of the area: the last window ends in its corner.
    const int count = static_cast<int>(runs[r].windows.size());
    const QSize shared((*widths)[r] - (count - 1) * across, area.height() - (count - 1) * step);
    for (int k = 0; k < count; ++k) {
      const size_t i = runs[r].windows[static_cast<size_t>(k)];
      rects[i] = KeptInside(
          QRect(QPoint(start + k * across, k * step), Limited(shared, windows[i])), area);
    }
    start += (*widths)[r];
  }
  return rects;
}

/// How a cascade lays its windows out, the roomiest way first.
struct StairPlan {
  int across;  // how far right of the window before a window lies, where it goes on down the stair
  int kept;    // how much of each title bar, from its left, the windows above leave in sight
  bool half;   // each window at least half the area high where the area holds that
  bool lift;   // a window that would pass the bottom rises only as far as it must, else to the top
};

/// The plans from the roomiest: a full step right, then half of one, then straight down; four
/// steps of each caption in sight, then two (the icon and the start of the caption).
std::vector<StairPlan> StairPlans(int step) {
  std::vector<StairPlan> plans;
  for (int kept : {4 * step, 2 * step})
    for (int across : {step, step / 2, 0})
      for (bool half : {true, false})
        for (bool lift : {true, false}) plans.push_back({across, kept, half, lift});
  return plans;
}

/// Where a window `height` pixels high, at `top`, must start to leave the caption of each window
/// below it in sight: right of `kept` pixels of each title bar it would reach down over.
int ClearOfCaptions(const std::vector<QRect>& below, int top, int height, int step, int kept) {
  int x = 0;
  for (const QRect& r : below) {
    if (r.y() < top + height && top < r.y() + step) x = std::max(x, r.x() + kept);
  }
  return x;
}

/// Where the next window of a cascade by one plan goes: a step down and `across` right of the
/// one before while it fits above the bottom; else risen as far as it must (or at the top), right
/// of the captions it would cover, whichever leaves it further left.
QPoint StairPlace(const std::vector<QRect>& below, const QSize& area, int step, int height,
                  const StairPlan& plan) {
  const QPoint next =
      below.empty() ? QPoint(0, 0) : below.back().topLeft() + QPoint(plan.across, step);
  const int lifted = std::max(0, area.height() - height);
  std::vector<int> tops;
  if (next.y() + height <= area.height()) tops.push_back(next.y());
  tops.push_back(plan.lift ? lifted : 0);
  tops.push_back(plan.lift ? 0 : lifted);
  QPoint at(std::numeric_limits<int>::max(), 0);
  for (int top : tops) {
    const int x = std::max(next.x(), ClearOfCaptions(below, top, height, step, plan.kept));
    if (x < at.x()) at = QPoint(x, top);
  }
  return at;
}

/// A cascade by one plan. None when a window would pass the right edge, unless `forced`, which
/// keeps it inside and may cover a caption.
std::optional<std::vector<QRect>> StairRects(const QSize& area, int step,
                                             const std::vector<SizeLimits>& windows,
                                             const StairPlan& plan, bool forced) {
  const int n = static_cast<int>(windows.size());
  const int least = plan.half ? area.height() / 2 : 0;
  std::vector<QRect> rects;
  for (const SizeLimits& limits : windows) {
    const int height = Limited(std::max(area.height() - (n - 1) * step, least),
                               limits.minimum.height(), limits.maximum.height());
    QPoint at = StairPlace(rects, area, step, height, plan);
    if (at.x() + limits.minimum.width() > area.width()) {
      if (!forced) return std::nullopt;
      at.setX(std::max(0, area.width() - limits.minimum.width()));
    }
    rects.push_back(QRect(at, QSize(0, height)));
  }
  // Each reaches the right edge less `across` for each window above it, so that the right edges
  // step as the left ones do; at least half the area wide where there is room.
  for (int j = 0; j < n; ++j) {
    QRect& r = rects[static_cast<size_t>(j)];
    const int room = area.width() - r.x();
    const int wanted = std::min(room, std::max(room - (n - 1 - j) * plan.across, area.width() / 2));
    const SizeLimits& limits = windows[static_cast<size_t>(j)];
    r.setWidth(Limited(wanted, limits.minimum.width(), limits.maximum.width()));
  }
  return rects;
}

}  // namespace

std::vector<QRect> CascadeRects(const QSize& area, int step,
                                const std::vector<SizeLimits>& windows) {
  if (windows.empty()) return {};
  step = std::max(step, 1);
  const std::vector<StairPlan> plans = StairPlans(step);
  for (const StairPlan& plan : plans) {
    if (std::optional<std::vector<QRect>> rects = StairRects(area, step, windows, plan, false))
      return *rects;
  }
  return *StairRects(area, step, windows, plans.back(), true);
}

std::optional<std::vector<QRect>> TileGridRects(const QSize& area,
                                                const std::vector<SizeLimits>& windows) {
  const int n = static_cast<int>(windows.size());
  if (n == 0) return std::vector<QRect>{};
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const int rows = (n + columns - 1) / columns;
  const std::optional<std::vector<std::vector<size_t>>> inRows =
      RowSearch(area, windows, columns, rows).Find();
  if (!inRows) return std::nullopt;
  std::vector<int> rowNeeds;
  for (const std::vector<size_t>& row : *inRows) {
    int need = 0;
    for (size_t i : row) need = std::max(need, windows[i].minimum.height());
    rowNeeds.push_back(need);
  }
  const std::vector<int> heights = *Divide(area.height(), rowNeeds);
  std::vector<QRect> rects(windows.size());
  int y = 0;
  for (size_t row = 0; row < inRows->size(); ++row) {
    const std::vector<size_t>& inRow = (*inRows)[row];
    std::vector<int> widthNeeds;
    for (size_t i : inRow) widthNeeds.push_back(windows[i].minimum.width());
    const std::vector<int> widths = *Divide(area.width(), widthNeeds);
    int x = 0;
    for (size_t k = 0; k < inRow.size(); ++k) {
      const size_t i = inRow[k];
      rects[i] = QRect(QPoint(x, y), Limited(QSize(widths[k], heights[row]), windows[i]));
      x += widths[k];
    }
    y += heights[row];
  }
  return rects;
}

std::vector<QRect> TileStairRects(const QSize& area, int step,
                                  const std::vector<SizeLimits>& windows) {
  step = std::max(step, 1);
  for (int across : {step, step / 2, 0}) {
    if (std::optional<std::vector<QRect>> runs = SideBySideRuns(area, step, across, windows))
      return *runs;
  }
  return CascadeRects(area, step, windows);
}

std::vector<QRect> TileRects(const QSize& area, int step, const std::vector<SizeLimits>& windows) {
  if (std::optional<std::vector<QRect>> grid = TileGridRects(area, windows)) return *grid;
  return TileStairRects(area, step, windows);
}

void CascadeSubWindows(QMdiArea& area) {
  const std::vector<QMdiSubWindow*> windows = Arranged(area);
  if (windows.empty()) return;
  ScrollToStart(area);
  const std::vector<SizeLimits> limits = LimitsOf(windows);
  const std::vector<QMdiSubWindow*> bars = MinimizedBars(area);
  const QSize room = RoomAboveBars(area, limits, bars);
  Apply(windows, CascadeRects(room, TitleStep(*windows.front()), limits), true);
  RaiseBars(bars);
}

void TileSubWindows(QMdiArea& area) {
  // In the order they were opened, not stacked: a click on a window and Tile again move nothing.
  const std::vector<QMdiSubWindow*> windows = InOpeningOrder(area, Arranged(area));
  if (windows.empty()) return;
  ScrollToStart(area);
  const std::vector<SizeLimits> limits = LimitsOf(windows);
  const std::vector<QMdiSubWindow*> bars = MinimizedBars(area);
  const QSize room = RoomAboveBars(area, limits, bars);
  // A grid's windows lie side by side and keep their stacking; a stair's are stacked anew, each
  // over the one before, so that every title shows whichever window was on top.
  if (const std::optional<std::vector<QRect>> grid = TileGridRects(room, limits)) {
    Apply(windows, *grid, false);
  } else {
    Apply(windows, TileStairRects(room, TitleStep(*windows.front()), limits), true);
  }
  RaiseBars(bars);
}

QRect TitleLabelRect(const QMdiSubWindow& window) {
  return TitleBarPart(window, QStyle::SC_TitleBarLabel);
}

QRect MinimizeButtonRect(const QMdiSubWindow& window) {
  return TitleBarPart(window, QStyle::SC_TitleBarMinButton);
}

}  // namespace ui
