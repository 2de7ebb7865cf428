// Top-level windows placed by their frame, the decorations the window manager draws included,
// as a placement means: the title bar lands where the rectangle says, on the screen.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

/// A rectangle moved and cut to lie within the available geometry of the screen it is on (the
/// primary screen when it is on none).
QRect FitToScreen(const QRect& wanted);

/// Places one top-level window by its frame. The decorations are known only once the window
/// manager has framed the shown window: the frame is placed now as well as it can be, and again
/// then.
class FramePlacer : public QObject {
 public:
  /// `fit` turns a wanted frame into the one to take, before the fit to the screen (the main
  /// window grows to what its bars need).
  explicit FramePlacer(QWidget& window, std::function<QRect(const QRect&)> fit = {});

  /// The frame to the rectangle; an empty size keeps the window's own.
  void Place(const QRect& frame);
  /// The last rectangle placed again now (its fit may have changed).
  void PlaceAgain();
  /// True while the shown window waits for its decorations to take the rectangle.
  bool Pending() const;
  /// The decorations around the client; none before they are known.
  QMargins Decorations() const;
  /// The window with its decorations (its normal geometry when it is maximised or minimised).
  QRect OuterRect() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(const QRect& wanted);

  QWidget& m_window;
  std::function<QRect(const QRect&)> m_fit;
  std::optional<QRect> m_wanted;
};

}  // namespace ui
