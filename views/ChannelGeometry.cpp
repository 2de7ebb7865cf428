/*
 * Turns a chip mode and output profile into the channel pane's layout. A fixed table gives each
 * column a width per mode group, and SetChipMode copies those widths and titles and sums them into
 * the timeline's left edge. Resize only stores sizes; the drawing area, page sizes and visible
 * rows are derived from them on each call. Every scroll position is clamped when set, and HitTest,
 * XOfTick and FollowPosition map between pixels, rows, ticks and ruler units using the same widths
 * and positions.
 */
#include "views/ChannelGeometry.h"

#include <algorithm>

#include "platform/strings/StringTable.h"
#include "uikit/ScrollSteps.h"

namespace {

// One column's string-table title and its pixel width for mode 1, mode 2, and modes 3 and 5
// together; a width of 0 keeps the column out of hit testing and the header.
struct ColumnSpec {
  const char* title;  // string-table key, empty for the column without a title
  int mode1;
  int mode2;
  int mode35;
};

// Modes 3/5 give "KS" 30 and "Cv" 0 here; the profile changes them below.
constexpr ColumnSpec kColumns[ChannelGeometry::kColumnCount] = {
    {"chview.ch", 20, 30, 35},     {"chview.ks", 0, 30, 30},   {"chview.vs", 0, 30, 30},    {"chview.led", 0, 0, 30},
    {"chview.ctyp", 0, 65, 65},    {"", 0, 0, 0},              {"chview.al", 0, 0, 0},      {"chview.mute", 30, 30, 35},
    {"chview.vo", 25, 20, 0},      {"chview.c", 20, 20, 20},   {"chview.cr", 0, 0, 0},      {"chview.bm", 35, 35, 40},
    {"chview.bl", 35, 35, 40},     {"chview.pch", 35, 35, 40}, {"chview.region", 60, 0, 0}, {"chview.name", 120, 100, 205},
    {"chview.cv", 0, 0, 0},
};

}  // namespace

// Any mode other than 1, 2, 3 or 5 returns false and leaves every field as it was. The timeline
// starts where the summed widths end: 380 in mode 1, 430 in mode 2, 570 in modes 3 and 5, or 540
// when profile 2 or 8 hides KS and 590 when profile 4 gives Cv 20 pixels.
bool ChannelGeometry::SetChipMode(int chipMode, int outputProfile) {
  if (chipMode != 1 && chipMode != 2 && chipMode != 3 && chipMode != 5) return false;
  m_chipMode = chipMode;
  m_timelineLeft = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    const ColumnSpec& spec = kColumns[c];
    int w = chipMode == 1 ? spec.mode1 : chipMode == 2 ? spec.mode2 : spec.mode35;
    if (chipMode == 3 || chipMode == 5) {
      if (c == kKS && (outputProfile == 2 || outputProfile == 8)) w = 0;
      if (c == kCv && outputProfile == 4) w = 20;
    }
    m_widths[static_cast<size_t>(c)] = w;
    // An empty key gives an empty title without a string-table lookup.
    m_titles[static_cast<size_t>(c)] = *spec.title ? platform::Text(spec.title) : std::string();
    m_timelineLeft += w;
  }
  // Mode 1 has four channel rows and no stream row; the other modes have sixteen plus one extra
  // row.
  m_lastChannelRow = chipMode == 1 ? 4 : 16;
  m_extraRows = chipMode == 1 ? 0 : 1;
  // Re-clamps the kept vertical position against the new row limits, so a position from a mode
  // with more rows is pulled back in.
  SetVPos(m_vpos);
  return true;
}

// Out-of-range columns get a function-static empty string, so the returned reference stays valid.
const std::string& ChannelGeometry::Title(int column) const {
  static const std::string empty;
  return InColumns(column) ? m_titles[static_cast<size_t>(column)] : empty;
}

// Sums the widths of all earlier columns, hidden ones adding 0; in mode 2 the eighth table column
// starts at 30+30+30+0+65+0+0 = 155.
int ChannelGeometry::ColumnLeft(int column) const {
  if (column < 1 || column >= kColumnCount) return 0;
  int left = 0;
  for (int c = 0; c < column; ++c) left += m_widths[static_cast<size_t>(c)];
  return left;
}

// Only stores the sizes; scroll positions are not re-clamped here.
void ChannelGeometry::Resize(int width, int height, int scrollBar) {
  m_w = width;
  m_h = height;
  m_sb = scrollBar;
}

// Starts under the region bar and leaves the scroll-bar extent free at the right and bottom; both
// sizes floor at 0.
ChannelRect ChannelGeometry::DrawingArea() const {
  return {0, kRegionBarHeight, std::max(0, m_w - m_sb), std::max(0, m_h - m_sb - kRegionBarHeight)};
}

int ChannelGeometry::TimelineWidth() const { return std::max(0, DrawingArea().width - m_timelineLeft); }

// Whole rows after one reserved row: a height of exactly five rows pages by four, under one row
// gives 0.
int ChannelGeometry::VPage() const {
  const int h = DrawingArea().height;
  return h < kRowHeight ? 0 : (h - kRowHeight) / kRowHeight;
}

// The +1 counts the partly shown row at the bottom.
int ChannelGeometry::VisibleRows() const { return DrawingArea().height / kRowHeight + 1; }

void ChannelGeometry::SetHPos(int p) { m_hpos = std::clamp(p, 0, kMaxHPos); }

void ChannelGeometry::SetVPos(int v) { m_vpos = std::clamp(v, FirstRow(), LastRow()); }

void ChannelGeometry::HScroll(int code, int thumb) {
  SetHPos(scroll::StepBarUnits(m_hpos, code, thumb, kLastUnit));
}

// Thumb codes take the thumb value as a row; unknown codes keep the position but still re-clamp
// it.
void ChannelGeometry::VScroll(int code, int thumb) {
  int v = m_vpos;
  switch (code) {
    case scroll::kLineUp: --v; break;
    case scroll::kLineDown: ++v; break;
    case scroll::kPageUp: v -= RowPage(); break;
    case scroll::kPageDown: v += RowPage(); break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: v = thumb; break;
    case scroll::kTop: v = FirstRow(); break;
    case scroll::kBottom: v = LastRow(); break;
    default: break;
  }
  SetVPos(v);
}

// Grid lines, where y sits a whole number of rows from kHeaderBottom, give -1. Below the header
// the row counts from m_vpos: with m_vpos 3, a point 2 rows and 5 pixels under the header is row
// 5.
int ChannelGeometry::HitTest(int x, int y, int& row) const {
  row = 0;
  const ChannelRect area = DrawingArea();
  if (y < kRegionBarHeight || y >= area.Bottom()) return -1;
  if ((y - kHeaderBottom) % kRowHeight == 0) return -1;
  if (x >= area.Right() || x < 0) return -1;
  row = y < kHeaderBottom ? 0 : (y - kHeaderBottom) / kRowHeight + m_vpos;
  if (x >= m_timelineLeft) return kTimelineHit;
  int left = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    const int w = m_widths[static_cast<size_t>(c)];
    if (w > 0 && x >= left && x < left + w) return c;
    left += w;
  }
  return -1;
}

// The +1 covers a unit only partly inside the timeline.
int ChannelGeometry::UnitsDrawn() const { return TimelineWidth() / kPixelsPerUnit + 1; }

// Multiplies before dividing in 64 bits; a tick at the start of unit m_hpos lands exactly at
// m_timelineLeft.
int64_t ChannelGeometry::XOfTick(uint64_t tick) const {
  const int64_t pixel = static_cast<int64_t>(tick * kPixelsPerUnit / kTicksPerUnit);
  return m_timelineLeft + pixel - static_cast<int64_t>(m_hpos) * kPixelsPerUnit;
}

// Returns the ruler unit holding the tick when it is outside the shown span, so the caller can
// scroll there, and -1 while it is visible.
int ChannelGeometry::FollowPosition(uint32_t tick) const {
  const int64_t x = static_cast<int64_t>(tick) * kPixelsPerUnit / kTicksPerUnit;
  const int64_t first = static_cast<int64_t>(m_hpos) * kPixelsPerUnit;
  if (x < first || x > first + TimelineWidth()) return static_cast<int>(x / kPixelsPerUnit);
  return -1;
}

// Four rows in mode 1, sixteen channel rows plus the stream row in modes 2, 3 and 5, none
// otherwise.
int ChannelGeometry::FrameHeight(int chipMode, int caption, int scrollArrow, int sizingFrame) {
  const int rows = chipMode == 1 ? 4 : (chipMode == 2 || chipMode == 3 || chipMode == 5) ? 17 : 0;
  return rows * kRowHeight + kHeaderBottom + caption + scrollArrow + 2 * sizingFrame + 5;
}
