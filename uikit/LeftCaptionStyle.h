// Title bars whose caption starts at the left, after the icon.
#pragma once

#include <QProxyStyle>
#include <QStyleOptionTitleBar>

namespace ui {

/// A style (the base style's drawing otherwise) whose window title bars write their caption from
/// the left, as the system's child windows do: where Cascade leaves only the start of a child's
/// title bar in sight, the start of its caption is what shows, not the middle of an empty bar.
class LeftCaptionStyle final : public QProxyStyle {
 public:
  /// `base`: a name QStyleFactory knows ("Fusion").
  explicit LeftCaptionStyle(const QString& base) : QProxyStyle(base) {}

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

 private:
  void DrawCaption(const QStyleOptionTitleBar& bar, QPainter* painter, const QWidget* widget) const;
};

}  // namespace ui
