// The text report of the main window that test runs ask for (TRILLOT_UI_REPORT).
#pragma once

#include <QString>

class CMainFrame;

/// The title, the start-up picture while it is up, the frame's geometry ("frame X Y W H"), every menu the frame can install by id
/// with label, shortcut, state and separators, the toolbar buttons, the panes with id, width and
/// text, the bars with visible, their rectangle, whether they float and where they are on the
/// screen, and the bar controls with visible and enabled; then the window with its decorations
/// ("outer"), the client area on the screen, the MDI children (with where their captions are and
/// which is active), the modeless dialogs, the menu bar's titles, an open menu's entries and a
/// modal window that is up (a message box with its text).
QString BuildUiReport(CMainFrame& frame);
/// Writes the report; false when the file cannot be written.
bool WriteUiReport(CMainFrame& frame, const QString& path);
/// How often the live report looks for a change.
inline constexpr int kLiveReportIntervalMs = 50;
/// Writes the report again whenever it changes while the frame lives (TRILLOT_UI_LIVE_REPORT),
/// with where things are on the screen: a test that drives the program on a real display reads
/// it, and "resizing" while an MDI child changed its size within the last 250 ms, when its title
/// bar's buttons do not yet take clicks where they are drawn. Each write replaces the file whole.
void StartLiveUiReport(CMainFrame& frame, const QString& path);
