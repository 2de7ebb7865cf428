// Tests of icons made on first use, and of the style whose standard icons are made so.
#include "uikit/DeferredIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <memory>

namespace {

// A solid 16 by 15 picture. Its sizes are compared between the deferred icon and the real one.
QIcon Square(Qt::GlobalColor colour) {
  QPixmap picture(16, 15);
  picture.fill(colour);
  return QIcon(picture);
}

TEST(DeferredIcon, IsMadeOnceWhenFirstAskedAndAnswersAsTheIconItStandsFor) {
  int made = 0;
  const QIcon real = Square(Qt::red);
  // The counter shows how many times the icon is made.
  QIcon icon = ui::DeferredIcon([&made, real] {
    ++made;
    return real;
  });
  QIcon copy = icon;
  // Asking whether the icon is null does not make it.
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(made, 0);
  EXPECT_EQ(icon.actualSize(QSize(32, 32)), real.actualSize(QSize(32, 32)));
  EXPECT_EQ(icon.availableSizes(), real.availableSizes());
  EXPECT_EQ(icon.pixmap(16, 15).toImage(), real.pixmap(16, 15).toImage());
  EXPECT_EQ(icon.pixmap(16, 15, QIcon::Disabled).toImage(), real.pixmap(16, 15, QIcon::Disabled).toImage());
  EXPECT_EQ(copy.pixmap(16, 15).toImage(), real.pixmap(16, 15).toImage());
  // The copy taken before first use shares the single making, so after both are drawn the icon has
  // been made only once.
  EXPECT_EQ(made, 1);
  // A null icon made stays null.
  QIcon empty = ui::DeferredIcon([] { return QIcon(); });
  empty.pixmap(16, 16);
  EXPECT_TRUE(empty.isNull());
}

TEST(DeferredIcon, StyleGivesTheBaseStylesStandardIconsForTheSameOptionAndWidget) {
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_NE(base, nullptr);
  std::unique_ptr<QStyle> deferred(ui::StyleWithDeferredIcons(QStringLiteral("Fusion")));
  QWidget widget;
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  // Each icon is checked with no option and with a right-to-left option.
  const QStyleOption* const options[] = {nullptr, &rightToLeft};
  for (QStyle::StandardPixmap icon : {QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarCloseButton,
                                      QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowBack}) {
    for (const QStyleOption* option : options) {
      SCOPED_TRACE(static_cast<int>(icon));
      const QIcon expected = base->standardIcon(icon, option, &widget);
      const QIcon got = deferred->standardIcon(icon, option, &widget);
      EXPECT_EQ(got.pixmap(16, 16).toImage(), expected.pixmap(16, 16).toImage());
      EXPECT_EQ(got.availableSizes(), expected.availableSizes());
    }
  }
  // The option is kept past the call: made after it, a mirrored arrow stays mirrored.
  QIcon mirrored;
  {
    // The option is destroyed before the icon is drawn.
    QStyleOption gone;
    gone.direction = Qt::RightToLeft;
    mirrored = deferred->standardIcon(QStyle::SP_ArrowBack, &gone, nullptr);
  }
  EXPECT_EQ(mirrored.pixmap(16, 16).toImage(),
            base->standardIcon(QStyle::SP_ArrowBack, &rightToLeft, nullptr).pixmap(16, 16).toImage());
  // The mirrored arrow differs from the left-to-right one, so the check above really shows
  // mirroring.
  EXPECT_NE(mirrored.pixmap(16, 16).toImage(),
            base->standardIcon(QStyle::SP_ArrowBack, nullptr, nullptr).pixmap(16, 16).toImage());
}

}  // namespace
