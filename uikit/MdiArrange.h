// Window > Cascade and Window > Tile: where the MDI children go. Each lies inside the client
// area at a size it can be used at; the area never grows, so neither does the main window.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace ui {

/// The sizes a window can take (its minimum and maximum).
struct SizeLimits {
  QSize minimum{0, 0};
  QSize maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

/// Cascade: window i lies `step` pixels below and right of window i - 1, so every title bar
/// shows; all take the area less the steps of the others, but at least half of it. A window that
/// would pass the bottom rises (or starts again at the top) and moves right of the start of each
/// title bar it would lie over, so that its icon and the start of its caption stay in sight. Where
/// the width runs short, the windows step less far right, down to straight down, and less of each
/// caption stays in sight, down to two steps. Only windows too many or too large for the area to
/// hold so can hide a caption. The places depend on the area and the windows' limits alone.
std::vector<QRect> CascadeRects(const QSize& area, int step,
                                const std::vector<SizeLimits>& windows);

/// Tile's grid: ceil(sqrt(n)) columns filling the area; the windows of a last row that is not
/// full share its width. Rows share the height, and the windows of a row its width, evenly where
/// every window is at least its minimum so; else those that need more than an even share take
/// their minimum and the others share the rest. No window lies over another. The places follow
/// the windows' limits, not their order (windows of equal limits take theirs in the order
/// given): ordered by their limits, the least first, the windows go row by row where every row
/// then fits, else in the first other way in which every row fits. None where no way fits.
std::optional<std::vector<QRect>> TileGridRects(const QSize& area,
                                                const std::vector<SizeLimits>& windows);

/// Tile where no grid fits: the windows cascade `step` pixels apart in the order given, each below
/// the one before, so every title bar shows; a cascade that reaches the bottom goes on in a run
/// beside it. The runs share the width where their windows fit so, if need be stepping less far
/// right or straight down; else the windows cascade as CascadeRects lays them out.
std::vector<QRect> TileStairRects(const QSize& area, int step,
                                  const std::vector<SizeLimits>& windows);

/// Tile: TileGridRects where it fits, else TileStairRects.
std::vector<QRect> TileRects(const QSize& area, int step, const std::vector<SizeLimits>& windows);

/// The two commands on an MDI area's shown children. Cascade follows the stack, bottom first (the
/// active window ends on top). Tile does not: it takes the windows in the order they were opened,
/// so that its grid, or its stair and the stacking that keeps each title in sight, depend on the
/// windows and the area alone. Minimised windows stay as they are, and both commands leave their
/// bars in sight, lining the bottom of the area: the others lie above them. Maximised ones are
/// restored first. The area is scrolled back to its start first, and where windows larger than it
/// keep a scroll bar, the others lie beside the bar.
void CascadeSubWindows(QMdiArea& area);
void TileSubWindows(QMdiArea& area);

/// The part of a window's title bar that shows its caption, in the area's coordinates: a click
/// there activates the window and presses none of its buttons.
QRect TitleLabelRect(const QMdiSubWindow& window);

/// The title bar's minimise button, in the area's coordinates; empty where the bar has none.
QRect MinimizeButtonRect(const QMdiSubWindow& window);

}  // namespace ui
