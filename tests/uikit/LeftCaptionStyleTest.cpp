// Tests of where a child window's title bar writes its caption.
#include "uikit/LeftCaptionStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <cstdlib>
#include <memory>

#include "uikit/MdiArrange.h"

namespace {

/// The columns of a title bar's label, in the window, that differ between the window drawn with
/// its caption and without: where the caption's letters lie.
struct Written {
  QRect label;
  int first = -1;
  int last = -1;
  bool white = false;  // some letter pixel is white
};

Written CaptionColumns(QMdiSubWindow& window, const QString& caption) {
  Written w;
  w.label = ui::TitleLabelRect(window).translated(-window.pos());
  window.setWindowTitle(QString());
  QApplication::processEvents();
  const QImage without = window.grab().toImage();
  window.setWindowTitle(caption);
  QApplication::processEvents();
  const QImage with = window.grab().toImage();
  for (int x = w.label.left(); x <= w.label.right(); ++x) {
    for (int y = w.label.top(); y <= w.label.bottom(); ++y) {
      if (with.pixel(x, y) == without.pixel(x, y)) continue;
      if (w.first < 0) w.first = x;
      w.last = x;
      w.white = w.white || QColor(with.pixel(x, y)) == Qt::white;
    }
  }
  return w;
}

TEST(LeftCaptionStyle, TheCaptionStartsAtTheLeftOfTheTitleBarActiveOrNot) {
  struct Case {
    const char* what;
    bool ours;  // else the base style, which centres it
    bool active;
  };
  const Case cases[] = {
      {"active", true, true},
      {"inactive", true, false},
      {"the base style, active", false, true},
  };
  const QString caption = QStringLiteral("Event Density");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the area, so that it outlives the windows drawn with it.
    std::unique_ptr<QStyle> style(c.ours ? new ui::LeftCaptionStyle(QStringLiteral("Fusion"))
                                         : QStyleFactory::create(QStringLiteral("Fusion")));
    QMdiArea area;
    area.resize(700, 400);
    QMdiSubWindow* other = area.addSubWindow(new QLabel(QStringLiteral("other")));
    QMdiSubWindow* window = area.addSubWindow(new QLabel(QStringLiteral("graph")));
    for (QMdiSubWindow* w : {other, window}) w->setStyle(style.get());
    other->setGeometry(0, 200, 200, 100);
    window->setGeometry(10, 10, 540, 180);
    area.show();
    area.setActiveSubWindow(c.active ? window : other);
    QApplication::processEvents();
    ASSERT_EQ(area.activeSubWindow() == window, c.active);

    const Written w = CaptionColumns(*window, caption);
    ASSERT_GE(w.first, 0) << "no caption was written";
    EXPECT_EQ(w.white, c.active) << "the active caption is white, another one is not";
    const int fromLeft = w.first - w.label.left();
    const int fromRight = w.label.right() - w.last;
    if (c.ours) {
      EXPECT_LE(fromLeft, 6) << "the caption starts " << fromLeft << " pixels into its label";
      EXPECT_GT(fromRight, w.label.width() / 2) << "the caption does not end where it should";
    } else {
      EXPECT_LE(std::abs(fromLeft - fromRight), 4) << "the base style's caption is not centred";
    }
  }
}

}  // namespace
