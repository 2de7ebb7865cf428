/*
 * Binds an MDI child window to its state name: construction fills the main frame's slot for that
 * name, and destruction or CloseWindow empties it. Placement is read from the window's own state
 * and saved or restored through the profile under that name. The restored rectangle is kept so
 * that KeepRestoredPlacement can apply it again.
 */
#include "uikit/MdiFrame.h"

namespace ui {

// Right and bottom are exclusive: a 100 x 50 rect at (10, 20) becomes left 10, top 20, right 110,
// bottom 70.
PlacementRect ToPlacementRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QRect ToQRect(const PlacementRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

MdiFrame::MdiFrame(std::string stateName, int menuResource, IFrameSlots* frameSlots, QWidget* parent)
    : QMdiSubWindow(parent), m_stateName(std::move(stateName)), m_menuResource(menuResource), m_slots(frameSlots) {
  setAttribute(Qt::WA_DeleteOnClose);
  if (m_slots) m_slots->SetFrameSlot(m_stateName, this);
}

MdiFrame::~MdiFrame() {
  if (m_slots) m_slots->SetFrameSlot(m_stateName, nullptr);
}

void MdiFrame::CloseWindow() {
  if (m_slots) m_slots->SetFrameSlot(m_stateName, nullptr);
  m_slots = nullptr;
  hide();
  deleteLater();
}

WindowPlacement MdiFrame::Placement() const {
  WindowPlacement p;
  p.showCmd = isMaximized() ? 3 : isMinimized() ? 2 : isHidden() ? kShowHidden : 1;
  // A maximized or minimized frame reports the geometry it returns to, not its current one.
  p.rcNormalPosition = ToPlacementRect(isMaximized() || isMinimized() ? normalGeometry() : geometry());
  return p;
}

int MdiFrame::SavePlacement() const { return SaveWindowPlacement(m_stateName, Placement()); }

void MdiFrame::RestorePlacement(int defLeft, int defTop, int defRight, int defBottom) {
  const WindowPlacement p = RestoreWindowPlacement(m_stateName, Placement(), ToPlacementRect(geometry()), defLeft,
                                                   defTop, defRight, defBottom);
  m_restored = ToQRect(p.rcNormalPosition);
  setGeometry(*m_restored);
}

void MdiFrame::KeepRestoredPlacement() {
  if (m_restored) setGeometry(*m_restored);
}

}  // namespace ui
