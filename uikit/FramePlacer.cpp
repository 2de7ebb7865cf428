/*
 * Places a top-level window so that its frame, decorations included, lands on a wanted rectangle.
 * Place stores the rectangle and applies it at once with whatever margins are known. The event
 * filter on the window then waits for show, move, resize or activation with the window visible and
 * margins known, applies the stored rectangle once more and clears it. After that, PlaceAgain does
 * nothing until Place is called again.
 */
#include "uikit/FramePlacer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ui {

QRect FitToScreen(const QRect& wanted) {
  const QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return wanted;
  // A placement saved on a larger screen, or grown beyond this one, comes back inside it.
  const QRect room = screen->availableGeometry();
  const QSize size = wanted.size().boundedTo(room.size());
  // Size is bounded first so the upper limit is never below the lower. Example: room 0–1920 wide,
  // frame 800 wide, x 1500 clamps to 1120.
  const int x = std::clamp(wanted.x(), room.left(), room.left() + room.width() - size.width());
  const int y = std::clamp(wanted.y(), room.top(), room.top() + room.height() - size.height());
  return QRect(QPoint(x, y), size);
}

FramePlacer::FramePlacer(QWidget& window, std::function<QRect(const QRect&)> fit)
    : QObject(&window), m_window(window), m_fit(std::move(fit)) {
  m_window.installEventFilter(this);
}

QMargins FramePlacer::Decorations() const {
  const QWindow* handle = m_window.windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

QRect FramePlacer::OuterRect() const {
  const bool normal = !m_window.isMaximized() && !m_window.isMinimized();
  return (normal ? m_window.geometry() : m_window.normalGeometry()).marginsAdded(Decorations());
}

void FramePlacer::Place(const QRect& frame) {
  m_wanted = frame;
  Apply(frame);
}

void FramePlacer::PlaceAgain() {
  if (m_wanted) Apply(*m_wanted);
}

bool FramePlacer::Pending() const { return m_wanted.has_value() && m_window.isVisible(); }

void FramePlacer::Apply(const QRect& wanted) {
  const QMargins m = Decorations();
  const QSize decorations(m.left() + m.right(), m.top() + m.bottom());
  // An empty rectangle keeps the current client size plus decorations, so the fit and the screen
  // clamp see the whole outer size. Only a move follows.
  QRect frame = wanted.isEmpty() ? QRect(wanted.topLeft(), m_window.size() + decorations) : wanted;
  if (m_fit) frame = m_fit(frame);
  frame = FitToScreen(frame);
  // A window's position is its frame's; its size is its client's.
  m_window.move(frame.topLeft());
  if (!wanted.isEmpty()) m_window.resize(frame.size() - decorations);
}

bool FramePlacer::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool placed = type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
                      type == QEvent::WindowActivate;
  // Framed and shown: the frame, not the client, takes the rectangle, once.
  if (watched == &m_window && placed && m_wanted && m_window.isVisible() &&
      !Decorations().isNull()) {
    const QRect wanted = *m_wanted;
    m_wanted.reset();
    Apply(wanted);
  }
  return false;
}

}  // namespace ui
