// What the window program does with Qt's own messages, and with a display Qt cannot open.
#pragma once

namespace ui {

/// Installs the handler of Qt's messages, before the QApplication is made. Qt's diagnostics are
/// kept off standard error, which holds the program's lines, when `quiet`. A fatal message
/// before DisplayOpened means the display cannot be opened: a batch conversion (`batch`) goes
/// on in Trillot, which needs none, with the same arguments (`argv`, taken now, since the
/// QApplication takes its own options out of it); any other start ends with status 2. Either
/// way a line names the display.
void InstallQtMessageRules(bool batch, bool quiet, int argc, char** argv);

/// The QApplication has opened its display: a fatal message from now on is Qt's own.
void DisplayOpened();

}  // namespace ui
