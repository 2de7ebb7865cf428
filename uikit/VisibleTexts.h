// The texts a window shows: its caption and every text its painting draws, read by painting the
// window onto a device that keeps the texts instead of pixels.
#pragma once

#include <QStringList>

class QPainter;
class QWidget;

namespace ui {

class VisibleTexts {
 public:
  /// The caption of `window` (and of every subwindow title it paints), then every text drawn by
  /// the window and its shown descendants, in painting order; empty texts are left out.
  static QStringList Window(QWidget* window);

  /// Whether `painter` keeps texts rather than pixels. A pane that paints into a picture of its
  /// own first paints straight onto such a painter instead, so that its texts are seen.
  static bool Records(const QPainter& painter);
};

}  // namespace ui
