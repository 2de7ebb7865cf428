// The main of the window-side test programs: a QApplication on the offscreen platform (unless
// the caller picked one), a fixed font and style, so that every machine draws alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "tests/SuiteStatus.h"
#include "uikit/QtThreadsEnd.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::AwaitQtThreadsAtExit();
  QApplication app(argc, argv);
  QApplication::setFont(QFont("DejaVu Sans", 9));
  QApplication::setStyle("Fusion");
  trillot_tests::InitSuite(&argc, argv);
  return trillot_tests::SuiteStatus(RUN_ALL_TESTS());
}
