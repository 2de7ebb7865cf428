// Window > Cascade and Window > Tile: where the MDI children go. Each lies inside the client
// area at a size it can be used at; the area never grows, so neither does the main window.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class QMdiArea;

namespace ui {

/// The sizes a window can take (its minimum and maximum).
struct SizeLimits {
  QSize minimum{0, 0};
  QSize maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

/// Cascade: window i lies `step` pixels right of and below window i - 1, so every title bar
/// shows; all take the area less the steps of the others, but at least half of it. Where
/// the next step would leave the area, the run starts again at the top-left corner.
std::vector<QRect> CascadeRects(const QSize& area, int step,
                                const std::vector<SizeLimits>& windows);

/// Tile: a grid of ceil(sqrt(n)) columns filling the area; the windows of a last row that is
/// not full share its width. A window that cannot be as small as its cell keeps its minimum,
/// moved back into the area where it fits.
std::vector<QRect> TileRects(const QSize& area, const std::vector<SizeLimits>& windows);

/// The two commands on an MDI area's shown children, bottom of the stack first (the active
/// window ends on top). Minimised windows stay as they are; maximised ones are restored first.
void CascadeSubWindows(QMdiArea& area);
void TileSubWindows(QMdiArea& area);

}  // namespace ui
