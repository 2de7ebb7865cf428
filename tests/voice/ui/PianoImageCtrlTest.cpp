// The keyboard picture and the repeat button: drawing, presses, scrolling and steps.
#include "voice/ui/PianoImageCtrl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "voice/PianoGeometry.h"
#include "voice/ui/RepeatButton.h"

namespace {

using voiceedit::PianoGeometry;

// Paints the control into an image of its size. Tests that read KeyboardWidth or GetLastPosition
// call this first.
QImage Render(CPianoImageCtrl& keyboard) {
  QImage image(keyboard.size(), QImage::Format_RGB32);
  keyboard.render(&image);
  return image;
}

// A control 61 px high whose handlers record the down and up notes in order.
struct Keyboard {
  Keyboard(int width = 300) {
    ctrl.resize(width, 61);
    ctrl.SetKeyDownHandler([this](int n) { down.push_back(n); });
    ctrl.SetKeyUpHandler([this](int n) { up.push_back(n); });
  }
  void Click(int x, int y) {
    QTest::mousePress(&ctrl, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    QTest::mouseRelease(&ctrl, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  }
  CPianoImageCtrl ctrl;
  std::vector<int> down;
  std::vector<int> up;
};

TEST(CPianoImageCtrl, BackgroundRightOfNote127AtTheLastPosition) {
  Keyboard k(300);
  Render(k.ctrl);
  // The keys take the width left of the scroll buttons.
  EXPECT_EQ(k.ctrl.KeyboardWidth(), 262);
  EXPECT_EQ(k.ctrl.GetLastPosition(), PianoGeometry::LastPosition(262));
  const int last = k.ctrl.GetLastPosition();
  k.ctrl.SetPosition(last);
  const QImage image = Render(k.ctrl);
  // The right edge of note 127, measured from the first shown note: everything right of it is
  // background grey, and 5 px left of it is not.
  const int end = PianoGeometry::PixelOf(127) + PianoGeometry::kWhiteWidth - PianoGeometry::PixelOf(last);
  for (int x = end; x < 300; ++x) EXPECT_EQ(image.pixelColor(x, 50), QColor(220, 220, 220)) << x;
  EXPECT_NE(image.pixelColor(end - 5, 50), QColor(220, 220, 220));
}

TEST(CPianoImageCtrl, ScrollButtonsCoverNoKey) {
  // The voice editor's keyboard and a narrow one, at the last position: the last black key
  // shows whole, beside the buttons.
  for (int width : {300, 463}) {
    SCOPED_TRACE(width);
    Keyboard k(width);
    Render(k.ctrl);
    const int last = k.ctrl.GetLastPosition();
    k.ctrl.SetPosition(last);
    const QImage image = Render(k.ctrl);
    for (int note = last; note <= 127; ++note) {
      const auto r = PianoGeometry::KeyRectOf(note, last);
      // A key height of 0 is taken as the control's full 61 px.
      const QRect key(r.x, 0, r.width, r.height ? r.height : 61);
      for (CRepeatButton* b : {k.ctrl.LeftButton(), k.ctrl.RightButton()})
        EXPECT_FALSE(key.intersects(b->geometry())) << note;
    }
    const auto lastBlack = PianoGeometry::KeyRectOf(126, last);
    EXPECT_EQ(image.pixelColor(lastBlack.x + lastBlack.width / 2, 5), QColor(Qt::black));
    // The middle of black key 126 near the top reports note 126.
    k.Click(lastBlack.x + lastBlack.width / 2, 5);
    EXPECT_EQ(k.down, std::vector<int>{126});
  }
}

TEST(CPianoImageCtrl, PressedKeyIsDrawnAndReported) {
  Keyboard k(300);
  QTest::mousePress(&k.ctrl, Qt::LeftButton, Qt::NoModifier, QPoint(25, 50));
  EXPECT_EQ(k.down, std::vector<int>{2});
  // Note 2 at (25, 50) is drawn blue while held and white again after release.
  EXPECT_EQ(Render(k.ctrl).pixelColor(25, 50), QColor(0, 128, 255));
  QTest::mouseRelease(&k.ctrl, Qt::LeftButton, Qt::NoModifier, QPoint(25, 50));
  EXPECT_EQ(k.up, std::vector<int>{2});
  EXPECT_EQ(Render(k.ctrl).pixelColor(25, 50), QColor(Qt::white));
}

TEST(CPianoImageCtrl, PressesAtPositions) {
  Keyboard k(300);
  // y 10 hits black keys and y 50 white ones. From position 61, x 1 at y 50 gives 60 and at y 10
  // gives 61.
  for (auto [x, y, note] : {std::tuple{5, 50, 0}, {15, 10, 1}, {25, 10, 2}, {50, 10, 4}}) k.Click(x, y);
  k.ctrl.SetPosition(61);
  k.Click(1, 50);
  k.Click(1, 10);
  EXPECT_EQ(k.down, (std::vector<int>{0, 1, 2, 4, 60, 61}));
}

TEST(CPianoImageCtrl, MarkedKeyTakesOnlyItsOwnPresses) {
  Keyboard k(300);
  // Marking key 40 hides the scroll buttons, and the next render moves the position to 28. A press
  // outside key 40 reports nothing; a press on it reports 40 down and up. Clearing the mark shows
  // the buttons again.
  k.ctrl.SetMarkedKey(40, 1);
  EXPECT_TRUE(k.ctrl.LeftButton()->isHidden());
  Render(k.ctrl);
  EXPECT_EQ(k.ctrl.GetPosition(), 28);
  const auto key = PianoGeometry::KeyRectOf(40, 28);
  k.Click(key.x + 30, 50);
  EXPECT_TRUE(k.down.empty());
  k.Click(key.x + 3, 50);
  EXPECT_EQ(k.down, std::vector<int>{40});
  EXPECT_EQ(k.up, std::vector<int>{40});
  k.ctrl.SetMarkedKey(0, 0);
  EXPECT_FALSE(k.ctrl.LeftButton()->isHidden());
}

TEST(CPianoImageCtrl, DisabledIgnoresPresses) {
  Keyboard k(300);
  // A disabled control reports no note for a press.
  k.ctrl.SetDisabled(1);
  k.Click(5, 50);
  EXPECT_TRUE(k.down.empty());
}

TEST(CPianoImageCtrl, ScrollButtonsStopAtTheEnds) {
  Keyboard k(300);
  Render(k.ctrl);
  // Steps stop at both ends: step 0 at position 0 stays at 0, and step 1 at the last position
  // stays there. The right button then repeats every 50 without accelerating.
  k.ctrl.OnScrollStep(0);
  EXPECT_EQ(k.ctrl.GetPosition(), 0);
  k.ctrl.OnScrollStep(1);
  EXPECT_EQ(k.ctrl.GetPosition(), 1);
  const int last = k.ctrl.GetLastPosition();
  k.ctrl.SetPosition(last);
  k.ctrl.OnScrollStep(1);
  EXPECT_EQ(k.ctrl.GetPosition(), last);
  EXPECT_EQ(k.ctrl.RightButton()->GetInterval(), 50);
  EXPECT_FALSE(k.ctrl.RightButton()->IsAccelerating());
}

TEST(CRepeatButton, HeldButtonWaitsFasterAndFasterThenStepsAtOnce) {
  CRepeatButton button(1541, "<");
  std::vector<int> steps;
  button.SetStepHandler([&](int id) { steps.push_back(id); });
  button.resize(20, 20);
  QTest::mousePress(&button, Qt::LeftButton);
  // Each timer tick steps once with the button's id, and the wait shrinks by 20, from 180 down to
  // 0, after which it stays at 0. Release leaves -1.
  std::vector<int> waits = {button.PendingWait()};
  for (int i = 0; i < 10; ++i) {
    button.OnRepeatTimer();
    waits.push_back(button.PendingWait());
  }
  EXPECT_EQ(waits, (std::vector<int>{180, 160, 140, 120, 100, 80, 60, 40, 20, 0, 0}));
  EXPECT_EQ(steps.size(), 10u);
  EXPECT_EQ(steps.front(), 1541);
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(button.PendingWait(), -1);
}

TEST(CRepeatButton, SteadyIntervalAndSpace) {
  CRepeatButton button(7, ">");
  int steps = 0;
  button.SetStepHandler([&](int) { ++steps; });
  // SetRepeat(0, 50) returns 1 and keeps the wait at a steady 50. Space steps once on press and
  // not again on release.
  EXPECT_EQ(button.SetRepeat(0, 50), 1);
  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_EQ(button.PendingWait(), 50);
  button.OnRepeatTimer();
  EXPECT_EQ(button.PendingWait(), 50);
  QTest::mouseRelease(&button, Qt::LeftButton);
  steps = 0;
  QTest::keyPress(&button, Qt::Key_Space);
  EXPECT_EQ(steps, 1);
  QTest::keyRelease(&button, Qt::Key_Space);
  EXPECT_EQ(steps, 1);
}

}  // namespace
