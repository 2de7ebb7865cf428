// The layout of the main window's bars as the profile keeps it: the side each bar is docked on,
// its line on that side, its order along the line and whether it shows. No position or size is
// kept: every bar takes its own width again, so a layout comes back as it was left.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct BarPlace {
  enum Side { kTop = 'T', kBottom = 'B', kLeft = 'L', kRight = 'R' };
  int id = 0;
  char side = kTop;
  int line = 0;  // 0 the line next to the window's edge
  bool visible = true;

  bool operator==(const BarPlace&) const = default;
};

/// "id:side:line:visible" per bar, in order along each line, separated by ";".
std::string FormatBarLayout(const std::vector<BarPlace>& places);
/// The places of a saved text; none for a text that is not such a layout (an older or damaged
/// one), which leaves the default layout.
std::optional<std::vector<BarPlace>> ParseBarLayout(const std::string& text);
/// The line of each of a row of bars of these widths laid out in order within `room` pixels: a
/// bar that would take its line beyond `room` starts the next line, so no bar is squeezed. A bar
/// wider than `room` has a line of its own; a bar of width 0 (hidden) stays on the line it meets.
std::vector<int> FitBarLines(const std::vector<int>& widths, int room);
