// Title bars whose caption starts at the left, after the icon.
#include "uikit/LeftCaptionStyle.h"

#include <QPainter>

namespace ui {

namespace {

/// Between the icon and the caption's first letter.
constexpr int kCaptionInset = 3;

}  // namespace

void LeftCaptionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
  if (control != CC_TitleBar || !bar || bar->text.isEmpty() ||
      !(bar->subControls & SC_TitleBarLabel)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The bar, its icon and buttons as the base style draws them, then the caption of our own.
  QStyleOptionTitleBar plain(*bar);
  plain.text.clear();
  QProxyStyle::drawComplexControl(control, &plain, painter, widget);
  DrawCaption(*bar, painter, widget);
}

void LeftCaptionStyle::DrawCaption(const QStyleOptionTitleBar& bar, QPainter* painter,
                                   const QWidget* widget) const {
  const QRect label = proxy()
                          ->subControlRect(CC_TitleBar, &bar, SC_TitleBarLabel, widget)
                          .adjusted(kCaptionInset, 0, 0, 0);
  if (label.width() <= 0) return;
  const bool active = (bar.titleBarState & State_Active) || (bar.state & State_Active);
  const QString caption =
      painter->fontMetrics().elidedText(bar.text, Qt::ElideRight, label.width());
  const QTextOption left(Qt::AlignLeft | Qt::AlignVCenter);
  painter->save();
  // The active caption is white over a shadow of the text's colour, as the base style writes it.
  painter->setPen(active ? bar.palette.text().color().lighter(120) : bar.palette.text().color());
  painter->drawText(label.translated(1, 1), caption, left);
  if (active) {
    painter->setPen(Qt::white);
    painter->drawText(label, caption, left);
  }
  painter->restore();
}

}  // namespace ui
